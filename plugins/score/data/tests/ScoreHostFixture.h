// What the score-data tests share: a private registry, a real song with its plug-in manager,
// the real module registered by the registration tool, and a score object of this build
// connected to the song's host.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/Register.h"
#include "plugins/score/data/ScoreDoc.h"
#include "testing/FaultyEventList.h"

namespace zep::score::test {

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : "";
}
inline std::string ModulePath() { return BinDir() + "/ScoreData.so"; }

// Runs the registration tool on the module; its exit status.
inline int RegSvr(const std::string& flags) {
  const std::string cmd = "'" + BinDir() + "/zepregsvr' -s " + flags + " '" + ModulePath() + "'";
  return std::system(cmd.c_str());
}

// Holds one reference to an object for the length of a test.
template <class T>
class Ref {
 public:
  explicit Ref(T* p = nullptr) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ~Ref() {
    if (m_p) m_p->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* operator->() const { return m_p; }
  T* get() const { return m_p; }
  void** out() { return reinterpret_cast<void**>(&m_p); }

 private:
  T* m_p;
};

// A score object of this build with its one reference; disconnected before it is let go (the
// host's notification point holds it while it is connected).
class Connection {
 public:
  explicit Connection(CScoreDoc* score) : m_p(score) {}
  ~Connection() {
    m_p->Disconnect();
    m_p->Release();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  CScoreDoc* operator->() const { return m_p; }
  CScoreDoc* get() const { return m_p; }

 private:
  CScoreDoc* m_p;
};

using zep::testing::FaultyEventList;
using zep::testing::FaultyHost;

class ScoreHostTest : public ::testing::Test {
 protected:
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
    ASSERT_NE(m_conductorBlock, nullptr);
  }
  void TearDown() override {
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
  // A block of a MIDI track, inserted as one undo step.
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
  // A meta event in the conductor track's block (times relative to the block).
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
  // A score object of this build connected to the song's host (or the given one), with one
  // reference.
  CScoreDoc* Connected(IUnknown* host = nullptr) {
    auto* score = new CScoreDoc;
    score->AddRef();
    DWORD flags = 0;
    EXPECT_EQ(score->Connect(host ? host : Host(), nullptr, 1, 0, &flags), S_OK);
    return score;
  }

  StandInApp m_app;
  StandInFrame m_window;
  CBrevanoDoc* m_doc = nullptr;
  CPluginEnumrater* m_registry = nullptr;
  POSITION m_conductor = nullptr, m_conductorBlock = nullptr, m_midi = nullptr, m_midi2 = nullptr;
};

}  // namespace zep::score::test
