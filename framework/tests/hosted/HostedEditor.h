// The test editor module inside the program's plug-in host: registered by zepregsvr in the
// private registry with the fake section modules, listed by the host's plug-in registry and
// opened on a real song (two MIDI tracks with a block of notes each) in a frame of the
// program's plug-in windows.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/tests/modules/FwTestEditor.h"
#include "framework/tests/modules/FwTestSections.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

namespace zep::fwtest {

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : "";
}

struct SongNote {
  int time, note;
  bool operator==(const SongNote& o) const { return time == o.time && note == o.note; }
};

class HostedEditor : public ::testing::Test {
 protected:
  static constexpr int kBlockStart = 0, kBlockEnd = 4 * 3840;

  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    for (const char* key : {com::kPluginsKey, com::kCondTrackSectionKey, com::kControlSectionKey})
      com::DeleteKeyTree(HKEY_LOCAL_MACHINE, key);
    com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    const std::string editor = BinDir() + "/testmodules/fwtesteditor.so";
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + editor).c_str()), 0);
    const std::string sections = BinDir() + "/testmodules/fwtestsections.so";
    ASSERT_EQ(com::RegisterServer(kCondSectionDoc, kCondTrackSectionName, "Both", sections.c_str()), S_OK);
    ASSERT_EQ(com::RegisterServer(kCondSectionPage, "page", "Both", sections.c_str()), S_OK);
    ASSERT_EQ(com::RegisterDiscovery(com::kCondTrackSectionKey, kCondSectionDoc, nullptr, {{"Type", 18}}), S_OK);
    ASSERT_EQ(com::RegisterServer(kCtrlSectionDoc, kControlSectionName, "Both", sections.c_str()), S_OK);
    ASSERT_EQ(com::RegisterServer(kCtrlSectionPage, "page", "Both", sections.c_str()), S_OK);
    ASSERT_EQ(com::RegisterDiscovery(com::kControlSectionKey, kCtrlSectionDoc, nullptr, {{"Type", 18}}), S_OK);
    // Held for the whole test: the editor's windows are looked up through it.
    m_module = dlopen(editor.c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    m_windows = reinterpret_cast<EditorWindowsFn>(dlsym(m_module, kEditorWindowsSymbol));
    ASSERT_NE(m_windows, nullptr);
    m_blockList = reinterpret_cast<EditorBlockListFn>(dlsym(m_module, kEditorBlockListSymbol));
    ASSERT_NE(m_blockList, nullptr);
    m_key = reinterpret_cast<EditorKeyFn>(dlsym(m_module, kEditorKeySymbol));
    ASSERT_NE(m_key, nullptr);

    SetPluginFrame(&m_frames);
    m_doc = new CBrevanoDoc;
    m_doc->SetMainWindow(&m_window);
    m_window.SetDocument(m_doc);
    ASSERT_TRUE(m_doc->CreateDefaultSong());
    POSITION t = m_doc->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(t);  // the conductor track
    while (t && m_tracks.size() < 2) {
      const POSITION here = t;
      SongList<CTrack>::GetNext(t);
      TrackData d;
      m_doc->GetTrackData(here, &d);
      if (d.type == TRACK_MIDI) m_tracks.push_back(here);
    }
    ASSERT_EQ(m_tracks.size(), 2u);
    ASSERT_TRUE(m_doc->BeginUndo("setup"));
    for (size_t i = 0; i < 2; ++i) {
      BlockData bd;
      InitBlockData(&bd);
      bd.start = kBlockStart;
      bd.end = kBlockEnd;
      m_blocks.push_back(m_doc->InsertBlock(m_tracks[i], &bd, TRUE, 0, nullptr));
    }
    // A rising line of notes on the first track, one on the second.
    for (int i = 0; i < 4; ++i) InsertNote(0, 960 * i, 60 + 2 * i);
    InsertNote(1, 0, 48);
    m_doc->EndUndo(TRUE);
    m_doc->ClearUndoHistory();
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
  }
  void TearDown() override {
    delete m_doc;  // its plug-ins and their windows go first
    m_doc = nullptr;
    SetPluginRegistry(nullptr);
    delete m_registry;
    SetPluginFrame(nullptr);
    if (m_module) dlclose(m_module);
  }

  // The horizontal bar beside an editor's view in its splitter, found by the one whose page right
  // moves the view (origin reads its scroll), and a scroll of the view by it: whether it moved.
  // settle runs the messages after each scroll.
  struct ViewBar {
    HWND view = nullptr, bar = nullptr;
    std::function<int()> origin;
    std::function<void()> settle;
    bool Scroll(UINT code) const {
      const int before = origin();
      ::SendMessage(view, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar));
      settle();
      return origin() != before;
    }
  };
  static ViewBar FindViewBar(HWND view, std::function<int()> origin, std::function<void()> settle) {
    ViewBar found{view, nullptr, std::move(origin), std::move(settle)};
    for (HWND child = ::GetWindow(::GetParent(view), GW_CHILD); child && !found.bar; child = ::GetWindow(child, GW_HWNDNEXT)) {
      RECT r{};
      ::GetClientRect(child, &r);
      if (child == view || r.right <= r.bottom) continue;
      found.bar = child;
      if (!found.Scroll(SB_PAGERIGHT)) found.bar = nullptr;
    }
    return found;
  }

  // Into the track's first block, or the block named.
  void InsertNote(size_t track, int time, int note, int length = 480, POSITION block = nullptr) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_NOTE;
    d.time = time;
    d.bytes[0] = static_cast<BYTE>(note);
    d.bytes[1] = 100;
    d.value = length;
    ASSERT_NE(m_doc->InsertEvent(m_tracks[track], block ? block : m_blocks[track], &d, FALSE, 0), nullptr);
  }
  std::vector<SongNote> Notes(size_t track) {
    std::vector<SongNote> notes;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[track], m_blocks[track]);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[track], m_blocks[track], &p, &d, FALSE))
      if (d.kind == MPEVENT_NOTE) notes.push_back({d.time, d.bytes[0]});
    return notes;
  }
  // The blocks of the song's MIDI tracks in song order, as an editor lists them.
  std::vector<POSITION> MidiBlocks() {
    std::vector<POSITION> blocks;
    POSITION t = m_doc->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(t);
    while (t) {
      const POSITION here = t;
      SongList<CTrack>::GetNext(t);
      TrackData d;
      m_doc->GetTrackData(here, &d);
      if (d.type != TRACK_MIDI) continue;
      for (POSITION b = m_doc->GetFirstBlockPosition(here); b;) {
        blocks.push_back(b);
        BlockData bd;
        if (!m_doc->GetNextBlockData(here, &b, &bd)) break;
      }
    }
    return blocks;
  }
  // Opens the test editor as the song's window plug-in; its frame window, null on failure.
  HWND OpenEditor() {
    const POSITION entry = m_registry->FindByClsid(GuidToString(kEditorDocument).c_str());
    if (!entry) return nullptr;
    const POSITION pos = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
    if (!pos) return nullptr;
    m_instances.push_back(pos);
    return Song().Instances().GetAt(pos)->m_info.window;
  }
  EditorWindows Windows(HWND frame) {
    EditorWindows w{};
    EXPECT_TRUE(m_windows(frame, &w)) << "no editor page in the frame";
    return w;
  }
  // Hands the song's posted notifications to its plug-ins, as the main frame's loop does.
  void Deliver() { m_window.DispatchPosted(); }
  // Lets the toolkit and the posted messages run for a while (paints, deferred passes).
  static void Settle() {
    for (int i = 0; i < 10; ++i) {
      AfxProcessEvents(20);
      AfxPumpPending();
    }
  }
  CPluginManager& Song() { return *m_doc->GetMasterPluginManager(); }

  void* m_module = nullptr;
  EditorWindowsFn m_windows = nullptr;
  EditorBlockListFn m_blockList = nullptr;
  EditorKeyFn m_key = nullptr;
  StandInApp m_app;
  StandInFrame m_window;
  CPluginFrames m_frames;
  CBrevanoDoc* m_doc = nullptr;
  CPluginEnumrater* m_registry = nullptr;
  std::vector<POSITION> m_tracks, m_blocks, m_instances;
};

}  // namespace zep::fwtest
