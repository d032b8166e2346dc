// The arranger in the program's plug-in host: Arrange.so registered by zepregsvr in the test's
// private registry, songs read from csvmidi-made files, and documents connected to the song's
// plug-in manager in the test's own process so that their editor can be read.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/files/SongFile.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/com/storage/Storage.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/style/StyleWriter.h"
#include "testing/ToolCheck.h"

namespace arrangetest {

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : "";
}

inline void Settle() {
  for (int i = 0; i < 4; ++i) {
    AfxProcessEvents(5);
    AfxPumpPending();
  }
}

// Two tracks beside the conductor: a melody on channel 0 and one more on channel 2.
inline const char* kTwoTracks =
    "0, 0, Header, 1, 3, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n1, 7680, End_track\n"
    "2, 0, Start_track\n2, 0, Title_t, \"Melody\"\n2, 0, Note_on_c, 0, 60, 90\n2, 480, Note_off_c, 0, 60, 0\n"
    "2, 7680, End_track\n"
    "3, 0, Start_track\n3, 0, Title_t, \"Other\"\n3, 0, Note_on_c, 2, 48, 90\n3, 480, Note_off_c, 2, 48, 0\n"
    "3, 7680, End_track\n0, 0, End_of_file\n";

class ArrangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a registry of its own the test would clear the user's plug-in registrations.
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr)
        << "ZEP_REGISTRY_DIR is not set: run the arranger's tests through ctest, or point it at a folder of their own";
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey);
    zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() / ("zep_arrange_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    m_song = new CBrevanoDoc;
    m_song->SetMainWindow(&m_window);
    m_window.SetDocument(m_song);
  }
  void TearDown() override {
    for (CArrangeDoc* d : m_docs) Release(d);
    m_docs.clear();
    delete m_song;
    m_song = nullptr;
    SetPluginRegistry(nullptr);
    delete m_registry;
    m_registry = nullptr;
    std::filesystem::remove_all(m_dir);
  }
  void Register() {
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/Arrange.so").c_str()), 0);
    delete m_registry;
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
  }
  // The song read from the MIDI file csvmidi makes of the text.
  void LoadCsv(const std::string& csv) {
    ASSERT_NE(m_song, nullptr) << "no song: the fixture's set-up failed";
    ASSERT_TRUE(zep::testing::HaveCommand("csvmidi")) << "csvmidi (package midicsv) is missing";
    const std::string text = (m_dir / "song.csv").string(), mid = (m_dir / "song.mid").string();
    std::ofstream(text) << csv;
    ASSERT_EQ(std::system(("csvmidi '" + text + "' '" + mid + "'").c_str()), 0);
    SongFileState state;
    ASSERT_TRUE(OpenSongFile(*m_song, mid.c_str(), &state));
    m_song->ClearUndoHistory();
  }
  CPluginManager& Song() { return *m_song->GetMasterPluginManager(); }
  // Two open device ports in the song's output map; the first port's id.
  WORD AddPorts() {
    CMidiPortMap* map = m_song->GetOutputPortMap();
    WORD first = 0;
    for (const char* name : {"Synth A", "Synth B"}) {
      MidiPortData d;
      InitMidiPortData(d);
      d.name = name;
      d.type = PORT_DEVICE;
      d.present = d.open = 1;
      const WORD id = map->AddPort(new CMidiPort(d));
      if (!first) first = id;
    }
    return first;
  }
  std::vector<POSITION> Tracks() {
    std::vector<POSITION> out;
    for (POSITION t = m_song->Tracks().GetHeadPosition(); t;) {
      out.push_back(t);
      SongList<CTrack>::GetNext(t);
    }
    return out;
  }
  // A document of the test's own process, connected to the song's host as the host connects
  // its plug-ins; null when the connection fails.
  CArrangeDoc* Connect(DWORD mode = 1, HRESULT* result = nullptr) {
    IUnknown* unk = nullptr;
    EXPECT_EQ(CreateArrangeDocument(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    IMPClient* client = nullptr;
    unk->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
    IArrangeDoc* face = nullptr;
    unk->QueryInterface(arrange::kIIDArrangeDoc, reinterpret_cast<void**>(&face));
    CArrangeDoc* doc = nullptr;
    face->GetDocument(&doc);
    face->Release();
    unk->Release();
    DWORD flags = mode == 1 ? 0x77 : 0x80;
    const HRESULT hr = client->Connect(Song().HostUnknown(), nullptr, mode, 0, &flags);
    if (result) *result = hr;
    m_flags = flags;
    if (FAILED(hr)) {
      client->Release();
      return nullptr;
    }
    m_docs.push_back(doc);
    return doc;
  }
  void Release(CArrangeDoc* doc) {
    IMPClient* client = nullptr;
    doc->GetIdentity()->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
    client->Disconnect();
    client->Release();  // the query's
    client->Release();  // the test's
  }
  IStream* NewStream() {
    IStream* s = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    return s;
  }
  std::vector<BYTE> Save(CArrangeDoc* doc) {
    IPersistStream* persist = nullptr;
    doc->GetIdentity()->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    IStream* s = NewStream();
    EXPECT_EQ(persist->Save(s, TRUE), S_OK);
    persist->Release();
    std::vector<BYTE> bytes;
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    BYTE buf[4096];
    ULONG n = 0;
    while (SUCCEEDED(s->Read(buf, sizeof buf, &n)) && n) bytes.insert(bytes.end(), buf, buf + n);
    s->Release();
    return bytes;
  }
  HRESULT Load(CArrangeDoc* doc, const std::vector<BYTE>& bytes) {
    IPersistStream* persist = nullptr;
    doc->GetIdentity()->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    IStream* s = NewStream();
    ULONG written = 0;
    if (!bytes.empty()) s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    const HRESULT hr = persist->Load(s);
    s->Release();
    persist->Release();
    return hr;
  }
  // The registered module's own instance opened among the song's plug-ins, as the View menu
  // opens it, with the state given; FALSE when it could not be opened or refused the state.
  bool OpenModuleInstance(const std::vector<BYTE>& state) {
    const POSITION entry = m_registry->FindByClsid(zep::GuidToString(arrange::kArrangeDocument).c_str());
    const POSITION open = entry ? Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, FALSE) : nullptr;
    IPersistStream* persist = nullptr;
    if (!open || FAILED(Song().Instances().GetAt(open)->m_info.client->QueryInterface(
                     IID_IPersistStream, reinterpret_cast<void**>(&persist))))
      return false;
    IStream* s = NewStream();
    ULONG written = 0;
    s->Write(state.data(), static_cast<ULONG>(state.size()), &written);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    const bool loaded = persist->Load(s) == S_OK;
    s->Release();
    persist->Release();
    return loaded;
  }
  // A style with one section of one bar per name: a C arpeggio on source channel 2 (the bass,
  // part 10, table 0) at each beat.
  static arrange::StyleSpec ArpeggioStyle(std::vector<std::string> sections = {"Main A"}) {
    arrange::StyleSpec spec;
    spec.division = 480;
    spec.name = "Test Style";
    for (const std::string& name : sections) {
      arrange::StyleSectionSpec s{name, 1920, {}, {}};
      const BYTE notes[4] = {48, 52, 55, 60};
      for (int i = 0; i < 4; ++i) s.notes.push_back({static_cast<DWORD>(480 * i), 2, notes[i], 100, 240});
      spec.sections.push_back(s);
    }
    spec.tables.push_back({sections, {arrange::OpenTable(2, 10, 0, 0)}});
    return spec;
  }
  std::string WriteFile(const std::string& name, const std::vector<BYTE>& bytes) {
    const std::string path = (m_dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  StandInApp m_app;
  StandInFrame m_window;
  CBrevanoDoc* m_song = nullptr;
  CPluginEnumrater* m_registry = nullptr;
  std::vector<CArrangeDoc*> m_docs;
  DWORD m_flags = 0;
  std::filesystem::path m_dir;
};

}  // namespace arrangetest
