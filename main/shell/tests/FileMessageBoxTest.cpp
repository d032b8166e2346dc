// The program's file messages: the terminal until the window layer runs, then a message box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Messages.h"

// Sends one message with no CWinApp alive and one inside an app's scope, and checks where each
// lands. The first must reach the captured stderr with a newline added and leave the box list
// empty; the second must reach the hooked message box once, with the exclamation icon.
void ShowFileMessage(const char* text);

namespace {
std::vector<std::pair<std::string, UINT>> g_boxes;
int Record(LPCTSTR text, LPCTSTR, UINT type) {
  g_boxes.emplace_back(text, type);
  return IDOK;
}
}  // namespace

TEST(FileMessages, ShownInAMessageBoxWhileTheWindowLayerRuns) {
  AfxSetMessageBoxHook(&Record);
  testing::internal::CaptureStderr();
  ShowFileMessage("before the window layer");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "before the window layer\n");
  EXPECT_TRUE(g_boxes.empty());
  {
    CWinApp app("Merlune");
    ShowFileMessage("Cannot read the wave file a.wav.");
  }
  AfxSetMessageBoxHook(nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].first, "Cannot read the wave file a.wav.");
  EXPECT_EQ(g_boxes[0].second & 0xF0, UINT(MB_ICONEXCLAMATION));
}
