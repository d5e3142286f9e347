// Which type the MIME databases give *.mdx, and whether it is a Markdown one.
#include <gtest/gtest.h>

#include "commands/linux/mime_database.h"

namespace {

using quillmere_lib::commands::markdown_package_xml;
using quillmere_lib::commands::markdown_type_for_pattern;
using quillmere_lib::commands::MimeDatabaseFiles;

// The relevant lines of Debian's own database: .mdx is a game ROM there.
const MimeDatabaseFiles kSystemDatabase{
    "# generated\n50:text/markdown:*.md\n50:application/x-genesis-32x-rom:*.mdx\n",
    "text/markdown text/plain\napplication/x-genesis-32x-rom application/octet-stream\n",
    "text/x-markdown text/markdown\n"};

TEST(MimeDatabase, FindsOnlyAMarkdownTypeForThePattern) {
  const struct {
    const char* name;
    // Each database is three texts: glob lines as weight:type:pattern, hierarchy lines as child
    // then parent, and alias lines as alias then real type.
    std::vector<MimeDatabaseFiles> databases;
    std::optional<std::string> type;
  } cases[] = {
      {"only a ROM type claims it", {kSystemDatabase}, std::nullopt},
      {"no database at all", {}, std::nullopt},
      {"our type from an earlier run, in the user's database",
       {{"50:text/mdx:*.mdx\n", "text/mdx text/markdown\n", ""}, kSystemDatabase},
       "text/mdx"},
      {"a type descending from the alias of text/markdown",
       {kSystemDatabase, {"50:text/x-mdx:*.mdx\n", "text/x-mdx text/x-markdown\n", ""}},
       "text/x-mdx"},
      {"a grandchild of text/markdown",
       {{"50:text/c:*.mdx\n", "text/c text/b\ntext/b text/markdown\n", ""}},
       "text/c"},
      {"text/markdown itself, written in capitals and through its alias",
       {{"50:text/x-markdown:*.MDX\n", "", ""}, kSystemDatabase},
       "text/x-markdown"},
      {"a case-sensitive pattern in other letters does not match",
       {{"50:text/markdown:*.MDX:cs\n", "", ""}},
       std::nullopt},
      {"a loop in the hierarchy ends",
       {{"50:a/a:*.mdx\n", "a/a a/b\na/b a/a\n", ""}},
       std::nullopt},
      {"a longer pattern is another pattern",
       {{"50:text/markdown:*.mdxx\n", "", ""}},
       std::nullopt},
  };
  // The alias case needs both databases at once. The system one comes first and claims *.mdx for a
  // ROM type, which must not end the search; the second offers text/x-mdx, whose parent
  // text/x-markdown is known as text/markdown only through the system's alias line. The loop case
  // walks a/a, a/b and back to a/a, so the search has to notice types it has already visited.
  for (const auto& c : cases) {
    EXPECT_EQ(markdown_type_for_pattern("*.mdx", c.databases), c.type) << c.name;
  }
}

// The glob element has no weight attribute, which in the shared MIME format means 50, the same
// weight the ROM type has for this pattern in the table above. The sub-class-of line is what makes
// the lookup recognise the type as Markdown on a later run.
TEST(MimeDatabase, PackageDescendsFromMarkdownAtTheDefaultWeight) {
  EXPECT_EQ(markdown_package_xml("text/mdx", "*.mdx", "MDX document"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"text/mdx\">\n"
            "    <comment>MDX document</comment>\n"
            "    <sub-class-of type=\"text/markdown\"/>\n"
            "    <glob pattern=\"*.mdx\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
}

}  // namespace
