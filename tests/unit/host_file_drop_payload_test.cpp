// The payloads of the window's drop event, and the paths of a URI list.
#include <gtest/gtest.h>

#include "host/file_drop_payload.h"

namespace {

using namespace quillmere::host;

// Paths are JSON-encoded, so the quotes in the second one come out escaped. Whole coordinates
// print without a fraction, 10 and not 10.0, while 20.5 keeps its half.
TEST(FileDropPayload, EachPhaseHasItsShape) {
  const std::vector<std::string> paths = {"/home/me/a.md", "/tmp/b \"q\".txt"};
  EXPECT_EQ(
      drag_enter_payload(paths, {10, 20.5}),
      R"({"type":"enter","paths":["/home/me/a.md","/tmp/b \"q\".txt"],"position":{"x":10,"y":20.5}})");
  EXPECT_EQ(drag_over_payload({3, 4}), R"({"type":"over","position":{"x":3,"y":4}})");
  EXPECT_EQ(drop_payload({"/a.md"}, {0, 0}),
            R"({"type":"drop","paths":["/a.md"],"position":{"x":0,"y":0}})");
  // A drop without paths still carries an empty array, so the page can loop over it unchecked.
  EXPECT_EQ(drop_payload({}, {1, 1}), R"({"type":"drop","paths":[],"position":{"x":1,"y":1}})");
  EXPECT_EQ(drag_leave_payload(), R"({"type":"leave"})");
}

TEST(FileDropPayload, UriListsGiveLocalPaths) {
  // Three of the six lines survive: the comment, the https address and the file on another host
  // are dropped. The last line counts without a line end, and %E2%82%AC decodes to the three bytes
  // of one character.
  EXPECT_EQ(
      paths_from_uri_list("file:///home/me/My%20Notes.md\r\n"
                          "# a comment\r\n"
                          "https://example.com/x.md\r\n"
                          "file://localhost/tmp/a%7Cb.md\r\n"
                          "file://otherhost/share/c.md\r\n"
                          "file:///tmp/%E2%82%AC.md"),
      (std::vector<std::string>{"/home/me/My Notes.md", "/tmp/a|b.md", "/tmp/\xE2\x82\xAC.md"}));
  EXPECT_TRUE(paths_from_uri_list("").empty());
}

}  // namespace
