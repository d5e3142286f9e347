// The dialog's Markdown filter matches the extensions in any letter case.
#include <gtest/gtest.h>

#include "host/gtk/file_dialog.h"

namespace {

TEST(FileDialogFilter, MatchesMarkdownNamesInAnyCase) {
  GtkFileFilter* filter =
      quillmere::host::make_gtk_file_filter({"Markdown", {"md", "mdx", "markdown"}});
  // GTK hands out a new filter with a floating reference; sinking it makes the test the owner, so
  // the unref at the end releases it.
  g_object_ref_sink(filter);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "Markdown");
  // "amd" ends in the letters md but lacks the dot, and in "a.md.txt" only the last extension
  // counts.
  const struct {
    const char* name;
    bool shown;
  } cases[] = {{"a.md", true},   {"README.MD", true}, {"x.Mdx", true}, {"Guide.MarkDown", true},
               {"a.txt", false}, {"a.md.txt", false}, {"amd", false},  {"a.mkd", false}};
  for (const auto& c : cases) {
    GtkFileFilterInfo info{};
    // GTK reads only the fields that this mask names.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = c.name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info) != FALSE, c.shown) << c.name;
  }
  g_object_unref(filter);
}

}  // namespace
