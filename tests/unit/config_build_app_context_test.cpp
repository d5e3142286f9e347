// The compiled-in bundle: the window record, the product's facts and the icon.
#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "config/build_app_context.h"

namespace {

TEST(AppContext, TheBundleCarriesTheWindowRecordAndTheIcon) {
  // An empty asset table is enough here, since none of the checked facts come from the page's
  // files.
  const auto context = quillmere::config::build_app_context({});
  EXPECT_EQ(context.config.identifier, "com.quillmere.app");
  EXPECT_EQ(context.config.product_name, "Quillmere - Markdown Reader");
  EXPECT_FALSE(context.config.content_security_policy);
  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto& window = context.config.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Quillmere");
  // Tying the four numbers compares them in one step, in the order width, height, least width,
  // least height.
  EXPECT_EQ(std::tie(window.width, window.height, window.min_width, window.min_height),
            std::make_tuple(1200, 800, 600, 400));
  EXPECT_EQ(std::tie(context.package.version.major, context.package.version.minor,
                     context.package.version.patch),
            std::make_tuple(1, 0, 5));
  EXPECT_EQ(context.icon.width, 16);
  EXPECT_EQ(context.icon.height, 16);
  // 16 x 16 pixels of 4 bytes each make 1024.
  ASSERT_EQ(context.icon.rgba.size(), 1024u);
  // Transparent outside the rounded square, opaque blue near its edge, white
  // somewhere in the letter.
  auto pixel = [&](std::size_t x, std::size_t y) {
    // Rows are stored top to bottom with four bytes per pixel, so pixel (8, 1) starts at byte (1 *
    // 16 + 8) * 4 = 96.
    return context.icon.rgba.subspan((y * 16 + x) * 4, 4);
  };
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(8, 1)[3], 255);
  EXPECT_GT(pixel(8, 1)[2], 200);  // blue
  EXPECT_LT(pixel(8, 1)[0], 80);
  bool has_white = false;
  for (std::size_t i = 0; i < 256; ++i) {
    const auto p = context.icon.rgba.subspan(i * 4, 4);
    // All four channels must be full, so a blended edge pixel of the letter does not count.
    has_white = has_white || (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255);
  }
  EXPECT_TRUE(has_white);
}

TEST(AppContext, VersionTextsParseStrictly) {
  const auto v = quillmere::config::parse_version("1.0.5");
  EXPECT_EQ(std::tie(v.major, v.minor, v.patch), std::make_tuple(1, 0, 5));
  // Exactly three plain numbers are accepted: a missing, extra or empty part, a sign, a letter or
  // a trailing space all throw.
  for (const char* bad : {"", "1", "1.0", "1.0.5.0", "1.0.x", "1..5", "-1.0.5", "1.0.5 "}) {
    EXPECT_THROW(quillmere::config::parse_version(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
