// The drum editor as the program runs it: registered by zepregsvr, created by its class and
// opened through the plug-in host on a real song; its drum map and the file it keeps it in,
// its kit names, its grid of hits and the piano roll beside it in the same process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/doc/PlugModule.h"
#include "framework/tests/hosted/HostedEditor.h"
#include "framework/tests/modules/FwTestPlugins.h"
#include "framework/tests/support/CommandUpdate.h"
#include "framework/tests/support/ShownPopup.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/Archive.h"
#include "platform/afx/StreamFile.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/Register.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"
#include "plugins/drum/DrumDoc.h"
#include "plugins/drum/DrumIds.h"
#include "main/host/tests/TestPluginClasses.h"
#include "interfaces/Database.h"
#include "framework/tests/hosted/LoopbackOut.h"
#include "engine/CoreMain.h"
#include "platform/media/midi/MidiDevices.h"
#include "main/song/PortMap.h"
#include <mutex>
#include "plugins/drum/DrumKit.h"
#include "plugins/drum/DrumModule.h"
#include "plugins/drum/DrumRollWnd.h"
#include "framework/view/EditTools.h"
#include "plugins/drum/InstSetting.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "interfaces/NotePalette.h"
#include "plugins/piano/PianoIds.h"
#include "plugins/piano/PianoModule.h"
#include "testing/ToolCheck.h"

CWinApp theApp("ZepDrumTest");

namespace zep::drum {
namespace {

std::string ModulePath(const char* name) { return fwtest::BinDir() + "/" + name; }

std::string Read(HKEY root, const std::string& key, const char* name = nullptr) {
  std::string out;
  com::ReadString(root, key.c_str(), name, &out);
  return out;
}

// A private folder for the local application data (the drum map file lives there).
std::string DataFolder() {
  const char* reg = std::getenv("ZEP_REGISTRY_DIR");
  const std::string folder = std::string(reg ? reg : "/tmp") + "/appdata";
  ::mkdir(folder.c_str(), 0755);
  return folder;
}

std::string MapFile() { return DataFolder() + "/VELTRA/MERLUNE Common/Drum/InstSetting"; }

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// The file as olefile reads it: "storage/stream" -> its count and values.
std::map<std::string, std::string> OleListing(const std::string& file) {
  const char* src = std::getenv("ZEP_SOURCE_DIR");
  const std::string script = std::string(src ? src : ".") + "/plugins/drum/tests/inst_dump.py";
  std::map<std::string, std::string> out;
  std::istringstream lines(Run("/usr/bin/python3 " + script + " '" + file + "' 2>&1"));
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    else out["error"] += line;
  }
  return out;
}

std::string LayoutText(const std::vector<BYTE>& layout) {
  std::string s = std::to_string(layout.size()) + "\t";
  for (size_t i = 0; i < layout.size(); ++i) s += (i ? " " : "") + std::to_string(layout[i]);
  return s;
}

// ---------------------------------------------------------------- the module

TEST(DrumModule, RegistersOneDocumentThatAnswersOnlyItsOwnInterfaces) {
  ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kPluginsKey);
  com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
  const std::string doc = GuidToString(kDrumDocument), page = GuidToString(kDrumPage);
  const std::string plugin = std::string(com::kPluginsKey) + "\\" + doc;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first registration" : "registered again");
    ASSERT_EQ(std::system((fwtest::BinDir() + "/zepregsvr -s " + ModulePath("drum.so")).c_str()), 0);
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc), "Drum");
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + page), "Brevano Drum Property Page");
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + page + "\\InprocServer32", "ThreadingModel"), "Apartment");
    DWORD type = 0, native = 0;
    EXPECT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "Type", &type));
    EXPECT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "NativeType", &native));
    EXPECT_EQ(type, 0x52u);
    EXPECT_EQ(native, 1u);
  }
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(piano::kPianoPage)), "")
      << "the piano page the module carries is never registered";

  void* drum = dlopen(ModulePath("drum.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  void* piano = dlopen(ModulePath("piano.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(drum && piano) << dlerror();
  using GetClass = HRESULT (*)(REFCLSID, REFIID, void**);
  auto drumClass = reinterpret_cast<GetClass>(dlsym(drum, "DllGetClassObject"));
  auto pianoClass = reinterpret_cast<GetClass>(dlsym(piano, "DllGetClassObject"));
  ASSERT_TRUE(drumClass && pianoClass);
  auto create = [](GetClass get, REFCLSID clsid, REFIID iid) -> IUnknown* {
    IClassFactory* factory = nullptr;
    if (get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) return nullptr;
    IUnknown* made = nullptr;
    factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&made));
    factory->Release();
    return made;
  };
  IClassFactory* none = nullptr;
  EXPECT_NE(drumClass(piano::kPianoDocument, IID_IClassFactory, reinterpret_cast<void**>(&none)), S_OK)
      << "the module makes no piano document";
  IUnknown* drumDoc = create(drumClass, kDrumDocument, IID_IUnknown);
  IUnknown* pianoDoc = create(pianoClass, piano::kPianoDocument, IID_IUnknown);
  ASSERT_TRUE(drumDoc && pianoDoc);
  {
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(drumDoc->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
    CAUUID ids{};
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 1u);
    EXPECT_EQ(ids.pElems[0], kDrumPage);
    CoTaskMemFree(ids.pElems);
    pages->Release();
    void* p = nullptr;
    EXPECT_EQ(drumDoc->QueryInterface(IID_IPianoDocPointer, &p), E_NOINTERFACE);
    ASSERT_EQ(drumDoc->QueryInterface(IID_IDrumDocObject, &p), S_OK);
    static_cast<IUnknown*>(p)->Release();
    IPersistStream* persist = nullptr;
    ASSERT_EQ(drumDoc->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, kDrumDocument);
    persist->Release();
  }
  {
    // Each page takes its own document only.
    auto* drumPage = reinterpret_cast<IPropertyPage*>(create(drumClass, kDrumPage, IID_IPropertyPage));
    auto* pianoPage = reinterpret_cast<IPropertyPage*>(create(pianoClass, piano::kPianoPage, IID_IPropertyPage));
    ASSERT_TRUE(drumPage && pianoPage);
    EXPECT_EQ(drumPage->SetObjects(1, &pianoDoc), E_NOINTERFACE);
    EXPECT_EQ(pianoPage->SetObjects(1, &drumDoc), E_NOINTERFACE);
    EXPECT_EQ(drumPage->SetObjects(1, &drumDoc), S_OK);
    EXPECT_EQ(drumPage->SetObjects(2, &drumDoc), E_UNEXPECTED);

    // Before any window: no title, 500 x 400, then the stored size of "DrumView Setup".
    com::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\Drum");
    PROPPAGEINFO info{};
    ASSERT_EQ(drumPage->GetPageInfo(&info), S_OK);
    EXPECT_EQ(CString(info.pszTitle), "");
    EXPECT_EQ(info.size.cx, 500);
    EXPECT_EQ(info.size.cy, 400);
    EXPECT_EQ(info.dwHelpContext, 3u);
    for (LPOLESTR* s : {&info.pszTitle, &info.pszDocString, &info.pszHelpFile}) CoTaskMemFree(*s);
    const char* setup = "Software\\VELTRA\\MERLUNE\\Drum\\DrumView Setup";
    ASSERT_EQ(com::SetDwordValue(HKEY_CURRENT_USER, setup, "Window Width", 640), 0);
    ASSERT_EQ(com::SetDwordValue(HKEY_CURRENT_USER, setup, "Window Height", 480), 0);
    PROPPAGEINFO stored{};
    ASSERT_EQ(drumPage->GetPageInfo(&stored), S_OK);
    EXPECT_EQ(stored.size.cx, 640);
    EXPECT_EQ(stored.size.cy, 480);
    for (LPOLESTR* s : {&stored.pszTitle, &stored.pszDocString, &stored.pszHelpFile}) CoTaskMemFree(*s);
    drumPage->SetObjects(0, nullptr);
    drumPage->Release();
    pianoPage->Release();
  }
  drumDoc->Release();
  pianoDoc->Release();
  dlclose(piano);
  dlclose(drum);
}

// ---------------------------------------------------------------- the drum map file

class DrumMapFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = DataFolder() + "/map-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::remove(m_path.c_str());
  }
  // A file of raw streams: storage name -> stream bodies "0", "1", ...
  void WriteRaw(const std::map<std::u16string, std::vector<std::vector<BYTE>>>& storages) {
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(zep::ToUtf16(m_path).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root), S_OK);
    for (const auto& [name, streams] : storages) {
      IStorage* storage = nullptr;
      ASSERT_EQ(root->CreateStorage(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &storage), S_OK);
      for (size_t i = 0; i < streams.size(); ++i) {
        IStream* stream = nullptr;
        const std::string n = std::to_string(i);
        ASSERT_EQ(storage->CreateStream(std::u16string(n.begin(), n.end()).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
        ULONG written = 0;
        stream->Write(streams[i].data(), static_cast<ULONG>(streams[i].size()), &written);
        stream->Release();
      }
      storage->Commit(0);
      storage->Release();
    }
    root->Commit(0);
    root->Release();
  }
  static std::vector<BYTE> Archived(const std::vector<BYTE>& notes) {
    std::vector<BYTE> out;
    out.push_back(static_cast<BYTE>(notes.size()));
    out.push_back(static_cast<BYTE>(notes.size() >> 8));
    for (BYTE n : notes) out.push_back(n);
    return out;
  }
  static std::vector<BYTE> Archived(const std::vector<COLORREF>& colours) {
    std::vector<BYTE> out{static_cast<BYTE>(colours.size()), static_cast<BYTE>(colours.size() >> 8)};
    for (COLORREF c : colours)
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(c >> (8 * i)));
    return out;
  }
  static std::vector<BYTE> Reversed() {
    std::vector<BYTE> l = DefaultLayout();
    std::reverse(l.begin(), l.end());
    return l;
  }
  std::string m_path;
};

TEST_F(DrumMapFile, ReadsWhatIsWholeAndDefaultsTheRest) {
  std::vector<BYTE> twice = DefaultLayout();
  twice[5] = 6;  // note 6 twice, note 5 without a row
  std::vector<COLORREF> red(128, 0x0000FF);
  const struct {
    const char* what;
    std::map<std::u16string, std::vector<std::vector<BYTE>>> file;
    std::vector<std::vector<BYTE>> layouts;
    std::vector<std::vector<COLORREF>> colours;
  } cases[] = {
      {"two layout streams give two layouts", {{u"Inst Layout", {Archived(Reversed()), Archived(DefaultLayout())}}, {u"Inst Color", {Archived(red)}}},
       {Reversed(), DefaultLayout()}, {red}},
      {"an unreadable stream: what was read, then the four defaults",
       {{u"Inst Layout", {Archived(Reversed()), {0x80, 0, 1, 2, 3}, Archived(Reversed())}}, {u"Inst Color", {Archived(red)}}},
       {Reversed(), DefaultLayout(), DefaultLayout(), DefaultLayout(), DefaultLayout()}, {red}},
      {"a layout that is not every note once gives way to note order",
       {{u"Inst Layout", {Archived(twice), Archived(Reversed())}}, {u"Inst Color", {Archived(red)}}}, {DefaultLayout(), Reversed()}, {red}},
      {"a short colour table gives way to the default table",
       {{u"Inst Layout", {Archived(Reversed())}}, {u"Inst Color", {Archived(std::vector<COLORREF>(5, 0x00FF00)), Archived(red)}}},
       {Reversed()}, {DefaultColourTable(), red}},
      {"a missing storage is its defaults", {{u"Inst Color", {Archived(red)}}},
       {DefaultLayout(), DefaultLayout(), DefaultLayout(), DefaultLayout()}, {red}},
      {"an empty storage is its defaults", {{u"Inst Layout", {}}, {u"Inst Color", {Archived(red)}}},
       {DefaultLayout(), DefaultLayout(), DefaultLayout(), DefaultLayout()}, {red}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(c.file);
    InstSettingStore store;
    EXPECT_TRUE(ReadInstSetting(m_path.c_str(), &store));
    EXPECT_EQ(store.layouts, c.layouts);
    EXPECT_EQ(store.colours, c.colours);
  }
  std::remove(m_path.c_str());
  InstSettingStore none;
  EXPECT_FALSE(ReadInstSetting(m_path.c_str(), &none)) << "no file";
  EXPECT_EQ(none.layouts, DefaultInstSetting().layouts);
  EXPECT_EQ(none.colours, DefaultInstSetting().colours);
}

TEST_F(DrumMapFile, WritesBesideAndChangesOnlyWhatChanged) {
  InstSettingStore mine = DefaultInstSetting();
  mine.layouts[1] = Reversed();
  mine.colours[0][36] = 0x00FF00;
  ASSERT_TRUE(WriteInstSetting(m_path.c_str(), mine));
  {
    ZEP_REQUIRE_TOOL(::zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
    const auto listing = OleListing(m_path);
    ASSERT_EQ(listing.count("error"), 0u) << listing.at("error");
    ASSERT_EQ(listing.size(), 5u) << "four layout streams and one colour table";
    EXPECT_EQ(listing.at("Inst Layout/0"), LayoutText(DefaultLayout()));
    EXPECT_EQ(listing.at("Inst Layout/1"), LayoutText(Reversed()));
    const std::string colours = listing.at("Inst Color/0");
    EXPECT_EQ(colours.substr(0, 4), "128\t");
    EXPECT_NE(colours.find(" 00FF00 "), std::string::npos);
  }
  // Another window changed layout 3 meanwhile; this one changes layout 2 only.
  InstSettingStore other = mine;
  other.layouts[3] = Reversed();
  ASSERT_TRUE(WriteInstSetting(m_path.c_str(), other));
  ASSERT_TRUE(UpdateInstSetting(m_path.c_str(), 2, Reversed(), nullptr));
  InstSettingStore now;
  ASSERT_TRUE(ReadInstSetting(m_path.c_str(), &now));
  EXPECT_EQ(now.layouts, (std::vector<std::vector<BYTE>>{DefaultLayout(), Reversed(), Reversed(), Reversed()}));
  EXPECT_EQ(now.colours, mine.colours);
  std::vector<COLORREF> table = DefaultColourTable();
  table[40] = 0x123456;
  ASSERT_TRUE(UpdateInstSetting(m_path.c_str(), -1, {}, &table));
  ASSERT_TRUE(ReadInstSetting(m_path.c_str(), &now));
  EXPECT_EQ(now.colours.front(), table);
  EXPECT_EQ(now.layouts[3], Reversed()) << "a colour change leaves the layouts as the file has them";

  // A write that cannot be made leaves the old file and says so.
  ::mkdir((m_path + ".new").c_str(), 0755);
  EXPECT_FALSE(UpdateInstSetting(m_path.c_str(), 0, Reversed(), nullptr));
  ::rmdir((m_path + ".new").c_str());
  ASSERT_TRUE(ReadInstSetting(m_path.c_str(), &now));
  EXPECT_EQ(now.layouts[0], DefaultLayout());
}

// ---------------------------------------------------------------- hits and kits

TEST(DrumGeometry, CircleSizesByVelocity) {
  const struct {
    int velocity, sizeClass, diameter;
  } cases[] = {{127, 1, 23}, {112, 1, 23}, {111, 2, 21}, {100, 2, 21}, {64, 4, 16}, {10, 8, 6}, {0, 8, 6}, {128, 1, 23}, {200, 1, 23}};
  for (const auto& c : cases) {
    EXPECT_EQ(DrumSizeClass(c.velocity), c.sizeClass) << c.velocity;
    EXPECT_EQ(DrumCircleDiameter(23, c.sizeClass), c.diameter) << c.velocity;
  }
}

TEST(DrumKit, TheKitOfABlocksProgramEvents) {
  auto cc = [](int t, BYTE n, BYTE v, int ch = 9) { return ProgramItem{t, kControlKind, n, v, 0, ch, nullptr}; };
  auto pc = [](int t, BYTE p, int ch = 9) { return ProgramItem{t, kProgramKind, p, 0, 0, ch, nullptr}; };
  auto patch = [](int t, BYTE m, BYTE l, BYTE p, int ch = 9) { return ProgramItem{t, kPatchKind, m, l, p, ch, nullptr}; };
  const struct {
    const char* what;
    std::vector<ProgramItem> items;
    int channel;
    int msb, lsb, program;
    bool patch;
  } cases[] = {
      {"nothing: program 255", {}, kAnyChannel, 0, 0, 255, false},
      {"bank and program", {cc(0, 0, 120), cc(0, 32, 1), pc(0, 25)}, kAnyChannel, 120, 1, 25, false},
      {"a later program change wins", {pc(0, 25), pc(10, 40)}, kAnyChannel, 0, 0, 40, false},
      {"a patch after a program change decides", {pc(0, 25), patch(10, 1, 2, 48)}, kAnyChannel, 1, 2, 48, true},
      {"a patch ends the walk", {patch(0, 1, 2, 48), pc(10, 25)}, kAnyChannel, 1, 2, 48, true},
      {"another channel does not count", {pc(0, 25, 3)}, 9, 0, 0, 255, false},
      {"any channel counts on a fixed-channel track", {pc(0, 25, 3)}, kAnyChannel, 0, 0, 25, false},
      {"only the chosen channel", {pc(0, 25, 3), pc(5, 16, 9)}, 9, 0, 0, 16, false},
  };
  for (const auto& c : cases) {
    bool patchMet = false;
    const tagMPEVENT kit = KitFromItems(c.items, c.channel, &patchMet);
    EXPECT_EQ(kit.bytes[0], c.msb) << c.what;
    EXPECT_EQ(kit.bytes[1], c.lsb) << c.what;
    EXPECT_EQ(kit.bytes[2], c.program) << c.what;
    EXPECT_EQ(patchMet, c.patch) << c.what;
  }
  EXPECT_EQ(UnknownKitDrumName(36), "Bass Drum 1");
  EXPECT_EQ(UnknownKitDrumName(26), "No Drum Key : 26");
  EXPECT_EQ(UnknownKitDrumName(88), "No Drum Key : 88");
  EXPECT_EQ(FallbackDrumName(27), "High Q");
  EXPECT_EQ(FallbackDrumName(87), "Open Surdo");
  EXPECT_EQ(FallbackDrumName(100), "Note No.100");
}

TEST(DrumGrid, ToolCodesOfTheDocumentsViews) {
  CDrumRollWnd grid(nullptr);
  // Arrow, pencil, eraser, scissors, glue, brush: the drum has no scissors and no glue.
  const int expected[] = {0, 1, 2, 0, 0, 3, 0};
  for (int code = 0; code < 7; ++code) EXPECT_EQ(grid.ToolForCode(code), expected[code]) << code;
  ASSERT_EQ(grid.m_tools.size(), 4u);
  // Each tool at its place with its own cursor; the brush paints with the grid's strokes.
  const struct {
    const CRuntimeClass* kind;
    UINT cursor;
  } tools[] = {{RUNTIME_CLASS(CArrowTool), 0}, {nullptr, 10005}, {RUNTIME_CLASS(CEraserTool), 10006},
               {RUNTIME_CLASS(CBrushTool), 10009}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CTool* tool = grid.m_tools[i];
    ASSERT_NE(tool, nullptr);
    if (tools[i].kind) EXPECT_TRUE(tool->IsKindOf(tools[i].kind));
    EXPECT_EQ(tool->m_pane, &grid);
    EXPECT_EQ(tool->m_cursorId, tools[i].cursor);
    EXPECT_EQ(tool->m_systemCursor != nullptr, i == 0) << "only the arrow shows the system's cursor";
  }
  auto* brush = static_cast<CBrushTool*>(grid.m_tools[3]);
  EXPECT_TRUE(brush->m_phase && brush->m_paint);
}

// ---------------------------------------------------------------- the window on a song

class DrumWindow : public fwtest::HostedEditor {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", DataFolder().c_str(), 1);
    std::remove(MapFile().c_str());
    com::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\Drum");
    HostedEditor::SetUp();
    if (HasFatalFailure()) return;
    for (const char* m : {"drum.so", "piano.so", "notepalette.so"})
      ASSERT_EQ(std::system((fwtest::BinDir() + "/zepregsvr -s " + ModulePath(m)).c_str()), 0);
    SetPluginRegistry(nullptr);
    delete m_registry;
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
    m_drum = dlopen(ModulePath("drum.so").c_str(), RTLD_NOW);
    ASSERT_NE(m_drum, nullptr) << dlerror();
    m_drumWindows = reinterpret_cast<DrumWindowsFn>(dlsym(m_drum, kDrumWindowsSymbol));
    m_query = reinterpret_cast<DrumQueryFn>(dlsym(m_drum, kDrumQuerySymbol));
    m_rowName = reinterpret_cast<DrumRowNameFn>(dlsym(m_drum, kDrumRowNameSymbol));
    ASSERT_TRUE(m_drumWindows && m_query && m_rowName);
    m_sections = dlopen((fwtest::BinDir() + "/testmodules/fwtestsections.so").c_str(), RTLD_NOW);
    ASSERT_NE(m_sections, nullptr);
    auto log = reinterpret_cast<fwtest::SectionLogFn>(dlsym(m_sections, fwtest::kSectionLogSymbol));
    ASSERT_NE(log, nullptr);
    m_log = log();
    m_log->noteColourCalls = 0;
  }
  void TearDown() override {
    HostedEditor::TearDown();
    if (m_pianoModule) dlclose(m_pianoModule);
    if (m_sections) dlclose(m_sections);
    if (m_drum) dlclose(m_drum);
  }
  // The piano roll and then the drum window on the song, with the piano module's entry points.
  struct PianoBeside {
    HWND piano = nullptr, drum = nullptr;
    PianoWindowsFn windows = nullptr;
    PianoFactsFn facts = nullptr;
    PianoTimeToXFn timeToX = nullptr;
    PianoWindows pw{};
    bool Ready() const { return piano && drum && windows && facts && timeToX && pw.notePane; }
  };
  PianoBeside OpenBeside() {
    PianoBeside b;
    b.piano = Open(piano::kPianoDocument);
    b.drum = OpenDrum();
    if (!m_pianoModule) m_pianoModule = dlopen(ModulePath("piano.so").c_str(), RTLD_NOW);
    if (!m_pianoModule) return b;
    b.windows = reinterpret_cast<PianoWindowsFn>(dlsym(m_pianoModule, kPianoWindowsSymbol));
    b.facts = reinterpret_cast<PianoFactsFn>(dlsym(m_pianoModule, kPianoFactsSymbol));
    b.timeToX = reinterpret_cast<PianoTimeToXFn>(dlsym(m_pianoModule, kPianoTimeToXSymbol));
    if (b.windows && b.piano) b.windows(b.piano, &b.pw);
    return b;
  }
  HWND Open(const CLSID& clsid) {
    const POSITION entry = m_registry->FindByClsid(GuidToString(clsid).c_str());
    if (!entry) return nullptr;
    const POSITION pos = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
    if (!pos) return nullptr;
    m_instances.push_back(pos);
    const HWND frame = Song().Instances().GetAt(pos)->m_info.window;
    if (frame) m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 720});
    Settle();
    return frame;
  }
  HWND OpenDrum() { return Open(kDrumDocument); }
  static void Settle() {
    for (int i = 0; i < 10; ++i) {
      AfxProcessEvents(20);
      AfxPumpPending();
    }
  }
  // The song's notifications handed on, and the windows' posted passes run.
  void Flush() {
    for (int i = 0; i < 3; ++i) {
      Deliver();
      Settle();
    }
  }
  DrumWindows Wnds(HWND frame) {
    DrumWindows w{};
    EXPECT_TRUE(m_drumWindows(frame, &w));
    return w;
  }
  int Q(HWND frame, int op, int a = 0, int b = 0, RECT* rect = nullptr) { return m_query(frame, op, a, b, rect); }
  std::string Name(HWND frame, int row) {
    char text[128] = {};
    return m_rowName(frame, row, text, sizeof text) ? text : "(no row)";
  }
  // The middle of a row in the instrument pane.
  POINT RowPoint(HWND frame, int row) {
    const int h = Q(frame, kDrumRowHeight);
    return {40, row * h - Q(frame, kDrumOriginY) + h / 2};
  }
  void Insert(size_t track, int time, DWORD kind, BYTE b0, BYTE b1, BYTE b2 = 0, int duration = 0, DWORD channel = 9) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = kind;
    d.time = time;
    d.channel = channel;
    d.bytes[0] = b0;
    d.bytes[1] = b1;
    d.bytes[2] = b2;
    d.value = duration;
    ASSERT_TRUE(m_doc->BeginUndo("test"));
    ASSERT_NE(m_doc->InsertEvent(m_tracks[track], m_blocks[track], &d, FALSE, 0), nullptr);
    m_doc->EndUndo(TRUE);
  }
  void Command(HWND frame, UINT id) { ::SendMessage(Wnds(frame).page, WM_COMMAND, id, 0); }

  void* m_drum = nullptr;
  void* m_sections = nullptr;
  void* m_pianoModule = nullptr;
  fwtest::SectionLog* m_log = nullptr;
  DrumWindowsFn m_drumWindows = nullptr;
  DrumQueryFn m_query = nullptr;
  DrumRowNameFn m_rowName = nullptr;
};

TEST_F(DrumWindow, OpensWithItsFirstStartMapAndSettings) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const DrumWindows w = Wnds(frame);
  ASSERT_TRUE(w.grid && w.instruments && w.layoutBox);
  EXPECT_EQ(Q(frame, kDrumZoomY), 14);
  EXPECT_EQ(Q(frame, kDrumRowHeight), 23);
  EXPECT_EQ(Q(frame, kDrumTool), 0) << "the arrow";
  EXPECT_EQ(Q(frame, kDrumFollow), 1);
  EXPECT_EQ(Q(frame, kDrumCurrentLayout), 0);
  EXPECT_EQ(Q(frame, kDrumLayoutCount), 4);
  for (int row : {0, 31, 127}) {
    EXPECT_EQ(Q(frame, kDrumNoteOfRow, row), row) << "rows in note order";
    EXPECT_EQ(Q(frame, kDrumColourOfNote, row), 0xFF0000);
  }
  // Rows past the ends are the first and last rows.
  EXPECT_EQ(Q(frame, kDrumNoteOfRow, -3), 0);
  EXPECT_EQ(Q(frame, kDrumNoteOfRow, 200), 127);
  // Note 31's row is in view.
  CRect grid;
  ::GetClientRect(w.grid, &grid);
  const int top = Q(frame, kDrumOriginY), h = Q(frame, kDrumRowHeight);
  EXPECT_LE(top, 31 * h);
  EXPECT_GE(top + grid.Height(), 32 * h);
  // No program events: the standard names, else "No Drum Key".
  EXPECT_EQ(Q(frame, kDrumKitProgram), 255);
  EXPECT_EQ(Name(frame, 36), "Bass Drum 1");
  EXPECT_EQ(Name(frame, 42), "Closed Hi-hat");
  EXPECT_EQ(Name(frame, 20), "No Drum Key : 20");
  // The control section got the colours after the initial update.
  EXPECT_GE(m_log->noteColourCalls, 1);
  EXPECT_EQ(m_log->noteColourCount, 128);
  EXPECT_EQ(m_log->noteColours[36], 0xFF0000);
}

TEST_F(DrumWindow, LayoutsShowStoreAndResetThroughTheFile) {
  HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  Q(frame, kDrumMoveRow, 5, 9);
  EXPECT_EQ(Q(frame, kDrumNoteOfRow, 8), 5) << "a row dragged down lands above the row it was dropped on";
  EXPECT_EQ(Q(frame, kDrumRowOfNote, 5), 8);
  ASSERT_EQ(Q(frame, kDrumAssignLayout, 2), 1);
  Q(frame, kDrumShowLayout, 0);
  EXPECT_EQ(Q(frame, kDrumNoteOfRow, 8), 8) << "layout 1 is still note order";
  EXPECT_EQ(Q(frame, kDrumCurrentLayout), 0);
  {
    ZEP_REQUIRE_TOOL(::zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
    const auto listing = OleListing(MapFile());
    ASSERT_EQ(listing.count("Inst Layout/3"), 1u) << "four layout streams";
    EXPECT_EQ(listing.count("Inst Layout/4"), 0u);
    std::vector<BYTE> moved = DefaultLayout();
    moved.erase(moved.begin() + 5);
    moved.insert(moved.begin() + 8, 5);
    EXPECT_EQ(listing.at("Inst Layout/2"), LayoutText(moved));
    EXPECT_EQ(listing.at("Inst Layout/0"), LayoutText(DefaultLayout()));
  }
  // Another window opens with the stored layouts.
  HWND second = OpenDrum();
  ASSERT_NE(second, nullptr);
  Q(second, kDrumShowLayout, 2);
  EXPECT_EQ(Q(second, kDrumCurrentLayout), 2);
  EXPECT_EQ(Q(second, kDrumNoteOfRow, 8), 5);
  ASSERT_EQ(Q(second, kDrumResetLayout, 2), 1);
  EXPECT_EQ(Q(second, kDrumNoteOfRow, 8), 8) << "resetting the shown layout shows note order";
  InstSettingStore stored;
  ASSERT_TRUE(ReadInstSetting(MapFile().c_str(), &stored));
  EXPECT_EQ(stored.layouts[2], DefaultLayout());
}

TEST_F(DrumWindow, RowsDraggedWithTheMouseAndTheirAudition) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const HWND pane = Wnds(frame).instruments;
  const int h = Q(frame, kDrumRowHeight);
  // The drag goes as the mouse goes: the pointer where it is let go, the moves and the release
  // queued before the press.
  const auto pointerTo = [&](POINT p) {
    ::ClientToScreen(pane, &p);
    ::SetCursorPos(p.x, p.y);
  };
  // Rows in view, from the first one shown: dragged down three rows, up two, and onto itself.
  const struct {
    const char* what;
    int from, toRow, at;  // rows after the first one in view
  } cases[] = {
      {"down three rows", 2, 5, 4},
      {"up two rows", 5, 3, 3},
      {"onto its own row", 4, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Q(frame, kDrumResetLayout, 0);
    Q(frame, kDrumShowLayout, 0);
    const int origin = Q(frame, kDrumOriginY);
    const int top = (origin + h - 1) / h;
    const POINT press{40, (top + c.from) * h - origin + h / 2};
    const POINT release{40, (top + c.toRow) * h - origin + h / 2};
    pointerTo(release);
    ::PostMessage(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(release.x, (press.y + release.y) / 2));
    ::PostMessage(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(release.x, release.y));
    ::PostMessage(pane, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
    ::SendMessage(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(Q(frame, kDrumRowOfNote, top + c.from), top + c.at);
  }
  // The places of the rows dropped beyond the first or the last row.
  const struct {
    const char* what;
    int from, toRow, note, at;
  } edges[] = {
      {"below the last row", 5, 200, 5, 126},
      {"above the top", 5, -4, 5, 0},
  };
  for (const auto& c : edges) {
    SCOPED_TRACE(c.what);
    Q(frame, kDrumResetLayout, 0);
    Q(frame, kDrumShowLayout, 0);
    Q(frame, kDrumMoveRow, c.from, c.toRow);
    EXPECT_EQ(Q(frame, kDrumRowOfNote, c.note), c.at);
  }
  // Held below the pane, the pointer scrolls the rows a row at a time until the button comes up;
  // the row lands where the pointer then is among the scrolled rows.
  Q(frame, kDrumResetLayout, 0);
  Q(frame, kDrumShowLayout, 0);
  RECT client{};
  ::GetClientRect(pane, &client);
  const int origin = Q(frame, kDrumOriginY);
  const int top = (origin + h - 1) / h;
  const POINT press{40, (top + 2) * h - origin + h / 2}, below{40, client.bottom + 10};
  pointerTo(below);
  ::PostMessage(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(below.x, below.y));
  ::PostMessage(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(below.x, below.y));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    ::PostMessage(pane, WM_LBUTTONUP, 0, MAKELPARAM(below.x, below.y));
  });
  ::SendMessage(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  release.join();
  const int scrolled = Q(frame, kDrumOriginY);
  EXPECT_GE(scrolled - origin, 2 * h) << "a row a tick";
  const int want = std::min(126, (below.y + scrolled) / h - 1);
  EXPECT_EQ(Q(frame, kDrumRowOfNote, top + 2), want);
}

TEST_F(DrumWindow, HitsAreCirclesByVelocityInTheirRows) {
  Insert(0, 0, MPEVENT_NOTE, 36, 127, 64, 120);
  Insert(0, 480, MPEVENT_NOTE, 38, 10, 64, 120);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const int h = Q(frame, kDrumRowHeight), origin = Q(frame, kDrumOriginY);
  struct Hit {
    int note, diameter;
  };
  std::vector<CRect> circles;
  const int count = Q(frame, kDrumHitCount);
  ASSERT_EQ(count, 6) << "the block's four notes and the two hits";
  CRect bass, snare;
  for (int i = 0; i < count; ++i) {
    RECT r{};
    ASSERT_EQ(Q(frame, kDrumHitRect, i, 0, &r), 1);
    const CRect c(r);
    const int row = (c.top + c.bottom) / 2 + origin;
    if (row / h == 36 && c.Width() == 23) bass = c;
    if (row / h == 38) snare = c;
  }
  EXPECT_EQ(bass.Width(), 23) << "velocity 127";
  EXPECT_EQ(bass.Height(), 23);
  EXPECT_EQ((bass.left + bass.right) / 2, 20) << "a hit at the origin sits 20 pixels in";
  EXPECT_EQ(snare.Width(), 6) << "velocity 10";
  EXPECT_EQ((snare.top + snare.bottom) / 2, 38 * h + h / 2 - origin);
  EXPECT_EQ(Q(frame, kDrumTimeToX, 0), 20);
  EXPECT_EQ(Q(frame, kDrumTimeToX, 480), 20 + 480 / 8);
}

// A paint far into a long block walks none of the hits whose circles lie left of the pane.
TEST_F(DrumWindow, APaintWalksNoHitLeftOfThePane) {
  constexpr int kCount = 150, kStep = 96;
  for (int i = 0; i < kCount; ++i) Insert(0, kStep * i, MPEVENT_NOTE, 38, 100, 64, 60);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const DrumWindows w = Wnds(frame);
  const ViewBar bar = FindViewBar(w.view, [&] { return Q(frame, kDrumOriginX); }, [] { Settle(); });
  ASSERT_NE(bar.bar, nullptr) << "the view's horizontal bar";
  auto scroll = [&](UINT code) { return bar.Scroll(code); };
  RECT pane{};
  ::GetClientRect(w.grid, &pane);
  const int zoom = Q(frame, kDrumZoomX);
  for (int i = 0; i < 100 && Q(frame, kDrumTimeToX, kStep * (kCount - 1)) - Q(frame, kDrumOriginX) > pane.right; ++i)
    ASSERT_TRUE(scroll(SB_PAGERIGHT));
  ::InvalidateRect(w.grid, nullptr, FALSE);
  Settle();
  // Hits whose time lies a pane's width and more left of the left edge are far out of it.
  const int leftTime = (Q(frame, kDrumOriginX) - pane.right) * zoom;
  int left = 0;
  for (int i = 0; i < kCount; ++i) left += kStep * i < leftTime;
  ASSERT_GT(left, kCount / 4);
  EXPECT_LE(Q(frame, kDrumDrawWalk), kCount + 4 - left) << left << " hits far left of the pane";
}

TEST_F(DrumWindow, ColoursReachTheControlSectionAndTheFile) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const int before = m_log->noteColourCalls;
  ASSERT_EQ(Q(frame, kDrumColourRows, 0x00FFFF, 3), 1);
  EXPECT_EQ(m_log->noteColourCalls, before + 1);
  ASSERT_EQ(m_log->noteColourCount, 128);
  for (int note = 0; note < 128; ++note)
    ASSERT_EQ(m_log->noteColours[note], note < 3 ? 0x00FFFF : 0xFF0000) << note;
  InstSettingStore stored;
  ASSERT_TRUE(ReadInstSetting(MapFile().c_str(), &stored));
  EXPECT_EQ(stored.colours.front()[2], 0x00FFFFu);
  EXPECT_EQ(stored.colours.front()[3], 0xFF0000u);
  EXPECT_EQ(stored.layouts, DefaultInstSetting().layouts) << "only the colours were written";
}

TEST_F(DrumWindow, NamesFollowTheProgramChangesOfTheTrack) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Q(frame, kDrumKitProgram), 255);
  Insert(0, 0, MPEVENT_PROGRAM, 25, 0);
  Flush();
  EXPECT_EQ(Q(frame, kDrumKitProgram), 25) << "a program change names the rows after its kit";
  // No database here: the names a known kit without names gets.
  EXPECT_EQ(Name(frame, 36), "Bass Drum 1");
  EXPECT_EQ(Name(frame, 20), "Note No.20");
  // Follow off keeps the names; on again reads the kit.
  Command(frame, ID_FOLLOW_PROGRAM);
  EXPECT_EQ(Q(frame, kDrumFollow), 0);
  Insert(0, 100, MPEVENT_PROGRAM, 40, 0);
  Flush();
  EXPECT_EQ(Q(frame, kDrumKitProgram), 25);
  Command(frame, ID_FOLLOW_PROGRAM);
  EXPECT_EQ(Q(frame, kDrumFollow), 1);
  EXPECT_EQ(Q(frame, kDrumKitProgram), 40);
}

// Program changes put in by a burst of edits name the rows after the one the walk meets last:
// the latest in time, and of two at one time the later put in.
TEST_F(DrumWindow, TheKitAfterABurstOfProgramChanges) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> burst;  // time, program
    int kit;
  } cases[] = {
      {"the latest in time, put in first", {{300, 10}, {100, 20}, {200, 30}}, 10},
      {"two at the latest time: the later put in", {{400, 40}, {400, 50}}, 50},
      {"an earlier one later changes nothing", {{50, 60}}, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [time, program] : c.burst) Insert(0, time, MPEVENT_PROGRAM, static_cast<BYTE>(program), 0);
    Flush();
    EXPECT_EQ(Q(frame, kDrumKitProgram), c.kit);
  }
}

TEST_F(DrumWindow, BesideThePianoRollInOneProcess) {
  const PianoBeside both = OpenBeside();
  ASSERT_TRUE(both.Ready());
  const HWND piano = both.piano, drum = both.drum;
  const PianoFactsFn pianoFacts = both.facts;
  PianoWindows pw{};
  DrumWindows dw{};
  // Each module knows its own windows only.
  EXPECT_TRUE(both.windows(piano, &pw));
  EXPECT_FALSE(both.windows(drum, &pw));
  EXPECT_TRUE(m_drumWindows(drum, &dw));
  EXPECT_FALSE(m_drumWindows(piano, &dw));
  PianoFacts pf{};
  ASSERT_TRUE(pianoFacts(piano, &pf));
  EXPECT_EQ(pf.rowHeight, 10) << "the piano keeps its own rows";
  EXPECT_EQ(Q(drum, kDrumRowHeight), 23);
  // An edit reaches both.
  const int hits = Q(drum, kDrumHitCount);
  Insert(0, 1920, MPEVENT_NOTE, 42, 90, 64, 120);
  Flush();
  EXPECT_EQ(Q(drum, kDrumHitCount), hits + 1);
  ASSERT_TRUE(pianoFacts(piano, &pf));
  EXPECT_EQ(pf.currentNotes, hits + 1);
}

TEST_F(DrumWindow, SetupMenuAndTheShortcutCommands) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Q(frame, kDrumSetupPopup), 1 | 16) << "one Instrument Color item, first, and no middle C";
  // The tool commands of the bar: arrow, pencil, eraser, brush.
  const struct {
    UINT command;
    int tool;
  } tools[] = {{32776, 1}, {32777, 2}, {32780, 3}, {32775, 0}};
  for (const auto& t : tools) {
    Command(frame, t.command);
    Settle();
    EXPECT_EQ(Q(frame, kDrumTool), t.tool) << t.command;
  }
  // The scissors' and the glue's commands, which the drum has no tool for, take up the arrow.
  for (const UINT other : {32778u, 32779u}) {
    Command(frame, 32780);
    Settle();
    Command(frame, other);
    Settle();
    EXPECT_EQ(Q(frame, kDrumTool), 0) << other;
  }
  // The grid's context menu gives the same commands to the frame.
  const HWND grid = Wnds(frame).grid;
  for (const auto& t : tools) {
    CMenu::SetAutoChoice(t.command);
    POINT at{40, 40};
    ::ClientToScreen(grid, &at);
    ::SendMessage(grid, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid), MAKELPARAM(at.x, at.y));
    CMenu::SetAutoChoice(0);
    Settle();
    EXPECT_EQ(Q(frame, kDrumTool), t.tool) << "context menu " << t.command;
  }
}

// Properties > Block is the drum's own command in the frame's menu and the grid's, and opens the
// block's property sheet from either; the grid's Job submenu lists the plug-ins.
struct SheetScript {
  std::vector<std::string> titles;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    if (!begin || !modal) return;
    char title[128] = {};
    ::GetWindowText(modal, title, sizeof title);
    static_cast<SheetScript*>(self)->titles.push_back(title);
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
};

// With two blocks shown, a double click inside a circle of the block not edited makes it the
// edited one; beside every circle nothing changes.
TEST_F(DrumWindow, ADoubleClickOnAnotherBlocksHitEditsThatBlock) {
  Insert(1, 960, MPEVENT_NOTE, 38, 127, 64, 120);
  m_doc->SelectBlock(m_tracks[0], m_blocks[0]);
  m_doc->SelectBlock(m_tracks[1], m_blocks[1]);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const HWND grid = Wnds(frame).grid;
  const int h = Q(frame, kDrumRowHeight), origin = Q(frame, kDrumOriginY);
  const int edited = Q(frame, kDrumHitCount);
  ASSERT_EQ(edited, 4) << "the first track's block is edited";
  auto doubleClick = [&](int ticks, int note, int dx) {
    const POINT at = {Q(frame, kDrumTimeToX, ticks) + dx, Q(frame, kDrumRowOfNote, note) * h - origin + h / 2};
    ::SendMessage(grid, WM_LBUTTONDBLCLK, 0, MAKELPARAM(at.x, at.y));
    Flush();
  };
  doubleClick(960, 38, h);  // a row height right of the circle's centre: outside it
  EXPECT_EQ(Q(frame, kDrumHitCount), edited);
  doubleClick(960, 38, -3);  // left of the hit's time, inside its circle
  EXPECT_EQ(Q(frame, kDrumHitCount), 2) << "the second track's block: 48 and 38";
}

TEST_F(DrumWindow, PropertiesBlockIsTheDrumsOwnCommand) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const struct {
    UINT menu, command;
    int count;
  } menus[] = {
      {piano::IDR_PIANO_MENU, ID_DRUM_BLOCK_PROPERTIES, 1}, {piano::IDR_PIANO_MENU, ID_PIANO_BLOCK_PROPERTIES, 0},
      {IDR_GRID_MENU, ID_DRUM_BLOCK_PROPERTIES, 1},          {IDR_GRID_MENU, piano::ID_NOTE_PROPERTIES, 1},
      {IDR_GRID_MENU, piano::ID_JOB_PLACEHOLDER, 0},
  };
  for (const auto& m : menus) EXPECT_EQ(Q(frame, kDrumMenuCommand, static_cast<int>(m.menu), static_cast<int>(m.command)), m.count) << m.menu << " " << m.command;
  SheetScript sheets;
  AfxAddModalListener(&SheetScript::OnModal, &sheets);
  Command(frame, ID_DRUM_BLOCK_PROPERTIES);
  const HWND grid = Wnds(frame).grid;
  CMenu::SetAutoChoice(ID_DRUM_BLOCK_PROPERTIES);
  POINT at{40, 40};
  ::ClientToScreen(grid, &at);
  ::SendMessage(grid, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid), MAKELPARAM(at.x, at.y));
  CMenu::SetAutoChoice(0);
  Settle();  // the chosen command comes posted
  AfxRemoveModalListener(&SheetScript::OnModal, &sheets);
  EXPECT_EQ(sheets.titles, (std::vector<std::string>{"Block Property", "Block Property"}));
}

// Edit > Job opens on one greyed "(none)" while no MIDI plug-in job is installed; an installed
// job takes its place.
TEST_F(DrumWindow, TheJobSubmenuSaysNoneUntilAJobIsInstalled) {
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kMidiPluginsKey);
  const HWND bare = OpenDrum();
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(fwtest::ShownPopup(Wnds(bare).page, {{piano::ID_JOB_PLACEHOLDER, "(none)"}}),
            (std::vector<fwtest::ShownItem>{{piano::ID_JOB_PLACEHOLDER, "(none)", true}}));
  const CLSID plugin = fwtest::ClsidOf(fwtest::PluginKind::Delete);
  ASSERT_EQ(com::RegisterServer(plugin, "Test plug-in", "Both", (fwtest::BinDir() + "/testmodules/fwtestplugins.so").c_str()), S_OK);
  ASSERT_EQ(com::RegisterDiscovery(com::kMidiPluginsKey, plugin, nullptr, {{"Type", 0x441}}), S_OK);
  const HWND withJob = OpenDrum();
  ASSERT_NE(withJob, nullptr);
  const std::vector<fwtest::ShownItem> shown = fwtest::ShownPopup(Wnds(withJob).page, {{piano::ID_JOB_PLACEHOLDER, "(none)"}});
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kMidiPluginsKey);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, piano::ID_PLUGIN_FIRST);
  EXPECT_FALSE(shown[0].greyed);
}

// The drum's note-length and tuplet boxes show no tip (the piano roll's show "Grid").
TEST_F(DrumWindow, TheGridBoxesShowNoTip) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Q(frame, kDrumBoxTip, 0), 0);
  EXPECT_EQ(Q(frame, kDrumBoxTip, 1), 0);
}

// Help opens the drum's own page beside the module, not the piano roll's: Online Manual (and the
// host's Help button) at its start, Index at its section "index".
TEST_F(DrumWindow, HelpOpensTheDrumsOwnPage) {
  const PianoBeside both = OpenBeside();
  ASSERT_TRUE(both.Ready());
  static std::vector<std::string> opened;
  opened.clear();
  AfxSetDesktopOpenerHook([](LPCTSTR target) -> BOOL {
    opened.push_back(target);
    return TRUE;
  });
  Command(both.drum, piano::ID_HELP_MANUAL);
  Command(both.drum, piano::ID_HELP_INDEX);
  ::SendMessage(both.pw.page, WM_COMMAND, piano::ID_HELP_INDEX, 0);
  AfxSetDesktopOpenerHook(nullptr);
  const std::filesystem::path bin = std::filesystem::canonical(fwtest::BinDir());
  const std::string drum = "file://" + (bin / "Drum.html").string(), piano = "file://" + (bin / "Piano.html").string();
  EXPECT_EQ(opened, (std::vector<std::string>{drum, drum + "#index", piano + "#index"}));
  std::ifstream in(bin / "Drum.html");
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("id=\"index\""), std::string::npos);
}

// Edit > Undo and Redo read "&Undo" and "&Redo" and the step's name, greyed without a step.
TEST_F(DrumWindow, UndoAndRedoNameTheStepAfterTheirOwnWords) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const HWND page = Wnds(frame).page;
  Insert(0, 960, MPEVENT_NOTE, 38, 100, 0, 120);
  Flush();
  struct Step {
    UINT command;  // 0: none yet
    fwtest::CommandState undo, redo;
  };
  const Step steps[] = {
      {0, {true, "&Undo test"}, {false, ""}},
      {ID_EDIT_UNDO_CMD, {false, ""}, {true, "&Redo test"}},
      {ID_EDIT_REDO_CMD, {true, "&Undo test"}, {false, ""}},
  };
  for (const Step& step : steps) {
    if (step.command) Command(frame, step.command);
    Flush();
    const fwtest::CommandState undo = fwtest::QueryUpdate(page, ID_EDIT_UNDO_CMD),
                               redo = fwtest::QueryUpdate(page, ID_EDIT_REDO_CMD);
    EXPECT_EQ(undo.enabled, step.undo.enabled) << step.command;
    EXPECT_EQ(redo.enabled, step.redo.enabled) << step.command;
    if (step.undo.enabled) EXPECT_EQ(undo.text, step.undo.text) << step.command;
    if (step.redo.enabled) EXPECT_EQ(redo.text, step.redo.text) << step.command;
  }
}

// Help > About shows the piano roll's box with the drum's version line.
TEST_F(DrumWindow, AboutNamesTheDrum) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  struct AboutScript {
    std::vector<std::string> lines;
    static void OnModal(void* self, HWND modal, BOOL begin) {
      if (!begin || !modal) return;
      for (HWND w = ::GetWindow(modal, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        char text[128] = {};
        ::GetWindowText(w, text, sizeof text);
        static_cast<AboutScript*>(self)->lines.push_back(text);
      }
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  } about;
  AfxAddModalListener(&AboutScript::OnModal, &about);
  Command(frame, piano::ID_ABOUT);
  AfxRemoveModalListener(&AboutScript::OnModal, &about);
  ASSERT_FALSE(about.lines.empty());
  EXPECT_EQ(about.lines.front(), "Drum V2.0.3E");
}

TEST_F(DrumWindow, KitsOfATrackThatKeepsItsEventsChannels) {
  TrackData d;
  ASSERT_TRUE(m_doc->GetTrackData(m_tracks[0], &d));
  d.channel = static_cast<DWORD>(-1);
  ASSERT_TRUE(m_doc->BeginUndo("channel"));
  m_doc->SetTrackData(m_tracks[0], &d, FALSE);
  m_doc->EndUndo(TRUE);
  Insert(0, 0, MPEVENT_PROGRAM, 30, 0, 0, 0, 3);
  Insert(0, 0, MPEVENT_PROGRAM, 40, 0, 0, 0, 9);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const HWND page = Wnds(frame).page;
  HWND box = nullptr;
  ::EnumChildWindows(
      page, [](HWND w, LPARAM p) -> BOOL {
        if (::GetDlgCtrlID(w) != 8005) return TRUE;
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&box));
  auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(box));
  ASSERT_NE(combo, nullptr) << "the channel box";
  const struct {
    int channel, program;
  } cases[] = {{3, 30}, {9, 40}, {5, 255}, {3, 30}};
  for (const auto& c : cases) {
    combo->SetCurSel(c.channel);
    ::SendMessage(page, WM_COMMAND, MAKEWPARAM(8005, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(Q(frame, kDrumKitProgram), c.program) << "the names follow channel " << c.channel << " at once";
  }
}

TEST_F(DrumWindow, KitOfTheBlocksProgramEventsAndTheirDeletion) {
  Insert(0, 0, MPEVENT_PROGRAM, 25, 0, 0, 0, 3);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Q(frame, kDrumKitProgram), 25) << "a fixed-channel track counts any channel";
  Insert(0, 10, MPEVENT_VOICE, 1, 2, 48);
  Insert(0, 20, MPEVENT_PROGRAM, 33, 0);
  Flush();
  EXPECT_EQ(Q(frame, kDrumKitProgram), 48) << "the patch event decides and ends the walk";
  // Deleting the patch renames the rows after the posted pass, not at once.
  POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
  POSITION patch = nullptr;
  SongEventData d;
  while (p) {
    const POSITION here = p;
    if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
    if (d.kind == MPEVENT_VOICE) patch = here;
  }
  ASSERT_NE(patch, nullptr);
  ASSERT_TRUE(m_doc->BeginUndo("delete"));
  ASSERT_TRUE(m_doc->DeleteEvent(m_tracks[0], m_blocks[0], patch, FALSE));
  m_doc->EndUndo(TRUE);
  Deliver();
  EXPECT_EQ(Q(frame, kDrumKitProgram), 48) << "not before the posted pass";
  Flush();
  EXPECT_EQ(Q(frame, kDrumKitProgram), 33);
}

// The Instrument Color dialog as its command opens it: the rows' names and colours, the first
// selected, "Color..." only with a selection; Cancel changes nothing, OK gives the colours again.
struct ColourScript {
  int answer = IDCANCEL, shown = 0, count = 0, firstSelected = 0, pickWithSelection = 0, pickWithout = 1;
  std::string row36;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<ColourScript*>(self);
    if (!begin || !modal) return;
    ++s->shown;
    const HWND pick = ::GetDlgItem(modal, IDC_INSTRUMENT_PICK);
    auto* list = dynamic_cast<CListBox*>(CWnd::FromHandlePermanent(::GetDlgItem(modal, IDC_INSTRUMENT_LIST)));
    if (!list) return;
    s->count = list->GetCount();
    s->firstSelected = list->GetSel(0);
    CString text;
    list->GetText(36, text);
    s->row36 = static_cast<LPCSTR>(text);
    s->pickWithSelection = ::IsWindowEnabled(pick);
    for (int i = 0; i < s->count; ++i) list->SetSel(i, FALSE);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_INSTRUMENT_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
    s->pickWithout = ::IsWindowEnabled(pick);
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(s->answer, BN_CLICKED), 0);
  }
};

TEST_F(DrumWindow, InstrumentColorDialog) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    const int sent = m_log->noteColourCalls;
    ColourScript s;
    s.answer = answer;
    AfxAddModalListener(&ColourScript::OnModal, &s);
    Command(frame, ID_INSTRUMENT_COLOR);
    AfxRemoveModalListener(&ColourScript::OnModal, &s);
    EXPECT_EQ(s.shown, 1);
    EXPECT_EQ(s.count, 128);
    EXPECT_GT(s.firstSelected, 0);
    EXPECT_EQ(s.row36, "Bass Drum 1");
    EXPECT_TRUE(s.pickWithSelection);
    EXPECT_FALSE(s.pickWithout);
    EXPECT_EQ(m_log->noteColourCalls, sent + (answer == IDOK ? 1 : 0));
  }
}

// What the grid and the layout box paint: row bands, circles in their instruments' colours, the
// selected ones in the selection colour, other blocks' hits as outlines, "Layout 1".
TEST_F(DrumWindow, PaintsBandsCirclesColoursAndTheLayoutBox) {
  // Rows 30 to 36 are in view: hits of 36 and 33 here, of 34 in the other track's block.
  Insert(0, 0, MPEVENT_NOTE, 36, 127, 64, 120);
  Insert(0, 0, MPEVENT_NOTE, 33, 127, 64, 120);
  Insert(1, 0, MPEVENT_NOTE, 34, 100, 64, 120);
  // Room for the rows below the bars, the note palette's among them.
  ASSERT_EQ(com::SetDwordValue(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\Drum\\DrumView Setup", "Window Height", 440), 0);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const DrumWindows w = Wnds(frame);
  ASSERT_EQ(Q(frame, kDrumColourRows, 0x0000FF, 37), 1) << "rows 0-36 red";
  ASSERT_EQ(Q(frame, kDrumSelectInstrument, 33), 1);
  Flush();
  const int h = Q(frame, kDrumRowHeight), origin = Q(frame, kDrumOriginY);
  CWindowImage grid = AfxGrabWindow(w.grid);
  ASSERT_FALSE(grid.IsNull());
  if (const char* shots = std::getenv("ZEP_SHOT_DIR")) grid.SavePng(std::string(shots) + "/drum_grid.png");
  const double k = grid.scale;
  ASSERT_LE(origin, 33 * h);
  ASSERT_GE(grid.height / k + origin, 37 * h) << "rows 33 to 36 in view";
  auto at = [&](int x, int y) { return grid.Pixel(static_cast<int>(x * k), static_cast<int>((y - origin) * k)) & 0xFFFFFF; };
  auto count = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == colour;
    return n;
  };
  // Right of the play line, which stands at the time origin 20 pixels in.
  const int x = 25;
  EXPECT_EQ(at(x, 36 * h + h / 2), 0xFF0000u) << "note 36's hit in its red";
  EXPECT_EQ(at(x, 33 * h + h / 2), 0x00FFD5u) << "the selected hit of 33";
  EXPECT_EQ(at(x, 35 * h + h / 2), 0xC0C0C0u) << "an empty row's band";
  EXPECT_EQ(at(300, 35 * h + 1), 0xFAFAFAu) << "between the bands";
  // The other track's hit of 34: an outline, the band showing through inside.
  EXPECT_EQ(at(x, 34 * h + h / 2), 0xC0C0C0u) << "no fill";
  EXPECT_GT(count(5, 34 * h, 40, 35 * h, 0xA0A0A4u), 20) << "the outline";
  // The circle of velocity 127 spans 23 pixels across its row's middle (the outline included).
  const int across = count(0, 36 * h + h / 2, 60, 36 * h + h / 2 + 1, 0xFF0000u) + 2;
  EXPECT_GE(across, 20);
  EXPECT_LE(across, 23);
  EXPECT_EQ(count(0, 35 * h, 60, 36 * h, 0xFF0000u), 0) << "nothing red in the row above";
  CWindowImage box = AfxGrabWindow(w.layoutBox);
  ASSERT_FALSE(box.IsNull());
  int text = 0;
  for (uint32_t px : box.pixels) text += (px & 0xFFFFFF) == 0x00FFD5u;
  EXPECT_GT(text, 5) << "\"Layout 1\" in its colour";
}

// The step cursor goes up and down the rows as the instrument pane orders them (in note order
// up is the next lower note), an octave being twelve rows, and stops at the first and last row;
// the row it reaches is brought into view. A band drawn with the cursor spans its rows.
TEST_F(DrumWindow, TheStepCursorAndItsBandGoByRows) {
  Insert(0, 0, MPEVENT_NOTE, 36, 127, 64, 120);
  Insert(0, 480, MPEVENT_NOTE, 35, 127, 64, 120);
  Insert(0, 480, MPEVENT_NOTE, 37, 127, 64, 120);
  Insert(0, 480, MPEVENT_NOTE, 38, 127, 64, 120);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);  // the cursor shown, as at a first start
  const HWND grid = Wnds(frame).grid;
  CRect client;
  ::GetClientRect(grid, &client);
  const int h = Q(frame, kDrumRowHeight);
  const struct {
    const char* what;
    bool movedLayout;  // row 41 holding note 50, notes 41 to 49 a row lower
    int from;
    UINT command;
    int to;
  } cases[] = {
      {"up: the next lower note", false, 40, piano::ID_CURSOR_UP, 39},
      {"down: the next higher note", false, 40, piano::ID_CURSOR_DOWN, 41},
      {"up from the first row: nothing", false, 0, piano::ID_CURSOR_UP, 0},
      {"down from the last row: nothing", false, 127, piano::ID_CURSOR_DOWN, 127},
      {"an octave up", false, 40, piano::ID_CURSOR_OCTAVE_UP, 28},
      {"an octave up from row 5: the first row", false, 5, piano::ID_CURSOR_OCTAVE_UP, 0},
      {"an octave down from row 120: the last row", false, 120, piano::ID_CURSOR_OCTAVE_DOWN, 127},
      {"an octave down from the last row: nothing", false, 127, piano::ID_CURSOR_OCTAVE_DOWN, 127},
      {"down from row 40 into row 41", true, 40, piano::ID_CURSOR_DOWN, 50},
      {"up from row 42 into row 41", true, 41, piano::ID_CURSOR_UP, 50},
      {"an octave up from row 41", true, 50, piano::ID_CURSOR_OCTAVE_UP, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.movedLayout && Q(frame, kDrumNoteOfRow, 41) != 50) Q(frame, kDrumMoveRow, 50, 41);
    ASSERT_EQ(Q(frame, kDrumNoteOfRow, 41), c.movedLayout ? 50 : 41);
    RECT at{};
    EXPECT_EQ(Q(frame, kDrumCaret, 960, c.from, &at), c.from);
    Command(frame, c.command);
    EXPECT_EQ(Q(frame, kDrumCaret, -1, 0, &at), c.to);
    EXPECT_EQ(at.left, 960) << "the time kept";
    const int row = Q(frame, kDrumRowOfNote, c.to), origin = Q(frame, kDrumOriginY);
    // The caret 5 pixels left of the time, at the top of the row.
    EXPECT_EQ(at.right, Q(frame, kDrumTimeToX, 960) - 5);
    EXPECT_EQ(at.top, row * h - origin);
    if (c.to == c.from) continue;
    EXPECT_GE(row * h, origin) << "the row in view";
    EXPECT_LT(row * h, origin + client.Height()) << "the row in view";
  }
  {
    SCOPED_TRACE("selected hits moved with the cursor go a row down each, as the cursor does");
    ASSERT_EQ(Q(frame, kDrumNoteOfRow, 41), 50);
    Insert(0, 960, MPEVENT_NOTE, 40, 127, 64, 120);
    Insert(0, 960, MPEVENT_NOTE, 45, 127, 64, 120);
    Flush();
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
      if (d.time == 960 && (d.bytes[0] == 40 || d.bytes[0] == 45)) m_doc->SelectEvent(m_tracks[0], m_blocks[0], here);
    }
    Flush();
    Q(frame, kDrumCaret, 960, 40);
    Command(frame, piano::ID_NOTE_UP + 1);  // down a row, into row 41
    EXPECT_EQ(Q(frame, kDrumCaret, -1), 50);
    std::vector<int> at960;
    p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    while (p && m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE))
      if (d.time == 960) at960.push_back(d.bytes[0]);
    std::sort(at960.begin(), at960.end());
    // 40 in row 40 into row 41 (note 50); 45 in row 46 into row 47 (note 46), not 45 + 10; the
    // song's unselected 62 stays.
    EXPECT_EQ(at960, (std::vector<int>{46, 50, 62}));
  }
  // From 36 at the origin a grid step right and a row down: the band over rows 36 and 37
  // selects the hits there, not those of 35 and 38 beside them.
  Q(frame, kDrumShowLayout, 0);
  ASSERT_EQ(Q(frame, kDrumNoteOfRow, 41), 41);
  Q(frame, kDrumCaret, 0, 36);
  Command(frame, piano::ID_RANGE_RIGHT);
  Command(frame, piano::ID_RANGE_UP + 1);  // the band a row down
  EXPECT_EQ(Q(frame, kDrumCaret, -1), 37);
  std::vector<int> selected;
  POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
  SongEventData d;
  while (p) {
    const POSITION here = p;
    if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
    if (m_doc->IsEventSelected(here)) selected.push_back(d.bytes[0]);
  }
  EXPECT_EQ(selected, (std::vector<int>{36, 37}));
  {
    SCOPED_TRACE("scrolled down until the cursor's row is above the grid: it rides on the top row");
    Q(frame, kDrumCaret, 960, 36);
    const int row = Q(frame, kDrumRowOfNote, 36);
    for (int i = 0; i < 128 && Q(frame, kDrumOriginY) <= row * h; ++i)
      ::SendMessage(Wnds(frame).view, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    const int top = Q(frame, kDrumOriginY) / h;
    ASSERT_GT(top, row);
    EXPECT_EQ(Q(frame, kDrumCaret, -1), Q(frame, kDrumNoteOfRow, top));
  }
}

// Change Drum Kit: the Voice List dialog on the pane's kit; the kit chosen there names the rows,
// the song keeps its events.
struct KitScript {
  int shown = 0;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<KitScript*>(self);
    if (!begin || !modal) return;
    ++s->shown;
    auto* programs = dynamic_cast<CListBox*>(CWnd::FromHandlePermanent(::GetDlgItem(modal, 1098)));
    if (programs) {
      programs->SetCurSel(16);
      ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(1098, LBN_SELCHANGE), reinterpret_cast<LPARAM>(programs->m_hWnd));
    }
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
};

TEST_F(DrumWindow, ChangeDrumKitNamesTheRowsForTheDisplayOnly) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const size_t events = Notes(0).size();
  KitScript s;
  AfxAddModalListener(&KitScript::OnModal, &s);
  Command(frame, ID_CHANGE_KIT);
  AfxRemoveModalListener(&KitScript::OnModal, &s);
  EXPECT_EQ(s.shown, 1);
  EXPECT_EQ(Q(frame, kDrumKitProgram), 16) << "the chosen kit";
  EXPECT_EQ(Name(frame, 20), "Note No.20");
  EXPECT_EQ(Notes(0).size(), events);
  std::string undo;
  m_doc->GetUndoName(&undo);
  EXPECT_EQ(undo, "") << "no edit of the song";
}

// With the test database registered: its names and icons for the keys it knows on its kit, its
// text without a picture where it answers that it knows none, and no request on an unknown kit.
TEST_F(DrumWindow, NamesAndImagesFromTheDatabase) {
  const std::string module = fwtest::BinDir() + "/testmodules/hosttestplugins.so";
  ASSERT_EQ(com::RegisterServer(host::test::CLSID_TestDatabase, "Test database", "Both", module.c_str()), S_OK);
  ASSERT_EQ(com::RegisterDiscovery(kDatabaseManagerKey, host::test::CLSID_TestDatabase, nullptr), S_OK);
  Insert(0, 0, MPEVENT_PROGRAM, host::test::kTestDrumKit, 0);
  const HWND frame = OpenDrum();
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDatabaseManagerKey);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Q(frame, kDrumKitProgram), host::test::kTestDrumKit);
  const struct {
    int row;
    const char* name;
    bool image;
  } rows[] = {{36, "Kit Kick", true}, {38, "Kit Snare", true}, {42, "Kit Hat", true},
              {40, "No Drum Key : 40", false}, {20, "No Drum Key : 20", false}, {100, "No Drum Key : 100", false}};
  for (const auto& r : rows) {
    EXPECT_EQ(Name(frame, r.row), r.name) << r.row;
    EXPECT_EQ(Q(frame, kDrumRowImage, r.row) >= 0, r.image) << r.row;
  }
  // Another kit: the database knows none of its keys.
  Insert(0, 10, MPEVENT_PROGRAM, 26, 0);
  Flush();
  EXPECT_EQ(Q(frame, kDrumKitProgram), 26);
  EXPECT_EQ(Name(frame, 36), "No Drum Key : 36");
  EXPECT_EQ(Q(frame, kDrumRowImage, 36), -1);
  // A moved row keeps its name and image.
  Insert(0, 20, MPEVENT_PROGRAM, host::test::kTestDrumKit, 0);
  Flush();
  Q(frame, kDrumMoveRow, 36, 10);
  EXPECT_EQ(Name(frame, 10), "Kit Kick");
  EXPECT_GE(Q(frame, kDrumRowImage, 10), 0);
}

// A row pressed and released on the real engine core: the key's note-on with velocity 120 and
// then velocity 0, on the track's channel, through the track's port to the loopback device.
TEST_F(DrumWindow, ARowClickPlaysItsKeyOnTheTracksChannel) {
  fwtest::LoopbackOut out;
  ASSERT_TRUE(out.Connect(m_doc, m_tracks[0], 9));
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const int row = 33;
  const POINT at = RowPoint(frame, row);
  const HWND pane = Wnds(frame).instruments;
  // The button held while the row's drag follows the mouse, then let go.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::PostMessage(pane, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  });
  ::SendMessage(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  release.join();
  const std::vector<std::vector<BYTE>> heard = out.Heard(2);
  out.Release();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (std::vector<BYTE>{0x99, static_cast<BYTE>(Q(frame, kDrumNoteOfRow, row)), 120}));
  // The release: velocity 0, sent as a note-on or a note-off of channel 10 as the output has it.
  ASSERT_EQ(heard[1].size(), 3u);
  EXPECT_TRUE(heard[1][0] == 0x99 || heard[1][0] == 0x89) << static_cast<int>(heard[1][0]);
  EXPECT_EQ(heard[1][1], static_cast<BYTE>(Q(frame, kDrumNoteOfRow, row)));
  EXPECT_EQ(heard[1][2], 0);
}

// Where a press lands on a hit decides its drag: left of the centre the instrument stays (a drag
// in time), right of it the time stays; never a resize. A rubber band selects the hits whose
// circles it touches.
TEST_F(DrumWindow, HitZonesAndTheRubberBand) {
  Insert(0, 0, MPEVENT_NOTE, 33, 127, 64, 120);
  Insert(0, 0, MPEVENT_NOTE, 34, 127, 64, 120);
  Insert(0, 480, MPEVENT_NOTE, 36, 127, 64, 120);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const int h = Q(frame, kDrumRowHeight), origin = Q(frame, kDrumOriginY);
  auto middle = [&](int note) { return note * h + h / 2 - origin; };
  const int x36 = Q(frame, kDrumTimeToX, 480);
  const struct {
    const char* what;
    int x, y;
    DWORD keepsInstrument;
  } zones[] = {{"left half", x36 - 6, middle(36), 0x1}, {"right half", x36 + 6, middle(36), 0}, {"left edge", x36 - 10, middle(36), 0x1}};
  for (const auto& z : zones) {
    const DWORD flags = static_cast<DWORD>(Q(frame, kDrumHitFlags, z.x, z.y));
    ASSERT_NE(flags & 0xFFFF, 0u) << z.what << ": a hit";
    EXPECT_EQ(flags & 0x1, z.keepsInstrument) << z.what;
    EXPECT_EQ(flags & 0x2, 0u) << z.what << ": never a resize";
  }
  EXPECT_EQ(Q(frame, kDrumHitFlags, x36 + 14, middle(36)), 0) << "beside the circle";
  EXPECT_EQ(Q(frame, kDrumHitFlags, x36 + 9, middle(36) - 9), 0) << "inside the square, outside the circle";
  const struct {
    const char* what;
    RECT band;
    int selected;
  } bands[] = {
      {"rows 33 and 34 at the origin", {5, middle(33) - 4, 30, middle(34) + 4}, 2},
      {"touching the edge of 36's circle", {x36 + 10, middle(36) - 2, x36 + 40, middle(36) + 2}, 1},
      {"between the hits", {60, middle(35) - 2, 100, middle(35) + 2}, 0},
  };
  for (const auto& b : bands) {
    RECT band = b.band;
    EXPECT_EQ(Q(frame, kDrumBandSelect, 0, 0, &band), b.selected) << b.what;
  }
  // A time band selects the hits it crosses and any other event from its start on.
  Insert(0, 480, MPEVENT_PROGRAM, 30, 0);
  Insert(0, 200, MPEVENT_PROGRAM, 31, 0);
  Flush();
  const struct {
    const char* what;
    int from, to, selected;
  } times[] = {
      {"the hits at the origin, the block's note 60 among them", 5, 30, 3},
      {"36's hit and the program change beside it", x36 - 4, x36 + 4, 2},
      {"the program change at 200 alone", Q(frame, kDrumTimeToX, 200) - 2, Q(frame, kDrumTimeToX, 200) + 2, 1},
  };
  for (const auto& t : times) EXPECT_EQ(Q(frame, kDrumTimeBand, t.from, t.to), t.selected) << t.what;
}

}  // namespace
}  // namespace zep::drum

namespace zep::drum {
namespace {

class DrumPencil : public DrumWindow {
 protected:
  struct Hit {
    int time, note, velocity, length;
    bool operator==(const Hit& o) const {
      return time == o.time && note == o.note && velocity == o.velocity && length == o.length;
    }
  };
  // The first track's notes; with before, those not in it.
  std::vector<Hit> Hits(const std::vector<Hit>& before = {}) {
    std::vector<Hit> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE))
      if (d.kind == MPEVENT_NOTE && std::find(before.begin(), before.end(), Hit{d.time, d.bytes[0], d.bytes[1], d.value}) == before.end())
        out.push_back({d.time, d.bytes[0], d.bytes[1], d.value});
    return out;
  }
  std::string UndoName() {
    std::string name;
    m_doc->GetUndoName(&name);
    return name;
  }
  // Grid client coordinates of a time and the middle of a note's row.
  POINT At(HWND frame, int ticks, int note) {
    const int h = Q(frame, kDrumRowHeight);
    return {Q(frame, kDrumTimeToX, ticks) + 1, Q(frame, kDrumRowOfNote, note) * h - Q(frame, kDrumOriginY) + h / 2};
  }
  void Undo() {
    ASSERT_TRUE(m_doc->Undo());
    Flush();
  }
  // The palette: fff (velocity 127) and an eighth at gate 100.
  void PaletteFffEighth() {
  tagMPNOTIFY record{};
  record.kind = MPNOTIFY_NOTEPALETTE;
  record.code = 255u << 8;
  record.value = 127u << 24 | 7u << 16 | 100u << 8 | 3u;
  Song().FireNotify(&record);
  Flush();
  }
};

// The pencil's hit, with the palette's velocity and length, goes in where its drag ends: at the
// press point when it is let go there, else in the row and at the time it is dropped on; one
// "Insert Event" step either way.
TEST_F(DrumPencil, TheNewHitIsDraggedAndLandsWhereItIsDropped) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  PaletteFffEighth();
  const int bar = Q(frame, kDrumPaletteBar);
  EXPECT_EQ(bar & 1, 1) << "the frame has its palette bar";
  EXPECT_EQ(bar >> 8, 127) << "the palette's velocity reaches the grid";
  Command(frame, piano::ID_TOOL_PENCIL);
  ASSERT_EQ(Q(frame, kDrumTool), 1);
  const HWND grid = Wnds(frame).grid;
  const struct {
    const char* what;
    int dropTime, dropNote;  // -1: no drop
    Hit want;
  } cases[] = {
      {"let go where it was pressed", -1, -1, {1920, 46, 127, 480}},
      {"dropped a quarter later two rows down", 2880, 48, {2880, 48, 127, 480}},
      {"dropped past the last row", 2880, 200, {2880, 127, 127, 480}},
  };
  const std::vector<Hit> before = Hits();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    const POINT press = At(frame, 1920, 46);
    if (c.dropTime < 0) {
      // The real press: the drag has nowhere to go and ends at once.
      ::PostMessage(grid, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
      ::SendMessage(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    } else {
      POINT to = At(frame, c.dropTime, std::min(c.dropNote, 127));
      if (c.dropNote > 127) to.y += (c.dropNote - 127) * Q(frame, kDrumRowHeight);
      RECT at{to.x, to.y, to.x, to.y};
      EXPECT_EQ(Q(frame, kDrumPencilDrop, press.x, press.y, &at), 1);
    }
    Flush();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), "Insert Event");
    EXPECT_EQ(Hits(before), std::vector<Hit>{c.want});
    Undo();
    EXPECT_TRUE(Hits(before).empty());
  }
}

// The brush puts in, as one "Insert Event" step, the palette's hit with the instrument of the row
// it paints over, wherever the kit's layout has put that instrument; the press's own row counts
// for nothing.
TEST_F(DrumPencil, TheBrushPaintsTheInstrumentOfTheRowUnderIt) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  PaletteFffEighth();
  // Row 41 holds note 50.
  Q(frame, kDrumMoveRow, 50, 41);
  ASSERT_EQ(Q(frame, kDrumNoteOfRow, 41), 50);
  Command(frame, piano::ID_TOOL_BRUSH);
  ASSERT_EQ(Q(frame, kDrumTool), 3);
  const HWND grid = Wnds(frame).grid;
  const int h = Q(frame, kDrumRowHeight);
  const POINT press = At(frame, 1920, 44);
  const POINT paint = {Q(frame, kDrumTimeToX, 2880) + 1, 41 * h - Q(frame, kDrumOriginY) + h / 2};
  const std::vector<Hit> before = Hits();
  const int undo = m_doc->GetUndoIndex();
  POINT screen = paint;
  ::ClientToScreen(grid, &screen);
  ::SetCursorPos(screen.x, screen.y);
  for (int i = 0; i < 2; ++i) ::PostMessage(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(paint.x, paint.y));
  ::PostMessage(grid, WM_LBUTTONUP, 0, MAKELPARAM(paint.x, paint.y));
  ::SendMessage(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  Flush();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
  EXPECT_EQ(Hits(before), (std::vector<Hit>{{2880, 50, 127, 480}}));
}

// Notes copied in the piano roll land as hits, in the rows as far from the one they are dropped
// on as their notes lay from the first one's, the last row holding what goes past it.
TEST_F(DrumPencil, NotesOfThePianoRollDropAsHitsInTheRows) {
  const PianoBeside both = OpenBeside();
  ASSERT_TRUE(both.Ready());
  const HWND frame = both.drum;
  const PianoWindows& pw = both.pw;
  // The block's rising line 60, 62, 64, 66, a quarter apart.
  ::SendMessage(pw.page, WM_COMMAND, ID_EDIT_SELECT_ALL_CMD, 0);
  ::SendMessage(pw.page, WM_COMMAND, ID_EDIT_COPY_CMD, 0);
  const struct {
    const char* what;
    int note;
    std::vector<int> notes;
  } cases[] = {
      {"on the row of 36", 36, {36, 38, 40, 42}},
      {"near the last row", 125, {125, 127, 127, 127}},
  };
  const std::vector<Hit> before = Hits();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const POINT to = At(frame, 7680, c.note);
    EXPECT_EQ(Q(frame, kDrumDropClipboard, to.x, to.y), 1);
    Flush();
    EXPECT_EQ(UndoName(), "Copy");
    std::vector<Hit> want;
    for (size_t i = 0; i < c.notes.size(); ++i) want.push_back({7680 + 960 * static_cast<int>(i), c.notes[i], 100, 480});
    EXPECT_EQ(Hits(before), want);
    Undo();
  }
}

// Drags through the drop targets the panes registered, step by step as the system's drag hands
// them on (the offscreen toolkit runs no drag of its own).
class DrumDrag : public DrumPencil {
 protected:
  void SetUp() override {
    DrumPencil::SetUp();
    if (HasFatalFailure()) return;
    m_drag = reinterpret_cast<DrumDragFn>(dlsym(m_drum, kDrumDragSymbol));
    ASSERT_NE(m_drag, nullptr);
  }
  void TearDown() override {
    EndDrag();
    DrumPencil::TearDown();
  }
  // The grid's drag begun on the hit at p; FALSE without one.
  bool BeginDrag(HWND frame, POINT p) {
    EndDrag();
    m_frame = frame;
    m_data = m_drag(frame, p.x, p.y);
    return m_data != nullptr;
  }
  void EndDrag() {
    if (m_data) m_data->Release();
    m_data = nullptr;
    if (m_frame) m_drag(m_frame, -1, -1);
    m_frame = nullptr;
  }
  enum Step { kEnter, kOver, kLeave, kDrop };
  // One step of a drag over window at its client point p; the effect the target answers.
  static DWORD Deliver(HWND window, Step step, IDataObject* data, POINT p, DWORD keys) {
    IDropTarget* target = AfxRegisteredDropTarget(window);
    EXPECT_NE(target, nullptr);
    if (!target) return DROPEFFECT_NONE;
    ::ClientToScreen(window, &p);
    const POINTS at{static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)};
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    switch (step) {
      case kEnter: target->DragEnter(data, keys, at, &effect); break;
      case kOver: target->DragOver(keys, at, &effect); break;
      case kLeave: target->DragLeave(); effect = DROPEFFECT_NONE; break;
      case kDrop: target->Drop(data, keys, at, &effect); break;
    }
    return effect;
  }
  // A whole drag over window from entering at p to the drop there.
  DWORD DropAt(HWND window, IDataObject* data, POINT p, DWORD keys) {
    Deliver(window, kEnter, data, p, keys);
    Deliver(window, kOver, data, p, keys);
    return Deliver(window, kDrop, data, p, keys);
  }
  // Grid client coordinates of a time and the middle of a row.
  POINT AtRow(HWND frame, int ticks, int row) {
    const int h = Q(frame, kDrumRowHeight);
    return {Q(frame, kDrumTimeToX, ticks), row * h - Q(frame, kDrumOriginY) + h / 2};
  }
  void Deselect(HWND frame) {
    RECT nowhere{300, 0, 301, 1};
    Q(frame, kDrumBandSelect, 0, 0, &nowhere);
  }

  DrumDragFn m_drag = nullptr;
  IDataObject* m_data = nullptr;
  HWND m_frame = nullptr;
};

// A drag inside the grid moves the selected hits by rows, held to the time or the row by the
// half of the hit it began on; with Ctrl it drops copies wherever the pointer is. Either way a
// hit takes the note of the row it lands in, not its note moved by as many numbers.
TEST_F(DrumDrag, HitsMovedAndCopiedInsideTheGridGoByRows) {
  Insert(0, 480, MPEVENT_NOTE, 36, 127, 64, 120);
  Insert(0, 960, MPEVENT_NOTE, 38, 127, 64, 120);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  // Row 41 holds note 50 and the notes 41 to 49 lie a row lower.
  ASSERT_EQ(Q(frame, kDrumNoteOfRow, 41), 41);
  Q(frame, kDrumMoveRow, 50, 41);
  ASSERT_EQ(Q(frame, kDrumNoteOfRow, 41), 50);
  ASSERT_EQ(Q(frame, kDrumNoteOfRow, 43), 42);
  const HWND grid = Wnds(frame).grid;
  const std::vector<Hit> before = Hits();
  const struct {
    const char* what;
    int half;  // -1 the left half of 36's hit, +1 the right
    bool both;  // 38 selected beside 36
    DWORD keys;
    int dropTime, dropRow;
    std::vector<Hit> now;  // the track's notes not there before
    int added;
    const char* undo;
  } cases[] = {
      {"plain, from the right half: to another row, the time kept", 1, false, 0, 1920, 40, {{480, 40, 127, 120}}, 0, "Change Event"},
      {"plain, from the left half: in time, the row kept", -1, false, 0, 1920, 44, {{1920, 36, 127, 120}}, 0, "Change Event"},
      {"plain, two hits across rows, the second onto a row with another note", 1, true, 0, 1920, 39,
       {{480, 39, 127, 120}, {960, 50, 127, 120}}, 0, "Change Event"},
      {"Ctrl: a copy in the row and at the time dropped on", 1, false, MK_CONTROL, 1920, 40, {{1920, 40, 127, 120}}, 1, "Copy"},
      {"Ctrl from the left half: free all the same", -1, false, MK_CONTROL, 2880, 44, {{2880, 43, 127, 120}}, 1, "Copy"},
      {"Ctrl, two hits across rows, the second onto a row with another note", 1, true, MK_CONTROL, 1920, 39,
       {{1920, 39, 127, 120}, {2400, 50, 127, 120}}, 2, "Copy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Deselect(frame);
    if (c.both) {
      Q(frame, kDrumSelectInstrument, 36);
      Q(frame, kDrumSelectInstrument, 38);
    }
    const POINT press = {At(frame, 480, 36).x - 1 + 5 * c.half, At(frame, 480, 36).y};
    ASSERT_TRUE(BeginDrag(frame, press));
    // The pointer as far into the time dropped on as it was into the hit.
    POINT to = AtRow(frame, c.dropTime, c.dropRow);
    to.x += press.x - Q(frame, kDrumTimeToX, 480);
    const int undo = m_doc->GetUndoIndex();
    EXPECT_EQ(DropAt(grid, m_data, to, c.keys), c.keys & MK_CONTROL ? DWORD{DROPEFFECT_COPY} : DWORD{DROPEFFECT_MOVE});
    EndDrag();
    Flush();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), c.undo);
    EXPECT_EQ(Hits(before), c.now);
    EXPECT_EQ(Hits().size(), before.size() + static_cast<size_t>(c.added));
    Undo();
    EXPECT_EQ(Hits(), before);
  }
}

// While hits are dragged over the grid, the circles they would land as are outlined there (at
// the hits' sizes), moved as the pointer moves and kept over a repaint; leaving takes them away.
TEST_F(DrumDrag, TheDroppedHitsCirclesAreOutlinedWhileDragging) {
  Insert(0, 480, MPEVENT_NOTE, 36, 127, 64, 120);
  Insert(0, 960, MPEVENT_NOTE, 38, 10, 64, 120);
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const HWND grid = Wnds(frame).grid;
  Deselect(frame);
  Q(frame, kDrumSelectInstrument, 36);
  Q(frame, kDrumSelectInstrument, 38);
  Flush();
  const int h = Q(frame, kDrumRowHeight), origin = Q(frame, kDrumOriginY);
  ASSERT_LE(origin, 34 * h);
  const CWindowImage plain = AfxGrabWindow(grid);
  ASSERT_FALSE(plain.IsNull());
  ASSERT_GE(plain.height / plain.scale + origin, 43 * h) << "rows 34 to 42 in view";
  // The circle of a hit of that velocity at that time and row, in grid client pixels.
  auto circle = [&](int ticks, int row, int velocity) {
    const int d = DrumCircleDiameter(h, DrumSizeClass(velocity));
    const int left = Q(frame, kDrumTimeToX, ticks) - d / 2, top = row * h + h / 2 - origin - d / 2;
    return CRect(left, top, left + d, top + d);
  };
  // Every pixel that differs from the plain grid lies on one of the outlines, and each outline
  // is drawn dotted all round.
  auto expectOutlines = [&](const std::vector<CRect>& outlines) {
    const CWindowImage now = AfxGrabWindow(grid);
    ASSERT_EQ(now.width, plain.width);
    ASSERT_EQ(now.height, plain.height);
    std::vector<int> onOutline(outlines.size(), 0);
    int astray = 0;
    for (int y = 0; y < now.height; ++y)
      for (int x = 0; x < now.width; ++x) {
        if (now.Pixel(x, y) == plain.Pixel(x, y)) continue;
        const int px = static_cast<int>(x / now.scale), py = static_cast<int>(y / now.scale);
        bool found = false;
        for (size_t i = 0; i < outlines.size() && !found; ++i) {
          const CRect& r = outlines[i];
          const bool inside = px >= r.left && px < r.right && py >= r.top && py < r.bottom;
          if (inside && (px == r.left || px == r.right - 1 || py == r.top || py == r.bottom - 1)) found = true, ++onOutline[i];
        }
        astray += found ? 0 : 1;
      }
    EXPECT_EQ(astray, 0) << "pixels changed off the outlines";
    for (size_t i = 0; i < outlines.size(); ++i) {
      const CRect& r = outlines[i];
      EXPECT_GE(onOutline[i] / (now.scale * now.scale), (2 * (r.Width() + r.Height()) - 4) / 3) << "outline " << i;
    }
  };
  const POINT press = {Q(frame, kDrumTimeToX, 480) + 4, 36 * h + h / 2 - origin};
  ASSERT_TRUE(BeginDrag(frame, press));
  const int into = press.x - Q(frame, kDrumTimeToX, 480);
  {
    SCOPED_TRACE("Ctrl held: both hits three quarters later, two rows down");
    POINT to = AtRow(frame, 1920, 38);
    to.x += into;
    EXPECT_EQ(Deliver(grid, kEnter, m_data, to, MK_CONTROL), DWORD{DROPEFFECT_COPY});
    EXPECT_EQ(Deliver(grid, kOver, m_data, to, MK_CONTROL), DWORD{DROPEFFECT_COPY});
    expectOutlines({circle(1920, 38, 127), circle(2400, 40, 10)});
    ::InvalidateRect(grid, nullptr, TRUE);
    Settle();
    SCOPED_TRACE("after a repaint");
    expectOutlines({circle(1920, 38, 127), circle(2400, 40, 10)});
  }
  {
    SCOPED_TRACE("no Ctrl, begun on the right half: the times kept, rows moved");
    POINT to = AtRow(frame, 2880, 34);
    to.x += into;
    EXPECT_EQ(Deliver(grid, kOver, m_data, to, 0), DWORD{DROPEFFECT_MOVE});
    expectOutlines({circle(480, 34, 127), circle(960, 36, 10)});
  }
  Deliver(grid, kLeave, m_data, {0, 0}, 0);
  expectOutlines({});
  EXPECT_EQ(Hits().size(), 6u) << "nothing dropped";
}

// A dragged hit sounds in the instrument of the row under the pointer, anew only when the row
// changes, on the track's channel at its own velocity; leaving the pane ends the sound.
TEST_F(DrumDrag, TheDraggedHitSoundsInTheRowUnderThePointer) {
  Insert(0, 480, MPEVENT_NOTE, 36, 100, 64, 120);
  fwtest::LoopbackOut out;
  ASSERT_TRUE(out.Connect(m_doc, m_tracks[0], 9));
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  const HWND grid = Wnds(frame).grid;
  // Begun on the right half: the drag moves the hit between rows.
  ASSERT_TRUE(BeginDrag(frame, {Q(frame, kDrumTimeToX, 480) + 4, AtRow(frame, 0, 36).y}));
  out.Heard(1);  // the press sounds the hit
  out.Forget();
  Deliver(grid, kEnter, m_data, AtRow(frame, 960, 40), 0);
  Deliver(grid, kOver, m_data, AtRow(frame, 1200, 40), 0);
  Deliver(grid, kOver, m_data, AtRow(frame, 1200, 42), 0);
  Deliver(grid, kLeave, m_data, {0, 0}, 0);
  const std::vector<std::vector<BYTE>> heard = out.Heard(4);
  out.Release();
  std::vector<int> on;
  int lastOff = -1;
  for (const std::vector<BYTE>& m : heard) {
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0] & 0x0F, 9) << "channel 10";
    if ((m[0] & 0xF0) == 0x90 && m[2] > 0) {
      on.push_back(m[1]);
      EXPECT_EQ(m[2], 100);
    } else {
      lastOff = m[1];
    }
  }
  EXPECT_EQ(on, (std::vector<int>{40, 42}));
  EXPECT_EQ(lastOff, 42) << "the last sound ended";
}

// Notes of the piano roll dragged onto the drum grid land as hits in its rows; those hits
// dragged from the grid onto the piano roll land there as notes, the grabbed one under the pointer.
TEST_F(DrumDrag, NotesDragToTheGridAsHitsAndBackAsNotes) {
  const PianoBeside both = OpenBeside();
  ASSERT_TRUE(both.Ready());
  const HWND piano = both.piano, frame = both.drum;
  const PianoWindows& pw = both.pw;
  const std::vector<Hit> before = Hits();
  // The block's rising line 60, 62, 64, 66, a quarter apart, as the piano's drag carries it.
  ::SendMessage(pw.page, WM_COMMAND, ID_EDIT_SELECT_ALL_CMD, 0);
  ::SendMessage(pw.page, WM_COMMAND, ID_EDIT_COPY_CMD, 0);
  IDataObject* notes = nullptr;
  ASSERT_EQ(OleGetClipboard(&notes), S_OK);
  const HWND grid = Wnds(frame).grid;
  EXPECT_EQ(DropAt(grid, notes, At(frame, 7680, 36), 0), DWORD{DROPEFFECT_COPY});
  notes->Release();
  Flush();
  EXPECT_EQ(UndoName(), "Copy");
  const std::vector<Hit> hits = {{7680, 36, 100, 480}, {8640, 38, 100, 480}, {9600, 40, 100, 480}, {10560, 42, 100, 480}};
  EXPECT_EQ(Hits(before), hits);
  // The new hits are the selection; dragged by the second of them (38) onto the piano's row of
  // 40: that hit lands under the pointer as note 40, the others around it by as many semitones.
  ASSERT_TRUE(BeginDrag(frame, At(frame, 8640, 38)));
  PianoFacts pf{};
  ASSERT_TRUE(both.facts(piano, &pf));
  const POINT onPiano = {both.timeToX(piano, 11520) + 1, (127 - 40) * pf.rowHeight - pf.originY + pf.rowHeight / 2};
  EXPECT_EQ(DropAt(pw.notePane, m_data, onPiano, 0), DWORD{DROPEFFECT_COPY});
  EndDrag();
  Flush();
  EXPECT_EQ(UndoName(), "Copy");
  std::vector<Hit> twice = hits;
  for (const Hit& hit : hits) twice.push_back({hit.time + 11520 - 8640, hit.note + 2, hit.velocity, hit.length});
  EXPECT_EQ(Hits(before), twice);
}

// A vertical zoom keeps the first selected hit in time (not the highest row) where it was on the
// screen, to within a row: the rows scroll by whole new rows, rounded towards the top.
TEST_F(DrumDrag, AVerticalZoomKeepsTheFirstSelectedHitInTimeOnItsRow) {
  const HWND frame = OpenDrum();
  ASSERT_NE(frame, nullptr);
  RECT client{};
  ::GetClientRect(Wnds(frame).grid, &client);
  for (const UINT zoom : {piano::ID_ZOOM_V_IN, piano::ID_ZOOM_V_IN, piano::ID_ZOOM_V_OUT}) {
    SCOPED_TRACE(zoom);
    const int h = Q(frame, kDrumRowHeight), origin = Q(frame, kDrumOriginY);
    // The first hit in time in the last whole row in view, a later one in the first.
    const int top = (origin + h - 1) / h, bottom = (origin + client.bottom) / h - 1;
    ASSERT_GT(bottom - top, 12);
    Insert(0, 480, MPEVENT_NOTE, static_cast<BYTE>(Q(frame, kDrumNoteOfRow, bottom)), 100, 64, 120);
    Insert(0, 960, MPEVENT_NOTE, static_cast<BYTE>(Q(frame, kDrumNoteOfRow, top)), 100, 64, 120);
    Flush();
    Deselect(frame);
    Q(frame, kDrumSelectInstrument, Q(frame, kDrumNoteOfRow, bottom));
    Q(frame, kDrumSelectInstrument, Q(frame, kDrumNoteOfRow, top));
    const int d = bottom * h - origin;
    Command(frame, zoom);
    Settle();
    const int g = Q(frame, kDrumRowHeight);
    ASSERT_NE(g, h);
    EXPECT_EQ(Q(frame, kDrumOriginY), std::max(0, g * ((g * bottom - d) / g)));
  }
}

}  // namespace
}  // namespace zep::drum
