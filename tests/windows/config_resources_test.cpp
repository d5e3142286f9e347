// The executable's resources, read back from the running test executable,
// which carries the same resource script as the program.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_runner.h"

namespace {

// GetModuleFileNameW returns the number of characters copied, which becomes the string's length.
// On failure that is 0 and the result is an empty path.
std::wstring own_path() {
  wchar_t path[MAX_PATH * 4];
  return std::wstring(path, ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4));
}

// Asks for the size first, then fills a block of that size. Either call failing gives an empty
// block, which callers must rule out before they query it.
std::vector<BYTE> version_block() {
  const std::wstring path = own_path();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<BYTE> block(size);
  if (size == 0 || !::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) block.clear();
  return block;
}

// The path selects the string table for language 0000 and code page 04B0 (1200, UTF-16), the same
// pair the Translation entry must state. A missing string comes back as "(none)", so the
// comparison fails with a readable text.
std::wstring version_string(std::vector<BYTE>& block, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = L"\\StringFileInfo\\000004B0\\" + name;
  if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0)
    return L"(none)";
  // The reported length counts the terminating null, so the copy contains it until the loop below
  // strips it.
  std::wstring text(static_cast<const wchar_t*>(value), length);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// Cuts each wide character down to one char, which keeps the text intact only for ASCII such as
// the strings expected here.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST_CASE(version_resource_reads_1_0_5_0_with_its_strings_in_order) {
  auto block = version_block();
  REQUIRE(!block.empty());

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  REQUIRE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each DWORD packs two version parts, the higher one in the upper word: 0x00010000 is 1.0 and
  // 0x00050000 is 5.0, together 1.0.5.0.
  CHECK_EQ(fixed->dwFileVersionMS, DWORD{0x00010000});
  CHECK_EQ(fixed->dwFileVersionLS, DWORD{0x00050000});
  CHECK_EQ(fixed->dwProductVersionMS, DWORD{0x00010000});
  CHECK_EQ(fixed->dwProductVersionLS, DWORD{0x00050000});
  CHECK_EQ(fixed->dwFileOS, DWORD{VOS_NT_WINDOWS32});
  CHECK_EQ(fixed->dwFileType, DWORD{VFT_APP});
  CHECK_EQ(fixed->dwFileFlags, DWORD{0});

  WORD* translation = nullptr;
  REQUIRE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes: one language and code page pair of two WORDs.
  CHECK_EQ(length, 4u);
  CHECK_EQ(translation[0], WORD{0x0000});
  CHECK_EQ(translation[1], WORD{0x04B0});

  const std::pair<const wchar_t*, const char*> strings[] = {
      {L"CompanyName", "quillmere"}, {L"FileDescription", "Quillmere - Markdown Reader"},
      {L"FileVersion", "1.0.5"},     {L"ProductName", "Quillmere - Markdown Reader"},
      {L"ProductVersion", "1.0.5"},
  };
  // The names stand in the block in the order of the table.
  std::size_t last_offset = 0;
  // The raw block is searched as wide characters, and each name must first occur further on than
  // the one before it. Reordering the resource script's strings therefore fails here even when
  // every value is right.
  for (const auto& [name, text] : strings) {
    CHECK_EQ(narrow(version_string(block, name)), std::string(text));
    const std::wstring key(name);
    const auto* start = reinterpret_cast<const wchar_t*>(block.data());
    const std::wstring_view all(start, block.size() / sizeof(wchar_t));
    const std::size_t offset = all.find(key);
    CHECK(offset != std::wstring_view::npos && offset > last_offset);
    last_offset = offset;
  }
}

#pragma pack(push, 2)
// Packing to 2 bytes keeps the entry at its stored 14 bytes. Default alignment would pad it to 16,
// and every entry after the first would be read from the wrong offset.
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
struct IconGroupHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

TEST_CASE(icon_group_holds_six_png_images_in_order) {
  HRSRC found =
      ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  REQUIRE(found);
  const auto* header =
      static_cast<const IconGroupHeader*>(::LockResource(::LoadResource(nullptr, found)));
  REQUIRE(header);
  CHECK_EQ(header->count, WORD{6});
  const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
  const int sizes[] = {32, 16, 24, 48, 64, 256};
  // The second bound keeps a group with fewer images from being read past its end, as the count
  // check above may only record a failure.
  for (int i = 0; i < 6 && i < header->count; ++i) {
    // The width is a single byte, which cannot hold 256, so the format stores that size as 0.
    CHECK_EQ(entries[i].width == 0 ? 256 : entries[i].width, sizes[i]);
    CHECK_EQ(entries[i].bit_count, WORD{32});
    // The group holds only descriptions. Each image is a resource of its own, of type 3 (RT_ICON),
    // found by the entry's id.
    HRSRC image = ::FindResourceW(nullptr, MAKEINTRESOURCEW(entries[i].id), MAKEINTRESOURCEW(3));
    REQUIRE(image);
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, image)));
    CHECK(bytes && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0);
    // The PNG's own header states the same size.
    const int width = bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
    // The width is big-endian at offset 16, after the 8-byte signature, the 4-byte chunk length
    // and the 4-byte chunk type; 256 is stored as 00 00 01 00.
    CHECK_EQ(width, sizes[i]);
  }
}

TEST_CASE(manifest_asks_for_common_controls_6) {
  HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  REQUIRE(found);
  const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(nullptr, found)));
  // Resource data has no terminating null, so the length must come from SizeofResource.
  const std::string manifest(bytes, ::SizeofResource(nullptr, found));
  CHECK(manifest.find("name=\"Microsoft.Windows.Common-Controls\"") != std::string::npos);
  CHECK(manifest.find("version=\"6.0.0.0\"") != std::string::npos);
  CHECK(manifest.find("type=\"win32\"") != std::string::npos);
  CHECK(manifest.find("processorArchitecture=\"*\"") != std::string::npos);
  CHECK(manifest.find("language=\"*\"") != std::string::npos);
}

}  // namespace
