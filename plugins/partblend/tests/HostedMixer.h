// The mixer module inside the program's plug-in host: registered by zepregsvr in the test's
// private registry, opened on a song read from a csvmidi-made MIDI file. Documents connected
// by a test itself get a site that logs every request instead of playing it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/tests/support/MessageBoxes.h"
#include "main/files/SongFile.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "platform/com/Object.h"
#include "platform/com/Register.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"
#include "testing/ToolCheck.h"

namespace zep::partblendtest {

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : "";
}

// A task-memory wide copy, as the window side hands texts to the document.
inline WCHAR* TaskText(const char* text) {
  const std::u16string wide = CString(text).ToWide();
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return out;
}

inline void Settle() {
  for (int i = 0; i < 6; ++i) {
    AfxProcessEvents(10);
    AfxPumpPending();
  }
}

// One request the mixer made of its site, with a system-exclusive message's bytes kept.
struct Request {
  DWORD kind, port, channel, flags;
  BYTE d1, d2, d3;
  std::vector<BYTE> data;
  int64_t at;  // steady clock, microseconds
};

class LoggingSite : public com::Implements<IMPClientSite> {
 public:
  STDMETHODIMP Request(const tagMPEVENT* e, DWORD what) override {
    partblendtest::Request r{e->kind, e->port, e->channel, what, 0, 0, 0, {}, Now()};
    if (e->kind == MPEVENT_SYSEX) {
      if (e->data) r.data.assign(e->data, e->data + e->length);
    } else {
      r.d1 = e->bytes[0];
      r.d2 = e->bytes[1];
      r.d3 = e->bytes[2];
    }
    m_log.push_back(r);
    return S_OK;
  }
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::vector<partblendtest::Request> m_log;
};

class HostedMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kPluginsKey);
    com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE");
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/PartBlend.so").c_str()), 0);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() / ("zep_partblend_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    m_data = m_dir / "data" / "VELTRA" / "MERLUNE Common" / "PartBlender";
    SetPluginFrame(&m_frames);
    m_doc = new CBrevanoDoc;
    m_doc->SetMainWindow(&m_window);
    m_window.SetDocument(m_doc);
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
    m_site = new LoggingSite;
    m_site->AddRef();
    fwtest::RecordedBoxes().clear();
    AfxSetMessageBoxHook(&fwtest::RecordBox);
  }
  void TearDown() override {
    for (IMPClient* c : m_clients) {
      c->Disconnect();
      c->Release();
    }
    m_clients.clear();
    if (m_site) m_site->Release();
    m_site = nullptr;
    AfxSetMessageBoxHook(nullptr);
    delete m_doc;
    m_doc = nullptr;
    SetPluginRegistry(nullptr);
    delete m_registry;
    SetPluginFrame(nullptr);
    std::filesystem::remove_all(m_dir);
  }

  // The song read from a MIDI file that csvmidi made of the text; FALSE without csvmidi.
  bool LoadCsv(const std::string& csv) {
    if (!testing::HaveCommand("csvmidi")) return false;
    const std::string text = (m_dir / "song.csv").string(), mid = (m_dir / "song.mid").string();
    std::ofstream(text) << csv;
    if (std::system(("csvmidi '" + text + "' '" + mid + "'").c_str()) != 0) return false;
    SongFileState state;
    if (!OpenSongFile(*m_doc, mid.c_str(), &state)) return false;
    m_doc->ClearUndoHistory();
    return true;
  }
  // Open device ports of the song, in order; their identifiers.
  std::vector<DWORD> AddPorts(std::initializer_list<const char*> names) {
    std::vector<DWORD> ids;
    if (!m_doc->GetOutputPortMap()) m_doc->CreateOutputPortMap();
    CMidiPortMap* map = m_doc->GetOutputPortMap();
    map->DeleteAll();
    for (const char* name : names) {
      MidiPortData d;
      InitMidiPortData(d);
      d.type = PORT_DEVICE;
      d.name = name;
      d.present = d.open = 1;
      ids.push_back(map->AddPort(new CMidiPort(d)));
    }
    return ids;
  }
  // Track `index` (the conductor is 0) set through the host: port, channel and flags.
  void SetTrack(int index, DWORD port, DWORD channel, DWORD flags = 0) {
    IMPEventList* list = Song().EventList();
    MPOBJECTID ids{};
    _MPTRACKINFO t{};
    POSITION next = nullptr;
    ASSERT_EQ(list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, 0x1F), S_OK);
    for (int i = 0; i < index; ++i) {
      CoTaskMemFree(t.name);
      ASSERT_EQ(list->GetNext(&ids, MPLEVEL_TRACK, &t, &next, 0x1F), S_OK);
    }
    CoTaskMemFree(t.name);
    t.name = nullptr;
    t.port = port;
    t.channel = channel;
    t.flags = flags;
    ASSERT_EQ(list->BeginEdit(1, u"Set"), S_OK);
    EXPECT_EQ(list->Set(&ids, MPLEVEL_TRACK, &t, 0x10 | 0x20 | 0x1000 | 0x2000), S_OK);
    list->EndEdit(1);
    m_doc->ClearUndoHistory();
  }
  // The flags of track `index`.
  DWORD TrackFlags(int index) {
    IMPEventList* list = Song().EventList();
    MPOBJECTID ids{};
    _MPTRACKINFO t{};
    POSITION next = nullptr;
    list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, 0x1F);
    for (int i = 0; i < index; ++i) {
      CoTaskMemFree(t.name);
      list->GetNext(&ids, MPLEVEL_TRACK, &t, &next, 0x1F);
    }
    CoTaskMemFree(t.name);
    return t.flags & 3;
  }
  // A mixer document connected to the song's host with the logging site; its window side's
  // interface (the fixture disconnects and releases it).
  IPartBlendDoc* Connect(DWORD occasions = 0x77, IMPClientSite* site = nullptr) {
    IMPClient* client = nullptr;
    if (FAILED(CoCreateInstance(CLSID_PartBlendDoc, nullptr, 1, IID_IMPClient, reinterpret_cast<void**>(&client))))
      return nullptr;
    m_clients.push_back(client);
    m_occasions = occasions;
    if (FAILED(client->Connect(Song().HostUnknown(), site ? site : m_site, 1, 0, &m_occasions))) return nullptr;
    IPartBlendDoc* mixer = nullptr;
    client->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&mixer));
    if (mixer) mixer->Release();  // the client holds it
    return mixer;
  }
  // Drops a document connected by Connect.
  void Drop(IPartBlendDoc* mixer) {
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
      IPartBlendDoc* m = nullptr;
      (*it)->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&m));
      if (m) m->Release();
      if (m != mixer) continue;
      (*it)->Disconnect();
      (*it)->Release();
      m_clients.erase(it);
      return;
    }
  }
  // One track of the song as the mixer left it: its order number, port, channel, and per
  // block the name, start and the events (kind, channel, song tick, first two data bytes).
  struct SongEventRow {
    DWORD kind;
    int tick;
    BYTE d1, d2;
  };
  struct SongBlockRow {
    std::string name;
    int start;
    std::vector<SongEventRow> events;
  };
  struct SongTrackRow {
    DWORD number, port, channel;
    std::vector<SongBlockRow> blocks;
  };
  std::vector<SongTrackRow> SongTracks() {
    std::vector<SongTrackRow> rows;
    for (POSITION t = m_doc->Tracks().GetHeadPosition(); t;) {
      const POSITION track = t;
      const CTrack* data = SongList<CTrack>::GetNext(t);
      SongTrackRow row{data->m_data.number, data->m_data.port, data->m_data.channel, {}};
      POSITION b = m_doc->GetFirstBlockPosition(track);
      BlockData bd;
      for (POSITION here = b; here && m_doc->GetNextBlockData(track, &b, &bd); here = b) {
        SongBlockRow block{bd.name, bd.start, {}};
        POSITION e = m_doc->GetFirstEventPosition(track, here);
        SongEventData d;
        while (e && m_doc->GetNextEvent(track, here, &e, &d, TRUE))
          block.events.push_back({d.kind, d.time, d.bytes[0], d.bytes[1]});
        row.blocks.push_back(block);
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::string UndoName() {
    std::string name;
    m_doc->GetUndoName(&name);
    return name;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  CPluginManager& Song() { return *m_doc->GetMasterPluginManager(); }

  LoggingSite* m_site = nullptr;
  DWORD m_occasions = 0;
  std::vector<IMPClient*> m_clients;
  StandInApp m_app;
  StandInFrame m_window;
  CPluginFrames m_frames;
  CBrevanoDoc* m_doc = nullptr;
  CPluginEnumrater* m_registry = nullptr;
  std::filesystem::path m_dir, m_data;
};

}  // namespace zep::partblendtest
