#include "commands/open_file_dialog.h"

#include "commands/markdown_suffixes.h"
#include "commands/opened_file.h"
#include "commands/picked_file_channel.h"
#include "host/dialog_service.h"
#include "platform/read_file.h"
#include "platform/utf8.h"

namespace quillmere_lib::commands {

using quillmere::host::CommandReply;

namespace {

// One filter, "Markdown": the suffixes without their dots.
quillmere::host::FileFilter markdown_filter() {
  quillmere::host::FileFilter filter{"Markdown", {}};
  for (std::string_view suffix : kMarkdownSuffixes)
    filter.extensions.emplace_back(suffix.substr(1));
  return filter;
}

}  // namespace

CommandReply open_file_dialog(quillmere::host::ApplicationHandle& app) {
  PickedFileChannel channel;
  app.dialogs().pick_file({markdown_filter()}, channel.sender());
  auto picked = channel.receive();
  if (!picked) return CommandReply::success(opened_file_to_json(std::nullopt));

  OpenedFile file;
  file.path = quillmere::platform::to_valid_utf8(*picked);
  // The text, not the raw bytes, names the file read: a path that needed
  // replacing names no file, and its content stays empty.
  auto text = quillmere::platform::read_whole_file(file.path);
  if (text) file.content = std::move(*text);
  return CommandReply::success(opened_file_to_json(std::move(file)));
}

}  // namespace quillmere_lib::commands
