// What the section's tests share: the module registered from its own entry points in the
// test's private registry, the track window of a new song embedding it, and the lane windows
// of the section found by their control ids (the lane types; the ruler has none of them).
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/view/CondTrackPane.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongEvent.h"
#include "main/song/Track.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/condtrack/CondTrackIds.h"
#include "plugins/zwdatabase/ZWDatabase.h"
#include "platform/afx/ui/Controls.h"
#include "platform/com/Register.h"

namespace condtrack::test {

using RegisterFn = HRESULT (*)();

inline std::string ModulePath(const char* file = "CondTrack.so") {
  const char* bin = std::getenv("ZEP_BIN_DIR");
  return bin ? std::string(bin) + "/" + file : std::string();
}

// A module's own DllRegisterServer / DllUnregisterServer.
inline HRESULT CallModule(const char* name, const char* file = "CondTrack.so") {
  void* module = dlopen(ModulePath(file).c_str(), RTLD_NOW);
  if (!module) return E_FAIL;
  auto fn = reinterpret_cast<RegisterFn>(dlsym(module, name));
  const HRESULT hr = fn ? fn() : E_FAIL;
  dlclose(module);
  return hr;
}

// A meta event of the conductor track: its time and bytes (the type first).
struct Meta {
  int time;
  std::vector<BYTE> data;
  bool operator==(const Meta&) const = default;
};

// The conductor track's meta events of one type, in time order.
inline std::vector<Meta> ConductorMetas(const CBrevanoDoc* song, BYTE type) {
  std::vector<Meta> out;
  POSITION t = song ? song->Tracks().GetHeadPosition() : nullptr;
  const CTrack* conductor = t ? SongList<CTrack>::GetNext(t) : nullptr;
  POSITION b = conductor ? conductor->Blocks().GetHeadPosition() : nullptr;
  const CBlock* block = b ? SongList<CBlock>::GetNext(b) : nullptr;
  for (POSITION p = block ? block->Events().GetHeadPosition() : nullptr; p;) {
    const EventFields& d = SongList<CSongEvent>::GetNext(p)->m_data;
    if (d.kind == EVK_META && d.data && d.size && d.data[0] == type)
      out.push_back({d.time, std::vector<BYTE>(d.data, d.data + d.size)});
  }
  return out;
}

// The conductor track's chords, in time order.
inline std::vector<Meta> ConductorChords(const CBrevanoDoc* song) {
  std::vector<Meta> out;
  for (const Meta& m : ConductorMetas(song, 0x7F))
    if (chord::IsChordEvent(m.data.data(), static_cast<unsigned>(m.data.size()))) out.push_back(m);
  return out;
}

// Picks the root of index `root` on the chord component's page inside the chord page's form.
inline bool ChooseChordRoot(HWND form, int root) {
  for (HWND w = form ? ::GetWindow(form, GW_CHILD) : nullptr; w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (HWND combo = ::GetDlgItem(w, zwdatabase::kRootCombo)) {
      CComboBox box;
      box.Attach(combo);
      box.SetCurSel(root);
      box.Detach();
      return true;
    }
  return false;
}

inline std::string UndoNameOf(const CBrevanoDoc* song) {
  std::string name;
  if (song) song->GetUndoName(&name);
  return name;
}

struct LaneWindow {
  HWND hwnd;
  int id;
  CRect rect;  // in the view's client coordinates
  bool visible;
};

class SectionTest : public zep::shell::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kCondTrackSectionKey);
    ASSERT_EQ(CallModule("DllRegisterServer"), S_OK);
    // The ZW database component the chord lane and page find in the registry.
    ASSERT_EQ(CallModule("DllRegisterServer", "ZWDatabase.so"), S_OK);
  }
  void TearDown() override {
    ShellTest::TearDown();
    CallModule("DllUnregisterServer");
    CallModule("DllUnregisterServer", "ZWDatabase.so");
  }
  // A new song's block-area view with the section embedded.
  CTrkBlkView* Open() {
    frame = NewSong();
    if (!frame) return nullptr;
    view = dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1));
    return view;
  }
  CCondTrackPane* Pane() const { return view ? view->GetConductorPane() : nullptr; }
  ICondTrackSection* Section() const { return Pane() ? Pane()->m_section : nullptr; }
  std::vector<CString> Shown() const {
    std::vector<CString> labels;
    CString label;
    int height = 0;
    for (int i = 0; Pane()->GetItemText(i, &label, &height); ++i) labels.push_back(label);
    return labels;
  }
  // The section view: the only child of the page frame, itself the pane's only child.
  HWND SectionView() const {
    HWND frameWnd = ::GetWindow(Pane()->GetSafeHwnd(), GW_CHILD);
    return frameWnd ? ::GetWindow(frameWnd, GW_CHILD) : nullptr;
  }
  // The lanes top to bottom (hidden ones last), in the section view's coordinates or, with
  // inPane, in the pane's (where the page sits 2 pixels up and left).
  std::vector<LaneWindow> Lanes(bool inPane = false) const {
    std::vector<LaneWindow> lanes;
    HWND sectionView = SectionView();
    HWND origin = inPane ? Pane()->GetSafeHwnd() : sectionView;
    for (HWND w = sectionView ? ::GetWindow(sectionView, GW_CHILD) : nullptr; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
      RECT r{};
      ::GetWindowRect(w, &r);
      POINT tl{r.left, r.top}, br{r.right, r.bottom};
      ::ScreenToClient(origin, &tl);
      ::ScreenToClient(origin, &br);
      lanes.push_back({w, ::GetDlgCtrlID(w), CRect(tl.x, tl.y, br.x, br.y), ::IsWindowVisible(w) != FALSE});
    }
    std::stable_sort(lanes.begin(), lanes.end(), [](const LaneWindow& a, const LaneWindow& b) {
      if (a.visible != b.visible) return a.visible;
      return a.rect.top < b.rect.top;
    });
    return lanes;
  }

  CMainFrame* frame = nullptr;
  CTrkBlkView* view = nullptr;
};

}  // namespace condtrack::test
