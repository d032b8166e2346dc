// The articulation window over a fake song: the module's document (registered into the test's
// private registry and created by class identifier) connected to a FakeHost, and the window's
// page shown in the window layer's page host. Message boxes are recorded and answered from a
// script; the preset folder is the program folder unless a test makes its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "interfaces/MPClient.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "kadel/shell/ProcDocAccess.h"
#include "kadel/tests/ModuleRegistration.h"
#include "kadel/tests/fake/FakeHost.h"
#include "kadel/ui/ConfirmDlg.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/ProcDialog.h"
#include "kadel/ui/ProcProgressDlg.h"
#include "kadel/ui/ProcPropPage.h"
#include "kadel/ui/TimeRangeDlg.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/com/Com.h"
#include "platform/com/Object.h"

namespace zep::kadel::ui::test {

// The places of the built presets in their tree.
constexpr int kGuitar = 0, kPiano = 1, kCheck = 4;

struct Box {
  std::string text;
  UINT type;
};

inline std::vector<Box> g_boxes;
inline std::deque<int> g_answers;  // answers to the next boxes; IDOK when empty

inline std::vector<std::string> g_opened;  // what the desktop opener was given
inline BOOL RecordOpened(LPCTSTR target) {
  g_opened.emplace_back(target);
  return TRUE;
}

inline int RecordBox(const char* text, const char*, UINT type) {
  g_boxes.push_back({text ? text : "", type});
  if (g_answers.empty()) return IDOK;
  const int answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}

// The confirmation dialogs shown, answered OK after `g_script` (when set) had its turn.
inline int g_confirms = 0;
inline std::function<void(CKadelConfirmDlg&)> g_script;
inline void AnswerConfirm(void*, HWND modal, BOOL begin) {
  auto* dialog = begin ? dynamic_cast<CKadelConfirmDlg*>(CWnd::FromHandle(modal)) : nullptr;
  if (!dialog) return;
  ++g_confirms;
  if (g_script) g_script(*dialog);
  dialog->EndDialog(IDOK);
}

// A string of the window's resources, as the boxes show it.
inline std::string Text(UINT id) {
  CString s;
  s.LoadString(id);
  return s.str();
}

// A window's text, and whether it is shown in its own right (the tests' host window itself is
// never shown).
inline std::string TextOf(CWnd& w) {
  CString s;
  w.GetWindowText(s);
  return s.str();
}
inline bool Shown(CWnd& w) { return w.GetSafeHwnd() && (w.GetStyle() & WS_VISIBLE); }
// Whether the window's own vertical scroll bar shows with its arrows on.
inline bool ArrowsOn(const CWnd& w) {
  SCROLLBARINFO info{sizeof(SCROLLBARINFO)};
  return w.GetScrollBarInfo(OBJID_VSCROLL, &info) && info.rgstate[0] == 0 && info.rgstate[1] == 0 &&
         info.rgstate[5] == 0;
}

class ClientSite : public zep::com::Implements<IMPClientSite> {
 public:
  STDMETHODIMP Request(const tagMPEVENT*, DWORD) override { return S_OK; }
};

// One note as the song holds it: "time key velocity duration".
inline std::vector<std::string> Notes(const zep::kadel::test::FakeHost& host, DWORD trackIndex) {
  std::vector<std::string> notes;
  for (const auto& t : host.Tracks()) {
    if (t->index != trackIndex) continue;
    for (const auto& b : t->blocks)
      for (const auto& e : b->events)
        if (e->kind == MPEVENT_NOTE)
          notes.push_back(std::to_string(b->start + e->time) + " " + std::to_string(e->bytes[0]) + " " +
                          std::to_string(e->bytes[1]) + " " + std::to_string(e->duration));
  }
  return notes;
}

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    AfxSetUILanguage(1041);
    g_boxes.clear();
    g_answers.clear();
    zep::kadel::SetMessageBoxHook(RecordBox);
    g_opened.clear();
    AfxSetDesktopOpenerHook(RecordOpened);
    g_confirms = 0;
    AfxAddModalListener(AnswerConfirm, nullptr);
    ASSERT_EQ(zep::kadel::test::RegSvr(zep::kadel::test::ModuleArg()), 0);
    CoInitialize(nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_KadelProc5Doc, nullptr, CLSCTX_INPROC_SERVER, IID_IMPClient,
                               reinterpret_cast<void**>(&client)),
              S_OK);
    host = new zep::kadel::test::FakeHost;
    host->AddRef();
    site = new ClientSite;
    site->AddRef();
    DWORD flags = 4;
    ASSERT_EQ(client->Connect(host->Identity(), site, 1, 0, &flags), S_OK);
    IProcDocAccess* access = nullptr;
    ASSERT_EQ(client->QueryInterface(IID_IProcDocAccess, reinterpret_cast<void**>(&access)), S_OK);
    ASSERT_EQ(access->GetDocument(&document), S_OK);
    access->Release();
    // The module keeps its own folder, where the presets lie.
    m_programFolder = CKadelProc5Settings::GetModuleFolder();
    // A test that has every run show the channel dialog leaves no such setting behind.
    CKadelProc5Settings::SetCombinateProcPanel(0);
    ASSERT_FALSE(m_programFolder.IsEmpty());
    ASSERT_TRUE(top.CreateEx(0, nullptr, "host window", WS_POPUP, 0, 0, 720, 500, nullptr, nullptr));
    ASSERT_TRUE(pageHost.Create(&top, CRect(0, 0, 700, 480), 1));
  }

  void TearDown() override {
    ClosePage();
    if (pageHost.GetSafeHwnd()) pageHost.DestroyWindow();
    if (top.GetSafeHwnd()) top.DestroyWindow();
    CKadelProc5Settings::SetModuleFolder(m_programFolder);
    if (client) {
      client->Disconnect();
      client->Release();
    }
    if (site) site->Release();
    if (host) host->Release();
    CKadelEditorUtil::SetView(nullptr);
    CKadelEditorUtil::SetEditorMgr(nullptr);
    CKadelEditorUtil::SetPref(nullptr);
    zep::kadel::SetMessageBoxHook(nullptr);
    AfxSetDesktopOpenerHook(nullptr);
    AfxRemoveModalListener(AnswerConfirm, nullptr);
    g_script = nullptr;
  }

  // The page made here (the window library is linked into the test), given the document and
  // activated in the page host; a page opened before is closed first.
  CProcDialog* OpenPanel() {
    ClosePage();
    IPropertyPage* made = nullptr;
    if (FAILED(CreateProcPropPage(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&made)))) return nullptr;
    page = made;
    IUnknown* objects[] = {client};
    if (FAILED(pageHost.SetPage(page, 1, objects))) return nullptr;
    return Panel();
  }

  CMPProcPropPage* Frame() {
    HWND child = ::GetWindow(pageHost.m_hWnd, GW_CHILD);
    return child ? dynamic_cast<CMPProcPropPage*>(CWnd::FromHandle(child)) : nullptr;
  }
  CProcDialog* Panel() {
    CMPProcPropPage* frame = Frame();
    return frame ? frame->GetPanel() : nullptr;
  }

  void ClosePage() {
    if (!page) return;
    pageHost.ReleasePage();
    page->Release();
    page = nullptr;
  }

  // Lets the run's progress dialog wind down, as its timer would.
  void WindDown(CProcDialog* panel) {
    for (int i = 0; i < 20 && panel->GetProgressDlg(); ++i) {
      if (panel->GetProgressDlg()->GetSafeHwnd())
        panel->GetProgressDlg()->SendMessage(WM_TIMER, CProcProgressDlg::kTimerId, 0);
      MSG msg;
      while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessage(&msg);
      }
    }
  }

  // Track 1 on channel 0 with one selected block of four notes, velocities 70 to 100, 900 ticks
  // each.
  POSITION PhraseSong(bool selectBlock = true) {
    host->NewSong();
    POSITION track = host->AddTrack(1, 0, 0, u"Lead");
    POSITION block = host->AddBlock(track, 0, 3840, selectBlock);
    for (int i = 0; i < 4; ++i)
      host->AddNote(track, block, 960 * i, static_cast<BYTE>(60 + 2 * i), static_cast<BYTE>(70 + 10 * i), 900, 0, false);
    return track;
  }

  // Track 1 playing every channel, one block of four notes 900 ticks long on channels 0, 1, 0,
  // 1, velocity 80; the block selected, or else the notes of channel 0.
  void EveryChannelSong(bool selectBlock) {
    host->NewSong();
    POSITION track = host->AddTrack(1, 0, 0xFFFFFFFF, u"Both hands");
    POSITION block = host->AddBlock(track, 0, 3840, selectBlock);
    for (int i = 0; i < 4; ++i)
      host->AddNote(track, block, 960 * i, static_cast<BYTE>(60 + 2 * i), 80, 900, static_cast<BYTE>(i % 2),
                    !selectBlock && i % 2 == 0);
  }

  // A run of the check type over the song as it stands, wound down; null when the run said
  // anything.
  CProcDialog* RunCheckType() {
    CProcDialog* panel = OpenPanel();
    if (!panel || !Choose(panel, kCheck, 0, 0)) return nullptr;
    panel->OnRun();
    WindDown(panel);
    return g_boxes.empty() ? panel : nullptr;
  }

  // One run of the check type over the phrase song, wound down, with its one range selected;
  // null when the run said anything or left no range list.
  CProcDialog* RunPhrase() {
    PhraseSong();
    CProcDialog* panel = OpenPanel();
    if (!panel || !Choose(panel, kCheck, 0, 0)) return nullptr;
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(kRunButton, BN_CLICKED), 0);
    WindDown(panel);
    if (!g_boxes.empty() || !panel->GetTimeRangeView()) return nullptr;
    panel->GetTimeRangeView()->Select(0);
    return panel;
  }

  // Moves a slider to `value` as its controls would and lets the panel store it.
  static void Move(CProcDialog* panel, UINT id, double value) {
    CSliderGroup* g = panel->GetSlider(id);
    ASSERT_NE(g, nullptr) << id;
    g->SetRealValue(value);
    panel->SendMessage(WM_KADEL_VALUE_SHOWN, id, 0);
  }

  // Picks an instrument, genre and type by their places in the lists, as a user's picks do.
  static bool Choose(CProcDialog* panel, int inst, int genre, int type) {
    if (inst >= panel->m_instCombo.GetCount()) return false;
    panel->ChooseInstrument(inst);
    if (genre >= panel->m_genreCombo.GetCount()) return false;
    panel->ChooseGenre(genre);
    if (type >= panel->m_typeCombo.GetCount()) return false;
    panel->ChooseType(type);
    return true;
  }

  zep::kadel::test::FakeHost* host = nullptr;
  ClientSite* site = nullptr;
  IMPClient* client = nullptr;
  CKadelProc5Document* document = nullptr;
  IPropertyPage* page = nullptr;
  CWnd top;
  CPropertyPageHost pageHost;
  CString m_programFolder;
  // The address the desktop opener is given for the manual beside the module.
  std::string ManualAddress() const { return "file://" + (m_programFolder + "Phrasewise.html").str(); }
};

}  // namespace zep::kadel::ui::test
