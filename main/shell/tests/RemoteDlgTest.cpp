// The "Remote Control" dialog opened by Setup > Remote Control in the program on the real engine
// and a real song: a first K4D set-up kept, the K4D selection rules, the standard commands'
// control changes, and what the application stores.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "main/dialogs/midi/RemoteDlg.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;

struct DialogScript {
  std::function<void(CRemoteDlg&)> script;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* d = begin && modal ? dynamic_cast<CRemoteDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    static_cast<DialogScript*>(self)->script(*d);
    d->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // when OK kept it open
  }
};

class RemoteDlgTest : public zep::shell::test::EngineShellTest {
 protected:
  // Both loopback outputs open, and the first `inputs` loopback inputs.
  CMainFrame* Start(int inputs = 2) {
    for (const char* direction : {"In", "Out"}) {
      App().WriteProfileInt("MIDI Setup", direction, direction[0] == 'I' ? inputs : 2);
      const std::string section = std::string("MIDI Setup\\") + direction + " Driver";
      App().WriteProfileString(section.c_str(), "0", "Loopback MIDI 1");
      App().WriteProfileString(section.c_str(), "1", "Loopback MIDI 2");
    }
    App().StartEngine();
    App().LoadRemoteSetups();  // the set-ups of this test's empty profile
    return NewSong();
  }
  void Run(CMainFrame* frame, std::function<void(CRemoteDlg&)> script) {
    DialogScript s{std::move(script)};
    AfxAddModalListener(&DialogScript::OnModal, &s);
    frame->SendMessage(WM_COMMAND, 32801, 0);
    AfxRemoveModalListener(&DialogScript::OnModal, &s);
  }
  static void ChooseMode(CRemoteDlg& d, int mode) {
    static_cast<CComboBox*>(d.GetDlgItem(CRemoteDlg::kMode))->SetCurSel(mode);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteDlg::kMode, CBN_SELCHANGE), reinterpret_cast<LPARAM>(d.GetDlgItem(CRemoteDlg::kMode)->m_hWnd));
  }
  static int Int(const RemoteSetup& r, int at) {
    int v;
    std::memcpy(&v, r.data + at, sizeof v);
    return v;
  }
};

// A first K4D set-up over an empty profile is kept: two ports each way, in list order.
TEST_F(RemoteDlgTest, AFirstK4DSetUpIsKept) {
  CMainFrame* frame = Start();
  std::vector<std::string> inputs;
  Run(frame, [&](CRemoteDlg& d) {
    ChooseMode(d, 2);
    EXPECT_TRUE(d.GetDlgItem(CRemoteDlg::kK4DInputs)->IsWindowVisible());
    EXPECT_FALSE(d.GetDlgItem(CRemoteDlg::kCommands)->IsWindowVisible());
    for (UINT id : {CRemoteDlg::kK4DInputs, CRemoteDlg::kK4DOutputs}) {
      auto* list = static_cast<CListBox*>(d.GetDlgItem(static_cast<int>(id)));
      for (int i = 0; i < list->GetCount(); ++i) {
        list->SetSel(i, TRUE);
        if (id == CRemoteDlg::kK4DInputs) {
          CString t;
          list->GetText(i, t);
          inputs.emplace_back(static_cast<LPCTSTR>(t));
        }
      }
    }
    d.SetDlgItemText(CRemoteDlg::kTimeOut, "1500");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(inputs, (std::vector<std::string>{"1:Loopback MIDI 1", "2:Loopback MIDI 2"}));
  RemoteSetup k4d;
  ASSERT_TRUE(App().GetRemoteSetup(&k4d, 2));
  ASSERT_EQ(k4d.length, 56);
  EXPECT_NE(Int(k4d, 0), -1);
  EXPECT_NE(Int(k4d, 4), -1);
  EXPECT_EQ(Int(k4d, 8), -1);
  EXPECT_EQ(Int(k4d, 36), 1500);
  EXPECT_EQ(App().Profile().remoteMode, 2);
  EXPECT_EQ(App().GetProfileString("Remote\\K4D", "In Driver0", "").str(), "Loopback MIDI 1");
  EXPECT_EQ(App().GetProfileString("Remote\\K4D", "Out Driver1", "").str(), "Loopback MIDI 2");
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

TEST_F(RemoteDlgTest, K4DNeedsAsManyOutputsAsInputs) {
  CMainFrame* frame = Start();
  Run(frame, [&](CRemoteDlg& d) {
    ChooseMode(d, 2);
    auto* ins = static_cast<CListBox*>(d.GetDlgItem(CRemoteDlg::kK4DInputs));
    EXPECT_EQ(ins->GetSelCount(), 0);
    ins->SetSel(0, TRUE);
    ins->SetSel(1, TRUE);
    static_cast<CListBox*>(d.GetDlgItem(CRemoteDlg::kK4DOutputs))->SetSel(0, TRUE);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{"Make the device numbers the same."});
  RemoteSetup k4d;
  ASSERT_TRUE(App().GetRemoteSetup(&k4d, 2));
  EXPECT_EQ(Int(k4d, 0), -1) << "the dialog stayed open and was cancelled";
  EXPECT_NE(App().Profile().remoteMode, 2);
}

// A stored surface input that is not open now is listed by its number with "---" for a name and
// not selected; left so, OK drops it and keeps what was chosen.
TEST_F(RemoteDlgTest, AStoredK4DPortThatIsNotOpenIsShownWithoutANameAndDroppedAtOk) {
  App().WriteProfileString("Remote\\K4D", "In Driver0", "Loopback MIDI 2");
  App().WriteProfileString("Remote\\K4D", "Out Driver0", "Loopback MIDI 2");
  CMainFrame* frame = Start(1);  // Loopback MIDI 2 is known as an input, but not open
  std::vector<std::string> inputs, outputs;
  int inputsSelected = -1, outputsSelected = -1;
  Run(frame, [&](CRemoteDlg& d) {
    ChooseMode(d, 2);
    auto* ins = static_cast<CListBox*>(d.GetDlgItem(CRemoteDlg::kK4DInputs));
    auto* outs = static_cast<CListBox*>(d.GetDlgItem(CRemoteDlg::kK4DOutputs));
    inputs = zep::shell::test::ListBoxTexts(ins);
    outputs = zep::shell::test::ListBoxTexts(outs);
    inputsSelected = ins->GetSelCount();
    outputsSelected = outs->GetSelCount();
    ins->SetSel(1, TRUE);  // "Loopback MIDI 1"; the output stays chosen as stored
    d.SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(inputs, (std::vector<std::string>{"1:---", "2:Loopback MIDI 1"}));
  EXPECT_EQ(inputsSelected, 0);
  EXPECT_EQ(outputs, (std::vector<std::string>{"1:Loopback MIDI 2", "2:Loopback MIDI 1"}));
  EXPECT_EQ(outputsSelected, 1);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
  EXPECT_EQ(App().GetProfileString("Remote\\K4D", "In Driver0", "").str(), "Loopback MIDI 1");
  EXPECT_EQ(App().GetProfileString("Remote\\K4D", "In Driver1", "").str(), "");
  EXPECT_EQ(App().GetProfileString("Remote\\K4D", "Out Driver0", "").str(), "Loopback MIDI 2");
}

// A K4D list reordered by dragging (the press over the list, the release over another entry)
// renumbers its entries and clears their selection; OK then keeps the ports in the new order. In
// another mode a drag moves nothing.
TEST_F(RemoteDlgTest, DraggingAK4DListRenumbersItsPorts) {
  CMainFrame* frame = Start();
  std::vector<std::vector<std::string>> shown;
  int selectedAfterDrag = -1;
  Run(frame, [&](CRemoteDlg& d) {
    auto* ins = static_cast<CListBox*>(d.GetDlgItem(CRemoteDlg::kK4DInputs));
    auto drag = [&](int from, int to) {
      CRect r;
      ins->GetWindowRect(&r);
      SetCursorPos(r.left + 5, r.top + 5);
      for (auto [message, caret] : {std::pair<UINT, int>{WM_LBUTTONDOWN, from}, {WM_LBUTTONUP, to}}) {
        ins->SetCaretIndex(caret);
        MSG m{ins->m_hWnd, message, 0, 0, 0, {}};
        d.PreTranslateMessage(&m);
        AfxPumpPending();
      }
      std::vector<std::string> entries;
      for (int i = 0; i < ins->GetCount(); ++i) {
        CString t;
        ins->GetText(i, t);
        entries.emplace_back(static_cast<LPCTSTR>(t));
      }
      shown.push_back(entries);
    };
    drag(1, 0);  // "Off": nothing moves
    ChooseMode(d, 2);
    for (int i = 0; i < ins->GetCount(); ++i) ins->SetSel(i, TRUE);
    drag(1, 0);
    selectedAfterDrag = ins->GetSelCount();
    for (int i = 0; i < ins->GetCount(); ++i) ins->SetSel(i, TRUE);
    auto* outs = static_cast<CListBox*>(d.GetDlgItem(CRemoteDlg::kK4DOutputs));
    for (int i = 0; i < outs->GetCount(); ++i) outs->SetSel(i, TRUE);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  });
  using L = std::vector<std::string>;
  EXPECT_EQ(shown, (std::vector<L>{{"1:Loopback MIDI 1", "2:Loopback MIDI 2"}, {"1:Loopback MIDI 2", "2:Loopback MIDI 1"}}));
  EXPECT_EQ(selectedAfterDrag, 0);
  EXPECT_EQ(App().GetProfileString("Remote\\K4D", "In Driver0", "").str(), "Loopback MIDI 2");
  EXPECT_EQ(App().GetProfileString("Remote\\K4D", "In Driver1", "").str(), "Loopback MIDI 1");
  EXPECT_EQ(App().GetProfileString("Remote\\K4D", "Out Driver0", "").str(), "Loopback MIDI 1");
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

// 200 typed as a control change reads "---" and is stored as none; the shown command's edits
// are kept when another command is chosen.
TEST_F(RemoteDlgTest, StandardCommandsAndTheirControlChanges) {
  CMainFrame* frame = Start();
  std::string shownAfterTyping;
  Run(frame, [&](CRemoteDlg& d) {
    ChooseMode(d, 1);
    auto* commands = static_cast<CListBox*>(d.GetDlgItem(CRemoteDlg::kCommands));
    commands->SetCurSel(5);  // "Play"
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteDlg::kCommands, LBN_SELCHANGE), reinterpret_cast<LPARAM>(commands->m_hWnd));
    d.SetDlgItemText(CRemoteDlg::kControl, "200");
    CString t;
    d.GetDlgItemText(CRemoteDlg::kControl, t);
    shownAfterTyping = static_cast<LPCTSTR>(t);
    commands->SetCurSel(6);  // "Stop"
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteDlg::kCommands, LBN_SELCHANGE), reinterpret_cast<LPARAM>(commands->m_hWnd));
    d.SetDlgItemText(CRemoteDlg::kControl, "20");
    d.SetDlgItemText(CRemoteDlg::kValue, "64");
    static_cast<CComboBox*>(d.GetDlgItem(CRemoteDlg::kChannel))->SetCurSel(3);
    d.CheckDlgButton(CRemoteDlg::kDisable, 1);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(shownAfterTyping, "---");
  RemoteSetup standard;
  ASSERT_TRUE(App().GetRemoteSetup(&standard, 1));
  ASSERT_EQ(standard.length, 268);
  auto entry = [&](int i) {
    WORD v;
    std::memcpy(&v, standard.data + 12 + 2 * i, sizeof v);
    return v;
  };
  EXPECT_EQ(Int(standard, 0), 0) << "disabled";
  EXPECT_EQ(Int(standard, 8), 3);
  EXPECT_EQ(entry(5) & 0xFF, 255);
  EXPECT_EQ(entry(6), 20 | (64 << 8));
  EXPECT_EQ(entry(3), 114 | (127 << 8)) << "the others keep their entries";
  EXPECT_EQ(App().Profile().remoteMode, 1);
}

}  // namespace
