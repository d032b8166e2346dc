// The section module itself, registered by zepregsvr, under the framework's test editor inside
// the program's plug-in host on a real song: the velocity bars of the lane below the notes start
// and end where the note pane draws each note, at the first zoom and after a zoom out and a
// scroll to the right; with the data-entry database module of the program (EntryBank) serving a
// tone generator's controller definitions, the lanes take their names and ranges from it.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "interfaces/Database.h"
#include "main/song/TaskMemory.h"
#include "platform/win32/CodePage.h"
#include "framework/tests/hosted/HostedEditor.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"

CWinApp theApp("ZepControlLaneHostedTest");

namespace zep::fwtest {
namespace {

constexpr uint32_t kNoteColour = 0xFF2040C0;
constexpr uint32_t kBarColour = 0xFFFF6A00;

uint32_t At(const CWindowImage& image, int x, int y) { return image.Pixel(x, y) | 0xFF000000u; }

class HostedLane : public HostedEditor {
 protected:
  void SetUp() override {
    HostedEditor::SetUp();
    if (HasFatalFailure()) return;
    // The real section in place of the test module's stand-in.
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kControlSectionKey);
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/ControlLane.so").c_str()), 0);
  }

  // Where the notes of the frame's picture start and end (x of the first pixel past each), read
  // along the rows of the note pane; and the columns the velocity lane's bars stand in, read on
  // one row near the bottom of the section below the pane.
  struct Edges {
    std::set<int> notes, bars;
  };
  Edges Read(HWND frame, const EditorWindows& w) {
    Edges out;
    const CWindowImage image = AfxGrabWindow(frame);
    EXPECT_FALSE(image.IsNull());
    if (const char* dir = std::getenv("ZEP_SHOT_DIR"); dir && !image.IsNull())
      image.SavePng(std::string(dir) + "/controllane-hosted-" + std::to_string(++m_shots) + ".png");
    if (image.IsNull()) return out;
    CRect outer, pane;
    ::GetWindowRect(frame, &outer);
    ::GetWindowRect(w.notePane, &pane);
    const double s = image.scale;
    const int left = static_cast<int>((pane.left - outer.left) * s), right = static_cast<int>((pane.right - outer.left) * s);
    const int top = static_cast<int>((pane.top - outer.top) * s), bottom = static_cast<int>((pane.bottom - outer.top) * s);
    for (int y = top; y < bottom && y < image.height; ++y)
      for (int x = left; x < right && x < image.width; ++x) {
        const bool note = At(image, x, y) == kNoteColour;
        if (note && (x == left || At(image, x - 1, y) != kNoteColour)) out.notes.insert(static_cast<int>(x / s));
        if (note && (x + 1 == right || At(image, x + 1, y) != kNoteColour)) out.notes.insert(static_cast<int>((x + 1) / s));
      }
    int lowest = -1;
    for (int y = bottom; y < image.height; ++y)
      for (int x = left; x < right && x < image.width; ++x)
        if (At(image, x, y) == kBarColour) lowest = y;
    if (lowest < 0) return out;
    for (int x = left; x < right && x < image.width; ++x)
      if (At(image, x, lowest - 2) == kBarColour) out.bars.insert(static_cast<int>(x / s));
    return out;
  }
  int m_shots = 0;
};

TEST_F(HostedLane, VelocityBarsStandUnderTheirNotesAfterZoomAndScroll) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620}));
  Settle();
  const EditorWindows w = Windows(frame);
  ASSERT_NE(w.notePane, nullptr);
  const struct {
    const char* step;
    UINT zoomOut;
    int scrolls;  // steps of the editor's scroll unit to the right
    size_t edges;  // starts and ends right of the play line
  } steps[] = {{"at 8 ticks a pixel", 0, 0, 7}, {"zoomed out", 1, 0, 7}, {"zoomed out and scrolled", 0, 2, 6}};
  for (const auto& s : steps) {
    for (UINT i = 0; i < s.zoomOut; ++i) ::SendMessage(w.page, WM_COMMAND, kCmdZoomOut, 0);
    for (int i = 0; i < s.scrolls; ++i) ::SendMessage(w.view, WM_VIEW_SYNCSCROLL, 0, 2);
    Deliver();
    Settle();
    Edges e = Read(frame, w);
    // The play line at time 0 covers the pane's first two columns.
    CRect pane;
    ::GetWindowRect(w.notePane, &pane);
    CRect outer;
    ::GetWindowRect(frame, &outer);
    for (std::set<int>* edges : {&e.notes, &e.bars})
      for (auto i = edges->begin(); i != edges->end();) i = *i <= pane.left - outer.left + 2 ? edges->erase(i) : std::next(i);
    // Each note shown has a start and an end; the bars have a line at both.
    EXPECT_EQ(e.notes.size(), s.edges) << s.step;
    EXPECT_EQ(e.bars, e.notes) << s.step;
  }
}


// The song's data-entry database is EntryBank, its tone generator's controllers read from the
// test's definitions; the first track's block holds one event of each parameter at time 0.
class HostedLaneDatabase : public HostedLane {
 protected:
  void SetUp() override {
    HostedLane::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/EntryBank.so").c_str()), 0);
    ASSERT_EQ(com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
    ASSERT_TRUE(m_doc->ConnectDatabaseManager(Song().HostUnknown()));
    IDeviceDatabaseSelect* select = nullptr;
    ASSERT_EQ(m_doc->GetDatabaseManager()->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)),
              S_OK);
    const char* source = std::getenv("ZEP_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    DeviceDatabaseDescriptor d{};
    d.device = GUID{0x7C2, 0, 0, {}};
    d.deviceIni = AnsiToTaskWide(std::string(source) + "/plugins/controllane/tests/data/controllers.ini");
    const HRESULT selected = select->SelectDatabase(&d);
    CoTaskMemFree(d.deviceIni);
    select->Release();
    ASSERT_EQ(selected, S_OK);
    ASSERT_TRUE(m_doc->BeginUndo("parameters"));
    InsertChannelEvent(MPEVENT_CONTROL, {7, 100, 0, 0});
    for (BYTE lsb : {0, 1, 2}) InsertChannelEvent(MPEVENT_RPN, {0, lsb, static_cast<BYTE>(lsb == 0 ? 2 : 64), 0});
    InsertChannelEvent(MPEVENT_NRPN, {1, 5, 64, 0});
    m_doc->EndUndo(TRUE);
    m_doc->ClearUndoHistory();
  }
  void TearDown() override {
    HostedLane::TearDown();
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDatabaseManagerKey);
  }
  void InsertChannelEvent(DWORD kind, std::vector<BYTE> bytes) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = kind;
    d.time = 0;
    std::copy(bytes.begin(), bytes.end(), d.bytes);
    ASSERT_NE(m_doc->InsertEvent(m_tracks[0], m_blocks[0], &d, FALSE, 0), nullptr);
  }
  // The first track's events of the kind with those two first bytes: their four bytes.
  std::vector<std::vector<BYTE>> Events(DWORD kind, BYTE b0, BYTE b1) {
    std::vector<std::vector<BYTE>> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE))
      if (d.kind == kind && d.bytes[0] == b0 && (kind == MPEVENT_CONTROL || d.bytes[1] == b1))
        out.emplace_back(d.bytes, d.bytes + (kind == MPEVENT_CONTROL ? 2 : 4));
    return out;
  }
  // Text typed into the header's value (mode 1) or second-value (mode 2) box and Enter.
  void TypeIntoHeader(HWND header, int mode, const char* text) {
    const int y = mode == 1 ? 57 : 85;
    ::SendMessage(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, y));
    HWND edit = ::GetDlgItem(header, 11005);
    ASSERT_NE(edit, nullptr) << "no edit over box " << mode;
    ::SetWindowText(edit, text);
    ::SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
    Settle();
  }
};

// The header of the section's only row: the window holding the value's step buttons.
HWND RowHeader(HWND parent) {
  for (HWND w = ::GetWindow(parent, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(w) == 11003 && ::IsWindowVisible(w)) return ::GetParent(w);
    if (HWND found = RowHeader(w)) return found;
  }
  return nullptr;
}

TEST_F(HostedLaneDatabase, TheLanesTakeTheirNamesAndRangesFromTheDatabase) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620}));
  Settle();
  auto sectionOf = reinterpret_cast<EditorSectionFn>(dlsym(m_module, kEditorSectionSymbol));
  ASSERT_NE(sectionOf, nullptr);
  IControlSection* section = nullptr;
  ASSERT_EQ(sectionOf(frame, IID_IControlSection, reinterpret_cast<void**>(&section)), S_OK);

  // The kind list names what the database defines.
  int count = 0;
  void* list = nullptr;
  ASSERT_EQ(section->GetLaneKinds(&count, &list), S_OK);
  std::map<int, std::string> names;
  struct KindEntry {  // the section's (text, identifier) pairs
    WCHAR* name;
    int id;
  };
  auto* entries = static_cast<KindEntry*>(list);
  for (int i = 0; i < count; ++i) {
    names[entries[i].id] = FromUtf16(std::u16string_view(entries[i].name));
    CoTaskMemFree(entries[i].name);
  }
  CoTaskMemFree(entries);
  const std::map<int, std::string> named = {{8, "Main Volume"}, {75, "Brightness"}, {9, "No. 8"},
                                            {147, "Pitch Bend Sensitivity"}, {148, "Fine Tuning"},
                                            {149, "Coarse Tuning"}, {404, "Vibrato Rate"}};
  for (const auto& [id, name] : named) EXPECT_EQ(names[id], name) << id;
  EXPECT_EQ(names.count(150), 0u);
  EXPECT_EQ(names.count(405), 0u);

  // Each lane's value typed past its ends stops at the definition's range.
  struct Typed {
    const char* text;
    std::vector<BYTE> bytes;
  };
  struct Lane {
    int kind;
    DWORD eventKind;
    BYTE b0, b1;
    const char* lsb;  // typed into the second-value box first, when not null
    std::vector<Typed> typed;
  } lanes[] = {
      {8, MPEVENT_CONTROL, 7, 0, nullptr, {{"300", {7, 127}}, {"-5", {7, 0}}}},
      {147, MPEVENT_RPN, 0, 0, nullptr, {{"99", {0, 0, 24, 0}}, {"-3", {0, 0, 0, 0}}, {"12", {0, 0, 12, 0}}}},
      {148, MPEVENT_RPN, 0, 1, nullptr,
       {{"99999", {0, 1, 127, 127}}, {"-99999", {0, 1, 0, 0}}, {"0", {0, 1, 64, 0}}, {"-1", {0, 1, 63, 127}}}},
      {149, MPEVENT_RPN, 0, 2, nullptr, {{"30", {0, 2, 88, 0}}, {"-30", {0, 2, 40, 0}}}},
      {404, MPEVENT_NRPN, 1, 5, "5", {{"99", {1, 5, 127, 0}}, {"-99", {1, 5, 0, 0}}}},
  };
  for (const Lane& lane : lanes) {
    ASSERT_EQ(section->SetLaneKind(0, lane.kind), S_OK) << lane.kind;
    Settle();
    const HWND header = RowHeader(frame);
    ASSERT_NE(header, nullptr);
    if (lane.lsb) TypeIntoHeader(header, 2, lane.lsb);
    ASSERT_EQ(section->SelectAllInLane(0x9C00), S_OK);
    Deliver();
    Settle();
    for (const Typed& t : lane.typed) {
      TypeIntoHeader(header, 1, t.text);
      EXPECT_EQ(Events(lane.eventKind, lane.b0, lane.b1), std::vector<std::vector<BYTE>>{t.bytes})
          << lane.kind << " typed " << t.text;
    }
  }
  section->Release();
}

}  // namespace
}  // namespace zep::fwtest
