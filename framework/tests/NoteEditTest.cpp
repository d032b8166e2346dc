// Note numbers as note names and the cached record lists.
#include <gtest/gtest.h>

#include "framework/plugins/NoteNumberEdit.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"

namespace {

CWinApp theApp("ZepFrameworkNoteEditTest");

// The octave is number / 12 - 2, or - 1 when middle C is C4: 60 / 12 = 5 gives C3 or C4. 128 is
// text only when m_allowOff is set.
TEST(NoteNumberEdit, NamesOctavesAndNumbers) {
  CNoteNumberEdit e;
  EXPECT_STREQ(e.Format(60), "C3 [60]");
  EXPECT_STREQ(e.Format(0), "C-2 [0]");
  EXPECT_STREQ(e.Format(61), "C#3 [61]");
  EXPECT_STREQ(e.Format(128), "");
  e.m_middleCIsC4 = 1;
  EXPECT_STREQ(e.Format(60), "C4 [60]");
  e.m_allowOff = 1;
  EXPECT_STREQ(e.Format(128), "Off");
}

// A name is (octave + 2) * 12 + step, so G-1 is 12 + 7 = 19. Results are held to 0..127: b9 would
// be 143 and becomes 127. Text that cannot be read gives 0, as does "off" while it is not allowed.
TEST(NoteNumberEdit, TypedTexts) {
  CNoteNumberEdit e;
  const struct {
    const char* text;
    int value;
  } rows[] = {{"c#3", 61}, {"G-1", 19}, {"130", 127}, {"-5", 0}, {"60", 60}, {"", 0},
              {"C#3 [61]", 61}, {"b9", 127}, {"off", 0}, {"x", 0}};
  for (const auto& r : rows) EXPECT_EQ(e.Parse(r.text), r.value) << r.text;
  e.m_allowOff = 1;
  EXPECT_EQ(e.Parse("OFF"), 128);
  e.m_middleCIsC4 = 1;
  EXPECT_EQ(e.Parse("C4"), 60);
}

TEST(NoteNumberEdit, StepsStopAtTheirEnds) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr));
  CNoteNumberEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 7));
  e.SetValue(127);
  e.StepValue(1);
  EXPECT_EQ(e.GetValue(), 127);
  // Raises the upper end from 127 to 128, so the same step now goes through.
  e.m_allowOff = 1;
  e.StepValue(1);
  EXPECT_EQ(e.GetValue(), 128);
  CString text;
  e.GetWindowText(text);
  EXPECT_STREQ(text, "Off");
  e.StepValue(-1);
  EXPECT_EQ(e.GetValue(), 127);
  // 127 - 200 would be -73, so the step stops at 0 instead of being refused.
  e.StepValue(-200);
  EXPECT_EQ(e.GetValue(), 0);
  // Typing sets the value and keeps the text as typed.
  static int changes = 0;
  e.m_onChange = [](CWnd*) { ++changes; };
  e.SetWindowText("60");
  // Sends the notification by hand through the parent, with the control id 7 from Create in the
  // low word.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(7, EN_CHANGE), reinterpret_cast<LPARAM>(e.m_hWnd));
  EXPECT_EQ(e.GetValue(), 60);
  e.GetWindowText(text);
  EXPECT_STREQ(text, "60");
  // A lower bound, since setting the text can itself report a change.
  EXPECT_GE(changes, 1);
  parent.DestroyWindow();
}

// Copies a name into COM task memory, because the list that takes the record over also frees it.
// The loop runs to n inclusive to copy the terminating zero.
WCHAR* Name(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  auto* w = static_cast<WCHAR*>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
  for (size_t i = 0; i <= n; ++i) w[i] = s[i];
  return w;
}

TEST(ItemLists, AHandleListedKeepsItsFirstRecord) {
  CTrackItemList tracks;
  POSITION h = reinterpret_cast<POSITION>(0x10);
  _MPTRACKINFO a{};
  a.name = Name(u"first");
  a.index = 1;
  POSITION pa = tracks.AddUnique(h, &a);
  EXPECT_EQ(a.name, nullptr);  // taken over
  _MPTRACKINFO b{};
  b.name = Name(u"second");
  b.index = 2;
  EXPECT_EQ(tracks.AddUnique(h, &b), pa);
  EXPECT_EQ(b.name, nullptr);  // freed (the leak check sees it otherwise)
  // Index 1 shows that the second record was dropped, not written over the first.
  EXPECT_EQ(static_cast<CTrackItem*>(tracks.GetAt(pa))->record.index, 1u);
  EXPECT_EQ(tracks.Find(reinterpret_cast<POSITION>(0x20)), nullptr);

  CEventItemList2 events;
  // Only its address matters, as one half of the key; the handle is the other half.
  int key = 0;
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  BYTE* d1 = static_cast<BYTE*>(CoTaskMemAlloc(4));
  POSITION pe = events.AddUnique(&key, h, e, d1);
  BYTE* d2 = static_cast<BYTE*>(CoTaskMemAlloc(4));
  // The test frees neither buffer: the list owns each from the call on, even for an entry it
  // already has.
  EXPECT_EQ(events.AddUnique(&key, h, e, d2), pe);
  EXPECT_EQ(events.Find(&key, h), pe);
  tagMPEVENT k4{};
  k4.kind = 4;
  k4.duration = 77;
  events.AddUnique(&key, reinterpret_cast<POSITION>(0x30), k4, nullptr);
  POSITION from = events.GetHeadPosition();
  CEventItem* found = events.FindNextKind4(from, 77);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->event, reinterpret_cast<POSITION>(0x30));
  // The search moves the position past its match, and the match was the last entry.
  EXPECT_EQ(from, nullptr);
}

}  // namespace
