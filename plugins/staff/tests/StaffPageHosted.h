// The staff window inside the program's plug-in host on a real song: the framework's
// hosted-editor song (two MIDI tracks with a block each) and fake sections, with Staff.so and
// the real score data registered by zepregsvr, private profile and settings folders, and the
// staff module held open for its test entry points.
#pragma once

#include <dlfcn.h>

#include <filesystem>

#include "framework/tests/hosted/HostedEditor.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Register.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffModule.h"
#include "plugins/staff/tests/modules/FakeStaffPalette.h"

namespace zep::staff::test {

// Each test starts from emptied settings: SetUp clears the data folder and the registry keys,
// registers the two modules, gives the song a new plug-in registry and looks up the module's entry
// points. A test then opens a frame with OpenStaff and passes it to the helpers, which reach the
// page through those function pointers. The pointers hold only while m_staff is open, so TearDown
// closes it last but for the fake palette. Profile values and a fake palette belong after SetUp,
// which deletes the keys they are written under.
class StaffPageHosted : public fwtest::HostedEditor {
 protected:
  static std::string StaffPath() { return fwtest::BinDir() + "/staff/Staff.so"; }
  static std::string ProfileKey() { return "Software\\VELTRA\\MERLUNE\\Staff\\StaffView Setup"; }

  void SetUp() override {
    HostedEditor::SetUp();
    if (HasFatalFailure()) return;
    m_data = std::filesystem::path(std::getenv("ZEP_REGISTRY_DIR")) / "data";
    // Files left by an earlier test would otherwise be found under the same path.
    std::filesystem::remove_all(m_data);
    std::filesystem::create_directories(m_data);
    ::setenv("XDG_DATA_HOME", m_data.c_str(), 1);
    com::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\Staff");
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kStaffPaletteKey);
    // The module path is quoted for the shell, so a space in it does not split the argument. A
    // nonzero exit status ends SetUp here.
    for (const std::string& module : {StaffPath(), fwtest::BinDir() + "/ScoreData.so"})
      ASSERT_EQ(std::system((fwtest::BinDir() + "/zepregsvr -s '" + module + "'").c_str()), 0);
    // The global registry pointer is cleared before its object is deleted, so it never points at
    // freed memory while the new one is made.
    SetPluginRegistry(nullptr);
    delete m_registry;
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
    m_staff = dlopen(StaffPath().c_str(), RTLD_NOW);
    ASSERT_NE(m_staff, nullptr) << dlerror();
    // dlsym gives null for a name the module does not export; the nine results are checked
    // together below.
    m_windowsFn = reinterpret_cast<StaffWindowsFn>(dlsym(m_staff, kStaffWindowsSymbol));
    m_factsFn = reinterpret_cast<StaffFactsFn>(dlsym(m_staff, kStaffFactsSymbol));
    m_stateFn = reinterpret_cast<StaffCommandStateFn>(dlsym(m_staff, kStaffCommandStateSymbol));
    m_menuFn = reinterpret_cast<StaffMenuCommandsFn>(dlsym(m_staff, kStaffMenuCommandsSymbol));
    m_cursorFn = reinterpret_cast<StaffSetCursorFn>(dlsym(m_staff, kStaffSetCursorSymbol));
    m_zoomFn = reinterpret_cast<StaffZoomFn>(dlsym(m_staff, kStaffZoomSymbol));
    m_keyTextFn = reinterpret_cast<StaffKeyTextFn>(dlsym(m_staff, kStaffKeyTextSymbol));
    m_assignKeyFn = reinterpret_cast<StaffAssignKeyFn>(dlsym(m_staff, kStaffAssignKeySymbol));
    m_selectTracksFn = reinterpret_cast<StaffSelectTracksFn>(dlsym(m_staff, kStaffSelectTracksSymbol));
    ASSERT_TRUE(m_windowsFn && m_factsFn && m_stateFn && m_menuFn && m_cursorFn && m_zoomFn && m_keyTextFn && m_assignKeyFn &&
                m_selectTracksFn);
  }
  void TearDown() override {
    // The base goes first, while the module's code is still mapped for whatever it tears down. The
    // handles are null when SetUp stopped early, hence the checks.
    HostedEditor::TearDown();
    if (m_staff) dlclose(m_staff);
    if (m_fake) dlclose(m_fake);
    ::unsetenv("XDG_DATA_HOME");
  }

  // A fake palette as the one registered; its log, emptied.
  FakeStaffPaletteLog* RegisterFake(const CLSID& clsid) {
    const std::string path = fwtest::BinDir() + "/testmodules/fakestaffpalette.so";
    EXPECT_EQ(com::RegisterServer(clsid, "Fake palette", "Apartment", path.c_str()), S_OK);
    EXPECT_EQ(com::RegisterDiscovery(kStaffPaletteKey, clsid, "Fake palette"), S_OK);
    // This is the path the server is registered under, so the handle refers to the same loaded
    // library, and the log read here is the one its code fills.
    m_fake = dlopen(path.c_str(), RTLD_NOW);
    if (!m_fake) return nullptr;
    auto calls = reinterpret_cast<FakeStaffPaletteCallsFn>(dlsym(m_fake, kFakeStaffPaletteCallsSymbol));
    FakeStaffPaletteLog* log = calls ? calls() : nullptr;
    if (log) log->calls.clear();
    return log;
  }

  // Opens the staff window as the song's window plug-in, sized and settled.
  HWND OpenStaff() {
    // The class id leads to the registry entry, its list index to an opened instance, and the
    // instance to its frame window. A failure at any stage gives null.
    const POSITION entry = m_registry->FindByClsid(GuidToString(kStaffDocument).c_str());
    if (!entry) return nullptr;
    const POSITION pos = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
    if (!pos) return nullptr;
    // Recorded before the window is checked, so CloseStaff also closes an instance that came
    // without one.
    m_instances.push_back(pos);
    const HWND frame = Song().Instances().GetAt(pos)->m_info.window;
    if (!frame) return nullptr;
    // The frame becomes 800 by 600, from 820 - 20 and 620 - 20.
    m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620});
    Settle();
    return frame;
  }
  void CloseStaff() {
    for (POSITION pos : m_instances) Song().ClosePlugin(pos);
    m_instances.clear();
    Settle();
  }
  // Several rounds are run because handling one message can post others.
  static void Settle() {
    for (int i = 0; i < 10; ++i) {
      AfxProcessEvents(20);
      AfxPumpPending();
    }
  }
  // Without a page the test is marked failed but goes on, with a zeroed record unless the call
  // filled it.
  StaffWindows Windows(HWND frame) {
    StaffWindows w{};
    EXPECT_TRUE(m_windowsFn(frame, &w)) << "no staff page in the frame";
    return w;
  }
  StaffFacts Facts(HWND frame) {
    StaffFacts f{};
    EXPECT_TRUE(m_factsFn(frame, &f));
    return f;
  }
  // SendMessage returns only after the page has handled the command, so its direct effects can be
  // checked at once.
  void Command(HWND frame, UINT id) { ::SendMessage(Windows(frame).page, WM_COMMAND, id, 0); }
  // Enabled comes first, then checked; a -1 means the module left that value unset.
  std::pair<int, int> State(HWND frame, UINT id) {
    int enabled = -1, checked = -1;
    EXPECT_TRUE(m_stateFn(frame, id, &enabled, &checked));
    return {enabled, checked};
  }
  void WriteProfile(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ProfileKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  // A profile value, -1 when it is missing.
  long ReadProfile(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ProfileKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD value = 0, size = sizeof value, type = 0;
    // A value larger than four bytes does not fit and also reads as -1.
    const bool read = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read ? static_cast<long>(value) : -1;
  }
  std::string KeyText(HWND frame, UINT command) {
    char text[64] = {};
    // Any result other than -2 returns the buffer, which is empty if nothing was written to it.
    return m_keyTextFn(frame, command, text, sizeof text) == -2 ? "(not listed)" : text;
  }
  int MidiTrackCount() {
    int count = 0;
    POSITION t = m_doc->Tracks().GetHeadPosition();
    // The head track is stepped over uncounted.
    SongList<CTrack>::GetNext(t);
    while (t) {
      // GetNext moves t on, so the current position is kept for GetTrackData.
      const POSITION here = t;
      SongList<CTrack>::GetNext(t);
      TrackData d;
      m_doc->GetTrackData(here, &d);
      count += d.type == TRACK_MIDI;
    }
    return count;
  }
  // Only builds the path, under the folder SetUp sets as XDG_DATA_HOME; the file need not exist.
  std::filesystem::path KeyFile() const { return m_data / "VELTRA" / "MERLUNE Common" / "Staff" / kKeyFileName; }

  void* m_staff = nullptr;
  void* m_fake = nullptr;
  std::filesystem::path m_data;
  StaffWindowsFn m_windowsFn = nullptr;
  StaffFactsFn m_factsFn = nullptr;
  StaffCommandStateFn m_stateFn = nullptr;
  StaffMenuCommandsFn m_menuFn = nullptr;
  StaffSetCursorFn m_cursorFn = nullptr;
  StaffZoomFn m_zoomFn = nullptr;
  StaffKeyTextFn m_keyTextFn = nullptr;
  StaffAssignKeyFn m_assignKeyFn = nullptr;
  StaffSelectTracksFn m_selectTracksFn = nullptr;
};

}  // namespace zep::staff::test
