/*
 * Registers the running program with the desktop by writing files in the user's own folders and
 * then calling the database tools. register_desktop_handler finds the program and the folders,
 * installs the icons, settles which MIME type .mdx files have, and passes the resulting type list
 * to both the desktop entry and mimeapps.list. A failing lookup or write ends the run with its
 * error text, so the order decides what is already in place at that point.
 */
#include "commands/linux/desktop_registration.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <vector>

#include "commands/linux/desktop_entry.h"
#include "commands/linux/mime_database.h"
#include "commands/linux/mimeapps_list.h"
#include "platform/file_replace.h"
#include "platform/linux/run_program.h"
#include "platform/os_error.h"
#include "platform/program_path.h"
#include "platform/read_file.h"

namespace quillmere_lib::commands {
namespace {

namespace fs = std::filesystem;
using quillmere::platform::EnvironmentLookup;

constexpr std::string_view kMdxPattern = "*.mdx";
// Our own type for .mdx, used only when the system has no Markdown type for it.
constexpr std::string_view kMdxType = "text/mdx";
constexpr std::string_view kMdxComment = "MDX document";

struct UserFolders {
  fs::path data_home;
  fs::path config_home;
  std::vector<fs::path> data_dirs;  // the system's, most important first
};

// An unset variable and a relative one give the same empty result, so user_folders falls back
// alike for both.
std::optional<fs::path> absolute_variable(const EnvironmentLookup& environment, const char* name) {
  auto value = environment(name);
  // A relative XDG folder is invalid and ignored.
  if (!value || !fs::path(*value).is_absolute()) return std::nullopt;
  return fs::path(*value);
}

std::optional<UserFolders> user_folders(const EnvironmentLookup& environment) {
  const auto home = absolute_variable(environment, "HOME");
  auto data_home = absolute_variable(environment, "XDG_DATA_HOME");
  auto config_home = absolute_variable(environment, "XDG_CONFIG_HOME");
  // HOME matters only for a folder its XDG variable does not give: with both XDG variables set, a
  // missing HOME is no failure.
  if (!data_home && home) data_home = *home / ".local" / "share";
  if (!config_home && home) config_home = *home / ".config";
  if (!data_home || !config_home) return std::nullopt;

  UserFolders folders{*data_home, *config_home, {}};
  std::string_view dirs;
  const auto listed = environment("XDG_DATA_DIRS");
  if (listed) dirs = *listed;
  // Splits on colons and drops empty or relative parts: "/a::b:/c" leaves /a and /c. The view
  // points into listed, which has to outlive the loop.
  while (!dirs.empty()) {
    const auto end = dirs.find(':');
    const fs::path dir(std::string(dirs.substr(0, end)));
    if (dir.is_absolute()) folders.data_dirs.push_back(dir);
    if (end == std::string_view::npos) break;
    dirs.remove_prefix(end + 1);
  }
  if (folders.data_dirs.empty()) folders.data_dirs = {"/usr/local/share", "/usr/share"};
  return folders;
}

std::string step_error(std::string_view step, int code) {
  return std::string(step) + quillmere::platform::os_error_text(code);
}

std::optional<std::string> install(std::string_view step, const fs::path& path,
                                   std::string_view content) {
  if (auto replaced = quillmere::platform::replace_file(path, content); !replaced) {
    return step_error(step, replaced.error().os_code.value_or(0));
  }
  return std::nullopt;
}

// A database file that cannot be read counts as empty: most folders have none.
std::string text_or_empty(const fs::path& path) {
  auto read = quillmere::platform::read_whole_file(path.string());
  return read ? std::move(*read) : std::string();
}

std::vector<MimeDatabaseFiles> mime_databases(const UserFolders& folders) {
  // The user's folder leads because markdown_type_for_pattern stops at the first database with a
  // match.
  std::vector<fs::path> dirs{folders.data_home};
  dirs.insert(dirs.end(), folders.data_dirs.begin(), folders.data_dirs.end());
  std::vector<MimeDatabaseFiles> databases;
  databases.reserve(dirs.size());
  for (const auto& dir : dirs) {
    databases.push_back({text_or_empty(dir / "mime" / "globs2"),
                         text_or_empty(dir / "mime" / "subclasses"),
                         text_or_empty(dir / "mime" / "aliases")});
  }
  return databases;
}

// The current mimeapps.list, empty when there is none yet. A text that is not
// UTF-8 has no system code of its own: it counts as EILSEQ.
std::optional<std::string> read_mimeapps(const fs::path& path, int& code) {
  auto read = quillmere::platform::read_whole_file(path.string());
  if (read) return std::move(*read);
  // Only a missing file may count as empty. Any other failure stops the registration, since a list
  // rebuilt from empty text would replace the user's other associations.
  if (read.error().os_code == ENOENT) return std::string();
  code = read.error().os_code.value_or(EILSEQ);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> register_desktop_handler(const DesktopApplication& application,
                                                    const EnvironmentLookup& environment) {
  const auto executable = quillmere::platform::program_path();
  if (!executable) return step_error("current_exe: ", executable.error().os_code.value_or(0));
  const auto folders = user_folders(environment);
  if (!folders) return step_error("find the user's folders: ", ENOENT);
  const std::string identifier(application.identifier);

  for (const auto& icon : application.icons) {
    const std::string size = std::to_string(icon.size) + "x" + std::to_string(icon.size);
    const fs::path path =
        folders->data_home / "icons" / "hicolor" / size / "apps" / (identifier + ".png");
    const std::string_view png(reinterpret_cast<const char*>(icon.png.data()), icon.png.size());
    if (auto failure = install("install icon: ", path, png)) return failure;
  }

  std::vector<std::string> types{"text/markdown", "text/x-markdown"};
  auto mdx = markdown_type_for_pattern(kMdxPattern, mime_databases(*folders));
  // Taken before mdx gets its fallback, after which it always has a value; it decides on the
  // package here and on the rebuild at the end. Once a rebuilt database lists text/mdx under
  // text/markdown, a later run finds that type and writes no package.
  const bool new_mime_type = !mdx;
  if (new_mime_type) {
    mdx = std::string(kMdxType);
    const fs::path package = folders->data_home / "mime" / "packages" / (identifier + ".xml");
    if (auto failure = install("install MIME type: ", package,
                               markdown_package_xml(kMdxType, kMdxPattern, kMdxComment))) {
      return failure;
    }
  }
  // Keeps the list free of duplicates: text/x-markdown from the database adds nothing, while
  // text/mdx becomes the third type.
  if (*mdx != "text/markdown" && *mdx != "text/x-markdown") types.push_back(*mdx);

  // The entry's file name and the value in mimeapps.list have to be this same string, or the
  // default would point at no entry.
  const std::string desktop_id = identifier + ".desktop";
  const auto entry = desktop_entry_text({application.name, *executable, identifier, types});
  // The path cannot be written into an entry and no system call failed, so EILSEQ supplies the
  // error text.
  if (!entry) return step_error("install desktop entry: ", EILSEQ);
  // Comes before mimeapps.list, so a failure here leaves the user's defaults as they were.
  if (auto failure = install(
          "install desktop entry: ", folders->data_home / "applications" / desktop_id, *entry)) {
    return failure;
  }

  const fs::path mimeapps = folders->config_home / "mimeapps.list";
  int code = 0;
  const auto current = read_mimeapps(mimeapps, code);
  if (!current) return step_error("read mimeapps.list: ", code);
  if (auto failure = install("set default application: ", mimeapps,
                             with_default_application(*current, desktop_id, types))) {
    return failure;
  }

  // The desktop reads the entry and mimeapps.list themselves, so the default
  // holds without these tools; the .mdx type waits for the MIME database's
  // next rebuild when its tool is missing here.
  if (new_mime_type) {
    // The tool takes the mime folder itself and reads the packages folder beneath it.
    quillmere::platform::run_program("update-mime-database",
                                     {(folders->data_home / "mime").string()});
  }
  quillmere::platform::run_program("update-desktop-database",
                                   {(folders->data_home / "applications").string()});
  return std::nullopt;
}

}  // namespace quillmere_lib::commands
