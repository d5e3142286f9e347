// The watcher callback: which changes become "file-changed", with which path.
#include <gtest/gtest.h>

#include "commands/file_event.h"
#include "support/fake_app.h"

namespace {

using quillmere::platform::FileEvent;
using quillmere::platform::FileEventKind;
using quillmere_test::FakeApp;

TEST(FileEvent, OnlyCreateAndModifyEmitTheWatchedPath) {
  const struct {
    FileEventKind kind;
    bool emits;
  } cases[] = {{FileEventKind::kCreate, true},
               {FileEventKind::kModify, true},
               {FileEventKind::kRemove, false},
               {FileEventKind::kOther, false},
               {FileEventKind::kError, false}};
  for (const auto& c : cases) {
    FakeApp app;
    // The event names another path, "/abs/docs/x", so the payload check below shows that the
    // watched path given as the second argument is sent, not the one inside the event.
    quillmere_lib::commands::on_file_event(app, "docs\\a é.md", FileEvent{c.kind, "/abs/docs/x"});
    const auto events = app.events();
    ASSERT_EQ(events.size(), c.emits ? 1u : 0u);
    if (c.emits) {
      EXPECT_EQ(events[0].name, "file-changed");
      // The payload is JSON text: the one backslash of the path comes out doubled, while the space
      // and é pass unescaped.
      EXPECT_EQ(events[0].payload, "\"docs\\\\a é.md\"");
    }
  }
}

}  // namespace
