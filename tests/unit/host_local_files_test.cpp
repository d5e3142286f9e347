// Serving local images to the page: only absolute paths of image files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/image_signature.h"
#include "host/local_files.h"

namespace quillmere::host {
namespace {

// Slashes are escaped too, so a whole path becomes a single URL segment: "/tmp/a b.png" gives
// "%2Ftmp%2Fa%20b.png".
std::string encode(std::string_view path) {
  // As the page's encodeURIComponent: everything but unreserved characters.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned because a negative char would be an invalid argument for
  // isalnum and would give a negative index into the digits. The first byte of "Ü", 0xC3, becomes
  // "%C3".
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
    // mkdtemp replaces the six X's in this buffer, so the string has to be writable. The pointer
    // it returns is into the same buffer, and the assignment to folder_ copies the text.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillmere-local-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    write("pic.png", "\x89PNG\r\n\x1a\nbytes");
    write("Über Bild.JPG", "\xFF\xD8\xFF\xE0jpeg");
    write("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    write("notes.md", "# secret");
    // A folder with an image's name: it passes a check of the name and must be stopped by a check
    // of what it is.
    std::filesystem::create_directory(folder_ / "folder.png");
    // The symbolic link and the hard link both lead to the text file. Resolving the path exposes
    // the first but not the second, which is an ordinary directory entry, so that one can only be
    // told by its content.
    std::filesystem::create_symlink(folder_ / "notes.md", folder_ / "disguised.png");
    // Named like images, but not images.
    std::filesystem::create_hard_link(folder_ / "notes.md", folder_ / "hard.png");
    write("text.gif", "GIF? no, text");
    write("page.svg", "<html><body>not a drawing</body></html>");
    write("cut.svg", "<svg xmlns='http://www.w3.org/2000/svg'");
    // This one does contain a complete svg element. What sets it apart from the drawing that is
    // served is the entity declared in its document type.
    write("entities.svg", "<!DOCTYPE svg [<!ENTITY a 'aaaa'>]><svg>&a;</svg>");
    write("huge.png", "\x89PNG\r\n\x1a\n");
    // The file starts with a correct PNG signature and is one byte over the limit, so its size is
    // the only ground for refusing it. Growing it this way avoids writing the bytes out.
    std::filesystem::resize_file(folder_ / "huge.png", kMaxLocalImageBytes + 1);
  }
  // remove_all deletes links themselves, not what they point to.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // The leading slash belongs to the URL; the slash of the absolute path follows it as "%2F". One
  // of the cases cuts the first one off and expects the same answer.
  std::string url_path(const std::string& name) const {
    return "/" + encode((folder_ / name).string());
  }

  std::filesystem::path folder_;
};

TEST_F(LocalFiles, ServesImagesAndRefusesEverythingElse) {
  // A 404 is expected for an image name with no regular file behind it, whether missing or a
  // folder; the other refusals are 403. The last three rows hold an invalid escape, an encoded
  // NUL, which would end the path early in a C file call, and a percent sign with no digits after
  // it.
  const struct {
    std::string request;
    int status;
    std::string type;
    std::string body;
  } cases[] = {
      {url_path("pic.png"), 200, "image/png", "\x89PNG\r\n\x1a\nbytes"},
      {url_path("pic.png").substr(1), 200, "image/png", "\x89PNG\r\n\x1a\nbytes"},
      {url_path("Über Bild.JPG"), 200, "image/jpeg", "\xFF\xD8\xFF\xE0jpeg"},
      {url_path("drawing.svg"), 200, "image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
      {url_path("notes.md"), 403, "text/plain", ""},
      {url_path("disguised.png"), 403, "text/plain", ""},
      {url_path("hard.png"), 403, "text/plain", ""},
      {url_path("text.gif"), 403, "text/plain", ""},
      {url_path("page.svg"), 403, "text/plain", ""},
      {url_path("cut.svg"), 403, "text/plain", ""},
      {url_path("entities.svg"), 403, "text/plain", ""},
      {url_path("huge.png"), 403, "text/plain", ""},
      {url_path("missing.png"), 404, "text/plain", ""},
      {url_path("folder.png"), 404, "text/plain", ""},
      {"/" + encode("pictures/pic.png"), 403, "text/plain", ""},
      // Served as "/x" on Linux, a share on Windows: never.
      {"/" + encode("/" + (folder_ / "pic.png").string()), 403, "text/plain", ""},
      {"/" + encode("\\\\host\\share\\pic.png"), 403, "text/plain", ""},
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
    // The body column is left empty for refusals and is not compared for them.
    if (c.status == 200) {
      EXPECT_EQ(response.body, c.body);
    }
  }
}

TEST(ImageSignature, EachTypeByItsLeadingBytes) {
  // The first four bytes give the length of the box, 0x1C or 28, the same as the length passed for
  // the string; that length is needed because of the NUL bytes. The literal is split before "ftyp"
  // because "f" is a hex digit and would be drawn into the escape.
  const std::string avif(
      "\0\0\0\x1C"
      "ftypavif\0\0\0\0avifmif1miaf",
      28);
  // Here the main brand is "mif1", and "avif" appears only in the list of compatible brands, so a
  // check of the main brand alone would miss it.
  const std::string avif_compatible(
      "\0\0\0\x18"
      "ftypmif1\0\0\0\0avifmiaf",
      24);
  // The same layout as the one above, but "avif" is in neither place, so the container alone must
  // not be enough.
  const std::string heic(
      "\0\0\0\x18"
      "ftypheic\0\0\0\0mif1heic",
      24);
  // Several rows come in pairs that share their first bytes and differ further on: WEBP and WAVE
  // both begin with "RIFF", and "<svgx/>" begins like "<svg/>" but is another element.
  const struct {
    std::string_view type;
    std::string bytes;
    bool matches;
  } cases[] = {
      {"image/png", "\x89PNG\r\n\x1a\n", true},
      {"image/png", "PNG", false},
      {"image/jpeg", "\xFF\xD8\xFF\xDB", true},
      {"image/jpeg", "\xFF\xD8", false},
      {"image/gif", "GIF89a...", true},
      {"image/gif", "GIF87a...", true},
      {"image/gif", "GIF90a...", false},
      {"image/webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
      {"image/webp", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},
      {"image/bmp", std::string("BM\x3e\0", 4), true},
      {"image/x-icon", std::string("\0\0\1\0\1\0", 6), true},
      {"image/x-icon", std::string("\0\0\2\0\1\0", 6), false},
      {"image/avif", avif, true},
      {"image/avif", avif_compatible, true},
      {"image/avif", heic, false},
      {"image/svg+xml", "<svg/>", true},
      {"image/svg+xml",
       "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- made by hand -->\n"
       "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x.dtd'>\n<svg:svg "
       "xmlns:svg='s'></svg:svg>\n",
       true},
      {"image/svg+xml", "<svgx/>", false},
      {"image/svg+xml", "svg", false},
      {"image/svg+xml", "", false},
      {"image/png", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_image_type(c.type, c.bytes), c.matches) << c.type << ": " << c.bytes;
  }
}

TEST(LocalImageType, KnowsTheImageKindsInAnyCase) {
  EXPECT_EQ(local_image_type("/a/b.webp"), "image/webp");
  EXPECT_EQ(local_image_type("/a/b.AVIF"), "image/avif");
  EXPECT_EQ(local_image_type("/a/b.Jpeg"), "image/jpeg");
  EXPECT_EQ(local_image_type("/a/b.ico"), "image/x-icon");
  EXPECT_EQ(local_image_type("/a/b.bmp"), "image/bmp");
  EXPECT_EQ(local_image_type("/a/b.gif"), "image/gif");
  // Only an extension at the very end of the last path component counts: here the dot is in a
  // folder's name, the next path has no dot at all, and the last one ends in "md".
  EXPECT_EQ(local_image_type("/a.png/b"), "");
  EXPECT_EQ(local_image_type("/a/png"), "");
  EXPECT_EQ(local_image_type("/a/b.png.md"), "");
}

}  // namespace
}  // namespace quillmere::host
