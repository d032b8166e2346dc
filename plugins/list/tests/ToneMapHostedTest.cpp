// The list's own tone map, kept when its host names no tone generators: the dialog that assigns
// the data-entry database's models to the song's port channels, and TGMap.stg in the settings
// folder as another reader of compound files lists it.
#include <filesystem>
#include <fstream>

#include "main/song/PortMap.h"
#include "main/song/TaskMemory.h"
#include "plugins/list/ToneMap.h"
#include "framework/ui/ToneLines.h"
#include "plugins/list/tests/HostedList.h"
#include "framework/ui/IndexedStreams.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/win32/CodePage.h"

namespace zep::listtest {
namespace {

const char* kSongCsv =
    "0, 0, Header, 1, 2, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Note_on_c, 0, 60, 90\n2, 480, Note_off_c, 0, 60, 0\n2, 480, End_track\n"
    "0, 0, End_of_file\n";

const char* kModels = "Software\\Veltra\\CustomDB\\{5B0E3A51-7C21-4F0B-9E55-2A61C3D4E701}\\";
const GUID kModelA{0x7E570001, 1, 0, {}}, kModelB{0x7E570003, 0, 0, {}};

// The program's host without its second services face: a host that names no ports' tone
// generators itself. Its port list can carry one more port whose identifier shares its low 16
// bits with the first port's.
class PlainHost final : public IUnknown {
 public:
  explicit PlainHost(IUnknown* inner) : m_inner(inner) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) *ppv = static_cast<IUnknown*>(this);
    else if (riid == IID_IMPClientServices2) return E_NOINTERFACE;
    else if (riid == IID_IMPClientServices) *ppv = static_cast<IMPClientServices*>(&m_services);
    else return m_inner->QueryInterface(riid, ppv);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
  bool m_farPort = false;

 private:
  class Services final : public IMPClientServices {
   public:
    explicit Services(PlainHost* host) : m_host(host) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return m_host->QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_host->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_host->Release(); }
    STDMETHODIMP GetPortList(BOOL songPorts, MPPORTLIST* out) override {
      const HRESULT hr = Inner()->GetPortList(songPorts, out);
      if (FAILED(hr) || !m_host->m_farPort || out->count == 0) return hr;
      auto* more = static_cast<MPPORTINFO*>(CoTaskMemAlloc((out->count + 1) * sizeof(MPPORTINFO)));
      std::memcpy(more, out->entries, out->count * sizeof(MPPORTINFO));
      more[out->count] = MPPORTINFO{out->entries[0].port + 0x10000, GUID_NULL, AnsiToTaskWide("Far Port")};
      CoTaskMemFree(out->entries);
      out->entries = more;
      ++out->count;
      return hr;
    }
    STDMETHODIMP RegisterPort(int* id, GUID* owner, WCHAR** name) override {
      return Inner()->RegisterPort(id, owner, name);
    }
    STDMETHODIMP RemovePort(int id) override { return Inner()->RemovePort(id); }
    STDMETHODIMP Reserved6() override { return E_NOTIMPL; }

   private:
    IMPClientServices* Inner() {
      IMPClientServices* s = nullptr;
      m_host->m_inner->QueryInterface(IID_IMPClientServices, reinterpret_cast<void**>(&s));
      s->Release();  // the host lives as long as the song
      return s;
    }
    PlainHost* m_host;
  };
  IUnknown* m_inner;
  Services m_services{this};
  ULONG m_refs = 1;
};

std::string GuidText(const GUID& g) {
  OLECHAR text[40];
  StringFromGUID2(g, text, 40);
  return zep::FromUtf16(text);
}

// The list on a song with two MIDI output ports, its database EntryBank with two models.
class ListOwnToneMap : public HostedList {
 protected:
  void RegisterMore() override {
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/EntryBank.so").c_str()), 0);
    ASSERT_EQ(com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, "Software\\Veltra\\CustomDB");
    com::SetStringValue(HKEY_LOCAL_MACHINE, (std::string(kModels) + "Module A").c_str(), "DeviceID",
                        GuidText(kModelA).c_str());
    com::SetStringValue(HKEY_LOCAL_MACHINE, (std::string(kModels) + "Module B").c_str(), "DeviceID",
                        GuidText(kModelB).c_str());
  }
  void SetUp() override {
    HostedList::SetUp();
    const char* before = std::getenv("XDG_DATA_HOME");
    m_hadData = before != nullptr;
    if (before) m_keptData = before;
    m_data = m_dir / "data";
    setenv("XDG_DATA_HOME", m_data.c_str(), 1);
    m_file = m_data / "VELTRA" / "MERLUNE Common" / "List" / "TGMap.stg";
    std::filesystem::create_directories(m_file.parent_path());
  }
  void TearDown() override {
    HostedList::TearDown();
    if (m_hadData) setenv("XDG_DATA_HOME", m_keptData.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  // The song with its ports; false (the test failed or was skipped) without csvmidi.
  bool LoadSong() {
    bool loaded = LoadCsv(kSongCsv);
    [&] { ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)"); }();
    if (!loaded) return false;
    m_doc->CreateOutputPortMap();
    CMidiPortMap* map = m_doc->GetOutputPortMap();
    map->DeleteAll();
    for (const char* name : {"Port A", "Port B"}) {
      MidiPortData d;
      InitMidiPortData(d);
      d.name = name;
      d.present = d.open = 1;
      map->AddPort(new CMidiPort(d));
    }
    SelectBlockOf(1);
    return true;
  }
  // The list opened and connected again through the plain host.
  HWND OpenOnPlainHost() {
    if (!m_host) m_host = std::make_unique<PlainHost>(Song().HostUnknown());
    m_host->m_farPort = m_farPort;
    const HWND frame = Open(kListDocument);
    if (!frame) return nullptr;
    const POSITION pos = Song().Instances().GetHeadPosition();
    CPluginTable* instance = Song().Instances().GetAt(pos);
    instance->m_info.client->Disconnect();
    DWORD occasions = 0;
    if (FAILED(instance->m_info.client->Connect(m_host.get(), instance->Site(), 1, 0, &occasions))) return nullptr;
    Settle();
    return frame;
  }
  void CloseAll() {
    while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
    Settle();
  }
  // The tone map dialog run with what the test does in it.
  void RunDialog(HWND frame, UINT answer, std::function<void(HWND)> inside) {
    m_dialogs.clear();
    m_answer = answer;
    m_whileOpen = std::move(inside);
    Command(m_list, frame, list::kCmdToneMap);
    m_whileOpen = nullptr;
    m_answer = IDOK;
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0], "Tone Generator Setting");
  }
  // TGMap.stg's streams as olefile lists them: each stream's path, port name and records, a
  // record by its first word in hex ("0" for none).
  std::string Listed() {
    const std::string out = zep::testing::CommandOutput(
        "/usr/bin/python3 -c \"import olefile,struct,sys\no=olefile.OleFileIO(sys.argv[1])\n"
        "for e in sorted(o.listdir()):\n  d=o.openstream(e).read();n=d[0];c=struct.unpack('<H',d[1+n:3+n])[0]\n"
        "  r=[format(struct.unpack('<I',d[3+n+16*i:7+n+16*i])[0],'x') for i in range(c)]\n"
        "  print('/'.join(e),d[1:1+n].decode(),c,','.join(r[:3]))\" '" + m_file.string() + "' 2>&1");
    return out;
  }
  static CListBox* Box(HWND dialog, UINT list) {
    return dynamic_cast<CListBox*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, static_cast<int>(list))));
  }
  static void Select(HWND dialog, UINT list, std::vector<int> items) {
    CListBox* box = Box(dialog, list);
    ASSERT_NE(box, nullptr);
    if (list == 7053) {
      box->SetCurSel(items.empty() ? -1 : items[0]);
    } else {
      for (int i = 0; i < box->GetCount(); ++i) box->SetSel(i, FALSE);
      for (int i : items) box->SetSel(i, TRUE);
    }
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box->m_hWnd));
  }
  static int Chosen(HWND dialog) { return Box(dialog, 7053) ? Box(dialog, 7053)->GetCurSel() : -2; }
  static std::string Text(HWND dialog, UINT list, int item) {
    CString text;
    if (CListBox* box = Box(dialog, list); box && item >= 0 && item < box->GetCount()) box->GetText(item, text);
    return static_cast<LPCSTR>(text);
  }
  static int Count(HWND dialog, UINT list) { return Box(dialog, list) ? Box(dialog, list)->GetCount() : -1; }

 public:
  // A tone map file written as the list writes it, with the entries' streams at the indexes given.
  void WriteToneMap(const std::vector<std::pair<int, list::CToneMapEntry*>>& streams) {
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(zep::ToUtf16(m_file.string()).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                               &root), S_OK);
    IStorage* part = nullptr;
    ASSERT_EQ(root->CreateStorage(u"Tone Map", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &part), S_OK);
    for (const auto& [index, entry] : streams) EXPECT_TRUE(SaveToIndexedStream(part, index, *entry));
    part->Release();
    root->Commit(0);
    root->Release();
  }
 protected:
  std::string FileBytes() {
    std::ifstream in(m_file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 public:
  std::filesystem::path m_file;

 protected:
  // Made with the song; it outlives the song's plug-ins.
  std::unique_ptr<PlainHost> m_host;
  bool m_farPort = false;
  std::filesystem::path m_data;
  std::string m_keptData;
  bool m_hadData = false;
};

// In the program the host names the tone generators: the command is off and no file is written.
TEST_F(ListOwnToneMap, WithTheProgramsHostTheToneMapIsTheHosts) {
  if (!LoadSong()) return;
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(Enabled(m_list, frame, list::kCmdToneMap));
  CloseAll();
  EXPECT_FALSE(std::filesystem::exists(m_file));
}

// Without a file the map is the song's ports with nothing assigned. Two channels that differ show
// no tone generator; choosing one sets both; OK keeps it, and closing writes one stream per port.
TEST_F(ListOwnToneMap, TheDialogAssignsToneGeneratorsAndClosingWritesTheMap) {
  if (!LoadSong()) return;
  const HWND frame = OpenOnPlainHost();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(Enabled(m_list, frame, list::kCmdToneMap));
  RunDialog(frame, IDOK, [&](HWND d) {
    ASSERT_EQ(Count(d, 7033), 32);
    EXPECT_EQ(Text(d, 7033, 0), "Port A : Ch 1");
    EXPECT_EQ(Text(d, 7033, 31), "Port B : Ch 16");
    ASSERT_EQ(Count(d, 7053), 2);
    int a = -1, b = -1;
    for (int i = 0; i < 2; ++i) {
      if (Text(d, 7053, i) == "Module A") a = i;
      if (Text(d, 7053, i) == "Module B") b = i;
    }
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Select(d, 7033, {0});
    EXPECT_EQ(Chosen(d), -1) << "nothing assigned yet";
    Select(d, 7053, {a});
    Select(d, 7033, {1});
    Select(d, 7053, {b});
    Select(d, 7033, {0, 1});
    EXPECT_EQ(Chosen(d), -1) << "two channels that differ";
    Select(d, 7053, {b});
    // Each selected channel is joined to the chosen tone generator across the gap, as painted.
    CWnd* dialog = CWnd::FromHandle(d);
    const CRect ports = DialogChildRect(dialog, *Box(d, 7033)), models = DialogChildRect(dialog, *Box(d, 7053));
    const std::vector<ToneLine> lines = ToneLines(dialog, {Box(d, 7033)}, *Box(d, 7053), Chosen(d), 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points[0].x, ports.right + 1);
    EXPECT_EQ(lines[0].points[3].x, models.left - 1);
    Settle();
    const CWindowImage shot = AfxGrabWindow(d);
    ASSERT_FALSE(shot.IsNull());
    CRect client, window;
    ::GetClientRect(d, &client);
    ::GetWindowRect(d, &window);
    POINT origin{0, 0};
    ::ClientToScreen(d, &origin);
    // A point of the client area in the picture (which holds the frame too).
    auto black = [&](POINT p) {
      const int x = static_cast<int>((p.x + origin.x - window.left) * shot.scale);
      const int y = static_cast<int>((p.y + origin.y - window.top) * shot.scale);
      return x >= 0 && y >= 0 && x < shot.width && y < shot.height && (shot.Pixel(x, y) & 0xFFFFFF) == 0;
    };
    for (const ToneLine& line : lines) {
      EXPECT_TRUE(black({(line.points[0].x + line.points[1].x) / 2, line.points[0].y})) << "the channel's arm";
      EXPECT_TRUE(black({line.points[1].x, (line.points[1].y + line.points[2].y) / 2})) << "along the gap";
      EXPECT_TRUE(black({(line.points[2].x + line.points[3].x) / 2, line.points[3].y})) << "the generator's arm";
    }
    EXPECT_FALSE(black({lines[0].points[1].x, std::min(ports.top, models.top) + 1})) << "nothing above the lines";
    std::filesystem::create_directories(BinDir() + "/../screenshots/list");
    shot.SavePng(BinDir() + "/../screenshots/list/tonemap-en.png");
    Select(d, 7033, {0});
    EXPECT_EQ(Chosen(d), b) << "choosing set both";
    Select(d, 7033, {17});
    Select(d, 7053, {a});
  });
  // Cancel changes nothing.
  RunDialog(frame, IDCANCEL, [&](HWND d) {
    Select(d, 7033, {0, 17});
    Select(d, 7053, {0});
  });
  RunDialog(frame, IDCANCEL, [&](HWND d) {
    Select(d, 7033, {0});
    EXPECT_EQ(Text(d, 7053, Chosen(d)), "Module B");
  });
  CloseAll();
  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  EXPECT_EQ(Listed(), "Tone Map/0 Port A 16 7e570003,7e570003,0\nTone Map/1 Port B 16 0,7e570001,0\n");
}

// A read map waits for the song's ports: until a ports notification the list knows no port; then
// each port takes its entry's records, a later entry for the same name winning.
TEST_F(ListOwnToneMap, AReadMapReachesThePortsAtTheNextPortsNotification) {
  if (!LoadSong()) return;
  list::CToneMapEntry first, second;
  first.m_port = "port a";  // names match ignoring case
  first.m_records = {{kModelA.Data1, 0, 0, 0}};
  second.m_port = "Port A";
  second.m_records = {{kModelB.Data1, kModelB.Data2, 0, 0}};
  WriteToneMap({{0, &first}, {1, &second}});
  const HWND frame = OpenOnPlainHost();
  ASSERT_NE(frame, nullptr);
  RunDialog(frame, IDCANCEL, [&](HWND d) { EXPECT_EQ(Count(d, 7033), 0); });
  // The song's ports as they were, told again.
  m_doc->BindInstrumentPorts();
  Deliver();
  RunDialog(frame, IDCANCEL, [&](HWND d) {
    ASSERT_EQ(Count(d, 7033), 32);
    Select(d, 7033, {0});
    ASSERT_GE(Chosen(d), 0);
    EXPECT_EQ(Text(d, 7053, Chosen(d)), "Module B");
  });
}

// A file that cannot be read is left as it is until the map changes; a stream missing among the
// counted ones fails the read; a save that cannot be completed keeps the old file.
TEST_F(ListOwnToneMap, ABadFileIsKeptAndAFailedSaveKeepsTheOldOne) {
  list::CToneMapEntry entry;
  entry.m_port = "Port A";
  entry.m_records = {{kModelA.Data1, kModelA.Data2, 0, 0}};
  struct Case {
    const char* what;
    std::function<void(ListOwnToneMap*)> write;
    bool change;        // OK in the dialog
    bool blockSave;     // the new file cannot be made beside the old one
    bool kept;          // the file's bytes are unchanged after closing
  };
  const Case cases[] = {
      {"not a compound file", [](ListOwnToneMap* t) { std::ofstream(t->m_file, std::ios::binary) << "damaged"; }, false,
       false, true},
      {"not a compound file, then changed",
       [](ListOwnToneMap* t) { std::ofstream(t->m_file, std::ios::binary) << "damaged"; }, true, false, false},
      {"streams 0 and 2", [&](ListOwnToneMap* t) { t->WriteToneMap({{0, &entry}, {2, &entry}}); }, false, false, true},
      {"a read file, the save blocked", [&](ListOwnToneMap* t) { t->WriteToneMap({{0, &entry}}); }, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!LoadSong()) return;
    std::filesystem::remove_all(m_file.string() + ".new");
    c.write(this);
    if (c.blockSave) std::filesystem::create_directories(m_file.string() + ".new");
    const std::string before = FileBytes();
    const HWND frame = OpenOnPlainHost();
    ASSERT_NE(frame, nullptr);
    RunDialog(frame, c.change ? IDOK : IDCANCEL, [&](HWND d) {
      // A file that failed to load leaves the map of the song's ports.
      if (!c.blockSave) {
        EXPECT_EQ(Count(d, 7033), 32);
      }
    });
    CloseAll();
    EXPECT_EQ(FileBytes() == before, c.kept);
    if (!c.kept) {
      ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
      EXPECT_EQ(Listed(), "Tone Map/0 Port A 16 0,0,0\nTone Map/1 Port B 16 0,0,0\n");
    }
    std::filesystem::remove_all(m_file.string() + ".new");
  }
}

// Two ports whose identifiers share their low 16 bits keep their own channels through OK.
TEST_F(ListOwnToneMap, PortsWhoseIdentifiersShareTheirLowBitsStayApart) {
  if (!LoadSong()) return;
  m_farPort = true;
  const HWND frame = OpenOnPlainHost();
  ASSERT_NE(frame, nullptr);
  RunDialog(frame, IDOK, [&](HWND d) {
    ASSERT_EQ(Count(d, 7033), 48);
    // By identifier: Port A (1), Port B (2), Far Port (0x10001).
    EXPECT_EQ(Text(d, 7033, 32), "Far Port : Ch 1");
    int a = -1, b = -1;
    for (int i = 0; i < Count(d, 7053); ++i) {
      if (Text(d, 7053, i) == "Module A") a = i;
      if (Text(d, 7053, i) == "Module B") b = i;
    }
    Select(d, 7033, {0});
    Select(d, 7053, {a});
    Select(d, 7033, {32});
    Select(d, 7053, {b});
  });
  CloseAll();
  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  EXPECT_EQ(Listed(),
            "Tone Map/0 Port A 16 7e570001,0,0\nTone Map/1 Port B 16 0,0,0\nTone Map/2 Far Port 16 7e570003,0,0\n");
}

// The list run from a folder of its own that ships a tone map beside the module.
class ListShippedToneMap : public ListOwnToneMap {
 protected:
  void SetUp() override {
    m_keptBin = BinDir();
    m_bin = std::filesystem::temp_directory_path() / ("zep_list_bin_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_bin);
    std::filesystem::create_directories(m_bin);
    // The module itself is copied: its folder is where it was loaded from.
    std::filesystem::copy_file(m_keptBin + "/List.so", m_bin / "List.so");
    for (const char* name : {"CondList.so", "EntryBank.so", "zepregsvr"})
      std::filesystem::create_symlink(m_keptBin + "/" + name, m_bin / name);
    setenv("ZEP_BIN_DIR", m_bin.c_str(), 1);
    ListOwnToneMap::SetUp();
  }
  void TearDown() override {
    ListOwnToneMap::TearDown();
    setenv("ZEP_BIN_DIR", m_keptBin.c_str(), 1);
    std::filesystem::remove_all(m_bin);
  }
  std::filesystem::path m_bin;
  std::string m_keptBin;
};

// Without a copy in the settings folder the module folder's map is read; a settings copy wins
// over it. Closing writes the settings copy and leaves the shipped one as it was.
TEST_F(ListShippedToneMap, TheModuleFoldersMapIsReadWhenTheSettingsHoldNone) {
  list::CToneMapEntry shipped, own;
  shipped.m_port = own.m_port = "Port A";
  shipped.m_records = {{kModelA.Data1, kModelA.Data2, 0, 0}};
  own.m_records = {{kModelB.Data1, kModelB.Data2, 0, 0}};
  const std::filesystem::path settings = m_file;
  struct Case {
    const char* what;
    bool settingsCopy;
    const char* chosen;  // the tone generator of Port A's first channel
    const char* saved;   // the settings copy after closing: the map as read
  };
  const Case cases[] = {
      {"only the shipped map", false, "Module A", "Tone Map/0 Port A 1 7e570001\n"},
      {"a settings copy too", true, "Module B", "Tone Map/0 Port A 1 7e570003\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!LoadSong()) return;
    std::filesystem::remove(settings);
    m_file = m_bin / "TGMap.stg";
    WriteToneMap({{0, &shipped}});
    const std::string shippedBytes = FileBytes();
    m_file = settings;
    if (c.settingsCopy) WriteToneMap({{0, &own}});
    const HWND frame = OpenOnPlainHost();
    ASSERT_NE(frame, nullptr);
    m_doc->BindInstrumentPorts();
    Deliver();
    RunDialog(frame, IDCANCEL, [&](HWND d) {
      ASSERT_EQ(Count(d, 7033), 32);
      Select(d, 7033, {0});
      ASSERT_GE(Chosen(d), 0);
      EXPECT_EQ(Text(d, 7053, Chosen(d)), c.chosen);
    });
    CloseAll();
    ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
    EXPECT_EQ(Listed(), c.saved);
    m_file = m_bin / "TGMap.stg";
    EXPECT_EQ(FileBytes(), shippedBytes);
    m_file = settings;
  }
}

}  // namespace
}  // namespace zep::listtest
