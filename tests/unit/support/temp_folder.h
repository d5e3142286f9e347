/*
 * Creates a uniquely named folder, hands out paths inside it and deletes the whole tree when the
 * object ends.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed afterwards.
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace quillmere_test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-XXXXXX").string();
    // mkdtemp replaces the X characters in place, hence the writable buffer.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  // Creates no sub-folders, so the name should be a plain file name.
  std::string write(const std::string& name, const std::string& bytes) const {
    const auto target = file(name);
    std::ofstream(target, std::ios::binary) << bytes;
    return target;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace quillmere_test
