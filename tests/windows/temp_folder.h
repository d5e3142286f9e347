#pragma once
// A fresh folder under the temporary folder for one test, removed after it.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace wintest {

class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    path_ = std::filesystem::path(base) / (L"qm-test-" + std::to_wstring(::GetCurrentProcessId()) +
                                           L"-" + std::to_wstring(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The UTF-8 text of a path inside the folder.
  std::string text(const std::wstring& name = {}) const {
    const std::u8string u8 = (name.empty() ? path_ : path_ / name).u8string();
    return std::string(u8.begin(), u8.end());
  }

  void write(const std::wstring& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace wintest
