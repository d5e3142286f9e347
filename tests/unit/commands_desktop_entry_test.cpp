// The desktop entry: its text, and an Exec line that the desktop turns back
// into the very program path, whatever characters the path holds.
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "commands/linux/desktop_entry.h"
#include "support/temp_folder.h"

namespace {

using quillmere_lib::commands::desktop_entry_text;
using quillmere_lib::commands::DesktopEntry;
using quillmere_lib::commands::exec_argument;

const std::vector<std::string> kTypes = {"text/markdown", "text/x-markdown", "text/mdx"};

// The text is compared whole, so the order of keys, the ";" after the last type and the final
// newline are all fixed.
TEST(DesktopEntry, NamesTheProgramItsIconAndTheTypes) {
  EXPECT_EQ(
      desktop_entry_text({"Quillmere", "/opt/quillmere/quillmere", "com.quillmere.app", kTypes}),
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Quillmere\n"
      "Exec=/opt/quillmere/quillmere %f\n"
      "Icon=com.quillmere.app\n"
      "Terminal=false\n"
      "MimeType=text/markdown;text/x-markdown;text/mdx;\n");
}

// Two layers of escaping apply. Inside quotes the Exec rules put a backslash before $, ", ` and \,
// and the entry's string rules then double each backslash: $ becomes \$ and then \\$, while one
// backslash becomes two and then four. A newline is escaped by the string layer only, as \n. A
// percent sign is doubled, since a single one starts a field code such as %f, and needs no quotes
// by itself.
TEST(DesktopEntry, QuotesAndEscapesTheExecutable) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/quillmere", "/usr/bin/quillmere"},
      {"/opt/My Apps/quillmere", R"("/opt/My Apps/quillmere")"},
      {"/opt/100%/quillmere", "/opt/100%%/quillmere"},
      {"/opt/a$b/q", R"("/opt/a\\$b/q")"},
      {"/opt/a\"b/q", R"("/opt/a\\"b/q")"},
      {"/opt/a`b`/q", R"("/opt/a\\`b\\`/q")"},
      {"/opt/a\\b/q", R"("/opt/a\\\\b/q")"},
      {"/opt/a\nb/q", R"("/opt/a\nb/q")"},
      {"/opt/a'b;c&d|e<f>g~h*i?j#k(l)/q", R"("/opt/a'b;c&d|e<f>g~h*i?j#k(l)/q")"},
      {"/opt/é/q", "/opt/é/q"},
  };
  for (const auto& [path, written] : cases) EXPECT_EQ(exec_argument(path), written) << path;
}

// The byte \xff is not valid UTF-8, and \x01 and \x7f are control characters without an escape,
// unlike the newline in the table above. The answer is nullopt rather than an entry with a changed
// path.
TEST(DesktopEntry, RefusesPathsNoEntryCanHold) {
  for (const std::string& path :
       {std::string("/opt/\xff/q"), std::string("/opt/a\x01/q"), std::string("/opt/a\x7f/q")}) {
    EXPECT_EQ(desktop_entry_text({"Quillmere", path, "com.quillmere.app", kTypes}), std::nullopt);
  }
}

// The desktop's own reading of the entry: GIO loads it and launches it with a
// file, and the program that starts is the one at the path.
TEST(DesktopEntry, TheDesktopStartsTheProgramAtTheWrittenPath) {
  quillmere_test::TempFolder folder;
  // Each name but the first needs quoting, and several need an escape as well, so a mistake in
  // either layer starts the wrong program or none.
  const std::string names[] = {"plain",       "My Apps",  "a$HOME",         "quote\"d",
                               "back\\slash", "tick`id`", "semi;colon&amp", "new\nline"};
  for (const auto& name : names) {
    const auto dir = folder.path() / name;
    std::filesystem::create_directories(dir);
    const std::string program = (dir / "quillmere").string();
    const std::string log = folder.file("started.log");
    // The program is a shell script that writes its own path and its first argument to the log,
    // one after the other.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$1\" > '" << log << "'\n";
    ::chmod(program.c_str(), 0755);
    // All rounds share one log. A leftover from the previous name would end the polling below with
    // the wrong path.
    std::filesystem::remove(log);

    const auto text = desktop_entry_text({"Quillmere", program, "com.quillmere.app", kTypes});
    ASSERT_TRUE(text) << name;
    const std::string entry = folder.write("entry.desktop", *text);
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    ASSERT_NE(info, nullptr) << name;
    // The file need not exist, as only its path is handed over. The space in it shows that %f
    // arrives as a single argument.
    GList* files = g_list_append(nullptr, g_file_new_for_path("/docs/read me.md"));
    GError* error = nullptr;
    EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), files, nullptr, &error)) << name;
    if (error) g_error_free(error);
    g_list_free_full(files, g_object_unref);
    g_object_unref(info);

    std::string started;
    // Launching does not wait for the program, so the log is polled for up to 100 × 20 ms, about
    // two seconds. The text is taken only once the argument's line is complete, so a half-written
    // log is not compared.
    for (int i = 0; i < 100 && started.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream in(log);
      std::stringstream buffer;
      buffer << in.rdbuf();
      if (buffer.str().find("/docs/read me.md\n") != std::string::npos) started = buffer.str();
    }
    // After a timeout started is empty and this fails. The whole text is compared, not line by
    // line, because one of the paths contains a newline itself.
    EXPECT_EQ(started, program + "\n/docs/read me.md\n") << name;
  }
}

}  // namespace
