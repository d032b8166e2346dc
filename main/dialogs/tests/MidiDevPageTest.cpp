// The MIDI device page against a logging engine core and an application of the test's own:
// the order in which OK and Cancel close, size and reopen devices, a device that fails to open,
// and the reordering of entries by dragging; the remote dialog with no K4D set-up kept.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiPropSheet.h"
#include "main/dialogs/midi/RemoteDlg.h"
#include "main/dialogs/tests/SettingsAppStubs.h"
#include "platform/afx/ui/ComboBox.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/TabCtrl.h"

namespace {

// Runs the MIDI property sheet, and once the remote dialog, modally against an engine core that
// writes down each device call. The fixture's listener runs g_script when the sheet opens and then
// posts g_button, so a test sets both before the run and reads the logs after it. The application
// object rebuilds its port list whenever the sheet asks for a refresh, notes that in the core's
// log, and keeps the port order, settings and remote record it is handed. Most expectations are
// whole logs, so an added, missing or reordered call fails them.
CWinApp theApp("ZepMidiDevPageTest");
std::vector<std::string> g_boxes;

class LoggingCore : public zep::transport::testing::FakeEngineCore {
 public:
  // One list for all kinds of call, so that closing, sizing and opening can be compared as a
  // single sequence.
  std::vector<std::string> log;
  // Output devices whose opening returns E_FAIL; the attempt is logged all the same.
  std::set<int> failingOutputs;
  STDMETHODIMP OpenMidiOut(INT d) override {
    log.push_back("open out " + std::to_string(d));
    return failingOutputs.count(d) ? E_FAIL : S_OK;
  }
  STDMETHODIMP CloseMidiOut(INT d) override {
    log.push_back("close out " + std::to_string(d));
    return S_OK;
  }
  STDMETHODIMP OpenMidiIn(INT d) override {
    log.push_back("open in " + std::to_string(d));
    return S_OK;
  }
  STDMETHODIMP CloseMidiIn(INT d) override {
    log.push_back("close in " + std::to_string(d));
    return S_OK;
  }
  STDMETHODIMP SetSysExOutput(INT size, INT interval) override {
    log.push_back("sysex out " + std::to_string(size) + " " + std::to_string(interval));
    return S_OK;
  }
  STDMETHODIMP SetSysExInputBuffer(INT size) override {
    log.push_back("sysex in " + std::to_string(size));
    return S_OK;
  }
};

// Three outputs and one input; the song has output A and input X open.
class TestApp final : public SettingsAppStubs {
 public:
  LoggingCore core;
  CMidiPortMap outs, ins, songOuts, songIns;
  // Devices by position, one list for each direction, with outputs at index 1. A list is empty
  // until SetPortOrder fills it, and tests use that to tell whether an order was handed on.
  std::vector<int> order[2];
  std::vector<std::string> log;  // the application's own calls
  AppThruSettings thru;
  // These numbers come back in the log as "sysex in 8192" and "sysex out 8192 100".
  SysExSettings sysEx{8192, 8192, 100};

  TestApp() {
    Refresh();
    for (auto [map, name] : {std::pair<CMidiPortMap*, const char*>{&songOuts, "A"}, {&songIns, "X"}}) {
      MidiPortData d;
      d.name = name;
      d.present = d.open = 1;
      map->AddPort(new CMidiPort(d));
    }
  }
  // Builds the lists anew with every port closed, the outputs A, B and C as devices 0, 1 and 2. An
  // open flag seen after a run was therefore set after the last refresh.
  void Refresh() {
    outs.DeleteAll();
    ins.DeleteAll();
    int device = 0;
    for (const char* name : {"A", "B", "C"}) Add(&outs, name, device++);
    Add(&ins, "X", 0);
  }
  static void Add(CMidiPortMap* map, const char* name, int device) {
    MidiPortData d;
    d.name = name;
    d.device = static_cast<DWORD>(device);
    d.present = 1;
    d.open = 0;
    map->AddPort(new CMidiPort(d));
  }

  IEngineCore* GetEngineCore() override { return &core; }
  bool HasActiveSong() override { return true; }
  CMidiPortMap* GetSongPortMap(bool output) override { return output ? &songOuts : &songIns; }
  BOOL SongSetThruSettings(const AppThruSettings&) override { return TRUE; }
  BOOL SongSetSyncSettings(const SyncWords&) override { return TRUE; }
  BOOL SongSetFilterSettings(const FilterSettings&) override { return TRUE; }
  BOOL SongSetSysExSettings(const SysExSettings&) override { return TRUE; }
  BOOL SongSetDisplayResolution(int) override { return TRUE; }
  CMidiPortMap* GetMidiPortMap(bool output) override { return output ? &outs : &ins; }
  void RefreshMidiPorts() override {
    // Goes to the core's log, not the application's, so that its place before the device calls can
    // be checked.
    core.log.push_back("list");
    Refresh();
  }
  // The outputs in the order C, A, B until the user moves them.
  int GetPortOrder(int direction, int device) override {
    // Once an order is stored, a device's place is its index in it, and -1 if it is not listed.
    if (!order[direction].empty()) {
      for (size_t i = 0; i < order[direction].size(); ++i)
        if (order[direction][i] == device) return static_cast<int>(i);
      return -1;
    }
    // Puts device 0 (A) at 1, device 1 (B) at 2 and device 2 (C) at 0. List order and device order
    // thus differ, and a mix-up of the two shows.
    return direction == 1 ? (device + 1) % 3 : device;
  }
  void SetPortOrder(int direction, const int* devices, int count) override { order[direction].assign(devices, devices + count); }
  void OnMidiInputOpened(int device) override { log.push_back("input opened " + std::to_string(device)); }
  void UpdateSongPortMaps() override { log.push_back("songs take the ports"); }
  AppThruSettings GetThruSettings() override { return thru; }
  void SetThruSettings(const AppThruSettings& t) override { thru = t; }
  SysExSettings GetSysExSettings() override { return sysEx; }
  void SetSysExSettings(const SysExSettings& s) override { sysEx = s; }
  void SetRemoteSetup(int mode, const std::vector<BYTE>& data) override {
    remoteMode = mode;
    remote = data;
  }
  // Stays -1 until SetRemoteSetup is called.
  int remoteMode = -1;
  std::vector<BYTE> remote;
};

// What the next sheet is to go through and the button that closes it. They are globals that
// OnModal reads directly, and TearDown resets them so that nothing carries over to the next test.
std::function<void(CMidiPropSheet&)> g_script;
int g_button = IDOK;
void OnModal(void*, HWND modal, BOOL begin) {
  auto* sheet = begin && modal ? dynamic_cast<CMidiPropSheet*>(CWnd::FromHandle(modal)) : nullptr;
  // Leaves other modal windows alone, among them the remote dialog, which is driven by a listener
  // of its own.
  if (!sheet) return;
  if (g_script) g_script(*sheet);
  sheet->PostMessage(WM_COMMAND, MAKEWPARAM(g_button, BN_CLICKED), 0);
}

class MidiDevPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
      g_boxes.emplace_back(text);
      return IDOK;
    });
    AfxAddModalListener(&OnModal, nullptr);
  }
  void TearDown() override {
    AfxRemoveModalListener(&OnModal, nullptr);
    AfxSetMessageBoxHook(nullptr);
    g_script = nullptr;
    g_button = IDOK;
  }
  static CListBox* Outs(CMidiPropSheet& s) { return static_cast<CListBox*>(s.m_device.GetDlgItem(CMidiDevPropPage::kOutList)); }
  static std::vector<std::string> Texts(CListBox* list) {
    std::vector<std::string> t;
    for (int i = 0; i < list->GetCount(); ++i) {
      CString s;
      list->GetText(i, s);
      t.emplace_back(static_cast<LPCTSTR>(s));
    }
    return t;
  }
  // A press on entry `from` of the list and a release on entry `to`.
  static void Drag(CMidiPropSheet& s, CListBox* list, int from, int to) {
    CRect r;
    list->GetWindowRect(&r);
    // Puts the real cursor over the middle of the list, since the drag is imitated by messages
    // that carry no position. The caret set before each message stands for the entry under the
    // mouse.
    SetCursorPos(r.CenterPoint().x, r.CenterPoint().y);
    list->SetCaretIndex(from);
    s.m_device.SendMessage(CMidiDevPropPage::WM_DRAG_BUTTON, 1, 0);
    list->SetCaretIndex(to);
    s.m_device.SendMessage(CMidiDevPropPage::WM_DRAG_BUTTON, 2, 0);
  }
  TestApp app;
};

TEST_F(MidiDevPageTest, OkClosesEverythingSizesTheBuffersThenOpensTheChoice) {
  // Device 2 is C, so of the two outputs chosen below, B opens and C fails.
  app.core.failingOutputs = {2};
  std::vector<std::string> listed;
  g_script = [&](CMidiPropSheet& s) {
    CListBox* outs = Outs(s);
    listed = Texts(outs);
    for (int i = 0; i < outs->GetCount(); ++i) {
      CString t;
      outs->GetText(i, t);
      // Turns the song's choice round: A, which was open, is deselected, and B and C are selected.
      outs->SetSel(i, t != "A");
    }
  };
  EXPECT_EQ(RunMidiPropSheet(&app, nullptr, 0), IDOK);
  EXPECT_EQ(listed, (std::vector<std::string>{"C", "A", "B"})) << "in the user's order";
  // Only device 0 of each direction is closed, X and A, which the song had open. The buffer sizes
  // come after the closing and before the first opening. Outputs open by device number, 1 before
  // 2, although C stands first in the list.
  EXPECT_EQ(app.core.log, (std::vector<std::string>{"list", "close in 0", "close out 0", "sysex in 8192", "sysex out 8192 100",
                                                    "open in 0", "open out 1", "open out 2"}));
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Failed to Open C"});
  EXPECT_EQ(app.log, (std::vector<std::string>{"input opened 0", "songs take the ports"}));
  std::vector<std::string> open;
  for (const auto& [key, port] : app.outs.Ports())
    if (port->m_data.open) open.push_back(port->m_data.name);
  EXPECT_EQ(open, std::vector<std::string>{"B"}) << "C failed, A was not chosen";
  // The order C, A, B as device numbers, handed on although nothing was dragged.
  EXPECT_EQ(app.order[1], (std::vector<int>{2, 0, 1}));
}

TEST_F(MidiDevPageTest, CancelReopensWhatTheSongHadOpen) {
  g_button = IDCANCEL;
  // Entry 2 is B. Its device 1 must not appear in the log, because Cancel goes by the song's ports
  // and not by the selection.
  g_script = [&](CMidiPropSheet& s) { Outs(s)->SetSel(2, TRUE); };
  EXPECT_EQ(RunMidiPropSheet(&app, nullptr, 0), IDCANCEL);
  EXPECT_EQ(app.core.log, (std::vector<std::string>{"list", "sysex in 8192", "sysex out 8192 100", "open in 0", "open out 0"}));
  EXPECT_TRUE(g_boxes.empty());
  // Cancel hands on no order, so the list is as empty as before the run.
  EXPECT_TRUE(app.order[1].empty()) << "the order is kept";
}

// Moving an entry up or down, onto itself, and the order OK hands on.
TEST_F(MidiDevPageTest, DraggingMovesAnEntryWithItsDevice) {
  // The list starts as C, A, B, and a dragged entry lands in front of the one it is dropped on.
  // Dragging 2 to 0 puts B before C; dragging 0 to 2 puts C before B, giving A, C, B and not A, B,
  // C.
  struct Row {
    int from, to;
    std::vector<std::string> after;
  } rows[] = {
      {2, 0, {"B", "C", "A"}},
      {0, 2, {"A", "C", "B"}},
      {1, 1, {"C", "A", "B"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.from) + " to " + std::to_string(r.to));
    // OK in the row before stored its order; clearing it brings back C, A, B as the start.
    app.order[1].clear();
    std::vector<std::string> after;
    std::vector<std::string> selected;
    g_script = [&](CMidiPropSheet& s) {
      CListBox* outs = Outs(s);
      Drag(s, outs, r.from, r.to);
      after = Texts(outs);
      for (int i = 0; i < outs->GetCount(); ++i)
        if (outs->GetSel(i) > 0) selected.push_back(after[static_cast<size_t>(i)]);
    };
    RunMidiPropSheet(&app, nullptr, 0);
    EXPECT_EQ(after, r.after);
    EXPECT_EQ(selected, std::vector<std::string>{"A"}) << "the song's port stays selected, the moved one is not";
    std::vector<int> devices;
    // Turns a name into its device number, A to 0, B to 1 and C to 2, so B, C, A is expected as 1,
    // 2, 0.
    for (const std::string& name : r.after) devices.push_back(name[0] - 'A');
    EXPECT_EQ(app.order[1], devices);
  }
}

// Seven pages in either language: every tab is whole inside the sheet's width, in rows above the
// page, none hidden behind scroll arrows.
TEST_F(MidiDevPageTest, EveryTabShowsWholeAboveThePageInBothLanguages) {
  // The language is a setting of the whole program, so it is put back at the end for the tests
  // that follow.
  const LANGID was = AfxGetUILanguage();
  for (const LANGID language : {LANGID(1033), LANGID(1041)}) {
    SCOPED_TRACE(language);
    AfxSetUILanguage(language);
    // Starts at 0 in each round, so a sheet whose script never ran fails the page count instead of
    // passing with no problems found.
    int tabs = 0;
    std::vector<std::string> problems;
    g_button = IDCANCEL;
    g_script = [&](CMidiPropSheet& s) {
      CTabCtrl* bar = s.GetTabControl();
      tabs = bar->GetItemCount();
      CRect client, page;
      bar->GetClientRect(&client);
      s.GetActivePage()->GetWindowRect(&page);
      // Brings the page into the tab bar's coordinates, those of the tab rectangles, so that a
      // tab's bottom can be compared with the page's top.
      bar->ScreenToClient(&page);
      for (int i = 0; i < tabs; ++i) {
        CRect r;
        if (!bar->GetItemRect(i, &r) || r.left < 0 || r.right > client.right || r.bottom > client.bottom || r.bottom > page.top)
          problems.push_back("tab " + std::to_string(i) + " at " + std::to_string(r.left) + ".." + std::to_string(r.right) + " x " +
                             std::to_string(r.top) + ".." + std::to_string(r.bottom) + " in a bar " + std::to_string(client.right) +
                             " wide, the page at " + std::to_string(page.top));
      }
    };
    RunMidiPropSheet(&app, nullptr, 0);
    EXPECT_EQ(tabs, CMidiPropSheet::kPageCount);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  }
  AfxSetUILanguage(was);
}

// With no K4D set-up kept at all, choosing K4D and OK keeps one without ports.
TEST_F(MidiDevPageTest, RemoteK4DStartsFromAnEmptySetUp) {
  struct Script {
    static void OnModal(void*, HWND modal, BOOL begin) {
      auto* d = begin && modal ? dynamic_cast<CRemoteDlg*>(CWnd::FromHandle(modal)) : nullptr;
      if (!d) return;
      // Selecting by code sends no change notification, so the dialog has to find mode 2 in the
      // combo box by the time OK is handled.
      static_cast<CComboBox*>(d->GetDlgItem(CRemoteDlg::kMode))->SetCurSel(2);
      d->SendMessage(WM_COMMAND, IDOK, 0);
    }
  };
  AfxAddModalListener(&Script::OnModal, nullptr);
  RunRemoteDlg(&app, nullptr);
  AfxRemoveModalListener(&Script::OnModal, nullptr);
  // The mode began as -1, so 2 also shows that OK handed the set-up over.
  EXPECT_EQ(app.remoteMode, 2);
  EXPECT_EQ(app.remote, CRemoteDlg::EmptyK4DRecord());
  // Stops the test on a wrong size, before the first four bytes are read below.
  ASSERT_EQ(app.remote.size(), 56u);
  int firstInput;
  // Copied out because a byte buffer may not be read through an int pointer.
  std::memcpy(&firstInput, app.remote.data(), sizeof firstInput);
  EXPECT_EQ(firstInput, -1);
}

}  // namespace
