// Registers the program for the current user as the handler of Markdown
// documents. Every step that can fail ends the run with its own text; what
// the earlier steps wrote stays, and keys close in the reverse order of
// opening because each is a local of the scope that opened it.
#include "commands/registration.h"

#include <string_view>

#include "commands/markdown_suffixes.h"
#include "commands/registry_key.h"
#include "commands/registry_value.h"
#include "platform/program_path.h"
#include "platform/registry.h"
#include "platform/shell_notify.h"

namespace quillmere_lib::commands {
namespace {

namespace registry = quillmere::platform::registry;

constexpr std::string_view kProgId = "Quillmere.Markdown";
constexpr std::string_view kProgIdPath = "Software\\Classes\\Quillmere.Markdown";
constexpr std::string_view kDocumentClassText = "Markdown Document";
constexpr std::string_view kApplicationDescription = "A clean, fast Markdown reader for Windows";
constexpr std::string_view kCapabilitiesPath = "Software\\Quillmere\\Capabilities";
constexpr std::string_view kRegisteredApplicationName = "Quillmere";

// The one way a step ends the run: its text followed directly by the
// system's text for the error.
std::unexpected<quillmere::Error> step_error(std::string_view step, const quillmere::Error& error) {
  return std::unexpected(quillmere::Error{std::string(step) + error.text, error.os_code});
}

// The step text of a per-extension step: "<what> for .md: ".
std::string for_extension(std::string_view what, std::string_view extension) {
  return std::string(what) + " for " + std::string(extension) + ": ";
}

// Opens or creates `path` under `parent`.
quillmere::Result<RegistryKey> open(const RegistryKey& parent, std::string_view path) {
  auto created = create_key(parent, path);
  if (!created) return std::unexpected(std::move(created.error()));
  return std::move(created->key);
}

// Lists the ProgID among the extension's open-with choices: an empty value.
quillmere::Result<void> set_empty_value(const RegistryKey& key, std::string_view name) {
  const WideText wide_name = to_utf16z(name);
  const registry::Status status =
      registry::set_value(key.handle(), wide_name.c_str(), registry::kRegNone, nullptr, 0);
  if (status != registry::kSuccess) return std::unexpected(registry_error(status));
  return {};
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
quillmere::Result<void> register_extension(const RegistryKey& hkcu, std::string_view extension) {
  const std::string extension_path = "Software\\Classes\\" + std::string(extension);

  auto open_with = open(hkcu, extension_path + "\\OpenWithProgids");
  if (!open_with) {
    return step_error(for_extension("create OpenWithProgids", extension), open_with.error());
  }
  if (auto set = set_empty_value(*open_with, kProgId); !set) {
    return step_error(for_extension("set OpenWithProgids", extension), set.error());
  }
  auto extension_key = open(hkcu, extension_path);
  if (!extension_key) {
    return step_error(for_extension("create ext key", extension), extension_key.error());
  }
  if (auto set = set_string_value(*extension_key, "", kProgId); !set) {
    return step_error(for_extension("set ext default", extension), set.error());
  }
  delete_user_choice(hkcu, extension);
  close_key(std::move(*extension_key));
  close_key(std::move(*open_with));
  return {};
}

}  // namespace

// The steps in their order; a failed step returns at once, and the keys
// opened so far close as their locals go, in the reverse order of opening.
quillmere::Result<void> register_file_associations(std::string_view application_name) {
  const auto executable = quillmere::platform::program_path();
  if (!executable) return step_error("current_exe: ", executable.error());
  const std::string command_text = "\"" + *executable + "\" \"%1\"";
  const RegistryKey hkcu = RegistryKey::current_user();

  auto progid = open(hkcu, kProgIdPath);
  if (!progid) return step_error("create ProgID: ", progid.error());
  if (auto set = set_string_value(*progid, "", kDocumentClassText); !set) {
    return step_error("set ProgID default: ", set.error());
  }
  if (auto set = set_string_value(*progid, "FriendlyTypeName", kDocumentClassText); !set) {
    return step_error("set FriendlyTypeName: ", set.error());
  }
  auto icon = open(*progid, "DefaultIcon");
  if (!icon) return step_error("create DefaultIcon: ", icon.error());
  if (auto set = set_default_string(*icon, *executable + ",0"); !set) {
    return step_error("set icon: ", set.error());
  }
  auto command = open(*progid, "shell\\open\\command");
  if (!command) return step_error("create command key: ", command.error());
  if (auto set = set_default_string(*command, command_text); !set) {
    return step_error("set command: ", set.error());
  }
  for (std::string_view extension : kMarkdownSuffixes) {
    if (auto registered = register_extension(hkcu, extension); !registered) return registered;
  }
  auto capabilities = open(hkcu, kCapabilitiesPath);
  if (!capabilities) return step_error("create Capabilities: ", capabilities.error());
  if (auto set = set_string_value(*capabilities, "ApplicationName", application_name); !set) {
    return step_error("set ApplicationName: ", set.error());
  }
  if (auto set = set_string_value(*capabilities, "ApplicationDescription", kApplicationDescription);
      !set) {
    return step_error("set ApplicationDescription: ", set.error());
  }
  auto file_associations = open(*capabilities, "FileAssociations");
  if (!file_associations) return step_error("create FileAssociations: ", file_associations.error());
  for (std::string_view extension : kMarkdownSuffixes) {
    if (auto set = set_string_value(*file_associations, extension, kProgId); !set) {
      return step_error(for_extension("set FileAssociation", extension), set.error());
    }
  }
  auto registered_applications = open(hkcu, "Software\\RegisteredApplications");
  if (!registered_applications) {
    return step_error("create RegisteredApplications: ", registered_applications.error());
  }
  if (auto set =
          set_string_value(*registered_applications, kRegisteredApplicationName, kCapabilitiesPath);
      !set) {
    return step_error("set RegisteredApplications: ", set.error());
  }

  quillmere::platform::announce_association_change();

  close_key(std::move(*registered_applications));
  close_key(std::move(*file_associations));
  close_key(std::move(*capabilities));
  close_key(std::move(*command));
  close_key(std::move(*icon));
  close_key(std::move(*progid));
  return {};
}

}  // namespace quillmere_lib::commands
