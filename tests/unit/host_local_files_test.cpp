// Serving local images to the page: only absolute paths of image files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/local_files.h"

namespace quillmere::host {
namespace {

std::string encode(std::string_view path) {
  // As the page's encodeURIComponent: everything but unreserved characters.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class LocalFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillmere-local-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    write("pic.png", "\x89PNG\r\n\x1a\nbytes");
    write("Über Bild.JPG", "jpeg bytes");
    write("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    write("notes.md", "# secret");
    std::filesystem::create_directory(folder_ / "folder.png");
    std::filesystem::create_symlink(folder_ / "notes.md", folder_ / "disguised.png");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string url_path(const std::string& name) const {
    return "/" + encode((folder_ / name).string());
  }

  std::filesystem::path folder_;
};

TEST_F(LocalFiles, ServesImagesAndRefusesEverythingElse) {
  const struct {
    std::string request;
    int status;
    std::string type;
    std::string body;
  } cases[] = {
      {url_path("pic.png"), 200, "image/png", "\x89PNG\r\n\x1a\nbytes"},
      {url_path("pic.png").substr(1), 200, "image/png", "\x89PNG\r\n\x1a\nbytes"},
      {url_path("Über Bild.JPG"), 200, "image/jpeg", "jpeg bytes"},
      {url_path("drawing.svg"), 200, "image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
      {url_path("notes.md"), 403, "text/plain", ""},
      {url_path("disguised.png"), 403, "text/plain", ""},
      {url_path("missing.png"), 404, "text/plain", ""},
      {url_path("folder.png"), 404, "text/plain", ""},
      {"/" + encode("pictures/pic.png"), 403, "text/plain", ""},
      {"/" + encode("C:/pictures/pic.png"), 403, "text/plain", ""},
      {"/%2Ftmp%2Fbad%ZZ.png", 403, "text/plain", ""},
      {"/%2Ftmp%2Fa%00.png", 403, "text/plain", ""},
      {"/%2Ftmp%2Fa.png%", 403, "text/plain", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const LocalFileResponse response = serve_local_file(c.request);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.content_type, c.type);
    if (c.status == 200) {
      EXPECT_EQ(response.body, c.body);
    }
  }
}

TEST(LocalImageType, KnowsTheImageKindsInAnyCase) {
  EXPECT_EQ(local_image_type("/a/b.webp"), "image/webp");
  EXPECT_EQ(local_image_type("/a/b.AVIF"), "image/avif");
  EXPECT_EQ(local_image_type("/a/b.Jpeg"), "image/jpeg");
  EXPECT_EQ(local_image_type("/a/b.ico"), "image/x-icon");
  EXPECT_EQ(local_image_type("/a/b.bmp"), "image/bmp");
  EXPECT_EQ(local_image_type("/a/b.gif"), "image/gif");
  EXPECT_EQ(local_image_type("/a.png/b"), "");
  EXPECT_EQ(local_image_type("/a/png"), "");
  EXPECT_EQ(local_image_type("/a/b.png.md"), "");
}

}  // namespace
}  // namespace quillmere::host
