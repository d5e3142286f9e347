// The user's default applications: our entries in, every other line kept.
#include <gtest/gtest.h>

#include "commands/linux/mimeapps_list.h"

namespace {

using quillmere_lib::commands::with_default_application;

// The order matters: entries not yet in the group are appended in this order, and kOurs spells out
// the same one.
const std::vector<std::string> kTypes = {"text/markdown", "text/x-markdown", "text/mdx"};
const std::string kOurs =
    "text/markdown=q.desktop;\ntext/x-markdown=q.desktop;\ntext/mdx=q.desktop;\n";

TEST(MimeappsList, SetsTheDefaultAndKeepsEveryOtherLine) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"no file yet", "", "[Default Applications]\n" + kOurs},
      {"other groups only, no final line feed", "[Added Associations]\ntext/plain=gedit.desktop;",
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + kOurs},
      {"a group of its own: ours go after its last entry, before the blank line",
       "# mine\n[Default Applications]\ntext/html=firefox.desktop;\n\n[Added Associations]\n"
       "text/markdown=vim.desktop;\n",
       "# mine\n[Default Applications]\ntext/html=firefox.desktop;\n" + kOurs +
           "\n[Added Associations]\ntext/markdown=vim.desktop;\n"},
      {"an earlier choice is replaced where it stands, spaces and all",
       "[Default Applications]\ntext/x-markdown = other.desktop;\nimage/png=eog.desktop;\n",
       "[Default Applications]\ntext/x-markdown=q.desktop;\nimage/png=eog.desktop;\n"
       "text/markdown=q.desktop;\ntext/mdx=q.desktop;\n"},
      {"a second run changes nothing", "[Default Applications]\n" + kOurs,
       "[Default Applications]\n" + kOurs},
      {"an empty group", "[Default Applications]\n[Removed Associations]\ntext/mdx=x.desktop;\n",
       "[Default Applications]\n" + kOurs + "[Removed Associations]\ntext/mdx=x.desktop;\n"},
      {"a key that only starts like ours is someone else's",
       "[Default Applications]\ntext/markdown2=a.desktop;\n",
       "[Default Applications]\ntext/markdown2=a.desktop;\n" + kOurs},
  };
  // In the replacement case text/x-markdown is rewritten on its own line and loses the spaces
  // around its equals sign, while the two missing types go after image/png, the last entry of the
  // group. Only [Default Applications] counts: text/markdown=vim.desktop under [Added
  // Associations] stays as it was. When the group is missing, it is added at the end after a blank
  // line, and an unfinished last line is first closed with a line feed.
  for (const auto& c : cases) {
    EXPECT_EQ(with_default_application(c.before, "q.desktop", kTypes), c.after) << c.name;
  }
}

}  // namespace
