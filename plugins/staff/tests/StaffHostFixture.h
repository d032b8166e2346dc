// What the staff tests share: a private registry, a real song with its plug-in manager, the
// real score-data module registered by the registration tool (the song makes its score data
// from it), and a staff document of this build connected to the song's host.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "framework/doc/Lists.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffSetting.h"

namespace zep::staff::test {

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : "";
}
inline std::string StaffPath() { return BinDir() + "/staff/Staff.so"; }
inline std::string ScorePath() { return BinDir() + "/ScoreData.so"; }

inline int RegSvr(const std::string& flags, const std::string& module) {
  return std::system(("'" + BinDir() + "/zepregsvr' -s " + flags + " '" + module + "'").c_str());
}

// Frees the names a staff information record brings. The record is packed: its names are read
// by value, never through a reference.
inline void FreeStaffInfoNames(STAFFINFORECORD& info) {
  for (size_t i = 0; i < sizeof info.percNames / sizeof info.percNames[0]; ++i) CoTaskMemFree(info.percNames[i]);
  CoTaskMemFree(info.instrumentType);
}

// A staff setting made a drum staff whose group (placed at `position`, its first note the
// primary one) holds `notes` besides what the default map gives it.
inline void AddDrumGroupNotes(CStaffSetting* s, int group, std::initializer_list<int> notes, BYTE position) {
  s->m_byte0 = 2;
  for (int n : notes) {
    s->Note(n)->m_group = static_cast<BYTE>(group);
    s->Group(group)->AddNote(n);
  }
  s->Group(group)->m_position = position;
  s->Group(group)->m_primary = 0;
}

// The reference count an object holds now (taken and given back).
inline ULONG RefCount(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

// A note event of a test song.
struct Note {
  int time;  // song ticks
  int key;
  int gate;
  DWORD channel = 0;
};

class StaffHostTest : public ::testing::Test {
 protected:
  // A score mark written into the block as one edit; the score data owns the copy of `text`.
  void AddScoreMarkTo(POSITION track, POSITION block, SCOREMARKRECORD r, const char* text) {
    if (text) {
      r.text = static_cast<char*>(CoTaskMemAlloc(std::strlen(text) + 1));
      std::strcpy(r.text, text);
    }
    ASSERT_TRUE(m_staff->BeginEdit(u"mark"));
    EXPECT_TRUE(m_staff->AddScoreMark(track, block, r, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey);
    zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    m_doc = new CBrevanoDoc;
    m_doc->SetMainWindow(&m_window);
    m_window.SetDocument(m_doc);
    ASSERT_TRUE(m_doc->CreateDefaultSong());
    POSITION t = m_doc->Tracks().GetHeadPosition();
    m_conductor = t;
    SongList<::CTrack>::GetNext(t);
    while (t && !m_midi2) {
      const POSITION here = t;
      SongList<::CTrack>::GetNext(t);
      TrackData d;
      m_doc->GetTrackData(here, &d);
      if (d.type == TRACK_MIDI) (m_midi ? m_midi2 : m_midi) = here;
    }
    ASSERT_TRUE(m_midi && m_midi2);
    m_conductorBlock = m_doc->GetFirstBlockPosition(m_conductor);
  }
  void TearDown() override {
    if (m_staff) {
      m_staff->Disconnect();
      m_staff->GetIdentity()->Release();
    }
    delete m_doc;
    m_doc = nullptr;
    SetPluginRegistry(nullptr);
    delete m_registry;
  }

  CPluginManager& Song() { return *m_doc->GetMasterPluginManager(); }
  IUnknown* Host() { return Song().HostUnknown(); }
  void Registry() {
    delete m_registry;
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
  }
  void RegisterScoreData() {
    ASSERT_EQ(RegSvr("", ScorePath()), 0);
    Registry();
  }
  // A new staff document holding one reference, not connected.
  CStaffDoc* NewStaff() {
    auto* doc = new CStaffDoc;
    doc->GetIdentity()->AddRef();
    return doc;
  }
  // Connects a staff document of this build (kept until the test ends); the connection's result.
  HRESULT ConnectStaff(IUnknown* host, DWORD* flags) {
    if (!m_staff) m_staff = NewStaff();
    IMPClient* client = nullptr;
    m_staff->GetIdentity()->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
    const HRESULT hr = client->Connect(host, nullptr, 1, 0, flags);
    client->Release();
    return hr;
  }
  POSITION AddBlock(POSITION track, int start, int end) {
    BlockData bd;
    InitBlockData(&bd);
    bd.start = start;
    bd.end = end;
    EXPECT_TRUE(m_doc->BeginUndo("block"));
    const POSITION b = m_doc->InsertBlock(track, &bd, TRUE, 0, nullptr);
    m_doc->EndUndo(TRUE);
    return b;
  }
  // A link block over [start, end) showing the source block of the track, one undo step.
  POSITION AddLink(POSITION track, POSITION source, int start, int end) {
    BlockData bd;
    InitBlockData(&bd);
    bd.type = BLOCK_LINK;
    bd.start = start;
    bd.end = end;
    bd.linkTrack = track;
    bd.linkBlock = source;
    if (!m_doc->BeginUndo("link")) return nullptr;
    const POSITION link = m_doc->InsertBlock(track, &bd, TRUE, 0, nullptr);
    m_doc->EndUndo(TRUE);
    return link;
  }
  void AddNotesTo(POSITION track, POSITION block, const std::vector<Note>& notes) {
    ASSERT_TRUE(m_doc->BeginUndo("notes"));
    for (const Note& n : notes) {
      SongEventData d;
      InitSongEventData(&d);
      d.kind = MPEVENT_NOTE;
      d.time = n.time;
      d.channel = n.channel;
      d.bytes[0] = static_cast<BYTE>(n.key);
      d.bytes[1] = 100;
      d.value = n.gate;
      ASSERT_NE(m_doc->InsertEvent(track, block, &d, FALSE, 0), nullptr);
    }
    m_doc->EndUndo(TRUE);
  }
  // Events other than notes (controller 7 at 90, or a program) put into a block of the first MIDI track at block
  // times, as one undo step.
  void AddEventsAt(POSITION block, const std::vector<std::pair<DWORD, int>>& kindsAndTimes) {
    ASSERT_TRUE(m_doc->BeginUndo("events"));
    for (const auto& [kind, time] : kindsAndTimes) {
      SongEventData d;
      InitSongEventData(&d);
      d.kind = kind;
      d.time = time;
      d.bytes[0] = 7;
      d.bytes[1] = 90;
      EXPECT_NE(m_doc->InsertEvent(m_midi, block, &d, FALSE, 0), nullptr);
    }
    m_doc->EndUndo(TRUE);
  }
  // The conductor track's own signature events go, so that a case starts from none.
  void ClearConductor() {
    ASSERT_TRUE(m_doc->BeginUndo("clear"));
    for (POSITION p = m_doc->GetFirstEventPosition(m_conductor, m_conductorBlock); p;) {
      const POSITION here = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_conductor, m_conductorBlock, &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_META && d.data && (d.data[0] == 0x58 || d.data[0] == 0x59))
        m_doc->DeleteEvent(m_conductor, m_conductorBlock, here, FALSE);
    }
    m_doc->EndUndo(TRUE);
  }
  // The track played transposed by semitones, its transposition switched on or off, in one step.
  void SetTransposition(POSITION track, int semitones, DWORD on) {
    TrackData d;
    m_doc->GetTrackData(track, &d);
    d.transpose = semitones;
    d.transposeOn = on;
    ASSERT_TRUE(m_doc->BeginUndo("transpose"));
    m_doc->SetTrackData(track, &d, TRUE);
    m_doc->EndUndo(TRUE);
  }
  POSITION AddMeta(int time, std::initializer_list<BYTE> bytes) {
    BYTE buf[16];
    DWORD n = 0;
    for (BYTE b : bytes) buf[n++] = b;
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_META;
    d.time = time;
    d.size = n;
    d.data = buf;
    EXPECT_TRUE(m_doc->BeginUndo("meta"));
    const POSITION e = m_doc->InsertEvent(m_conductor, m_conductorBlock, &d, FALSE, 0);
    m_doc->EndUndo(TRUE);
    return e;
  }

  // Every event of a block in its order, with its handle.
  static void ForEachBlockEvent(CStaffDoc* doc, POSITION track, POSITION block,
                                const std::function<void(POSITION, const tagMPEVENT&)>& visit) {
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = doc->GetFirstEventEx(track, block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? doc->GetNextEventEx(track, block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      visit(event, e);
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  // Every score mark of a track in the score data's order: its entry, its record (the record's
  // text freed after the visit) and its song time.
  static void ForEachScoreMark(CStaffDoc* doc, POSITION track,
                               const std::function<void(int, const SCOREMARKRECORD&, int)>& visit) {
    POSITION p = nullptr;
    if (!doc->GetScoreMarkList(track, &p)) return;
    for (int guard = 0; p && guard < 100; ++guard) {
      int entry = -1, groupTime = 0;
      if (doc->FindScoreMark(track, p, &entry) && entry >= 0) {
        SCOREMARKRECORD r{};
        if (doc->GetScoreMark(entry, 0, &r) && doc->GetScoreBlockTime(entry, &groupTime))
          visit(entry, r, groupTime + r.time);
        CoTaskMemFree(r.text);
      }
      if (!doc->NextScoreMark(track, &p)) break;
    }
  }
  // The note events of a block: time (plus `offset`) and key, in the block's order.
  std::vector<std::pair<int, int>> BlockNotes(CStaffDoc* doc, POSITION track, POSITION block, int offset) {
    std::vector<std::pair<int, int>> notes;
    ForEachBlockEvent(doc, track, block, [&](POSITION, const tagMPEVENT& e) {
      if (e.kind == MPEVENT_NOTE) notes.push_back({static_cast<int>(e.time) + offset, e.bytes[0]});
    });
    return notes;
  }
  // The same as key and channel.
  std::vector<std::pair<int, int>> BlockNoteChannels(CStaffDoc* doc, POSITION track, POSITION block) {
    std::vector<std::pair<int, int>> notes;
    ForEachBlockEvent(doc, track, block, [&](POSITION, const tagMPEVENT& e) {
      if (e.kind == MPEVENT_NOTE) notes.push_back({e.bytes[0], static_cast<int>(e.channel)});
    });
    return notes;
  }

  StandInApp m_app;
  StandInFrame m_window;
  CBrevanoDoc* m_doc = nullptr;
  CPluginEnumrater* m_registry = nullptr;
  CStaffDoc* m_staff = nullptr;
  POSITION m_conductor = nullptr, m_conductorBlock = nullptr, m_midi = nullptr, m_midi2 = nullptr;
};

// The module loaded as the host loads it (its fonts added while it is), the score data
// registered, and a staff document connected to the song.
class ConnectedStaffTest : public StaffHostTest {
 protected:
  void SetUp() override {
    StaffHostTest::SetUp();
    if (HasFatalFailure()) return;
    m_module = dlopen(StaffPath().c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    RegisterScoreData();
    DWORD flags = 0;
    ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
    ASSERT_TRUE(m_staff->GetTimeValue(2, &m_q));
  }
  // Called by the test's own TearDown once its objects of the module are gone.
  void TearDown() override {
    if (m_staff) m_staff->Disconnect();
    StaffHostTest::TearDown();
    if (m_module) dlclose(m_module);
    m_module = nullptr;
  }
  // One score item of a block made of `notes` (song ticks), as the staff window's Change to
  // Score makes it; `lineCode` links them as one tuplet.
  void AddItemTo(POSITION track, POSITION block, const std::vector<Note>& notes, BYTE lineCode = 0) {
    ASSERT_TRUE(m_staff->BeginEdit(u"score notes"));
    ASSERT_TRUE(m_staff->BeginScoreEdit());
    for (const Note& n : notes) {
      NOTEDATA d{};
      d.time = n.time;
      d.note = static_cast<BYTE>(n.key);
      d.velocity = 100;
      d.length = static_cast<DWORD>(n.gate);
      d.channel = n.channel;
      EXPECT_TRUE(m_staff->AddScoreEditTarget(track, block, nullptr, 0, 0, d));
    }
    EXPECT_TRUE(m_staff->MakeScoreNotes(track, block, lineCode, 0));
    EXPECT_TRUE(m_staff->EndScoreEdit());
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  void* m_module = nullptr;
  int m_q = 480;
};

}  // namespace zep::staff::test
