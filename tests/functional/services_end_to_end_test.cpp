// The page services inside the real program: the settings file read at start
// and written at exit, the URL opener's scope, and the shell's link listener,
// with the system launcher recording addresses instead of opening a browser.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/gtk/uri_launcher.h"
#include "support/quillmere_instance.h"

namespace quillmere::functional {
namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Sends one call over the page bridge as the page does; the reply text.
constexpr const char* kCall = R"js(
  var done = arguments[arguments.length - 1];
  window.webkit.messageHandlers.quillmere.postMessage({ name: arguments[0], args: arguments[1] })
    .then(function (reply) { done(typeof reply === 'string' ? reply : JSON.stringify(reply)); },
          function (error) { done('posting failed: ' + error); });
)js";

TEST(ServicesEndToEnd, StoreOpenerAndShellInTheRunningProgram) {
  if (!have_display()) GTEST_SKIP() << "no display";
  ScratchFolder home;
  const auto store = home.path() / "data" / "com.quillmere.app" / "store.json";
  std::filesystem::create_directories(store.parent_path());
  std::ofstream(store, std::ios::binary)
      << R"({"theme":{"value":"dark"},"fontSize":{"value":20},"hasPromptedDefault":{"value":true},"windowLayout":{"value":{"panes":[]}}})";
  const auto open_log = home.path() / "opened.txt";

  InstanceOptions options;
  options.snap = "";  // an instance of its own
  options.extra_env[host::gtk::kOpenLogVariable] = open_log.string();
  QuillmereInstance app(home, options);
  ASSERT_TRUE(app.wait_for_window(std::chrono::seconds(30))) << app.log();
  auto page = app.drive();

  // The stored settings reached the page.
  ASSERT_TRUE(page->wait_until(
      "return document.documentElement.getAttribute('data-theme') === 'dark' && "
      "document.documentElement.style.getPropertyValue('--base-font-size') === '20px';",
      std::chrono::seconds(20)))
      << app.log();

  // A reload's load gives the store the service holds; set without save.
  const auto loaded = nlohmann::json::parse(
      page->execute_async(
              kCall, {"plugin:store|load",
                      {{"path", "store.json"},
                       {"options", {{"autoSave", false}, {"defaults", nlohmann::json::object()}}}}})
          .get<std::string>());
  ASSERT_TRUE(loaded.value("ok", false)) << loaded;
  const auto set = nlohmann::json::parse(
      page->execute_async(
              kCall, {"plugin:store|set",
                      {{"rid", loaded["value"]}, {"key", "probe"}, {"value", {{"value", "Zoë"}}}}})
          .get<std::string>());
  EXPECT_EQ(set, nlohmann::json({{"ok", true}, {"value", nullptr}}));

  // The opener's scope.
  const auto web = nlohmann::json::parse(
      page->execute_async(kCall, {"plugin:opener|open_url", {{"url", "https://example.com/about"}}})
          .get<std::string>());
  EXPECT_EQ(web, nlohmann::json({{"ok", true}, {"value", nullptr}}));
  const auto file = nlohmann::json::parse(
      page->execute_async(kCall, {"plugin:opener|open_url", {{"url", "file:///etc/passwd"}}})
          .get<std::string>());
  EXPECT_EQ(file.value("ok", true), false) << file;

  // The shell's listener on the body takes a web link meant for a new window.
  page->execute(R"js(
    var link = document.createElement('a');
    link.href = 'https://example.com/from-link';
    link.target = '_blank';
    link.textContent = 'out';
    document.body.appendChild(link);
    link.click();
    link.remove();
  )js");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (read_all(open_log).find("from-link") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(read_all(open_log), "https://example.com/about\nhttps://example.com/from-link\n");

  page.reset();
  EXPECT_EQ(app.close_and_wait(std::chrono::seconds(20)), 0) << app.log();

  // The save at exit wrote what was only set, and kept the unknown key.
  const std::string text = read_all(store);
  auto saved = nlohmann::json::parse(text, nullptr, false);
  ASSERT_TRUE(saved.is_object()) << text;
  EXPECT_EQ(saved["probe"], nlohmann::json({{"value", "Zoë"}}));
  EXPECT_EQ(saved["windowLayout"],
            nlohmann::json({{"value", {{"panes", nlohmann::json::array()}}}}));
  EXPECT_EQ(saved["theme"], nlohmann::json({{"value", "dark"}}));
  EXPECT_EQ(saved["fontSize"], nlohmann::json({{"value", 20}}));
  EXPECT_NE(text.find("\"value\": \"Zoë\""), std::string::npos) << text;
  EXPECT_EQ(text.substr(0, 5), "{\n  \"");
  EXPECT_EQ(text.back(), '}');
}

}  // namespace
}  // namespace quillmere::functional
