// The section module itself, registered by zepregsvr, under the framework's test editor inside
// the program's plug-in host on a real song: the velocity bars of the lane below the notes start
// and end where the note pane draws each note, at the first zoom and after a zoom out and a
// scroll to the right; with the data-entry database module of the program (EntryBank) serving a
// tone generator's controller definitions, the lanes take their names and ranges from it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "interfaces/Database.h"
#include "interfaces/ZWDatabase.h"
#include "main/song/TaskMemory.h"
#include "platform/win32/CodePage.h"
#include "framework/tests/hosted/HostedEditor.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/controllane/tests/LaneKindCases.h"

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


// Lanes edited from their header on the song: events put into a block before the editor opens,
// values typed into the header and the events read back as the song keeps them.
class HostedLaneEdits : public HostedLane {
 protected:
  void TearDown() override {
    if (m_section) m_section->Release();
    m_section = nullptr;
    HostedLane::TearDown();
  }
  // The event at time 0 of the track's first block (-1: the conductor's); its data is the song's
  // copy of `data`.
  void InsertEvent(int track, DWORD kind, std::vector<BYTE> bytes, std::vector<BYTE> data = {}) {
    const POSITION t = Track(track), b = m_doc->GetFirstBlockPosition(t);
    ASSERT_NE(b, nullptr);
    SongEventData d;
    InitSongEventData(&d);
    d.kind = kind;
    d.time = 0;
    std::copy(bytes.begin(), bytes.end(), d.bytes);
    d.size = static_cast<DWORD>(data.size());
    d.data = data.empty() ? nullptr : data.data();
    ASSERT_NE(m_doc->InsertEvent(t, b, &d, FALSE, 0), nullptr);
  }
  POSITION Track(int track) { return track < 0 ? m_doc->Tracks().GetHeadPosition() : m_tracks[track]; }
  // The events of the kind in the track's first block that `match` takes: their data, or for a
  // channel event the bytes its kind uses.
  std::vector<std::vector<BYTE>> Events(int track, DWORD kind, const std::function<bool(const SongEventData&)>& match) {
    std::vector<std::vector<BYTE>> out;
    const POSITION t = Track(track), b = m_doc->GetFirstBlockPosition(t);
    POSITION p = m_doc->GetFirstEventPosition(t, b);
    SongEventData d;
    while (p && m_doc->GetNextEvent(t, b, &p, &d, FALSE)) {
      if (d.kind != kind || !match(d)) continue;
      if (IsDataEventKind(kind)) out.emplace_back(d.data, d.data + d.size);
      else out.emplace_back(d.bytes, d.bytes + (kind == MPEVENT_RPN || kind == MPEVENT_NRPN ? 4
                                                 : kind == MPEVENT_CHANPRESSURE ? 1 : 2));
    }
    return out;
  }
  // The editor opened in its frame and its section; false on failure.
  bool OpenSection() {
    m_frame = OpenEditor();
    if (!m_frame || !m_frames.MovePluginWindow(m_frame, RECT{20, 20, 820, 620})) return false;
    Settle();
    auto sectionOf = reinterpret_cast<EditorSectionFn>(dlsym(m_module, kEditorSectionSymbol));
    return sectionOf && sectionOf(m_frame, IID_IControlSection, reinterpret_cast<void**>(&m_section)) == S_OK;
  }
  // Text typed into the header's value (mode 1) or second-value (mode 2) box and Enter.
  void TypeIntoHeader(HWND header, int mode, const char* text) {
    ctrllane::cases::TypeIntoHeader(header, mode, text);
    Settle();
  }
  HWND m_frame = nullptr;
  IControlSection* m_section = nullptr;
};

// The song's data-entry database is EntryBank, its tone generator's controllers read from the
// test's definitions; the first track's block holds one event of each parameter at time 0.
class HostedLaneDatabase : public HostedLaneEdits {
 protected:
  void SetUp() override {
    HostedLaneEdits::SetUp();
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
    d.deviceIni = AnsiToTaskWide(DeviceIni(source));
    const HRESULT selected = select->SelectDatabase(&d);
    CoTaskMemFree(d.deviceIni);
    select->Release();
    ASSERT_EQ(selected, S_OK);
    ASSERT_TRUE(m_doc->BeginUndo("parameters"));
    InsertEvent(0, MPEVENT_CONTROL, {7, 100, 0, 0});
    for (BYTE lsb : {0, 1, 2}) InsertEvent(0, MPEVENT_RPN, {0, lsb, static_cast<BYTE>(lsb == 0 ? 2 : 64), 0});
    InsertEvent(0, MPEVENT_NRPN, {1, 5, 64, 0});
    m_doc->EndUndo(TRUE);
    m_doc->ClearUndoHistory();
  }
  void TearDown() override {
    HostedLaneEdits::TearDown();
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDatabaseManagerKey);
  }
  // The tone generator's controller definitions the database reads.
  virtual std::string DeviceIni(const std::string& source) {
    return source + "/plugins/controllane/tests/data/controllers.ini";
  }
};

// The section's kind list: text by identifier.
std::map<int, std::string> LaneKinds(IControlSection* section) {
  int count = 0;
  void* list = nullptr;
  EXPECT_EQ(section->GetLaneKinds(&count, &list), S_OK);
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
  return names;
}

constexpr int kRpnKindFirst = 147, kRpnKindLast = 403, kNrpnKindFirst = 404;

// The device defines 300 registered parameters (two full MSB groups and 44 of a third).
class HostedManyParameters : public HostedLaneDatabase {
 protected:
  void TearDown() override {
    HostedLaneDatabase::TearDown();
    if (!m_ini.empty()) std::remove(m_ini.c_str());
  }
  std::string DeviceIni(const std::string&) override {
    char path[] = "/tmp/controllane-rpns-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    m_ini = path;
    std::ofstream ini(m_ini);
    ini << "[RPN]\nFirstEntry=0\nLastEntry=2\n0=G0\n1=G1\n2=G2\n";
    for (int group = 0; group < 3; ++group) {
      const int last = group < 2 ? 127 : 43;
      ini << "[G" << group << "]\nFirstEntry=0\nLastEntry=" << last << "\n";
      for (int lsb = 0; lsb <= last; ++lsb) ini << lsb << "=P" << group * 128 + lsb << "\n";
    }
    for (int n = 0; n < 300; ++n) ini << "[P" << n << "]\nRangeMin=0\nRangeMax=127\n";
    return m_ini;
  }
  std::string m_ini;
};

// The device's definitions cannot be read: the database answers with none.
class HostedUnreadableDefinitions : public HostedLaneDatabase {
 protected:
  std::string DeviceIni(const std::string& source) override {
    return source + "/plugins/controllane/tests/data/no-such-device.ini";
  }
};

TEST_F(HostedManyParameters, ThreeHundredRpnsGiveTheFirstTwoHundredFiftySevenItems) {
  ASSERT_TRUE(OpenSection());
  const std::map<int, std::string> kinds = LaneKinds(m_section);
  std::vector<std::string> rpns;
  for (const auto& [id, name] : kinds)
    if (id >= kRpnKindFirst && id <= kRpnKindLast) rpns.push_back(name);
  ASSERT_EQ(rpns.size(), 257u);
  EXPECT_EQ(rpns.front(), "P0");
  EXPECT_EQ(rpns.back(), "P256");
  EXPECT_EQ(kinds.count(kNrpnKindFirst), 0u);
  // The last item makes its lane; the definitions past it make none.
  EXPECT_EQ(m_section->SetLaneKind(0, kRpnKindLast), S_OK);
  EXPECT_EQ(m_section->SetLaneKind(0, kNrpnKindFirst), E_FAIL);
}

TEST_F(HostedUnreadableDefinitions, TheMenuKeepsTheFixedKindsAndNoParameterLaneIsMade) {
  ASSERT_TRUE(OpenSection());
  const std::map<int, std::string> kinds = LaneKinds(m_section);
  EXPECT_EQ(kinds.size(), 1u + 128 + 8);
  for (const auto& [id, name] : kinds) EXPECT_LT(id, kRpnKindFirst) << name;
  EXPECT_EQ(kinds.at(8), "No. 7");
  EXPECT_EQ(m_section->SetLaneKind(0, kRpnKindFirst), E_FAIL);
  EXPECT_EQ(m_section->SetLaneKind(0, 8), S_OK);
}

// The header of the section's only row: the window holding the value's step buttons.
HWND RowHeader(HWND parent) {
  for (HWND w = ::GetWindow(parent, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(w) == 11003 && ::IsWindowVisible(w)) return ::GetParent(w);
    if (HWND found = RowHeader(w)) return found;
  }
  return nullptr;
}

TEST_F(HostedLaneDatabase, TheLanesTakeTheirNamesAndRangesFromTheDatabase) {
  ASSERT_TRUE(OpenSection());
  IControlSection* section = m_section;
  const HWND frame = m_frame;

  // The kind list names what the database defines.
  std::map<int, std::string> names = LaneKinds(section);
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
      const auto numbered = [&](const SongEventData& d) {
        return d.bytes[0] == lane.b0 && (lane.eventKind == MPEVENT_CONTROL || d.bytes[1] == lane.b1);
      };
      EXPECT_EQ(Events(0, lane.eventKind, numbered), std::vector<std::vector<BYTE>>{t.bytes})
          << lane.kind << " typed " << t.text;
    }
  }
}


// The interface cases of the test host's section, on the program's host.
TEST_F(HostedLaneEdits, TheInterfacesAnswerAtTheirEdgesAndAddedRowsTakeTheKindsNotShown) {
  ASSERT_TRUE(OpenSection());
  ctrllane::cases::ExpectInterfaceEdges(m_section);
  ctrllane::cases::ExpectAddedRowKinds(m_section);
}

// The kind cases of the test host's section, on the program's host.
TEST_F(HostedLaneEdits, KindsSetThroughTheInterfaceMakeALaneOrLeaveTheRow) {
  ASSERT_TRUE(OpenSection());
  ctrllane::cases::ExpectFactoryRows(m_section);
  ctrllane::cases::ExpectFixedKindList(m_section);
}

// The lane's points in the song: the first track's block, which the section shows.
class HostedLaneSong : public ctrllane::cases::LaneSong {
 public:
  HostedLaneSong(CBrevanoDoc* doc, POSITION track, HWND frame, const EditorWindows& windows,
                 std::function<void()> deliver, std::function<void()> settle)
      : m_doc(doc), m_track(track), m_frame(frame), m_windows(windows), m_deliver(std::move(deliver)),
        m_settle(std::move(settle)) {}
  void AddControls(int controller, const Points& points) override {
    const POSITION b = m_doc->GetFirstBlockPosition(m_track);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(m_doc->BeginUndo("controls"));
    for (const auto& [time, value] : points) {
      SongEventData d;
      InitSongEventData(&d);
      d.kind = MPEVENT_CONTROL;
      d.time = time;
      d.bytes[0] = static_cast<BYTE>(controller);
      d.bytes[1] = static_cast<BYTE>(value);
      EXPECT_NE(m_doc->InsertEvent(m_track, b, &d, FALSE, 0), nullptr);
    }
    m_doc->EndUndo(TRUE);
  }
  Points Controls(int controller) override {
    Points out;
    const POSITION b = m_doc->GetFirstBlockPosition(m_track);
    POSITION p = m_doc->GetFirstEventPosition(m_track, b);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_track, b, &p, &d, FALSE))
      if (d.kind == MPEVENT_CONTROL && d.bytes[0] == controller) out.emplace_back(static_cast<int>(d.time), d.bytes[1]);
    std::sort(out.begin(), out.end());
    return out;
  }
  void AddNote(int time, int key, int velocity, int length) override {
    const POSITION b = m_doc->GetFirstBlockPosition(m_track);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(m_doc->BeginUndo("note"));
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_NOTE;
    d.time = time;
    d.bytes[0] = static_cast<BYTE>(key);
    d.bytes[1] = static_cast<BYTE>(velocity);
    d.value = length;
    EXPECT_NE(m_doc->InsertEvent(m_track, b, &d, FALSE, 0), nullptr);
    m_doc->EndUndo(TRUE);
  }
  std::vector<ctrllane::cases::LaneNote> Notes() override {
    std::vector<ctrllane::cases::LaneNote> out;
    const POSITION b = m_doc->GetFirstBlockPosition(m_track);
    POSITION p = m_doc->GetFirstEventPosition(m_track, b);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_track, b, &p, &d, FALSE))
      if (d.kind == MPEVENT_NOTE) out.push_back({static_cast<int>(d.time), static_cast<int>(d.value), d.bytes[1]});
    std::sort(out.begin(), out.end());
    return out;
  }
  // Selected as the song selects events for its editors: the events `take` takes, alone.
  void SelectEvents(const std::function<bool(const SongEventData&)>& take) {
    m_doc->ClearEventSelection();
    const POSITION b = m_doc->GetFirstBlockPosition(m_track);
    POSITION p = m_doc->GetFirstEventPosition(m_track, b);
    SongEventData d;
    for (POSITION here = p; p && m_doc->GetNextEvent(m_track, b, &p, &d, FALSE); here = p)
      if (take(d)) {
        const MPOBJECTID id{m_track, b, here};
        EXPECT_EQ(m_doc->Select(3, 0, 0x80000000u | d.kind, &id), S_OK);
      }
  }
  static bool At(const std::vector<int>& times, const SongEventData& d) {
    return std::find(times.begin(), times.end(), static_cast<int>(d.time)) != times.end();
  }
  void SelectNotes(const std::vector<int>& times) override {
    SelectEvents([&](const SongEventData& d) { return d.kind == MPEVENT_NOTE && At(times, d); });
  }
  void SelectControls(int controller, const std::vector<int>& times) override {
    SelectEvents([&](const SongEventData& d) { return d.kind == MPEVENT_CONTROL && d.bytes[0] == controller && At(times, d); });
  }
  std::vector<int> SelectedControls(int controller) override {
    std::vector<int> out;
    const POSITION b = m_doc->GetFirstBlockPosition(m_track);
    POSITION p = m_doc->GetFirstEventPosition(m_track, b);
    SongEventData d;
    for (POSITION here = p; p && m_doc->GetNextEvent(m_track, b, &p, &d, FALSE); here = p)
      if (d.kind == MPEVENT_CONTROL && d.bytes[0] == controller && m_doc->IsEventSelected(here))
        out.push_back(static_cast<int>(d.time));
    std::sort(out.begin(), out.end());
    return out;
  }
  // A link block on the next MIDI track over the whole of the lane's block.
  std::pair<POSITION, POSITION> LinkBlock() override {
    const POSITION source = m_doc->GetFirstBlockPosition(m_track);
    POSITION other = nullptr, t = m_doc->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(t);  // the conductor track
    while (t && !other) {
      const POSITION here = t;
      SongList<CTrack>::GetNext(t);
      TrackData td;
      m_doc->GetTrackData(here, &td);
      if (here != m_track && td.type == TRACK_MIDI) other = here;
    }
    if (!source || !other) return {nullptr, nullptr};
    BlockData bd;
    InitBlockData(&bd);
    bd.type = BLOCK_LINK;
    bd.start = 3840 * 8;
    bd.end = 3840 * 12;
    bd.linkTrack = m_track;
    bd.linkBlock = source;
    if (!m_doc->BeginUndo("link")) return {nullptr, nullptr};
    const POSITION link = m_doc->InsertBlock(other, &bd, TRUE, 0, nullptr);
    m_doc->EndUndo(TRUE);
    return {other, link};
  }
  Messages SysEx() override {
    Messages out;
    const POSITION b = m_doc->GetFirstBlockPosition(m_track);
    POSITION p = m_doc->GetFirstEventPosition(m_track, b);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_track, b, &p, &d, FALSE))
      if (d.kind == MPEVENT_SYSEX) out.emplace_back(static_cast<int>(d.time), std::vector<BYTE>(d.data, d.data + d.size));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Where the note pane above puts the time (the editor opened unscrolled at 8 ticks a pixel),
  // in the lane's client: the lane's x equals the pane's.
  int X(int time) override {
    const HWND lane = Lane();
    CRect pane, row;
    if (!lane || !::GetWindowRect(m_windows.notePane, &pane) || !::GetWindowRect(lane, &row)) return 0;
    return time / m_ticksPerPixel + static_cast<int>(pane.left - row.left);
  }
  void Locate(int time) override { m_doc->Locate(time); }
  HWND View() override {
    const HWND header = RowHeader(m_frame);
    return header ? ::GetParent(header) : nullptr;
  }
  // Chosen from the lane's menu, as the user does.
  void SelectTool(int tool) override {
    if (const HWND lane = Lane()) ::SendMessage(lane, WM_COMMAND, 11000 + static_cast<UINT>(tool), 0);
    Settle();
  }
  // The window right of the bottom row's header, at its top.
  HWND Lane() override {
    const HWND header = RowHeader(m_frame);
    if (!header) return nullptr;
    CRect h;
    ::GetWindowRect(header, &h);
    for (HWND w = ::GetWindow(::GetParent(header), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
      CRect r;
      ::GetWindowRect(w, &r);
      if (w != header && ::IsWindowVisible(w) && r.left == h.right && r.top == h.top) return w;
    }
    return nullptr;
  }
  void Settle() override { m_settle(); }
  // Time signatures in the conductor track's block at the measures' starts (960 ticks a quarter).
  void SetMeters(const std::vector<Meter>& meters) override {
    const POSITION conductor = m_doc->Tracks().GetHeadPosition();
    const POSITION b = m_doc->GetFirstBlockPosition(conductor);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(m_doc->BeginUndo("meters"));
    int measure = 1, time = 0, length = 3840;
    for (const Meter& m : meters) {
      time += (m.measure - measure) * length;
      measure = m.measure;
      length = m.numerator * (3840 >> m.exponent);
      BYTE bytes[5] = {0x58, static_cast<BYTE>(m.numerator), static_cast<BYTE>(m.exponent), 24, 8};
      SongEventData d;
      InitSongEventData(&d);
      d.kind = MPEVENT_META;
      d.time = time;
      d.size = sizeof bytes;
      d.data = bytes;
      EXPECT_NE(m_doc->InsertEvent(conductor, b, &d, FALSE, 0), nullptr) << m.measure;
    }
    m_doc->EndUndo(TRUE);
    Settle();
  }
  // Zoomed out from the editor's menu, as the user does.
  void SetTicksPerPixel(int ticks) override {
    for (; m_ticksPerPixel < ticks; m_ticksPerPixel *= 2) ::SendMessage(m_windows.page, WM_COMMAND, kCmdZoomOut, 0);
    Settle();
  }
  // The song's notice that the block's first controller point is selected, handed to the plug-ins.
  void NoticeSelection() override {
    const POSITION b = m_doc->GetFirstBlockPosition(m_track);
    POSITION p = m_doc->GetFirstEventPosition(m_track, b);
    SongEventData d;
    for (POSITION here = p; p && m_doc->GetNextEvent(m_track, b, &p, &d, FALSE); here = p)
      if (d.kind == MPEVENT_CONTROL) {
        const MPOBJECTID id{m_track, b, here};
        EXPECT_EQ(m_doc->Select(3, 0, 0x80000000u | MPEVENT_CONTROL, &id), S_OK);
        break;
      }
    m_deliver();
  }

 private:
  CBrevanoDoc* m_doc;
  POSITION m_track;
  HWND m_frame;
  EditorWindows m_windows;
  int m_ticksPerPixel = 8;
  std::function<void()> m_deliver;
  std::function<void()> m_settle;
};

// The section's cases that need the song and the lane's window.
class HostedLaneCases : public HostedLaneEdits {
 protected:
  HostedLaneSong Lane() {
    return HostedLaneSong(m_doc, Track(0), m_frame, Windows(m_frame), [this] { Deliver(); }, [this] {
      Deliver();
      Settle();
    });
  }
};

// The copy, cut and paste case of the test host's section, on the program's host.
TEST_F(HostedLaneCases, CopyCutAndPasteThroughTheLanesCommands) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectCopyCutPaste(m_section, song);
}

// The splitter case of the test host's section, on the program's host.
TEST_F(HostedLaneCases, ASplitterDraggedBetweenTwoRowsMovesWhereItIsReleased) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectSplitterDrag(m_section, song);
}

// The pen shape case of the test host's section, on the program's host.
TEST_F(HostedLaneCases, ThePencilDrawsEachPenShapeAcrossTheLane) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectPenShapes(m_section, song);
}

// The drag cases and the value rows of the test host's section, on the program's host.
TEST_F(HostedLaneCases, APointDraggedInTimeInsideItsLaneMovesOrWithCtrlCopiesTheSelection) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectPointDragInTime(m_section, song);
}

TEST_F(HostedLaneCases, AVelocityBarsEndDraggedChangesTheLengthByAsMuch) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectLengthDrag(m_section, song);
}

TEST_F(HostedLaneCases, ValuesRunOnTheirRowsAndAPencilRowWritesItsValue) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectValueRows(m_section, song);
}

TEST_F(HostedLaneCases, BarBeatAndGridLinesBehindALaneFollowEachMeasuresMeter) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectGridLines(m_section, song);
}

TEST_F(HostedLaneCases, AFloodOfSelectionNoticesPostsOneHeaderRefreshToTheSection) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectOneRefreshForAFlood(m_section, song);
}

TEST_F(HostedLaneCases, ScrollingRightWalksTheLanesItemsFromTheCachedOne) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectScrollWalksFromTheCachedItem(m_section, song);
}

TEST_F(HostedLaneCases, TypedSystemExclusiveTextIsWrittenAsTheMessageAfterF0) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectTypedSysEx(m_section, song);
}

TEST_F(HostedLaneCases, TheVelocityPenSetsTheNotesItCrossesWithinTheirRangeAndInsertsNone) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectVelocityPen(m_section, song);
}

TEST_F(HostedLaneCases, APressOfTheArrowSelectsThePointAndWithCtrlAddsOrTakesItAway) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectPressSelection(m_section, song);
}

TEST_F(HostedLaneCases, EditsOfALinkBlockAreRefusedWithTheirMessage) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectLinkBlockRefusals(m_section, song);
}

TEST_F(HostedLaneCases, PointsPastedFromTheContextMenuLandAtTheNearestGridStep) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectPasteAtTheMenusGridTime(m_section, song);
}

TEST_F(HostedLaneCases, EraserPressesDeleteThePointWithTheSelectionThePressLeaves) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectEraserPresses(m_section, song);
}

TEST_F(HostedLaneCases, ABandDrawnByTheArrowSelectsThePointsInsideIt) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectBandSelection(m_section, song);
}

TEST_F(HostedLaneCases, TheArrowDraggingASelectedPointUpOrDownShiftsTheSelectedValues) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectArrowValueDrag(m_section, song);
}

TEST_F(HostedLaneCases, APointDraggedByThePencilMovesInTimeOrInValueOnly) {
  ASSERT_TRUE(OpenSection());
  HostedLaneSong song = Lane();
  ctrllane::cases::ExpectPencilPointDrag(m_section, song);
}

// The value lanes on the song: each value typed into the header stops at the lane's range and
// is written as the song keeps the lane's events (pan around 64, pitch bend in two 7-bit bytes,
// aftertouch of the note chosen, the master volume message of its device, the conductor's tempo
// in microseconds a quarter).
TEST_F(HostedLaneEdits, TheValueLanesWriteTheSongsEventsAsTheyShowThem) {
  using Bytes = std::vector<BYTE>;
  ASSERT_TRUE(m_doc->BeginUndo("values"));
  InsertEvent(0, MPEVENT_CONTROL, {10, 64});
  InsertEvent(0, MPEVENT_PITCHBEND, {0, 64});
  InsertEvent(0, MPEVENT_CHANPRESSURE, {50});
  InsertEvent(0, MPEVENT_POLYPRESSURE, {60, 30});
  InsertEvent(0, MPEVENT_POLYPRESSURE, {62, 40});
  InsertEvent(0, MPEVENT_SYSEX, {}, {0x7F, 0x10, 0x04, 0x01, 0x00, 0x50, 0xF7});
  InsertEvent(-1, MPEVENT_META, {}, {0x51, 0x07, 0xA1, 0x20});
  m_doc->EndUndo(TRUE);
  m_doc->ClearUndoHistory();
  ASSERT_TRUE(OpenSection());
  const auto any = [](const SongEventData&) { return true; };
  const auto pan = [](const SongEventData& d) { return d.bytes[0] == 10; };
  const auto tempo = [](const SongEventData& d) { return d.size == 4 && d.data && d.data[0] == 0x51; };
  struct Typed {
    const char* text;
    std::vector<Bytes> events;
  };
  struct Lane {
    int kind;
    int track;
    DWORD eventKind;
    std::function<bool(const SongEventData&)> match;
    const char* sub;  // typed into the second-value box first, when not null
    std::vector<Typed> typed;
  } lanes[] = {
      {11, 0, MPEVENT_CONTROL, pan, nullptr, {{"-64", {{10, 0}}}, {"63", {{10, 127}}}, {"0", {{10, 64}}}}},
      {130, 0, MPEVENT_PITCHBEND, any, nullptr,
       {{"9000", {{127, 127}}}, {"-9000", {{0, 0}}}, {"0", {{0, 64}}}, {"-8191", {{1, 0}}}}},
      {141, 0, MPEVENT_CHANPRESSURE, any, nullptr, {{"200", {{127}}}, {"-1", {{0}}}}},
      {142, 0, MPEVENT_POLYPRESSURE, any, "60", {{"99", {{60, 99}, {62, 40}}}, {"200", {{60, 127}, {62, 40}}}}},
      {144, 0, MPEVENT_SYSEX, any, nullptr,
       {{"200", {{0x7F, 0x10, 0x04, 0x01, 0x00, 0x7F, 0xF7}}}, {"1", {{0x7F, 0x10, 0x04, 0x01, 0x00, 0x01, 0xF7}}}}},
      {145, -1, MPEVENT_META, tempo, nullptr,
       {{"60", {{0x51, 0x0F, 0x42, 0x40}}}, {"500", {{0x51, 0x03, 0x0D, 0x40}}}, {"1", {{0x51, 0xE4, 0xE1, 0xC0}}}}},
  };
  for (const Lane& lane : lanes) {
    ASSERT_EQ(m_section->SetLaneKind(0, lane.kind), S_OK) << lane.kind;
    Settle();
    const HWND header = RowHeader(m_frame);
    ASSERT_NE(header, nullptr);
    if (lane.sub) TypeIntoHeader(header, 2, lane.sub);
    ASSERT_EQ(m_section->SelectAllInLane(0x9C00), S_OK);
    Deliver();
    Settle();
    for (const Typed& t : lane.typed) {
      TypeIntoHeader(header, 1, t.text);
      EXPECT_EQ(Events(lane.track, lane.eventKind, lane.match), t.events) << lane.kind << " typed " << t.text;
    }
  }
}


// The lane right of a row's header.
HWND RowLane(HWND header) {
  CRect h;
  ::GetWindowRect(header, &h);
  for (HWND w = ::GetWindow(::GetParent(header), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    CRect r;
    ::GetWindowRect(w, &r);
    if (w != header && ::IsWindowVisible(w) && r.top == h.top && r.left >= h.right - 1) return w;
  }
  return nullptr;
}

// The Lyrics dialog opened by a double click in the lyrics lane, on the song, with the ZW
// database component's page: the text typed there becomes the lyric at the position, or with
// Follow Note On one syllable on each note from there and the rest at the next measure's start.
class HostedLyrics : public HostedLaneEdits {
 protected:
  void SetUp() override {
    HostedLaneEdits::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/ZWDatabase.so").c_str()), 0);
    AfxAddModalListener(&HostedLyrics::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&HostedLyrics::OnModal, this);
    HostedLaneEdits::TearDown();
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kZWDatabaseKey);
  }
  // The text typed on the page, the check box set, OK.
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<HostedLyrics*>(self);
    if (!begin || !modal) return;
    ++me->m_opened;
    for (HWND w = ::GetWindow(modal, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (HWND edit = ::GetDlgItem(w, 3011)) ::SetWindowText(edit, me->m_typed);
    ::SendMessage(::GetDlgItem(modal, 11009), BM_SETCHECK, me->m_follow ? BST_CHECKED : BST_UNCHECKED, 0);
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  }
  // The lyrics of the first track's block: (time, text).
  std::vector<std::pair<int, std::string>> Lyrics() {
    std::vector<std::pair<int, std::string>> out;
    const POSITION b = m_doc->GetFirstBlockPosition(m_tracks[0]);
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], b);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[0], b, &p, &d, FALSE))
      if (d.kind == MPEVENT_META && d.size >= 1 && d.data[0] == 5)
        out.emplace_back(d.time, std::string(reinterpret_cast<const char*>(d.data) + 1, d.size - 1));
    return out;
  }
  int m_opened = 0;
  const char* m_typed = "";
  bool m_follow = false;
};

TEST_F(HostedLyrics, ThePagesTextIsLaidOntoTheSongsNotes) {
  using Lyric = std::pair<int, std::string>;
  ASSERT_TRUE(OpenSection());
  ASSERT_EQ(m_section->SetLaneKind(0, 146), S_OK);
  Settle();
  const HWND header = RowHeader(m_frame);
  ASSERT_NE(header, nullptr);
  const HWND lane = RowLane(header);
  ASSERT_NE(lane, nullptr);
  // The first track's notes start at 0, 960, 1920 and 2880; a measure is 3840 ticks.
  const struct {
    const char* typed;
    bool follow;
    int at;  // the tick double-clicked
    std::vector<Lyric> lyrics;  // the block's lyrics after it
  } rows[] = {
      {"Verse", false, 960, {{960, "Verse"}}},
      {"la li lo lu", true, 1920, {{960, "Verse"}, {1920, "la"}, {2880, "li"}, {3840, "lolu"}}},
  };
  for (const auto& row : rows) {
    m_typed = row.typed;
    m_follow = row.follow;
    m_opened = 0;
    ::SendMessage(lane, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.at / 8, 20));
    Settle();
    EXPECT_EQ(m_opened, 1) << row.typed;
    EXPECT_EQ(Lyrics(), row.lyrics) << row.typed;
  }
}


// The Voice List opened by a double click on a program change's box, answered with OK, writes
// the voice over that event: in the song it becomes a voice event at its place, named by the
// bank select before it.
class HostedVoice : public HostedLaneEdits {
 protected:
  void SetUp() override {
    HostedLaneEdits::SetUp();
    if (HasFatalFailure()) return;
    AfxAddModalListener(&HostedVoice::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&HostedVoice::OnModal, this);
    HostedLaneEdits::TearDown();
  }
  static void OnModal(void* self, HWND modal, BOOL begin) {
    if (!begin || !modal) return;
    auto* test = static_cast<HostedVoice*>(self);
    ++test->m_opened;
    // The section's own Voice List, with its Click Monitor box.
    char text[64] = {};
    if (HWND monitor = ::GetDlgItem(modal, 11013)) ::GetWindowText(monitor, text, sizeof text);
    test->m_monitorText = text;
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  }
  int m_opened = 0;
  std::string m_monitorText;
};

TEST_F(HostedVoice, AVoiceChosenOnAProgramChangeBecomesAVoiceEventInTheSong) {
  ASSERT_TRUE(m_doc->BeginUndo("voices"));
  InsertEvent(0, MPEVENT_CONTROL, {0, 1});
  InsertEvent(0, MPEVENT_CONTROL, {32, 3});
  m_doc->EndUndo(TRUE);
  // The program change at 480, after the bank selects at 0.
  SongEventData d;
  InitSongEventData(&d);
  d.kind = MPEVENT_PROGRAM;
  d.time = 480;
  d.bytes[0] = 5;
  ASSERT_TRUE(m_doc->BeginUndo("program"));
  ASSERT_NE(m_doc->InsertEvent(m_tracks[0], m_blocks[0], &d, FALSE, 0), nullptr);
  m_doc->EndUndo(TRUE);
  m_doc->ClearUndoHistory();
  ASSERT_TRUE(OpenSection());
  ASSERT_EQ(m_section->SetLaneKind(0, 140), S_OK);
  Settle();
  const HWND header = RowHeader(m_frame);
  ASSERT_NE(header, nullptr);
  const HWND lane = RowLane(header);
  ASSERT_NE(lane, nullptr);
  CRect client;
  ::GetClientRect(lane, &client);
  // The box of the program change: 8 ticks a pixel, at the lane's bottom (value 0).
  ::SendMessage(lane, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(480 / 8 + 4, client.bottom - 4));
  Settle();
  EXPECT_EQ(m_opened, 1);
  EXPECT_EQ(m_monitorText, "Click Monitor");
  const auto at480 = [](const SongEventData& e) { return e.time == 480; };
  EXPECT_TRUE(Events(0, MPEVENT_PROGRAM, at480).empty());
  std::vector<std::vector<BYTE>> voices;
  const POSITION b = m_blocks[0];
  POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], b);
  while (p && m_doc->GetNextEvent(m_tracks[0], b, &p, &d, FALSE))
    if (d.kind == MPEVENT_VOICE) voices.push_back({static_cast<BYTE>(d.time / 8), d.bytes[0], d.bytes[1], d.bytes[2]});
  EXPECT_EQ(voices, (std::vector<std::vector<BYTE>>{{480 / 8, 1, 3, 5}}));
}

}  // namespace
}  // namespace zep::fwtest
