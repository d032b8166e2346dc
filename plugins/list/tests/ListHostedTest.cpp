// The event list and the conductor list as the program runs them: registered by zepregsvr,
// opened through the program's plug-in host on songs read from csvmidi-made files, their rows
// read as drawn and edited from the keyboard.
#include "plugins/list/tests/HostedList.h"
#include "framework/tests/support/ShownPopup.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "main/song/Block.h"
#include "main/song/Track.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "framework/ui/ColorListDlg.h"
#include "platform/afx/ui/ListCtrl.h"
#include "framework/ui/KeyAssignDlg.h"
#include "framework/ui/TrackTreeDlg.h"
#include "plugins/list/DisplayFilterDlg.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/FontDialog.h"
#include "platform/afx/ui/HeaderCtrl.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/ClipboardRefusal.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Ole.h"
#include "platform/win32/Global.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/afx/ui/TabCtrl.h"
#include "platform/afx/ui/TreeCtrl.h"
#include "platform/afx/ui/WindowFromPoint.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"

CWinApp theApp("ZepListHostedTest");

namespace zep::listtest {
namespace {

// A conductor track with tempo, metre and a marker; a MIDI track with one event of most kinds.
const char* kKindsCsv =
    "0, 0, Header, 1, 2, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n"
    "1, 1920, Marker_t, \"Verse\"\n1, 1920, End_track\n"
    "2, 0, Start_track\n2, 0, Title_t, \"Piano\"\n"
    "2, 0, Program_c, 0, 5\n2, 0, Control_c, 0, 7, 100\n2, 0, Note_on_c, 0, 60, 90\n2, 480, Note_off_c, 0, 60, 0\n"
    "2, 480, Pitch_bend_c, 0, 16383\n2, 960, Poly_aftertouch_c, 0, 61, 33\n2, 960, Channel_aftertouch_c, 0, 44\n"
    "2, 960, Note_on_c, 0, 62, 80\n2, 1200, Note_off_c, 0, 62, 0\n"
    "2, 1440, Note_on_c, 0, 64, 70\n2, 1680, Note_off_c, 0, 64, 0\n"
    "2, 1920, System_exclusive, 5, 126, 127, 9, 1, 247\n2, 1920, End_track\n"
    "0, 0, End_of_file\n";

using Row = std::vector<std::string>;

// A test engine attached to the song for the scope.
struct AttachedEngine {
  explicit AttachedEngine(CBrevanoDoc* song) : doc(song) { doc->SetEngine(&engine); }
  ~AttachedEngine() { doc->SetEngine(nullptr); }
  AttachedEngine(const AttachedEngine&) = delete;
  AttachedEngine& operator=(const AttachedEngine&) = delete;
  zep::transport::testing::FakeEngineCore engine;
  CBrevanoDoc* doc;
};

class ListOnKinds : public HostedList {
 protected:
  // The list opened on the MIDI track's block of the kinds song (or of another song); null (the
  // test failed or was skipped) when that cannot be done.
  HWND OpenOnKinds(const CLSID& document, const char* csv = kKindsCsv) {
    bool loaded = LoadCsv(csv);
    [&] { ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)"); }();
    if (!loaded) return nullptr;
    SelectBlockOf(1);
    const HWND frame = Open(document);
    EXPECT_NE(frame, nullptr);
    return frame;
  }
  // The cursor moved to the column of its row, the cell's value box opened with Enter and the
  // text entered; FALSE when no value box opens.
  bool TypeIntoColumn(HWND frame, int column, const char* typed) {
    int at = -1;
    if (!m_list.cursor(frame, nullptr, &at, nullptr)) return false;
    for (; at > column; --at) Key(m_list, frame, VK_LEFT);
    for (; at < column; ++at) Key(m_list, frame, VK_RIGHT);
    Key(m_list, frame, VK_RETURN);
    ListWindows w{};
    if (!m_list.windows(frame, &w) || !w.valueText) return false;
    ::SetWindowText(w.valueText, typed);
    ::SendMessage(w.valueText, WM_KEYDOWN, VK_RETURN, 0);
    Deliver();
    return true;
  }
  // A header notification of a column (its new width for HDN_ENDTRACK) sent to the list's view.
  void HeaderNotify(HWND frame, UINT code, int column, int width) {
    ListWindows w{};
    ASSERT_TRUE(m_list.windows(frame, &w));
    HDITEM item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    NMHEADER nm{};
    nm.hdr.hwndFrom = w.header;
    nm.hdr.idFrom = list::kHeader;
    nm.hdr.code = code;
    nm.iItem = column;
    nm.pitem = &item;
    ::SendMessage(w.view, WM_NOTIFY, list::kHeader, reinterpret_cast<LPARAM>(&nm));
    Deliver();
  }
  // The list opened on the MIDI track's block of the song after the events were put into that
  // block in one step; null when that cannot be done.
  HWND OpenWith(const char* csv, const std::vector<SongEventData>& added) {
    bool loaded = LoadCsv(csv);
    [&] { ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)"); }();
    if (!loaded) return nullptr;
    {
      CSongDocEdit edit(m_doc, 1, "Added");
      for (const SongEventData& d : added)
        if (!m_doc->InsertEvent(Tracks()[1], FirstBlock(Tracks()[1]), &d, FALSE, 0)) {
          ADD_FAILURE() << "event of kind " << d.kind << " not put in";
          return nullptr;
        }
    }
    m_window.DispatchPosted();
    SelectBlockOf(1);
    const HWND frame = Open(kListDocument);
    EXPECT_NE(frame, nullptr);
    return frame;
  }
};

std::string RegText(HKEY root, const std::string& key, const char* value) {
  char text[512] = {};
  DWORD size = sizeof text, type = 0;
  HKEY k = nullptr;
  if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "(no key)";
  const bool read = RegQueryValueEx(k, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
  RegCloseKey(k);
  if (!read) return "(no value)";
  if (type == REG_DWORD) {
    DWORD v = 0;
    memcpy(&v, text, sizeof v);
    return std::to_string(v);
  }
  return std::string(text, strnlen(text, size));
}

TEST_F(HostedList, BothModulesRegisterAsViewWindowsWithTheirNames) {
  struct Case {
    const CLSID* document;
    const CLSID* page;
    const char* name;
    const char* nativeType;
    const char* icon;
  };
  const Case cases[] = {{&kListDocument, &kListPage, "List", "1", ",0"},
                        {&kCondListDocument, &kCondListPage, "Master Track", "2147483649", ",1"}};
  for (const Case& c : cases) {
    const std::string doc = GuidToString(*c.document), page = GuidToString(*c.page);
    const std::string plugin = std::string(com::kPluginsKey) + "\\" + doc;
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, plugin, "Type"), "114") << c.name;
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, plugin, "NativeType"), c.nativeType) << c.name;
    EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, "CLSID\\" + doc, nullptr), c.name);
    EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, "CLSID\\" + page, nullptr), "List Property Page") << c.name;
    EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, "CLSID\\" + doc + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, "CLSID\\" + page + "\\InprocServer32", "ThreadingModel"), "Apartment");
    const std::string icon = RegText(HKEY_CLASSES_ROOT, "CLSID\\" + doc + "\\DefaultIcon", nullptr);
    EXPECT_EQ(icon.substr(icon.size() - 2), c.icon) << icon;
  }
  // The program's plug-in registry lists both as windows that open from the View menu.
  for (const CLSID* doc : {&kListDocument, &kCondListDocument}) {
    const POSITION entry = m_registry->FindByClsid(GuidToString(*doc).c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(m_registry->GetAt(entry)->m_info.type & 0x12u, 0x12u);
  }
  // Registered under a Japanese user language, the conductor list takes its Japanese name.
  ASSERT_EQ(std::system(("ZEP_UI_LANG=ja " + BinDir() + "/zepregsvr -s " + BinDir() + "/CondList.so").c_str()), 0);
  // Read in the Japanese ANSI code page, as a program under that language reads it.
  const LANGID was = AfxGetUILanguage();
  AfxSetUILanguage(1041);
  const std::string japanese = RegText(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(kCondListDocument), nullptr);
  AfxSetUILanguage(was);
  EXPECT_NE(japanese, "Master Track");
  EXPECT_EQ(japanese, "\x83\x7D\x83\x58\x83\x5E\x81\x5B\x83\x67\x83\x89\x83\x62\x83\x4E");
}

// The list's page, made by the host by its class: before it opens it is 500 by 400 and titled
// "List", and it takes one object at a time.
TEST_F(HostedList, TheListPageIsFiveHundredByFourHundredUntilItOpensAndTakesOneObject) {
  IPropertyPage* page = nullptr;
  ASSERT_EQ(CoCreateInstance(kListPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                             reinterpret_cast<void**>(&page)),
            S_OK);
  ASSERT_NE(page, nullptr);
  PROPPAGEINFO info{};
  info.cb = sizeof info;
  EXPECT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(info.size.cx, 500);
  EXPECT_EQ(info.size.cy, 400);
  EXPECT_EQ(info.pszTitle ? zep::FromUtf16(std::u16string(reinterpret_cast<const char16_t*>(info.pszTitle))) : "", "List");
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  IUnknown* two[2] = {page, page};
  EXPECT_EQ(page->SetObjects(2, two), E_UNEXPECTED);
  EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
  page->Release();
}

TEST_F(ListOnKinds, EachKindShowsItsTexts) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  // Song ticks are 960 to the quarter: the file's 480 are one beat. Without a data-entry
  // database names are empty and the numbers stand alone.
  const std::vector<Row> expected = {
      {"0001", "01", "000", "1", "Program", " [6]", "", "", ""},
      {"0001", "01", "000", "1", "Control", " [7]", "100", "", ""},
      {"0001", "01", "000", "1", "Note", "C3 [60]", "01:000", " 90", "  0"},
      {"0001", "02", "000", "1", "Pitch", " 8191", "", "", ""},
      {"0001", "03", "000", "1", "Poly AfterTouch", "C#3 [61]", " 33", "", ""},
      {"0001", "03", "000", "1", "Ch AfterTouch", " 44", "", "", ""},
      {"0001", "03", "000", "1", "Note", "D3 [62]", "00:480", " 80", "  0"},
      {"0001", "04", "000", "1", "Note", "E3 [64]", "00:480", " 70", "  0"},
      {"0002", "01", "000", "1", "SysEx", "", "7E 7F 09 01 F7 ", "", ""},
  };
  EXPECT_EQ(Rows(m_list, frame), expected);
}

// Events of the kinds a MIDI file seldom holds, put into the MIDI track of the kinds song one
// measure apart: each row's type and values.
TEST_F(ListOnKinds, TheRarerKindsShowTheirTextsAndLongDataAreCut) {
  std::vector<BYTE> exclusive40(40), seq40(40);
  for (size_t i = 0; i < 40; ++i) exclusive40[i] = seq40[i] = static_cast<BYTE>(i + 1);
  exclusive40.back() = 0xF7;
  std::string hex32, hex40;
  for (size_t i = 0; i < 40; ++i) {
    char b[4];
    snprintf(b, sizeof b, "%02X ", static_cast<unsigned>(i + 1));
    (i < 32 ? hex32 : hex40) += b;
  }
  hex40 = hex32 + hex40;
  struct Case {
    DWORD kind;
    std::vector<BYTE> bytes;  // the four bytes, or the data of a data event
    int gate;
    Row shown;  // Type and the four values
  };
  const Case cases[] = {
      {MPEVENT_MCI, {'p', 'l', 'a', 'y'}, 0, {"MCI", "play", "", "", ""}},
      {MPEVENT_SEQDATA, {0x43, 0x7B, 0x01}, 0, {"SeqSpecfic", "", "43 7B 01 ", "", ""}},
      // Sequencer-specific data are listed whole, an exclusive message's first 32 bytes only.
      {MPEVENT_SEQDATA, seq40, 0, {"SeqSpecfic", "", hex40, "", ""}},
      {MPEVENT_SYSEX, exclusive40, 0, {"SysEx", "", hex32 + "...", "", ""}},
      {MPEVENT_RPN, {0, 0, 2, 0}, 0, {"RPN ", "  0", "  0", "  2", "  0"}},
      {MPEVENT_NRPN, {1, 8, 64, 127}, 0, {"NRPN ", "  1", "  8", " 64", "127"}},
      {MPEVENT_VOICE, {0, 1, 4, 0}, 0, {"Voice", "MSB [0]", "LSB [1]", "PC [5]", ""}},
      // A meta event of its type byte alone has no data to list.
      {MPEVENT_META, {0x01}, 0, {"Text Event", "", "", "", ""}},
      {MPEVENT_NOTE, {67, 100, 0, 0}, 1, {"Note", "G3 [67]", "00:001", "100", "  0"}},
  };
  // From measure 4 on, after the song's own events.
  std::vector<SongEventData> added;
  for (const Case& c : cases) {
    SongEventData d{};
    d.time = 3840 * static_cast<int>(3 + added.size());
    d.kind = c.kind;
    d.value = c.gate;
    if (IsDataEventKind(c.kind)) {
      d.size = static_cast<DWORD>(c.bytes.size());
      d.data = const_cast<BYTE*>(c.bytes.data());
    } else {
      std::copy(c.bytes.begin(), c.bytes.end(), d.bytes);
    }
    added.push_back(d);
  }
  const HWND frame = OpenWith(kKindsCsv, added);
  if (!frame) return;
  const std::vector<Row> rows = Rows(m_list, frame);
  ASSERT_EQ(rows.size(), 9 + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Row& row = rows[9 + i];
    EXPECT_EQ(row[0], (i < 6 ? "000" : "00") + std::to_string(4 + i)) << cases[i].shown[0];
    EXPECT_EQ(Row(row.begin() + 4, row.end()), cases[i].shown) << i;
  }
}

// In time display the location is minutes, seconds and milliseconds at the song's tempo (120 a
// minute: a beat is half a second).
TEST_F(ListOnKinds, TheTimeDisplayShowsMinutesSecondsAndMilliseconds) {
  // Two minutes, one second and a quarter of a second in.
  SongEventData late{};
  late.time = (2 * 120 + 2) * 960 + 480;
  late.kind = MPEVENT_CHANPRESSURE;
  late.bytes[0] = 9;
  const HWND frame = OpenWith(kKindsCsv, {late});
  if (!frame) return;
  auto locations = [&] {
    std::vector<std::string> out;
    for (const Row& r : Rows(m_list, frame)) out.push_back(r[0] + ":" + r[1] + ":" + r[2]);
    return out;
  };
  const std::vector<std::string> measures = {"0001:01:000", "0001:01:000", "0001:01:000", "0001:02:000", "0001:03:000",
                                             "0001:03:000", "0001:03:000", "0001:04:000", "0002:01:000", "0061:03:480"};
  const std::vector<std::string> times = {"0000:00:000", "0000:00:000", "0000:00:000", "0000:00:500", "0000:01:000",
                                          "0000:01:000", "0000:01:000", "0000:01:500", "0000:02:000", "0002:01:250"};
  ASSERT_EQ(locations(), measures);
  Command(m_list, frame, list::kCmdTimeDisplay);
  EXPECT_TRUE(Update(m_list, frame, list::kCmdTimeDisplay).enabled);
  EXPECT_EQ(locations(), times);
  Command(m_list, frame, list::kCmdTimeDisplay);
  EXPECT_EQ(locations(), measures);
}

// A row shows only the location parts and the channel that differ from the row above it: a new
// measure all three parts, a new beat the beat and tick, a new tick the tick alone. The cursor
// row shows them all, and the row after it compares with it.
TEST_F(ListOnKinds, ARowRepeatsOnlyTheLocationPartsAndChannelThatChanged) {
  const char* csv =
      "0, 0, Header, 1, 2, 480\n"
      "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
      "2, 0, Start_track\n"
      "2, 0, Note_on_c, 0, 60, 90\n2, 0, Note_on_c, 0, 62, 90\n2, 60, Note_on_c, 0, 64, 90\n"
      "2, 480, Note_on_c, 1, 65, 90\n2, 1920, Note_on_c, 1, 67, 90\n2, 1920, Note_on_c, 0, 69, 90\n"
      "2, 2400, Note_off_c, 0, 60, 0\n2, 2400, Note_off_c, 0, 62, 0\n2, 2400, Note_off_c, 0, 64, 0\n"
      "2, 2400, Note_off_c, 1, 65, 0\n2, 2400, Note_off_c, 1, 67, 0\n2, 2400, Note_off_c, 0, 69, 0\n"
      "2, 2400, End_track\n0, 0, End_of_file\n";
  const HWND frame = OpenOnKinds(kListDocument, csv);
  if (!frame) return;
  auto painted = [&] {
    std::vector<std::string> out;
    for (const Row& r : PaintedRows(m_list, frame)) out.push_back(r[0] + "|" + r[1] + "|" + r[2] + "|" + r[3] + " " + r[5]);
    return out;
  };
  Key(m_list, frame, VK_DOWN);
  Key(m_list, frame, VK_UP);
  int row = -2;
  ASSERT_TRUE(m_list.cursor(frame, &row, nullptr, nullptr));
  ASSERT_EQ(row, 0);
  const std::vector<std::string> fromTheTop = {"0001|01|000|1 C3 [60]", "||| D3 [62]",     "||120| E3 [64]",
                                               "|02|000|2 F3 [65]",     "0002|01|000| G3 [67]", "|||1 A3 [69]"};
  EXPECT_EQ(painted(), fromTheTop);
  Key(m_list, frame, VK_DOWN);
  const std::vector<std::string> onTheSecond = {"0001|01|000|1 C3 [60]", "0001|01|000|1 D3 [62]", "||120| E3 [64]",
                                                "|02|000|2 F3 [65]",     "0002|01|000| G3 [67]",  "|||1 A3 [69]"};
  EXPECT_EQ(painted(), onTheSecond);
  // Selected rows show all their parts too: with every row selected, every row.
  Command(m_list, frame, list::kCmdSelectFirst);  // Select All
  for (const Row& r : PaintedRows(m_list, frame)) EXPECT_EQ(r[0].size() + r[1].size() + r[2].size() + (r[3].empty() ? 0 : 1), 10u) << r[5];
  // Every row as drawn alone shows all its parts.
  for (const Row& r : Rows(m_list, frame)) EXPECT_EQ(r[0].size() + r[1].size() + r[2].size(), 9u) << r[5];
}

TEST_F(ListOnKinds, ConductorListOpensOnTheConductorTracksFirstBlockAlone) {
  // With a MIDI block selected the event list shows it; the conductor list still shows the
  // conductor track.
  const HWND frame = OpenOnKinds(kCondListDocument);
  if (!frame) return;
  const std::vector<Row> expected = {
      {"0001", "01", "000", "1", "Tempo", "120.00", "07 A1 20 ", "", ""},
      {"0001", "01", "000", "1", "Time Signature", "4/4", "04 02 18 08 ", "", ""},
      {"0002", "01", "000", "1", "Marker", "Verse", "56 65 72 73 65 ", "", ""},
  };
  EXPECT_EQ(Rows(m_condList, frame), expected);
  char entry[64] = {};
  int selected = -1;
  EXPECT_EQ(m_condList.blockEntry(frame, 0, entry, sizeof entry, &selected), 1);
  EXPECT_EQ(selected, 0);
  EXPECT_STREQ(entry, "Master Track");
}

// In Select Block the conductor list's conductor track stays as it is, whatever the space bar
// or Clear All do to it; in the event list it is switched like any track.
TEST_F(ListOnKinds, SelectBlockOfTheConductorListKeepsTheConductorTrack) {
  const HWND listFrame = OpenOnKinds(kListDocument);
  if (!listFrame) return;
  const HWND conductorFrame = Open(kCondListDocument);
  ASSERT_NE(conductorFrame, nullptr);
  enum Action { kSpaceOnConductor, kClearAll };
  struct Case {
    const char* name;
    ListModule& module;
    HWND frame;
    Action action;
    size_t rows;  // after OK
  };
  const Case cases[] = {
      {"List, space", m_list, listFrame, kSpaceOnConductor, 3 + 9},  // the conductor's rows join
      {"List, Clear All", m_list, listFrame, kClearAll, 0},
      {"CondList, space", m_condList, conductorFrame, kSpaceOnConductor, 3},
      {"CondList, Clear All", m_condList, conductorFrame, kClearAll, 3},
  };
  ASSERT_EQ(Rows(m_condList, conductorFrame).size(), 3u);
  for (const Case& c : cases) {
    Action action = c.action;
    std::string conductorItem;
    m_whileOpen = [&](HWND dialog) {
      const HWND treeWnd = ::GetDlgItem(dialog, IDC_TRACK_TREE);
      if (!treeWnd) return;
      auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(treeWnd));
      const HTREEITEM conductor = tree->GetRootItem();
      conductorItem = static_cast<LPCTSTR>(tree->GetItemText(conductor));
      if (action == kSpaceOnConductor) {
        tree->SelectItem(conductor);
        ::PostMessage(treeWnd, WM_KEYDOWN, VK_SPACE, 0);
      } else {
        ::PostMessage(dialog, WM_COMMAND, IDC_TRACK_TREE_NONE, 0);
      }
    };
    m_dialogs.clear();
    Command(c.module, c.frame, list::kCmdSelectBlock);
    m_whileOpen = nullptr;
    EXPECT_EQ(m_dialogs, (std::vector<std::string>{"Select Block"})) << c.name;
    EXPECT_EQ(conductorItem, "Master Track") << c.name;
    EXPECT_EQ(Rows(c.module, c.frame).size(), c.rows) << c.name;
  }
}

// The velocities of the MIDI track's notes, in song order.
std::vector<int> Velocities(const std::vector<SongEventData>& events) {
  std::vector<int> out;
  for (const SongEventData& e : events)
    if (e.kind == MPEVENT_NOTE) out.push_back(e.bytes[1]);
  return out;
}

TEST_F(ListOnKinds, AVelocityTypedInPlaceIsOneChangeOfTheSongThatUndoAndRedoName) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  // Down three rows to the first note, right twice to its velocity.
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}) Key(m_list, frame, vk);
  int row = -1, column = -1;
  ASSERT_TRUE(m_list.cursor(frame, &row, &column, nullptr));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 7);
  Key(m_list, frame, VK_RETURN);
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  ASSERT_NE(w.valueText, nullptr) << "Enter opens the cell's text field";
  char text[32] = {};
  ::GetWindowText(w.valueText, text, sizeof text);
  EXPECT_STREQ(text, "90");
  AttachedEngine attached(m_doc);
  m_doc->TakeCollectedEvents();
  ::SetWindowText(w.valueText, "64");
  ::SendMessage(w.valueText, WM_KEYDOWN, VK_RETURN, 0);
  Deliver();
  // The monitor sounds the note at the velocity typed.
  std::vector<std::vector<int>> notes;
  for (const auto& [port, e] : m_doc->TakeCollectedEvents())
    if (e.kind == MPEVENT_NOTE) notes.push_back({e.bytes[0], e.bytes[1]});
  EXPECT_EQ(notes, (std::vector<std::vector<int>>{{60, 64}}));
  EXPECT_EQ(Velocities(Events(1)), (std::vector<int>{64, 80, 70}));
  EXPECT_EQ(UndoName(), "Change Event");
  EXPECT_EQ(Rows(m_list, frame)[2][7], " 64");
  // Undo and Redo name the step they take, and are greyed without one.
  struct Step {
    UINT command;  // 0: none yet
    bool undo, redo;
    int velocity;
  };
  for (const Step& step : {Step{0, true, false, 64}, Step{list::kCmdUndo, false, true, 90},
                           Step{list::kCmdRedo, true, false, 64}}) {
    if (step.command) Command(m_list, frame, step.command);
    EXPECT_EQ(Velocities(Events(1))[0], step.velocity) << step.command;
    const CommandState undo = Update(m_list, frame, list::kCmdUndo), redo = Update(m_list, frame, list::kCmdRedo);
    EXPECT_EQ(undo.enabled, step.undo) << step.command;
    EXPECT_EQ(redo.enabled, step.redo) << step.command;
    if (step.undo) {
      EXPECT_EQ(undo.text, "&Undo Change Event") << step.command;
    }
    if (step.redo) {
      EXPECT_EQ(redo.text, "&Redo Change Event") << step.command;
    }
  }
}

// Insert copies the cursor row's event, a note to its end (Shift+Insert at its own time); with no
// cursor row it inserts a note of a quarter at the block's start, or on the conductor track a
// meta event of one byte, 1 (a text event without text). The one row the command adds, as drawn.
TEST_F(ListOnKinds, InsertCopiesTheCursorRowsEventOrPutsInADefaultOne) {
  struct Case {
    const char* what;
    bool conductor;
    int downs;  // rows the cursor goes down first (0: no cursor row)
    UINT command;
    std::string added;
  };
  const Case cases[] = {
      {"a note copied to its end", false, 3, list::kCmdInsertCopy, "0001 02 000 1 Note C3 [60] 01:000  90   0"},
      {"a note copied at its time", false, 3, list::kCmdInsertCopySame, "0001 01 000 1 Note C3 [60] 01:000  90   0"},
      {"a control change copied", false, 2, list::kCmdInsertCopy, "0001 01 000 1 Control  [7] 100  "},
      {"no cursor row", false, 0, list::kCmdInsertCopy, "0001 01 000 1 Note C3 [60] 01:000 100  64"},
      {"no cursor row, conductor", true, 0, list::kCmdInsertCopy, "0001 01 000 1 Text Event    "},
  };
  for (const Case& c : cases) {
    ListModule& module = c.conductor ? m_condList : m_list;
    const HWND frame = OpenOnKinds(c.conductor ? kCondListDocument : kListDocument);
    if (!frame) return;
    auto lines = [&] {
      std::multiset<std::string> out;
      for (const Row& r : Rows(module, frame)) {
        std::string line;
        for (const std::string& cell : r) line += (line.empty() ? "" : " ") + cell;
        out.insert(line);
      }
      return out;
    };
    for (int i = 0; i < c.downs; ++i) Key(module, frame, VK_DOWN);
    const std::multiset<std::string> before = lines();
    Command(module, frame, c.command);
    std::multiset<std::string> added = lines();
    for (const std::string& line : before) added.erase(added.find(line));
    EXPECT_EQ(added, std::multiset<std::string>{c.added}) << c.what;
    EXPECT_EQ(UndoName(), "Insert Event") << c.what;
    while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
    Settle();
  }
}

// The value box over a pressed cell steps the value by a fifth of the distance the mouse goes
// once it has left the box, horizontally or vertically, whichever is the longer (right and up
// count up); the release writes it when steps are left, and nothing when none are.
TEST_F(ListOnKinds, DraggingFromTheValueBoxStepsByTheLongerDistanceAndWritesOnRelease) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  // The first note's velocity (90), its row selected by the cursor.
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}) Key(m_list, frame, vk);
  int row = -1, column = -1;
  ASSERT_TRUE(m_list.cursor(frame, &row, &column, nullptr));
  ASSERT_EQ(column, 7);
  ListWindows w{};
  struct Case {
    const char* what;
    std::vector<POINT> moves;  // from the point where the mouse leaves the box
    int velocity;
    const char* undo;
  };
  const Case cases[] = {
      {"a click inside the box", {}, 90, ""},
      {"out and back", {{12, 0}, {0, 0}}, 90, ""},
      {"12 pixels right", {{6, 0}, {12, 0}}, 92, "Change Event"},
      {"up more than right", {{10, 25}}, 97, "Change Event"},
      {"left more than down", {{-30, -10}}, 91, "Change Event"},
  };
  for (const Case& c : cases) {
    // A press on the cursor cell of a selected row and a move open the box under the mouse.
    RECT cell{};
    ASSERT_TRUE(m_list.cellRect(frame, row, column, &cell));
    ASSERT_TRUE(m_list.windows(frame, &w));
    const LPARAM middle = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ::SendMessage(w.grid, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    ::SendMessage(w.grid, WM_MOUSEMOVE, MK_LBUTTON, middle);
    ::SendMessage(w.grid, WM_MOUSEMOVE, MK_LBUTTON, middle);
    Deliver();
    ASSERT_TRUE(m_list.windows(frame, &w));
    ASSERT_NE(w.valueBox, nullptr) << c.what;
    ASSERT_TRUE(::IsWindowVisible(w.valueBox)) << c.what;
    RECT box{};
    ::GetClientRect(w.valueBox, &box);
    const POINT start{box.right + 3, (box.top + box.bottom) / 2};
    if (!c.moves.empty()) ::SendMessage(w.valueBox, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    for (const POINT& m : c.moves)
      ::SendMessage(w.valueBox, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x + m.x, start.y - m.y));
    ::SendMessage(w.valueBox, WM_LBUTTONUP, 0, MAKELPARAM(start.x, start.y));
    Deliver();
    EXPECT_EQ(Velocities(Events(1))[0], c.velocity) << c.what;
    EXPECT_EQ(UndoName(), c.undo) << c.what;
    EXPECT_EQ(std::stoi(Rows(m_list, frame)[static_cast<size_t>(row)][7]), c.velocity) << c.what;
  }
}

// A value typed into a row of another kind than a note sounds the event as it now is.
TEST_F(ListOnKinds, AValueTypedIntoAnyRowSoundsTheChangedEvent) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  AttachedEngine attached(m_doc);
  struct Case {
    int row, column;
    const char* typed;
    std::vector<int> sent;  // kind and the bytes the event has now
  };
  const Case cases[] = {
      {1, 6, "64", {MPEVENT_CONTROL, 7, 64}},
      {3, 5, "0", {MPEVENT_PITCHBEND, 0x00, 0x40}},
      {4, 6, "100", {MPEVENT_POLYPRESSURE, 61, 100}},
      {5, 5, "20", {MPEVENT_CHANPRESSURE, 20, 0}},
  };
  for (const Case& c : cases) {
    int row = -1;
    ASSERT_TRUE(m_list.cursor(frame, &row, nullptr, nullptr));
    for (; row < c.row; ++row) Key(m_list, frame, VK_DOWN);
    m_doc->TakeCollectedEvents();  // what moving the cursor sounded
    ASSERT_TRUE(TypeIntoColumn(frame, c.column, c.typed)) << c.typed;
    int column = -1;
    ASSERT_TRUE(m_list.cursor(frame, &row, &column, nullptr));
    ASSERT_EQ(row, c.row);
    ASSERT_EQ(column, c.column);
    std::vector<std::vector<int>> sent;
    for (const auto& [port, e] : m_doc->TakeCollectedEvents())
      sent.push_back({static_cast<int>(e.kind), e.bytes[0], e.bytes[1]});
    EXPECT_EQ(sent, std::vector<std::vector<int>>{c.sent}) << Rows(m_list, frame)[static_cast<size_t>(c.row)][4];
  }
}

// A location typed in L1 or L2: its digit groups set measure, beat and tick from the column on;
// the parts not typed keep their values. The note goes to the end of the list each time.
TEST_F(ListOnKinds, ALocationTypedInTheFirstOrSecondColumnSetsThePartsFromThereOn) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(m_list, frame, vk);  // the first note
  struct Case {
    int column;
    const char* typed;
    int time;  // the note's song ticks afterwards, 960 to the quarter
  };
  const Case cases[] = {
      {0, "12:3:240", (11 * 4 + 2) * 960 + 240},
      {0, "2", (4 + 2) * 960 + 240},  // beat and tick kept
      {1, "4", (4 + 3) * 960 + 240},  // measure and tick kept
      {1, "3:0", (4 + 2) * 960},
      // A sign makes the first group relative, in L1 and L2 as in L3.
      {0, "+2", (3 * 4 + 2) * 960},
      {1, "-1", (3 * 4 + 1) * 960},
      {2, "+240", (3 * 4 + 1) * 960 + 240},
      {0, "-1:1", (2 * 4) * 960 + 240},  // the later groups as typed
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) Key(m_list, frame, VK_END);
    first = false;
    ASSERT_TRUE(TypeIntoColumn(frame, c.column, c.typed)) << c.typed;
    std::vector<int> notes;
    for (const SongEventData& e : Events(1))
      if (e.kind == MPEVENT_NOTE && e.bytes[0] == 60) notes.push_back(e.time);
    EXPECT_EQ(notes, (std::vector<int>{c.time})) << c.typed;
  }
}

// A tempo typed in beats per minute in the conductor list is one change of the song's tempo.
TEST_F(ListOnKinds, ATempoTypedInTheConductorListIsStoredInMicroseconds) {
  const HWND frame = OpenOnKinds(kCondListDocument);
  if (!frame) return;
  Key(m_condList, frame, VK_DOWN);
  int row = -1, column = -1;
  ASSERT_TRUE(m_condList.cursor(frame, &row, &column, nullptr));
  ASSERT_EQ(row, 0);
  ASSERT_EQ(column, 5);
  Key(m_condList, frame, VK_RETURN);
  ListWindows w{};
  ASSERT_TRUE(m_condList.windows(frame, &w));
  ASSERT_NE(w.valueText, nullptr) << "the tempo opens in the value box";
  char text[32] = {};
  ::GetWindowText(w.valueText, text, sizeof text);
  EXPECT_STREQ(text, "120.00");
  ::SetWindowText(w.valueText, "90");
  ::SendMessage(w.valueText, WM_KEYDOWN, VK_RETURN, 0);
  Deliver();
  EXPECT_EQ(UndoName(), "Change Event");
  const std::vector<SongEventData> events = Events(0);
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events[0].size, 4u);
  EXPECT_EQ(std::vector<BYTE>(events[0].data, events[0].data + 4), (std::vector<BYTE>{0x51, 0x0A, 0x2C, 0x2A}));
  EXPECT_EQ(Rows(m_condList, frame)[0][5], "90.00");
}

// A repeat mark on the conductor track shows its sign and is edited in the Repeat Mark dialog:
// a volta mark needs a number, and the marks it gets are stored in one change.
TEST_F(ListOnKinds, ARepeatMarkIsEditedInItsDialog) {
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  BYTE mark[8] = {0x7F, 0x43, 0x00, 0x02, 0, 60, 1, 0};  // "Start", three repeats
  {
    CSongDocEdit edit(m_doc, 1, "Mark");
    const POSITION conductor = Tracks()[0];
    SongEventData d{};
    d.kind = MPEVENT_META;
    d.time = 0;
    d.size = sizeof mark;
    d.data = mark;
    ASSERT_NE(m_doc->InsertEvent(conductor, FirstBlock(conductor), &d, FALSE, 0), nullptr);
  }
  m_doc->ClearUndoHistory();
  SelectBlockOf(1);
  const HWND frame = Open(kCondListDocument);
  ASSERT_NE(frame, nullptr);
  const auto rows = Rows(m_condList, frame);
  auto markRow = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r[5] == "||:x3"; });
  ASSERT_NE(markRow, rows.end());
  for (auto r = rows.begin(); r <= markRow; ++r) Key(m_condList, frame, VK_DOWN);
  Boxes().clear();
  m_dialogs.clear();
  m_whileOpen = [&](HWND dialog) {
    if (m_dialogs.size() > 1) return;
    CWnd* self = CWnd::FromHandle(dialog);
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(dialog, 12032)));
    if (!self || !combo) return;
    combo->SetCurSel(15);  // "Volta Mark"
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(12032, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    // Without a number OK keeps the dialog open.
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    for (int number : {1, 3}) self->CheckDlgButton(12032 + number, BST_CHECKED);
    self->SetDlgItemText(12040, "2");
  };
  Key(m_condList, frame, VK_RETURN);
  m_whileOpen = nullptr;
  EXPECT_EQ(m_dialogs.front(), "Repeat Mark");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Select Repeat Number"}));
  EXPECT_EQ(UndoName(), "Change Event");
  std::vector<BYTE> stored;
  for (const SongEventData& e : Events(0))
    if (e.kind == MPEVENT_META && e.size == 8 && e.data[0] == 0x7F) stored.assign(e.data, e.data + 8);
  EXPECT_EQ(stored, (std::vector<BYTE>{0x7F, 0x43, 0x00, 0x02, 15, 60, 5, 2}));
  const auto after = Rows(m_condList, frame);
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const Row& r) { return r[5] == "1.3."; }));
}

TEST_F(ListOnKinds, EscapeLeavesTheValueWhileAClickAwayOrTheDownArrowSetsIt) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}) Key(m_list, frame, vk);
  // The Down arrow sets the value too, and moves the cursor a row down.
  struct Case {
    const char* typed;
    UINT ending;  // 0: the focus goes elsewhere
    int velocity;
    int row;  // the cursor's afterwards
  };
  for (const Case& c : {Case{"50", VK_ESCAPE, 90, 2}, Case{"+10", 0, 100, 2}, Case{"64", VK_DOWN, 64, 3}}) {
    Key(m_list, frame, VK_RETURN);
    ListWindows w{};
    ASSERT_TRUE(m_list.windows(frame, &w));
    ASSERT_NE(w.valueText, nullptr);
    ::SetWindowText(w.valueText, c.typed);
    if (c.ending) ::SendMessage(w.valueText, WM_KEYDOWN, c.ending, 0);
    else ::SetFocus(w.grid);
    Deliver();
    EXPECT_EQ(Velocities(Events(1))[0], c.velocity) << c.typed;
    int row = -1;
    ASSERT_TRUE(m_list.cursor(frame, &row, nullptr, nullptr));
    EXPECT_EQ(row, c.row) << c.typed;
  }
}

TEST_F(HostedList, PlusStepsEverySelectedNoteInOneStep) {
  ZEP_REQUIRE_TOOL(LoadCsv(kKindsCsv), "csvmidi (package midicsv)");
  // The three notes selected in the song before the list opens.
  const POSITION track = Tracks()[1], block = FirstBlock(track);
  for (POSITION p = m_doc->GetFirstEventPosition(track, block); p;) {
    const POSITION here = p;
    SongEventData d;
    if (!m_doc->GetNextEvent(track, block, &p, &d, FALSE)) break;
    if (d.kind == MPEVENT_NOTE) m_doc->SelectEvent(track, block, here);
  }
  SelectBlockOf(1);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  int row = -1, column = -1;
  ASSERT_TRUE(m_list.cursor(frame, &row, &column, nullptr));
  EXPECT_EQ(row, 2) << "the cursor on the first selected event";
  Key(m_list, frame, VK_RIGHT);
  Key(m_list, frame, VK_RIGHT);
  const int undo = m_doc->GetUndoIndex();
  Key(m_list, frame, VK_ADD);
  EXPECT_EQ(Velocities(Events(1)), (std::vector<int>{91, 81, 71}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Change Event");
}

TEST_F(ListOnKinds, F2InsertsAQuarterAfterTheCursorNoteAndDeleteSelectsTheNextRow) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  // F2 is a whole note; F6 a quarter (40064).
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(m_list, frame, vk);
  Key(m_list, frame, VK_F6);
  EXPECT_EQ(UndoName(), "Insert Event");
  std::vector<std::pair<int, int>> notes;  // time, gate
  for (const SongEventData& e : Events(1))
    if (e.kind == MPEVENT_NOTE) notes.push_back({e.time, e.value});
  const std::vector<std::pair<int, int>> inserted = {{0, 960}, {960, 960}, {1920, 480}, {2880, 480}};
  EXPECT_EQ(notes, inserted) << "after the first note, as long as a quarter";
  int row = -1;
  ASSERT_TRUE(m_list.cursor(frame, &row, nullptr, nullptr));
  const std::vector<Row> rows = Rows(m_list, frame);
  ASSERT_GE(row, 0);
  EXPECT_EQ(rows[static_cast<size_t>(row)][4], "Note");
  EXPECT_EQ(rows[static_cast<size_t>(row)][1], "02") << "the cursor on the new note";
  // Delete takes the new note and selects the row after it.
  const int before = static_cast<int>(rows.size());
  Key(m_list, frame, VK_DELETE);
  EXPECT_EQ(UndoName(), "Delete Event");
  EXPECT_EQ(static_cast<int>(Rows(m_list, frame).size()), before - 1);
  ASSERT_TRUE(m_list.cursor(frame, &row, nullptr, nullptr));
  ASSERT_GE(row, 0);
  EXPECT_EQ(Rows(m_list, frame)[static_cast<size_t>(row)][4], "Poly AfterTouch") << "the row after the deleted one is selected";
}

TEST_F(ListOnKinds, CopiedEventsArePastedAtTheConfirmedLocationAndCutOnesLeave) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(m_list, frame, vk);  // the first note, selected
  Command(m_list, frame, list::kCmdCopy);
  Key(m_list, frame, VK_END);  // the system exclusive row, at measure 2
  Command(m_list, frame, list::kCmdPaste);
  EXPECT_EQ(m_dialogs, (std::vector<std::string>{"Insert"}));
  EXPECT_EQ(UndoName(), "Paste");
  std::vector<int> times;
  for (const SongEventData& e : Events(1))
    if (e.kind == MPEVENT_NOTE) times.push_back(e.time);
  EXPECT_EQ(times, (std::vector<int>{0, 1920, 2880, 3840})) << "the copy at the cursor row's time";
  // The pasted note is selected: Cut takes it out again.
  Command(m_list, frame, list::kCmdCut);
  EXPECT_EQ(UndoName(), "Delete Event");
  EXPECT_EQ(Velocities(Events(1)).size(), 3u);
  // Cancelled, the location dialog pastes nothing.
  m_answer = IDCANCEL;
  const int undo = m_doc->GetUndoIndex();
  Command(m_list, frame, list::kCmdPaste);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  EXPECT_EQ(Velocities(Events(1)).size(), 3u);
}

// A range chosen on a track of a real General MIDI song (a file of the openttd-openmsx package):
// Shift+click selects the rows from the selected row to the clicked one (from the clicked one to
// it when the click lies above), or from the cursor row when nothing is selected; Shift+Down adds
// each row the cursor moves onto. Cut then takes exactly the events of those rows.
TEST_F(HostedList, CutTakesExactlyTheRangeShiftChoseOnARealSong) {
  const std::string song = "/usr/share/games/openttd/baseset/openmsx/midnight_snow_run.mid";
  ZEP_REQUIRE_TOOL(std::filesystem::exists(song), "the MIDI files of package openttd-openmsx");
  ASSERT_TRUE(LoadMidi(song));
  SelectBlockOf(1);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  using Event = std::tuple<int, DWORD, DWORD, int, int, int>;
  const auto song_events = [&] {
    std::vector<Event> out;
    for (const SongEventData& e : Events(1)) out.emplace_back(e.time, e.kind, e.channel, e.bytes[0], e.bytes[1], e.value);
    return out;
  };
  const std::vector<Event> before = song_events();
  const std::vector<Row> rows = Rows(m_list, frame);
  // One row for each event of the block, in the block's order.
  ASSERT_EQ(rows.size(), before.size());
  int note = 0;
  while (note < static_cast<int>(rows.size()) && rows[static_cast<size_t>(note)][4] != "Note") ++note;
  ASSERT_LT(note + 8, static_cast<int>(rows.size()));
  struct Case {
    const char* what;
    int cursor;     // the row the cursor goes to (rows from the first note's)
    bool selected;  // the cursor row stays selected
    int click;      // the row Shift+clicked, or -1
    int downs;      // Shift+Down pressed this often
    int first, last;
  };
  const Case cases[] = {
      {"a click four rows below the selected row", 2, true, 6, 0, 2, 6},
      {"a click above the selected row", 6, true, 3, 0, 3, 6},
      {"a click below the cursor row, nothing selected", 2, false, 5, 0, 2, 5},
      {"a click on the selected row itself", 4, true, 4, 0, 4, 4},
      {"Shift+Down three times from the selected row", 2, true, -1, 3, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Command(m_list, frame, list::kCmdHome);
    for (int i = 0; i < note + c.cursor; ++i) Command(m_list, frame, list::kCmdDown);
    if (!c.selected) Command(m_list, frame, list::kCmdCancelSelect);
    if (c.click >= 0) {
      RECT cell{};
      ASSERT_TRUE(m_list.cellRect(frame, note + c.click, 5, &cell));
      ListWindows w{};
      ASSERT_TRUE(m_list.windows(frame, &w));
      RECT client{};
      ::GetClientRect(w.grid, &client);
      ASSERT_LE(cell.bottom, client.bottom) << "the clicked row is in view";
      const LPARAM middle = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
      ::SendMessage(w.grid, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, middle);
      ::SendMessage(w.grid, WM_LBUTTONUP, MK_SHIFT, middle);
      Deliver();
    }
    for (int i = 0; i < c.downs; ++i) Command(m_list, frame, list::kCmdExtendDown);
    Command(m_list, frame, list::kCmdCut);
    std::vector<Event> expected = before;
    expected.erase(expected.begin() + note + c.first, expected.begin() + note + c.last + 1);
    EXPECT_EQ(song_events(), expected);
    EXPECT_EQ(Rows(m_list, frame).size(), expected.size());
    Command(m_list, frame, list::kCmdUndo);
    ASSERT_EQ(song_events(), before);
  }
}

TEST_F(ListOnKinds, TheDisplayFilterDialogEditsACopyThatOnlyOkKeeps) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  auto types = [&] {
    std::vector<std::string> out;
    for (const Row& r : Rows(m_list, frame)) out.push_back(r[4]);
    return out;
  };
  const std::vector<std::string> all = {"Program", "Control", "Note", "Pitch", "Poly AfterTouch",
                                        "Ch AfterTouch", "Note", "Note", "SysEx"};
  const std::vector<std::string> noNotes = {"Program", "Control", "Pitch", "Poly AfterTouch", "Ch AfterTouch", "SysEx"};
  // Opens the dialog, presses that button in it (0 none) and answers it.
  auto run = [&](UINT button, UINT answer) {
    m_dialogs.clear();
    m_answer = answer;
    m_whileOpen = [button](HWND modal) {
      if (button) ::PostMessage(modal, WM_COMMAND, button, 0);
    };
    Command(m_list, frame, list::kCmdDisplayFilter);
    m_whileOpen = nullptr;
    m_answer = IDOK;
    EXPECT_EQ(m_dialogs, (std::vector<std::string>{"Display Filter"}));
  };
  struct Case {
    const char* what;
    std::vector<UINT> toolbar;  // filter buttons pressed before the dialog opens
    UINT button;
    UINT answer;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"unchanged, the flags go in and back", {list::kCmdKindFilterFirst}, 0, IDOK, noNotes},
      {"Select All hides every kind", {list::kCmdKindFilterFirst}, CDisplayFilterDlg::kSelectAll, IDOK, {}},
      {"Clear All shows every kind", {list::kCmdKindFilterFirst, list::kCmdControlFilter}, CDisplayFilterDlg::kClearAll, IDOK, all},
      {"Cancel keeps the list's filter", {list::kCmdKindFilterFirst}, CDisplayFilterDlg::kSelectAll, IDCANCEL, noNotes},
  };
  for (const Case& c : cases) {
    run(CDisplayFilterDlg::kClearAll, IDOK);
    ASSERT_EQ(types(), all) << c.what;
    for (UINT id : c.toolbar) Command(m_list, frame, id);
    run(c.button, c.answer);
    EXPECT_EQ(types(), c.shown) << c.what;
  }
  run(CDisplayFilterDlg::kClearAll, IDOK);  // the filter saved on close as it was found
}

// Setup > Event Color: the thirteen kinds with the first selected, "Select Color..." only with
// a selection; the colour given to the selected kinds colours their rows after OK only.
TEST_F(ListOnKinds, TheEventColorDialogColoursTheSelectedKindsRowsOnOk) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  auto colour = [&](int row) {
    COLORREF c = 0xFFFFFFFF;
    m_list.rowColour(frame, row, &c);
    return c;
  };
  // Row 0 is a program change, row 2 a note, row 3 a pitch bend.
  const COLORREF program = colour(0), note = colour(2), bend = colour(3);
  ASSERT_NE(program, 0xFFFFFFFFu);
  constexpr COLORREF kChosen = RGB(10, 200, 30);
  for (UINT answer : {IDCANCEL, IDOK}) {
    int count = 0, firstSelected = 0;
    BOOL pickWith = FALSE, pickWithout = TRUE;
    std::string first;
    m_dialogs.clear();
    m_answer = answer;
    m_whileOpen = [&](HWND dialog) {
      auto* box = dynamic_cast<CListBox*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, list::kEventColorList)));
      auto* self = dynamic_cast<CColorListDlg*>(CWnd::FromHandlePermanent(dialog));
      const HWND pick = ::GetDlgItem(dialog, list::kEventColorPick);
      if (!box || !self) return;
      count = box->GetCount();
      firstSelected = box->GetSel(0);
      CString text;
      box->GetText(0, text);
      first = static_cast<LPCSTR>(text);
      auto selChange = [&] {
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list::kEventColorList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box->m_hWnd));
      };
      box->SetSel(0, FALSE);
      selChange();
      pickWithout = ::IsWindowEnabled(pick);
      for (int kind : {0, 3}) box->SetSel(kind, TRUE);  // Note, Program Change
      selChange();
      pickWith = ::IsWindowEnabled(pick);
      self->ColourSelection(kChosen);
    };
    Command(m_list, frame, list::kCmdEventColor);
    m_whileOpen = nullptr;
    m_answer = IDOK;
    ASSERT_EQ(m_dialogs, (std::vector<std::string>{"Event Color"}));
    EXPECT_EQ(count, 13);
    EXPECT_EQ(first, "Note");
    EXPECT_GT(firstSelected, 0);
    EXPECT_FALSE(pickWithout);
    EXPECT_TRUE(pickWith);
    const bool ok = answer == IDOK;
    EXPECT_EQ(colour(0), ok ? kChosen : program);
    EXPECT_EQ(colour(2), ok ? kChosen : note);
    EXPECT_EQ(colour(3), bend) << "a kind not selected";
  }
}

// The Shortcut Key dialog's OK writes List2.stg in the settings folder: one stream per menu's
// group of keys, as another reader of compound files lists it. A damaged file leaves the
// window on its default keys and is not written over until keys are saved again.
TEST_F(ListOnKinds, TheShortcutKeysAreSavedInACompoundFileAndADamagedOneIsLeftAlone) {
  const std::filesystem::path data = m_dir / "data";
  const char* before = std::getenv("XDG_DATA_HOME");
  const std::string kept = before ? before : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  struct Restore {
    std::string value;
    bool had;
    ~Restore() {
      if (had) setenv("XDG_DATA_HOME", value.c_str(), 1);
      else unsetenv("XDG_DATA_HOME");
    }
  } restore{kept, before != nullptr};
  HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  m_dialogs.clear();
  Command(m_list, frame, list::kCmdShortcutKey);
  ASSERT_EQ(m_dialogs.size(), 1u);
  std::filesystem::path file;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
    if (entry.path().filename() == "List2.stg") file = entry.path();
  ASSERT_FALSE(file.empty()) << "List2.stg under the settings folder";
  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  const std::string listed = zep::testing::CommandOutput(
      "/usr/bin/python3 -c \"import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\n"
      "for e in o.listdir():\n  d=o.openstream(e).read()\n  print('/'.join(e), d[1:1+d[0]].decode())\" '" +
      file.string() + "'");
  // One stream per group from "Accel/0" on, each opening with its group's name.
  EXPECT_EQ(listed.substr(0, listed.find('\n')), "Accel/0 &Edit") << listed;
  EXPECT_NE(listed.find("Accel/1 &Insert\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Accel/12 Gate Time Edit\n"), std::string::npos) << listed;
  // Damaged: the list opens on its default keys (F6 inserts a quarter note) and the file stays.
  while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
  Settle();
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a compound file"; }
  SelectBlockOf(1);
  frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_F6}) Key(m_list, frame, vk);
  EXPECT_EQ(UndoName(), "Insert Event");
  std::string text;
  { std::ifstream in(file, std::ios::binary); text.assign(std::istreambuf_iterator<char>(in), {}); }
  EXPECT_EQ(text, "not a compound file");
}

// The grid font is kept in the profile as its 60-byte form; a stored value of another size is
// no font, and the list opens with its own.
TEST_F(ListOnKinds, AStoredGridFontOfAnotherSizeIsNotTaken) {
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  if (!loaded) return;
  static_assert(sizeof(LOGFONT) == 60);
  const char* settings = "Software\\VELTRA\\MERLUNE\\List\\Settings";
  auto rowHeight = [&] {
    SelectBlockOf(1);
    const HWND frame = Open(kListDocument);
    RECT cell{};
    const bool drawn = frame && m_list.cellRect(frame, 0, 0, &cell);
    while (POSITION open = Song().Instances().GetHeadPosition()) Song().ClosePlugin(open);
    Settle();
    return drawn ? cell.bottom - cell.top : -1;
  };
  auto stored = [&] {
    HKEY key = nullptr;
    std::vector<BYTE> value(256);
    DWORD size = static_cast<DWORD>(value.size()), type = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, settings, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::vector<BYTE>{};
    const bool read = RegQueryValueEx(key, "Font Settings", nullptr, &type, value.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    value.resize(read && type == REG_BINARY ? size : 0);
    return value;
  };
  auto store = [&](const std::vector<BYTE>& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, settings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE none = 0;  // never a null pointer, even for no bytes
    RegSetValueEx(key, "Font Settings", 0, REG_BINARY, value.empty() ? &none : value.data(),
                  static_cast<DWORD>(value.size()));
    RegCloseKey(key);
  };
  const int own = rowHeight();
  ASSERT_GT(own, 0);
  std::vector<BYTE> saved = stored();
  ASSERT_EQ(saved.size(), sizeof(LOGFONT)) << "the list leaves its font in the 60-byte form";
  LOGFONT large{};
  memcpy(&large, saved.data(), sizeof large);
  large.lfHeight = large.lfHeight < 0 ? large.lfHeight * 3 : -40;
  std::vector<BYTE> form(sizeof large);
  memcpy(form.data(), &large, sizeof large);
  struct Case {
    const char* what;
    std::vector<BYTE> value;
    bool taller;
  };
  const Case cases[] = {
      {"a large font in its form", form, true},
      {"one byte short", std::vector<BYTE>(form.begin(), form.end() - 1), false},
      {"one byte more", [&] { std::vector<BYTE> v = form; v.push_back(0); return v; }(), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    store(c.value);
    const int height = rowHeight();
    if (c.taller) {
      EXPECT_GT(height, own) << c.what;
    } else {
      EXPECT_EQ(height, own) << c.what;
    }
  }
}

// Closing a list stores its settings (some 160 of them), and each stored setting saves the whole
// settings file again: a close that changed none leaves the file as it was.
TEST_F(ListOnKinds, ClosingAListRewritesTheSettingsFileOnlyWhenASettingChanged) {
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  if (!loaded) return;
  auto openAndClose = [&](UINT command) {
    SelectBlockOf(1);
    const HWND frame = Open(kListDocument);
    ASSERT_NE(frame, nullptr);
    if (command) Command(m_list, frame, command);
    while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
    Settle();
  };
  const std::filesystem::path file = std::filesystem::path(zep::RegistryUserFolder()) / "user.reg";
  const std::filesystem::path seen = file.string() + ".seen";
  // A second name for the file as it is now: a rewrite puts another file in its place.
  auto keep = [&] {
    std::filesystem::remove(seen);
    std::filesystem::create_hard_link(file, seen);
  };
  auto rewritten = [&] { return !std::filesystem::equivalent(file, seen); };
  auto flag = [] {
    HKEY key = nullptr;
    DWORD value = 0xFFFF, size = sizeof value, type = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\List\\Filter", 0, KEY_READ, &key) != ERROR_SUCCESS)
      return value;
    if (RegQueryValueEx(key, "Flags0", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) value = 0xFFFF;
    RegCloseKey(key);
    return value;
  };
  openAndClose(0);
  keep();
  openAndClose(0);
  EXPECT_FALSE(rewritten()) << "nothing changed";
  const int before = flag();
  openAndClose(list::kCmdKindFilterFirst);
  EXPECT_TRUE(rewritten()) << "the kind filter changed";
  EXPECT_NE(flag(), before);
  keep();
  openAndClose(0);
  EXPECT_FALSE(rewritten()) << "the changed filter was found and kept";
  std::filesystem::remove(seen);
}

// Help and its index open the page beside the module with the desktop's opener.
TEST_F(ListOnKinds, HelpOpensThePageBesideTheModule) {
  const HWND listFrame = OpenOnKinds(kListDocument);
  if (!listFrame) return;
  const HWND conductorFrame = Open(kCondListDocument);
  ASSERT_NE(conductorFrame, nullptr);
  static std::vector<std::string> opened;
  static BOOL answer;
  opened.clear();
  answer = TRUE;
  AfxSetDesktopOpenerHook([](LPCTSTR target) -> BOOL {
    opened.push_back(target);
    return answer;
  });
  Command(m_list, listFrame, list::kCmdHelp);
  Command(m_list, listFrame, list::kCmdHelpIndex);
  Command(m_condList, conductorFrame, list::kCmdHelp);
  // The page's own Help request (the host's Help button) is Online Manual.
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(listFrame, &w));
  ::SendMessage(w.page, WM_COMMAND, list::kCmdHelp, 0);
  // No program for the page: a message names it.
  answer = FALSE;
  Boxes().clear();
  Command(m_list, listFrame, list::kCmdHelpIndex);
  AfxSetDesktopOpenerHook(nullptr);
  const std::string page = (std::filesystem::canonical(BinDir()) / "List.html").string();
  EXPECT_TRUE(std::filesystem::exists(page));
  const std::string address = "file://" + page;
  EXPECT_EQ(opened, (std::vector<std::string>{address, address + "#index", address, address, address + "#index"}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find(page), std::string::npos) << Boxes()[0];
  // The index is a section of the page.
  std::ifstream in(page);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("id=\"index\""), std::string::npos);
}

// A fresh profile: nine columns of 50 pixels, drum names, time display, scroll-off and link
// off, analysis, monitor, grid lines and middle C as C3 on, nothing hidden. A list opened again
// shows each setting as it was changed.
TEST_F(ListOnKinds, AFreshProfileGivesTheDefaultSettingsAndAListOpenedAgainKeepsChangedOnes) {
  struct Case {
    const char* what;
    UINT id;
    int fresh;
  };
  const Case cases[] = {
      {"drum names", list::kCmdDrumNames, 0},   {"exclusive analysis", list::kCmdSysexAnalysis, 1},
      {"monitor", list::kCmdMonitor, 1},        {"grid lines", list::kCmdGridLine, 1},
      {"scroll-off", list::kCmdScrollOff, 0},   {"link", list::kCmdLink, 0},
      {"time display", list::kCmdTimeDisplay, 0}, {"middle C as C3", list::kCmdMiddleC3, 1},
      {"control filter", list::kCmdControlFilter, 0}, {"meta filter", list::kCmdMetaFilter, 0},
      {"first kind filter", list::kCmdKindFilterFirst, 0},
  };
  HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  for (int column = 0; column < 9; ++column) {
    RECT cell{};
    ASSERT_TRUE(m_list.cellRect(frame, 0, column, &cell));
    EXPECT_EQ(cell.right - cell.left, 50) << "column " << column;
  }
  for (const Case& c : cases) {
    EXPECT_EQ(Update(m_list, frame, c.id).check, c.fresh) << c.what;
    Command(m_list, frame, c.id);
    EXPECT_EQ(Update(m_list, frame, c.id).check, 1 - c.fresh) << c.what << ", changed";
  }
  while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
  Settle();
  // In the module's own profile.
  const std::string settings = "Software\\VELTRA\\MERLUNE\\List\\Settings";
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "Time Display"), "1");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "Middle C As C3"), "0");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "Inst Display"), "1");
  frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  for (const Case& c : cases) EXPECT_EQ(Update(m_list, frame, c.id).check, 1 - c.fresh) << c.what << ", opened again";
  // Back as they were: the list's settings outlive the test's profile.
  for (const Case& c : cases) Command(m_list, frame, c.id);
  while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
  Settle();
}

// The meta filter hides the meta types it names; a meta event of another type, such as an end of
// track, is never hidden.
TEST_F(ListOnKinds, TheMetaFilterNeverHidesAMetaTypeItDoesNotName) {
  BYTE end[] = {0x2F}, hi[] = {0x01, 'h', 'i'};
  SongEventData endOfTrack{}, text{};
  endOfTrack.time = 3840;
  endOfTrack.kind = text.kind = MPEVENT_META;
  endOfTrack.size = sizeof end;
  endOfTrack.data = end;
  text.size = sizeof hi;
  text.data = hi;
  const HWND frame = OpenWith(kKindsCsv, {text, endOfTrack});
  if (!frame) return;
  auto metas = [&] {
    std::vector<std::string> out;
    for (const Row& r : Rows(m_list, frame))
      if (r[4] != "Note" && r[4] != "Control" && r[4] != "Program" && r[4] != "Pitch" && r[4] != "SysEx" &&
          r[4].find("AfterTouch") == std::string::npos)
        out.push_back(r[4]);
    return out;
  };
  const std::vector<std::string> all = metas();
  ASSERT_EQ(all, (std::vector<std::string>{"Text Event", "Meta Event"})) << "a text and the end of track";
  Command(m_list, frame, list::kCmdMetaFilter);
  EXPECT_EQ(Update(m_list, frame, list::kCmdMetaFilter).check, 1);
  EXPECT_EQ(metas(), std::vector<std::string>{all[1]}) << "only the end of track";
  Command(m_list, frame, list::kCmdMetaFilter);
  EXPECT_EQ(metas(), all);
}

// The control change filter with some controllers hidden shows every controller; pressed again it
// hides them all. Its button is indeterminate while the controllers' flags differ.
TEST_F(ListOnKinds, TheControlFilterFirstShowsEveryControllerWhenSomeAreHidden) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\List\\Filter", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD hidden = 1;
  for (const char* name : {"Ctrl7", "Ctrl10", "Ctrl64"})
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hidden), sizeof hidden);
  RegCloseKey(key);
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  auto controls = [&] {
    int n = 0;
    for (const Row& r : Rows(m_list, frame)) n += r[4] == "Control";
    return n;
  };
  struct Step {
    int check;
    int controls;
  };
  const Step steps[] = {{2, 0}, {0, 1}, {1, 0}, {0, 1}};
  for (const Step& s : steps) {
    if (&s != steps) Command(m_list, frame, list::kCmdControlFilter);
    EXPECT_EQ(Update(m_list, frame, list::kCmdControlFilter).check, s.check) << &s - steps;
    EXPECT_EQ(controls(), s.controls) << &s - steps;
  }
}

TEST(DisplayFilterFlags, TogglesOfKindsAndGroupRoots) {
  using list::FilterGroupState;
  using list::ToggleFilterItem;
  struct Case {
    const char* what;
    BYTE start;                 // every flag's value at first
    std::vector<int> toggles;   // item data, in order
    int metaState, controlState;
    std::vector<std::pair<int, BYTE>> flags;  // some flags afterwards
  };
  const int ctrl5 = list::kFilterControlFirst + 5, lyric = list::kFilterMetaFirst + 4;
  const Case cases[] = {
      {"one controller cleared under a full group", 1, {ctrl5}, 1, 2, {{ctrl5, 0}, {ctrl5 + 1, 1}}},
      {"the mixed root then clears all controllers", 1, {ctrl5, list::kFilterControlRoot}, 1, 0, {{ctrl5 + 1, 0}, {0, 1}}},
      {"after Clear All the meta root checks all meta types", 0, {list::kFilterMetaRoot}, 1, 0, {{lyric, 1}, {3, 0}}},
      {"a checked root clears its group", 1, {list::kFilterMetaRoot}, 0, 1, {{lyric, 0}}},
      {"a plain kind inverts alone", 0, {2, 6, 2}, 0, 0, {{2, 0}, {6, 1}, {7, 0}}},
      {"a meta child makes its root mixed and back", 0, {lyric, lyric}, 0, 0, {{lyric, 0}}},
      {"mixed meta root", 0, {lyric}, 2, 0, {{lyric, 1}}},
  };
  for (const Case& c : cases) {
    BYTE flags[kFilterBytes];
    std::fill(std::begin(flags), std::end(flags), c.start);
    for (int item : c.toggles) ToggleFilterItem(flags, item);
    EXPECT_EQ(FilterGroupState(flags, list::kFilterMetaRoot), c.metaState) << c.what;
    EXPECT_EQ(FilterGroupState(flags, list::kFilterControlRoot), c.controlState) << c.what;
    for (const auto& [index, value] : c.flags) EXPECT_EQ(flags[index], value) << c.what << " flag " << index;
  }
}

// A sox-made WAVE of that many seconds at 44100 Hz, 16 bits, mono; empty without sox.
std::string MakeWave(const std::filesystem::path& dir, const char* name, double seconds) {
  if (!testing::HaveCommand("sox")) return {};
  const std::string path = (dir / name).string();
  const std::string command = "sox -n -r 44100 -b 16 -c 1 '" + path + "' synth " + std::to_string(seconds) + " sine 440";
  return std::system(command.c_str()) == 0 ? path : std::string();
}

TEST_F(HostedList, AnAudioFileReplacesTheBlocksAudioEventOnlyOnceItIsIn) {
  const std::string first = MakeWave(m_dir, "first.wav", 1.0), second = MakeWave(m_dir, "second.wav", 0.5);
  ZEP_REQUIRE_TOOL(!first.empty() && !second.empty(), "sox (package sox)");
  ASSERT_TRUE(m_doc->CreateDefaultSong());
  ASSERT_TRUE(m_doc->BeginUndo("setup"));
  TrackData td;
  InitTrackData(&td);
  td.type = TRACK_AUDIO;
  const POSITION track = m_doc->InsertTrack(&td, FALSE, 0);
  ASSERT_NE(track, nullptr);
  BlockData bd;
  InitBlockData(&bd);
  bd.start = 0;
  bd.end = 3840;
  const POSITION block = m_doc->InsertBlock(track, &bd, TRUE, 0, nullptr);
  ASSERT_NE(block, nullptr);
  m_doc->EndUndo(TRUE);
  m_doc->ClearBlockSelection();
  m_doc->SelectBlock(track, block);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  // The path of each audio event of the block, and the rows' lengths.
  auto audio = [&] {
    std::vector<std::string> out;
    for (const Row& row : Rows(m_list, frame))
      if (row[4] == "Wave") out.push_back(row[5] + " " + row[7]);
    return out;
  };
  struct Case {
    std::string file;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {first, {first + " 10000000"}},
      {second, {second + " 5000000"}},                      // replaced, in one step
      {(m_dir / "song.csv").string(), {second + " 5000000"}},  // no WAVE: the event stays
  };
  std::ofstream(m_dir / "song.csv") << "not a sound";
  for (const Case& c : cases) {
    CFileDialog::SetAutoAnswer(c.file.c_str());
    const int undo = m_doc->GetUndoIndex();
    Command(m_list, frame, list::kCmdInsertAudio);
    EXPECT_EQ(CFileDialog::AnsweredTitle(), "Wave") << "the file dialog's title";
    EXPECT_EQ(audio(), c.after) << c.file;
    EXPECT_EQ(Boxes().size(), c.file == cases[2].file ? 1u : 0u) << "a file that is no sound is said so";
    if (c.file != cases[2].file) {
      EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << c.file;
      EXPECT_EQ(UndoName(), "Insert Event");
    }
  }
  // A new time typed for an audio event moves its block by the difference: the event keeps its
  // place in the block. The event at tick 480 of the block, typed to beat 2 (its tick kept:
  // song tick 1440), so the block moves by 960.
  POSITION event = m_doc->GetFirstEventPosition(track, block);
  ASSERT_NE(event, nullptr);
  {
    SongEventData d;
    POSITION p = event;
    ASSERT_TRUE(m_doc->GetNextEvent(track, block, &p, &d, FALSE));
    ASSERT_TRUE(m_doc->BeginUndo("move"));
    d.time = 480;
    event = m_doc->ModifyEvent(track, block, event, &d, FALSE);
    m_doc->EndUndo(TRUE);
    ASSERT_NE(event, nullptr);
  }
  Deliver();
  Key(m_list, frame, VK_DOWN);
  for (int i = 0; i < 4; ++i) Key(m_list, frame, VK_LEFT);
  int column = -1;
  ASSERT_TRUE(m_list.cursor(frame, nullptr, &column, nullptr));
  ASSERT_EQ(column, 1);
  Key(m_list, frame, VK_RETURN);
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  ASSERT_NE(w.valueText, nullptr);
  ::SetWindowText(w.valueText, "2");
  ::SendMessage(w.valueText, WM_KEYDOWN, VK_RETURN, 0);
  Deliver();
  BlockData moved;
  ASSERT_TRUE(m_doc->GetBlockData(track, block, &moved));
  EXPECT_EQ(moved.start, 960);
  EXPECT_EQ(moved.end, 3840 + 960);
  SongEventData d;
  POSITION p = m_doc->GetFirstEventPosition(track, block);
  ASSERT_TRUE(p && m_doc->GetNextEvent(track, block, &p, &d, FALSE));
  EXPECT_EQ(d.time, 480) << "its place in the block";
}

TEST_F(ListOnKinds, TheHostsSettingChangesReachTheFrameButNotItsActivation) {
  // Both modules, each frame in its own container; neither hears of the other's container.
  const HWND listFrame = OpenOnKinds(kListDocument);
  if (!listFrame) return;
  const HWND conductorFrame = Open(kCondListDocument);
  ASSERT_NE(conductorFrame, nullptr);
  struct Case {
    const char* name;
    ListModule& module;
    HWND frame;
  };
  const Case cases[] = {{"List", m_list, listFrame}, {"CondList", m_condList, conductorFrame}};
  ListWindows pages[2]{};
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(cases[i].module.windows(cases[i].frame, &pages[i]));
  auto posted = [&](HWND page) {
    std::vector<UINT> messages;
    MSG msg{};
    while (::PeekMessage(&msg, page, 0, 0, PM_REMOVE))
      if (msg.message == WM_ACTIVATE || msg.message == WM_SETTINGCHANGE || msg.message == WM_SYSCOLORCHANGE)
        messages.push_back(msg.message);
    return messages;
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].name);
    const HWND container = ::GetParent(::GetParent(pages[i].page));
    ASSERT_NE(container, nullptr);
    const HWND other = pages[1 - i].page;
    posted(pages[0].page);
    posted(pages[1].page);
    ::SendMessage(container, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(posted(pages[i].page), std::vector<UINT>{});
    ::SendMessage(container, WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(posted(pages[i].page), (std::vector<UINT>{WM_SYSCOLORCHANGE, WM_SETTINGCHANGE}));
    EXPECT_EQ(posted(other), std::vector<UINT>{});
  }
}

// Repeat's dialog is titled by the command's short name, in the language the program runs in,
// and so is its one step.
TEST_F(ListOnKinds, RepeatCopiesTheCurrentBlocksEventsInOneStep) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  const LANGID was = AfxGetUILanguage();
  for (const auto& [language, title] : {std::pair<LANGID, std::string>{1033, "Repeat"}, {1041, "リピート"}}) {
    SCOPED_TRACE(title);
    AfxSetUILanguage(language);
    m_dialogs.clear();
    const size_t before = Events(1).size();
    Command(m_list, frame, list::kCmdRepeat);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(zep::AnsiToUtf8(m_dialogs[0]), title);
    EXPECT_GT(Events(1).size(), before) << "the proposed range copied once";
    EXPECT_EQ(zep::AnsiToUtf8(UndoName()), title) << "one step, named as the dialog";
  }
  AfxSetUILanguage(was);
}

TEST_F(ListOnKinds, TheContextMenusCommandsReachTheList) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(m_list, frame, vk);  // the first note, selected
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  CMenu::SetAutoChoice(list::kCmdDelete);
  POINT at{10, 10};
  ::ClientToScreen(w.grid, &at);
  ::SendMessage(w.grid, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.grid), MAKELPARAM(at.x, at.y));
  CMenu::SetAutoChoice(0);
  Deliver();
  EXPECT_EQ(UndoName(), "Delete Event");
  EXPECT_EQ(Velocities(Events(1)), (std::vector<int>{80, 70}));
}

// With no MIDI plug-in job installed, Edit > Job still opens in the event list and in the
// conductor list, on one greyed "(none)".
TEST_F(ListOnKinds, TheJobSubmenuSaysNoneWithoutAJob) {
  const HWND listFrame = OpenOnKinds(kListDocument);
  if (!listFrame) return;
  const HWND conductorFrame = Open(kCondListDocument);
  ASSERT_NE(conductorFrame, nullptr);
  for (auto& [module, frame] : {std::pair<ListModule*, HWND>{&m_list, listFrame}, {&m_condList, conductorFrame}}) {
    ListWindows w{};
    ASSERT_TRUE(module->windows(frame, &w));
    EXPECT_EQ(fwtest::ShownPopup(w.page, {{list::kCmdJobPlaceholder, "(none)"}}),
              (std::vector<fwtest::ShownItem>{{list::kCmdJobPlaceholder, "(none)", true}}));
    // Opened again, the submenu is the same.
    EXPECT_EQ(fwtest::ShownPopup(w.page, {{list::kCmdJobPlaceholder, "(none)"}}).size(), 1u);
  }
}

// As the menu bar's selection moves down the Insert menu, the status bar shows each item's own
// prompt (none of them is a command of the program's that shares its number).
TEST_F(ListOnKinds, EachInsertItemShowsItsOwnPrompt) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  const HWND status = ::GetDlgItem(w.page, AFX_IDW_STATUS_BAR);
  ASSERT_NE(status, nullptr);
  auto press = [&](UINT message, UINT vk) {
    MSG m{w.page, message, vk, static_cast<LPARAM>(::MapVirtualKey(vk, 0)) << 16, 0, {}};
    m_list.key(frame, &m);
    Settle();
  };
  press(WM_SYSKEYDOWN, VK_MENU);
  press(WM_KEYDOWN, 'I');
  std::vector<std::string> prompts;
  // From the first item down past the separator to Audio, then round to Note.
  for (int i = 0; i < 13; ++i) {
    press(WM_KEYDOWN, VK_DOWN);
    char text[256] = {};
    ::GetWindowText(status, text, sizeof text);
    prompts.push_back(text);
  }
  press(WM_KEYDOWN, VK_ESCAPE);
  press(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(prompts, (std::vector<std::string>{
                         "Insert a control change", "Insert a pitch bend", "Insert a program change",
                         "Insert a channel after touch", "Insert a polyphonic after touch",
                         "Insert a system exclusive message", "Insert a meta event",
                         "Insert a voice as bank select and program change", "Insert an RPN as its controller messages",
                         "Insert an NRPN as its controller messages", "Insert an MCI command", "Insert an audio file",
                         "Insert a note"}));
}

// A column is fitted to the widest text the page shows: its own from its divider's double click
// or from Shift and the wheel turned down on the cursor's column, every column when the Font
// command or Ctrl and the wheel change the font. On an empty list a fit changes nothing.
TEST_F(ListOnKinds, ColumnsAreFittedToTheWidestTextThePageShows) {
  const char* emptyCsv =
      "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
      "2, 0, Start_track\n2, 0, End_track\n0, 0, End_of_file\n";
  enum How { Divider, ShiftWheel, CtrlWheel, FontCommand };
  struct Case {
    const char* what;
    How how;
    bool empty;
  };
  const Case cases[] = {
      {"divider", Divider, false},       {"shift and wheel", ShiftWheel, false}, {"ctrl and wheel", CtrlWheel, false},
      {"font command", FontCommand, false},  {"empty, divider", Divider, true},
      {"empty, ctrl and wheel", CtrlWheel, true}, {"empty, font command", FontCommand, true},
  };
  constexpr int kKind = 4, kValue = 7, kNarrow = 10;
  int fitted = -1;  // the kind column fitted in the first font
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE");
    const HWND frame = OpenOnKinds(kListDocument, c.empty ? emptyCsv : kKindsCsv);
    if (!frame) return;
    EXPECT_EQ(Rows(m_list, frame).empty(), c.empty);
    ListWindows w{};
    ASSERT_TRUE(m_list.windows(frame, &w));
    auto widths = [&] {
      std::vector<int> out;
      for (int column = 0; column < 9; ++column) {
        RECT cell{};
        out.push_back(m_list.cellRect(frame, 0, column, &cell) ? cell.right - cell.left : -1);
      }
      return out;
    };
    auto header = [&](UINT code, int column, int width) { HeaderNotify(frame, code, column, width); };
    if (!c.empty) {
      Key(m_list, frame, VK_DOWN);
      int row = -1, column = -1;
      ASSERT_TRUE(m_list.cursor(frame, nullptr, &column, nullptr));
      for (; column > kKind; --column) Key(m_list, frame, VK_LEFT);
      for (; column < kKind; ++column) Key(m_list, frame, VK_RIGHT);
      ASSERT_TRUE(m_list.cursor(frame, &row, &column, nullptr));
      ASSERT_GE(row, 0);
      ASSERT_EQ(column, kKind);
    }
    header(HDN_ENDTRACK, kKind, kNarrow);
    header(HDN_ENDTRACK, kValue, kNarrow);
    const std::vector<int> narrowed = widths();
    ASSERT_EQ(narrowed[kKind], kNarrow);
    ASSERT_EQ(narrowed[kValue], kNarrow);
    switch (c.how) {
      case Divider: header(HDN_DIVIDERDBLCLICK, kKind, 0); break;
      case ShiftWheel:
      case CtrlWheel:
        ::SendMessage(w.view, WM_MOUSEWHEEL,
                      MAKEWPARAM(c.how == CtrlWheel ? MK_CONTROL : MK_SHIFT, static_cast<WORD>(-120)), MAKELPARAM(100, 100));
        Deliver();
        break;
      case FontCommand: {
        LOGFONT larger{};
        larger.lfHeight = -24;
        larger.lfWeight = FW_NORMAL;
        CFontDialog::SetAutoAnswer(&larger);
        Command(m_list, frame, list::kCmdFont);
        break;
      }
    }
    const std::vector<int> after = widths();
    if (c.empty) {
      EXPECT_EQ(after, narrowed);
    } else {
      const bool all = c.how == CtrlWheel || c.how == FontCommand;
      EXPECT_GT(after[kKind], 40) << "\"System Exclusive\" is wider than the narrowest fit";
      EXPECT_EQ(after[kValue] > kNarrow, all) << "the value column is fitted only with every column";
      for (int column = 0; column < 9; ++column) {
        if (all) {
          EXPECT_GE(after[column], 40) << "column " << column;
        } else if (column != kKind) {
          EXPECT_EQ(after[column], narrowed[column]) << "column " << column;
        }
      }
      // One font fits alike whatever fits it; a larger one fits wider.
      if (fitted < 0) fitted = after[kKind];
      if (all) EXPECT_GT(after[kKind], fitted);
      else EXPECT_EQ(after[kKind], fitted);
    }
    while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
    Settle();
  }
}

// The vertical bar lies over the grid's right edge: the pointer finds it (or its arrows) over its
// arrows and its track, and a press on its lower arrow, given to the window under the pointer, scrolls the rows
// by one.
TEST_F(ListOnKinds, TheVerticalBarIsUnderThePointerAndScrollsTheRows) {
  std::string csv = "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n2, 0, Start_track\n";
  for (int i = 0; i < 80; ++i) csv += "2, " + std::to_string(i * 240) + ", Note_on_c, 0, 60, 90\n2, " + std::to_string(i * 240 + 120) + ", Note_off_c, 0, 60, 0\n";
  csv += "2, 19200, End_track\n0, 0, End_of_file\n";
  const HWND frame = OpenOnKinds(kListDocument, csv.c_str());
  if (!frame) return;
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  const HWND bar = ::GetDlgItem(w.view, list::kVertBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(::IsWindowVisible(bar));
  // The frame at the screen's corner, its right edge within the screen.
  ::SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Deliver();
  RECT r{};
  ::GetWindowRect(bar, &r);
  ASSERT_GT(r.bottom - r.top, 40);
  const int x = (r.left + r.right) / 2;
  for (int y : {static_cast<int>(r.top) + 3, static_cast<int>(r.top + r.bottom) / 2, static_cast<int>(r.bottom) - 3}) {
    const HWND hit = ::WindowFromPoint(POINT{x, y});
    EXPECT_TRUE(hit == bar || ::IsChild(bar, hit)) << y - r.top;
  }
  int top = -1;
  ASSERT_TRUE(m_list.cursor(frame, nullptr, nullptr, &top));
  ASSERT_EQ(top, 0);
  POINT arrow{x, r.bottom - 3};
  const HWND under = ::WindowFromPoint(arrow);
  ::ScreenToClient(under, &arrow);
  ::SendMessage(under, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrow.x, arrow.y));
  ::SendMessage(under, WM_LBUTTONUP, 0, MAKELPARAM(arrow.x, arrow.y));
  Deliver();
  ASSERT_TRUE(m_list.cursor(frame, nullptr, nullptr, &top));
  EXPECT_EQ(top, 1);
}

// The wheel turned away from the user: with Shift the cursor column narrows by 10 pixels, not
// below 0; with Ctrl the font gets smaller down to a height of -7 and no further.
TEST_F(ListOnKinds, TheWheelTurnedAwayNarrowsTheColumnAndShrinksTheFontToTheirLimits) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  constexpr int kKind = 4;
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  auto away = [&](WPARAM keys) {
    ::SendMessage(w.view, WM_MOUSEWHEEL, MAKEWPARAM(keys, 120), MAKELPARAM(100, 100));
    Deliver();
  };
  Key(m_list, frame, VK_DOWN);
  int column = -1;
  ASSERT_TRUE(m_list.cursor(frame, nullptr, &column, nullptr));
  for (; column > kKind; --column) Key(m_list, frame, VK_LEFT);
  for (; column < kKind; ++column) Key(m_list, frame, VK_RIGHT);
  const std::pair<int, int> narrowing[] = {{25, 15}, {5, 0}, {0, 0}};
  for (const auto& [from, to] : narrowing) {
    HeaderNotify(frame, HDN_ENDTRACK, kKind, from);
    away(MK_SHIFT);
    RECT cell{};
    ASSERT_TRUE(m_list.cellRect(frame, 0, kKind, &cell));
    EXPECT_EQ(cell.right - cell.left, to) << "from " << from;
  }
  LOGFONT small{};
  small.lfHeight = -9;
  small.lfWeight = FW_NORMAL;
  CFontDialog::SetAutoAnswer(&small);
  Command(m_list, frame, list::kCmdFont);
  for (int i = 0; i < 3; ++i) away(MK_CONTROL);
  while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
  Settle();
  HKEY key = nullptr;
  LOGFONT stored{};
  DWORD size = sizeof stored, type = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\List\\Settings", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(key, "Font Settings", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(size, sizeof stored);
  EXPECT_EQ(stored.lfHeight, -7) << "-9 turned away three times";
}

// A text wider than its cell is cut to its start and "..", or to dots alone, one for each
// character that fits, when fewer than four fit; an empty text stays empty in any width. Seen
// pixel by pixel as the cell narrows, every length from nothing to the whole text comes once, in
// order.
TEST_F(ListOnKinds, ATextWiderThanItsColumnIsCutToItsStartOrToDots) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  constexpr int kKind = 4, kLast = 8;
  const std::vector<Row> rows = Rows(m_list, frame);
  int control = -1;
  for (size_t i = 0; i < rows.size() && control < 0; ++i)
    if (rows[i][kKind] == "Control" && rows[i][kLast].empty()) control = static_cast<int>(i);
  ASSERT_GE(control, 0);
  // The page's rows as drawn (the list shows its top row).
  auto drawn = [&] {
    const std::vector<Row> page = Texts(m_list.drawnText, frame);
    return page.size() > static_cast<size_t>(control) ? page[static_cast<size_t>(control)] : Row(9);
  };
  // Seven characters: a cut keeps at most six, the whole text comes once all seven fit.
  const std::vector<std::string> expected = {"", ".", "..", "...", "Co..", "Con..", "Cont..", "Control"};
  std::vector<std::string> seen;
  for (int width = 0; width <= 400 && (seen.empty() || seen.back() != "Control"); ++width) {
    HeaderNotify(frame, HDN_ENDTRACK, kKind, width);
    HeaderNotify(frame, HDN_ENDTRACK, kLast, width);
    const std::vector<std::string> cells = drawn();
    EXPECT_EQ(cells[kLast], "") << "width " << width;
    if (seen.empty() || seen.back() != cells[kKind]) seen.push_back(cells[kKind]);
  }
  EXPECT_EQ(seen, expected);
}

// On a fresh profile every column is 50 pixels wide and the grid draws in 10-point Arial: the
// short values of both lists are drawn whole there, a text's width and one average character
// to spare, as they were laid out for that face.
TEST_F(ListOnKinds, ShortValuesAreDrawnWholeInTheFreshColumns) {
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE");
  BYTE lyric[] = {0x05, 'I', 'f', ' ', 'Y', 'o', 'u'};
  SongEventData words{};
  words.time = 3840 * 3;
  words.kind = MPEVENT_META;
  words.size = sizeof lyric;
  words.data = lyric;
  const HWND listFrame = OpenWith(kKindsCsv, {words});
  if (!listFrame) return;
  const HWND conductorFrame = Open(kCondListDocument);
  ASSERT_NE(conductorFrame, nullptr);
  constexpr int kType = 4, kValue = 5;
  const struct {
    const char* list;
    ListModule& module;
    HWND frame;
    const char* type;
    int column;
    const char* text;
  } cases[] = {
      {"Master Track", m_condList, conductorFrame, "Tempo", kValue, "120.00"},
      {"Master Track", m_condList, conductorFrame, "Marker", kValue, "Verse"},
      {"List", m_list, listFrame, "Note", kValue, "C3 [60]"},
      {"List", m_list, listFrame, "Note", kValue, "D3 [62]"},
      {"List", m_list, listFrame, "Note", kValue, "E3 [64]"},
      {"List", m_list, listFrame, "Control", kType, "Control"},
      {"List", m_list, listFrame, "Lyric", kValue, "If You"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + ", " + c.text);
    const std::vector<Row> rows = Rows(c.module, c.frame);
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const Row& r) { return r[kType] == c.type && r[c.column] == c.text; });
    ASSERT_NE(row, rows.end());
    const size_t index = static_cast<size_t>(row - rows.begin());
    RECT cell{};
    ASSERT_TRUE(c.module.cellRect(c.frame, static_cast<int>(index), c.column, &cell));
    EXPECT_EQ(cell.right - cell.left, 50);
    const std::vector<Row> drawn = Texts(c.module.drawnText, c.frame);
    ASSERT_GT(drawn.size(), index);
    EXPECT_EQ(drawn[index][static_cast<size_t>(c.column)], c.text);
  }
}

}  // namespace
}  // namespace zep::listtest

namespace zep::listtest {
namespace {

// The control with that id on the sheet's shown page (or on the sheet itself).
HWND SheetControl(HWND sheet, int id) {
  struct Find {
    int id;
    HWND found;
  } find{id, nullptr};
  ::EnumChildWindows(
      sheet,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        if (::GetDlgCtrlID(w) != f->id || !::IsWindowVisible(w)) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

std::vector<int> DataOf(const SongEventData& e) { return std::vector<int>(e.data, e.data + (e.data ? e.size : 0)); }

// What the events gained beside the old ones.
std::vector<SongEventData> Added(const std::vector<SongEventData>& before, const std::vector<SongEventData>& after) {
  std::vector<bool> used(before.size());
  std::vector<SongEventData> out;
  for (const SongEventData& a : after) {
    bool old = false;
    for (size_t i = 0; i < before.size() && !old; ++i) {
      const SongEventData& b = before[i];
      if (used[i] || a.kind != b.kind || a.time != b.time || memcmp(a.bytes, b.bytes, 4) != 0 || DataOf(a) != DataOf(b))
        continue;
      used[i] = old = true;
    }
    if (!old) out.push_back(a);
  }
  return out;
}


}  // namespace

class ListInsertSheet : public ListOnKinds {
 protected:
  // Opens the sheet by that Insert command, types the texts into the shown page, presses
  // Insert `presses` times and closes it; the events the block gained.
  std::vector<SongEventData> InsertWith(HWND frame, UINT command, std::vector<std::pair<int, std::string>> texts,
                                        int presses = 1, std::function<void(HWND)> more = nullptr, size_t track = 1) {
    const std::vector<SongEventData> before = Events(track);
    m_dialogs.clear();
    m_answer = IDCANCEL;
    m_whileOpen = [&](HWND sheet) {
      // A validation message opens over the sheet: it is only answered.
      if (m_dialogs.size() > 1) return;
      if (more) more(sheet);
      for (const auto& [id, text] : texts) {
        const HWND control = SheetControl(sheet, id);
        EXPECT_NE(control, nullptr) << "control " << id;
        if (control) ::SetWindowText(control, text.c_str());
      }
      for (int i = 0; i < presses; ++i) ::PostMessage(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    Command(*m_module, frame, command);
    m_whileOpen = nullptr;
    m_answer = IDOK;
    EXPECT_FALSE(m_dialogs.empty());
    if (!m_dialogs.empty()) {
      EXPECT_EQ(m_dialogs.front(), "Insert Event");
    }
    return Added(before, Events(track));
  }
  ListModule* m_module = &m_list;
};

TEST_F(ListInsertSheet, EachPageInsertsItsKindAsOneUndoStep) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  struct Case {
    const char* what;
    UINT command;
    std::vector<std::pair<int, std::string>> texts;
    DWORD kind;
    std::vector<int> bytes;  // channel data, or the data of a data event
  };
  const Case cases[] = {
      {"note", 32800, {{7001, "90"}}, MPEVENT_NOTE, {60, 90, 64, 0}},
      {"controller by number", 32801, {{7002, "7"}, {7000, "99"}}, MPEVENT_CONTROL, {7, 99, 0, 0}},
      {"pitch bend centre", 32802, {{7000, "0"}}, MPEVENT_PITCHBEND, {0, 64, 0, 0}},
      {"pitch bend lowest", 32802, {{7000, "-8192"}}, MPEVENT_PITCHBEND, {0, 0, 0, 0}},
      {"pitch bend highest", 32802, {{7000, "8191"}}, MPEVENT_PITCHBEND, {127, 127, 0, 0}},
      {"program 1 is the first", 32803, {{7000, "1"}}, MPEVENT_PROGRAM, {0, 0, 0, 0}},
      {"program 128 is the last", 32803, {{7000, "128"}}, MPEVENT_PROGRAM, {127, 0, 0, 0}},
      {"channel aftertouch", 32804, {{7000, "44"}}, MPEVENT_CHANPRESSURE, {44, 0, 0, 0}},
      {"poly aftertouch", 32805, {{7001, "33"}}, MPEVENT_POLYPRESSURE, {60, 33, 0, 0}},
      {"packed voice", 32808, {{7000, "1"}, {7001, "2"}, {7002, "3"}}, MPEVENT_VOICE, {1, 2, 2, 0}},
      {"RPN from the list", 32809, {{7000, "12"}}, MPEVENT_RPN, {0, 0, 12, 0}},
      {"NRPN from the fields", 32810, {{7003, "1"}, {7002, "2"}, {7000, "3"}, {7001, "4"}}, MPEVENT_NRPN, {1, 2, 3, 4}},
      // Typed digits pair as written; a typed F0 is not data and F7 ends the message.
      {"system exclusive", 32806, {{7000, "f0 7e 7f 9 1 f7"}}, MPEVENT_SYSEX, {0x7E, 0x7F, 0x09, 0x01, 0xF7}},
      {"system exclusive without its end", 32806, {{7000, "41 10"}}, MPEVENT_SYSEX, {0x41, 0x10, 0xF7}},
      {"text meta event", 32807, {{7000, "hi"}}, MPEVENT_META, {1, 'h', 'i'}},
      {"MCI command", 32811, {{7000, "a.wav"}}, MPEVENT_MCI, {'p', 'l', 'a', 'y', ' ', 'a', '.', 'w', 'a', 'v'}},
  };
  for (const Case& c : cases) {
    const int undo = m_doc->GetUndoIndex();
    const std::vector<SongEventData> added = InsertWith(frame, c.command, c.texts);
    ASSERT_EQ(added.size(), 1u) << c.what;
    const SongEventData& e = added[0];
    EXPECT_EQ(e.kind, c.kind) << c.what;
    EXPECT_EQ(e.time, 0) << c.what;
    EXPECT_EQ(e.channel, 0u) << c.what;
    const bool data = c.kind == MPEVENT_SYSEX || c.kind == MPEVENT_META || c.kind == MPEVENT_MCI;
    EXPECT_EQ(data ? DataOf(e) : std::vector<int>(e.bytes, e.bytes + 4), c.bytes) << c.what;
    if (c.kind == MPEVENT_NOTE) {
      EXPECT_EQ(e.value, 960) << "a quarter note by default";
    }
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << c.what;
    EXPECT_EQ(UndoName(), "Insert Event") << c.what;
  }
  // RPN Null, chosen from the list, whatever the parameter fields hold.
  const auto rpnNull = [](HWND sheet) {
    if (const HWND list = SheetControl(sheet, 7033)) static_cast<CListBox*>(CWnd::FromHandle(list))->SetCurSel(3);
  };
  const std::vector<SongEventData> null = InsertWith(frame, 32809, {{7002, "5"}}, 1, rpnNull);
  ASSERT_EQ(null.size(), 1u);
  EXPECT_EQ(std::vector<int>(null[0].bytes, null[0].bytes + 2), (std::vector<int>{127, 127}));
  // A gate typed as quarters:clocks; nothing shorter than one clock.
  struct Gate {
    const char* text;
    int ticks;
  };
  for (const Gate& g : {Gate{"2:240", 2 * 960 + 240}, Gate{"0:000", 1}, Gate{"1", 960}}) {
    const std::vector<SongEventData> note = InsertWith(frame, 32800, {{7002, g.text}});
    ASSERT_EQ(note.size(), 1u) << g.text;
    EXPECT_EQ(note[0].value, g.ticks) << g.text;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ListInsertSheet, RefusedValuesInsertNothingAndSayWhy) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  struct Case {
    const char* what;
    UINT command;
    std::vector<std::pair<int, std::string>> texts;
  };
  const Case cases[] = {
      {"controller above 127", 32801, {{7002, "200"}}},
      {"program above 128", 32803, {{7000, "129"}}},
      {"velocity 0", 32800, {{7001, "0"}}},
      {"pitch bend below the range", 32802, {{7000, "-9000"}}},
  };
  for (const Case& c : cases) {
    Boxes().clear();
    const int undo = m_doc->GetUndoIndex();
    EXPECT_TRUE(InsertWith(frame, c.command, c.texts).empty()) << c.what;
    EXPECT_EQ(Boxes().size(), 1u) << c.what;
    EXPECT_EQ(m_doc->GetUndoIndex(), undo) << c.what;
  }
}

TEST_F(ListInsertSheet, TheLocationAdvancesByTheAutoStep) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  // From the first inserted event (the sheet opens at the selected event, the last inserted).
  auto times = [](const std::vector<SongEventData>& events) {
    std::vector<int> out;
    for (const SongEventData& e : events) out.push_back(e.time);
    std::sort(out.begin(), out.end());
    const int first = out.empty() ? 0 : out.front();
    for (int& t : out) t -= first;
    return out;
  };
  // Another page steps by the number typed beside the location.
  EXPECT_EQ(times(InsertWith(frame, 32804, {{7000, "5"}, {7042, "480"}}, 3)), (std::vector<int>{0, 480, 960}));
  // The note page steps by its gate time when its own box is checked, else not at all.
  const auto check = [](HWND sheet) {
    if (const HWND box = SheetControl(sheet, 12033)) ::SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  };
  EXPECT_EQ(times(InsertWith(frame, 32800, {{7001, "20"}}, 2, check)), (std::vector<int>{0, 960}));
  EXPECT_EQ(times(InsertWith(frame, 32800, {{7001, "21"}}, 2)), (std::vector<int>{0, 0}));
}

// Under the Japanese interface every label, button and tab of the sheet reads in Japanese, on
// each page the Insert commands open (the pages' own templates and the texts the code sets).
TEST_F(ListInsertSheet, InJapaneseNoLabelOrTabOfAnyPageIsLeftInEnglish) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  const LANGID was = AfxGetUILanguage();
  AfxSetUILanguage(1041);
  // English is a run of two small ASCII letters in a text without a double-byte character
  // ("OK", "MSB", "RPN" and numbers are the same in both languages).
  const auto english = [](const std::string& text) {
    for (unsigned char c : text)
      if (c >= 0x80) return false;
    for (size_t i = 1; i < text.size(); ++i)
      if (islower(static_cast<unsigned char>(text[i - 1])) && islower(static_cast<unsigned char>(text[i]))) return true;
    return false;
  };
  for (UINT command = 32800; command <= 32811; ++command) {
    std::vector<std::string> left;
    size_t tabs = 0;
    m_dialogs.clear();
    m_answer = IDCANCEL;
    m_whileOpen = [&](HWND sheet) {
      struct Walk {
        std::vector<std::string>* left;
        size_t* tabs;
        decltype(english)* isEnglish;
      } walk{&left, &tabs, &english};
      ::EnumChildWindows(
          sheet,
          [](HWND w, LPARAM p) -> BOOL {
            auto* k = reinterpret_cast<Walk*>(p);
            if (!::IsWindowVisible(w)) return TRUE;
            char cls[64] = {}, text[256] = {};
            ::GetClassName(w, cls, sizeof cls);
            if (strcasecmp(cls, "SysTabControl32") == 0) {
              auto* tab = static_cast<CTabCtrl*>(CWnd::FromHandle(w));
              for (int i = 0; i < tab->GetItemCount(); ++i) {
                TCITEM item{};
                item.mask = TCIF_TEXT;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                if (tab->GetItem(i, &item) && (*k->isEnglish)(text)) k->left->push_back(std::string("tab ") + text);
                ++*k->tabs;
              }
            } else if (strcasecmp(cls, "Static") == 0 || strcasecmp(cls, "Button") == 0) {
              ::GetWindowText(w, text, sizeof text);
              if ((*k->isEnglish)(text)) k->left->push_back(text);
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&walk));
      ::PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
    };
    Command(*m_module, frame, command);
    m_whileOpen = nullptr;
    m_answer = IDOK;
    ASSERT_EQ(m_dialogs.size(), 1u) << command;
    EXPECT_FALSE(english(m_dialogs.front())) << command << ": " << m_dialogs.front();
    EXPECT_EQ(tabs, 12u) << command;
    EXPECT_TRUE(left.empty()) << command << ": " << ::testing::PrintToString(left);
  }
  AfxSetUILanguage(was);
}

TEST_F(ListInsertSheet, AMonitoredNoteIsEndedBeforeTheNextAndWhenTheSheetCloses) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  AttachedEngine attached(m_doc);
  m_doc->TakeCollectedEvents();
  // Two Inserts well within the note-off delay, then Close.
  ASSERT_EQ(InsertWith(frame, 32800, {{7000, "64"}, {7001, "90"}, {7003, "30"}}, 2).size(), 2u);
  std::vector<std::pair<DWORD, int>> sent;
  for (const auto& [port, e] : m_doc->TakeCollectedEvents()) sent.emplace_back(e.kind, e.bytes[1]);
  const std::vector<std::pair<DWORD, int>> expected = {
      {MPEVENT_NOTE, 90}, {MPEVENT_NOTEOFF, 30}, {MPEVENT_NOTE, 90}, {MPEVENT_NOTEOFF, 30}};
  EXPECT_EQ(sent, expected) << "each note-off with the off velocity, the last one at Close";
}

// The cursor moved onto a note sounds it, and the note-off that follows its length is the same
// note's (the kinds song's first note: a quarter, half a second).
TEST_F(ListOnKinds, TheNoteUnderTheMovedCursorSoundsAndEndsAfterItsLength) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  AttachedEngine attached(m_doc);
  m_doc->TakeCollectedEvents();
  // From before the keys: the note may sound while the last of them is handled.
  const auto start = std::chrono::steady_clock::now();
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(m_list, frame, vk);
  std::vector<std::vector<int>> sent;
  while (sent.size() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    Settle();
    for (const auto& [port, e] : m_doc->TakeCollectedEvents())
      if (e.kind == MPEVENT_NOTE || e.kind == MPEVENT_NOTEOFF) sent.push_back({static_cast<int>(e.kind), e.bytes[0], e.bytes[1]});
  }
  const std::vector<std::vector<int>> expected = {{MPEVENT_NOTE, 60, 90}, {MPEVENT_NOTEOFF, 60, 0}};
  EXPECT_EQ(sent, expected);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450)) << "not before its length";
}

// At 60 a minute: a quarter note whose note-off has velocity 30; the test adds a note with
// trailing exclusive bytes after it (gate 480 song ticks, note 67, velocity 100, off velocity 20).
const char* kSlowCsv =
    "0, 0, Header, 1, 2, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 1000000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Note_on_c, 0, 60, 90\n2, 480, Note_off_c, 0, 60, 30\n"
    "2, 1920, End_track\n0, 0, End_of_file\n";

// The monitor keeps each note as long as the song's tempo makes its gate (a quarter at 60 a
// minute: a second), ends it with a note-off of its off velocity, and sounds a note's trailing
// bytes first as an exclusive message of their own.
TEST_F(ListOnKinds, TheMonitoredNoteLastsItsGateAtTheSongsTempo) {
  BYTE bytes[] = {0, 67, 100, 20, 0xE0, 0x01, 0, 0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  SongEventData plus{};
  plus.time = 1920;
  plus.kind = MPEVENT_SEQDATA;
  plus.size = sizeof bytes;
  plus.data = bytes;
  const HWND frame = OpenWith(kSlowCsv, {plus});
  if (!frame) return;
  ASSERT_EQ(Rows(m_list, frame).at(1).at(4), "Note+");
  AttachedEngine attached(m_doc);
  m_doc->TakeCollectedEvents();
  std::vector<std::vector<int>> sent;
  auto collect = [&](size_t count) {
    for (const auto start = std::chrono::steady_clock::now();
         sent.size() < count && std::chrono::steady_clock::now() - start < std::chrono::seconds(10);) {
      Settle();
      for (const auto& [port, e] : m_doc->TakeCollectedEvents()) {
        if (e.kind == MPEVENT_SYSEX) sent.push_back({static_cast<int>(e.kind), static_cast<int>(e.size)});
        else sent.push_back({static_cast<int>(e.kind), e.bytes[0], e.bytes[1]});
      }
    }
  };
  const auto start = std::chrono::steady_clock::now();
  Key(m_list, frame, VK_DOWN);
  collect(2);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << "not before its second (the timer may come 5% early)";
  Key(m_list, frame, VK_DOWN);
  collect(5);
  const std::vector<std::vector<int>> expected = {{MPEVENT_NOTE, 60, 90}, {MPEVENT_NOTEOFF, 60, 30},
                                                  {MPEVENT_SYSEX, 5}, {MPEVENT_NOTE, 67, 100}, {MPEVENT_NOTEOFF, 67, 20}};
  EXPECT_EQ(sent, expected);
}

// The velocity presets set the velocity of the selected notes and leave a note with trailing
// bytes alone; the gate presets set both gates, the trailing note's inside its bytes. Each is one
// step named "Change Event".
TEST_F(ListOnKinds, ThePresetsSetTheSelectedNotesVelocitiesAndGates) {
  BYTE bytes[] = {0, 67, 100, 20, 0xE0, 0x01, 0, 0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  SongEventData plus{};
  plus.time = 1920;
  plus.kind = MPEVENT_SEQDATA;
  plus.size = sizeof bytes;
  plus.data = bytes;
  const HWND frame = OpenWith(kSlowCsv, {plus});
  if (!frame) return;
  Command(m_list, frame, list::kCmdDown);
  Command(m_list, frame, list::kCmdExtendDown);
  struct Case {
    UINT command;
    const char* note[2];  // gate and velocity of the note
    const char* trailing[2];  // of the note with trailing bytes
  };
  const Case cases[] = {
      {0, {"01:000", " 90"}, {"00:480", "100"}},
      {40057, {"01:000", "120"}, {"00:480", "100"}},  // fff
      {40050, {"01:000", "  8"}, {"00:480", "100"}},  // ppp
      {40076, {"03:000", "  8"}, {"03:000", "100"}},  // dotted half
      {40079, {"01:000", "  8"}, {"01:000", "100"}},  // quarter
      {40081, {"00:480", "  8"}, {"00:480", "100"}},  // eighth
  };
  int steps = 0;
  for (const Case& c : cases) {
    if (c.command) Command(m_list, frame, c.command);
    const std::vector<Row> rows = Rows(m_list, frame);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ((std::vector<std::string>{rows[0][6], rows[0][7]}), (std::vector<std::string>{c.note[0], c.note[1]})) << c.command;
    EXPECT_EQ((std::vector<std::string>{rows[1][6], rows[1][7]}), (std::vector<std::string>{c.trailing[0], c.trailing[1]}))
        << c.command;
    if (c.command) {
      EXPECT_EQ(UndoName(), "Change Event") << c.command;
      ++steps;
    }
  }
  // Each preset one step: undone one by one back to the song as read.
  for (int i = 0; i < steps; ++i) Command(m_list, frame, list::kCmdUndo);
  const std::vector<Row> rows = Rows(m_list, frame);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][7], " 90");
  EXPECT_EQ(rows[1][6], "00:480");
  EXPECT_EQ(UndoName(), "Added") << "the step that put the trailing note in comes next";
}

// At 60 a minute, notes of eight seconds each followed by a row of a kind that is no note.
const char* kLongNotesCsv =
    "0, 0, Header, 1, 2, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 1000000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Note_on_c, 0, 60, 90\n2, 480, Poly_aftertouch_c, 0, 61, 33\n"
    "2, 960, Note_on_c, 0, 62, 80\n2, 1440, Channel_aftertouch_c, 0, 44\n"
    "2, 1920, Note_on_c, 0, 64, 70\n2, 2400, System_exclusive, 5, 126, 127, 9, 1, 247\n"
    "2, 3840, Note_off_c, 0, 60, 0\n2, 4800, Note_off_c, 0, 62, 0\n2, 5760, Note_off_c, 0, 64, 0\n"
    "2, 5760, End_track\n0, 0, End_of_file\n";

// Every row the cursor moves onto sounds, whatever its kind; moving off a sounding note onto
// any row ends that note at once, long before its gate.
TEST_F(ListOnKinds, EveryRowTheCursorMovesOntoSoundsAndEndsTheNoteBefore) {
  const HWND frame = OpenOnKinds(kListDocument, kLongNotesCsv);
  if (!frame) return;
  AttachedEngine attached(m_doc);
  auto sent = [&] {
    std::vector<std::vector<int>> out;
    for (const auto& [port, e] : m_doc->TakeCollectedEvents()) {
      // The collector keeps an exclusive message's length, not its bytes.
      if (e.kind == MPEVENT_SYSEX) {
        out.push_back({static_cast<int>(e.kind), static_cast<int>(e.size)});
      } else if (e.kind == MPEVENT_CHANPRESSURE) {
        out.push_back({static_cast<int>(e.kind), e.bytes[0]});
      } else {
        out.push_back({static_cast<int>(e.kind), e.bytes[0], e.bytes[1]});
      }
    }
    return out;
  };
  struct Step {
    const char* type;  // of the row moved onto
    std::vector<std::vector<int>> sent;
  };
  const Step steps[] = {
      {"Poly AfterTouch", {{MPEVENT_NOTEOFF, 60, 0}, {MPEVENT_POLYPRESSURE, 61, 33}}},
      {"Note", {{MPEVENT_NOTE, 62, 80}}},
      {"Ch AfterTouch", {{MPEVENT_NOTEOFF, 62, 0}, {MPEVENT_CHANPRESSURE, 44}}},
      {"Note", {{MPEVENT_NOTE, 64, 70}}},
      {"SysEx", {{MPEVENT_NOTEOFF, 64, 0}, {MPEVENT_SYSEX, 5}}},
  };
  // The cursor onto the first row, the first note sounding.
  Key(m_list, frame, VK_DOWN);
  Key(m_list, frame, VK_UP);
  int row = -1, column = -1;
  ASSERT_TRUE(m_list.cursor(frame, &row, &column, nullptr));
  ASSERT_EQ(row, 0);
  const std::vector<std::vector<int>> first = sent();
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.back(), (std::vector<int>{MPEVENT_NOTE, 60, 90}));
  for (const Step& step : steps) {
    Key(m_list, frame, VK_DOWN);
    ASSERT_TRUE(m_list.cursor(frame, &row, &column, nullptr));
    ASSERT_EQ(Rows(m_list, frame).at(static_cast<size_t>(row)).at(4), step.type);
    EXPECT_EQ(sent(), step.sent) << step.type;
  }
}

// The kinds song with an empty block at measure 4 on its MIDI track.
class ListOnBlocks : public ListInsertSheet {
 protected:
  bool LoadBlocks() {
    bool loaded = LoadCsv(kKindsCsv);
    [&] { ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)"); }();
    if (!loaded) return false;
    m_track = Tracks()[1];
    CSongDocEdit edit(m_doc, 1, "Insert Block");
    BlockData plain;
    plain.start = 11520;
    plain.end = 13440;
    m_later = m_doc->InsertBlock(m_track, &plain, TRUE, 0, nullptr);
    return m_later != nullptr;
  }
  // The list on that block alone.
  HWND OpenOn(POSITION block) {
    m_doc->ClearBlockSelection();
    m_doc->SelectBlock(m_track, block);
    return Open(kListDocument);
  }
  POSITION m_track = nullptr, m_later = nullptr;
};

// A location before the block's start is moved to the start, in the event and in the location
// fields.
TEST_F(ListOnBlocks, TheSheetKeepsToTheBlocksStart) {
  if (!LoadBlocks()) return;
  const HWND frame = OpenOn(m_later);
  ASSERT_NE(frame, nullptr);
  std::string measure;
  m_dialogs.clear();
  m_answer = IDCANCEL;
  m_whileOpen = [&](HWND sheet) {
    if (m_dialogs.size() > 1) return;
    ::SetWindowText(::GetDlgItem(sheet, 10002), "0002");  // before the block's measure 4
    ::SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    AfxProcessEvents(20);
    char text[16] = {};
    ::GetWindowText(::GetDlgItem(sheet, 10002), text, sizeof text);
    measure = text;
  };
  Command(m_list, frame, 32804);
  m_whileOpen = nullptr;
  m_answer = IDOK;
  ASSERT_FALSE(m_dialogs.empty());
  EXPECT_EQ(measure, "0004");
  std::vector<int> times;
  for (POSITION p = m_doc->GetFirstEventPosition(m_track, m_later); p;) {
    SongEventData d;
    if (!m_doc->GetNextEvent(m_track, m_later, &p, &d, FALSE)) break;
    times.push_back(d.time);
  }
  EXPECT_EQ(times, (std::vector<int>{0})) << "at the block's start";
}

// A paste into a block without rows goes to the song position, here 0, moved to the block's
// start; the location dialog starts there.
TEST_F(ListOnBlocks, APasteWithoutACursorRowGoesToTheSongPositionKeptToTheBlocksStart) {
  if (!LoadBlocks()) return;
  const HWND first = OpenOn(FirstBlock(m_track));
  ASSERT_NE(first, nullptr);
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(m_list, first, vk);  // the first note, selected
  Command(m_list, first, list::kCmdCopy);
  const HWND later = OpenOn(m_later);
  ASSERT_NE(later, nullptr);
  ASSERT_TRUE(Rows(m_list, later).empty());
  std::string measure;
  m_dialogs.clear();
  m_whileOpen = [&](HWND dialog) {
    char text[16] = {};
    ::GetWindowText(::GetDlgItem(dialog, 7000), text, sizeof text);
    measure = text;
  };
  Command(m_list, later, list::kCmdPaste);
  m_whileOpen = nullptr;
  EXPECT_EQ(m_dialogs, (std::vector<std::string>{"Insert"}));
  EXPECT_EQ(std::atoi(measure.c_str()), 4) << measure;
  std::vector<std::pair<DWORD, int>> pasted;  // kind, time in the block
  for (POSITION p = m_doc->GetFirstEventPosition(m_track, m_later); p;) {
    SongEventData d;
    if (!m_doc->GetNextEvent(m_track, m_later, &p, &d, FALSE)) break;
    if (d.kind != MPEVENT_NOTEOFF) pasted.push_back({d.kind, d.time});
  }
  EXPECT_EQ(pasted, (std::vector<std::pair<DWORD, int>>{{MPEVENT_NOTE, 0}}));
}

// The insert commands refuse a block they cannot edit: a link block with "Unable to edit Link
// Block", no block (its blocks deleted under the list) with "Select Block to be edited". A link
// block selected alone is the block the list shows, its source's events at its own times.
TEST_F(ListOnBlocks, TheInsertCommandsSayWhyABlockCannotTakeEvents) {
  if (!LoadBlocks()) return;
  const POSITION source = FirstBlock(m_track);
  POSITION link = nullptr;
  {
    CSongDocEdit edit(m_doc, 1, "Insert Block");
    BlockData linked;
    linked.type = BLOCK_LINK;
    linked.start = 7680;
    linked.end = 9600;
    linked.linkTrack = m_track;
    linked.linkBlock = source;
    link = m_doc->InsertBlock(m_track, &linked, TRUE, 0, nullptr);
  }
  ASSERT_NE(link, nullptr);
  HWND frame = OpenOn(link);
  ASSERT_NE(frame, nullptr);
  const std::vector<Row> rows = Rows(m_list, frame);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front()[0], "0003") << "the source's first event at the link's start";
  EXPECT_EQ(m_list.blockEntry(frame, 0, nullptr, 0, nullptr), 1);
  struct Case {
    const char* what;
    UINT command;
  };
  const Case cases[] = {{"Insert > Note", 32800}, {"Insert > Meta", 32807}, {"a velocity preset", 40050}, {"a gate preset", 40075}};
  for (const Case& c : cases) {
    Boxes().clear();
    m_dialogs.clear();
    const int undo = m_doc->GetUndoIndex();
    Command(m_list, frame, c.command);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Unable to edit Link Block"})) << c.what;
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "Insert Event"), 0) << c.what;
    EXPECT_EQ(m_doc->GetUndoIndex(), undo) << c.what;
  }
  // The list's block deleted under it: the document forgets its track and block, and the
  // insert commands are greyed, so a key or menu item opens nothing and says nothing.
  {
    CSongDocEdit edit(m_doc, 1, "Delete Blocks");
    ASSERT_TRUE(m_doc->DeleteBlock(m_track, link));
  }
  Deliver();
  EXPECT_TRUE(Rows(m_list, frame).empty());
  for (UINT command : {32800u, 32807u}) {
    EXPECT_FALSE(Enabled(m_list, frame, command)) << command;
    Boxes().clear();
    m_dialogs.clear();
    Command(m_list, frame, command);
    EXPECT_TRUE(Boxes().empty()) << command;
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "Insert Event"), 0) << command;
  }
}

// The meta page's type with that index in its list, chosen as the user does; then, on the
// key tree, the item of that text under that root (the root itself without an item).
std::function<void(HWND)> PickMetaType(int index, const char* root = nullptr, const char* key = nullptr) {
  return [index, root, key](HWND sheet) {
    const HWND combo = SheetControl(sheet, 7036);
    if (!combo) return;
    static_cast<CComboBox*>(CWnd::FromHandle(combo))->SetCurSel(index);
    ::SendMessage(::GetParent(combo), WM_COMMAND, MAKEWPARAM(7036, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    const HWND treeWnd = root ? SheetControl(sheet, 7032) : nullptr;
    if (!treeWnd) return;
    auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(treeWnd));
    for (HTREEITEM r = tree->GetRootItem(); r; r = tree->GetNextSiblingItem(r)) {
      if (tree->GetItemText(r) != root) continue;
      tree->SelectItem(r);
      for (HTREEITEM i = tree->GetChildItem(r); key && i; i = tree->GetNextSiblingItem(i))
        if (tree->GetItemText(i) == key) tree->SelectItem(i);
    }
  };
}

// On the meta page a tempo has a spin that steps it as the list's value editor does, and a time
// signature a numerator the spin keeps within 1..255 and a list of denominators; other types
// have neither. A typed tempo keeps to the value editor's limits.
TEST_F(ListInsertSheet, TheMetaPagesSpinStepsATempoAndANumeratorWithinTheirLimits) {
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  SelectBlockOf(0);
  const HWND frame = Open(kCondListDocument);
  ASSERT_NE(frame, nullptr);
  m_module = &m_condList;
  struct Case {
    const char* what;
    int type;  // the conductor's type list index
    const char* typed;
    int spins;  // up when positive
    const char* denominator;  // picked, or none
    bool spin, fraction;  // shown
    const char* shown;  // the field after the spins
    std::vector<int> data;
  };
  const Case cases[] = {
      {"tempo up", 7, "120.00", 1, nullptr, true, false, "121.00", {0x51, 0x07, 0x90, 0xFB}},
      {"tempo down", 7, "100", -2, nullptr, true, false, "98.00", {0x51, 0x09, 0x57, 0x94}},
      {"tempo above the limit", 7, "1000", 0, nullptr, true, false, "1000", {0x51, 0x03, 0x0D, 0x40}},
      {"numerator up at 255", 8, "255", 1, nullptr, true, true, "255", {0x58, 255, 2, 24, 8}},
      {"numerator down at 1", 8, "1", -1, nullptr, true, true, "1", {0x58, 1, 2, 24, 8}},
      {"six eighths", 8, "5", 1, "8", true, true, "6", {0x58, 6, 3, 24, 8}},
      {"marker", 5, "Intro", 0, nullptr, false, false, "Intro", {6, 'I', 'n', 't', 'r', 'o'}},
  };
  for (const Case& c : cases) {
    std::string shown;
    bool spin = false, fraction = false;
    auto more = [&](HWND sheet) {
      PickMetaType(c.type)(sheet);
      const HWND field = SheetControl(sheet, 7000);
      ASSERT_NE(field, nullptr);
      const HWND page = ::GetParent(field), spinner = ::GetDlgItem(page, 7010), denominators = ::GetDlgItem(page, 7037);
      ASSERT_TRUE(spinner && denominators);
      spin = ::IsWindowVisible(spinner) != FALSE;
      fraction = ::IsWindowVisible(denominators) != FALSE;
      ::SetWindowText(field, c.typed);
      for (int i = 0; i < std::abs(c.spins); ++i) {
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = spinner;
        nm.hdr.idFrom = 7010;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = c.spins > 0 ? -1 : 1;
        ::SendMessage(page, WM_NOTIFY, 7010, reinterpret_cast<LPARAM>(&nm));
      }
      if (c.denominator) static_cast<CComboBox*>(CWnd::FromHandle(denominators))->SelectString(-1, c.denominator);
      char text[64] = {};
      ::GetWindowText(field, text, sizeof text);
      shown = text;
    };
    const std::vector<SongEventData> added = InsertWith(frame, 32807, {}, 1, more, 0);
    EXPECT_EQ(spin, c.spin) << c.what;
    EXPECT_EQ(fraction, c.fraction) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    ASSERT_EQ(added.size(), 1u) << c.what << (Boxes().empty() ? "" : Boxes().front());
    EXPECT_EQ(DataOf(added[0]), c.data) << c.what;
  }
}

TEST_F(ListInsertSheet, LyricBeforeNotePutsOneLyricJustBeforeEachLaterNoteTime) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  // Two more notes at 0 make a chord of three with the song's own.
  ASSERT_EQ(InsertWith(frame, 32800, {{7001, "50"}}, 2).size(), 2u);
  const int undo = m_doc->GetUndoIndex();
  const std::vector<SongEventData> added = InsertWith(frame, 32807, {{7000, "la"}}, 1, PickMetaType(4));
  std::vector<int> times;
  for (const SongEventData& e : added) {
    EXPECT_EQ(DataOf(e), (std::vector<int>{5, 'l', 'a'}));
    times.push_back(e.time);
  }
  std::sort(times.begin(), times.end());
  // The notes sound at 0, 1920 and 2880; the one at 0 takes its lyric at 0.
  EXPECT_EQ(times, (std::vector<int>{0, 1919, 2879}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
}

TEST_F(ListInsertSheet, OnTheConductorTrackOnlyMetaEventsAreOffered) {
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  SelectBlockOf(0);
  const HWND frame = Open(kCondListDocument);
  ASSERT_NE(frame, nullptr);
  m_module = &m_condList;
  // Only Meta Event is enabled there; its page offers the conductor's types.
  struct Case {
    const char* what;
    int type;
    const char* text;
    std::vector<int> data;
    const char* root;
    const char* key;
  };
  const Case cases[] = {
      {"marker", 5, "Chorus", {6, 'C', 'h', 'o', 'r', 'u', 's'}, nullptr, nullptr},
      {"tempo", 7, "100", {0x51, 0x09, 0x27, 0xC0}, nullptr, nullptr},
      {"time signature", 8, "3/4", {0x58, 3, 2, 24, 8}, nullptr, nullptr},
      {"key signature at its default", 9, nullptr, {0x59, 0, 0}, nullptr, nullptr},
      {"key signature of three flats", 9, nullptr, {0x59, 0xFD, 0}, "Major", "Eb (3 Flat)"},
      {"minor key signature", 9, nullptr, {0x59, 0x03, 1}, "Minor", "F# (3 Sharp)"},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, std::string>> texts;
    if (c.text) texts.emplace_back(7000, c.text);
    const std::vector<SongEventData> added = InsertWith(frame, 32807, texts, 1, PickMetaType(c.type, c.root, c.key), 0);
    ASSERT_EQ(added.size(), 1u) << c.what << (Boxes().empty() ? "" : Boxes().front());
    EXPECT_EQ(added[0].kind, MPEVENT_META) << c.what;
    EXPECT_EQ(DataOf(added[0]), c.data) << c.what;
  }
  // A root of the key tree is no key.
  EXPECT_TRUE(InsertWith(frame, 32807, {}, 1, PickMetaType(9, "Major"), 0).empty());
}

}  // namespace zep::listtest

namespace zep::listtest {
namespace {

// A device whose ini file names some controllers, RPNs and a free-LSB NRPN.
const char* kDeviceIni =
    "[CC]\n7=Main Volume\n74=Brightness\n"
    "[RPN]\nFirstEntry=0\nLastEntry=0\n0=RPN Group 0\n"
    "[RPN Group 0]\nFirstEntry=0\nLastEntry=1\n0=Bend Range\n1=Fine Tuning\n"
    "[Fine Tuning]\nRangeMin=-8192\nRangeMax=8191\nUseDataLsb=1\n"
    "[NRPN]\nFirstEntry=1\nLastEntry=1\n1=*Vibrato Rate\n";

// The program's data-entry database, EntryBank, installed as the run script installs it: the
// song connects it when it is made.
class ListWithEntryBank : public ListInsertSheet {
 protected:
  void RegisterMore() override {
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/EntryBank.so").c_str()), 0);
    ASSERT_EQ(com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
  }
  // The song's database takes the device of kDeviceIni as its tone generator.
  void SelectDevice(BYTE gmLevel = 1) {
    const std::string ini = (m_dir / "device.ini").string();
    std::ofstream(ini) << kDeviceIni;
    const std::u16string wide = zep::ToUtf16(ini);
    DeviceDatabaseDescriptor d{};
    d.device = GUID{0x7E570010, 0, 0, {}};
    d.deviceIni = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, d.deviceIni);
    d.gmLevel = gmLevel;
    Choose(d);
  }
  // The song's database takes the test device database of the EntryBank tests, with its one
  // drum kit (bank 127, program 1: keys 36 "Kick", 37 unnamed, 38 "Snare").
  void ChooseTestDevice() {
    const GUID testDevice = {0x5B0E3A51, 0x7C21, 0x4F0B, {0x9E, 0x55, 0x2A, 0x61, 0xC3, 0xD4, 0xE7, 0x01}};
    const std::string module = BinDir() + "/testmodules/entrybanktestdevice.so";
    ASSERT_EQ(com::RegisterServer(testDevice, "Test device", "Both", module.c_str()), S_OK);
    DeviceDatabaseDescriptor d{};
    d.database = testDevice;
    d.device = GUID{0x51, 0, 0, {}};
    d.gmLevel = 2;
    Choose(d);
  }
  // The song's database takes that device.
  void Choose(const DeviceDatabaseDescriptor& d) {
    IDatabaseManager* db = m_doc->GetDatabaseManager();
    ASSERT_NE(db, nullptr);
    IDeviceDatabaseSelect* select = nullptr;
    ASSERT_EQ(db->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
    DeviceDatabaseDescriptor copy = d;
    EXPECT_EQ(select->SelectDatabase(&copy), S_OK);
    select->Release();
  }
  // The texts of a list box on the shown page.
  static std::vector<std::string> ListTexts(HWND sheet, int id) {
    std::vector<std::string> out;
    const HWND box = SheetControl(sheet, id);
    if (!box) return out;
    auto* list = static_cast<CListBox*>(CWnd::FromHandle(box));
    for (int i = 0; i < list->GetCount(); ++i) {
      CString text;
      list->GetText(i, text);
      out.emplace_back(static_cast<LPCTSTR>(text));
    }
    return out;
  }
  // The voice tree of the database's voice page shown inside the window.
  static CTreeCtrl* VoiceTree(HWND inside) {
    const HWND tree = SheetControl(inside, 2027);
    return tree ? static_cast<CTreeCtrl*>(CWnd::FromHandle(tree)) : nullptr;
  }
  // Picks the program with that index in the first table under the root with that text (its
  // deepest item, the voice itself); the voice's name.
  static std::string PickVoice(CTreeCtrl* tree, const char* root, int program) {
    if (!tree) return {};
    for (HTREEITEM r = tree->GetRootItem(); r; r = tree->GetNextSiblingItem(r)) {
      if (tree->GetItemText(r) != root) continue;
      HTREEITEM item = tree->GetChildItem(tree->GetChildItem(r));
      for (int i = 0; i < program && item; ++i) item = tree->GetNextSiblingItem(item);
      if (!item) return {};
      while (HTREEITEM child = tree->GetChildItem(item)) item = child;
      tree->SelectItem(item);
      return static_cast<LPCTSTR>(tree->GetItemText(item));
    }
    return {};
  }
};

// Names come from the database: the device's controllers, the GM voices of the programs.
TEST_F(ListWithEntryBank, RowsNameControllersAndVoicesByTheDatabase) {
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  SelectDevice();
  SelectBlockOf(1);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  const std::vector<Row> rows = Rows(m_list, frame);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1][5], "Main Volume [7]");
  // Program 6 of the GM table; the number stays beside the name.
  EXPECT_EQ(rows[0][5], "E.Piano2 [6]");
}

// Packed parameters take the database's parameter names after their prefix; an exclusive
// message the database knows is named by it while the analysis is on.
TEST_F(ListWithEntryBank, PackedParametersAndExclusiveMessagesAreNamedByTheDatabase) {
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  if (!loaded) return;
  struct Case {
    DWORD kind;
    BYTE bytes[4];
    const char* type;
  };
  const Case cases[] = {
      {MPEVENT_RPN, {0, 0, 2, 0}, "RPN Bend Range"},
      {MPEVENT_RPN, {0, 1, 64, 0}, "RPN Fine Tuning"},
      {MPEVENT_RPN, {5, 5, 0, 0}, "RPN "},  // not in the device's table
      {MPEVENT_NRPN, {1, 33, 70, 0}, "NRPN Vibrato Rate"},
  };
  {
    CSongDocEdit edit(m_doc, 1, "Parameters");
    int time = 3840 * 3;
    for (const Case& c : cases) {
      SongEventData d{};
      d.time = time;
      time += 480;
      d.kind = c.kind;
      std::copy(std::begin(c.bytes), std::end(c.bytes), d.bytes);
      ASSERT_NE(m_doc->InsertEvent(Tracks()[1], FirstBlock(Tracks()[1]), &d, FALSE, 0), nullptr) << c.type;
    }
  }
  m_window.DispatchPosted();
  SelectDevice();
  SelectBlockOf(1);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  std::vector<Row> rows = Rows(m_list, frame);
  ASSERT_EQ(rows.size(), 9 + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(rows[9 + i][4], cases[i].type) << i;
  const Row named = rows[8];
  Command(m_list, frame, list::kCmdSysexAnalysis);
  const Row plain = Rows(m_list, frame)[8];
  Command(m_list, frame, list::kCmdSysexAnalysis);
  EXPECT_EQ(plain[4], "SysEx");
  EXPECT_EQ(plain[5], "");
  EXPECT_EQ(named[4], "General MIDI System On");
  EXPECT_EQ(named[5], "");
  EXPECT_EQ(named[6], plain[6]) << "the bytes stay";
}

// With the instrument names on, a note is named by the kit of the voice in force on its channel
// (bank 127, program 1 of the test device: keys 36 "Kick", 37 unnamed, 38 "Snare"); a key the kit
// does not name, a note of another voice, and every note with the names off keep their pitch.
TEST_F(ListWithEntryBank, NotesOfAKitShowItsInstrumentNamesWhenAsked) {
  bool loaded = LoadCsv(
      "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, End_track\n"
      "2, 0, Start_track\n"
      "2, 0, Control_c, 9, 0, 127\n2, 0, Program_c, 9, 0\n"
      "2, 480, Note_on_c, 9, 36, 100\n2, 960, Note_on_c, 9, 37, 100\n2, 1440, Note_on_c, 9, 38, 100\n"
      "2, 1920, Note_on_c, 9, 60, 100\n2, 2400, Note_on_c, 0, 36, 100\n"
      "2, 2880, Note_off_c, 9, 36, 0\n2, 2880, Note_off_c, 9, 37, 0\n2, 2880, Note_off_c, 9, 38, 0\n"
      "2, 2880, Note_off_c, 9, 60, 0\n2, 2880, Note_off_c, 0, 36, 0\n2, 2880, End_track\n0, 0, End_of_file\n");
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  ChooseTestDevice();
  SelectBlockOf(1);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  auto notes = [&] {
    std::vector<std::string> out;
    for (const Row& r : Rows(m_list, frame))
      if (r[4] == "Note") out.push_back(r[5]);
    return out;
  };
  const std::vector<std::string> pitches = {"C1 [36]", "C#1 [37]", "D1 [38]", "C3 [60]", "C1 [36]"};
  EXPECT_EQ(notes(), pitches);
  Command(m_list, frame, list::kCmdDrumNames);
  EXPECT_EQ(notes(), (std::vector<std::string>{"Kick [36]", "C#1 [37]", "Snare [38]", "C3 [60]", "C1 [36]"}));
  Command(m_list, frame, list::kCmdDrumNames);
  EXPECT_EQ(notes(), pitches);
}

// A note is named by the kit of the voice in force before it in its block: what comes at the
// note's own tick counts when the block has it before the note. One channel for each case.
TEST_F(ListWithEntryBank, TheKitInForceIsTheOneSelectedBeforeTheNoteInItsBlock) {
  struct Case {
    int channel;
    const char* events;  // of the channel, in the block's order; the note is note 36 at 960
    const char* name;
  };
  const Case cases[] = {
      {1, "kit bank at 0, program 5 at 0, kit program at 480, note", "Kick [36]"},
      {2, "kit bank at 0, program 5 at 0, kit program at 960, note", "Kick [36]"},
      {3, "kit bank at 0, program 5 at 0, note, kit program at 960", "C1 [36]"},
      {4, "kit bank at 0, program 5 at 0, note, kit program at 1440", "C1 [36]"},
      {5, "kit program at 0, kit bank at 960, note", "Kick [36]"},
      {6, "kit program at 0, note, kit bank at 960", "C1 [36]"},
  };
  bool loaded = LoadCsv(
      "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, End_track\n"
      "2, 0, Start_track\n"
      "2, 0, Control_c, 1, 0, 127\n2, 0, Program_c, 1, 5\n"
      "2, 0, Control_c, 2, 0, 127\n2, 0, Program_c, 2, 5\n"
      "2, 0, Control_c, 3, 0, 127\n2, 0, Program_c, 3, 5\n"
      "2, 0, Control_c, 4, 0, 127\n2, 0, Program_c, 4, 5\n"
      "2, 0, Program_c, 5, 0\n2, 0, Program_c, 6, 0\n"
      "2, 480, Program_c, 1, 0\n"
      "2, 960, Note_on_c, 1, 36, 100\n"
      "2, 960, Program_c, 2, 0\n2, 960, Note_on_c, 2, 36, 100\n"
      "2, 960, Note_on_c, 3, 36, 100\n2, 960, Program_c, 3, 0\n"
      "2, 960, Note_on_c, 4, 36, 100\n"
      "2, 960, Control_c, 5, 0, 127\n2, 960, Note_on_c, 5, 36, 100\n"
      "2, 960, Note_on_c, 6, 36, 100\n2, 960, Control_c, 6, 0, 127\n"
      "2, 1440, Program_c, 4, 0\n"
      "2, 1920, Note_off_c, 1, 36, 0\n2, 1920, Note_off_c, 2, 36, 0\n2, 1920, Note_off_c, 3, 36, 0\n"
      "2, 1920, Note_off_c, 4, 36, 0\n2, 1920, Note_off_c, 5, 36, 0\n2, 1920, Note_off_c, 6, 36, 0\n"
      "2, 1920, End_track\n0, 0, End_of_file\n");
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  ChooseTestDevice();
  SelectBlockOf(1);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  Command(m_list, frame, list::kCmdDrumNames);
  std::map<std::string, std::string> notes;  // by the channel shown
  for (const Row& r : Rows(m_list, frame))
    if (r[4] == "Note") notes[r[3]] = r[5];
  for (const Case& c : cases) EXPECT_EQ(notes[std::to_string(c.channel + 1)], c.name) << c.events;
  EXPECT_EQ(notes.size(), std::size(cases));
}

// A program is named in the bank selected before it (at its own tick too, when the block has the
// bank select first), on its channel.
TEST_F(ListWithEntryBank, AProgramIsNamedInTheBankInForce) {
  bool loaded = LoadCsv(
      "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, End_track\n"
      "2, 0, Start_track\n"
      "2, 0, Control_c, 0, 0, 121\n2, 0, Control_c, 0, 32, 1\n2, 0, Program_c, 0, 4\n"
      "2, 0, Control_c, 1, 32, 0\n2, 240, Program_c, 1, 4\n"
      "2, 480, Control_c, 0, 32, 0\n"
      "2, 480, Program_c, 2, 4\n2, 480, Control_c, 2, 0, 121\n2, 480, Control_c, 2, 32, 1\n"
      "2, 960, Program_c, 0, 4\n2, 960, End_track\n0, 0, End_of_file\n");
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  SelectDevice(2);
  SelectBlockOf(1);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  auto programs = [&] {
    std::vector<std::string> out;
    for (const Row& r : Rows(m_list, frame))
      if (r[4] == "Program") out.push_back(r[3] + " " + r[5]);
    return out;
  };
  // The second channel's program has no bank of its own, nor has the third's, whose bank selects
  // follow it at its tick; the last one's LSB was reset to 0.
  const std::vector<std::string> named = {"1 Det.EP1 [5]", "2 E.Piano1 [5]", "3 E.Piano1 [5]", "1 E.Piano1 [5]"};
  EXPECT_EQ(programs(), named);
  // Hidden bank selects still count.
  Command(m_list, frame, list::kCmdControlFilter);
  EXPECT_EQ(Rows(m_list, frame).size(), named.size()) << "only the programs are shown";
  EXPECT_EQ(programs(), named);
  Command(m_list, frame, list::kCmdControlFilter);
}

// The sheet's controller pages list what the database lists, of their own kind only.
TEST_F(ListWithEntryBank, TheControllerPagesListTheDatabasesControllers) {
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  SelectDevice();
  SelectBlockOf(1);
  const HWND frame = Open(kListDocument);
  ASSERT_NE(frame, nullptr);
  struct Case {
    const char* what;
    UINT command;
    std::vector<std::string> listed;
    int pick;  // list index, -1 to type the controller number instead
    std::vector<std::pair<int, std::string>> texts;
    DWORD kind;
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {"control change typed by number", 32801, {"Main Volume", "Brightness"}, -1, {{7002, "74"}, {7000, "5"}},
       MPEVENT_CONTROL, {74, 5, 0, 0}},
      // A controller the database does not name is a controller all the same.
      {"control change typed and not listed", 32801, {"Main Volume", "Brightness"}, -1, {{7002, "10"}, {7000, "5"}},
       MPEVENT_CONTROL, {10, 5, 0, 0}},
      {"control change picked", 32801, {"Main Volume", "Brightness"}, 0, {{7000, "6"}}, MPEVENT_CONTROL, {7, 6, 0, 0}},
      // Only the fine tuning takes a data entry LSB.
      {"RPN without its LSB", 32809, {"Bend Range", "Fine Tuning"}, 0, {{7000, "12"}, {7001, "9"}}, MPEVENT_RPN,
       {0, 0, 12, 0}},
      {"RPN with its LSB", 32809, {"Bend Range", "Fine Tuning"}, 1, {{7000, "64"}, {7001, "9"}}, MPEVENT_RPN, {0, 1, 64, 9}},
      // A free LSB is typed; the MSB is the listed one.
      {"NRPN with a free LSB", 32810, {"Vibrato Rate"}, 0, {{7002, "33"}, {7000, "70"}}, MPEVENT_NRPN, {1, 33, 70, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> listed;
    bool msbShown = true;
    const auto pick = [&](HWND sheet) {
      listed = ListTexts(sheet, 7033);
      msbShown = SheetControl(sheet, 7003) != nullptr;
      const HWND box = SheetControl(sheet, 7033);
      if (box && c.pick >= 0) {
        static_cast<CListBox*>(CWnd::FromHandle(box))->SetCurSel(c.pick);
        ::SendMessage(::GetParent(box), WM_COMMAND, MAKEWPARAM(7033, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
      }
    };
    const std::vector<SongEventData> added = InsertWith(frame, c.command, c.texts, 1, pick);
    EXPECT_EQ(listed, c.listed) << c.what;
    EXPECT_FALSE(msbShown) << c.what << ": the parameter MSB field belongs to unlisted NRPNs";
    ASSERT_EQ(added.size(), 1u) << c.what;
    EXPECT_EQ(added[0].kind, c.kind) << c.what;
    EXPECT_EQ(std::vector<int>(added[0].bytes, added[0].bytes + 4), c.bytes) << c.what;
  }
  EXPECT_TRUE(Boxes().empty());
}

// A database whose RPNs are one with a free parameter LSB and one with its own.
class ListWithFreeLsbDatabase : public ListWithEntryBank {
 protected:
  void RegisterMore() override {
    const GUID database = {0x6A1F0C3B, 0x2D4E, 0x4B5A, {0x8C, 0x6D, 0x7E, 0x8F, 0x9A, 0x0B, 0x1C, 0x2D}};
    const std::string module = BinDir() + "/testmodules/listtestdatabase.so";
    ASSERT_EQ(com::RegisterServer(database, "Free LSB database", "Both", module.c_str()), S_OK);
    ASSERT_EQ(com::RegisterDiscovery(kDatabaseManagerKey, database, nullptr), S_OK);
  }
};

// The RPN page types the parameter LSB only for a listed RPN whose LSB is free; the parameter
// still comes from the list.
TEST_F(ListWithFreeLsbDatabase, TheRpnPageTypesTheLsbOfAnRpnWhoseLsbIsFree) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  const struct {
    const char* what;
    int pick;
    bool typed;
    BYTE msb;
  } cases[] = {{"the free LSB", 0, true, 3}, {"an LSB of its own", 1, false, 0}};
  for (const auto& c : cases) {
    std::vector<std::string> listed;
    bool typed = !c.typed;
    const auto pick = [&](HWND sheet) {
      listed = ListTexts(sheet, 7033);
      const HWND box = SheetControl(sheet, 7033);
      ASSERT_NE(box, nullptr);
      static_cast<CListBox*>(CWnd::FromHandle(box))->SetCurSel(c.pick);
      ::SendMessage(::GetParent(box), WM_COMMAND, MAKEWPARAM(7033, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
      const HWND lsb = SheetControl(sheet, 7002);
      typed = lsb && ::IsWindowEnabled(lsb);
    };
    const std::vector<SongEventData> added = InsertWith(frame, 32809, {{7000, "12"}}, 1, pick);
    EXPECT_EQ(listed, (std::vector<std::string>{"Free Tuning", "Coarse Tuning"})) << c.what;
    EXPECT_EQ(typed, c.typed) << c.what;
    ASSERT_EQ(added.size(), 1u) << c.what;
    EXPECT_EQ(added[0].kind, MPEVENT_RPN) << c.what;
    EXPECT_EQ(added[0].bytes[0], c.msb) << c.what;
    EXPECT_EQ(added[0].bytes[2], 12) << c.what;
  }
}

// Packed Voice shows the database's own voice page; the voice picked there is inserted at the
// sheet's location, on the track's channel.
TEST_F(ListWithEntryBank, PackedVoiceInsertsTheVoicePickedOnTheDatabasesPage) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  std::string picked;
  bool fieldsShown = true;
  const auto pick = [&](HWND sheet) {
    fieldsShown = SheetControl(sheet, 7000) != nullptr;
    CTreeCtrl* tree = VoiceTree(sheet);
    ASSERT_NE(tree, nullptr) << "the database's voice page is on the sheet";
    picked = PickVoice(tree, "GM", 0);
  };
  const std::vector<SongEventData> added = InsertWith(frame, 32808, {}, 1, pick);
  EXPECT_FALSE(fieldsShown) << "the number fields give way to the page";
  EXPECT_EQ(picked, "GrandPno");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].kind, MPEVENT_VOICE);
  EXPECT_EQ(std::vector<int>(added[0].bytes, added[0].bytes + 3), (std::vector<int>{121, 0, 0}));
  EXPECT_EQ(added[0].time, 0);
  EXPECT_EQ(UndoName(), "Insert Event");
  // The row names the voice.
  const std::vector<Row> rows = Rows(m_list, frame);
  const auto voice = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r[4] == "Voice"; });
  ASSERT_NE(voice, rows.end());
  EXPECT_EQ((*voice)[7], "GrandPno [1]");
}

// A double click on a voice row's bank or program opens the Voice List on the database's page;
// with Click Monitor each pick sounds the voice, then a note per octave 200 ms apart; OK
// changes the row's voice in one step.
TEST_F(ListWithEntryBank, AVoiceRowIsPickedAgainInTheVoiceList) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  const auto first = [&](HWND sheet) { PickVoice(VoiceTree(sheet), "GM", 0); };
  ASSERT_EQ(InsertWith(frame, 32808, {}, 1, first).size(), 1u);
  const std::vector<Row> rows = Rows(m_list, frame);
  const auto voiceRow = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r[4] == "Voice"; });
  ASSERT_NE(voiceRow, rows.end());
  const int row = static_cast<int>(voiceRow - rows.begin());
  AttachedEngine attached(m_doc);
  m_doc->TakeCollectedEvents();

  // The voice, then each note of the click switched on and, before the next, off.
  std::vector<std::pair<DWORD, int>> sent;
  std::vector<std::pair<DWORD, int>> expected = {{MPEVENT_VOICE, 1}};
  for (int note : {14, 26, 38, 50, 62, 74, 86, 98}) {
    expected.emplace_back(MPEVENT_NOTE, note * 1000 + 100);
    expected.emplace_back(MPEVENT_NOTE, note * 1000);
  }
  // Each event sent with the span of the test's own waiting in which it went out: the click's
  // timer fires only while the test hands the dialog its messages.
  using Clock = std::chrono::steady_clock;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
  auto take = [&](Clock::time_point since = Clock::now()) {
    const Clock::time_point now = Clock::now();
    for (const auto& [port, e] : m_doc->TakeCollectedEvents()) {
      sent.emplace_back(e.kind, e.kind == MPEVENT_VOICE ? e.bytes[2] : e.bytes[0] * 1000 + e.bytes[1]);
      spans.emplace_back(since, now);
    }
  };
  bool listsShown = true, pageShown = false;
  std::string picked;
  m_dialogs.clear();
  m_whileOpen = [&](HWND dialog) {
    listsShown = SheetControl(dialog, 1096) != nullptr;
    CTreeCtrl* tree = VoiceTree(dialog);
    pageShown = tree != nullptr;
    if (!tree) return;
    ::SendMessage(::GetDlgItem(dialog, 7048), BM_SETCHECK, BST_CHECKED, 0);
    const Clock::time_point picking = Clock::now();
    picked = PickVoice(tree, "GM", 1);
    take(picking);
    // The click's eight notes, 200 ms apart, while the dialog is open.
    for (const auto start = Clock::now(); sent.size() < expected.size() && Clock::now() - start < std::chrono::seconds(30);) {
      const Clock::time_point since = Clock::now();
      usleep(20000);
      AfxProcessEvents(20);
      take(since);
    }
  };
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  RECT cell{};
  ASSERT_TRUE(m_list.cellRect(frame, row, 7, &cell));
  ::SendMessage(w.grid, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  Deliver();
  m_whileOpen = nullptr;
  ASSERT_EQ(m_dialogs, (std::vector<std::string>{"Voice List"}));
  EXPECT_TRUE(pageShown);
  EXPECT_FALSE(listsShown) << "the manual lists give way to the database's page";
  EXPECT_EQ(picked, "BritePno");
  const std::vector<SongEventData> events = Events(1);
  const auto voice = std::find_if(events.begin(), events.end(), [](const SongEventData& e) { return e.kind == MPEVENT_VOICE; });
  ASSERT_NE(voice, events.end());
  EXPECT_EQ(std::vector<int>(voice->bytes, voice->bytes + 3), (std::vector<int>{121, 0, 1}));
  EXPECT_EQ(UndoName(), "Change Event");
  EXPECT_EQ(Rows(m_list, frame)[static_cast<size_t>(row)][7], "BritePno [2]");
  take();
  EXPECT_EQ(sent, expected);
  // Each note goes out 200 ms after the one before: the latest moment the later note can have
  // gone out is no earlier than that after the earliest moment of the one before. The window
  // layer's timers keep their period within 5 % (a 200 ms tick can come at 190 ms).
  ASSERT_EQ(spans.size(), sent.size());
  for (size_t on = 3; on < sent.size(); on += 2) {
    SCOPED_TRACE("note " + std::to_string(sent[on].second / 1000));
    EXPECT_GE(spans[on].second - spans[on - 2].first, std::chrono::milliseconds(190));
  }
}

// The system exclusive page shows the database's templates in place of its not-set-up note: a
// template picked there is inserted, and bytes typed above it go first.
TEST_F(ListWithEntryBank, TheSystemExclusivePageInsertsAPickedTemplateOrTypedBytes) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  bool notSetUp = true, templates = false;
  const auto look = [&](HWND sheet) {
    notSetUp = SheetControl(sheet, 7055) != nullptr;
    templates = SheetControl(sheet, 2027) != nullptr;
  };
  std::vector<SongEventData> added = InsertWith(frame, 32806, {{7000, "43 10 4c"}}, 1, look);
  EXPECT_FALSE(notSetUp);
  EXPECT_TRUE(templates);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(DataOf(added[0]), (std::vector<int>{0x43, 0x10, 0x4C, 0xF7}));

  const auto pick = [&](HWND sheet) {
    const HWND tree = SheetControl(sheet, 2027);
    if (!tree) return;
    auto* t = static_cast<CTreeCtrl*>(CWnd::FromHandle(tree));
    for (HTREEITEM r = t->GetRootItem(); r; r = t->GetNextSiblingItem(r))
      if (t->GetItemText(r) == "Universal RealTime Messages") t->SelectItem(t->GetChildItem(r));
  };
  added = InsertWith(frame, 32806, {}, 1, pick);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(DataOf(added[0]), (std::vector<int>{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}));  // Master Volume
}

// A system exclusive row shows the value the database names, and a double click on it opens the
// database's page for the message: the value picked there replaces the message in one change.
TEST_F(ListWithEntryBank, ASystemExclusiveValueIsPickedOnTheDatabasesPage) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  ASSERT_EQ(InsertWith(frame, 32806, {{7000, "7f 7f 04 01 00 64 f7"}}).size(), 1u);
  const std::vector<Row> rows = Rows(m_list, frame);
  const auto volume = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r[4] == "Master Volume"; });
  ASSERT_NE(volume, rows.end());
  EXPECT_EQ((*volume)[5], "100");
  const int row = static_cast<int>(volume - rows.begin());
  m_dialogs.clear();
  m_whileOpen = [&](HWND dialog) {
    const HWND box = SheetControl(dialog, 2035);
    if (!box) return;
    static_cast<CListBox*>(CWnd::FromHandle(box))->SetCurSel(90);
    ::SendMessage(::GetParent(box), WM_COMMAND, MAKEWPARAM(2035, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  };
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  RECT cell{};
  ASSERT_TRUE(m_list.cellRect(frame, row, 5, &cell));
  ::SendMessage(w.grid, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  Deliver();
  m_whileOpen = nullptr;
  EXPECT_EQ(m_dialogs, (std::vector<std::string>{"System Exclusive Data Select"}));
  std::vector<int> stored;
  for (const SongEventData& e : Events(1))
    if (e.kind == MPEVENT_SYSEX && e.size > 2 && e.data[0] == 0x7F) stored = DataOf(e);
  EXPECT_EQ(stored, (std::vector<int>{0x7F, 0x7F, 0x04, 0x01, 0x00, 90, 0xF7}));
  EXPECT_EQ(UndoName(), "Change Event");
  EXPECT_EQ(Rows(m_list, frame)[static_cast<size_t>(row)][5], "90");
}

// The ZW database component's chords in the conductor list: without the component a chord is a
// sequencer-specific event shown by its bytes; with it the row takes the component's type and
// value texts and the value is edited on the component's page.
class ListWithZW : public ListInsertSheet {
 protected:
  void RegisterMore() override {
    if (m_withComponent) {
      ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/ZWDatabase.so").c_str()), 0);
    }
  }
  // The conductor list on the kinds song with a C minor seventh chord at the start.
  HWND OpenOnChord() {
    bool loaded = LoadCsv(kKindsCsv);
    [&] { ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)"); }();
    if (!loaded) return nullptr;
    BYTE chord[8] = {0x7F, 0x43, 0x7B, 0x01, 0x31, 10, 0x7F, 0x7F};
    {
      CSongDocEdit edit(m_doc, 1, "Chord");
      const POSITION conductor = Tracks()[0];
      SongEventData d{};
      d.kind = MPEVENT_META;
      d.size = sizeof chord;
      d.data = chord;
      EXPECT_NE(m_doc->InsertEvent(conductor, FirstBlock(conductor), &d, FALSE, 0), nullptr);
    }
    m_doc->ClearUndoHistory();
    SelectBlockOf(1);
    const HWND frame = Open(kCondListDocument);
    EXPECT_NE(frame, nullptr);
    return frame;
  }
  static bool IsChordRow(const Row& r) { return r[6].find("43 7B 01 31 0A") == 0; }
  bool m_withComponent = true;
};

class ListWithoutZW : public ListWithZW {
 protected:
  void SetUp() override {
    m_withComponent = false;
    ListWithZW::SetUp();
  }
};

TEST_F(ListWithoutZW, AChordIsShownByItsBytesAndTypesNothing) {
  const HWND frame = OpenOnChord();
  if (!frame) return;
  const auto rows = Rows(m_condList, frame);
  const auto chord = std::find_if(rows.begin(), rows.end(), &ListWithZW::IsChordRow);
  ASSERT_NE(chord, rows.end());
  EXPECT_EQ((*chord)[4], "Specific sequencer-Meta Event");
  EXPECT_EQ((*chord)[5], "");
  EXPECT_EQ((*chord)[6], "43 7B 01 31 0A 7F 7F ");
}

TEST_F(ListWithZW, AChordShowsTheComponentsTextsAndIsPickedOnItsPage) {
  const HWND frame = OpenOnChord();
  if (!frame) return;
  const auto rows = Rows(m_condList, frame);
  const auto chord = std::find_if(rows.begin(), rows.end(), &ListWithZW::IsChordRow);
  ASSERT_NE(chord, rows.end());
  EXPECT_EQ((*chord)[4], "Chord");
  EXPECT_EQ((*chord)[5], "Cm7");
  EXPECT_EQ((*chord)[6], "43 7B 01 31 0A 7F 7F ");
  const int row = static_cast<int>(chord - rows.begin());
  // The page opens on the row's chord; its type list set to the plain triad, OK replaces it.
  int typeShown = -1;
  m_dialogs.clear();
  m_whileOpen = [&](HWND dialog) {
    const HWND type = SheetControl(dialog, 3003);
    if (!type) return;
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(type));
    typeShown = combo->GetCurSel();
    combo->SetCurSel(0);
    ::SendMessage(::GetParent(type), WM_COMMAND, MAKEWPARAM(3003, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type));
  };
  ListWindows w{};
  ASSERT_TRUE(m_condList.windows(frame, &w));
  RECT cell{};
  ASSERT_TRUE(m_condList.cellRect(frame, row, 5, &cell));
  ::SendMessage(w.grid, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  Deliver();
  m_whileOpen = nullptr;
  EXPECT_EQ(m_dialogs.size(), 1u);
  EXPECT_EQ(typeShown, 10);
  std::vector<int> stored;
  for (const SongEventData& e : Events(0))
    if (e.kind == MPEVENT_META && e.size == 8 && e.data[0] == 0x7F && e.data[1] == 0x43 && e.data[2] == 0x7B)
      stored = DataOf(e);
  EXPECT_EQ(stored, (std::vector<int>{0x7F, 0x43, 0x7B, 0x01, 0x31, 0, 0x7F, 0x7F}));
  EXPECT_EQ(UndoName(), "Change Event");
  const auto after = Rows(m_condList, frame);
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const Row& r) { return r[4] == "Chord" && r[5] == "C"; }));
}

// The sheet's Meta page offers the component's conductor-only chord type on the conductor track
// alone; picked, its page stands in for the value field and gives the inserted record.
TEST_F(ListWithZW, TheMetaPageOffersTheComponentsTypesAndInsertsFromItsPage) {
  struct Case {
    bool conductor;
    int chordType;  // the page's type list index to pick; -1: the type is not offered
    std::vector<int> data;
  };
  const Case cases[] = {
      {true, 10, {0x7F, 0x43, 0x7B, 0x01, 0x31, 10, 0x7F, 0x7F}},
      {true, 0, {0x7F, 0x43, 0x7B, 0x01, 0x31, 0, 0x7F, 0x7F}},
      {false, -1, {}},
  };
  bool loaded = LoadCsv(kKindsCsv);
  ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conductor ? "conductor" : "MIDI track");
    while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
    SelectBlockOf(c.conductor ? 0 : 1);
    m_module = c.conductor ? &m_condList : &m_list;
    const HWND frame = Open(c.conductor ? kCondListDocument : kListDocument);
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> types;
    bool valueShown = true, pageShown = false;
    const auto pick = [&](HWND sheet) {
      auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(SheetControl(sheet, 7036)));
      for (int i = 0; i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        types.emplace_back(static_cast<LPCSTR>(text));
      }
      const int chord = combo->FindStringExact(-1, "Chord");
      if (chord < 0) return;
      combo->SetCurSel(chord);
      ::SendMessage(::GetParent(combo->m_hWnd), WM_COMMAND, MAKEWPARAM(7036, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(combo->m_hWnd));
      valueShown = SheetControl(sheet, 7000) != nullptr;
      const HWND type = SheetControl(sheet, 3003);
      pageShown = type != nullptr;
      if (!type) return;
      auto* kinds = static_cast<CComboBox*>(CWnd::FromHandle(type));
      kinds->SetCurSel(c.chordType);
      ::SendMessage(::GetParent(type), WM_COMMAND, MAKEWPARAM(3003, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type));
    };
    const std::vector<SongEventData> added = InsertWith(frame, 32807, {}, 1, pick, c.conductor ? 0 : 1);
    if (c.chordType < 0) {
      EXPECT_EQ(std::count(types.begin(), types.end(), "Chord"), 0);
      EXPECT_EQ(types.size(), 5u);
      continue;
    }
    ASSERT_EQ(types.size(), 12u);
    EXPECT_EQ(types.back(), "Chord");
    EXPECT_FALSE(valueShown);
    EXPECT_TRUE(pageShown);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, MPEVENT_META);
    EXPECT_EQ(DataOf(added[0]), c.data);
    EXPECT_EQ(UndoName(), "Insert Event");
  }
}

}  // namespace
}  // namespace zep::listtest

namespace zep::listtest {
namespace {

// Measure play through an engine whose transport follows the commands and whose position the
// test moves: the cursor row's measure plays from its first beat, and once the next measure is
// reached the song stops and goes back to the row.
TEST_F(ListOnKinds, MeasurePlayPlaysTheCursorRowsMeasureAndReturnsToTheRow) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  AttachedEngine attached(m_doc);
  auto& engine = attached.engine;
  engine.FollowCommands(true);
  auto playing = [&] { return (m_doc->GetTransportFlags() & MPTRANSPORT_PLAY) != 0; };
  Key(m_list, frame, VK_END);
  Key(m_list, frame, VK_UP);  // the note on the first measure's fourth beat (2880)
  ASSERT_FALSE(playing());
  Command(m_list, frame, list::kCmdMeasurePlay);
  ASSERT_TRUE(playing());
  EXPECT_EQ(m_doc->GetSongPosition(), 0) << "from the measure's first beat";
  // A second request while the song runs changes nothing.
  engine.SetPlayTick(2000);
  Settle();
  Command(m_list, frame, list::kCmdMeasurePlay);
  EXPECT_TRUE(playing()) << "stopped before the measure's end";
  engine.SetPlayTick(3840);
  const auto start = std::chrono::steady_clock::now();
  while (playing() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) Settle();
  EXPECT_FALSE(playing()) << "stopped at the next measure";
  EXPECT_EQ(m_doc->GetSongPosition(), 2880) << "back at the row";
}

// Measure play has no key of its own: one given it in the Shortcut Key dialog (group
// "Location") starts it from the list.
TEST_F(ListOnKinds, AKeyGivenToMeasurePlayInTheShortcutDialogStartsIt) {
  const std::filesystem::path data = m_dir / "data";
  const char* before = std::getenv("XDG_DATA_HOME");
  const std::string kept = before ? before : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  struct Restore {
    std::string value;
    bool had;
    ~Restore() {
      if (had) setenv("XDG_DATA_HOME", value.c_str(), 1);
      else unsetenv("XDG_DATA_HOME");
    }
  } restore{kept, before != nullptr};
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  AttachedEngine attached(m_doc);
  auto& engine = attached.engine;
  engine.FollowCommands(true);
  bool listed = false;
  m_whileOpen = [&](HWND dialog) {
    auto* groups = dynamic_cast<CListBox*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, IDC_KEY_GROUPS)));
    auto* commands = dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, IDC_KEY_COMMANDS)));
    if (!groups || !commands) return;
    const int group = groups->FindStringExact(-1, "Location");
    if (group < 0) return;
    groups->SetCurSel(group);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_KEY_GROUPS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(groups->m_hWnd));
    for (int i = 0; i < commands->GetItemCount(); ++i) {
      if (commands->GetItemText(i, 0) != "Measure Play") continue;
      listed = true;
      commands->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      const HWND hotKey = ::GetDlgItem(dialog, IDC_KEY_HOTKEY);
      ::SendMessage(hotKey, HKM_SETHOTKEY, MAKEWORD(VK_F11, 0), 0);
      ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_KEY_HOTKEY, EN_CHANGE), reinterpret_cast<LPARAM>(hotKey));
    }
  };
  Command(m_list, frame, list::kCmdShortcutKey);
  m_whileOpen = nullptr;
  ASSERT_TRUE(listed) << "Measure Play in the Location group";
  Key(m_list, frame, VK_END);
  Key(m_list, frame, VK_UP);  // the note on the first measure's fourth beat
  Key(m_list, frame, VK_F11);
  EXPECT_NE(m_doc->GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
  EXPECT_EQ(m_doc->GetSongPosition(), 0);
}

// The song's run state handed to its plug-ins as the main frame does (bit 0: running).
void FireRunState(CBrevanoDoc* doc, DWORD value) {
  tagMPNOTIFY r;
  InitNotifyRecord(&r);
  r.kind = MPNOTIFY_TRANSPORT;
  r.value = value;
  FireSongNotify(doc, &r);
  Settle();
}
// Each transport word the song posted, in order, as a run-state notification.
void RelayRunState(StandInFrame& window, CBrevanoDoc* doc) {
  for (const FrameMessage& m : window.TakeMessages())
    if (m.message == WM_DOC_NOTIFY && m.wParam == 7) FireRunState(doc, static_cast<DWORD>(m.lParam));
}

// Stopped by the transport before the measure's end, measure play is over: the tick its timer
// had due neither stops the song again nor takes it back to the row, wherever it stands then.
TEST_F(ListOnKinds, MeasurePlayStoppedElsewhereLeavesTheSongWhereItIs) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  AttachedEngine attached(m_doc);
  auto& engine = attached.engine;
  engine.FollowCommands(true);
  auto playing = [&] { return (m_doc->GetTransportFlags() & MPTRANSPORT_PLAY) != 0; };
  Key(m_list, frame, VK_END);
  Key(m_list, frame, VK_UP);  // the note at 2880
  m_window.Clear();
  Command(m_list, frame, list::kCmdMeasurePlay);
  ASSERT_TRUE(playing());
  engine.SetPlayTick(2000);
  m_doc->SetTransportMode(m_doc->GetTransportFlags() & ~DWORD(MPTRANSPORT_PLAY));
  for (const auto start = std::chrono::steady_clock::now();
       playing() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10);)
    Settle();
  ASSERT_FALSE(playing());
  RelayRunState(m_window, m_doc);
  ASSERT_TRUE(m_doc->SetPosition(5000, FALSE));
  engine.SetPlayTick(5000);
  Settle();
  engine.Clear();
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  ::SendMessage(w.grid, WM_TIMER, 7, 0);
  Settle();
  EXPECT_EQ(m_doc->GetSongPosition(), 5000) << "not taken back to the row";
  EXPECT_EQ(engine.Calls(), std::vector<std::string>{}) << "no stop, no locate";
}

// With a transport that does not start, measure play leaves the song where it was asked from.
TEST_F(ListOnKinds, MeasurePlayThatCannotStartLeavesNoTimerBehind) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  AttachedEngine attached(m_doc);
  auto& engine = attached.engine;
  engine.FailCommands(true);
  Key(m_list, frame, VK_END);
  Key(m_list, frame, VK_UP);
  Command(m_list, frame, list::kCmdMeasurePlay);
  EXPECT_EQ(m_doc->GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
  // No timer runs: a position past the measure's end is not taken back to the row.
  ASSERT_TRUE(m_doc->SetPosition(5000, FALSE));
  for (int i = 0; i < 10; ++i) Settle();
  EXPECT_EQ(m_doc->GetSongPosition(), 5000);
}

}  // namespace
}  // namespace zep::listtest

namespace zep::listtest {
namespace {

// One step of a drag over a window at a client point, as the system hands it to the window's
// registered target; the effect the target answers.
DWORD DragOver(HWND window, IDataObject* data, POINT p, bool drop) {
  IDropTarget* target = AfxRegisteredDropTarget(window);
  EXPECT_NE(target, nullptr);
  if (!target) return DROPEFFECT_NONE;
  ::ClientToScreen(window, &p);
  const POINTS at{static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  target->DragEnter(data, MK_LBUTTON, at, &effect);
  if (drop) target->Drop(data, 0, at, &effect);
  else target->DragLeave();
  return effect;
}

// The note copied in a second list window and dropped on the first lands in the block at the
// location its dialog confirms (the cursor row's), in one step named "Copy"; what carries no
// events is refused before anything opens.
TEST_F(ListOnKinds, EventsDroppedFromASecondListLandAtTheConfirmedLocation) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  const HWND second = Open(kListDocument);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, frame);
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(m_list, second, vk);  // the first note, selected
  Command(m_list, second, list::kCmdCopy);
  IDataObject* copied = nullptr;
  ASSERT_EQ(OleGetClipboard(&copied), S_OK);
  struct Release {
    IDataObject* data;
    ~Release() { data->Release(); }
  } release{copied};
  Key(m_list, frame, VK_END);  // the system exclusive row, at measure 2
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  const std::vector<SongEventData> before = Events(1);
  m_dialogs.clear();
  // A text dragged over the list is refused.
  COleDataSource text;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, 6);
  memcpy(::GlobalLock(h), "Verse", 6);
  ::GlobalUnlock(h);
  text.CacheGlobalData(CF_TEXT, h);
  EXPECT_EQ(DragOver(w.grid, text.GetDataObject(), POINT{40, 40}, false), DWORD(DROPEFFECT_NONE));
  EXPECT_EQ(DragOver(w.grid, copied, POINT{40, 40}, false), DWORD(DROPEFFECT_COPY));
  EXPECT_TRUE(m_dialogs.empty());
  DragOver(w.grid, copied, POINT{40, 40}, true);
  Deliver();
  EXPECT_EQ(m_dialogs, (std::vector<std::string>{"Insert"}));
  EXPECT_EQ(UndoName(), "Copy");
  const std::vector<SongEventData> added = Added(before, Events(1));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].kind, MPEVENT_NOTE);
  EXPECT_EQ(added[0].time, 3840);
  EXPECT_EQ(std::vector<int>(added[0].bytes, added[0].bytes + 2), (std::vector<int>{60, 90}));
  // Cancelled in its dialog, a drop adds nothing.
  m_answer = IDCANCEL;
  const int undo = m_doc->GetUndoIndex();
  DragOver(w.grid, copied, POINT{40, 40}, true);
  Deliver();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  EXPECT_EQ(Events(1).size(), before.size() + 1);
}

}  // namespace
}  // namespace zep::listtest

namespace zep::listtest {
namespace {

// A clipboard held by another program: Cut leaves the selected note in the song and takes no
// step; once the clipboard is free the same Cut takes it out.
TEST_F(ListOnKinds, CutKeepsTheEventsWhenTheClipboardIsRefused) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN}) Key(m_list, frame, vk);  // the first note, selected
  const std::vector<std::vector<std::string>> rows = Rows(m_list, frame);
  const int undo = m_doc->GetUndoIndex();
  AfxRefuseClipboard(TRUE);
  struct Free {
    ~Free() { AfxRefuseClipboard(FALSE); }
  } free;
  Command(m_list, frame, list::kCmdCut);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  EXPECT_EQ(Velocities(Events(1)), (std::vector<int>{90, 80, 70}));
  EXPECT_EQ(Rows(m_list, frame), rows);
  AfxRefuseClipboard(FALSE);
  Command(m_list, frame, list::kCmdCut);
  EXPECT_EQ(UndoName(), "Delete Event");
  EXPECT_EQ(Velocities(Events(1)), (std::vector<int>{80, 70}));
}

}  // namespace
}  // namespace zep::listtest

namespace zep::listtest {
namespace {

// The song position as the document posts it to the list's view; the cursor row and top row
// after it.
struct Follow {
  int64_t position;
  int cursor, top;  // top -1: not looked at
};
void CheckFollow(ListModule& module, HWND frame, const Follow& f) {
  ListWindows w{};
  ASSERT_TRUE(module.windows(frame, &w));
  ::SendMessage(w.view, WM_USER + 100, 0, static_cast<LPARAM>(f.position));
  int row = -1, column = -1, top = -1;
  ASSERT_TRUE(module.cursor(frame, &row, &column, &top));
  EXPECT_EQ(row, f.cursor) << "position " << f.position;
  if (f.top >= 0) {
    EXPECT_EQ(top, f.top) << "position " << f.position;
  }
}

// Rows (ticks): 0-2 at 0, 3 at 960, 4-6 at 1920, 7 at 2880, 8 at 3840. On a page that shows
// them all the cursor goes to the first row at the position, else the last before it, and the
// list does not scroll; with scrolling off it stays.
TEST_F(ListOnKinds, ThePlayPositionPutsTheCursorOnItsRow) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  const Follow steps[] = {{0, 0, 0},    {500, 2, 0},  {960, 3, 0},  {1920, 4, 0},
                          {2000, 6, 0}, {2880, 7, 0}, {5000, 8, 0}, {100, 2, 0}};
  for (const Follow& f : steps) CheckFollow(m_list, frame, f);
  Command(m_list, frame, list::kCmdScrollOff);
  CheckFollow(m_list, frame, {3840, 2, 0});
  Command(m_list, frame, list::kCmdScrollOff);
  CheckFollow(m_list, frame, {3840, 8, 0});
}

// On a page of a few rows, a row off the page becomes the top row too. While the song runs the
// search starts where the last follow left the top, also after rows went or came before it.
TEST_F(ListOnKinds, WhilePlayingTheFollowFindsItsRowAfterRowsWentAndCame) {
  const HWND frame = OpenOnKinds(kListDocument);
  if (!frame) return;
  m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 151});
  Settle();
  FireRunState(m_doc, 1);
  CheckFollow(m_list, frame, {0, 0, 0});
  CheckFollow(m_list, frame, {3840, 8, 8});
  CheckFollow(m_list, frame, {2880, 7, 7});
  CheckFollow(m_list, frame, {3840, 8, 8});
  const POSITION track = Tracks()[1], block = FirstBlock(track);
  POSITION last = nullptr;
  SongEventData first{}, d{};
  for (POSITION p = m_doc->GetFirstEventPosition(track, block); p;) {
    const POSITION here = p;
    if (!m_doc->GetNextEvent(track, block, &p, &d, FALSE)) break;
    if (!last) first = d;
    last = here;
  }
  ASSERT_NE(last, nullptr);
  {
    CSongDocEdit edit(m_doc, 1, "Delete");
    ASSERT_TRUE(m_doc->DeleteEvent(track, block, last, FALSE));  // the exclusive row, on top
  }
  Deliver();
  CheckFollow(m_list, frame, {5000, 7, -1});
  CheckFollow(m_list, frame, {1920, 4, 4});
  {
    CSongDocEdit edit(m_doc, 1, "Insert");
    SongEventData added = first;  // another program change at 0
    added.data = nullptr;
    ASSERT_NE(m_doc->InsertEvent(track, block, &added, FALSE, 0), nullptr);
  }
  Deliver();
  CheckFollow(m_list, frame, {3000, 8, -1});
  CheckFollow(m_list, frame, {1920, 5, -1});
  FireRunState(m_doc, 0);
  CheckFollow(m_list, frame, {0, 0, 0});
  CheckFollow(m_list, frame, {2880, 8, 8});
}

}  // namespace
}  // namespace zep::listtest
