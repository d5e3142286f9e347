// Registers the program for the current user as the handler of Markdown
// documents. Every step that can fail ends the run with its own text; what
// the earlier steps wrote stays, and keys close in the reverse order of
// opening because each is a local of the scope that opened it.
#include "commands/registration.h"

#include <array>
#include <string_view>

#include "commands/registry_key.h"
#include "commands/registry_value.h"
#include "platform/os_error.h"
#include "platform/program_path.h"
#include "platform/registry.h"
#include "platform/shell_notify.h"

namespace quillmere_lib::commands {
namespace {

namespace registry = quillmere::platform::registry;

constexpr std::string_view prog_id = "Quillmere.Markdown";
constexpr std::string_view prog_id_path = "Software\\Classes\\Quillmere.Markdown";
constexpr std::array<std::string_view, 3> extensions = {".md", ".mdx", ".markdown"};
constexpr std::string_view document_class_text = "Markdown Document";
constexpr std::string_view application_name = "Quillmere - Markdown Reader";
constexpr std::string_view application_description = "A clean, fast Markdown reader for Windows";
constexpr std::string_view capabilities_path = "Software\\Quillmere\\Capabilities";
constexpr std::string_view registered_application_name = "Quillmere";

std::string step_error(std::string_view step, RegistryError error) {
  return std::string(step) + registry::status_text(error.status);
}

std::string step_error(std::string_view step, std::string_view extension, RegistryError error) {
  return std::string(step) + std::string(extension) + ": " + registry::status_text(error.status);
}

// Opens or creates `path` under `parent` into `out`.
std::optional<RegistryError> open(const RegistryKey& parent, std::string_view path,
                                  std::optional<RegistryKey>& out) {
  auto created = create_key(parent, path);
  if (auto* failure = std::get_if<RegistryError>(&created)) return *failure;
  out.emplace(std::move(std::get<CreatedKey>(created).key));
  return std::nullopt;
}

// Lists the ProgID among the extension's open-with choices: an empty value.
std::optional<RegistryError> set_empty_value(const RegistryKey& key, std::string_view name) {
  const WideText wide_name = to_utf16z(name);
  const registry::Status status =
      registry::set_value(key.handle(), wide_name.c_str(), registry::reg_none, nullptr, 0);
  if (status != registry::success) return RegistryError{status};
  return std::nullopt;
}

// Forgets the user's recorded choice of handler; whether that works is not
// looked at.
void delete_user_choice(const RegistryKey& hkcu, std::string_view extension) {
  const std::string path = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" +
                           std::string(extension) + "\\UserChoice";
  const WideText wide_path = to_utf16z(path);
  registry::delete_tree(hkcu.handle(), wide_path.c_str());
}

// Step 10 for one extension; its two keys are closed before it returns.
std::optional<std::string> register_extension(const RegistryKey& hkcu, std::string_view extension) {
  const std::string extension_path = "Software\\Classes\\" + std::string(extension);

  std::optional<RegistryKey> open_with;
  if (auto e = open(hkcu, extension_path + "\\OpenWithProgids", open_with)) {
    return step_error("create OpenWithProgids for ", extension, *e);
  }
  if (auto e = set_empty_value(*open_with, prog_id)) {
    return step_error("set OpenWithProgids for ", extension, *e);
  }
  std::optional<RegistryKey> extension_key;
  if (auto e = open(hkcu, extension_path, extension_key)) {
    return step_error("create ext key for ", extension, *e);
  }
  if (auto e = set_string_value(*extension_key, "", prog_id)) {
    return step_error("set ext default for ", extension, *e);
  }
  delete_user_choice(hkcu, extension);
  close_key(std::move(*extension_key));
  close_key(std::move(*open_with));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> register_file_associations() {
  const auto executable = quillmere::platform::program_path();
  if (!executable.path) {
    return "current_exe: " + quillmere::platform::os_error_text(executable.os_code);
  }
  const std::string command_text = "\"" + *executable.path + "\" \"%1\"";

  const RegistryKey hkcu = RegistryKey::current_user();

  std::optional<RegistryKey> progid;
  if (auto e = open(hkcu, prog_id_path, progid)) return step_error("create ProgID: ", *e);
  if (auto e = set_string_value(*progid, "", document_class_text)) {
    return step_error("set ProgID default: ", *e);
  }
  if (auto e = set_string_value(*progid, "FriendlyTypeName", document_class_text)) {
    return step_error("set FriendlyTypeName: ", *e);
  }
  std::optional<RegistryKey> icon;
  if (auto e = open(*progid, "DefaultIcon", icon)) return step_error("create DefaultIcon: ", *e);
  const std::string icon_text = *executable.path + ",0";
  if (auto e = set_default_string(*icon, icon_text)) return step_error("set icon: ", *e);
  std::optional<RegistryKey> command;
  if (auto e = open(*progid, "shell\\open\\command", command)) {
    return step_error("create command key: ", *e);
  }
  if (auto e = set_default_string(*command, command_text)) return step_error("set command: ", *e);

  for (std::string_view extension : extensions) {
    if (auto failure = register_extension(hkcu, extension)) return failure;
  }

  std::optional<RegistryKey> capabilities;
  if (auto e = open(hkcu, capabilities_path, capabilities)) {
    return step_error("create Capabilities: ", *e);
  }
  if (auto e = set_string_value(*capabilities, "ApplicationName", application_name)) {
    return step_error("set ApplicationName: ", *e);
  }
  if (auto e = set_string_value(*capabilities, "ApplicationDescription", application_description)) {
    return step_error("set ApplicationDescription: ", *e);
  }
  std::optional<RegistryKey> file_associations;
  if (auto e = open(*capabilities, "FileAssociations", file_associations)) {
    return step_error("create FileAssociations: ", *e);
  }
  for (std::string_view extension : extensions) {
    if (auto e = set_string_value(*file_associations, extension, prog_id)) {
      return step_error("set FileAssociation for ", extension, *e);
    }
  }
  std::optional<RegistryKey> registered_applications;
  if (auto e = open(hkcu, "Software\\RegisteredApplications", registered_applications)) {
    return step_error("create RegisteredApplications: ", *e);
  }
  if (auto e = set_string_value(*registered_applications, registered_application_name,
                                capabilities_path)) {
    return step_error("set RegisteredApplications: ", *e);
  }

  quillmere::platform::announce_association_change();

  close_key(std::move(*registered_applications));
  close_key(std::move(*file_associations));
  close_key(std::move(*capabilities));
  close_key(std::move(*command));
  close_key(std::move(*icon));
  close_key(std::move(*progid));
  return std::nullopt;
}

}  // namespace quillmere_lib::commands
