// The list modules inside the program's plug-in host: registered by zepregsvr in the test's
// private registry, opened on a song read from a csvmidi-made MIDI file, their windows and rows
// read through the modules' exports.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/tests/support/CommandUpdate.h"
#include "framework/tests/support/MessageBoxes.h"
#include "interfaces/Database.h"
#include "main/files/SongFile.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/ListInspect.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "interfaces/ZWDatabase.h"
#include "platform/com/Register.h"
#include "testing/ToolCheck.h"

namespace zep::listtest {

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : "";
}

inline void Settle() {
  for (int i = 0; i < 6; ++i) {
    AfxProcessEvents(10);
    AfxPumpPending();
  }
}

// The exports of one list module.
struct ListModule {
  void* handle = nullptr;
  ListWindowsFn windows = nullptr;
  ListRowTextFn rowText = nullptr;
  ListPaintedTextFn paintedText = nullptr;
  ListPaintedTextFn drawnText = nullptr;
  ListRowColourFn rowColour = nullptr;
  ListCursorFn cursor = nullptr;
  ListKeyFn key = nullptr;
  ListBlockEntryFn blockEntry = nullptr;
  ListCellRectFn cellRect = nullptr;
  bool Load(const std::string& path) {
    handle = dlopen(path.c_str(), RTLD_NOW);
    if (!handle) return false;
    windows = reinterpret_cast<ListWindowsFn>(dlsym(handle, kListWindowsSymbol));
    rowText = reinterpret_cast<ListRowTextFn>(dlsym(handle, kListRowTextSymbol));
    paintedText = reinterpret_cast<ListPaintedTextFn>(dlsym(handle, kListPaintedTextSymbol));
    drawnText = reinterpret_cast<ListPaintedTextFn>(dlsym(handle, kListDrawnTextSymbol));
    rowColour = reinterpret_cast<ListRowColourFn>(dlsym(handle, kListRowColourSymbol));
    cursor = reinterpret_cast<ListCursorFn>(dlsym(handle, kListCursorSymbol));
    key = reinterpret_cast<ListKeyFn>(dlsym(handle, kListKeySymbol));
    blockEntry = reinterpret_cast<ListBlockEntryFn>(dlsym(handle, kListBlockEntrySymbol));
    cellRect = reinterpret_cast<ListCellRectFn>(dlsym(handle, kListCellRectSymbol));
    return windows && rowText && paintedText && drawnText && rowColour && cursor && key && blockEntry && cellRect;
  }
  ~ListModule() {
    if (handle) dlclose(handle);
  }
};

class HostedList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kPluginsKey);
    com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE");
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDatabaseManagerKey);
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kZWDatabaseKey);
    for (const char* module : {"List.so", "CondList.so"})
      ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/" + module).c_str()), 0);
    RegisterMore();
    ASSERT_TRUE(m_list.Load(BinDir() + "/List.so")) << dlerror();
    ASSERT_TRUE(m_condList.Load(BinDir() + "/CondList.so")) << dlerror();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() / ("zep_list_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    SetPluginFrame(&m_frames);
    m_doc = new CBrevanoDoc;
    m_doc->SetMainWindow(&m_window);
    m_window.SetDocument(m_doc);
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
    AfxAddModalListener(&HostedList::OnModal, this);
    Boxes().clear();
    AfxSetMessageBoxHook(&fwtest::RecordBox);
  }
  void TearDown() override {
    AfxRemoveModalListener(&HostedList::OnModal, this);
    AfxSetMessageBoxHook(nullptr);
    delete m_doc;
    m_doc = nullptr;
    SetPluginRegistry(nullptr);
    delete m_registry;
    SetPluginFrame(nullptr);
    std::filesystem::remove_all(m_dir);
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDatabaseManagerKey);
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kZWDatabaseKey);
  }
  // Further modules the song finds when it is made.
  virtual void RegisterMore() {}

  // The song read from a MIDI file that csvmidi made of the text; FALSE without csvmidi.
  bool LoadCsv(const std::string& csv) {
    if (!testing::HaveCommand("csvmidi")) return false;
    const std::string text = (m_dir / "song.csv").string(), mid = (m_dir / "song.mid").string();
    std::ofstream(text) << csv;
    if (std::system(("csvmidi '" + text + "' '" + mid + "'").c_str()) != 0) return false;
    return LoadMidi(mid);
  }
  // The song read from a MIDI file.
  bool LoadMidi(const std::string& mid) {
    SongFileState state;
    if (!OpenSongFile(*m_doc, mid.c_str(), &state)) return false;
    m_doc->ClearUndoHistory();
    // What reading posted reaches the plug-ins before any opens, as in the program's loop.
    m_window.DispatchPosted();
    return true;
  }
  // The song's tracks in order (the conductor first).
  std::vector<POSITION> Tracks() {
    std::vector<POSITION> tracks;
    for (POSITION t = m_doc->Tracks().GetHeadPosition(); t;) {
      tracks.push_back(t);
      SongList<CTrack>::GetNext(t);
    }
    return tracks;
  }
  POSITION FirstBlock(POSITION track) { return m_doc->GetFirstBlockPosition(track); }
  // Selects the first block of the track with that index, alone.
  void SelectBlockOf(size_t index) {
    m_doc->ClearBlockSelection();
    m_doc->SelectBlock(Tracks()[index], FirstBlock(Tracks()[index]));
  }
  std::vector<SongEventData> Events(size_t trackIndex) {
    std::vector<SongEventData> out;
    const POSITION track = Tracks()[trackIndex], block = FirstBlock(track);
    POSITION p = m_doc->GetFirstEventPosition(track, block);
    SongEventData d;
    while (p && m_doc->GetNextEvent(track, block, &p, &d, FALSE)) out.push_back(d);
    return out;
  }

  // Opens the module with that document class as the song's window plug-in; its frame.
  HWND Open(const CLSID& document) {
    const POSITION entry = m_registry->FindByClsid(GuidToString(document).c_str());
    if (!entry) return nullptr;
    const POSITION pos = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
    if (!pos) return nullptr;
    const HWND frame = Song().Instances().GetAt(pos)->m_info.window;
    if (frame) m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620});
    Settle();
    return frame;
  }
  // The rows of the list as drawn, each its nine texts.
  std::vector<std::vector<std::string>> Rows(ListModule& module, HWND frame) { return Texts(module.rowText, frame); }
  // The rows of the page as a paint pass writes them, each its nine texts.
  std::vector<std::vector<std::string>> PaintedRows(ListModule& module, HWND frame) {
    int top = 0;
    module.cursor(frame, nullptr, nullptr, &top);
    return Texts(module.paintedText, frame, top);
  }
  // The texts of the rows from `first` on, one call to `text` for each.
  static std::vector<std::vector<std::string>> Texts(ListRowTextFn text, HWND frame, int first = 0) {
    std::vector<std::vector<std::string>> rows;
    char line[1024];
    const int count = text(frame, first, line, sizeof line);
    for (int r = first; r < first + count; ++r) {
      text(frame, r, line, sizeof line);
      std::vector<std::string> cells;
      std::string all = line;
      size_t start = 0;
      for (;;) {
        const size_t tab = all.find('\t', start);
        cells.push_back(all.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      rows.push_back(cells);
    }
    return rows;
  }
  // A key pressed in the list, as the host's frame hands it over.
  HRESULT Key(ListModule& module, HWND frame, UINT vk) {
    ListWindows w{};
    if (!module.windows(frame, &w)) return E_FAIL;
    MSG msg{};
    msg.hwnd = ::GetFocus() ? ::GetFocus() : w.grid;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    const HRESULT hr = module.key(frame, &msg);
    Deliver();
    return hr;
  }
  // A command of the list's menus or keys, as its accelerator or menu sends it.
  void Command(ListModule& module, HWND frame, UINT id) {
    ListWindows w{};
    ASSERT_TRUE(module.windows(frame, &w));
    ::SendMessage(w.page, WM_COMMAND, id, 0);
    Deliver();
  }
  // What the list's update handler makes of the command, as its menus and keys ask.
  using CommandState = fwtest::CommandState;
  CommandState Update(ListModule& module, HWND frame, UINT id) {
    ListWindows w{};
    if (!module.windows(frame, &w)) return {};
    return fwtest::QueryUpdate(w.page, id);
  }
  bool Enabled(ListModule& module, HWND frame, UINT id) { return Update(module, frame, id).enabled; }
  // Hands the song's posted notifications to its plug-ins, as the main frame's loop does.
  void Deliver() {
    m_window.DispatchPosted();
    Settle();
  }
  std::string UndoName() {
    std::string name;
    m_doc->GetUndoName(&name);
    return name;
  }
  CPluginManager& Song() { return *m_doc->GetMasterPluginManager(); }
  // Each dialog the list opens is answered as it opens, its caption kept.
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<HostedList*>(self);
    if (!begin) return;
    char caption[64] = {};
    ::GetWindowText(modal, caption, sizeof caption);
    me->m_dialogs.push_back(caption);
    if (me->m_whileOpen) me->m_whileOpen(modal);
    ::PostMessage(modal, WM_COMMAND, me->m_answer, 0);
  }
  // Message boxes are answered OK, their texts kept.
  static std::vector<std::string>& Boxes() { return fwtest::RecordedBoxes(); }
  UINT m_answer = IDOK;
  // What a test does in each dialog before it is answered.
  std::function<void(HWND)> m_whileOpen;
  std::vector<std::string> m_dialogs;

  ListModule m_list, m_condList;
  StandInApp m_app;
  StandInFrame m_window;
  CPluginFrames m_frames;
  CBrevanoDoc* m_doc = nullptr;
  CPluginEnumrater* m_registry = nullptr;
  std::filesystem::path m_dir;
};

}  // namespace zep::listtest
