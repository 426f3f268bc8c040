// The input watch's key snapshot: keys down now together with those pressed
// since the last look, and each look starting the next "pressed since".
#include <gtest/gtest.h>

#include <vector>

#include "display/KeySnapshotRecorder.h"

namespace dotwander {
namespace {

constexpr KeyCode kA = KeyCode::A;
constexpr KeyCode kB = OffsetKey(KeyCode::A, 1);

std::vector<int> Keys(const KeySnapshot& snapshot) {
  std::vector<int> keys;
  for (int code = 0; code < 256; ++code) {
    if (snapshot.Active(static_cast<KeyCode>(code))) keys.push_back(code);
  }
  return keys;
}

KeySnapshot Of(std::initializer_list<KeyCode> keys) {
  KeySnapshot snapshot;
  for (const KeyCode key : keys) snapshot.Set(key);
  return snapshot;
}

TEST(KeySnapshotRecorder, APressCountsOnceAndKeysDownEveryTime) {
  KeySnapshotRecorder recorder;
  recorder.Pressed(kA);  // and released before the look
  recorder.Pressed(KeyCode::None);
  EXPECT_EQ(Keys(recorder.Take(Of({kB}))), Keys(Of({kA, kB})));
  // The snapshot started the next "pressed since": only what is down.
  EXPECT_EQ(Keys(recorder.Take(Of({kB}))), Keys(Of({kB})));
  EXPECT_EQ(Keys(recorder.Take({})), Keys({}));
  recorder.Pressed(kA);
  recorder.Pressed(kA);
  EXPECT_EQ(Keys(recorder.Take({})), Keys(Of({kA})));
}

TEST(KeySnapshotRecorder, KeycodesDownAreReadThroughTheTable) {
  KeycodeTable table{};
  table[38] = kA;
  table[56] = kB;
  table[104] = KeyCode::Enter;  // the keypad's Enter ...
  table[36] = KeyCode::Enter;   // ... and the main one
  KeycodesDown down;
  for (const int keycode : {38, 104, 36, 66}) down.set(keycode);  // 66: no key code
  EXPECT_EQ(Keys(KeysDown(down, table)), Keys(Of({KeyCode::Enter, kA})));
  EXPECT_EQ(Keys(KeysDown({}, table)), Keys({}));
}

}  // namespace
}  // namespace dotwander
