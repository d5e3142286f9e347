// The document commands in the real program, driven through its page: the
// start-up file, a later launch's file, the watch of the open document, and
// the texts that reach the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/held_texts.h"
#include "platform/utf8.h"
#include "support/page_events.h"
#include "support/quillmere_instance.h"
#include "support/x11_errors.h"

namespace {

using namespace quillmere::functional;
using namespace std::chrono_literals;

constexpr const char* kCall = R"js(
  const done = arguments[arguments.length - 1];
  window.webkit.messageHandlers.quillmere.postMessage({ name: arguments[0], args: arguments[1] })
    .then((reply) => done(typeof reply === 'string' ? reply : JSON.stringify(reply)),
          (error) => done('posting failed: ' + error));
)js";

std::string shows(const std::string& text) {
  return "const view = document.querySelector('.markdown-body');"
         "return !!view && view.textContent.includes(" +
         nlohmann::json(text).dump() + ");";
}

std::string seen(const std::string& name, const std::string& payload) {
  return "return window.__seen.some(([n, p]) => n === " + nlohmann::json(name).dump() +
         " && p === " + nlohmann::json(payload).dump() + ");";
}

// Reads `path` through the bridge in the page and compares the text there, where
// the string is what the reader gets, with `expected`.
constexpr const char* kReadAndCompare = R"js(
  const [path, expected, done] = arguments;
  window.webkit.messageHandlers.quillmere.postMessage({ name: 'read_file', args: { path } })
    .then((reply) => {
      const answer = typeof reply === 'string' ? JSON.parse(reply) : reply;
      const value = answer.value;
      let at = 0;
      while (at < expected.length && value[at] === expected[at]) ++at;
      done({ keys: Object.keys(answer), same: value === expected, length: value.length,
             firstDifference: at });
    }, (error) => done({ error: String(error) }));
)js";

// What kReadAndCompare gives for a text of `units` UTF-16 code units read whole.
nlohmann::json read_whole(std::size_t units) {
  return {{"keys", {"ok", "value"}}, {"same", true}, {"length", units}, {"firstDifference", units}};
}

class CommandsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    tolerate_x_errors();
    const auto store = home_.path() / "data" / "com.quillmere.app" / "store.json";
    std::filesystem::create_directories(store.parent_path());
    std::ofstream(store) << R"({"hasPromptedDefault":{"value":true}})";
    docs_ = home_.path() / "docs";
    std::filesystem::create_directories(docs_);
  }
  std::string call(WebDriverSession& page, const std::string& name,
                   const nlohmann::json& args = nlohmann::json::object()) {
    return page.execute_async(kCall, {name, args}).get<std::string>();
  }

  // Writes `text` to `doc`, opens the app and has the page read the file: what
  // it gets must be the text exactly. Compared in the page, where the string is
  // what the reader gets.
  void expect_page_reads(const std::filesystem::path& doc, const std::string& text) {
    std::ofstream(doc, std::ios::binary) << text;
    QuillmereInstance app(home_, {.snap = ""});
    ASSERT_TRUE(app.wait_for_window(30s)) << app.log();
    auto page = app.drive();
    ASSERT_TRUE(page->wait_until("return document.readyState === 'complete'", 20s));
    const auto seen = page->execute_async(kReadAndCompare, {doc.string(), text});
    EXPECT_EQ(seen, read_whole(quillmere::platform::utf8_to_utf16(text).size()))
        << seen.dump().substr(0, 500);
    page.reset();
    EXPECT_EQ(app.close_and_wait(20s), 0) << app.log();
  }

  ScratchFolder home_;
  std::filesystem::path docs_;
};

TEST_F(CommandsEndToEnd, StartupFileLaterLaunchAndWatchedChanges) {
  std::ofstream(docs_ / "start.md") << "# Start document\n";
  const auto other = (docs_ / "other|doc.MD").string();
  std::ofstream(other) << "# Other document\n";

  // Relative, as typed in the folder it was typed in.
  QuillmereInstance app(home_, {.args = {"start.md"}, .cwd = docs_.string()});
  ASSERT_TRUE(app.wait_for_window(30s)) << app.log();
  auto page = app.drive();
  ASSERT_TRUE(page->wait_until(shows("Start document"), 20s)) << app.log();
  // The page took the start-up path; from now on it is null.
  EXPECT_EQ(call(*page, "get_initial_file"), R"({"ok":true,"value":null})");
  ASSERT_EQ(page->execute(kRecordEvents), true);

  QuillmereInstance later(home_, {.args = {"notes.txt", other, "third.md"}, .automation = false});
  EXPECT_EQ(later.process().wait_for_exit(20s), 0) << later.log();
  EXPECT_TRUE(page->wait_until(seen("file-association-open", other), 10s));
  ASSERT_TRUE(page->wait_until(shows("Other document"), 10s));

  // The page now watches the document it opened: a save on disk re-renders it.
  std::this_thread::sleep_for(500ms);  // the page's unwatch/watch pair settles
  std::ofstream(other, std::ios::trunc) << "# Changed on disk\n";
  EXPECT_TRUE(page->wait_until(seen("file-changed", other), 10s));
  EXPECT_TRUE(page->wait_until(shows("Changed on disk"), 10s));
  // Saved the editor's way, through a temporary file renamed over it.
  std::ofstream(docs_ / ".other.tmp") << "# Renamed over\n";
  std::filesystem::rename(docs_ / ".other.tmp", other);
  EXPECT_TRUE(page->wait_until(shows("Renamed over"), 10s));

  // A later launch in another folder than the first, with a path relative
  // to its own folder.
  const auto elsewhere = home_.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere / "sub");
  std::ofstream(elsewhere / "sub" / "near.md") << "# Beside the later launch\n";
  QuillmereInstance relative(
      home_, {.args = {"sub/near.md"}, .automation = false, .cwd = elsewhere.string()});
  EXPECT_EQ(relative.process().wait_for_exit(20s), 0) << relative.log();
  EXPECT_TRUE(page->wait_until(
      seen("file-association-open", (elsewhere / "sub" / "near.md").string()), 10s));
  EXPECT_TRUE(page->wait_until(shows("Beside the later launch"), 10s));

  page.reset();
  EXPECT_EQ(app.close_and_wait(20s), 0) << app.log();
}

// A document's text reaches the page as a string of its own, not as JSON: each
// kind of character that a JSON or script text, or the bridge's own framing,
// would have to treat specially must come through as it is on disk.
TEST_F(CommandsEndToEnd, ADocumentsTextReachesThePageUnchanged) {
  const std::string text = std::string("\n{\"id\":1,\"kind\":\"error\"}\n") +  // a framing head
                           "quote \" backslash \\ \\u0041 \\n escapes as text\n" +
                           "\xE2\x80\xA8 line and \xE2\x80\xA9 paragraph separators\n" +
                           std::string("NUL \0 controls \x01\x1F\x7F\n", 19) +
                           "astral \xF0\x9F\x98\x80 \xF0\x9D\x90\x80 BOM \xEF\xBB\xBF\n" +
                           "</script><!-- ${x} `y`\r\n";
  expect_page_reads(docs_ / "awkward.md", text);
}

// A document larger than one part of an answer (host/held_texts.h) reaches
// the page whole, in order: a character of two, three and four bytes across
// the place where each part would end were it cut blindly, NUL and the
// bridge's own framing among the rest.
TEST_F(CommandsEndToEnd, ALargeDocumentReachesThePageWholeAcrossItsParts) {
  using namespace std::string_literals;
  constexpr std::size_t kPart = quillmere::host::kTextPartBytes;
  std::string text = "{\"id\":1,\"kind\":\"error\"}\nNUL \0 \xE2\x80\xA8\r\n"s;
  const std::string across[] = {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
  const std::string line =
      "A line of *Markdown* with caf\xC3\xA9, \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.\n";
  for (std::size_t k = 1; k <= 3; ++k) {
    // Part k begins where character k - 1 does.
    const std::size_t starts = k * (kPart - 1);
    while (text.size() + line.size() < starts) text += line;
    text.append(starts - text.size(), ' ');
    text += across[k - 1];
  }
  text += "\nthe end\n";
  expect_page_reads(docs_ / "large.md", text);
}

TEST_F(CommandsEndToEnd, AnswersAndFailureTextsAsThePageReceivesThem) {
  const auto doc = docs_ / "doc.md";
  std::ofstream(doc, std::ios::binary) << "\xEF\xBB\xBFline\r\n";
  std::ofstream(docs_ / "latin1.md", std::ios::binary) << "caf\xE9";

  QuillmereInstance app(home_, {.snap = ""});
  ASSERT_TRUE(app.wait_for_window(30s)) << app.log();
  auto page = app.drive();
  ASSERT_TRUE(page->wait_until("return document.readyState === 'complete'", 20s));
  // Started without a file: nothing to hand over.
  EXPECT_EQ(call(*page, "get_initial_file"), R"({"ok":true,"value":null})");

  const struct {
    std::string name;
    nlohmann::json args;
    std::string reply;
  } cases[] = {
      {"read_file", {{"path", doc.string()}}, "{\"ok\":true,\"value\":\"\xEF\xBB\xBFline\\r\\n\"}"},
      {"read_file", nlohmann::json::object(),
       R"({"ok":false,"error":"invalid args `path` for command `read_file`: command read_file missing required key path"})"},
      {"read_file",
       {{"path", 5}},
       R"({"ok":false,"error":"invalid args `path` for command `read_file`: invalid type: integer `5`, expected a string"})"},
      {"read_file",
       {{"path", (docs_ / "missing.md").string()}},
       R"x({"ok":false,"error":"No such file or directory (os error 2)"})x"},
      {"read_file",
       {{"path", docs_.string()}},
       R"x({"ok":false,"error":"Is a directory (os error 21)"})x"},
      {"read_file",
       {{"path", (docs_ / "latin1.md").string()}},
       R"({"ok":false,"error":"stream did not contain valid UTF-8"})"},
      {"watch_file",
       {{"path", (docs_ / "missing.md").string()}},
       R"({"ok":false,"error":"Input watch path is neither a file nor a directory."})"},
      {"watch_file",
       {{"path", nullptr}},
       R"({"ok":false,"error":"invalid args `path` for command `watch_file`: invalid type: null, expected a string"})"},
      {"unwatch_file", nlohmann::json::object(), R"({"ok":true,"value":null})"},
      // Arguments that are not an object still reach the command.
      {"read_file", nlohmann::json::array({doc.string()}),
       R"({"ok":false,"error":"invalid args `path` for command `read_file`: command read_file missing required key path"})"},
      {"watch_file", doc.string(),
       R"({"ok":false,"error":"invalid args `path` for command `watch_file`: command watch_file missing required key path"})"},
      {"unwatch_file", "anything", R"({"ok":true,"value":null})"},
      {"get_initial_file", 7, R"({"ok":true,"value":null})"},
      {"Read_file",
       {{"path", doc.string()}},
       R"({"ok":false,"error":"Command Read_file not found"})"},
      {"read_file ",
       {{"path", doc.string()}},
       R"({"ok":false,"error":"Command read_file  not found"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(*page, c.name, c.args), c.reply) << c.name << " " << c.args;

  page.reset();
  EXPECT_EQ(app.close_and_wait(20s), 0) << app.log();
}

}  // namespace
