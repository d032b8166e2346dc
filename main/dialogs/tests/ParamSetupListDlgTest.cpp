// The parameter set list: deletions and one new name in the order done, names refused as
// existing (any case, and the separator) or for a forbidden character, Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main/dialogs/ParamSetupListDlg.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"

namespace {

// A namespace-scope object, so the application exists before a test body opens a dialog.
CWinApp theApp("ZepParamSetupListTest");

// Message box texts in the order shown. Only the first test's hook fills it, and each row clears
// it before its dialog runs.
std::vector<std::string> g_boxes;
// The script for the next modal dialog, used once.
std::function<void(CDialog&)> g_script;

// Runs inside DoModal when a modal window begins. The script is moved out and the global cleared
// first, so a further modal opened while it runs finds no script and is left alone. A script has
// to end the dialog itself, or DoModal keeps waiting.
void RunScript(void*, HWND modal, BOOL begin) {
  if (!begin || !g_script) return;
  auto script = std::move(g_script);
  g_script = nullptr;
  script(*static_cast<CDialog*>(CWnd::FromHandle(modal)));
}

// For Delete a null text means that nothing is selected; Ok and Cancel ignore the text.
struct Step {
  enum Kind { Delete, Type, Ok, Cancel } kind;
  const char* text;  // the name to select for Delete, to type for Type
};

// In actions, 1 marks a deletion and 0 a new name; they are compared only when the result is IDOK.
// An empty listAtEnd means that the list is not checked, not that it must be empty.
struct Row {
  const char* name;
  std::vector<Step> steps;
  INT_PTR result;
  std::vector<std::pair<int, std::string>> actions;
  std::vector<std::string> boxes;
  std::vector<std::string> listAtEnd;
};

// Works the dialog through its controls and WM_COMMAND. SendMessage returns after the command is
// handled, so each step sees the effect of the one before.
void Play(CDialog& d, const std::vector<Step>& steps, std::vector<std::string>& listAtEnd) {
  auto* list = static_cast<CListBox*>(d.GetDlgItem(CParamSetupListDlg::kNameList));
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Delete:
        // FindStringExact gives -1 when the text is absent, which clears the selection just as a
        // null text does.
        list->SetCurSel(s.text ? list->FindStringExact(-1, s.text) : -1);
        d.SendMessage(WM_COMMAND, CParamSetupListDlg::kDelete, 0);
        break;
      case Step::Type: d.SetDlgItemText(CParamSetupListDlg::kNameEdit, s.text); break;
      case Step::Ok:
      case Step::Cancel:
        // The list is read before the command is sent, as the dialog may be ending afterwards.
        // Clearing it first means that after a refused OK followed by Cancel only the contents at
        // Cancel remain.
        listAtEnd.clear();
        for (int i = 0; i < list->GetCount(); ++i) {
          CString t;
          list->GetText(i, t);
          listAtEnd.emplace_back(static_cast<LPCSTR>(t));
        }
        d.SendMessage(WM_COMMAND, s.kind == Step::Ok ? IDOK : IDCANCEL, 0);
        break;
    }
  }
}

TEST(ParamSetupList, ActionsInTheOrderDoneAndRefusedNames) {
  // Answering in the hook keeps a refusal from waiting for a user.
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
    g_boxes.emplace_back(text);
    return IDOK;
  });
  AfxAddModalListener(RunScript, nullptr);
  const std::string exists = "This name already exists.", refused = "Unable to accept this name";
  // In the first row, deleting "Warm" records {1, "Warm"}, so "WARM" no longer clashes and OK
  // records {0, "WARM"}. The list was read before that OK, hence only "Bright" and "Dark".
  const Row rows[] = {
      {"delete then the same name in another case",
       {{Step::Delete, "Warm"}, {Step::Type, "WARM"}, {Step::Ok, nullptr}},
       IDOK, {{1, "Warm"}, {0, "WARM"}}, {}, {"Bright", "Dark"}},
      {"an existing name in another case",
       {{Step::Type, "bright"}, {Step::Ok, nullptr}, {Step::Cancel, nullptr}}, IDCANCEL, {}, {exists}, {}},
      {"the separator is never a name",
       {{Step::Type, "----------"}, {Step::Ok, nullptr}, {Step::Type, "Fresh"}, {Step::Ok, nullptr}},
       IDOK, {{0, "Fresh"}}, {exists}, {}},
      {"a forbidden character",
       {{Step::Type, "Room.1"}, {Step::Ok, nullptr}, {Step::Type, "a\\b"}, {Step::Ok, nullptr}, {Step::Cancel, nullptr}},
       IDCANCEL, {}, {refused, refused}, {}},
      {"two deletions and no name",
       {{Step::Delete, "Dark"}, {Step::Delete, "Bright"}, {Step::Ok, nullptr}},
       IDOK, {{1, "Dark"}, {1, "Bright"}}, {}, {"Warm"}},
      {"delete without a selection", {{Step::Delete, nullptr}, {Step::Ok, nullptr}}, IDOK, {}, {}, {"Bright", "Dark", "Warm"}},
      {"cancel after deletions", {{Step::Delete, "Warm"}, {Step::Cancel, nullptr}}, IDCANCEL, {}, {}, {"Bright", "Dark"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_boxes.clear();
    CStringList names;
    for (const char* n : {"Warm", "Bright", "Dark"}) names.AddTail(n);  // shown sorted
    CParamSetupListDlg dlg;
    // The last argument holds the forbidden characters: "Room.1" fails on the dot and "a\b" on the
    // backslash. The separator contains none of them, so its refusal comes from the check for
    // existing names.
    dlg.SetList(&names, 31, "./:!\\");
    std::vector<std::string> listAtEnd;
    g_script = [&](CDialog& d) { Play(d, row.steps, listAtEnd); };
    EXPECT_EQ(dlg.DoModal(), row.result);
    if (!row.listAtEnd.empty()) {
      EXPECT_EQ(listAtEnd, row.listAtEnd);
    }
    EXPECT_EQ(g_boxes, row.boxes);
    std::vector<std::pair<int, std::string>> actions;
    for (POSITION p = dlg.GetActions().GetHeadPosition(); p;) {
      const NameListAction& a = dlg.GetActions().GetNext(p);
      actions.emplace_back(a.remove, static_cast<LPCSTR>(a.name));
    }
    if (row.result == IDOK) {
      EXPECT_EQ(actions, row.actions);
    }
    EXPECT_EQ(names.GetCount(), 3) << "the caller's names are never touched";
  }
  // The next test registers the same listener again, so this registration must not outlive the
  // test.
  AfxRemoveModalListener(RunScript, nullptr);
  AfxSetMessageBoxHook(nullptr);
}

TEST(ParamSetupList, TheNameIsLimitedAndTheListMayBeAbsent) {
  AfxAddModalListener(RunScript, nullptr);
  CParamSetupListDlg dlg;
  dlg.SetList(nullptr, 5, nullptr);
  // Starting at -1 lets the later check for 0 prove that the script ran and found an empty list.
  int count = -1;
  CString typed;
  g_script = [&](CDialog& d) {
    count = static_cast<CListBox*>(d.GetDlgItem(CParamSetupListDlg::kNameList))->GetCount();
    auto* edit = static_cast<CEdit*>(d.GetDlgItem(CParamSetupListDlg::kNameEdit));
    // ReplaceSel inserts text as typing does and so meets the limit of 5: of "abcdefgh" only
    // "abcde" gets in. Setting the whole text would not test this, since an edit control's limit
    // does not apply to it.
    edit->ReplaceSel("abcdefgh");
    d.GetDlgItemText(CParamSetupListDlg::kNameEdit, typed);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(typed, "abcde") << "typing stops at the limit";
  ASSERT_EQ(dlg.GetActions().GetCount(), 1);
  EXPECT_STREQ(dlg.GetActions().GetHead().name, "abcde");
  AfxRemoveModalListener(RunScript, nullptr);
}

}  // namespace
