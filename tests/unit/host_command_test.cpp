// The reply handle: one answer per call, and a rejection when none comes.
#include <gtest/gtest.h>

#include <vector>

#include "host/command.h"

namespace {

using namespace quillmere::host;

TEST(ReplyHandle, AnswersOnceAndADroppedHandleRejects) {
  std::vector<CommandReply> answers;
  {
    ReplyHandle handle([&](const CommandReply& reply) { answers.push_back(reply); });
    handle.reply(CommandReply::success("1"));
    handle.reply(CommandReply::success("2"));
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].body, "1");

  answers.clear();
  {
    ReplyHandle handle([&](const CommandReply& reply) { answers.push_back(reply); });
    ReplyHandle moved = std::move(handle);
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
}

}  // namespace
