// The MIDI sheet opened by the Setup commands in the program on the real engine module with its
// loopback devices and a real song: the device page lists the engine's devices again and opens
// only the chosen ones (kept for the next start), the thru controls' rules, the filter, system
// exclusive and display resolution pages, and audio switched off only while the sheet is open.
#include <gtest/gtest.h>

#include <strings.h>

#include <filesystem>
#include <functional>

#include "engine/tests/TestHost.h"
#include "interfaces/EngineCore.h"
#include "interfaces/PlugScan.h"
#include "main/dialogs/midi/MidiPropSheet.h"
#include "main/shell/fixtures/FakePlugScan.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/TreeCtrl.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;

// Runs `script` on the sheet as it opens, then presses `button` (IDOK or IDCANCEL).
struct SheetScript {
  std::function<void(CMidiPropSheet&)> script;
  int button = IDOK;
  int shown = 0;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<SheetScript*>(self);
    auto* sheet = begin && modal ? dynamic_cast<CMidiPropSheet*>(CWnd::FromHandle(modal)) : nullptr;
    if (!sheet) return;
    ++s->shown;
    if (s->script) s->script(*sheet);
    sheet->PostMessage(WM_COMMAND, MAKEWPARAM(s->button, BN_CLICKED), 0);
  }
};

class MidiSheetTest : public zep::shell::test::EngineShellTest {
 protected:
  CMainFrame* Start() {
    App().StartEngine();
    EXPECT_NE(App().GetEngineCore(), nullptr);
    return NewSong();
  }
  // Opens the sheet by a Setup command with the script answering it.
  int Run(CMainFrame* frame, UINT command, SheetScript& s) {
    AfxAddModalListener(&SheetScript::OnModal, &s);
    frame->SendMessage(WM_COMMAND, command, 0);
    AfxRemoveModalListener(&SheetScript::OnModal, &s);
    return s.shown;
  }
  static std::vector<std::string> OpenPorts(CMidiPortMap* map) {
    std::vector<std::string> names;
    for (const auto& [key, port] : map->Ports())
      if (port->m_data.present && port->m_data.open) names.push_back(port->m_data.name);
    return names;
  }
  static std::vector<std::string> Entries(CListBox* list, bool selectedOnly = false) {
    std::vector<std::string> names;
    for (int i = 0; i < list->GetCount(); ++i) {
      if (selectedOnly && list->GetSel(i) <= 0) continue;
      CString t;
      list->GetText(i, t);
      names.emplace_back(static_cast<LPCTSTR>(t));
    }
    return names;
  }
  // A VST instrument as the scanner lists it.
  static zep::shell::fixtures::FakeScanItem Instrument(const char* name, const char* path, LONG id) {
    zep::shell::fixtures::FakeScanItem item;
    item.name = name;
    item.path = path;
    item.kind = PLUGSCAN_VST_INSTRUMENT;
    item.uniqueId = id;
    return item;
  }
  static void SelectOnly(CListBox* list, const std::string& name) {
    for (int i = 0; i < list->GetCount(); ++i) {
      CString t;
      list->GetText(i, t);
      list->SetSel(i, name == static_cast<LPCTSTR>(t));
    }
  }
};

TEST_F(MidiSheetTest, DevicePageOpensOnlyTheChosenDevicesAndTheNextStartOpensThemAgain) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CBrevanoDoc* song = App().GetActiveSong();
  const auto firstOuts = OpenPorts(App().GetMidiPortMap(true));
  ASSERT_EQ(firstOuts.size(), 1u) << "a first start opens device 0";
  std::vector<std::string> listed, preselected;
  std::vector<std::string> openWhileListed;
  SheetScript s;
  s.script = [&](CMidiPropSheet& sheet) {
    EXPECT_EQ(sheet.GetActiveIndex(), CMidiPropSheet::kDevice);
    auto* outs = static_cast<CListBox*>(sheet.m_device.GetDlgItem(CMidiDevPropPage::kOutList));
    listed = Entries(outs);
    preselected = Entries(outs, true);
    openWhileListed = OpenPorts(App().GetMidiPortMap(true));
    SelectOnly(outs, "Loopback MIDI 2");
  };
  ASSERT_EQ(Run(frame, 32790, s), 1);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Loopback MIDI 2"), listed.end());
  EXPECT_EQ(preselected, firstOuts) << "the song's open ports are selected";
  EXPECT_EQ(openWhileListed, firstOuts) << "the listed ports the song had are marked open";
  EXPECT_EQ(OpenPorts(App().GetMidiPortMap(true)), std::vector<std::string>{"Loopback MIDI 2"});
  EXPECT_EQ(OpenPorts(song->GetOutputPortMap()), std::vector<std::string>{"Loopback MIDI 2"});
  EXPECT_TRUE(MessageBoxes::Shown().empty());
  // Shut-down keeps the choice; the next start opens it without the page.
  CloseAllSongs();
  App().StopEngine();
  App().StartEngine();
  EXPECT_EQ(OpenPorts(App().GetMidiPortMap(true)), std::vector<std::string>{"Loopback MIDI 2"});
}

TEST_F(MidiSheetTest, CancelReopensTheDevicesThatWereOpen) {
  CMainFrame* frame = Start();
  const auto before = OpenPorts(App().GetMidiPortMap(true));
  SheetScript s;
  s.button = IDCANCEL;
  s.script = [&](CMidiPropSheet& sheet) {
    SelectOnly(static_cast<CListBox*>(sheet.m_device.GetDlgItem(CMidiDevPropPage::kOutList)), "Loopback MIDI 2");
  };
  Run(frame, 32790, s);
  EXPECT_EQ(OpenPorts(App().GetMidiPortMap(true)), before);
}

// The thru controls as the user leaves them and what the application and the song keep.
TEST_F(MidiSheetTest, ThruModeAndThruOffChannel) {
  struct Row {
    const char* name;
    bool on, channelOn, direct;
    const char* channelText;
    int mode, channel;
    DWORD songChannel;
  } rows[] = {
      {"off", false, false, false, "5", 0, -1, 16},
      {"on, channel not enabled: none whatever the edit shows", true, false, false, "5", 1, -1, 16},
      {"on, channel 16", true, true, false, "16", 1, 15, 15},
      {"direct thru, channel 3", true, true, true, "3", 2, 2, 2},
      {"a channel above 16 is 16", true, true, false, "40", 1, 15, 15},
  };
  CMainFrame* frame = Start();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    bool channelEditEnabled = true;
    SheetScript s;
    s.script = [&](CMidiPropSheet& sheet) {
      CMidiDevPropPage& page = sheet.m_device;
      page.CheckRadioButton(CMidiDevPropPage::kThruOff, CMidiDevPropPage::kThruOn,
                            r.on ? CMidiDevPropPage::kThruOn : CMidiDevPropPage::kThruOff);
      page.SendMessage(WM_COMMAND, r.on ? CMidiDevPropPage::kThruOn : CMidiDevPropPage::kThruOff, 0);
      page.CheckDlgButton(CMidiDevPropPage::kThruOffChannelOn, r.channelOn);
      page.SendMessage(WM_COMMAND, CMidiDevPropPage::kThruOffChannelOn, 0);
      channelEditEnabled = page.GetDlgItem(CMidiDevPropPage::kThruOffChannel)->IsWindowEnabled() != 0;
      page.CheckDlgButton(CMidiDevPropPage::kDirectThru, r.direct);
      page.SetDlgItemText(CMidiDevPropPage::kThruOffChannel, r.channelText);
    };
    Run(frame, 32790, s);
    EXPECT_EQ(channelEditEnabled, r.on && r.channelOn);
    EXPECT_EQ(App().Profile().thruEnable, r.mode);
    EXPECT_EQ(App().Profile().thruChannel, r.channel);
    const auto thru = App().GetActiveSong()->GetMidiThruSettings();
    EXPECT_EQ(thru.mode, static_cast<DWORD>(r.mode));
    EXPECT_EQ(thru.value, r.songChannel);
  }
}

// Each filter page changes only its own mask: "Claer All" on the out filter and "Select All" on
// the thru filter in one sheet.
TEST_F(MidiSheetTest, FilterPagesChangeOnlyTheirOwnMasks) {
  CMainFrame* frame = Start();
  App().Profile().filterOut = FILTER_NOTE | FILTER_SYSEX;
  App().Profile().filterIn = FILTER_PROGRAM;
  App().Profile().filterThru = 0;
  std::vector<int> shownOut;
  SheetScript s;
  s.script = [&](CMidiPropSheet& sheet) {
    EXPECT_EQ(sheet.GetActiveIndex(), CMidiPropSheet::kOutFilter);
    auto* tree = static_cast<CTreeCtrl*>(sheet.m_outFilter.GetDlgItem(CMidiFilterPropPage::kTree));
    for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i)) {
      int image = 0, selected = 0;
      tree->GetItemImage(i, image, selected);
      shownOut.push_back(image);
    }
    sheet.m_outFilter.SendMessage(WM_COMMAND, CMidiFilterPropPage::kClearAll, 0);
    sheet.SetActivePage(CMidiPropSheet::kThruFilter);
    sheet.m_thruFilter.SendMessage(WM_COMMAND, CMidiFilterPropPage::kSelectAll, 0);
  };
  Run(frame, 32791, s);
  EXPECT_EQ(shownOut, (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(App().Profile().filterOut, 0);
  EXPECT_EQ(App().Profile().filterIn, FILTER_PROGRAM);
  EXPECT_EQ(App().Profile().filterThru, 0xFD);
  const FilterSettings& f = App().GetActiveSong()->Settings().filters;
  EXPECT_EQ(f.out, 0);
  EXPECT_EQ(f.in, FILTER_PROGRAM);
  EXPECT_EQ(f.thru, 0xFD);
}

// "In Buffer" 4096 in the profile reads as 8192 and shows selected; a transmit buffer of 600 is
// not in its list and stays 600; the page shown alone still closes and reopens the open ports.
TEST_F(MidiSheetTest, SystemExclusivePageAlone) {
  App().WriteProfileInt("SysEx", "In Buffer", 4096);
  App().WriteProfileInt("SysEx", "Out Buffer", 600);
  App().Profile().LoadStartup(App());
  EXPECT_EQ(App().Profile().sysExInBuffer, 8192);
  CMainFrame* frame = Start();
  const auto before = OpenPorts(App().GetMidiPortMap(true));
  int receiveSelected = -1, transmitSelected = 0;
  SheetScript s;
  s.script = [&](CMidiPropSheet& sheet) {
    EXPECT_EQ(sheet.m_device.m_hWnd, nullptr);
    auto* receive = static_cast<CListBox*>(sheet.m_sysEx.GetDlgItem(CMidiSysExPropPage::kReceiveList));
    receiveSelected = receive->GetCurSel() >= 0 ? static_cast<int>(receive->GetItemData(receive->GetCurSel())) : -1;
    transmitSelected = static_cast<CListBox*>(sheet.m_sysEx.GetDlgItem(CMidiSysExPropPage::kTransmitList))->GetCurSel();
    auto* interval = static_cast<CListBox*>(sheet.m_sysEx.GetDlgItem(CMidiSysExPropPage::kIntervalList));
    interval->SetCurSel(interval->FindStringExact(-1, "400"));
  };
  Run(frame, 32794, s);
  EXPECT_EQ(receiveSelected, 8192);
  EXPECT_EQ(transmitSelected, LB_ERR);
  EXPECT_EQ(App().Profile().sysExOutBuffer, 600);
  EXPECT_EQ(App().Profile().sysExInterval, 400);
  EXPECT_EQ(App().GetActiveSong()->Settings().sysEx.interval, 400);
  EXPECT_EQ(OpenPorts(App().GetMidiPortMap(true)), before);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

// While the song plays nothing is applied: OK shows string 3033; system-exclusive values the
// song refuses are not kept by the application either.
TEST_F(MidiSheetTest, NothingIsAppliedWhileTheSongPlays) {
  CMainFrame* frame = Start();
  CBrevanoDoc* song = App().GetActiveSong();
  const auto before = OpenPorts(App().GetMidiPortMap(true));
  const int interval = App().Profile().sysExInterval;
  SheetScript s;
  s.script = [&](CMidiPropSheet& sheet) {
    sheet.SetActivePage(CMidiPropSheet::kSysEx);
    auto* list = static_cast<CListBox*>(sheet.m_sysEx.GetDlgItem(CMidiSysExPropPage::kIntervalList));
    list->SetCurSel(list->FindStringExact(-1, "8000"));
    song->SetTransportFlags(MPTRANSPORT_PLAY);
    sheet.m_sysEx.ApplySettings();
    EXPECT_EQ(App().Profile().sysExInterval, interval) << "the song refused the record";
  };
  Run(frame, 32790, s);
  song->SetTransportFlags(0);
  // The song's own refusal, then the two pages' OK.
  EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>(3, "Unable to execute during record or playback."));
  EXPECT_EQ(App().Profile().sysExInterval, interval);
  EXPECT_EQ(App().GetActiveSong()->Settings().sysEx.interval, interval);
}

TEST_F(MidiSheetTest, DisplayResolutionPage) {
  App().WriteProfileInt("Settings", "Display Resolution", 240);
  CMainFrame* frame = Start();
  int shown = -1;
  SheetScript s;
  s.script = [&](CMidiPropSheet& sheet) {
    EXPECT_EQ(sheet.GetActiveIndex(), CMidiPropSheet::kTimebase);
    auto* combo = static_cast<CComboBox*>(sheet.m_timebase.GetDlgItem(CMidiTimebasePropPage::kResolution));
    shown = combo->GetCurSel();
    combo->SetCurSel(1);
  };
  Run(frame, 33464, s);
  EXPECT_EQ(shown, 0) << "240 shows 960";
  EXPECT_EQ(App().GetDisplayResolution(), 480);
  EXPECT_EQ(App().GetActiveSong()->GetTimebase(), 480);
}

// The defaults keep their instruments when the scanner's list changed since start-up (a
// rescan): OK writes each by its file and identifier, whatever index it has now; an instrument
// added twice is two defaults.
TEST_F(MidiSheetTest, DefaultSoftSynthsAreKeptAcrossARescan) {
  zep::shell::fixtures::FakePlugScan scan;
  scan.instruments = {Instrument("Room", "room.so", 10), Instrument("Synth", "synth.so", 20)};
  constexpr const char* kSection = "MIDI Setup\\Default SoftSynth";
  App().WriteProfileString(kSection, "0", "4,/usr/lib/vst/synth.so,20");
  App().m_plugScan = &scan;
  App().LoadDefaultSoftSynths([](int n) { return App().GetProfileString(kSection, std::to_string(n).c_str(), "").str(); });
  ASSERT_EQ(App().DefaultSoftSynths().size(), 1u);
  EXPECT_EQ(App().DefaultSoftSynths()[0].index, 1);
  std::swap(scan.instruments[0], scan.instruments[1]);  // the rescan
  CMainFrame* frame = Start();
  std::vector<std::string> shown;
  SheetScript s;
  s.script = [&](CMidiPropSheet& sheet) {
    EXPECT_EQ(sheet.GetActiveIndex(), CMidiPropSheet::kSoftSynth);
    auto* instruments = static_cast<CListBox*>(sheet.m_softSynth.GetDlgItem(CDefaultSoftSynthPage::kInstruments));
    shown = Entries(static_cast<CListBox*>(sheet.m_softSynth.GetDlgItem(CDefaultSoftSynthPage::kDefaults)));
    SelectOnly(instruments, "Room");
    sheet.m_softSynth.SendMessage(WM_COMMAND, CDefaultSoftSynthPage::kAdd, 0);
    sheet.m_softSynth.SendMessage(WM_COMMAND, CDefaultSoftSynthPage::kAdd, 0);
  };
  Run(frame, 33465, s);
  App().m_plugScan = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>{"Synth"});
  EXPECT_EQ(App().GetProfileString(kSection, "0", "").str(), "4,/usr/lib/vst/synth.so,20");
  EXPECT_EQ(App().GetProfileString(kSection, "1", "").str(), "4,/usr/lib/vst/room.so,10");
  EXPECT_EQ(App().GetProfileString(kSection, "2", "").str(), "4,/usr/lib/vst/room.so,10");
  ASSERT_EQ(App().DefaultSoftSynths().size(), 3u);
  EXPECT_EQ(App().DefaultSoftSynths()[0].index, 0) << "Synth's index now";
  EXPECT_EQ(App().DefaultSoftSynths()[1].name, "Room");
}

// The same with the program's own scanner over the machine's plug-in folders: Debian's amsynth is
// offered as an instrument; chosen, it is stored by its file and identifier and found again by a
// second scanner, as at the next start.
TEST_F(MidiSheetTest, AnInstalledInstrumentChosenAsDefaultIsFoundByTheNextScan) {
  constexpr const char* kAmsynth = "/usr/lib/vst/amsynth_vst.so";
  ASSERT_TRUE(std::filesystem::exists(kAmsynth)) << "package amsynth";
  ASSERT_EQ(engine::test::RegisterModule("PlugScan.so"), S_OK);
  IPlugScan* scan = App().CreatePlugScan("");
  ASSERT_NE(scan, nullptr);
  App().m_plugScan = scan;
  constexpr const char* kSection = "MIDI Setup\\Default SoftSynth";
  auto load = [&] { App().LoadDefaultSoftSynths([&](int n) { return App().GetProfileString(kSection, std::to_string(n).c_str(), "").str(); }); };
  load();  // none in this test's empty profile
  CMainFrame* frame = Start();
  std::string chosen;
  SheetScript s;
  s.script = [&](CMidiPropSheet& sheet) {
    auto* instruments = static_cast<CListBox*>(sheet.m_softSynth.GetDlgItem(CDefaultSoftSynthPage::kInstruments));
    for (const std::string& name : Entries(instruments))
      if (strncasecmp(name.c_str(), "amsynth", 7) == 0) chosen = name;
    SelectOnly(instruments, chosen);
    sheet.m_softSynth.SendMessage(WM_COMMAND, CDefaultSoftSynthPage::kAdd, 0);
  };
  Run(frame, 33465, s);
  App().m_plugScan = nullptr;
  scan->Release();
  ASSERT_FALSE(chosen.empty()) << "amsynth among the instruments";
  const std::string stored = App().GetProfileString(kSection, "0", "").str();
  EXPECT_EQ(stored.rfind(std::string("4,") + kAmsynth + ",", 0), 0u) << stored;
  EXPECT_EQ(App().GetProfileString(kSection, "1", "").str(), "");
  IPlugScan* next = App().CreatePlugScan("");
  ASSERT_NE(next, nullptr);
  App().m_plugScan = next;
  load();
  App().m_plugScan = nullptr;
  next->Release();
  ASSERT_EQ(App().DefaultSoftSynths().size(), 1u);
  EXPECT_EQ(App().DefaultSoftSynths()[0].name, chosen);
  EXPECT_GE(App().DefaultSoftSynths()[0].index, 0);
}

// A double click adds the selected instrument under it, or removes the selected default under it;
// an unselected entry stays. A press on one default and a release over another moves the first
// to the second's place; OK writes the new order.
TEST_F(MidiSheetTest, DefaultSoftSynthsFollowDoubleClicksAndDrags) {
  zep::shell::fixtures::FakePlugScan scan;
  scan.instruments = {Instrument("A", "a.so", 1), Instrument("B", "b.so", 2), Instrument("C", "c.so", 3)};
  constexpr const char* kSection = "MIDI Setup\\Default SoftSynth";
  App().m_plugScan = &scan;
  App().LoadDefaultSoftSynths([](int) { return std::string(); });
  CMainFrame* frame = Start();
  std::vector<std::vector<std::string>> steps;
  SheetScript s;
  s.script = [&](CMidiPropSheet& sheet) {
    CDefaultSoftSynthPage& page = sheet.m_softSynth;
    auto* instruments = static_cast<CListBox*>(page.GetDlgItem(CDefaultSoftSynthPage::kInstruments));
    auto* defaults = static_cast<CListBox*>(page.GetDlgItem(CDefaultSoftSynthPage::kDefaults));
    auto doubleClick = [&](CListBox* list, int at, bool selected) {
      for (int i = 0; i < list->GetCount(); ++i) list->SetSel(i, selected && i == at);
      list->SetCaretIndex(at);
      page.SendMessage(WM_COMMAND, MAKEWPARAM(list->GetDlgCtrlID(), LBN_DBLCLK), reinterpret_cast<LPARAM>(list->m_hWnd));
      steps.push_back(Entries(defaults));
    };
    auto button = [&](CWnd* over, UINT message, int caret) {
      defaults->SetCaretIndex(caret);
      MSG m{over->m_hWnd, message, 0, 0, 0, {}};
      page.PreTranslateMessage(&m);
      AfxPumpPending();
    };
    for (int i : {0, 1, 2}) doubleClick(instruments, i, true);   // A, B, C
    doubleClick(instruments, 0, false);                          // not selected: nothing
    button(defaults, WM_LBUTTONDOWN, 0);                         // A ...
    button(defaults, WM_LBUTTONUP, 2);                           // ... dropped on C's place
    steps.push_back(Entries(defaults));
    button(defaults, WM_LBUTTONDOWN, 2);                         // C ...
    button(defaults, WM_LBUTTONUP, 0);                           // ... to the top
    steps.push_back(Entries(defaults));
    button(instruments, WM_LBUTTONDOWN, 1);                      // a press outside the list
    button(defaults, WM_LBUTTONUP, 0);                           // moves nothing
    steps.push_back(Entries(defaults));
    doubleClick(defaults, 1, true);                              // B removed
  };
  Run(frame, 33465, s);
  App().m_plugScan = nullptr;
  using L = std::vector<std::string>;
  EXPECT_EQ(steps, (std::vector<L>{{"A"}, {"A", "B"}, {"A", "B", "C"}, {"A", "B", "C"}, {"B", "A", "C"},
                                   {"C", "B", "A"}, {"C", "B", "A"}, {"C", "A"}}));
  EXPECT_EQ(App().GetProfileString(kSection, "0", "").str(), "4,/usr/lib/vst/c.so,3");
  EXPECT_EQ(App().GetProfileString(kSection, "1", "").str(), "4,/usr/lib/vst/a.so,1");
  EXPECT_EQ(App().GetProfileString(kSection, "2", "").str(), "");
}

TEST_F(MidiSheetTest, AudioIsOffWhileTheSheetIsOpenAndOnAgainAfter) {
  CMainFrame* frame = Start();
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    if ((App().GetAudioMode() & 1) != mode) App().ToggleAudioMode(1);
    ASSERT_EQ(App().GetAudioMode() & 1, mode);
    int during = -1;
    SheetScript s;
    s.button = IDCANCEL;
    s.script = [&](CMidiPropSheet&) { during = App().GetAudioMode() & 1; };
    Run(frame, 32790, s);
    EXPECT_EQ(during, 0);
    EXPECT_EQ(App().GetAudioMode() & 1, mode);
  }
}

}  // namespace
