// What the mixer's window does to the song's undo history: moving its faders and knobs, reading
// the song's values and opening Insert Parameters only to cancel it change no event, so none of
// them leaves a step in the history the main frame's Edit menu offers.
#include "plugins/partblend/tests/HostedMixer.h"

#include <dlfcn.h>

#include <functional>

#include "plugins/partblend/ui/MixControls.h"
#include "plugins/partblend/ui/MixLayout.h"
#include "plugins/partblend/ui/PartBlendPropPage.h"

namespace zep::partblendtest {
namespace {

constexpr char kTwoTracks[] = R"(0, 0, Header, 1, 3, 960
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, Control_c, 0, 7, 90
2, 0, Note_on_c, 0, 60, 100
2, 960, Note_off_c, 0, 60, 0
2, 960, End_track
3, 0, Start_track
3, 0, Control_c, 1, 7, 100
3, 0, Program_c, 1, 12
3, 960, End_track
0, 0, End_of_file
)";

class MixerHistory : public HostedMixer {
 protected:
  void SetUp() override {
    HostedMixer::SetUp();
    if (HasFatalFailure()) return;
    ZEP_REQUIRE_TOOL(LoadCsv(kTwoTracks), "csvmidi");
    const std::vector<DWORD> ports = AddPorts({"Port A"});
    SetTrack(1, ports[0], 0);
    SetTrack(2, ports[0], 1);
    AfxAddModalListener(&MixerHistory::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&MixerHistory::OnModal, this);
    HostedMixer::TearDown();
    if (m_module) dlclose(m_module);
  }
  // Every dialog the window opens is cancelled at once.
  static void OnModal(void* self, HWND modal, BOOL begin) {
    if (!begin || !modal) return;
    ++static_cast<MixerHistory*>(self)->m_dialogs;
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  }
  // A press at one point of a window, a move to another and the release, as a drag sends them:
  // the window that took the mouse gets the rest.
  static void Drag(HWND pane, int x, int y, int toX, int toY) {
    ::SendMessage(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    const HWND held = ::GetCapture() ? ::GetCapture() : pane;
    ::SendMessage(held, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, toY));
    ::SendMessage(held, WM_LBUTTONUP, 0, MAKELPARAM(toX, toY));
    Settle();
  }
  int m_dialogs = 0;
  void* m_module = nullptr;
};

TEST_F(MixerHistory, TheWindowsActionsThatChangeNoEventLeaveNoUndoStep) {
  m_module = dlopen((BinDir() + "/PartBlend.so").c_str(), RTLD_NOW);
  ASSERT_NE(m_module, nullptr) << dlerror();
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
  ASSERT_NE(panes, nullptr);
  const POSITION entry = m_registry->FindByClsid(GuidToString(CLSID_PartBlendDoc).c_str());
  const POSITION open = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
  ASSERT_NE(open, nullptr);
  const HWND window = Song().Instances().GetAt(open)->m_info.window;
  m_frames.MovePluginWindow(window, RECT{20, 20, 1000, 560});
  Settle();
  HWND channels = nullptr, master = nullptr;
  ASSERT_TRUE(panes(window, &channels, &master));
  const HWND frame = ::GetParent(::GetParent(channels));
  IPartBlendDoc* mixer = nullptr;
  Song().Instances().GetAt(open)->m_info.client->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&mixer));
  ASSERT_NE(mixer, nullptr);
  mixer->Release();
  m_doc->ClearUndoHistory();

  using namespace mixlayout;
  // Channel 2's controls and the master fader, each a window of its own.
  const HWND fader = ::GetDlgItem(channels, mixcontrols::kVolume + 1), knob = ::GetDlgItem(channels, mixcontrols::kCtrl1 + 1);
  const HWND masterFader = ::GetDlgItem(master, CPartBlendMstrView::kMasterFaderId);
  ASSERT_TRUE(fader && knob && masterFader);
  const auto strip = [&] {
    MIXSTRIP s{};
    mixer->GetChannelStrip(1, &s);
    return s;
  };
  const BYTE knobBefore = strip().knob[0];
  const struct {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;  // the action took effect in the mixer
  } actions[] = {
      {"a channel fader dragged",
       [&] {
         const int x = kFaderWidth / 2;
         Drag(fader, x, FaderY(100) - kFaderWindowTop, x, FaderY(100) - kFaderWindowTop);  // made current
         Drag(fader, x, FaderY(100) - kFaderWindowTop, x, FaderY(40) - kFaderWindowTop);
       },
       [&] { return strip().volume == 40; }},
      {"a knob turned", [&] { Drag(knob, kKnobCentre.x - 10, kKnobCentre.y, kKnobCentre.x - 10, kKnobCentre.y); },
       [&] { return strip().knob[0] != knobBefore; }},
      {"the master fader dragged",
       [&] {
         const int x = kMasterFaderWidth / 2;
         Drag(masterFader, x, FaderY(127) - kMasterFaderTop, x, FaderY(127) - kMasterFaderTop);
         Drag(masterFader, x, FaderY(127) - kMasterFaderTop, x, FaderY(80) - kMasterFaderTop);
       },
       [&] {
         MIXMASTER m{};
         mixer->GetMaster(&m);
         return m.masterVolume == 80;
       }},
      {"Get Parameters",
       [&] {
         ::SendMessage(frame, WM_COMMAND, partblend::kCmdGet, 0);
         Settle();
       },
       [&] { return strip().volume == 100 && strip().program == 12; }},  // the song's values again
      {"Insert Parameters cancelled",
       [&] {
         ::SendMessage(frame, WM_COMMAND, partblend::kCmdInsert, 0);
         Settle();
       },
       [&] { return m_dialogs == 1; }},
  };
  const auto before = SongTracks().size();
  for (const auto& a : actions) {
    a.act();
    EXPECT_TRUE(a.done()) << a.name;
    EXPECT_EQ(m_doc->GetUndoStepCount(), 0) << a.name << " left the step \"" << UndoName() << "\"";
  }
  EXPECT_EQ(SongTracks().size(), before);
  Song().ClosePlugin(open);
  Settle();
}

}  // namespace
}  // namespace zep::partblendtest
