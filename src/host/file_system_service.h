#pragma once
// The file-system service ("fs"). The page makes no file-system call, so it
// answers none: every call under its key is "not found".
#include "host/service.h"

namespace quillmere::host {

class FileSystemService final : public Service {
 public:
  std::string_view key() const override { return "fs"; }
  bool handle(std::string_view, const nlohmann::json&, ReplyHandle&) override { return false; }
};

}  // namespace quillmere::host
