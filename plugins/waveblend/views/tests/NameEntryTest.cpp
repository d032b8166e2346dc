// The "Parameter Setup List" dialog run modally: names deleted from its list and a new name
// typed, OK, what it hands back in order; a name it refuses keeps it open with the reason shown
// and the name selected; an empty name closes it with the deletions alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/views/NameEntryDlg.h"

using namespace zep::mixview;

namespace {

CWinApp theApp("ZepWaveBlendNameEntryTest");

struct Script {
  std::function<void(CDialog&)> steps;
  std::vector<std::string> messages;
  bool ran = false;
};
Script* g_run = nullptr;

int Told(LPCTSTR text, LPCTSTR, UINT) {
  if (g_run) g_run->messages.push_back(text);
  return IDOK;
}

void OnModal(void*, HWND modal, BOOL begin) {
  if (!begin || !g_run || g_run->ran || !modal) return;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(modal));
  if (!dialog) return;
  g_run->ran = true;
  g_run->steps(*dialog);
  // Left open: cancelled.
  if (::IsWindow(modal) && ::IsWindowVisible(modal)) ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
}

INT_PTR RunDialog(CNameEntryDlg& dialog, Script& run) {
  g_run = &run;
  AfxSetMessageBoxHook(Told);
  AfxAddModalListener(OnModal, nullptr);
  const INT_PTR result = dialog.DoModal();
  AfxRemoveModalListener(OnModal, nullptr);
  AfxSetMessageBoxHook(nullptr);
  g_run = nullptr;
  return result;
}

CListBox* List(CDialog& d) { return static_cast<CListBox*>(d.GetDlgItem(CNameEntryDlg::kList)); }

std::vector<std::string> Listed(CDialog& d) {
  std::vector<std::string> names;
  CListBox* list = List(d);
  for (int i = 0; list && i < list->GetCount(); ++i) {
    CString text;
    list->GetText(i, text);
    names.push_back(static_cast<LPCTSTR>(text));
  }
  return names;
}

// The line at `at` selected and Delete clicked.
void DeleteAt(CDialog& d, int at) {
  List(d)->SetCurSel(at);
  d.SendMessage(WM_COMMAND, MAKEWPARAM(CNameEntryDlg::kDelete, BN_CLICKED), 0);
}

void Ok(CDialog& d, const char* name) {
  d.SetDlgItemText(CNameEntryDlg::kName, name);
  d.SendMessage(WM_COMMAND, IDOK, 0);
}

std::vector<std::pair<bool, std::string>> Results(const CNameEntryDlg& dialog) {
  std::vector<std::pair<bool, std::string>> out;
  for (const CNameEntryDlg::Result& r : dialog.GetResults()) out.emplace_back(r.remove, r.name);
  return out;
}

// Delete takes the selected line out and selects the line now in its place (the last when it
// was the last); OK then hands back the deletions in the order made, the new name after them.
TEST(NameEntry, DeletionsAndTheNewNameComeBackInTheOrderMade) {
  CNameEntryDlg dialog;
  dialog.Setup({"Warm", "Bright", "Dark", "Wide"}, 31, "./:!\\", "Room");
  Script run;
  std::string proposed;
  std::vector<std::string> afterFirst, afterSecond;
  int selected = -2, selectedAtEnd = -2;
  run.steps = [&](CDialog& d) {
    CString text;
    d.GetDlgItemText(CNameEntryDlg::kName, text);
    proposed = static_cast<LPCTSTR>(text);
    DeleteAt(d, 1);
    afterFirst = Listed(d);
    selected = List(d)->GetCurSel();
    DeleteAt(d, 2);
    afterSecond = Listed(d);
    selectedAtEnd = List(d)->GetCurSel();
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CNameEntryDlg::kDelete, BN_CLICKED), 0);  // "Dark" again: the selection moved
    Ok(d, "bright");
  };
  ASSERT_EQ(RunDialog(dialog, run), IDOK);
  EXPECT_EQ(proposed, "Room");
  EXPECT_EQ(afterFirst, (std::vector<std::string>{"Warm", "Dark", "Wide"}));
  EXPECT_EQ(selected, 1) << "the line now in its place";
  EXPECT_EQ(afterSecond, (std::vector<std::string>{"Warm", "Dark"}));
  EXPECT_EQ(selectedAtEnd, 1) << "the last line";
  EXPECT_TRUE(run.messages.empty()) << "a name deleted may come back in another case";
  EXPECT_EQ(Results(dialog), (std::vector<std::pair<bool, std::string>>{
                                 {true, "Bright"}, {true, "Wide"}, {true, "Dark"}, {false, "bright"}}));
}

// A refused name keeps the dialog open with the reason, the name selected for retyping; OK with
// an empty name then closes it with the deletions alone.
TEST(NameEntry, ARefusedNameKeepsTheDialogOpenAndAnEmptyNameClosesItWithTheDeletionsAlone) {
  struct Case {
    const char* name;
    const char* told;
  };
  const Case cases[] = {{"WARM", "This name already exists."},
                        {"----------", "This name already exists."},
                        {"a/b", "Unable to accept this name"},
                        {"back\\slash", "Unable to accept this name"}};
  for (const Case& c : cases) {
    CNameEntryDlg dialog;
    dialog.Setup({"Warm", "Bright"}, 31, "./:!\\", "");
    Script run;
    bool open = false;
    int from = -1, to = -1;
    run.steps = [&](CDialog& d) {
      DeleteAt(d, 1);
      Ok(d, c.name);
      open = ::IsWindowVisible(d.m_hWnd) != FALSE;
      static_cast<CEdit*>(d.GetDlgItem(CNameEntryDlg::kName))->GetSel(from, to);
      Ok(d, "");
    };
    ASSERT_EQ(RunDialog(dialog, run), IDOK) << c.name;
    EXPECT_TRUE(open) << c.name;
    EXPECT_EQ(run.messages, std::vector<std::string>{c.told}) << c.name;
    EXPECT_EQ(from, 0) << c.name;
    EXPECT_EQ(to, static_cast<int>(std::string(c.name).size())) << c.name << ": the whole name selected";
    EXPECT_EQ(Results(dialog), (std::vector<std::pair<bool, std::string>>{{true, "Bright"}})) << c.name;
  }
}

// The name is held to the caller's length.
TEST(NameEntry, TheNameIsHeldToTheCallersLength) {
  CNameEntryDlg dialog;
  dialog.Setup({}, 8, "", "");
  Script run;
  run.steps = [&](CDialog& d) {
    auto* edit = static_cast<CEdit*>(d.GetDlgItem(CNameEntryDlg::kName));
    edit->SetFocus();
    edit->ReplaceSel("A name far too long");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(RunDialog(dialog, run), IDOK);
  EXPECT_EQ(Results(dialog), (std::vector<std::pair<bool, std::string>>{{false, "A name f"}}));
}

}  // namespace
