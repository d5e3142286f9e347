#pragma once
// Points the registry store at a fresh folder for one test, so no test ever
// touches the real user's data folder, and lets the test see every call.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/build_app_context.h"
#include "platform/linux/registry_call_filter.h"
#include "platform/linux/registry_store.h"

namespace registry_sandbox {

namespace registry = quillmere::platform::registry;

// One key of the hive, flattened: values by name as (type, bytes).
using Values = std::map<std::string, std::pair<std::uint32_t, std::vector<std::uint8_t>>>;
using Hive = std::map<std::string, Values>;

inline void flatten(const registry::StoredKey& key, const std::string& path, Hive& out) {
  if (!path.empty()) {
    auto& values = out[path];
    for (const auto& v : key.values) values[v.name] = {v.data.type, v.data.bytes};
  }
  for (const auto& sub : key.keys)
    flatten(sub, path.empty() ? sub.name : path + "\\" + sub.name, out);
}

class RegistrySandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-registry-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    // As the start-up does.
    registry::set_app_identifier(quillmere::config::kAppIdentifier);
    registry::set_registry_call_filter({});
  }
  void TearDown() override {
    registry::set_registry_call_filter({});
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path store_file() const {
    return folder_ / "com.quillmere.app" / "registry.json";
  }

  // The whole hive as it is on disk now.
  Hive hive() const {
    registry::RegistryStore store(store_file());
    EXPECT_EQ(store.load(), 0u);
    Hive out;
    flatten(store.root(), "", out);
    return out;
  }

  std::filesystem::path folder_;
  std::optional<std::string> saved_;
};

// REG_SZ bytes of an ASCII text, terminator included.
inline std::vector<std::uint8_t> sz(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (unsigned char c : text) {
    bytes.push_back(c);
    bytes.push_back(0);
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace registry_sandbox
