// A process killed while it saves its settings leaves a store file that still
// parses: the old content or the new, never a mixture or a truncated file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/json_store_file.h"

namespace quillmere::host {
namespace {

constexpr const char* kSaverVariable = "QUILLMERE_TEST_STORE_SAVER";
constexpr int kPayloadKeys = 64;
constexpr std::size_t kPayloadSize = std::size_t{16} * 1024;  // about 1 MiB in all

// Runs only in the child process started below (hence disabled): saves a large store over and
// over, each time with a new counter, until it is killed.
TEST(StoreSaverChild, DISABLED_SavesForever) {
  const char* path = std::getenv(kSaverVariable);
  if (path == nullptr) GTEST_SKIP() << "started only by the interrupted-save test";
  JsonStoreFile store{std::filesystem::path(path)};
  // Counting on from the last complete save shows how far the rounds got.
  const auto last = store.get("counter");
  for (long counter = last ? last->at("value").get<long>() + 1 : 1;; ++counter) {
    for (int key = 0; key < kPayloadKeys; ++key) {
      store.set("payload" + std::to_string(key),
                {{"value", std::string(kPayloadSize, static_cast<char>('a' + counter % 26))}});
    }
    store.set("counter", {{"value", counter}});
    (void)store.save();
  }
}

pid_t start_saver(const std::filesystem::path& store) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The saver never stops by itself: it must not outlive a test that was
    // killed (a time-out) before it could kill the saver.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) ::_exit(127);
    ::setenv(kSaverVariable, store.c_str(), 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execl("/proc/self/exe", "functional_tests", "--gtest_also_run_disabled_tests",
            "--gtest_filter=StoreSaverChild.DISABLED_SavesForever", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

// Every complete save renames a new file into place, so the inode changes.
ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(JsonStoreInterruptedSave, KilledAtRandomMomentsTheFileAlwaysParses) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-kill-XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  const std::filesystem::path store = folder / "com.quillmere.app" / "store.json";
  std::filesystem::create_directories(store.parent_path());
  std::ofstream(store, std::ios::binary) << R"({"counter":{"value":0}})";

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_ms(0, 60);
  long highest_counter = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = start_saver(store);
    ASSERT_GT(child, 0);
    // Kill only once the saver is saving, at a random moment from then on.
    const ino_t before = inode_of(store);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (inode_of(store) == before && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended on its own: " << status;

    const auto parsed = nlohmann::json::parse(read_all(store), nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << "store.json is damaged";
    const long counter = parsed.at("counter").at("value").get<long>();
    if (counter > 0) {
      // A whole save: every payload key present and from the same round.
      const std::string expected(kPayloadSize, static_cast<char>('a' + counter % 26));
      for (int key = 0; key < kPayloadKeys; ++key)
        ASSERT_EQ(parsed.at("payload" + std::to_string(key)).at("value"), expected);
    }
    highest_counter = std::max(highest_counter, counter);
  }
  // The kills must have met a saver that was busy saving, or the test proves nothing.
  EXPECT_GT(highest_counter, 20);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillmere::host
