// The Linux desktop registration against scratch XDG folders, checked with
// the desktop's own tools: what xdg-mime and GIO answer afterwards.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "commands/linux/desktop_registration.h"
#include "config/desktop_icons.h"
#include "platform/program_path.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using quillmere_lib::commands::register_desktop_handler;

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Every file under `root` with its content.
std::map<std::string, std::string> files_under(const fs::path& root) {
  // The sorted map makes two snapshots comparable whatever order the folder is listed in. Folders
  // themselves are not recorded, so an empty one leaves no trace.
  std::map<std::string, std::string> out;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) out[fs::relative(item.path(), root).string()] = read(item.path());
  }
  return out;
}

// Permission checks apply to root too while this lives: the tests run as
// root on the build machines, and a read-only folder must refuse writes.
class ChecksPermissions {
 public:
  // Saves the capabilities, then clears two of them from the effective set only. They stay in the
  // permitted set, which is what lets the destructor raise them again.
  ChecksPermissions() {
    ::syscall(SYS_capget, &header_, saved_.data());
    auto lowered = saved_;
    // Both capability numbers are below 32, so their bits are in the first of the two data
    // elements.
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    ::syscall(SYS_capset, &header_, lowered.data());
  }
  ~ChecksPermissions() { ::syscall(SYS_capset, &header_, saved_.data()); }

 private:
  // Version 3 of this interface carries 64 capability bits in two 32-bit elements, hence the array
  // of two. Pid 0 means the calling thread.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, 2> saved_{};
};

class DesktopRegistration : public ::testing::Test {
 protected:
  // The registration reads its folders from the lookup it is given; the
  // process's own variables point at the scratch folders too, for the tools it
  // starts.
  void SetUp() override {
    fs::create_directories(data_);
    fs::create_directories(config_);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      // Only variables that were set are saved; TearDown unsets a variable that has no saved
      // value, so the process ends as it began.
      if (const char* old = std::getenv(name)) saved_[name] = old;
      ::setenv(name, environment().at(name).c_str(), 1);
    }
  }
  void TearDown() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      if (saved_.count(name))
        ::setenv(name, saved_[name].c_str(), 1);
      else
        ::unsetenv(name);
    }
  }

  // Built anew on each call, so PATH is the one in force at that moment; the test without the
  // tools depends on this.
  std::map<std::string, std::string> environment() const {
    return {{"HOME", scratch_.file("home")},
            {"XDG_DATA_HOME", data_.string()},
            {"XDG_CONFIG_HOME", config_.string()},
            {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
            {"PATH", std::getenv("PATH")}};
  }

  static std::optional<std::string> run(const std::map<std::string, std::string>& variables) {
    const quillmere_lib::commands::DesktopApplication application{
        "com.quillmere.app", "Quillmere", quillmere::config::desktop_icons()};
    return register_desktop_handler(application,
                                    [variables](const char* name) -> std::optional<std::string> {
                                      // The lookup answers from the map alone. A name left out
                                      // counts as unset even when the process has it.
                                      const auto found = variables.find(name);
                                      if (found == variables.end()) return std::nullopt;
                                      return found->second;
                                    });
  }
  // As in the other overload, nullopt means success and a string is the failure text.
  std::optional<std::string> run() const { return run(environment()); }

  // A desktop tool's answer, run with the scratch folders as the user's.
  std::string ask(const std::string& command) const {
    // env -i drops the inherited variables, so the tool sees just the ones listed here. They reach
    // only the first command of the line: what follows && or | runs in the shell's own
    // environment.
    std::string line = "env -i";
    for (const auto& [name, value] : environment())
      line.append(" ").append(name).append("='").append(value).append("'");
    FILE* pipe = ::popen((line + " " + command + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // The trailing newlines are gone by now, so tests can compare with the bare answer.
    return out;
  }

  std::map<std::string, std::string> saved_;
  // Members are initialised in the order declared, so scratch_ has to stay above the paths built
  // from it, and data_ and config_ above the two that use them.
  quillmere_test::TempFolder scratch_;
  fs::path data_ = scratch_.path() / "data";
  fs::path config_ = scratch_.path() / "config";
  fs::path mimeapps_ = config_ / "mimeapps.list";
  fs::path entry_ = data_ / "applications" / "com.quillmere.app.desktop";
};

TEST_F(DesktopRegistration, MakesTheProgramTheDesktopsDefault) {
  ASSERT_EQ(run(), std::nullopt);
  for (const char* type : {"text/markdown", "text/x-markdown", "text/mdx"}) {
    EXPECT_EQ(ask(std::string("xdg-mime query default ") + type), "com.quillmere.app.desktop")
        << type;
  }
  // The entry names the running program, which here is the test executable itself.
  const std::string executable = *quillmere::platform::program_path();
  EXPECT_EQ(read(entry_), "[Desktop Entry]\nType=Application\nName=Quillmere\nExec=" + executable +
                              " %f\nIcon=com.quillmere.app\nTerminal=false\n"
                              "MimeType=text/markdown;text/x-markdown;text/mdx;\n");
  // The validator is silent about a good entry, so "valid" alone means that it succeeded and had
  // nothing to say on standard output.
  EXPECT_EQ(ask("desktop-file-validate '" + entry_.string() + "' && echo valid"), "valid");

  // Each size of the compiled-in icon, in the user's icon theme, a PNG of
  // that size in the folder of that size.
  std::set<int> sizes;
  for (const auto& icon : quillmere::config::desktop_icons()) {
    const std::string name = std::to_string(icon.size) + "x" + std::to_string(icon.size);
    const std::string png =
        read(data_ / "icons" / "hicolor" / name / "apps" / "com.quillmere.app.png");
    EXPECT_EQ(png, std::string(icon.png.begin(), icon.png.end())) << name;
    // The bytes up to 24 are the 8 of the signature, 8 of chunk length and type, then width and
    // height with 4 each. Stopping here on a shorter file keeps the reads below in range.
    ASSERT_GE(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
    // The cast keeps bytes above 127 from turning negative in the shifts.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
    // PNG numbers are big-endian and the low two bytes are enough: for 256 they are 1 and 0, and 1
    // << 8 | 0 gives 256.
    EXPECT_EQ(byte(18) << 8 | byte(19), icon.size) << name;  // IHDR width
    EXPECT_EQ(byte(22) << 8 | byte(23), icon.size) << name;  // IHDR height
    sizes.insert(icon.size);
  }
  // The loop checks only the sizes it finds; this catches a size that is missing or added.
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 256}));

  // Debian's database gives *.mdx to a game ROM; ours makes a text .mdx
  // Markdown and leaves a ROM with its signature a ROM.
  const std::string text = scratch_.write("notes.mdx", "# Notes\n\nSome text.\n");
  // Zero bytes with the signature at offset 256. The game has the same .mdx ending as the notes,
  // so content has to decide between the two.
  std::string rom(512, '\0');
  rom.replace(256, 8, "SEGA 32X");
  const std::string game = scratch_.write("game.mdx", rom);
  const auto content_type = [&](const std::string& path) {
    // gio prints several lines; sed keeps the one with the content type and cuts off its label.
    return ask("gio info -a standard::content-type '" + path +
               "' | sed -n 's/^ *standard::content-type: //p'");
  };
  EXPECT_EQ(content_type(text), "text/mdx");
  EXPECT_EQ(content_type(game), "application/x-genesis-32x-rom");
}

TEST_F(DesktopRegistration, KeepsTheOtherEntriesOfAnExistingList) {
  // The list has an unrelated default, a rival default for Markdown and a second section. The
  // rival is to be replaced where it stands, the two missing types added at the end of the first
  // section, and everything else kept to the letter.
  const std::string before =
      "[Default Applications]\ntext/html=web.desktop;\ntext/markdown=other.desktop;\n\n"
      "[Added Associations]\nimage/png=eog.desktop;\n";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // registration reads it.
  std::ofstream(mimeapps_) << before;
  // The other default names an installed program, as xdg-mime only answers those.
  fs::create_directories(entry_.parent_path());
  std::ofstream(entry_.parent_path() / "web.desktop")
      << "[Desktop Entry]\nType=Application\nName=Web\nExec=true %u\nMimeType=text/html;\n";
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(read(mimeapps_),
            "[Default Applications]\ntext/html=web.desktop;\n"
            "text/markdown=com.quillmere.app.desktop;\n"
            "text/x-markdown=com.quillmere.app.desktop;\ntext/mdx=com.quillmere.app.desktop;\n\n"
            "[Added Associations]\nimage/png=eog.desktop;\n");
  EXPECT_EQ(ask("xdg-mime query default text/html"), "web.desktop");
  EXPECT_EQ(ask("xdg-mime query default text/markdown"), "com.quillmere.app.desktop");
}

TEST_F(DesktopRegistration, ASecondRunLeavesTheSameFiles) {
  ASSERT_EQ(run(), std::nullopt);
  // Covers names and contents of all files below the scratch folder, so a duplicated list line or
  // a stray extra file would show. File times are not compared.
  const auto first = files_under(scratch_.path());
  ASSERT_EQ(run(), std::nullopt);
  EXPECT_EQ(files_under(scratch_.path()), first);
}

TEST_F(DesktopRegistration, WithoutTheDatabaseToolsTheDefaultStillHolds) {
  // Copied into a string, because the pointer from getenv may not survive the setenv that follows.
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", scratch_.file("no-tools").c_str(), 1);
  // PATH now names a folder that was never made, both in the process and in the lookup. It is put
  // back before the ASSERT, which would leave the test at once, and before ask needs the tools
  // again.
  const auto answer = run();
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(answer, std::nullopt);
  // These two are what the database tools generate. Their absence shows that the tools did not
  // run, while the package file and the default were written without them.
  EXPECT_FALSE(fs::exists(data_ / "applications" / "mimeinfo.cache"));
  EXPECT_FALSE(fs::exists(data_ / "mime" / "globs2"));
  EXPECT_TRUE(fs::exists(data_ / "mime" / "packages" / "com.quillmere.app.xml"));
  EXPECT_EQ(ask("xdg-mime query default text/markdown"), "com.quillmere.app.desktop");
}

TEST_F(DesktopRegistration, AFailedStepNamesItselfAndTheSystemError) {
  const struct {
    const char* name;
    fs::path locked;  // made read-only before the run
    std::string answer;
    // True only for the config folder: the entry is written before the default is set, so a
    // failure at that last step leaves it in place.
    bool desktop_entry_written;
  } cases[] = {
      {"icon theme folder", data_ / "icons", "install icon: ", false},
      {"MIME folder", data_ / "mime", "install MIME type: ", false},
      {"applications folder", data_ / "applications", "install desktop entry: ", false},
      {"config folder", config_, "set default application: ", true},
  };
  for (const auto& c : cases) {
    // Clears what the previous row installed, so that an entry found later comes from this run.
    fs::remove_all(data_);
    fs::create_directories(c.locked);
    std::ofstream(mimeapps_) << "[Default Applications]\ntext/html=firefox.desktop;\n";
    // Taken after the list is rewritten and before the folder is locked, as the state a failed run
    // has to leave behind.
    const auto config_before = files_under(config_);
    ::chmod(c.locked.c_str(), 0555);
    std::optional<std::string> answer;
    {
      // Lives only for the run. The capabilities are back before the mode is reset and the files
      // are examined.
      ChecksPermissions strict;
      answer = run();
    }
    ::chmod(c.locked.c_str(), 0755);
    EXPECT_EQ(answer, c.answer + "Permission denied (os error 13)") << c.name;
    // Nothing half-written: the list as it was, no temporary file anywhere.
    EXPECT_EQ(files_under(config_), config_before) << c.name;
    EXPECT_EQ(fs::exists(entry_), c.desktop_entry_written) << c.name;
    // Looks for ".tmp" in the relative paths of all files, so a leftover in either the data or the
    // config folder is found.
    for (const auto& [path, content] : files_under(scratch_.path())) {
      EXPECT_EQ(path.find(".tmp"), std::string::npos) << c.name << ": " << path;
    }
  }
}

TEST_F(DesktopRegistration, AnUnreadableListIsNotReplaced) {
  // The file gets mode 0200, write but no read, and its folder stays writable. Nothing in the file
  // system would stop a replacement, so the list survives only if the failed read ends the run.
  std::ofstream(mimeapps_) << "[Default Applications]\ntext/html=firefox.desktop;\n";
  ::chmod(mimeapps_.c_str(), 0200);
  std::optional<std::string> answer;
  {
    ChecksPermissions strict;
    answer = run();
  }
  ::chmod(mimeapps_.c_str(), 0644);
  EXPECT_EQ(answer, "read mimeapps.list: Permission denied (os error 13)");
  // The mode was reset first; otherwise read could return an empty string for a list that is
  // intact.
  EXPECT_EQ(read(mimeapps_), "[Default Applications]\ntext/html=firefox.desktop;\n");
}

TEST_F(DesktopRegistration, AMarkdownTypeTheSystemHasForMdxIsUsed) {
  // A system folder whose database already knows .mdx as Markdown.
  const fs::path system = scratch_.path() / "system";
  fs::create_directories(system / "mime");
  // A globs2 line holds weight, type and pattern; a subclasses line holds the type and then its
  // parent. Together they say that *.mdx is text/x-mdx, a kind of text/markdown.
  std::ofstream(system / "mime" / "globs2") << "50:text/x-mdx:*.mdx\n";
  std::ofstream(system / "mime" / "subclasses") << "text/x-mdx text/markdown\n";
  auto variables = environment();
  // The prepared folder comes first, as earlier folders in this list take precedence.
  variables["XDG_DATA_DIRS"] = system.string() + ":/usr/share";
  ASSERT_EQ(run(variables), std::nullopt);
  // With a usable type in the system, no MIME package of its own is installed. The entry and the
  // list below then carry text/x-mdx in place of text/mdx.
  EXPECT_FALSE(fs::exists(data_ / "mime"));
  EXPECT_NE(read(entry_).find("MimeType=text/markdown;text/x-markdown;text/x-mdx;\n"),
            std::string::npos);
  EXPECT_NE(read(mimeapps_).find("text/x-mdx=com.quillmere.app.desktop;\n"), std::string::npos);
}

TEST_F(DesktopRegistration, WithoutHomeOrXdgFoldersNothingIsWritten) {
  // The empty map leaves every lookup unanswered although SetUp has set the XDG variables in the
  // process, so a fallback to the real environment would be noticed here.
  EXPECT_EQ(run({}), "find the user's folders: No such file or directory (os error 2)");
  // SetUp's empty folders are there, but files_under counts regular files only.
  EXPECT_TRUE(files_under(scratch_.path()).empty());
}

}  // namespace
