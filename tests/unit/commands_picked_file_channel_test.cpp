// The one-shot hand-over of the dialog's choice to the waiting task.
#include <gtest/gtest.h>

#include <thread>

#include "commands/picked_file_channel.h"

namespace {

TEST(PickedFileChannel, SendingEndReleasedFromAnotherThreadWakesTheReceiver) {
  quillmere_lib::commands::PickedFileChannel channel;
  auto sender = channel.sender();
  // The thread takes over the sending end and drops it without sending a value, so receive() has
  // to return empty instead of blocking.
  std::thread([s = std::move(sender)]() mutable { s = nullptr; }).detach();
  EXPECT_EQ(channel.receive(), std::nullopt);
}

TEST(PickedFileChannel, OnlyTheFirstValueCounts) {
  quillmere_lib::commands::PickedFileChannel channel;
  auto sender = channel.sender();
  sender(std::string("/a.md"));
  // Sent before anything was received, yet it must not overwrite the first value.
  sender(std::string("/b.md"));
  EXPECT_EQ(channel.receive(), std::optional<std::string>("/a.md"));
}

}  // namespace
