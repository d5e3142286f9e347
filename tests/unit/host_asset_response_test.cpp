// Requests to quillmere://app answered from a real (small) asset table.
#include <gtest/gtest.h>

#include "host/asset_response.h"
#include "support/assets_fixture.h"

namespace {

using quillmere::host::serve_asset;

// The bodies all differ, so a response's text shows which entry it came from.
const std::string kShell = "<!doctype html><title>shell</title><div id=\"root\"></div>";
const std::string kMain = "export const main = 1;";
const std::string kChunk = "export const chunk = 2;";
const std::string kWoff2 = std::string("wOF2") + std::string(40, '\x01');
const std::string kWoff = std::string("wOFF") + std::string(40, '\x02');
// The length is given because the text starts with a NUL byte, at which the plain constructor
// would stop and yield an empty string.
const std::string kTtf = std::string("\x00\x01\x00\x00\x00", 5) + std::string(40, '\x03');

// Maps table keys, without a leading slash, to file contents. The map is built on first use and
// shared afterwards.
const std::map<std::string, std::string>& page_files() {
  static const std::map<std::string, std::string> kFiles = {
      {"index.html", kShell},
      {"assets/index-3auE6WCu.js", kMain},
      {"assets/dagre-6UL2VRFP.js", kChunk},
      {"assets/flowDiagram-A1.js", kChunk},  // byte-identical to the one above
      {"assets/flowDiagram-B2.js", kChunk},
      {"assets/KaTeX_Main-Regular-abc.woff2", kWoff2},
      {"assets/KaTeX_Main-Regular-abc.woff", kWoff},
      {"assets/KaTeX_Main-Regular-abc.ttf", kTtf},
      {"logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"about.html", "about page"},
      {"guide/index.html", "guide page"},
      // Each name in two or three forms, so that the lookup order shows.
      {"help.html", "help as html"},
      {"help/index.html", "help as folder"},
      {"faq", "faq as is"},
      {"faq.html", "faq as html"},
  };
  return kFiles;
}

struct Case {
  const char* url;
  // Points to one of this file's constants, which last as long as the program, so a row stays
  // valid whenever its test runs.
  const std::string* body;
  const char* content_type;
};

// Runs one test per request row, all of them reading the same table.
class ServingTable : public ::testing::TestWithParam<Case> {
 protected:
  // Runs once before the first row, so the table is not rebuilt for every request;
  // TearDownTestSuite() frees it after the last.
  static void SetUpTestSuite() {
    table_ = new quillmere::test::LoadedAssetTable(quillmere::test::build_table_of(page_files()));
  }
  static void TearDownTestSuite() { delete table_; }
  static quillmere::test::LoadedAssetTable* table_;
};
quillmere::test::LoadedAssetTable* ServingTable::table_ = nullptr;

// These repeat texts written out in page_files() and must be changed together with them.
const std::string kAbout = "about page";
const std::string kGuide = "guide page";
const std::string kHelpHtml = "help as html";
const std::string kHelpIndex = "help as folder";
const std::string kFaqPlain = "faq as is";
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

TEST_P(ServingTable, AnswersFromTheTable) {
  const Case& c = GetParam();
  const auto response = serve_asset(table_->table(), c.url);
  // The status is 200 for names the table lacks too, because the page shell is served in their
  // place.
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, *c.body);
  EXPECT_EQ(response.content_type, c.content_type);
  EXPECT_EQ(response.allow_origin, "quillmere://app");
}

// Query and fragment are dropped and escapes are decoded before the path is split, so "%5C" turns
// into a backslash and then separates segments. Keys respect letter case, so "Index.html" finds
// nothing and gets the shell. The shell can carry the type of the name asked for:
// "assets/missing.js" is answered with its HTML as text/javascript, and "data.csv" with it as
// text/csv.
INSTANTIATE_TEST_SUITE_P(
    RequestPaths, ServingTable,
    ::testing::Values(
        Case{"quillmere://app/", &kShell, "text/html"},
        Case{"quillmere://app", &kShell, "text/html"},
        Case{"quillmere://app/index.html", &kShell, "text/html"},
        Case{"quillmere://app/index.html?x=1#top", &kShell, "text/html"},
        Case{"quillmere://app/index", &kShell, "text/html"},
        Case{"quillmere://app/assets/", &kShell, "text/html"},
        Case{"quillmere://app/Index.html", &kShell, "text/html"},
        Case{"quillmere://app/assets/index-3auE6WCu.js", &kMain, "text/javascript"},
        Case{"quillmere://app/assets/dagre%2D6UL2VRFP.js", &kChunk, "text/javascript"},
        Case{"quillmere://app/assets/flowDiagram-A1.js", &kChunk, "text/javascript"},
        Case{"quillmere://app/assets/flowDiagram-B2.js", &kChunk, "text/javascript"},
        Case{"quillmere://app/assets/missing.js", &kShell, "text/javascript"},
        Case{"quillmere://app/other.md", &kShell, "text/html"},
        Case{"quillmere://app/data.csv", &kShell, "text/csv"},
        Case{"quillmere://app/assets/KaTeX_Main-Regular-abc.woff2", &kWoff2,
             "application/font-woff"},
        Case{"quillmere://app/assets/KaTeX_Main-Regular-abc.woff", &kWoff, "application/font-woff"},
        Case{"quillmere://app/assets/KaTeX_Main-Regular-abc.ttf", &kTtf, "application/font-sfnt"},
        Case{"quillmere://app/logo.svg", &kSvg, "image/svg+xml"},
        Case{"quillmere://app/about", &kAbout, "text/html"},
        Case{"quillmere://app/guide/", &kGuide, "text/html"},
        Case{"quillmere://app/guide", &kGuide, "text/html"},
        // Both separators split, empty and "." segments drop out...
        Case{"quillmere://app/assets%5Cindex-3auE6WCu.js", &kMain, "text/javascript"},
        Case{"quillmere://app/.//assets/./index-3auE6WCu.js", &kMain, "text/javascript"},
        // ...but ".." is not resolved, so it names nothing in the table.
        Case{"quillmere://app/guide/../about", &kShell, "text/html"},
        // A URL on another origin gives the empty path.
        Case{"https://example.com/about.html", &kShell, "text/html"},
        Case{"quillmere://other/about.html", &kShell, "text/html"},
        Case{"quillmere://appabout", &kShell, "text/html"},
        // The key itself before the key's ".html" before its "/index.html".
        Case{"quillmere://app/help", &kHelpHtml, "text/html"},
        Case{"quillmere://app/help/", &kHelpHtml, "text/html"},
        Case{"quillmere://app/help.html", &kHelpHtml, "text/html"},
        Case{"quillmere://app/help/index.html", &kHelpIndex, "text/html"},
        Case{"quillmere://app/faq", &kFaqPlain, "text/html"}));

// The shell is the last resort for an unknown name, so a 500 needs a table without index.html. The
// message shows the cleaned path: "docs/guide/?q=1" loses its query and its trailing slash.
TEST(Serving, OnlyATableWithoutThePageShellAnswers500) {
  const quillmere::test::LoadedAssetTable table(
      quillmere::test::build_table_of({{"assets/app.js", kMain}}));
  const auto response = serve_asset(table.table(), "quillmere://app/docs/guide/?q=1");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_EQ(response.body, "asset not found: docs/guide");
  EXPECT_EQ(response.allow_origin, "quillmere://app");

  // The root has an empty path, which is looked up and reported as index.html.
  EXPECT_EQ(serve_asset(table.table(), "quillmere://app/").body, "asset not found: index.html");
  // An asset that does exist is still served without the shell.
  EXPECT_EQ(serve_asset(table.table(), "quillmere://app/assets/app.js").body, kMain);
}

// With an empty table every request fails, and the error text shows the decoded path. The byte FF
// is not valid UTF-8 and becomes U+FFFD, written EF BF BD, while e2 82 ac is a whole euro sign and
// stays. In "100%25%2" the escape gives "%" and the cut-off "%2" is kept, which makes "100%%2".
TEST(Serving, BytesThatAreNotUtf8DecodeToReplacementCharacters) {
  const quillmere::test::LoadedAssetTable table(quillmere::test::build_table_of({}));
  // The expected text is split before "b" because that letter would otherwise be read as another
  // hex digit of \xBD.
  EXPECT_EQ(serve_asset(table.table(), "quillmere://app/a%FFb%e2%82%ac").body,
            "asset not found: a\xEF\xBF\xBD"
            "b\xE2\x82\xAC");
  // A "%" without two hex digits stays as it is.
  EXPECT_EQ(serve_asset(table.table(), "quillmere://app/100%25%2").body, "asset not found: 100%%2");
}

}  // namespace
