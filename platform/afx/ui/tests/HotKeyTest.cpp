// Hot-key fields: the key and modifiers kept and shown by name, and a pressed key taken with
// the parent told.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Keyboard.h"

namespace {

// A hot-key field is driven in three ways: set by call, sent a key message directly, and given
// keyboard input through the focus. After each, the stored key is read back, and the shown text or
// the parent's change count is checked where it matters.
CWinApp theApp("ZepHotKeyTest");

class Parent : public CWnd {
 public:
  int changes = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // WM_COMMAND carries the notification in the high word and the control's id in the low word; 7
    // is the id the fields here are created with.
    if (m == WM_COMMAND && HIWORD(w) == EN_CHANGE && LOWORD(w) == 7) ++changes;
    return CWnd::WindowProc(m, w, l);
  }
};

TEST(HotKey, KeepsAndNamesTheKey) {
  Parent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  CHotKeyCtrl field;
  ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 20), &parent, 7));
  // The two rows with key 0x24 differ just in HOTKEYF_EXT: with it the key is Home, without it the
  // 7 of the number pad. Key 0 stands for an empty field, shown as None.
  const struct {
    WORD vk, mods;
    const char* name;
  } rows[] = {{'A', HOTKEYF_CONTROL, "Ctrl + A"},
              {VK_F5, HOTKEYF_SHIFT | HOTKEYF_ALT, "Shift + Alt + F5"},
              {0x24, HOTKEYF_EXT, "Home"},
              {0x24, 0, "Num 7"},
              {0, 0, "None"}};
  for (const auto& r : rows) {
    field.SetHotKey(r.vk, r.mods);
    WORD vk = 0, mods = 0;
    field.GetHotKey(vk, mods);
    EXPECT_EQ(vk, r.vk);
    EXPECT_EQ(mods, r.mods);
    EXPECT_STREQ(CHotKeyCtrl::GetHotKeyName(r.vk, r.mods), r.name);
    CString shown;
    field.GetWindowText(shown);
    EXPECT_STREQ(shown, r.name) << "the field shows the key";
  }
  EXPECT_EQ(parent.changes, 0) << "setting the key is no change by the user";
  // Sent directly to the field, so no focus is needed. Unlike SetHotKey, this counts as the user's
  // change.
  field.SendMessage(WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(field.GetHotKey(), static_cast<DWORD>('Q'));
  EXPECT_EQ(parent.changes, 1);
  field.SendMessage(WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_EQ(field.GetHotKey(), static_cast<DWORD>('Q')) << "a modifier alone is no key";
  parent.DestroyWindow();
}

}  // namespace

namespace {

// A key pressed on the keyboard while the field has the focus becomes its key.
TEST(HotKey, TakesAKeyTypedIntoIt) {
  Parent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CHotKeyCtrl field;
  ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 20), &parent, 7));
  // keybd_event names no window, so the field must hold the focus, and the pending events must be
  // handled, before any key is pressed.
  parent.SetActiveWindow();
  field.SetFocus();
  AfxPumpPending();
  keybd_event(VK_F7, 0, 0, 0);
  keybd_event(VK_F7, 0, KEYEVENTF_KEYUP, 0);
  EXPECT_EQ(field.GetHotKey(), static_cast<DWORD>(VK_F7));
  keybd_event(VK_CONTROL, 0, 0, 0);
  keybd_event('K', 0, 0, 0);
  keybd_event('K', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  // The key sits in the low byte and the modifiers in the high byte. Ctrl is let go after K, and
  // that release must leave the stored pair alone.
  EXPECT_EQ(field.GetHotKey(), static_cast<DWORD>(MAKEWORD('K', HOTKEYF_CONTROL)));
  CString shown;
  field.GetWindowText(shown);
  EXPECT_STREQ(shown, "Ctrl + K");
  parent.DestroyWindow();
}

}  // namespace
