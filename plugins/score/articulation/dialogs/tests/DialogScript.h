// Driving the articulation setup dialogs while they are modal, headless, in both languages: the
// script the next dialog runs when it opens, typing into an edit and leaving it, message boxes
// answered and counted, and a picture of a dialog shown from its template.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"

namespace zep::score {

inline std::function<void(CDialog&)> g_script;
inline std::vector<std::string> g_boxes;

inline void RunScript(void*, HWND modal, BOOL begin) {
  if (!begin || !g_script) return;
  auto script = std::move(g_script);
  g_script = nullptr;
  script(*static_cast<CDialog*>(CWnd::FromHandle(modal)));
}

class SetupDialogs : public ::testing::TestWithParam<LANGID> {
 protected:
  void SetUp() override {
    AfxSetUILanguage(GetParam());
    AfxAddModalListener(RunScript, nullptr);
    AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
      g_boxes.emplace_back(text);
      return IDOK;
    });
    g_boxes.clear();
  }
  void TearDown() override {
    AfxRemoveModalListener(RunScript, nullptr);
    AfxSetMessageBoxHook(nullptr);
    AfxSetUILanguage(1033);
  }
  static void Type(CDialog& d, UINT edit, const char* text, bool leave) {
    const HWND h = d.GetDlgItem(edit)->GetSafeHwnd();
    d.SendMessage(WM_COMMAND, MAKEWPARAM(edit, EN_SETFOCUS), reinterpret_cast<LPARAM>(h));
    d.SetDlgItemText(edit, text);
    if (leave) d.SendMessage(WM_COMMAND, MAKEWPARAM(edit, EN_KILLFOCUS), reinterpret_cast<LPARAM>(h));
  }
  static CString Text(CDialog& d, UINT id) {
    CString text;
    d.GetDlgItemText(id, text);
    return text;
  }
  static void Click(CDialog& d, UINT id) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->GetSafeHwnd()));
  }
  static bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
  static bool Checked(CDialog& d, UINT id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }
};

inline std::string ShotDir() {
  const char* d = getenv("ZEP_SHOT_DIR");
  return d && *d ? d : ::testing::TempDir();
}

// Shows the dialog made from its template and saves what the toolkit draws of it.
inline void Shoot(CDialog& dlg, UINT id, LANGID language) {
  ASSERT_TRUE(dlg.Create(id, nullptr));
  dlg.ShowWindow(SW_SHOW);
  for (int i = 0; i < 20; ++i) AfxPumpPending();
  CString title;
  dlg.GetWindowText(title);
  const CWindowImage img = AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
  ASSERT_FALSE(img.IsNull()) << id;
  const std::string file = ShotDir() + "/score-" + std::to_string(id) + "-" + (language == 1041 ? "ja" : "en") + ".png";
  EXPECT_TRUE(img.SavePng(file)) << file;
  dlg.DestroyWindow();
}

}  // namespace zep::score
