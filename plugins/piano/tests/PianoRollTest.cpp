// The piano roll as the program runs it: registered by zepregsvr, created by its class, opened
// through the plug-in host on a real song; its document's parameters, its defaults and damaged
// settings, the zoom ladder with its buttons, the keyboard, and the note pane's tools and edits
// with their undo steps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>
#include <tuple>
#include <functional>
#include <utility>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "interfaces/MPGuids.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "platform/com/Register.h"
#include "platform/com/PropertyPage.h"
#include "framework/doc/PlugModule.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "plugins/piano/NoteRollWnd.h"
#include "framework/tests/hosted/LoopbackOut.h"
#include "plugins/piano/tests/PianoHosted.h"
#include "framework/ui/TrackTreeDlg.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/TreeCtrl.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/WindowImage.h"
#include "testing/DesktopOpener.h"

CWinApp theApp("ZepPianoRollTest");

namespace zep::piano {
namespace {

std::string Read(HKEY root, const std::string& key, const char* name = nullptr) {
  std::string out;
  com::ReadString(root, key.c_str(), name, &out);
  return out;
}

// The window with the control id inside parent (the zoom buttons of the splitter).
HWND FindControl(HWND parent, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (::GetDlgCtrlID(w) != s->id) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(PianoModule, RegistersOnceUnderItsNameAndNamesOnePage) {
  ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kPluginsKey);
  com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
  const std::string doc = GuidToString(kPianoDocument), page = GuidToString(kPianoPage);
  const std::string plugin = std::string(com::kPluginsKey) + "\\" + doc;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first registration" : "registered again");
    ASSERT_EQ(std::system((fwtest::BinDir() + "/zepregsvr -s " + PianoPath()).c_str()), 0);
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc), "Piano Roll");
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + page), "Brevano Piano Property Page");
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + page + "\\InprocServer32", "ThreadingModel"), "Apartment");
    DWORD type = 0, native = 0;
    EXPECT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "Type", &type));
    EXPECT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "NativeType", &native));
    EXPECT_EQ(type, 0x52u);
    EXPECT_EQ(native, 1u);
  }

  void* module = dlopen(PianoPath().c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto getClass = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(module, "DllGetClassObject"));
  ASSERT_NE(getClass, nullptr);
  {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClass(kPianoDocument, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
    factory->Release();
    CAUUID ids{};
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 1u);
    EXPECT_EQ(ids.pElems[0], kPianoPage);
    CoTaskMemFree(ids.pElems);
    IPersistStream* persist = nullptr;
    ASSERT_EQ(pages->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    ULARGE_INTEGER size{};
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 8u) << "without a window the parameters are the marker alone";
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, kPianoDocument);
    persist->Release();
    pages->Release();
  }
  dlclose(module);
}

TEST(PaletteNote, LengthsOfThePalettesValues) {
  const struct {
    const char* what;
    BYTE note, dotted, tuplet, gate;
    bool withGate;
    int ticks;
  } cases[] = {
      {"quarter", 2, 0, 255, 100, true, 480},
      {"dotted quarter", 2, 1, 255, 100, true, 720},
      {"triplet eighth", 3, 0, 0, 100, true, 160},
      {"quintuplet sixteenth", 4, 0, 2, 100, true, 96},
      {"whole", 0, 0, 255, 100, true, 1920},
      {"sixty-fourth", 6, 0, 255, 100, true, 30},
      {"a note index past the table counts as a quarter", 9, 0, 255, 100, true, 480},
      {"a tuplet index past the table is none", 2, 0, 13, 100, true, 480},
      {"half the gate", 2, 1, 255, 50, true, 360},
      {"the gate left out", 2, 0, 255, 50, false, 480},
      {"never below one tick", 6, 0, 255, 1, true, 1},
  };
  for (const auto& c : cases) {
    NotePaletteState state;
    state.note = c.note;
    state.dotted = c.dotted;
    state.tuplet = c.tuplet;
    state.gate = c.gate;
    EXPECT_EQ(PaletteNoteTicks(state, 480, c.withGate), c.ticks) << c.what;
  }
}

class PianoRoll : public PianoHosted {
 protected:
  // The piano frame's profile section, written before the window opens.
  static void WriteSetting(const char* name, DWORD value) {
    ASSERT_EQ(com::SetDwordValue(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\Piano\\PianoView Setup", name, value), 0);
  }
  static void ClearSettings() { com::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\Piano"); }
  void SetUp() override {
    ClearSettings();
    PianoHosted::SetUp();
  }
  HWND OpenShown() {
    const HWND frame = OpenPiano();
    if (!frame) return nullptr;
    m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620});
    Settle();
    return frame;
  }
  // Pane coordinates of a time and a pitch (the middle of its row).
  POINT At(HWND frame, int ticks, int pitch) {
    const PianoFacts f = Facts(frame);
    return {m_timeToX(frame, ticks) + 1, (127 - pitch) * f.rowHeight - f.originY + f.rowHeight / 2};
  }
  // The release queued first: a tool that follows the pointer until it comes up finds it.
  void Click(HWND pane, POINT p) {
    ::PostMessage(pane, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    ::SendMessage(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  void Command(HWND frame, UINT id) { ::SendMessage(PianoWnds(frame).page, WM_COMMAND, id, 0); }
  // A note with trailing exclusive data into the first track's block.
  bool InsertTagged(std::vector<BYTE> bytes, int time) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = 0x80000;
    d.time = time;
    d.size = static_cast<DWORD>(bytes.size());
    d.data = bytes.data();
    if (!m_doc->BeginUndo("tagged")) return false;
    const bool made = m_doc->InsertEvent(m_tracks[0], m_blocks[0], &d, FALSE, 0) != nullptr;
    m_doc->EndUndo(TRUE);
    return made;
  }
  // An owned copy of the record and its data, at the end of the transform's list.
  static void AddRecord(CEventTransform& transform, const tagMPEVENT& record) {
    transform.SetDragEvent(record);
    transform.m_events.AddTail(new tagMPEVENT(transform.m_dragEvent));
    transform.m_dragEvent = tagMPEVENT{};
  }
  // Event data put on the clipboard as another editor puts it: the records in order, their
  // times taken off base (0: off the earliest), grabbed by the pitch; the clipboard's data
  // object, as a drag from there carries it.
  static IDataObject* ClipboardData(const std::vector<tagMPEVENT>& records, int base, int pitch) {
    IStorage* root = CreateMemoryStorage();
    if (!root) return nullptr;
    CEventTransform out(nullptr);
    out.m_baseTime = base;
    out.m_editorValue = pitch;
    for (const tagMPEVENT& r : records) AddRecord(out, r);
    if (!out.WriteToStorage(root, 0)) {
      root->Release();
      return nullptr;
    }
    CClipFormat format;
    COleDataSource* source = format.CreateDataSource(root);
    if (!source) return nullptr;
    source->SetClipboard();
    IDataObject* data = nullptr;
    return OleGetClipboard(&data) == S_OK ? data : nullptr;
  }
  static tagMPEVENT NoteRecord(int time, int pitch, int velocity, int release, int length) {
    tagMPEVENT e{};
    e.kind = MPEVENT_NOTE;
    e.time = time;
    e.duration = length;
    e.bytes[0] = static_cast<BYTE>(pitch);
    e.bytes[1] = static_cast<BYTE>(velocity);
    e.bytes[2] = static_cast<BYTE>(release);
    return e;
  }
  // A note of the first track's block with its own velocities and channel, in a step of its own.
  bool InsertVoicedNote(int time, int pitch, int velocity, int release, int length, DWORD channel = 0) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_NOTE;
    d.time = time;
    d.channel = channel;
    d.bytes[0] = static_cast<BYTE>(pitch);
    d.bytes[1] = static_cast<BYTE>(velocity);
    d.bytes[2] = static_cast<BYTE>(release);
    d.value = length;
    if (!m_doc->BeginUndo("note")) return false;
    const bool made = m_doc->InsertEvent(m_tracks[0], m_blocks[0], &d, FALSE, 0) != nullptr;
    m_doc->EndUndo(TRUE);
    return made;
  }
  // The view scrolled right with its bar, a page and then a line at a time, until the time is in
  // view at its right edge.
  bool ScrollRightTo(HWND frame, int time) {
    const ViewBar bar = FindViewBar(PianoWnds(frame).view, [&] { return Facts(frame).originX; }, [] { Settle(); });
    if (!bar.bar) return false;
    RECT client{};
    ::GetClientRect(PianoWnds(frame).notePane, &client);
    auto right = [&] { return (Facts(frame).originX + client.right) * Facts(frame).zoomX; };
    const int span = client.right * Facts(frame).zoomX;
    for (int i = 0; i < 100 && right() + span < time; ++i)
      if (!bar.Scroll(SB_PAGERIGHT)) return false;
    for (int i = 0; i < 1000 && right() < time; ++i)
      if (!bar.Scroll(SB_LINERIGHT)) return false;
    return right() >= time;
  }
  // A block of the second track from the end of the first track's block on.
  POSITION LaterBlock() {
    BlockData data;
    InitBlockData(&data);
    return LaterBlock(data);
  }
  POSITION LaterBlock(BlockData data) {
    data.start = kBlockEnd;
    data.end = 2 * kBlockEnd;
    if (!m_doc->BeginUndo("block")) return nullptr;
    const POSITION block = m_doc->InsertBlock(m_tracks[1], &data, TRUE, 0, nullptr);
    m_doc->EndUndo(TRUE);
    return block;
  }
  // The block chosen in the window's block box, as the user chooses it.
  bool EditBlock(HWND frame, POSITION block) {
    const std::vector<POSITION> blocks = MidiBlocks();
    const auto at = std::find(blocks.begin(), blocks.end(), block);
    if (at == blocks.end()) return false;
    m_pianoBlocks(frame, static_cast<int>(at - blocks.begin()), nullptr);
    Settle();
    return true;
  }
  struct Event {
    int time, kind, pitch, length;
    DWORD size;
    DWORD channel = 0;
  };
  std::vector<Event> Events(size_t track) {
    std::vector<Event> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[track], m_blocks[track]);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[track], m_blocks[track], &p, &d, FALSE))
      out.push_back({d.time, static_cast<int>(d.kind), d.bytes[0], d.value, d.size, d.channel});
    return out;
  }
  // The selected notes of the track's block (its first when none is named).
  std::vector<fwtest::SongNote> SelectedNotes(size_t track, POSITION block = nullptr) {
    if (!block) block = m_blocks[track];
    std::vector<fwtest::SongNote> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[track], block);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[track], block, &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_NOTE && m_doc->IsEventSelected(here)) out.push_back({d.time, d.bytes[0]});
    }
    return out;
  }
  void SelectNotes(size_t track, const std::vector<fwtest::SongNote>& which) {
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[track], m_blocks[track]);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[track], m_blocks[track], &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_NOTE && std::find(which.begin(), which.end(), fwtest::SongNote{d.time, d.bytes[0]}) != which.end())
        m_doc->SelectEvent(m_tracks[track], m_blocks[track], here);
    }
  }
};

TEST_F(PianoRoll, OpensOnTheSongsBlocksWithItsFirstStartSettings) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  ASSERT_NE(w.notePane, nullptr);
  ASSERT_NE(w.keyPane, nullptr);
  EXPECT_EQ(m_pianoBlocks(frame, -1, nullptr), static_cast<int>(MidiBlocks().size()));
  const PianoFacts f = Facts(frame);
  EXPECT_EQ(f.zoomX, 8);
  EXPECT_EQ(f.zoomY, 6);
  EXPECT_EQ(f.rowHeight, 10);
  EXPECT_EQ(f.grid, 2);
  EXPECT_EQ(f.tool, 0) << "the arrow";
  EXPECT_EQ(f.link, 0);
  EXPECT_EQ(f.middleCIsC3, 1);
  EXPECT_EQ(f.playScroll, 0);
  EXPECT_EQ(f.currentNotes, 4) << "the first block's notes are mirrored";
  // Pitch 60 is in view.
  CRect pane;
  ::GetClientRect(w.notePane, &pane);
  const int y60 = (127 - 60) * f.rowHeight - f.originY;
  EXPECT_GE(y60, 0);
  EXPECT_LT(y60, pane.Height());
}

// Made taller or shorter, the window gives the difference to the notes; the control row below
// keeps its height.
TEST_F(PianoRoll, AResizedWindowKeepsTheControlRowsHeight) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  auto heights = [&] {
    CRect page, view;
    ::GetClientRect(w.page, &page);
    ::GetWindowRect(w.view, &view);
    return std::pair{page.Height(), view.Height()};
  };
  const auto [page0, view0] = heights();
  for (const int bottom : {820, 520, 720}) {
    SCOPED_TRACE(bottom);
    m_frames.MovePluginWindow(frame, RECT{20, 20, 820, bottom});
    Settle();
    const auto [page, view] = heights();
    EXPECT_NE(page, page0);
    EXPECT_EQ(page - view, page0 - view0);
  }
}

TEST_F(PianoRoll, DamagedSettingsOpenWithinTheirBounds) {
  struct Case {
    const char* what;
    DWORD zoomX, zoomY, grid;
    int wantX, wantY, wantGrid;
  };
  const Case cases[] = {
      {"zero zooms take the defaults", 0, 0, 2, 8, 6, 2},
      {"zooms past the ends stop there", 9999, 99, 2, 512, 25, 2},
      {"a grid off keeps its bit and opens at a quarter", 8, 6, 0x8003, 8, 6, 0x8002},
      {"a grid past the table opens at a quarter", 8, 6, 500, 8, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSetting("Zoom X", c.zoomX);
    WriteSetting("Zoom Y", c.zoomY);
    WriteSetting("Grid", c.grid);
    const HWND frame = OpenShown();
    ASSERT_NE(frame, nullptr);
    const PianoFacts f = Facts(frame);
    EXPECT_EQ(f.zoomX, c.wantX);
    EXPECT_EQ(f.zoomY, c.wantY);
    EXPECT_EQ(f.grid, c.wantGrid);
    Song().ClosePlugin(m_instances.back());
    m_instances.pop_back();
    Settle();
  }
}

TEST_F(PianoRoll, ZoomsAlongTheLadderBothWaysWithTheButtonsFollowing) {
  WriteSetting("Zoom X", 1);
  WriteSetting("Zoom Y", 1);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND page = PianoWnds(frame).page;
  const HWND hOut = FindControl(page, IDC_ZOOM_H_OUT), hIn = FindControl(page, IDC_ZOOM_H_IN);
  const HWND vIn = FindControl(page, IDC_ZOOM_V_IN), vOut = FindControl(page, IDC_ZOOM_V_OUT);
  ASSERT_TRUE(hOut && hIn && vIn && vOut);
  EXPECT_FALSE(::IsWindowEnabled(hIn)) << "at one tick a pixel";
  std::vector<int> ladder = {1};
  for (int i = 0; i < 60 && ladder.back() < 512; ++i) {
    Command(frame, ID_ZOOM_H_OUT);
    ladder.push_back(Facts(frame).zoomX);
  }
  std::vector<int> expected = {1, 2, 3, 4, 6, 8, 10, 12, 16, 20, 24, 28, 32};
  for (int z = 48; z <= 512; z += 16) expected.push_back(z);
  EXPECT_EQ(ladder, expected);
  EXPECT_FALSE(::IsWindowEnabled(hOut));
  EXPECT_TRUE(::IsWindowEnabled(hIn));
  std::vector<int> back = {512};
  while (back.back() > 1 && back.size() < 60) {
    Command(frame, ID_ZOOM_H_IN);
    back.push_back(Facts(frame).zoomX);
  }
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, expected) << "zooming in visits the same values";
  EXPECT_FALSE(::IsWindowEnabled(hIn));

  // Rows: 2 pixels at 1, 10 at 6, 42 at 25; the buttons grey at the ends.
  EXPECT_EQ(Facts(frame).rowHeight, 2);
  EXPECT_FALSE(::IsWindowEnabled(vOut));
  for (int z = 2; z <= 25; ++z) {
    Command(frame, ID_ZOOM_V_IN);
    const PianoFacts f = Facts(frame);
    EXPECT_EQ(f.zoomY, z);
    EXPECT_EQ(f.rowHeight, (20 * z + 6) / 12) << z;
  }
  EXPECT_EQ(Facts(frame).rowHeight, 42);
  EXPECT_FALSE(::IsWindowEnabled(vIn));
  EXPECT_TRUE(::IsWindowEnabled(vOut));
  Command(frame, ID_ZOOM_V_IN);
  EXPECT_EQ(Facts(frame).zoomY, 25) << "no step past the end";
}

int CountColour(const CWindowImage& img, uint32_t rgb) {
  int n = 0;
  for (uint32_t p : img.pixels) n += (p & 0xFFFFFF) == rgb;
  return n;
}

TEST_F(PianoRoll, DrawsSelectedAndTaggedNotesInTheirOwnColours) {
  // A note with trailing exclusive data (pitch 62 at 1920, 480 long) beside the four notes.
  ASSERT_TRUE(InsertTagged({0, 62, 100, 0, 0xE0, 0x01, 0, 0, 0xF7}, 1920 + 240));
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoFacts f = Facts(frame);
  ASSERT_EQ(f.currentNotes, 5) << "the tagged note is shown";
  // A note is 480 ticks wide at 8 ticks a pixel and one row high, less its outline.
  const int noteArea = (480 / 8 - 2) * (f.rowHeight - 2);
  CWindowImage before = AfxGrabWindow(PianoWnds(frame).notePane);
  ASSERT_FALSE(before.IsNull());
  const double s2 = before.scale * before.scale;
  EXPECT_EQ(CountColour(before, 0x00FFD5), 0) << "nothing selected";
  EXPECT_GE(CountColour(before, 0x008080), noteArea * s2 * 8 / 10) << "the tagged note in teal";

  // The arrow on the note: the press selects it (the release is already queued).
  const POINT p = At(frame, 960 + 240, 62);
  ::PostMessage(PianoWnds(frame).notePane, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  ::SendMessage(PianoWnds(frame).notePane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  Deliver();
  Settle();
  CWindowImage after = AfxGrabWindow(PianoWnds(frame).notePane);
  EXPECT_GE(CountColour(after, 0x00FFD5), noteArea * s2 * 8 / 10) << "the selected note";
  EXPECT_LE(CountColour(after, 0x00FFD5), noteArea * s2 * 12 / 10) << "that note only";
}

// A screen of many notes takes the block's selection in one walk (a few notes ask one by one):
// each note still shows its own state, the block's last note among them.
TEST_F(PianoRoll, EachOfManyNotesInViewShowsItsOwnSelection) {
  constexpr int kCount = 96;
  ASSERT_TRUE(m_doc->BeginUndo("notes"));
  std::vector<POSITION> events;
  for (int i = 0; i < kCount; ++i) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_NOTE;
    d.time = 48 * i;
    d.bytes[0] = static_cast<BYTE>(52 + i % 5);
    d.bytes[1] = 100;
    d.value = 160;
    events.push_back(m_doc->InsertEvent(m_tracks[0], m_blocks[0], &d, FALSE, 0));
    ASSERT_NE(events.back(), nullptr);
  }
  m_doc->EndUndo(TRUE);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Facts(frame).currentNotes, kCount + 4);
  auto chosen = [](int i) { return i % 3 == 1 || i == kCount - 1; };
  for (int i = 0; i < kCount; ++i)
    if (chosen(i)) m_doc->SelectEvent(m_tracks[0], m_blocks[0], events[static_cast<size_t>(i)]);
  ::InvalidateRect(PianoWnds(frame).notePane, nullptr, FALSE);
  Settle();
  const CWindowImage img = AfxGrabWindow(PianoWnds(frame).notePane);
  ASSERT_FALSE(img.IsNull());
  std::string wrong;
  for (int i = 0; i < kCount; ++i) {
    const POINT p = At(frame, 48 * i + 60, 52 + i % 5);
    ASSERT_TRUE(p.x * img.scale < img.width && p.y >= 0 && p.y * img.scale < img.height) << "note " << i << " in view";
    const uint32_t colour = img.Pixel(static_cast<int>(p.x * img.scale), static_cast<int>(p.y * img.scale)) & 0xFFFFFF;
    if ((colour == 0x00FFD5) != chosen(i)) wrong += " " + std::to_string(i);
  }
  EXPECT_EQ(wrong, "") << "notes drawn in the wrong state";
}

// A paint far into a long block starts each block's notes at the first one that reaches into
// the view, not at the block's first note; scrolled back left, a long note that begins left of
// the edge drawn last but reaches into the view is drawn again.
TEST_F(PianoRoll, APaintWalksNoNoteLeftOfTheViewAndScrollingLeftDrawsLongNotesAgain) {
  constexpr int kCount = 150, kStep = 96, kLength = 80;
  constexpr int kLongStart = 1000, kLongEnd = 8600, kLongPitch = 57;
  ASSERT_TRUE(m_doc->BeginUndo("notes"));
  for (int i = 0; i < kCount; ++i) InsertNote(0, kStep * i, 62, kLength);
  InsertNote(0, kLongStart, kLongPitch, kLongEnd - kLongStart);
  m_doc->EndUndo(TRUE);
  ASSERT_FALSE(HasFatalFailure());
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  const ViewBar bar = FindViewBar(w.view, [&] { return Facts(frame).originX; }, [] { Settle(); });
  ASSERT_NE(bar.bar, nullptr) << "the view's horizontal bar";
  auto scroll = [&](UINT code) { return bar.Scroll(code); };
  RECT pane{};
  ::GetClientRect(w.notePane, &pane);
  const int span = pane.right * Facts(frame).zoomX;
  ASSERT_LT(span, kLongEnd - kLongStart) << "a page left lands inside the long note";
  // Right until the block's last note is in view.
  for (int i = 0; i < 100 && (Facts(frame).originX + pane.right) * Facts(frame).zoomX < kStep * (kCount - 1); ++i)
    ASSERT_TRUE(scroll(SB_PAGERIGHT));
  ::InvalidateRect(w.notePane, nullptr, FALSE);
  Settle();
  PianoFacts f = Facts(frame);
  const int t0 = f.originX * f.zoomX;
  ASSERT_GT(t0, kLongEnd) << "scrolled past the long note";
  int left = 0;
  for (int i = 0; i < kCount; ++i) left += kStep * i + kLength < t0;
  ASSERT_GT(left, kCount / 2);
  // The notes in view, the block's first four and the long note before them at most, and one
  // note past the right edge in each shown block.
  EXPECT_LE(f.drawWalk, kCount - left + 5 + f.shownLists) << "of " << kCount + 5 << " notes, " << left << " left of the view";
  for (int i = 0; i < 100 && Facts(frame).originX * f.zoomX >= kLongEnd; ++i) ASSERT_TRUE(scroll(SB_PAGELEFT));
  f = Facts(frame);
  ASSERT_GT(f.originX * f.zoomX, kLongStart) << "the view begins inside the long note";
  const CWindowImage img = AfxGrabWindow(w.notePane);
  ASSERT_FALSE(img.IsNull());
  // The long note's row at the left edge shows the fill of the short notes in view.
  auto pixel = [&](int x, int pitch) {
    const int y = (127 - pitch) * f.rowHeight - f.originY + f.rowHeight / 2;
    EXPECT_TRUE(y > 0 && y * img.scale < img.height) << pitch << " in view";
    return img.Pixel(static_cast<int>(x * img.scale), static_cast<int>(y * img.scale)) & 0xFFFFFF;
  };
  const int t = f.originX * f.zoomX, next = (t / kStep + 2) * kStep;
  const uint32_t fill = pixel(m_timeToX(frame, next + kLength / 2), 62);
  EXPECT_NE(fill, 0xFAFAFAu) << "a short note in view";
  EXPECT_EQ(pixel(4, kLongPitch), fill) << "the long note at the left edge";
}

// Over empty space each tool but the arrow shows its own cursor from the module's resources:
// the pencil pointing with its tip, the eraser, the scissors where the blades cross, the glue's
// nozzle and the brush's tip.
TEST_F(PianoRoll, EachToolShowsItsOwnCursorOverEmptySpace) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  const POINT empty = At(frame, 7000, 120);
  const struct {
    const char* tool;
    UINT command;
    POINT hot;
  } tools[] = {{"pencil", 32776, {0, 13}}, {"eraser", 32777, {4, 6}}, {"scissors", 32778, {7, 5}},
               {"glue", 32779, {0, 0}},    {"brush", 32780, {0, 0}}};
  std::vector<HCURSOR> seen;
  for (const auto& t : tools) {
    Command(frame, t.command);
    Settle();
    ::SetCursor(nullptr);
    ::SendMessage(pane, WM_MOUSEMOVE, 0, MAKELPARAM(empty.x, empty.y));
    const HCURSOR cursor = ::GetCursor();
    POINT hot{-1, -1};
    SIZE size{0, 0};
    ASSERT_TRUE(GetResourceCursorInfo(cursor, &hot, &size)) << t.tool << ": a cursor of the module's own";
    EXPECT_EQ(size.cx, 16) << t.tool;
    EXPECT_EQ(hot.x, t.hot.x) << t.tool;
    EXPECT_EQ(hot.y, t.hot.y) << t.tool;
    EXPECT_EQ(std::find(seen.begin(), seen.end(), cursor), seen.end()) << t.tool << ": a cursor of its own";
    seen.push_back(cursor);
  }
}

// With an eighth-note grid in 4/4 (960 ticks a quarter) the measure's bar line is blue, its beats solid grey and the
// grid lines between them dotted grey.
TEST_F(PianoRoll, BarLinesAreBlueBeatsSolidGreyAndTheGridBetweenThemDotted) {
  WriteSetting("Grid", 3);  // eighths
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoFacts f = Facts(frame);
  ASSERT_EQ(f.grid, 3);
  const CWindowImage img = AfxGrabWindow(PianoWnds(frame).notePane);
  ASSERT_FALSE(img.IsNull());
  // A white key's row near the top, where no note lies: its inside, below the row's own line.
  int pitch = 127 - f.originY / f.rowHeight - 2;
  if (pitch % 12 == 1 || pitch % 12 == 3 || pitch % 12 == 6 || pitch % 12 == 8 || pitch % 12 == 10) --pitch;
  const int top = (127 - pitch) * f.rowHeight - f.originY;
  auto column = [&](int ticks) {
    std::vector<uint32_t> out;
    const int x = m_timeToX(frame, ticks);
    for (int y = top + 2; y < top + f.rowHeight; ++y)
      out.push_back(img.Pixel(static_cast<int>(x * img.scale), static_cast<int>(y * img.scale)) & 0xFFFFFF);
    return out;
  };
  auto all = [](const std::vector<uint32_t>& c, uint32_t colour) {
    return !c.empty() && std::all_of(c.begin(), c.end(), [&](uint32_t p) { return p == colour; });
  };
  auto some = [](const std::vector<uint32_t>& c, uint32_t colour) { return std::find(c.begin(), c.end(), colour) != c.end(); };
  EXPECT_TRUE(all(column(3840), 0x0000FF)) << "the bar line of measure 2";
  EXPECT_TRUE(all(column(3840 + 960), 0xC0C0C0)) << "its second beat";
  const std::vector<uint32_t> between = column(3840 + 480);
  EXPECT_TRUE(some(between, 0xC0C0C0) && some(between, 0xFAFAFA)) << "an eighth between: dotted";
}

TEST_F(PianoRoll, AZoomNotificationZoomsByItsValue) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const struct {
    DWORD value;
    int zoomX, zoomY;
  } steps[] = {{0, 6, 6}, {1, 8, 6}, {2, 8, 7}, {3, 8, 6}, {7, 8, 6}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.value);
    tagMPNOTIFY record{};
    record.kind = MPNOTIFY_ZOOM;
    record.value = step.value;
    Song().FireNotify(&record);
    Deliver();
    Settle();
    const PianoFacts f = Facts(frame);
    EXPECT_EQ(f.zoomX, step.zoomX);
    EXPECT_EQ(f.zoomY, step.zoomY);
  }
}

TEST_F(PianoRoll, ThePencilInsertsAPaletteNoteInOneStepAndTheMirrorFollows) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  Command(frame, ID_TOOL_PENCIL);
  EXPECT_EQ(Facts(frame).tool, 1);
  const int undo = m_doc->GetUndoIndex();
  Click(w.notePane, At(frame, 1920, 70));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
  const std::vector<fwtest::SongNote> notes = Notes(0);
  EXPECT_NE(std::find(notes.begin(), notes.end(), fwtest::SongNote{1920, 70}), notes.end());
  Deliver();
  Settle();
  EXPECT_EQ(Facts(frame).currentNotes, 5) << "the mirror read the note after the notification";
  ASSERT_TRUE(m_doc->Undo());
  Deliver();
  Settle();
  EXPECT_EQ(Facts(frame).currentNotes, 4);
}

// An event the song adds, changes or deletes is applied to the mirror alone: no block is read
// again, the repainted area is that of the notes it touches, and the pane looks as a whole read
// would draw it.
TEST_F(PianoRoll, AnEditedEventIsAppliedAloneAndRepaintsOnlyItsNotes) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  auto noteRect = [&](int start, int pitch) {
    const PianoFacts f = Facts(frame);
    const int top = (127 - pitch) * f.rowHeight - f.originY;
    return CRect(m_timeToX(frame, start) - 1, top - 1, m_timeToX(frame, start + 480) + 1, top + f.rowHeight + 1);
  };
  auto eventAt = [&](int time) {
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_NOTE && d.time == time) return std::pair{here, d};
    }
    return std::pair{POSITION{}, d};
  };
  auto unite = [](CRect a, const CRect& b) {
    a.UnionRect(a, b);
    return a;
  };
  const struct {
    const char* edit;
    std::function<void()> run;
    int notes;
    CRect changed;
  } cases[] = {
      {"insert", [&] { InsertNote(0, 1920 + 240, 72); }, 5, noteRect(1920 + 240, 72)},
      {"move to another pitch",
       [&] {
         auto [event, d] = eventAt(960);
         d.bytes[0] = 50;
         ASSERT_NE(m_doc->ModifyEvent(m_tracks[0], m_blocks[0], event, &d, FALSE), nullptr);
       },
       5, unite(noteRect(960, 62), noteRect(960, 50))},
      {"delete", [&] { ASSERT_TRUE(m_doc->DeleteEvent(m_tracks[0], m_blocks[0], eventAt(2880).first, FALSE)); }, 4,
       noteRect(2880, 66)},
      {"undo of the delete", [&] { ASSERT_TRUE(m_doc->Undo()); }, 5, noteRect(2880, 66)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    const int reads = Facts(frame).reads;
    ASSERT_TRUE(m_doc->BeginUndo(c.edit));
    c.run();
    m_doc->EndUndo(TRUE);
    Deliver();
    Settle();
    const PianoFacts f = Facts(frame);
    EXPECT_EQ(f.reads, reads) << "no block read again";
    EXPECT_EQ(f.currentNotes, c.notes);
    auto sides = [](const RECT& r) { return std::vector<LONG>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(sides(f.changed), sides(c.changed)) << "the repainted area";
    const CWindowImage followed = AfxGrabWindow(pane);
    // A block-level notice makes the pane read its blocks whole.
    tagMPNOTIFY record{};
    record.kind = MPNOTIFY_EDIT;
    record.level = MPLEVEL_BLOCK;
    Song().FireNotify(&record);
    Deliver();
    Settle();
    EXPECT_GT(Facts(frame).reads, reads);
    const CWindowImage reread = AfxGrabWindow(pane);
    ASSERT_FALSE(followed.IsNull());
    EXPECT_TRUE(followed.pixels == reread.pixels) << "the followed mirror draws as a whole read does";
  }
}

// The host's idle tick follows every message the program handles, and the undo history's new
// name changes no note: neither makes the pane read its blocks (a read on the idle tick posts
// the work that brings the next tick, a read and a repaint for as long as the roll is open).
TEST_F(PianoRoll, NoticesThatChangeNoNoteReadNoBlock) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  Deliver();
  Settle();
  const struct {
    const char* notice;
    GUID kind;
  } cases[] = {{"idle", MPNOTIFY_IDLE}, {"undo history", MPNOTIFY_UNDO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    const int reads = Facts(frame).reads;
    tagMPNOTIFY record{};
    record.kind = c.kind;
    for (int i = 0; i < 3; ++i) Song().FireNotify(&record);
    Deliver();
    Settle();
    EXPECT_EQ(Facts(frame).reads, reads);
  }
}

TEST_F(PianoRoll, TheEraserDeletesTheNoteItIsPressedOn) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  Command(frame, ID_TOOL_ERASER);
  const int undo = m_doc->GetUndoIndex();
  Click(PianoWnds(frame).notePane, At(frame, 960 + 100, 62));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  const std::vector<fwtest::SongNote> notes = Notes(0);
  EXPECT_EQ(notes.size(), 3u);
  EXPECT_EQ(std::find(notes.begin(), notes.end(), fwtest::SongNote{960, 62}), notes.end());
}

std::vector<std::string> g_boxes;
int RecordBox(LPCTSTR text, LPCTSTR caption, UINT) {
  g_boxes.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
  return IDOK;
}

TEST_F(PianoRoll, EditsOfALinkBlockAreRefusedAndSaidSo) {
  // A link block of the first block on the second track, after its own block.
  BlockData link;
  InitBlockData(&link);
  link.type = BLOCK_LINK;
  link.linkTrack = m_tracks[0];
  link.linkBlock = m_blocks[0];
  const POSITION linked = LaterBlock(link);
  ASSERT_NE(linked, nullptr);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(EditBlock(frame, linked));
  Command(frame, ID_TOOL_PENCIL);
  g_boxes.clear();
  AfxSetMessageBoxHook(&RecordBox);
  const int undo = m_doc->GetUndoIndex();
  Click(PianoWnds(frame).notePane, At(frame, kBlockEnd + 960, 70));
  Command(frame, 57642);
  // The eraser on a note the link block shows is refused and says so.
  Command(frame, ID_TOOL_ERASER);
  const size_t told = g_boxes.size();
  Click(PianoWnds(frame).notePane, At(frame, kBlockEnd + 960 + 100, 62));
  EXPECT_EQ(g_boxes.size(), told + 1);
  m_edit(frame, kPianoResize, 100);
  m_edit(frame, kPianoGlue, 0);
  AfxSetMessageBoxHook(nullptr);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "nothing written";
  ASSERT_FALSE(g_boxes.empty());
  for (const std::string& box : g_boxes) EXPECT_EQ(box, "Piano Roll: Unable to edit Link Block");
}

TEST_F(PianoRoll, ResizingAfterSelectAllChangesNotesOnly) {
  // A system exclusive message among the notes of the first block.
  std::vector<BYTE> sysex = {0x41, 0x10, 0x42, 0x12, 0xF7};
  {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_SYSEX;
    d.time = 240;
    d.size = static_cast<DWORD>(sysex.size());
    d.data = sysex.data();
    ASSERT_TRUE(m_doc->BeginUndo("sysex"));
    ASSERT_NE(m_doc->InsertEvent(m_tracks[0], m_blocks[0], &d, FALSE, 0), nullptr);
    m_doc->EndUndo(TRUE);
  }
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  Command(frame, 57642);  // Select All
  const int undo = m_doc->GetUndoIndex();
  ASSERT_EQ(m_edit(frame, kPianoResize, 120), TRUE);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Change Event");
  for (const Event& e : Events(0)) {
    if (e.kind == static_cast<int>(MPEVENT_NOTE)) {
      EXPECT_EQ(e.length, 600) << e.time;
    } else if (e.kind == static_cast<int>(MPEVENT_SYSEX)) {
      EXPECT_EQ(e.size, sysex.size()) << "the message keeps its length";
    }
  }
  // Never below one tick.
  ASSERT_EQ(m_edit(frame, kPianoResize, -5000), TRUE);
  for (const Event& e : Events(0)) {
    if (e.kind == static_cast<int>(MPEVENT_NOTE)) {
      EXPECT_EQ(e.length, 1);
    }
  }
}

// One step of an OLE drag over a window at a client point, as the system hands it to the
// window's registered target; the effect the target answers.
enum DragStep { kDragEnter, kDragOver, kDragLeave, kDragDrop };
DWORD DeliverDrag(HWND window, DragStep step, IDataObject* data, POINT p, DWORD keys) {
  IDropTarget* target = AfxRegisteredDropTarget(window);
  EXPECT_NE(target, nullptr);
  if (!target) return DROPEFFECT_NONE;
  ::ClientToScreen(window, &p);
  const POINTS at{static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  switch (step) {
    case kDragEnter: target->DragEnter(data, keys, at, &effect); break;
    case kDragOver: target->DragOver(keys, at, &effect); break;
    case kDragLeave: target->DragLeave(); effect = DROPEFFECT_NONE; break;
    case kDragDrop: target->Drop(data, keys, at, &effect); break;
  }
  return effect;
}

// A drag that enters the window at from, moves to `to` and leaves it without a drop.
void DragAcross(HWND window, IDataObject* data, POINT from, POINT to) {
  DeliverDrag(window, kDragEnter, data, from, 0);
  DeliverDrag(window, kDragOver, data, from, 0);
  DeliverDrag(window, kDragOver, data, to, 0);
  DeliverDrag(window, kDragLeave, data, to, 0);
}

// Notes dropped from elsewhere (here the clipboard's copy of 62 and 64) land with their first
// note in the row and at the snapped time under the pointer, the others around it by as many
// semitones (held at 127) and ticks; the new notes alone are then selected, in one "Copy" step.
TEST_F(PianoRoll, DroppedNotesLandUnderThePointerAsTheSelectionAlone) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  SelectNotes(0, {{960, 62}, {1920, 64}});
  Deliver();
  Command(frame, ID_EDIT_COPY);
  IDataObject* copied = nullptr;
  ASSERT_EQ(OleGetClipboard(&copied), S_OK);
  const std::vector<fwtest::SongNote> before = Notes(0);
  auto selected = [&] {
    std::vector<fwtest::SongNote> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
      if (m_doc->IsEventSelected(here)) out.push_back({d.time, d.bytes[0]});
    }
    return out;
  };
  const struct {
    const char* what;
    int time, pitch;  // under the pointer
    std::vector<fwtest::SongNote> added;
  } cases[] = {
      {"seven semitones up, a measure later", 5760, 69, {{5760, 69}, {6720, 71}}},
      {"down to the lowest rows", 3840, 1, {{3840, 1}, {4800, 3}}},
      {"up past the top: held at 127", 5760, 126, {{5760, 126}, {6720, 127}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectNotes(0, {{960, 62}});
    Deliver();
    // The view follows the one selected note before the wheel takes it elsewhere.
    Settle();
    // Scrolled row by row with the wheel until the row is in view; the pointer a little into
    // the time.
    const int row = (127 - c.pitch) * Facts(frame).rowHeight;
    RECT client{};
    ::GetClientRect(pane, &client);
    for (int i = 0; i < 128; ++i) {
      const int y = row - Facts(frame).originY;
      if (y >= 0 && y + Facts(frame).rowHeight <= client.bottom) break;
      ::SendMessage(PianoWnds(frame).view, WM_MOUSEWHEEL, MAKEWPARAM(0, y < 0 ? 120 : -120), 0);
    }
    Settle();
    const PianoFacts f = Facts(frame);
    ASSERT_GE(row - f.originY, 0) << "the row is in view";
    const POINT at = {m_timeToX(frame, c.time) + 2, row - f.originY + f.rowHeight / 2};
    const int undo = m_doc->GetUndoIndex();
    DeliverDrag(pane, kDragEnter, copied, at, 0);
    EXPECT_EQ(DeliverDrag(pane, kDragOver, copied, at, 0), DWORD{DROPEFFECT_COPY});
    DeliverDrag(pane, kDragDrop, copied, at, 0);
    Deliver();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), "Copy");
    std::vector<fwtest::SongNote> now;
    for (const fwtest::SongNote& n : Notes(0))
      if (std::find(before.begin(), before.end(), n) == before.end()) now.push_back(n);
    EXPECT_EQ(now, c.added);
    EXPECT_EQ(selected(), c.added) << "the old selection is cleared";
    ASSERT_TRUE(m_doc->Undo());
    Deliver();
    EXPECT_EQ(Notes(0), before);
  }
  copied->Release();
}

// A drag over the pane outlines each note where the pointer would put it, the note the data was
// grabbed by under the pointer: a note that would start before the song's start has no outline,
// and left of the edited block's start the outlines stay under the pointer. The drop puts what
// lies before the block's start at its start.
TEST_F(PianoRoll, ADragOutlinesEachNoteWhereThePointerPutsIt) {
  const POSITION later = LaterBlock();
  ASSERT_NE(later, nullptr);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  // 57 and, 1920 later, 59, each 240 long, grabbed by 59.
  IDataObject* dragged = ClipboardData({NoteRecord(0, 57, 100, 64, 240), NoteRecord(1920, 59, 100, 64, 240)}, 1920, 59);
  ASSERT_NE(dragged, nullptr);
  using Place = std::pair<int, int>;  // (song time, pitch)
  const struct {
    const char* what;
    size_t track;
    POSITION block;
    int at;  // the time under the pointer, on 59's row
    std::vector<Place> outlined, bare;
    std::vector<fwtest::SongNote> landed;  // block times
  } cases[] = {
      {"near the song's start", 0, m_blocks[0], 960, {{960, 59}}, {{0, 57}}, {{0, 57}, {960, 59}}},
      {"left of a later block's start", 1, later, kBlockEnd - 960, {{kBlockEnd - 2880, 57}, {kBlockEnd - 960, 59}},
       {{kBlockEnd, 57}, {kBlockEnd, 59}}, {{0, 57}, {0, 59}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(EditBlock(frame, c.block));
    if (c.block == later) {
      ASSERT_TRUE(ScrollRightTo(frame, kBlockEnd + 960));
      ASSERT_LT(Facts(frame).originX * Facts(frame).zoomX, kBlockEnd - 2880) << "the outlines' times in view";
    }
    ::InvalidateRect(w.notePane, nullptr, FALSE);
    Settle();
    const PianoFacts f = Facts(frame);
    const CWindowImage before = AfxGrabWindow(w.notePane);
    ASSERT_FALSE(before.IsNull());
    const POINT at = {m_timeToX(frame, c.at) + 1, (127 - 59) * f.rowHeight - f.originY + f.rowHeight / 2};
    ASSERT_GT(at.y, 0) << "the rows in view";
    DeliverDrag(w.notePane, kDragEnter, dragged, at, 0);
    DeliverDrag(w.notePane, kDragOver, dragged, at, 0);
    const CWindowImage during = AfxGrabWindow(w.notePane);
    ASSERT_FALSE(during.IsNull());
    // The pixels an outline of a note there changes.
    auto changed = [&](const Place& p) {
      const int top = (127 - p.second) * f.rowHeight - f.originY;
      int n = 0;
      for (int x = std::max(0, m_timeToX(frame, p.first)); x <= m_timeToX(frame, p.first + 240); ++x)
        for (int y = top; y < top + f.rowHeight; ++y) {
          const int px = static_cast<int>(x * during.scale), py = static_cast<int>(y * during.scale);
          n += during.Pixel(px, py) != before.Pixel(px, py);
        }
      return n;
    };
    for (const Place& p : c.outlined) EXPECT_GT(changed(p), f.rowHeight) << "an outline at " << p.first << " on " << p.second;
    for (const Place& p : c.bare) EXPECT_EQ(changed(p), 0) << "no outline at " << p.first << " on " << p.second;
    DeliverDrag(w.notePane, kDragDrop, dragged, at, 0);
    Deliver();
    EXPECT_EQ(SelectedNotes(c.track, c.block), c.landed);
  }
  dragged->Release();
}

// With the arrow, a double click on a note of the edited block opens the event list (the host
// opens it by its class) with that note alone selected; one on a note of another shown block
// makes that block the edited one.
TEST_F(PianoRoll, ADoubleClickOpensTheListOnTheNoteOrEditsTheBlockClicked) {
  ASSERT_EQ(std::system((fwtest::BinDir() + "/zepregsvr -s " + fwtest::BinDir() + "/List.so").c_str()), 0);
  SetPluginRegistry(nullptr);
  delete m_registry;
  m_registry = new CPluginEnumrater;
  SetPluginRegistry(m_registry);
  m_doc->SelectBlock(m_tracks[0], m_blocks[0]);
  m_doc->SelectBlock(m_tracks[1], m_blocks[1]);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Facts(frame).shownLists, 2);
  int current = -1;
  m_pianoBlocks(frame, -1, &current);
  const HWND pane = PianoWnds(frame).notePane;
  const int instances = static_cast<int>(Song().Instances().GetCount());
  POINT on = At(frame, 960 + 120, 62);
  ::SendMessage(pane, WM_LBUTTONDBLCLK, 0, MAKELPARAM(on.x, on.y));
  Settle();
  ASSERT_EQ(static_cast<int>(Song().Instances().GetCount()), instances + 1) << "a window opened";
  EXPECT_EQ(Song().Instances().GetTail()->m_info.clsid.CompareNoCase(kListClsidText), 0) << "the event list";
  std::vector<fwtest::SongNote> selected;
  for (size_t track : {size_t{0}, size_t{1}}) {
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[track], m_blocks[track]);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[track], m_blocks[track], &p, &d, FALSE)) break;
      if (m_doc->IsEventSelected(here)) selected.push_back({d.time, d.bytes[0]});
    }
  }
  EXPECT_EQ(selected, (std::vector<fwtest::SongNote>{{960, 62}}));
  // The second track's 48 from 0, in the other shown block.
  on = At(frame, 120, 48);
  ::SendMessage(pane, WM_LBUTTONDBLCLK, 0, MAKELPARAM(on.x, on.y));
  Settle();
  int now = -1;
  m_pianoBlocks(frame, -1, &now);
  EXPECT_NE(now, current) << "the other block is edited";
  EXPECT_EQ(Facts(frame).currentNotes, 1);
  EXPECT_EQ(static_cast<int>(Song().Instances().GetCount()), instances + 1) << "no other window";
}

// Edit > Paste puts the clipboard's notes at the step cursor, as the selection alone.
TEST_F(PianoRoll, PasteGoesToTheCursorAsTheSelectionAlone) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  SelectNotes(0, {{960, 62}, {1920, 64}});
  Deliver();
  Command(frame, ID_EDIT_COPY);
  m_edit(frame, kPianoCaret, 7680 | 60 << 24);
  const int undo = m_doc->GetUndoIndex();
  Command(frame, ID_EDIT_PASTE);
  Deliver();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::vector<fwtest::SongNote> selected;
  POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
  SongEventData d;
  while (p) {
    const POSITION here = p;
    if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
    if (m_doc->IsEventSelected(here)) selected.push_back({d.time, d.bytes[0]});
  }
  EXPECT_EQ(selected, (std::vector<fwtest::SongNote>{{7680, 62}, {8640, 64}}));
}

// Data holding conductor-track events beside the notes: a paste puts both at the cursor in its
// one step, the conductor's on the conductor track.
TEST_F(PianoRoll, APasteTakesTheConductorTracksPartToTheConductorTrack) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  IStorage* root = CreateMemoryStorage();
  ASSERT_NE(root, nullptr);
  CEventTransform notes(nullptr);
  CCondTrackTransform marks(nullptr);
  tagMPEVENT note{};
  note.kind = MPEVENT_NOTE;
  note.duration = 240;
  note.bytes[0] = 70;
  note.bytes[1] = 90;
  BYTE text[] = {0x06, 'V'};
  tagMPEVENT mark{};
  mark.kind = MPEVENT_META;
  mark.length = sizeof text;
  mark.data = text;
  for (auto [transform, record] : {std::pair{&notes, note}, std::pair<CEventTransform*, tagMPEVENT>{&marks, mark}}) {
    AddRecord(*transform, record);
    ASSERT_TRUE(transform->WriteToStorage(root, 0));
  }
  CClipFormat format;
  COleDataSource* source = format.CreateDataSource(root);
  ASSERT_NE(source, nullptr);
  source->SetClipboard();
  m_edit(frame, kPianoCaret, 7680 | 60 << 24);
  const int undo = m_doc->GetUndoIndex();
  Command(frame, ID_EDIT_PASTE);
  Deliver();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(SelectedNotes(0), (std::vector<fwtest::SongNote>{{7680, 70}}));
  const POSITION conductor = m_doc->GetConductorTrack();
  std::vector<std::pair<int, std::string>> marked;
  for (POSITION b = m_doc->GetFirstBlockPosition(conductor); b;) {
    const POSITION block = b;
    BlockData bd;
    if (!m_doc->GetNextBlockData(conductor, &b, &bd)) break;
    POSITION p = m_doc->GetFirstEventPosition(conductor, block);
    SongEventData d;
    while (p)
      if (m_doc->GetNextEvent(conductor, block, &p, &d, FALSE) && d.kind == MPEVENT_META && d.size == sizeof text)
        marked.emplace_back(d.time, std::string(reinterpret_cast<const char*>(d.data), d.size));
  }
  EXPECT_EQ(marked, (std::vector<std::pair<int, std::string>>{{7680, "\x06V"}}));
}

// A paste with the cursor before the edited block's start: each note goes where the cursor puts
// it, and those that would lie before the block's start go in at its start.
TEST_F(PianoRoll, APasteBeforeTheBlocksStartPutsWhatFallsBeforeItAtItsStart) {
  const POSITION later = LaterBlock();
  ASSERT_NE(later, nullptr);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  SelectNotes(0, {{960, 62}, {1920, 64}});
  Deliver();
  Command(frame, ID_EDIT_COPY);
  ASSERT_TRUE(EditBlock(frame, later));
  const struct {
    const char* what;
    int cursor;
    std::vector<fwtest::SongNote> pasted;  // block times
  } cases[] = {
      {"inside the block", kBlockEnd + 480, {{480, 62}, {1440, 64}}},
      {"half a note before it", kBlockEnd - 480, {{0, 62}, {480, 64}}},
      {"before the whole copy", kBlockEnd - 1920, {{0, 62}, {0, 64}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_edit(frame, kPianoCaret, c.cursor | 60 << 24);
    const int undo = m_doc->GetUndoIndex();
    Command(frame, ID_EDIT_PASTE);
    Deliver();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(SelectedNotes(1, later), c.pasted);
    ASSERT_TRUE(m_doc->Undo());
    Deliver();
  }
}

// The steps of a copying drop and of a paste are named in the interface's language.
TEST_F(PianoRoll, TheClipboardsStepsAreNamedInTheInterfacesLanguage) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  SelectNotes(0, {{960, 62}});
  Deliver();
  Command(frame, ID_EDIT_COPY);
  IDataObject* copied = nullptr;
  ASSERT_EQ(OleGetClipboard(&copied), S_OK);
  const LANGID language = AfxGetUILanguage();
  const struct {
    LANGID language;
    const char *copy, *paste;
  } cases[] = {
      {1033, "Copy", "Paste"},
      // In the Japanese code page.
      {1041, "\x83\x52\x83\x73\x81\x5B", "\x93\x5C\x82\xE8\x95\x74\x82\xAF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    AfxSetUILanguage(c.language);
    const POINT at = At(frame, 3840, 62);
    DeliverDrag(pane, kDragEnter, copied, at, 0);
    DeliverDrag(pane, kDragOver, copied, at, 0);
    DeliverDrag(pane, kDragDrop, copied, at, 0);
    Deliver();
    EXPECT_EQ(UndoName(), c.copy);
    m_edit(frame, kPianoCaret, 5760 | 60 << 24);
    Command(frame, ID_EDIT_PASTE);
    Deliver();
    EXPECT_EQ(UndoName(), c.paste);
  }
  AfxSetUILanguage(language);
  copied->Release();
}

TEST_F(PianoRoll, GlueAndJoinEndAtTheLatestEnd) {
  // Beside the second track's note 48 at 0 (480 long): a short one inside it and a later one.
  ASSERT_TRUE(m_doc->BeginUndo("setup"));
  for (const auto& [time, length] : {std::pair{120, 120}, std::pair{2880, 480}}) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_NOTE;
    d.time = time;
    d.bytes[0] = 48;
    d.bytes[1] = 100;
    d.value = length;
    ASSERT_NE(m_doc->InsertEvent(m_tracks[1], m_blocks[1], &d, FALSE, 0), nullptr);
  }
  m_doc->EndUndo(TRUE);
  struct Case {
    const char* what;
    int op;
    std::vector<fwtest::SongNote> selected;
    std::vector<std::pair<int, int>> want;  // (time, length) of the pitch 48 notes
    const char* undo;
  };
  const Case cases[] = {
      {"glue of a note and the one inside it", kPianoGlue, {{0, 48}, {120, 48}}, {{0, 480}, {2880, 480}}, "Connect Event"},
      {"join the last note with its previous", kPianoJoinPrevious, {{2880, 48}}, {{0, 480}, {120, 3240}}, "Change Event"},
      {"join the first note with the one inside it", kPianoJoinNext, {{0, 48}}, {{0, 480}, {2880, 480}}, "Change Event"},
  };
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const std::vector<POSITION> blocks = MidiBlocks();
  const int index = static_cast<int>(std::find(blocks.begin(), blocks.end(), m_blocks[1]) - blocks.begin());
  m_pianoBlocks(frame, index, nullptr);
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_doc->ClearEventSelection() || true);
    SelectNotes(1, c.selected);
    Deliver();
    Settle();
    const int undo = m_doc->GetUndoIndex();
    m_edit(frame, c.op, 0);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), c.undo);
    std::vector<std::pair<int, int>> got;
    for (const Event& e : Events(1))
      if (e.kind == static_cast<int>(MPEVENT_NOTE) && e.pitch == 48) got.emplace_back(e.time, e.length);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want);
    ASSERT_TRUE(m_doc->Undo());
    Deliver();
    Settle();
  }
}

// Steps run inside a drag's own message loop, which dispatches the posted messages that are no
// mouse input: a test moves the pointer (the drag follows the real one) or looks at a held key
// while the button is down.
constexpr UINT WM_DRAG_STEP = WM_USER + 301;
class DragSteps : public CWnd {
 public:
  DragSteps() { CreateEx(0, nullptr, "drag steps", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr); }
  ~DragSteps() override { DestroyWindow(); }
  void Post(std::function<void()> step) {
    m_steps.push_back(std::move(step));
    ::PostMessage(m_hWnd, WM_DRAG_STEP, m_steps.size() - 1, 0);
  }
  afx_msg LRESULT OnStep(WPARAM i, LPARAM) {
    m_steps[i]();
    return 0;
  }
  std::deque<std::function<void()>> m_steps;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DragSteps, CWnd)
  ON_MESSAGE(WM_DRAG_STEP, &DragSteps::OnStep)
END_MESSAGE_MAP()

// The pointer onto a point of a window's client area.
void PointerTo(HWND window, POINT p) {
  ::ClientToScreen(window, &p);
  ::SetCursorPos(p.x, p.y);
}

TEST_F(PianoRoll, TheKeyboardSelectsThePitchRangeDraggedOver) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  const POINT high = At(frame, 0, 64), low = At(frame, 0, 61);
  // Pressed on 64, dragged to 61 and released there.
  PointerTo(w.keyPane, {5, low.y});
  for (int i = 0; i < 2; ++i) ::PostMessage(w.keyPane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, low.y));
  ::PostMessage(w.keyPane, WM_LBUTTONUP, 0, MAKELPARAM(5, low.y));
  ::SendMessage(w.keyPane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, high.y));
  int selected = 0;
  POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
  SongEventData d;
  while (p) {
    const POSITION here = p;
    if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
    if (m_doc->IsEventSelected(here)) {
      ++selected;
      EXPECT_TRUE(d.bytes[0] >= 61 && d.bytes[0] <= 64) << int(d.bytes[0]);
    }
  }
  EXPECT_EQ(selected, 2) << "62 and 64 of 60, 62, 64, 66";
}

// A band over the ruler's times takes every pitch, shown or not, and the block's other events
// from its start on: a note still sounding at the start is in, a controller before it is not.
TEST_F(PianoRoll, ATimeBandSelectsEveryPitchAndTheOtherEventsFromItsStart) {
  ASSERT_TRUE(m_doc->BeginUndo("events"));
  InsertNote(0, 1000, 10);
  InsertNote(0, 1800, 120);
  InsertNote(0, 700, 100, 200);
  for (const int time : {500, 1000, 1920}) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_CONTROL;
    d.time = time;
    d.bytes[0] = 7;
    d.bytes[1] = 90;
    ASSERT_NE(m_doc->InsertEvent(m_tracks[0], m_blocks[0], &d, FALSE, 0), nullptr);
  }
  m_doc->EndUndo(TRUE);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  // From 960 to 1920, as the ruler sends a drag over it.
  const int from = m_timeToX(frame, 960) + 1, to = m_timeToX(frame, 1920) + 1;
  ::SendMessage(w.view, WM_VIEW_INVALIDATERANGE, 0, MAKELONG(from, 0));
  ::SendMessage(w.view, WM_VIEW_INVALIDATERANGE, 1, MAKELONG(to, 0));
  ::SendMessage(w.view, WM_VIEW_INVALIDATERANGE, 2, MAKELONG(to, 0));
  Settle();
  std::vector<std::pair<int, int>> selected;  // time, kind
  POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
  SongEventData d;
  while (p) {
    const POSITION here = p;
    if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
    if (m_doc->IsEventSelected(here)) selected.emplace_back(d.time, static_cast<int>(d.kind));
  }
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{960, MPEVENT_NOTE},
                                                        {1000, MPEVENT_NOTE},
                                                        {1000, MPEVENT_CONTROL},
                                                        {1800, MPEVENT_NOTE}}))
      << "the notes at 960, 1000 (pitch 10) and 1800 (pitch 120) and the controller at 1000; not the "
         "note ending at 900, the controller at 500 nor the note and the controller at 1920";
}

// The keys come from the octave picture, stretched to the row height and scrolled with the
// notes; the C keys are named in the label colour; rows of four pixels or fewer show a line at
// every C instead.
// Past an edge the pane scrolls a step each tick of a rubber band's tracking, and a drag of
// notes over it near an edge scrolls it too, but not before the pointer leaves where it entered.
TEST_F(PianoRoll, ARubberBandOrANoteDragNearAnEdgeScrollsThePane) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  RECT client{};
  ::GetClientRect(w.notePane, &client);
  const PianoFacts f = Facts(frame);
  // The arrow pressed on empty ground, then the pointer past the right and the bottom edges
  // for a few of the tracker's 100 ms ticks until the button comes up.
  const POINT start = At(frame, 5760, 40), past = {client.right + 20, client.bottom + 20};
  PointerTo(w.notePane, start);
  ::PostMessage(w.notePane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x, start.y));
  DragSteps steps;
  steps.Post([&] { PointerTo(w.notePane, past); });
  ::PostMessage(w.notePane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(past.x, past.y));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(650));
    ::PostMessage(w.notePane, WM_LBUTTONUP, 0, MAKELPARAM(past.x, past.y));
  });
  ::SendMessage(w.notePane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
  release.join();
  const PianoFacts banded = Facts(frame);
  EXPECT_GE(banded.originX - f.originX, 2 * 20) << "right by a step a tick";
  EXPECT_GE(banded.originY - f.originY, 2 * f.rowHeight) << "down by a row a tick";

  SelectNotes(0, {{960, 62}});
  Deliver();
  Command(frame, ID_EDIT_COPY);
  IDataObject* copied = nullptr;
  ASSERT_EQ(OleGetClipboard(&copied), S_OK);
  const POINT nearLeft = {3, client.bottom / 2}, nearTop = {client.right / 2, 3};
  DeliverDrag(w.notePane, kDragEnter, copied, nearLeft, 0);
  DeliverDrag(w.notePane, kDragOver, copied, nearLeft, 0);
  EXPECT_EQ(Facts(frame).originX, banded.originX) << "still where the drag entered";
  DeliverDrag(w.notePane, kDragOver, copied, {nearLeft.x + 1, nearLeft.y}, 0);
  EXPECT_EQ(Facts(frame).originX, banded.originX - 20) << "a step left";
  DeliverDrag(w.notePane, kDragOver, copied, nearTop, 0);
  EXPECT_EQ(Facts(frame).originY, banded.originY - f.rowHeight) << "a row up";
  DeliverDrag(w.notePane, kDragOver, copied, {client.right / 2, client.bottom / 2}, 0);
  EXPECT_EQ(Facts(frame).originX, banded.originX - 20) << "no scrolling inside";
  DeliverDrag(w.notePane, kDragLeave, copied, {0, 0}, 0);
  copied->Release();
}

TEST_F(PianoRoll, TheKeyboardDrawsItsOctavesAndNamesTheCs) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND keys = PianoWnds(frame).keyPane;
  auto rowY = [&](int pitch) {
    const PianoFacts f = Facts(frame);
    return (127 - pitch) * f.rowHeight - f.originY + f.rowHeight / 2;
  };
  auto labelled = [](const CWindowImage& img, int y0, int y1) {
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
      for (int x = 94; x < std::min(img.width, 120); ++x) {
        const uint32_t p = img.Pixel(x, y) & 0xFFFFFF;
        // The label colour (bluer than the keys' greys), or its blend with the key where smoothed.
        if (((p >> 16) & 0xFF) < 230 && static_cast<int>(p & 0xFF) - static_cast<int>((p >> 16) & 0xFF) >= 8) return true;
      }
    return false;
  };
  for (const int zoomY : {6, 12}) {
    SCOPED_TRACE(zoomY);
    while (Facts(frame).zoomY < zoomY) Command(frame, ID_ZOOM_V_IN);
    Settle();
    const PianoFacts f = Facts(frame);
    ASSERT_EQ(f.zoomY, zoomY);
    const CWindowImage img = AfxGrabWindow(keys);
    ASSERT_FALSE(img.IsNull());
    const int h = f.rowHeight;
    for (const int pitch : {61, 63, 66}) {
      const int y = rowY(pitch);
      if (y < 0 || y >= img.height) continue;
      EXPECT_LT(img.Pixel(20, y) & 0xFF, 80) << "black key " << pitch;
      EXPECT_EQ(img.Pixel(100, y) & 0xFFFFFF, 0xFAFAFAu) << "white key beside the black key " << pitch;
    }
    for (const int pitch : {60, 62, 65}) {
      const int y = rowY(pitch);
      if (y >= 0 && y < img.height) {
        EXPECT_EQ(img.Pixel(20, y) & 0xFFFFFF, 0xFFFFFFu) << "white key " << pitch;
      }
    }
    // C3 (middle C as C3) at the row of pitch 60, one row higher on rows under ten pixels.
    const int top = (h > 9 ? 67 : 66) * h - f.originY;
    EXPECT_TRUE(labelled(img, top, top + h + 2)) << "a label at middle C";
    EXPECT_FALSE(labelled(img, top + 3 * h, top + 5 * h)) << "no label between the Cs";
  }
}

TEST_F(PianoRoll, TheSongFileKeepsTheBlockListAndItsChoice) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const int count = m_pianoBlocks(frame, 1, nullptr);
  ASSERT_GE(count, 2);
  const std::string path = ::testing::TempDir() + "/piano-roll.amq";
  SongFileState saved;
  ASSERT_TRUE(SaveAsType(*m_doc, path.c_str(), FILETYPE_SONG, saved));
  delete m_doc;
  m_doc = new CBrevanoDoc;
  m_doc->SetMainWindow(&m_window);
  m_window.SetDocument(m_doc);
  SongFileState loaded;
  ASSERT_TRUE(LoadSongFile(*m_doc, path.c_str(), &loaded));
  ASSERT_EQ(Song().Instances().GetCount(), 1);
  const POSITION pos = Song().Instances().GetHeadPosition();
  ASSERT_TRUE(Song().ShowPlugin(pos));
  const HWND again = Song().Instances().GetAt(pos)->m_info.window;
  ASSERT_NE(again, nullptr);
  int current = -1;
  EXPECT_EQ(m_pianoBlocks(again, -1, &current), count);
  EXPECT_EQ(current, 1) << "the entry shown when the song was saved";
}

// Runs `step` once the modal note property sheet is up, with the sheet's window; Cancel follows
// (nothing when OK already ended the sheet).
constexpr UINT WM_SHEET_STEP = WM_USER + 300;
class SheetDriver : public CWnd {
 public:
  std::function<void(HWND)> step;
  HWND sheet = nullptr;
  afx_msg LRESULT OnStep(WPARAM, LPARAM) {
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          CString text;
          CWnd::FromHandle(w)->GetWindowText(text);
          if (text != "Note Property" || !::IsWindowVisible(w)) return TRUE;
          *reinterpret_cast<HWND*>(p) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&sheet));
    if (!sheet) return 0;
    step(sheet);
    if (::IsWindow(sheet)) ::SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SheetDriver, CWnd)
  ON_MESSAGE(WM_SHEET_STEP, &SheetDriver::OnStep)
END_MESSAGE_MAP()

void SetField(HWND sheet, int id, const char* text) {
  const HWND control = FindControl(sheet, id);
  ASSERT_NE(control, nullptr) << id;
  ::SetWindowText(control, text);
}
void PressOk(HWND sheet) { ::SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

class NoteProperties : public PianoRoll {
 protected:
  // Opens the sheet on the selected note at 960 (pitch 62) of the first block and runs step.
  bool RunSheet(HWND frame, const std::function<void(HWND)>& step) {
    SheetDriver driver;
    driver.step = step;
    driver.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    driver.PostMessage(WM_SHEET_STEP);
    Command(frame, ID_NOTE_PROPERTIES);
    driver.DestroyWindow();
    return driver.sheet != nullptr;
  }
  SongEventData NoteAt(int time) {
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE))
      if (d.kind == MPEVENT_NOTE && d.time == time) return d;
    InitSongEventData(&d);
    d.time = -1;
    return d;
  }
};

TEST_F(NoteProperties, OkWritesTheEntryInOneStepAndARefusalKeepsThePageOpen) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  SelectNotes(0, {{960, 62}});
  Settle();
  const struct {
    const char* what;
    std::vector<std::pair<int, const char*>> fields;
    bool holdRead;  // a read bracket of this thread is open when OK is pressed: the edit is refused
    bool closes;
    int time, channel, velocity, release, gate;
  } cases[] = {
      {"every field written", {{13025, "120"}, {13031, "3"}, {13033, "90"}, {13035, "40"}, {13029, "0:720"}}, false, true,
       1080, 2, 90, 40, 720},
      {"a gate of 0 is stored as 1", {{13029, "0:000"}}, false, true, 1080, 2, 90, 40, 1},
      {"channel 17 is refused", {{13031, "17"}}, false, false, 1080, 2, 90, 40, 1},
      {"velocity 0 is refused", {{13033, "0"}}, false, false, 1080, 2, 90, 40, 1},
      {"a refused edit keeps the entry", {{13033, "64"}, {13029, "2:000"}}, true, false, 1080, 2, 90, 40, 1},
  };
  int time = 960;
  for (const auto& c : cases) {
    g_boxes.clear();
    AfxSetMessageBoxHook(&RecordBox);
    const int undo = m_doc->GetUndoIndex();
    EXPECT_TRUE(RunSheet(frame, [&](HWND sheet) {
      for (const auto& [id, text] : c.fields) SetField(sheet, id, text);
      if (c.holdRead) Song().EventList()->BeginEdit(0, nullptr);
      PressOk(sheet);
      if (c.holdRead) Song().EventList()->EndEdit(TRUE);
    })) << c.what;
    AfxSetMessageBoxHook(nullptr);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + (c.closes ? 1 : 0)) << c.what;
    if (c.closes) {
      EXPECT_EQ(UndoName(), "Change Event") << c.what;
      EXPECT_TRUE(g_boxes.empty()) << c.what;
      time = c.time;
    } else {
      EXPECT_EQ(g_boxes.size(), 1u) << c.what << ": the refusal is said";
    }
    if (c.holdRead && !g_boxes.empty()) {
      EXPECT_EQ(g_boxes[0], "Piano Roll: The note was not changed: the song refused the edit") << c.what;
    }
    const SongEventData d = NoteAt(time);
    ASSERT_EQ(d.time, c.time) << c.what;
    EXPECT_EQ(d.bytes[0], 62) << c.what;
    EXPECT_EQ(d.channel, static_cast<DWORD>(c.channel)) << c.what;
    EXPECT_EQ(d.bytes[1], c.velocity) << c.what;
    EXPECT_EQ(d.bytes[2], c.release) << c.what;
    EXPECT_EQ(d.value, c.gate) << c.what;
  }
  // The page a refused edit left open still holds the entry: the next OK writes it.
  const int undo = m_doc->GetUndoIndex();
  AfxSetMessageBoxHook(&RecordBox);
  RunSheet(frame, [&](HWND sheet) {
    SetField(sheet, 13033, "64");
    Song().EventList()->BeginEdit(0, nullptr);
    PressOk(sheet);
    Song().EventList()->EndEdit(TRUE);
    EXPECT_EQ(NoteAt(1080).bytes[1], 90) << "nothing written while refused";
    PressOk(sheet);
  });
  AfxSetMessageBoxHook(nullptr);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(NoteAt(1080).bytes[1], 64);
}

TEST_F(NoteProperties, ANoteDeletedWhileThePageIsOpenIsSaidNotWritten) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  SelectNotes(0, {{960, 62}});
  Settle();
  g_boxes.clear();
  AfxSetMessageBoxHook(&RecordBox);
  RunSheet(frame, [&](HWND sheet) {
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    for (POSITION here = p; p && m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE); here = p)
      if (d.time == 960) {
        ASSERT_TRUE(m_doc->BeginUndo("gone"));
        m_doc->DeleteEvent(m_tracks[0], m_blocks[0], here, FALSE);
        m_doc->EndUndo(TRUE);
        break;
      }
    SetField(sheet, 13033, "64");
    PressOk(sheet);
  });
  AfxSetMessageBoxHook(nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Piano Roll: The note was not changed: the song refused the edit");
  for (const Event& e : Events(0)) EXPECT_NE(e.time, 960);
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

class PianoPalette : public PianoRoll {
 protected:
  struct Velocity {
    int time, velocity, length, pitch;
  };
  std::vector<Velocity> NoteValues(size_t track) {
    std::vector<Velocity> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[track], m_blocks[track]);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[track], m_blocks[track], &p, &d, FALSE))
      if (d.kind == MPEVENT_NOTE) out.push_back({d.time, d.bytes[1], d.value, d.bytes[0]});
    return out;
  }
  void Close() {
    Song().ClosePlugin(m_instances.back());
    m_instances.pop_back();
    Settle();
  }
};

TEST_F(PianoPalette, OpensWithTheStoredPaletteAndKeepsItOverAReopen) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, DWORD>> stored;
    int note, dotted, tuplet, gate, dynamics, velocity, floating;
  };
  const Case cases[] = {
      {"first start: a quarter at f 88, gate 100, docked", {}, 2, 0, 255, 100, 5, 88, 0},
      {"stored values",
       {{"NP Note", 3}, {"NP Dot", 1}, {"NP Tuplet", 255}, {"NP Gate", 80}, {"NP Velo", 2}, {"NP Velo Value", 40}},
       3, 1, 255, 80, 2, 40, 0},
      {"floating", {{"NP Floating", 1}, {"NP Float x", 100}, {"NP Float y", 120}}, 2, 0, 255, 100, 5, 88, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSettings();
    for (const auto& [name, value] : c.stored) WriteSetting(name, value);
    const HWND frame = OpenShown();
    ASSERT_NE(frame, nullptr);
    const PianoFacts f = Facts(frame);
    EXPECT_EQ(f.paletteNote, c.note);
    EXPECT_EQ(f.paletteDotted, c.dotted);
    EXPECT_EQ(f.paletteTuplet, c.tuplet);
    EXPECT_EQ(f.paletteGate, c.gate);
    EXPECT_EQ(f.paletteDynamics, c.dynamics);
    EXPECT_EQ(f.paletteVelocity, c.velocity);
    EXPECT_EQ(f.paletteFloating, c.floating);
    EXPECT_EQ(f.paletteShown, 1);
    // A sixteenth chosen, closed and opened again: still a sixteenth.
    Command(frame, ID_PALETTE_WHOLE + 8);
    Close();
    const HWND again = OpenShown();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Facts(again).paletteNote, 4);
    EXPECT_EQ(Facts(again).paletteGate, c.gate);
    Close();
  }
}

TEST_F(PianoPalette, AFloatingPaletteStoredBeyondTheWorkAreaOpensInsideIt) {
  CRect work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  WriteSetting("NP Floating", 1);
  WriteSetting("NP Float x", static_cast<DWORD>(work.right + 300));
  WriteSetting("NP Float y", static_cast<DWORD>(work.bottom + 300));
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoFacts f = Facts(frame);
  EXPECT_EQ(f.paletteFloating, 1);
  EXPECT_EQ(f.paletteX, work.right - 20);
  EXPECT_EQ(f.paletteY, work.bottom - 20);
  // View > Note Palette hides and shows it.
  Command(frame, ID_PALETTE_BAR);
  EXPECT_EQ(Facts(frame).paletteShown, 0);
  Command(frame, ID_PALETTE_BAR);
  EXPECT_EQ(Facts(frame).paletteShown, 1);
}

TEST_F(PianoPalette, CommandsChangeTheSelectedNotesInOneStepAndReachTheOtherWindow) {
  WriteSetting("NP Gate", 50);
  const HWND first = OpenShown();
  ASSERT_NE(first, nullptr);
  const HWND second = OpenShown();
  ASSERT_NE(second, nullptr);
  SelectNotes(0, {{0, 60}, {960, 62}});
  Deliver();
  Settle();
  const struct {
    const char* what;
    UINT command;
    int length, velocity;  // of the two selected notes; -1 unchanged
    int note, dotted, tuplet, dynamics;
  } steps[] = {
      // At 960 ticks a quarter: a dotted quarter at half gate is 720 ticks.
      {"dotted quarter", ID_PALETTE_WHOLE + 3, 720, -1, 2, 1, 255, 5},
      {"quarter triplet", ID_PALETTE_TRIPLET, 320, -1, 2, 0, 0, 5},
      {"fff", ID_PALETTE_FFF, -1, 127, 2, 0, 0, 7},
      {"ppp", ID_PALETTE_PPP, -1, 16, 2, 0, 0, 0},
      {"half note", ID_PALETTE_WHOLE + 2, 960, -1, 1, 0, 255, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const std::vector<Velocity> before = NoteValues(0);
    const int undo = m_doc->GetUndoIndex();
    Command(first, step.command);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), "Change Event");
    const std::vector<Velocity> after = NoteValues(0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      const bool selected = after[i].time == 0 || after[i].time == 960;
      EXPECT_EQ(after[i].length, selected && step.length >= 0 ? step.length : before[i].length) << after[i].time;
      EXPECT_EQ(after[i].velocity, selected && step.velocity >= 0 ? step.velocity : before[i].velocity) << after[i].time;
    }
    Deliver();
    Settle();
    for (HWND frame : {first, second}) {
      const PianoFacts f = Facts(frame);
      EXPECT_EQ(f.paletteNote, step.note);
      EXPECT_EQ(f.paletteDotted, step.dotted);
      EXPECT_EQ(f.paletteTuplet, step.tuplet);
      EXPECT_EQ(f.paletteDynamics, step.dynamics);
      EXPECT_EQ(f.paletteGate, 50);
    }
  }
}

TEST_F(PianoPalette, ANotificationOfAnotherWindowSetsThePaletteAndThePencilUsesIt) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  // fff at 127, an eighth at gate 100: bytes 36, 37 dot and tuplet; 40-43 note, gate, step, value.
  tagMPNOTIFY record{};
  record.kind = MPNOTIFY_NOTEPALETTE;
  record.code = 255u << 8;
  record.value = 127u << 24 | 7u << 16 | 100u << 8 | 3u;
  Song().FireNotify(&record);
  Deliver();
  Settle();
  const PianoFacts f = Facts(frame);
  EXPECT_EQ(f.paletteDynamics, 7);
  EXPECT_EQ(f.paletteVelocity, 127);
  EXPECT_EQ(f.paletteNote, 3);
  Command(frame, ID_TOOL_PENCIL);
  Click(PianoWnds(frame).notePane, At(frame, 1920, 70));
  bool found = false;
  for (const Velocity& v : NoteValues(0))
    if (v.time == 1920 && v.pitch == 70) {
      found = true;
      EXPECT_EQ(v.velocity, 127);
      EXPECT_EQ(v.length, 480) << "an eighth at 960 a quarter";
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

// The step cursor as the keys drive it: the caret, its moves, the notes entered and moved at it
// and the song position set from it. The song has 960 ticks a quarter; the grid is a quarter.
class PianoCursor : public PianoPalette {
 protected:
  void Caret(HWND frame, int time, int pitch) { m_edit(frame, kPianoCaret, time | pitch << 24); }
  std::vector<fwtest::SongNote> NotesOf(size_t track) { return Notes(track); }
};

TEST_F(PianoCursor, TheCaretIsOneRowHighAndFollowsTheSettingAndTheRows) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  PianoFacts f = Facts(frame);
  EXPECT_EQ(f.cursorShown, 1) << "shown at first start";
  EXPECT_EQ(f.caretTime, 0);
  EXPECT_EQ(f.caretPitch, 60);
  EXPECT_EQ(CRect(f.caret).Width(), 10);
  EXPECT_EQ(CRect(f.caret).Height(), f.rowHeight);
  EXPECT_EQ(f.caret.top, (127 - 60) * f.rowHeight - f.originY);
  Command(frame, ID_ZOOM_V_IN);
  f = Facts(frame);
  EXPECT_EQ(CRect(f.caret).Height(), f.rowHeight) << "a row high after a vertical zoom";
  Command(frame, ID_CURSOR_SHOW);
  f = Facts(frame);
  EXPECT_EQ(f.cursorShown, 0);
  EXPECT_EQ(CRect(f.caret).Width(), 0) << "no caret";
  // Stored hidden, it opens hidden.
  Close();
  const HWND again = OpenShown();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Facts(again).cursorShown, 0);
  EXPECT_EQ(CRect(Facts(again).caret).Width(), 0);
}

// A zoom keeps what the user works on where it is on the screen: the selected note (in time the
// first, in rows the highest), else the step cursor; without either the top row stays on top.
TEST_F(PianoCursor, ZoomsKeepTheSelectedNoteOrTheCursorInPlace) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  auto screenX = [&](int ticks) { return m_timeToX(frame, ticks); };
  auto screenY = [&](int pitch) { const PianoFacts f = Facts(frame); return (127 - pitch) * f.rowHeight - f.originY; };
  {
    // 60 at the left edge counts as out of view.
    SCOPED_TRACE("in time, 60 and 62 selected: 62 keeps its x");
    SelectNotes(0, {{0, 60}, {960, 62}});
    Deliver();
    const int x = screenX(960);
    Command(frame, ID_ZOOM_H_IN);
    ASSERT_LT(Facts(frame).zoomX, 12);
    EXPECT_EQ(screenX(960), x);
    EXPECT_GT(Facts(frame).originX, 0);
    Command(frame, ID_ZOOM_H_OUT);
    EXPECT_EQ(screenX(960), x);
  }
  {
    SCOPED_TRACE("in rows, 60 and 62 selected: 62 keeps its row, to the nearest row");
    // Five rows down from the top, where keeping the top row would move it.
    for (int i = 0; i < 5; ++i) ::SendMessage(PianoWnds(frame).view, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    const int y = screenY(62);
    ASSERT_EQ(y, 5 * Facts(frame).rowHeight);
    ASSERT_GE(y, 0) << "62 in view";
    for (UINT command : {ID_ZOOM_V_IN, ID_ZOOM_V_IN, ID_ZOOM_V_OUT}) {
      Command(frame, command);
      EXPECT_LE(std::abs(screenY(62) - y), Facts(frame).rowHeight / 2) << command;
    }
  }
  {
    SCOPED_TRACE("in rows, nothing selected: the cursor keeps its row");
    m_doc->ClearEventSelection();
    Deliver();
    Caret(frame, 960, 57);
    const int y = screenY(57);
    Command(frame, ID_ZOOM_V_IN);
    EXPECT_LE(std::abs(screenY(57) - y), Facts(frame).rowHeight / 2);
  }
  {
    SCOPED_TRACE("in rows, the cursor hidden and nothing selected: the top row stays on top");
    Command(frame, ID_CURSOR_SHOW);
    ASSERT_EQ(Facts(frame).cursorShown, 0);
    const PianoFacts before = Facts(frame);
    Command(frame, ID_ZOOM_V_IN);
    const PianoFacts after = Facts(frame);
    EXPECT_EQ(after.originY, after.rowHeight * (before.originY / before.rowHeight));
  }
}

// Scrolled away from the shown cursor, the pane brings it along: the time at the left edge
// once the cursor's time is out of view, the pitch held to the rows in view.
TEST_F(PianoCursor, AScrollKeepsTheCursorInView) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  RECT client{};
  ::GetClientRect(w.notePane, &client);
  Caret(frame, 960, 60);
  auto rowTop = [&](int pitch) { const PianoFacts f = Facts(frame); return (127 - pitch) * f.rowHeight - f.originY; };
  // Down the rows until 60's row is above the pane: the cursor rides on the top row.
  for (int i = 0; i < 128 && rowTop(60) >= 0; ++i) ::SendMessage(w.view, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  PianoFacts f = Facts(frame);
  ASSERT_LT(rowTop(60), 0);
  EXPECT_EQ(f.caretPitch, 127 - f.originY / f.rowHeight) << "the top row's pitch";
  EXPECT_EQ(f.caretTime, 960) << "the time still in view";
  EXPECT_EQ(f.caret.top, rowTop(f.caretPitch));
  // Right, a step at a time by a drag of notes held near the right edge, until 960 has left
  // the pane: the cursor takes the time at the left edge.
  SelectNotes(0, {{0, 60}});
  Deliver();
  Command(frame, ID_EDIT_COPY);
  IDataObject* copied = nullptr;
  ASSERT_EQ(OleGetClipboard(&copied), S_OK);
  DeliverDrag(w.notePane, kDragEnter, copied, {client.right / 2, client.bottom / 2}, 0);
  for (int i = 0; i < 200 && m_timeToX(frame, 960) >= 0; ++i)
    DeliverDrag(w.notePane, kDragOver, copied, {client.right - 2 - i % 2, client.bottom / 2}, 0);
  DeliverDrag(w.notePane, kDragLeave, copied, {0, 0}, 0);
  copied->Release();
  f = Facts(frame);
  ASSERT_LT(m_timeToX(frame, 960), 0);
  EXPECT_EQ(m_timeToX(frame, f.caretTime), 0) << "at the left edge";
}

TEST_F(PianoCursor, MovesByRowOctaveGridStepOrToTheNearNote) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  // Notes: 60 at 0, 62 at 960, 64 at 1920, 66 at 2880.
  const struct {
    const char* what;
    int time, pitch;
    UINT command;
    int wantTime, wantPitch;
  } cases[] = {
      {"up", 0, 60, ID_CURSOR_UP, 0, 61},
      {"down", 0, 60, ID_CURSOR_DOWN, 0, 59},
      {"down from the lowest row stays", 0, 0, ID_CURSOR_DOWN, 0, 0},
      {"up from the highest row stays", 0, 127, ID_CURSOR_UP, 0, 127},
      {"an octave up from 120 stops at 127", 0, 120, ID_CURSOR_OCTAVE_UP, 0, 127},
      {"an octave down from 8 stops at 0", 0, 8, ID_CURSOR_OCTAVE_DOWN, 0, 0},
      {"an octave up", 0, 60, ID_CURSOR_OCTAVE_UP, 0, 72},
      {"left, 5 ticks after a note of the row: its start", 965, 62, ID_CURSOR_LEFT, 960, 62},
      {"left, far after it: a grid step", 2900, 62, ID_CURSOR_LEFT, 1920, 62},
      {"left at 0 stays", 0, 62, ID_CURSOR_LEFT, 0, 62},
      {"right to a note of the row nearer than a step", 500, 62, ID_CURSOR_RIGHT, 960, 62},
      {"right without a note: a grid step", 0, 70, ID_CURSOR_RIGHT, 960, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Caret(frame, c.time, c.pitch);
    Command(frame, c.command);
    const PianoFacts f = Facts(frame);
    EXPECT_EQ(f.caretTime, c.wantTime);
    EXPECT_EQ(f.caretPitch, c.wantPitch);
    EXPECT_EQ(f.caret.left, m_timeToX(frame, c.wantTime)) << "the caret went along";
  }
  // A move onto a note selects it alone.
  Caret(frame, 960, 61);
  Command(frame, ID_CURSOR_UP);
  Deliver();
  Settle();
  int selected = 0;
  POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
  SongEventData d;
  while (p) {
    const POSITION here = p;
    if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
    if (m_doc->IsEventSelected(here)) {
      ++selected;
      EXPECT_EQ(d.time, 960);
      EXPECT_EQ(d.bytes[0], 62);
    }
  }
  EXPECT_EQ(selected, 1);
}

TEST_F(PianoCursor, EntersPaletteNotesAndChordsAtTheCursor) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const struct {
    const char* what;
    std::vector<UINT> palette;  // palette commands first
    int time, pitch;
    UINT command;
    std::vector<Velocity> inserted;  // time, velocity, length, pitch
    int caretAfter;
  } cases[] = {
      {"a dotted quarter, the cursor on by one", {ID_PALETTE_WHOLE + 3}, 3840, 70, ID_INSERT_NOTE, {{3840, 88, 1440, 70}}, 3840 + 1440},
      {"a triplet eighth", {ID_PALETTE_WHOLE + 6, ID_PALETTE_TRIPLET}, 3840, 72, ID_INSERT_NOTE, {{3840, 88, 320, 72}}, 3840 + 320},
      {"at the same place", {ID_PALETTE_WHOLE + 4, ID_PALETTE_FFF}, 3840, 71, ID_INSERT_NOTE_HERE, {{3840, 127, 960, 71}}, 3840},
      {"the chord before again", {ID_PALETTE_WHOLE + 4, ID_PALETTE_PPP}, 1000, 90, ID_INSERT_SAME, {{1000, 16, 960, 62}}, 1000},
      {"the chord before again, the cursor on", {ID_PALETTE_WHOLE + 6}, 2000, 90, ID_INSERT_SAME_MOVE, {{2000, 16, 480, 64}}, 2480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (UINT command : c.palette) Command(frame, command);
    Deliver();
    Settle();
    const std::vector<Velocity> before = NoteValues(0);
    Caret(frame, c.time, c.pitch);
    const int undo = m_doc->GetUndoIndex();
    Command(frame, c.command);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), "Insert Event");
    std::vector<Velocity> added;
    for (const Velocity& v : NoteValues(0)) {
      bool old = false;
      for (const Velocity& b : before) old = old || (b.time == v.time && b.pitch == v.pitch);
      if (!old) added.push_back(v);
    }
    ASSERT_EQ(added.size(), c.inserted.size());
    for (size_t i = 0; i < added.size(); ++i) {
      EXPECT_EQ(added[i].time, c.inserted[i].time);
      EXPECT_EQ(added[i].velocity, c.inserted[i].velocity);
      EXPECT_EQ(added[i].length, c.inserted[i].length);
      EXPECT_EQ(added[i].pitch, c.inserted[i].pitch);
    }
    Deliver();
    Settle();
    EXPECT_EQ(Facts(frame).caretTime, c.caretAfter);
  }
}

TEST_F(PianoCursor, EntersIntoALaterBlockAtTheSongTimeAndNotBeforeIt) {
  BlockData later;
  InitBlockData(&later);
  const POSITION block = LaterBlock(later);
  ASSERT_NE(block, nullptr);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(EditBlock(frame, block));
  auto notesOfBlock = [&] {
    std::vector<fwtest::SongNote> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[1], block);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[1], block, &p, &d, FALSE))
      if (d.kind == MPEVENT_NOTE) out.push_back({d.time, d.bytes[0]});
    return out;
  };
  g_boxes.clear();
  AfxSetMessageBoxHook(&RecordBox);
  Caret(frame, kBlockEnd - 960, 70);
  Command(frame, ID_INSERT_NOTE);
  EXPECT_TRUE(notesOfBlock().empty()) << "before the block";
  Caret(frame, kBlockEnd + 960, 70);
  Command(frame, ID_INSERT_NOTE);
  AfxSetMessageBoxHook(nullptr);
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"Piano Roll: Unable to insert before the start of the block"}));
  // Block times in the song: 960 into the block.
  EXPECT_EQ(notesOfBlock(), (std::vector<fwtest::SongNote>{{960, 70}}));
}

TEST_F(PianoCursor, MovesTheSelectedNotesWithItAndSetsTheSongPosition) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  SelectNotes(0, {{960, 62}});
  Deliver();
  Settle();
  Caret(frame, 960, 62);
  const int undo = m_doc->GetUndoIndex();
  Command(frame, ID_NOTE_UP);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Change Event");
  Command(frame, ID_NOTE_RIGHT);
  const std::vector<fwtest::SongNote> notes = Notes(0);
  EXPECT_NE(std::find(notes.begin(), notes.end(), fwtest::SongNote{1920, 63}), notes.end());
  EXPECT_EQ(std::find(notes.begin(), notes.end(), fwtest::SongNote{960, 62}), notes.end());
  // The song position: to the cursor, a grid step on and back, stopping at a bar line.
  const struct {
    const char* what;
    int from;
    UINT command;
    int want;
  } locates[] = {
      {"to the cursor", 0, ID_LOCATE_CURSOR, 1920},
      {"forward a step", 0, ID_FORWARD, 960},
      {"back a step", 1920, ID_REWIND, 960},
      {"back from less than a step", 500, ID_REWIND, 0},
      {"forward across the bar from inside a measure", 3000, ID_FORWARD, 3840},
  };
  for (const auto& l : locates) {
    SCOPED_TRACE(l.what);
    m_doc->Locate(l.from);
    Command(frame, l.command);
    EXPECT_EQ(m_doc->GetSongPosition(), l.want);
  }
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

class PianoCommands : public PianoCursor {
 protected:
  void SetUp() override {
    PianoCursor::SetUp();
    if (HasFatalFailure()) return;
    m_state = reinterpret_cast<PianoCommandStateFn>(dlsym(m_piano, kPianoCommandStateSymbol));
    m_menu = reinterpret_cast<PianoMenuCommandsFn>(dlsym(m_piano, kPianoMenuCommandsSymbol));
    ASSERT_TRUE(m_state && m_menu);
  }
  std::vector<UINT> MenuCommands(HWND frame, UINT menu) {
    std::vector<UINT> ids(400);
    const int n = m_menu(frame, menu, ids.data(), static_cast<int>(ids.size()));
    ids.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return ids;
  }
  std::pair<int, int> State(HWND frame, UINT id) {
    int enabled = -1, checked = -1;
    EXPECT_TRUE(m_state(frame, id, &enabled, &checked));
    return {enabled, checked};
  }
  PianoCommandStateFn m_state = nullptr;
  PianoMenuCommandsFn m_menu = nullptr;
};

// The manual and its index handed to the desktop's opener, in that order. The opener runs on its
// own: each look handles the frame's events, then gives it time (up to ten seconds in all, for a
// loaded machine).
void ExpectManualAndIndexOpened(const zep::testing::StandInOpener& opener) {
  // The two openers run side by side: either may tell first.
  std::vector<std::string> lines = opener.WaitFor(
      2,
      [] {
        AfxProcessEvents(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      },
      500);
  std::sort(lines.begin(), lines.end());
  const std::string page = fwtest::BinDir() + "/Piano.html";
  EXPECT_EQ(lines, (std::vector<std::string>{"file://" + page, "file://" + page + "#index"}));
}

// Each modal window a command opens: its caption and the texts of its children; closed with OK.
std::vector<std::string> g_modalTexts;
void AnswerModal(void*, HWND modal, BOOL begin) {
  if (!begin) return;
  char caption[128] = {};
  ::GetWindowText(modal, caption, sizeof caption);
  g_modalTexts.push_back(caption);
  ::EnumChildWindows(
      modal,
      [](HWND w, LPARAM) -> BOOL {
        char text[128] = {};
        ::GetWindowText(w, text, sizeof text);
        if (*text) g_modalTexts.push_back(text);
        return TRUE;
      },
      0);
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
}

// A window whose posted message runs a step on the dialog that is up, inside its loop.
class ModalStep : public CWnd {
 public:
  static constexpr UINT kStep = WM_USER + 77;
  std::function<void(HWND)> step;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == kStep && step) step(AfxGetActiveModal());
    return CWnd::WindowProc(m, w, l);
  }
};

// Every command of the piano roll's menu and of its notes' context menu, run on a block that
// tells the commands apart, and what it did to the song, its selection or the view: a handler
// that does nothing, or the wrong thing, fails its row. A command the menus show without a row
// fails too.
TEST_F(PianoCommands, EveryMenuCommandHasAHandler) {
  using NoteList = std::vector<fwtest::SongNote>;
  const std::string base = std::getenv("ZEP_REGISTRY_DIR");
  const std::string data = base + "/data";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const zep::testing::StandInOpener opener(base + "/tools");
  void* sections = dlopen((fwtest::BinDir() + "/testmodules/fwtestsections.so").c_str(), RTLD_NOW);
  ASSERT_NE(sections, nullptr);
  struct Unload {
    void* module;
    ~Unload() { dlclose(module); }
  } unload{sections};
  auto sectionLog = reinterpret_cast<fwtest::SectionLogFn>(dlsym(sections, fwtest::kSectionLogSymbol));
  ASSERT_NE(sectionLog, nullptr);
  fwtest::SectionLog* log = sectionLog();
  // Beside the block's 60, 62, 64 and 66 a quarter apart: 72 with 62 (60's pitch class), 62
  // again inside the first 62, 60 again at 3360, 50 on channel 5 and a controller.
  ASSERT_TRUE(m_doc->BeginUndo("more"));
  for (const auto& [time, pitch, channel, kind] : {std::tuple{960, 72, 0, MPEVENT_NOTE}, std::tuple{1200, 62, 0, MPEVENT_NOTE},
                                                   std::tuple{3360, 60, 0, MPEVENT_NOTE}, std::tuple{2400, 50, 5, MPEVENT_NOTE},
                                                   std::tuple{480, 7, 0, MPEVENT_CONTROL}}) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = kind;
    d.time = time;
    d.channel = static_cast<DWORD>(channel);
    d.bytes[0] = static_cast<BYTE>(pitch);
    d.bytes[1] = 100;
    d.value = kind == MPEVENT_NOTE ? 480 : 0;
    ASSERT_NE(m_doc->InsertEvent(m_tracks[0], m_blocks[0], &d, FALSE, 0), nullptr);
  }
  m_doc->EndUndo(TRUE);
  m_doc->ClearUndoHistory();
  log->lanes = 1;  // the section as a new window finds it
  // The conductor track section's insert page.
  ASSERT_EQ(com::RegisterServer(fwtest::kCondSettingsPage, "settings page", "Both",
                                (fwtest::BinDir() + "/testmodules/fwtestsections.so").c_str()),
            S_OK);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const NoteList all = Notes(0);
  ASSERT_EQ(all.size(), 8u);
  auto selected = [&] {
    NoteList out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
      if (m_doc->IsEventSelected(here)) out.push_back({d.time, d.kind == MPEVENT_NOTE ? d.bytes[0] : -1});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return std::pair(a.time, a.note) < std::pair(b.time, b.note); });
    return out;
  };
  auto only = [&](NoteList which) {
    m_doc->ClearEventSelection();
    SelectNotes(0, which);
    Deliver();
  };
  auto has = [&](fwtest::SongNote n) {
    const NoteList now = Notes(0);
    return std::count(now.begin(), now.end(), n);
  };
  auto without = [&](const NoteList& out) {
    NoteList left;
    for (const auto& n : all)
      if (std::find(out.begin(), out.end(), n) == out.end()) left.push_back(n);
    return left;
  };
  // The controller among them, as the selection lists it.
  const fwtest::SongNote controller{480, -1};
  auto with = [](NoteList n, fwtest::SongNote more) {
    n.push_back(more);
    return n;
  };
  auto sorted = [](NoteList n) {
    std::sort(n.begin(), n.end(), [](const auto& a, const auto& b) { return std::pair(a.time, a.note) < std::pair(b.time, b.note); });
    return n;
  };
  int paletteLength = -1;
  constexpr int kFar = 200 * 1920;  // a song position far right of the view
  // The song put at a position and the view told, as the document posts it.
  auto playAt = [&](int ticks) {
    m_doc->Locate(ticks);
    ::SendMessage(PianoWnds(frame).view, WM_MP_POSITION, 0, ticks);
    Deliver();
  };
  auto lengthAt0 = [&] {
    for (const Event& e : Events(0))
      if (e.kind == static_cast<int>(MPEVENT_NOTE) && e.time == 0 && e.pitch == 60) return e.length;
    return -1;
  };
  auto modal = [&](UINT id) {
    g_modalTexts.clear();
    AfxAddModalListener(&AnswerModal, nullptr);
    Command(frame, id);
    AfxRemoveModalListener(&AnswerModal, nullptr);
    return g_modalTexts;
  };
  auto shows = [](const std::vector<std::string>& texts, const char* text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  // Where the note pane starts in its view: below the conductor track's rows shown.
  auto NoteTop = [&] {
    RECT r{};
    ::GetWindowRect(PianoWnds(frame).notePane, &r);
    return static_cast<int>(r.top);
  };
  // Rows that check: the note pane moved by a conductor row's height; a setting of the view
  // turned over; the selection a command leaves from a first one (the song position at 1920);
  // the note at 2880 taken out; the number of control sections; a section told to select all.
  auto notesMoveBy = [&](UINT id, int height) -> std::function<void()> {
    return [&, id, height] {
      const int before = NoteTop();
      Command(frame, id);
      EXPECT_EQ(std::abs(NoteTop() - before), height);
    };
  };
  auto flips = [&](UINT id, int PianoFacts::*setting) -> std::function<void()> {
    return [&, id, setting] {
      const int before = Facts(frame).*setting;
      Command(frame, id);
      EXPECT_EQ(Facts(frame).*setting, 1 - before);
    };
  };
  auto selects = [&](NoteList first, UINT id, NoteList want) -> std::function<void()> {
    return [&, first, id, want] {
      only(first);
      m_doc->Locate(1920);
      Command(frame, id);
      EXPECT_EQ(selected(), want);
      m_doc->Locate(0);
    };
  };
  auto takesOut = [&](UINT id) -> std::function<void()> {
    return [&, id] {
      only({{2880, 66}});
      Command(frame, id);
      EXPECT_EQ(sorted(Notes(0)), without({{2880, 66}}));
      // Both are the delete's step, which Edit > Undo offers by its name.
      EXPECT_EQ(UndoName(), "Delete");
      EXPECT_EQ(State(frame, 57643).first, 1);
    };
  };
  auto sectionsBy = [&](UINT id, int change) -> std::function<void()> {
    return [&, id, change] {
      const int before = Facts(frame).sections;
      Command(frame, id);
      EXPECT_EQ(Facts(frame).sections, before + change);
    };
  };
  auto sectionSelects = [&](UINT id, int code) -> std::function<void()> {
    return [&, id, code] {
      log->selectAllCode = 0;
      Command(frame, id);
      EXPECT_EQ(log->selectAllCode, code);
    };
  };
  struct Row {
    UINT id;
    const char* what;
    std::function<void()> run;  // the command, with what it needs before and what it left checked
    bool undo;                  // the song's step taken back after the row
  };
  const Row rows[] = {
      {57643, "undo takes a palette length back",
       [&] {
         only({{0, 60}});
         Command(frame, ID_PALETTE_WHOLE + 1);
         paletteLength = lengthAt0();
         ASSERT_NE(paletteLength, 480);
         Command(frame, 57643);
         EXPECT_EQ(lengthAt0(), 480);
       }, false},
      {57644, "redo gives it again",
       [&] {
         Command(frame, 57644);
         EXPECT_EQ(lengthAt0(), paletteLength);
       }, true},
      {57632, "delete takes the selected note out", takesOut(57632), true},
      {57635, "cut takes the selected note out", takesOut(57635), true},
      {57634, "copy leaves the song as it is",
       [&] {
         only({{1920, 64}});
         Command(frame, 57634);
         EXPECT_EQ(sorted(Notes(0)), all);
       }, false},
      {57637, "paste puts the copied note at the cursor as the selection",
       [&] {
         Caret(frame, 7680, 60);
         Command(frame, 57637);
         Deliver();
         EXPECT_EQ(selected(), (NoteList{{7680, 64}}));
         EXPECT_EQ(Notes(0).size(), all.size() + 1);
       }, true},
      {57642, "select all takes every event of the block",
       selects({}, 57642, sorted(with(all, controller))), false},
      {ID_SELECT_NOTES, "select notes takes the notes alone",
       selects({}, ID_SELECT_NOTES, all), false},
      {ID_SELECT_SAME_TYPE, "same type: the notes of 60's pitch class",
       selects({{0, 60}}, ID_SELECT_SAME_TYPE, (NoteList{{0, 60}, {960, 72}, {3360, 60}})), false},
      {ID_SELECT_SAME_TYPE + 1, "same event: the notes of 60",
       selects({{0, 60}}, ID_SELECT_SAME_TYPE + 1, (NoteList{{0, 60}, {3360, 60}})), false},
      {ID_SELECT_SAME_TYPE + 2, "same channel: all but channel 5's note",
       selects({{0, 60}}, ID_SELECT_SAME_TYPE + 2, sorted(with(without({{2400, 50}}), controller))), false},
      {ID_SELECT_SAME_TYPE + 3, "invert: all but 60",
       selects({{0, 60}}, ID_SELECT_SAME_TYPE + 3, sorted(with(without({{0, 60}}), controller))), false},
      {ID_SELECT_SAME_TYPE + 4, "after the play position",
       selects({}, ID_SELECT_SAME_TYPE + 4, (NoteList{{1920, 64}, {2400, 50}, {2880, 66}, {3360, 60}})), false},
      {ID_SELECT_SAME_TYPE + 5, "before the play position",
       selects({}, ID_SELECT_SAME_TYPE + 5, (NoteList{{0, 60}, controller, {960, 62}, {960, 72}, {1200, 62}, {1920, 64}})),
       false},
      {ID_SELECT_SAME_TYPE + 6, "overlapping notes: the two 62s",
       selects({}, ID_SELECT_SAME_TYPE + 6, (NoteList{{960, 62}, {1200, 62}})), false},
      {ID_SELECT_SAME_LOCATION, "same location: the notes at 960",
       selects({{960, 62}}, ID_SELECT_SAME_LOCATION, (NoteList{{960, 62}, {960, 72}})), false},
      {ID_REPEAT, "repeat copies the cursor's range behind it",
       [&] {
         Caret(frame, 0, 60);
         Command(frame, ID_RANGE_RIGHT);
         Command(frame, ID_RANGE_RIGHT);
         EXPECT_TRUE(shows(modal(ID_REPEAT), "Repeat"));
         EXPECT_EQ(has({1920, 60}), 1);
         Caret(frame, 0, 60);
       }, true},
      {ID_NOTE_PROPERTIES, "note properties show the selected note",
       [&] {
         only({{960, 62}});
         const std::vector<std::string> texts = modal(ID_NOTE_PROPERTIES);
         EXPECT_TRUE(shows(texts, "Note Property"));
         // Measure 1, beat 2, tick 0; the 62 inside it (at 1200) would show tick 240.
         for (const char* value : {"0001", "02", "000", "D3 [62]", "0:480", "100"})
           EXPECT_TRUE(shows(texts, value)) << value;
       }, false},
      {ID_BLOCK_PROPERTIES, "block properties open",
       [&] {
         CString caption;
         caption.LoadString(IDS_BLOCK_PROPERTY);
         const std::vector<std::string> texts = modal(ID_BLOCK_PROPERTIES);
         ASSERT_FALSE(texts.empty());
         EXPECT_EQ(texts[0], std::string(caption));
       }, false},
      {ID_ADD_CONTROL_SECTION, "a control section added", sectionsBy(ID_ADD_CONTROL_SECTION, 1), false},
      {ID_SELECT_SECTION_FIRST, "the first section's lanes all selected",
       sectionSelects(ID_SELECT_SECTION_FIRST, 0x9C00), false},
      {ID_SELECT_SECTION_FIRST + 1, "the second section's",
       sectionSelects(ID_SELECT_SECTION_FIRST + 1, 0x9C01), false},
      {ID_SELECT_SECTION_FIRST + 2, "the third section's",
       sectionSelects(ID_SELECT_SECTION_FIRST + 2, 0x9C02), false},
      {ID_DELETE_CONTROL_SECTION, "a control section taken away", sectionsBy(ID_DELETE_CONTROL_SECTION, -1), false},
      {5000, "the tempo row shown or hidden moves the notes by its height",
       notesMoveBy(5000, 15), false},
      {5001, "the marker row by its",
       notesMoveBy(5001, 20), false},
      {5002, "the chord row, which the section cannot show, moves nothing",
       notesMoveBy(5002, 0), false},
      {5050, "the conductor track's insert page opens and applies",
       [&] {
         const int applied = log->settingsApplied;
         EXPECT_TRUE(shows(modal(5050), "Tempo Settings"));
         EXPECT_EQ(log->settingsApplied, applied + 1);
       }, false},
      {ID_PALETTE_BAR, "the note palette shown or hidden",
       flips(ID_PALETTE_BAR, &PianoFacts::paletteShown), false},
      {ID_SHORTCUT_KEY, "OK in the shortcut keys writes the key file",
       [&] {
         const std::string keys = data + "/VELTRA/MERLUNE Common/Piano/Piano2.stg";
         std::remove(keys.c_str());
         EXPECT_FALSE(modal(ID_SHORTCUT_KEY).empty());
         EXPECT_EQ(::access(keys.c_str(), F_OK), 0) << keys;
       }, false},
      {ID_SELECT_BLOCKS, "the blocks ticked in the block choice are the blocks the roll shows",
       [&] {
         ASSERT_EQ(Facts(frame).shownLists, 3);
         // Clear All, the first `count` blocks of the tree ticked, OK.
         for (const int count : {1, 2}) {
           std::string caption;
           ModalStep driver;
           driver.step = [&, count](HWND modal) {
             char text[64] = {};
             ::GetWindowText(modal, text, sizeof text);
             caption = text;
             ::SendMessage(modal, WM_COMMAND, IDC_TRACK_TREE_NONE, 0);
             CTreeCtrl* tree = nullptr;
             for (HWND w = ::GetWindow(modal, GW_CHILD); w && !tree; w = ::GetWindow(w, GW_HWNDNEXT))
               tree = dynamic_cast<CTreeCtrl*>(CWnd::FromHandlePermanent(w));
             int left = count;
             for (HTREEITEM root = tree ? tree->GetRootItem() : nullptr; root && left; root = tree->GetNextSiblingItem(root))
               for (HTREEITEM c = tree->GetChildItem(root); c && left; c = tree->GetNextSiblingItem(c), --left)
                 tree->SetItemImage(c, 1, 1);
             ::SendMessage(modal, WM_COMMAND, IDOK, 0);
           };
           ASSERT_TRUE(driver.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
           driver.PostMessage(ModalStep::kStep);
           Command(frame, ID_SELECT_BLOCKS);
           driver.DestroyWindow();
           Deliver();
           EXPECT_EQ(caption, "Select Block");
           EXPECT_EQ(Facts(frame).shownLists, count);
         }
       }, false},
      {ID_CURSOR_SHOW, "the step cursor shown or hidden",
       flips(ID_CURSOR_SHOW, &PianoFacts::cursorShown), false},
      {ID_SCROLL_OFF, "scroll off: the view stays where it is when the song position leaves it",
       [&] {
         Command(frame, ID_SCROLL_OFF);
         EXPECT_EQ(State(frame, ID_SCROLL_OFF).second, 1);
         const int origin = Facts(frame).originX;
         playAt(kFar);
         EXPECT_EQ(Facts(frame).originX, origin);
       }, false},
      {ID_PLAY_SCROLL_ON, "play-scroll on, scrolling on again: the view follows the position",
       [&] {
         Command(frame, ID_PLAY_SCROLL_ON);
         EXPECT_EQ(Facts(frame).playScroll, 1);
         EXPECT_EQ(State(frame, ID_SCROLL_OFF).second, 0);
         const int origin = Facts(frame).originX;
         playAt(kFar + 1920);
         EXPECT_GT(Facts(frame).originX, origin);
         playAt(0);
         EXPECT_EQ(Facts(frame).originX, 0);
       }, false},
      {ID_PLAY_SCROLL_OFF, "play-scroll off",
       [&] {
         Command(frame, ID_PLAY_SCROLL_OFF);
         EXPECT_EQ(Facts(frame).playScroll, 0);
       }, false},
      {ID_MIDDLE_C, "middle C named the other way",
       flips(ID_MIDDLE_C, &PianoFacts::middleCIsC3), false},
      {ID_HELP_MANUAL, "the manual opened", [&] { Command(frame, ID_HELP_MANUAL); }, false},
      {ID_HELP_INDEX, "its index opened", [&] { Command(frame, ID_HELP_INDEX); }, false},
      {ID_ABOUT, "about names the version",
       [&] { EXPECT_TRUE(shows(modal(ID_ABOUT), "Piano Roll V2.0.3E")); }, false},
  };
  std::vector<UINT> covered;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    covered.push_back(row.id);
    row.run();
    Deliver();
    Settle();
    if (row.undo) {
      EXPECT_TRUE(m_doc->Undo());
      EXPECT_EQ(sorted(Notes(0)), all);
    }
  }
  // The tools of the context menu, each the pane's tool after it.
  for (UINT tool = ID_TOOL_ARROW; tool <= ID_TOOL_BRUSH; ++tool) {
    covered.push_back(tool);
    Command(frame, tool);
    EXPECT_EQ(Facts(frame).tool, static_cast<int>(tool - ID_TOOL_ARROW)) << tool;
  }
  Command(frame, ID_TOOL_ARROW);
  ExpectManualAndIndexOpened(opener);
  for (UINT menu : {IDR_PIANO_MENU, IDR_CONTEXT_MENU}) {
    const std::vector<UINT> ids = MenuCommands(frame, menu);
    EXPECT_GT(ids.size(), 10u) << menu;
    for (UINT id : ids) EXPECT_NE(std::find(covered.begin(), covered.end(), id), covered.end()) << "menu " << menu << " command " << id;
  }
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

TEST_F(PianoCommands, ChecksFollowTheSettingsTheyShow) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const struct {
    const char* what;
    UINT send;  // 0: nothing sent first
    UINT id;
    int checked;
  } steps[] = {
      {"the cursor shows", 0, ID_CURSOR_SHOW, 1},
      {"the cursor hidden", ID_CURSOR_SHOW, ID_CURSOR_SHOW, 0},
      {"the palette shows", 0, ID_PALETTE_BAR, 1},
      {"the palette hidden", ID_PALETTE_BAR, ID_PALETTE_BAR, 0},
      {"link off", 0, ID_LINK, 0},
      {"link on", ID_LINK, ID_LINK, 1},
      {"middle C is C3", 0, ID_MIDDLE_C, 1},
      {"play-scroll off", 0, ID_PLAY_SCROLL_OFF, 1},
      {"scroll off", ID_SCROLL_OFF, ID_SCROLL_OFF, 1},
      {"scroll off leaves play-scroll unmarked", 0, ID_PLAY_SCROLL_OFF, 0},
      {"the arrow", 0, ID_TOOL_ARROW, 1},
      {"the pencil", ID_TOOL_PENCIL, ID_TOOL_ARROW, 0},
  };
  for (const auto& s : steps) {
    if (s.send) Command(frame, s.send);
    EXPECT_EQ(State(frame, s.id).second, s.checked) << s.what;
  }
}

TEST_F(PianoCommands, AboutShortcutKeysAndTheManual) {
  const std::string base = std::getenv("ZEP_REGISTRY_DIR");
  const std::string data = base + "/data";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const zep::testing::StandInOpener opener(base + "/tools");
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  g_modalTexts.clear();
  AfxAddModalListener(&AnswerModal, nullptr);
  Command(frame, ID_ABOUT);
  EXPECT_NE(std::find(g_modalTexts.begin(), g_modalTexts.end(), "Piano Roll V2.0.3E"), g_modalTexts.end());
  // OK in the shortcut keys writes the key file into the settings folder.
  const std::string keys = data + "/VELTRA/MERLUNE Common/Piano/Piano2.stg";
  std::remove(keys.c_str());
  Command(frame, ID_SHORTCUT_KEY);
  AfxRemoveModalListener(&AnswerModal, nullptr);
  EXPECT_EQ(::access(keys.c_str(), F_OK), 0) << keys;
  Command(frame, ID_HELP_MANUAL);
  Command(frame, ID_HELP_INDEX);
  ExpectManualAndIndexOpened(opener);
  EXPECT_EQ(::access((fwtest::BinDir() + "/Piano.html").c_str(), R_OK), 0) << "the manual lies beside the module";
}

// The copy range the repeat dialog shows when it comes up (its From and To fields), answered with OK.
std::vector<std::string> g_repeatRange;
void RangeAndOk(void*, HWND modal, BOOL begin) {
  if (!begin) return;
  for (int id : {13021, 13023, 13025, 13027, 13029, 13031}) {
    char text[32] = {};
    ::GetWindowText(::GetDlgItem(modal, id), text, sizeof text);
    g_repeatRange.push_back(text);
  }
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
}

TEST_F(PianoCommands, RepeatCopiesTheCursorRangeBehindIt) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(State(frame, ID_REPEAT).first, 1);
  // Two grid steps right from 0 on pitch 60: the range 1:01:000 to 1:03:000 holds the note 60
  // at 0, which OK copies once to the range's end, 1920, in one step named by the command.
  Caret(frame, 0, 60);
  Command(frame, ID_RANGE_RIGHT);
  Command(frame, ID_RANGE_RIGHT);
  g_repeatRange.clear();
  AfxAddModalListener(&RangeAndOk, nullptr);
  Command(frame, ID_REPEAT);
  AfxRemoveModalListener(&RangeAndOk, nullptr);
  EXPECT_EQ(g_repeatRange, (std::vector<std::string>{"0001", "01", "000", "0001", "03", "000"}));
  EXPECT_EQ(UndoName(), "Repeat ");
  const std::vector<fwtest::SongNote> notes = Notes(0);
  EXPECT_EQ(std::count(notes.begin(), notes.end(), fwtest::SongNote{1920, 60}), 1);
  EXPECT_EQ(std::count(notes.begin(), notes.end(), fwtest::SongNote{0, 60}), 1);
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

using Heard = std::vector<std::vector<BYTE>>;

// Notes sounding through the real engine core on the loopback device: the first track plays on
// channel 3.
class PianoAudition : public PianoCursor {
 protected:
  // A press at start and the drag that follows it: a step inside the drag's loop runs `first`,
  // then each step moves the pointer to the next point and reports it; `end` (the button's
  // release or the right button) finishes. The loop passes over its first move.
  static void DragThrough(HWND pane, POINT start, const std::vector<POINT>& points, UINT end,
                          std::function<void()> first = {}) {
    PointerTo(pane, start);
    DragSteps steps;
    ::PostMessage(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    for (size_t i = 0; i < points.size(); ++i) {
      const POINT p = points[i];
      steps.Post([pane, p, i, &first] {
        if (i == 0 && first) first();
        PointerTo(pane, p);
      });
      ::PostMessage(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    const POINT last = points.empty() ? start : points.back();
    ::PostMessage(pane, end, 0, MAKELPARAM(last.x, last.y));
    ::SendMessage(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
  }
  // A press at from dragging what it hits: the drag enters the pane there and moves to `to`,
  // where it is dropped as a move or leaves the pane.
  static void DragFromPane(HWND pane, POINT from, POINT to, bool drop = false) {
    static POINT rows[2];
    static HWND over = nullptr;
    static bool dropping = false;
    rows[0] = from;
    rows[1] = to;
    over = pane;
    dropping = drop;
    AfxHandleDragDrop(
        [](void*, IDataObject* data, DWORD) -> DWORD {
          if (!dropping) {
            DragAcross(over, data, rows[0], rows[1]);
            return DROPEFFECT_NONE;
          }
          DeliverDrag(over, kDragEnter, data, rows[0], 0);
          DeliverDrag(over, kDragOver, data, rows[1], 0);
          DeliverDrag(over, kDragDrop, data, rows[1], 0);
          return DROPEFFECT_MOVE;
        },
        nullptr);
    DragThrough(pane, from, {{from.x, from.y + (to.y < from.y ? -8 : 8)}}, WM_LBUTTONUP);
    AfxHandleDragDrop(nullptr, nullptr);
  }
  void SetUp() override {
    PianoCursor::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_out.Connect(m_doc, m_tracks[0], 2));
  }
  void TearDown() override {
    m_out.Release();
    PianoCursor::TearDown();
  }
  // The notes as another window selects them, through the song's selection calls (in the
  // track's first block when none is named).
  void SelectElsewhere(const std::vector<fwtest::SongNote>& which, size_t track = 0, POSITION block = nullptr) {
    if (!block) block = m_blocks[track];
    ASSERT_EQ(m_doc->Select(3, 0, MPEVENT_NOTE, nullptr), S_OK);
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[track], block);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[track], block, &p, &d, FALSE)) break;
      const MPOBJECTID id{m_tracks[track], block, here};
      if (std::find(which.begin(), which.end(), fwtest::SongNote{d.time, d.bytes[0]}) != which.end())
        ASSERT_EQ(m_doc->Select(3, 0, 0x80000000u | MPEVENT_NOTE, &id), S_OK);
    }
    Deliver();
    Settle();
  }
  fwtest::LoopbackOut m_out;
};

TEST_F(PianoAudition, AKeyHeldSoundsAndItsReleaseEndsIt) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  const PianoFacts f = Facts(frame);
  const int y = (127 - 60) * f.rowHeight - f.originY + f.rowHeight / 2;
  // What sounds while the key is held, then the button goes up.
  PointerTo(w.keyPane, {60, y});
  Heard held;
  DragSteps steps;
  steps.Post([&] {
    for (int i = 0; i < 200 && held.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      held = m_out.Heard(0);
    }
    ::PostMessage(w.keyPane, WM_LBUTTONUP, 0, MAKELPARAM(60, y));
  });
  ::SendMessage(w.keyPane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
  EXPECT_EQ(held, (Heard{{0x92, 60, 120}}));
  const Heard heard = m_out.Heard(2);
  ASSERT_EQ(heard.size(), 2u);
  // The release: velocity 0, as a note-on or a note-off as the output sends it.
  EXPECT_TRUE(heard[1] == (std::vector<BYTE>{0x92, 60, 0}) || heard[1] == (std::vector<BYTE>{0x82, 60, 0}));
  // A press without a drag selected nothing.
  EXPECT_EQ(Facts(frame).currentNotes, 4);
}

TEST_F(PianoAudition, DraggingPastTheTopScrollsARowATickAndSoundsEachNewPitch) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  const PianoFacts f = Facts(frame);
  ASSERT_GT(f.originY, 0) << "room to scroll up";
  auto rowY = [&](int pitch) { return (127 - pitch) * f.rowHeight - f.originY + f.rowHeight / 2; };
  // Pressed on 60 and dragged to 62; then the pointer goes above the keys and stays there for
  // a few of the 100 ms ticks until the button comes up.
  PointerTo(w.keyPane, {60, rowY(62)});
  for (int i = 0; i < 2; ++i) ::PostMessage(w.keyPane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, rowY(62)));
  DragSteps steps;
  steps.Post([&] { PointerTo(w.keyPane, {60, -20}); });
  ::PostMessage(w.keyPane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, -20));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(650));
    ::PostMessage(w.keyPane, WM_LBUTTONUP, 0, MAKELPARAM(60, -20));
  });
  ::SendMessage(w.keyPane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, rowY(60)));
  release.join();
  // A row scrolled a tick, each tick's pitch sounding after the one before (on and off).
  const int ticks = (f.originY - Facts(frame).originY) / f.rowHeight;
  ASSERT_GE(ticks, 2) << "a tick each 100 ms while the button is held beyond the edge";
  std::vector<int> sounded;
  for (const std::vector<BYTE>& m : m_out.Heard(2 * (2 + static_cast<size_t>(ticks))))
    if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) sounded.push_back(m[1]);
  std::vector<int> rising = {60, 62};
  for (int i = 1; i <= ticks; ++i) rising.push_back(62 + i);
  EXPECT_EQ(sounded, rising);
  const int top = 62 + ticks;
  // The range from 60 to the last pitch selects its notes (60, 62, 64 of 60, 62, 64, 66).
  std::vector<int> selected;
  POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
  SongEventData d;
  while (p) {
    const POSITION here = p;
    if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
    if (m_doc->IsEventSelected(here)) selected.push_back(d.bytes[0]);
  }
  std::vector<int> want;
  for (int pitch : {60, 62, 64, 66})
    if (pitch <= top) want.push_back(pitch);
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, want);
}

TEST_F(PianoAudition, ANoteEnteredOrReachedByTheCursorSoundsForHalfASecond) {
  // A tagged note: pitch 62 at 1920, 480 long, with a message after its eight bytes.
  ASSERT_TRUE(InsertTagged({0, 62, 100, 0, 0xE0, 0x01, 0, 0, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 1920));
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  // The cursor onto the tagged note: its message, then its note.
  Caret(frame, 1920, 61);
  Command(frame, ID_CURSOR_UP);
  Heard heard = m_out.Heard(3);
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], (std::vector<BYTE>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
  EXPECT_EQ(heard[1], (std::vector<BYTE>{0x92, 62, 100}));
  ASSERT_EQ(heard.size(), 3u) << "ended by the timer";
  EXPECT_EQ(heard[2][1], 62);
  // Notes put in at the cursor sound with the palette's velocity.
  const struct {
    const char* what;
    int time;
    UINT command;
    BYTE pitch;
  } entered[] = {
      {"a palette note", 3840, ID_INSERT_NOTE, 70},
      {"the chord before the cursor (62 at 960) again", 1000, ID_INSERT_SAME, 62},
  };
  for (const auto& c : entered) {
    SCOPED_TRACE(c.what);
    m_out.Forget();
    Caret(frame, c.time, 70);
    Command(frame, c.command);
    heard = m_out.Heard(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (std::vector<BYTE>{0x92, c.pitch, 88}));
    EXPECT_EQ(heard[1][1], c.pitch);
  }
}

}  // namespace
}  // namespace zep::piano

#include "plugins/piano/tests/FakePalette.h"

namespace zep::piano {
namespace {

// The piano with a logging palette in place of the palette module.
class PianoFakePalette : public PianoRoll {
 protected:
  void SetUp() override {
    PianoRoll::SetUp();
    if (HasFatalFailure()) return;
    const std::string path = fwtest::BinDir() + "/testmodules/pianotestpalette.so";
    m_fake = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(m_fake, nullptr) << dlerror();
    auto log = reinterpret_cast<test::FakePaletteLogFn>(dlsym(m_fake, test::kFakePaletteLogSymbol));
    ASSERT_NE(log, nullptr);
    m_log = log();
    *m_log = test::FakePaletteLog{};
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kNotePaletteKey);
    ASSERT_EQ(com::RegisterServer(test::kFakePaletteClass, "fake palette", "Apartment", path.c_str()), S_OK);
    Register();
  }
  void Register() { ASSERT_EQ(com::RegisterDiscovery(kNotePaletteKey, test::kFakePaletteClass, nullptr), S_OK); }
  void TearDown() override {
    PianoRoll::TearDown();
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kNotePaletteKey);
    if (m_fake) dlclose(m_fake);
  }
  void* m_fake = nullptr;
  test::FakePaletteLog* m_log = nullptr;
};

TEST_F(PianoFakePalette, TheBarAttachesSetsTheStoredValuesAndDetachesAtTheEnd) {
  WriteSetting("NP Note", 4);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(m_log->live, 1);
  ASSERT_FALSE(m_log->calls.empty());
  EXPECT_EQ(m_log->calls.front(), "attach");
  EXPECT_NE(std::find(m_log->calls.begin(), m_log->calls.end(), "set state"), m_log->calls.end());
  EXPECT_EQ(m_log->state.note, 4);
  // Velocity commands go to the component, which sets the value of the step.
  Command(frame, ID_PALETTE_FFF);
  EXPECT_EQ(m_log->state.dynamics, 7);
  Song().ClosePlugin(m_instances.back());
  m_instances.pop_back();
  Settle();
  EXPECT_EQ(m_log->calls.back(), "detach");
  EXPECT_EQ(std::count(m_log->calls.begin(), m_log->calls.end(), "attach"), 1);
  EXPECT_EQ(m_log->live, 0);
}

TEST_F(PianoFakePalette, ARefusalAtEachStepLeavesNoWindow) {
  const struct {
    const char* what;
    std::function<void(test::FakePaletteLog&)> refuse;
    std::vector<std::string> calls;
  } cases[] = {
      {"no palette registered", [](test::FakePaletteLog&) { com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kNotePaletteKey); }, {}},
      {"the class makes none", [](test::FakePaletteLog& l) { l.refuseCreation = true; }, {}},
      {"the attach is refused", [](test::FakePaletteLog& l) { l.refuseAttach = true; }, {"attach"}},
      {"no state interface", [](test::FakePaletteLog& l) { l.noState = true; }, {"attach", "detach"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    *m_log = test::FakePaletteLog{};
    Register();
    c.refuse(*m_log);
    // The program's frame may stay, empty: no piano window is in it.
    const HWND frame = OpenPiano();
    Settle();
    PianoWindows w{};
    EXPECT_FALSE(frame && m_pianoWindows(frame, &w));
    EXPECT_EQ(m_log->calls, c.calls);
    EXPECT_EQ(m_log->live, 0);
    if (frame) {
      Song().ClosePlugin(m_instances.back());
      m_instances.pop_back();
      Settle();
    }
  }
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

TEST_F(PianoCursor, ShiftWithTheCursorKeysSelectsTheNotesOfTheRangeItGrows) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  auto selected = [&] {
    std::vector<fwtest::SongNote> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    while (p) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
      if (m_doc->IsEventSelected(here)) out.push_back({d.time, d.bytes[0]});
    }
    return out;
  };
  // From 0 on pitch 62: a note takes part once the range passes its start. Two steps right
  // take 62 at 960; two rows up reach 64, whose note at 1920 the next step right takes.
  Caret(frame, 0, 62);
  const struct {
    UINT command;
    std::vector<fwtest::SongNote> want;
  } steps[] = {
      {ID_RANGE_RIGHT, {}},
      {ID_RANGE_RIGHT, {{960, 62}}},
      {ID_RANGE_UP, {{960, 62}}},
      {ID_RANGE_UP, {{960, 62}}},
      {ID_RANGE_RIGHT, {{960, 62}, {1920, 64}}},
  };
  for (const auto& s : steps) {
    Command(frame, s.command);
    EXPECT_EQ(selected(), s.want) << s.command;
  }
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

TEST_F(PianoAudition, MeasurePlayPlaysTheCursorsMeasureAndComesBack) {
  // Notes of the second measure (3840 to 7680), the last on its final tick, and one on the
  // third's bar line that must stay silent.
  ASSERT_TRUE(m_doc->BeginUndo("notes"));
  InsertNote(0, 3840 + 480, 70);
  InsertNote(0, 7680 - 1, 71);
  InsertNote(0, 7680, 72);
  m_doc->EndUndo(TRUE);
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  Caret(frame, 4000, 60);
  Command(frame, ID_MEASURE_PLAY);
  bool heard70 = false, heard71 = false, heard72 = false, back = false;
  for (int i = 0; i < 80 && !back; ++i) {
    for (const auto& m : m_out.Heard(1000)) {
      if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) {
        heard70 = heard70 || m[1] == 70;
        heard71 = heard71 || m[1] == 71;
        heard72 = heard72 || m[1] == 72;
      }
    }
    back = m_doc->GetSongPosition() == 4000 && !(m_doc->GetTransportFlags() & 1);
  }
  EXPECT_TRUE(heard70) << "the measure's note";
  EXPECT_TRUE(heard71) << "the measure's last tick";
  EXPECT_FALSE(heard72) << "the next measure's bar line";
  EXPECT_TRUE(back) << "stopped at the place it started";
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

constexpr UINT ID_ADD_CONTROL_SECTION = 32772, ID_DELETE_CONTROL_SECTION = 32773;

// The control sections under the notes, on the framework's fake section, which logs what it is
// told.
class PianoSections : public PianoCommands {
 protected:
  void SetUp() override {
    PianoCommands::SetUp();
    if (HasFatalFailure()) return;
    m_sections = dlopen((fwtest::BinDir() + "/testmodules/fwtestsections.so").c_str(), RTLD_NOW);
    ASSERT_NE(m_sections, nullptr);
    auto log = reinterpret_cast<fwtest::SectionLogFn>(dlsym(m_sections, fwtest::kSectionLogSymbol));
    ASSERT_NE(log, nullptr);
    m_log = log();
    FreshSection();
  }
  void TearDown() override {
    PianoCommands::TearDown();
    if (m_sections) dlclose(m_sections);
  }
  // The section as a new window finds it: one lane, no kinds set.
  void FreshSection() {
    m_log->lanes = 1;
    std::fill(std::begin(m_log->laneKinds), std::end(m_log->laneKinds), 0);
    m_log->penInterval = m_log->penShape = -1;
    m_log->sectionGrid = -1;
    m_log->condLaneCount = 0;
  }
  static long Stored(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\Piano\\PianoView Setup", 0, KEY_READ, &key) != ERROR_SUCCESS)
      return -1;
    DWORD value = 0, size = sizeof value, type = 0;
    const bool read = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read ? static_cast<long>(value) : -1;
  }
  void CloseLast() {
    Song().ClosePlugin(m_instances.back());
    m_instances.pop_back();
    Settle();
  }
  HWND IntervalEdit(HWND frame) {
    HWND edit = nullptr;
    for (HWND bar = ::GetWindow(PianoWnds(frame).page, GW_CHILD); bar && !edit; bar = ::GetWindow(bar, GW_HWNDNEXT))
      edit = ::GetDlgItem(bar, IDC_INTERVAL_EDIT);
    return edit;
  }

  void* m_sections = nullptr;
  fwtest::SectionLog* m_log = nullptr;
};

// The conductor track's rows shown when the window closed show again when it opens, in the
// order they were shown: each stored value shows the row of that place in the section's list, and
// the close stores the shown rows' ids, the first shown first, ended by -1. (The fake section's
// rows have ids apart from their places, Tempo 2 first, then Marker 0.)
TEST_F(PianoSections, TheConductorTracksRowsOpenAsTheyWereClosed) {
  const struct {
    const char* what;
    std::vector<int> stored;  // ended by -1 when stored
    std::vector<int> shown;   // the ids shown, the last shown first
  } cases[] = {
      {"none stored", {}, {}},
      {"two rows", {1, 0, -1}, {2, 0}},
      {"one row, then the end", {0, -1, 1}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSettings();
    FreshSection();
    for (size_t i = 0; i < c.stored.size(); ++i)
      WriteSetting(("CondTrack" + std::to_string(i)).c_str(), static_cast<DWORD>(c.stored[i]));
    const HWND frame = OpenPiano();
    ASSERT_NE(frame, nullptr);
    Settle();
    EXPECT_EQ(std::vector<int>(m_log->condLanes, m_log->condLanes + m_log->condLaneCount), c.shown);
    CloseLast();
    std::vector<int> kept;
    for (size_t i = 0; i <= c.shown.size(); ++i)
      kept.push_back(static_cast<int>(Stored(("CondTrack" + std::to_string(i)).c_str())));
    std::vector<int> want(c.shown.rbegin(), c.shown.rend());
    want.push_back(-1);
    EXPECT_EQ(kept, want) << "stored on close, the first shown first";
  }
}

// The stored grid opens in the control section as in the grid bar and the notes: a grid word
// out of range opens as the second length, its grid-off bit kept.
TEST_F(PianoSections, TheStoredGridOpensInTheControlSectionToo) {
  const struct {
    long stored;  // -1 none
    int grid;
  } cases[] = {{-1, 2}, {5, 5}, {0x8003, 0x8002}, {200, 2}};
  for (const auto& c : cases) {
    ClearSettings();
    FreshSection();
    if (c.stored >= 0) WriteSetting("Grid", static_cast<DWORD>(c.stored));
    const HWND frame = OpenPiano();
    ASSERT_NE(frame, nullptr);
    Settle();
    EXPECT_EQ(Facts(frame).grid, c.grid) << "the notes, stored " << c.stored;
    EXPECT_EQ(m_log->sectionGrid, c.grid) << "the control section, stored " << c.stored;
    CloseLast();
  }
}

TEST_F(PianoSections, StoredSettingsOpenTheSectionsAndAreStoredAgainOnClose) {
  struct Case {
    const char* what;
    long num, tool, interval;  // stored before the window opens; -1 none
    std::vector<long> params;
    int wantSections, wantTool, wantInterval;
    std::vector<int> wantKinds;  // what each section is told to show (0: nothing)
  };
  const Case cases[] = {
      {"a first start", -1, -1, -1, {}, 1, 0, 240, {0, 0, 0}},
      {"three sections: velocity, pitch bend, modulation", 3, 2, 120, {129, 130, 2}, 3, 2, 120, {129, 130, 2}},
      {"one section showing volume", 1, 0, 480, {8}, 1, 0, 480, {8, 0, 0}},
      {"a fifth tool opens as the fourth, too many sections as three", 9, 5, 240, {}, 3, 4, 240, {129, 129, 129}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSettings();
    FreshSection();
    if (c.num >= 0) WriteSetting("CS Num", static_cast<DWORD>(c.num));
    if (c.tool >= 0) WriteSetting("CS Tool", static_cast<DWORD>(c.tool));
    if (c.interval >= 0) WriteSetting("CS Interval", static_cast<DWORD>(c.interval));
    for (size_t i = 0; i < c.params.size(); ++i)
      WriteSetting(("CS Param" + std::to_string(i)).c_str(), static_cast<DWORD>(c.params[i]));
    const HWND frame = OpenPiano();
    ASSERT_NE(frame, nullptr);
    Settle();
    const PianoFacts f = Facts(frame);
    EXPECT_EQ(f.sections, c.wantSections);
    EXPECT_EQ(m_log->lanes, c.wantSections);
    EXPECT_EQ(f.sectionTool, c.wantTool);
    EXPECT_EQ(m_log->penShape, c.wantTool) << "the pen reaches the section";
    EXPECT_EQ(f.interval, c.wantInterval);
    EXPECT_EQ(m_log->penInterval, c.wantInterval) << "with the interval";
    EXPECT_EQ(f.upperHeight, 160) << "the notes' row";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_log->laneKinds[i], c.wantKinds[static_cast<size_t>(i)]) << "section " << i;
    EXPECT_EQ(State(frame, ID_ADD_CONTROL_SECTION).first, c.wantSections < 3);
    EXPECT_EQ(State(frame, ID_DELETE_CONTROL_SECTION).first, c.wantSections > 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(State(frame, ID_PEN_LINE + i).second, i == c.wantTool) << "pen " << i;

    CloseLast();
    EXPECT_EQ(Stored("CS Num"), c.wantSections);
    EXPECT_EQ(Stored("CS Tool"), c.wantTool);
    EXPECT_EQ(Stored("CS Interval"), c.wantInterval);
    EXPECT_EQ(Stored("PlugView Height"), 160);
    for (int i = 0; i < c.wantSections; ++i) {
      const int kind = c.wantKinds[static_cast<size_t>(i)];
      EXPECT_EQ(Stored(("CS Param" + std::to_string(i)).c_str()), kind ? kind : 129) << "section " << i;
    }
  }
}

// The notes' row keeps the height it was closed with; a taller window gives it the difference.
TEST_F(PianoSections, TheNotesRowOpensAtTheHeightItWasClosedWith) {
  WriteSetting("PlugView Height", 230);
  HWND frame = OpenPiano();
  ASSERT_NE(frame, nullptr);
  Settle();
  EXPECT_EQ(Facts(frame).upperHeight, 230);
  CRect before;
  ::GetWindowRect(frame, &before);
  m_frames.MovePluginWindow(frame, RECT{before.left, before.top, before.right, before.bottom + 90});
  Settle();
  const int grown = Facts(frame).upperHeight;
  EXPECT_EQ(grown, 320);
  CloseLast();
  EXPECT_EQ(Stored("PlugView Height"), grown);
  frame = OpenPiano();
  ASSERT_NE(frame, nullptr);
  Settle();
  EXPECT_EQ(Facts(frame).upperHeight, grown);
}

// The wheel with Ctrl and Shift held moves the line between the notes' row and the control
// sections' row: 10 pixels down for each turn back, 10 up for each turn forward.
TEST_F(PianoSections, TheWheelWithCtrlAndShiftMovesTheLineAboveTheSections) {
  const HWND frame = OpenPiano();
  ASSERT_NE(frame, nullptr);
  Settle();
  const int start = Facts(frame).upperHeight;
  const struct {
    short delta;
    int change;
  } turns[] = {{-120, 10}, {-120, 10}, {120, -10}};
  int want = start;
  for (const auto& t : turns) {
    ::SendMessage(PianoWnds(frame).view, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, static_cast<WORD>(t.delta)), 0);
    Settle();
    want += t.change;
    EXPECT_EQ(Facts(frame).upperHeight, want) << "a turn of " << t.delta;
  }
  EXPECT_EQ(Facts(frame).zoomX, 8) << "no time zoom";
  EXPECT_EQ(Facts(frame).zoomY, 6) << "no row zoom";
}

// A time zoom moves the note pane's origin (the selected note keeps its place): the control
// section takes the same origin, so its lanes stay under the notes.
TEST_F(PianoSections, ATimeZoomGivesTheSectionThePanesNewOrigin) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  SelectNotes(0, {{960, 62}});
  Deliver();
  for (UINT id : {ID_ZOOM_H_IN, ID_ZOOM_H_IN, ID_ZOOM_H_OUT}) {
    m_log->origin = -1;
    Command(frame, id);
    const PianoFacts f = Facts(frame);
    EXPECT_GT(f.originX, 0);
    EXPECT_EQ(m_log->origin, f.originX) << "zoom " << f.zoomX;
  }
}

// Scroll Off pressed again leaves towards the play-scroll mode it came from and tells the
// control section and the conductor track what that mode's own command tells them.
TEST_F(PianoSections, LeavingScrollOffTellsTheSectionsAsThePlayScrollCommandDoes) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  for (const UINT mode : {ID_PLAY_SCROLL_OFF, ID_PLAY_SCROLL_ON}) {
    SCOPED_TRACE(mode);
    Command(frame, mode);
    const int direct = m_log->settingsCalls;
    Command(frame, mode);
    const int byMode = m_log->settingsCalls - direct;
    const SectionViewSettings told = m_log->lastSettings;
    Command(frame, ID_SCROLL_OFF);
    ASSERT_EQ(State(frame, ID_SCROLL_OFF).second, 1);
    const int before = m_log->settingsCalls;
    Command(frame, ID_SCROLL_OFF);
    EXPECT_EQ(State(frame, ID_SCROLL_OFF).second, 0);
    EXPECT_EQ(State(frame, mode).second, 1);
    EXPECT_EQ(m_log->settingsCalls - before, byMode);
    EXPECT_EQ(m_log->lastSettings.mask, told.mask);
    EXPECT_EQ(m_log->lastSettings.playScroll, told.playScroll);
  }
}

// A time band ends, in the notes and in the control section, with the next command but the
// selection moves that extend it, with a press of the arrow or the pencil, and when the window
// loses its activation.
TEST_F(PianoSections, TheTimeBandEndsWithTheNextCommandPressOrDeactivation) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const PianoWindows w = PianoWnds(frame);
  const auto band = [&] {
    const int from = m_timeToX(frame, 960) + 1, to = m_timeToX(frame, 1920) + 1;
    ::SendMessage(w.view, WM_VIEW_INVALIDATERANGE, 0, MAKELONG(from, 0));
    ::SendMessage(w.view, WM_VIEW_INVALIDATERANGE, 1, MAKELONG(to, 0));
    ::SendMessage(w.view, WM_VIEW_INVALIDATERANGE, 2, MAKELONG(to, 0));
    Settle();
    m_log->rangeC = -1;
  };
  const struct {
    const char* what;
    std::function<void()> act;
    bool ends;
  } cases[] = {
      {"a zoom", [&] { Command(frame, ID_ZOOM_H_IN); }, true},
      {"a cursor move", [&] { Command(frame, ID_CURSOR_DOWN); }, true},
      {"a selection move", [&] { Command(frame, ID_RANGE_RIGHT); }, false},
      {"an arrow press on empty space",
       [&] {
         Command(frame, ID_TOOL_ARROW);
         band();
         const POINT at = At(frame, 3000, 100);
         ::PostMessage(w.notePane, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
         ::SendMessage(w.notePane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
       },
       true},
      {"the window's deactivation", [&] { ::SendMessage(w.page, WM_ACTIVATE, WA_INACTIVE, 0); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    band();
    ASSERT_GE(Facts(frame).rangeLeft, 0);
    c.act();
    Settle();
    EXPECT_EQ(Facts(frame).rangeLeft < 0, c.ends);
    EXPECT_EQ(m_log->rangeC == 3, c.ends) << "the control section told " << m_log->rangeC;
  }
}

// The View menu lists the conductor-track rows below the control sections' items; each row it
// names shows above the notes (the notes move down by its height) and hides again. The Insert
// menu opens the section's edit pages.
TEST_F(PianoSections, TheViewAndInsertMenusReachTheConductorTrack) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const std::vector<UINT> ids = MenuCommands(frame, IDR_PIANO_MENU);
  const auto after = std::find(ids.begin(), ids.end(), ID_DELETE_CONTROL_SECTION);
  ASSERT_LT(after + 4, ids.end());
  EXPECT_EQ(std::vector<UINT>(after + 1, after + 4), (std::vector<UINT>{5000, 5001, 5002}))
      << "the fake section's tempo, marker and chord rows";
  const HWND notes = PianoWnds(frame).notePane;
  auto top = [&] {
    RECT r{};
    ::GetWindowRect(notes, &r);
    return static_cast<int>(r.top);
  };
  const int first = top();
  const struct {
    UINT command;
    int moved;  // from the first top
  } steps[] = {{5000, 15}, {5001, 35}, {5000, 20}, {5001, 0}};
  for (const auto& step : steps) {
    Command(frame, step.command);
    Settle();
    EXPECT_EQ(top() - first, step.moved) << step.command;
  }
  // The Insert menu holds the section's edit pages in place of its placeholder; its item opens
  // the page in a dialog.
  const auto palette = std::find(ids.begin(), ids.end(), UINT{32781});
  ASSERT_LT(palette + 1, ids.end());
  EXPECT_EQ(palette[1], 5050u) << "the fake section's one page";
  EXPECT_EQ(std::find(ids.begin(), ids.end(), UINT{32844}), ids.end()) << "the placeholder stays";
  struct Answer {
    static void OnModal(void* seen, HWND modal, BOOL begin) {
      if (!begin) return;
      ++*static_cast<int*>(seen);
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    }
  };
  int dialogs = 0;
  AfxAddModalListener(&Answer::OnModal, &dialogs);
  Command(frame, 5050);
  AfxRemoveModalListener(&Answer::OnModal, &dialogs);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(m_log->editPageRefs, 0) << "the command's object is released when the dialog closes";
}

TEST_F(PianoSections, CommandsReachTheSectionTheyName) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  Command(frame, ID_ADD_CONTROL_SECTION);
  Command(frame, ID_ADD_CONTROL_SECTION);
  ASSERT_EQ(Facts(frame).sections, 3);
  // Each content command: the section it names and the code the section is told.
  const struct {
    UINT id;
    int section, code;
  } contents[] = {
      {40350, 0, 129}, {40351, 0, 130}, {40352, 0, 2},   {40353, 0, 8},   {40354, 0, 11},  {40355, 0, 12},
      {40371, 0, 140}, {40372, 0, 146}, {40373, 0, 144}, {40374, 0, 145}, {40375, 0, 143}, {40380, 1, 129},
      {40381, 1, 130}, {40402, 1, 146}, {40405, 1, 143}, {40410, 2, 129}, {40412, 2, 2},   {40431, 2, 140},
      {40435, 2, 143},
  };
  for (const auto& c : contents) {
    std::fill(std::begin(m_log->laneKinds), std::end(m_log->laneKinds), 0);
    Command(frame, c.id);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_log->laneKinds[i], i == c.section ? c.code : 0) << c.id << " section " << i;
  }
  // The ids between a section's kinds name none.
  std::fill(std::begin(m_log->laneKinds), std::end(m_log->laneKinds), 0);
  for (UINT id : {40356u, 40370u, 40376u, 40379u, 40406u, 40409u}) Command(frame, id);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m_log->laneKinds[i], 0);

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Command(frame, ID_SELECT_SECTION_FIRST + i);
    EXPECT_EQ(m_log->selectAllCode, 0x9C00 + i);
    Command(frame, ID_SECTION_MENU_FIRST + i);
    EXPECT_EQ(m_log->laneMenu, i);
  }

  // A pen from the interval bar goes with the bar's interval; a typed interval follows when the
  // box changes or loses the focus.
  Command(frame, ID_PEN_LINE + 3);
  EXPECT_EQ(m_log->penShape, 3);
  EXPECT_EQ(m_log->penInterval, 240);
  EXPECT_EQ(State(frame, ID_PEN_LINE + 3).second, 1);
  const HWND edit = IntervalEdit(frame);
  ASSERT_NE(edit, nullptr);
  // The box tells the bar that holds it of a new text, and of the focus it loses.
  ::SetWindowText(edit, "60");
  EXPECT_EQ(m_log->penInterval, 60);
  EXPECT_EQ(m_log->penShape, 3);
  m_log->penInterval = -1;
  ::SendMessage(::GetParent(edit), WM_COMMAND, MAKEWPARAM(IDC_INTERVAL_EDIT, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
  EXPECT_EQ(m_log->penInterval, 60);

  // The input channel box's choice reaches the section.
  HWND channels = nullptr;
  for (HWND bar = ::GetWindow(PianoWnds(frame).page, GW_CHILD); bar && !channels; bar = ::GetWindow(bar, GW_HWNDNEXT))
    channels = ::GetDlgItem(bar, IDC_INPUT_CHANNEL);
  ASSERT_NE(channels, nullptr);
  auto* box = dynamic_cast<CComboBox*>(CWnd::FromHandle(channels));
  ASSERT_NE(box, nullptr);
  box->SetCurSel(4);
  ::SendMessage(::GetParent(channels), WM_COMMAND, MAKEWPARAM(IDC_INPUT_CHANNEL, CBN_SELCHANGE), reinterpret_cast<LPARAM>(channels));
  EXPECT_EQ(m_log->channel, 4);
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

// The brush paints the pitch its stroke began on, each note sounding as it is painted and
// stopping when the next one sounds; the stroke goes in as one step.
// A drag of a selected note's right third outlines the selected notes with their right ends
// where the pointer puts them; the release sets that length and takes the outlines away.
TEST_F(PianoAudition, AResizeDragOutlinesTheNewEndsUntilItEnds) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  SelectNotes(0, {{0, 60}, {960, 62}});
  Deliver();
  Settle();
  const CWindowImage before = AfxGrabWindow(pane);
  ASSERT_FALSE(before.IsNull());
  const PianoFacts f = Facts(frame);
  const POINT press = {m_timeToX(frame, 960 + 480) - 3, At(frame, 0, 62).y}, to = {press.x + 60, press.y};
  CWindowImage during;
  PointerTo(pane, press);
  DragSteps steps;
  ::PostMessage(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x, press.y));  // passed over
  steps.Post([&] { PointerTo(pane, to); });
  ::PostMessage(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  steps.Post([&] { during = AfxGrabWindow(pane); });
  ::PostMessage(pane, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  ::SendMessage(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  Deliver();
  Settle();
  std::vector<int> lengths;
  for (const Event& e : Events(0))
    if (e.pitch == 60 || e.pitch == 62) lengths.push_back(e.length);
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_GT(lengths[0], 480) << "longer";
  EXPECT_EQ(lengths[1], lengths[0]) << "both by the same";
  ASSERT_FALSE(during.IsNull());
  ASSERT_EQ(during.width, before.width);
  // The right edge of each outline: the column before the new end, dotted down the note's row.
  auto changedDown = [&](const CWindowImage& img, int x, int pitch) {
    const int top = (127 - pitch) * f.rowHeight - f.originY;
    EXPECT_GE(top, 0) << "the row in view";
    int n = 0;
    for (int y = top; y < top + f.rowHeight; ++y) {
      const int px = static_cast<int>(x * img.scale), py = static_cast<int>(y * img.scale);
      n += img.Pixel(px, py) != before.Pixel(px, py);
    }
    return n;
  };
  for (const auto& [start, pitch] : {std::pair{0, 60}, std::pair{960, 62}}) {
    SCOPED_TRACE(pitch);
    const int right = m_timeToX(frame, start + lengths[0]) - 1;
    EXPECT_GE(changedDown(during, right, pitch), f.rowHeight / 3) << "an outline's right edge there";
    EXPECT_EQ(changedDown(during, right + 3, pitch), 0) << "nothing beyond it";
  }
}

TEST_F(PianoAudition, TheBrushSoundsEachNoteItPaintsAtTheStrokesPitch) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  Command(frame, ID_TOOL_BRUSH);
  // Half notes on the quarter grid: a note at each grid point the stroke crosses.
  Command(frame, ID_PALETTE_WHOLE + 1);
  SelectNotes(0, {{0, 60}});
  Deliver();
  const int undo = m_doc->GetUndoIndex();
  DragThrough(pane, At(frame, 1920, 70), {At(frame, 2880, 72), At(frame, 3840, 68)}, WM_LBUTTONUP);
  std::vector<std::pair<int, int>> heard;  // (note, velocity), 0 for a note-off
  for (const std::vector<BYTE>& m : m_out.Heard(6))
    if (m.size() == 3) heard.emplace_back(m[1], (m[0] & 0xF0) == 0x90 ? m[2] : 0);
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{70, 88}, {70, 0}, {70, 88}, {70, 0}, {70, 88}, {70, 0}}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
  std::vector<std::pair<int, int>> painted;  // beside the block's own 60 to 66
  for (const Event& e : Events(0))
    if (e.pitch >= 68) painted.emplace_back(e.time, e.pitch);
  EXPECT_EQ(painted, (std::vector<std::pair<int, int>>{{1920, 70}, {2880, 70}, {3840, 70}}));
  EXPECT_EQ(SelectedNotes(0), (std::vector<fwtest::SongNote>{{1920, 70}, {2880, 70}, {3840, 70}})) << "the stroke alone";
}

}  // namespace
}  // namespace zep::piano

namespace zep::piano {
namespace {

// The pencil's note sounds from the press while its end is dragged; the release puts it in with
// the dragged length (snapped to the grid), the right button drops it. Either way it stops.
TEST_F(PianoAudition, ThePencilsNoteSoundsWhileItsEndIsDragged) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  Command(frame, ID_TOOL_PENCIL);
  const struct {
    const char* what;
    UINT end;
    int pitch, length;  // of the note put in; 0 none
  } cases[] = {
      {"released two quarters further right", WM_LBUTTONUP, 70, 3 * 960},
      {"dropped by the right button", WM_RBUTTONDOWN, 72, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    const POINT start = At(frame, 1920, c.pitch), end{start.x + 2 * 960 / 8 + 3, start.y};
    std::vector<std::vector<BYTE>> during;
    m_out.Forget();
    DragThrough(pane, start, {end}, c.end, [&] {
      // Waited for without handing the queued pointer messages on.
      for (int i = 0; i < 100 && during.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        during = m_out.Heard(0);
      }
    });
    ASSERT_EQ(during.size(), 1u) << "sounding while the button is held";
    EXPECT_EQ(during[0][0] & 0xF0, 0x90);
    EXPECT_EQ(during[0][1], c.pitch);
    EXPECT_EQ(during[0][2], 88);
    // Stopped at the release, and not sounded again by the note put in.
    std::vector<std::pair<int, int>> heard;  // (note, velocity), 0 for a note-off
    const std::vector<std::vector<BYTE>> all = m_out.Heard(3);
    for (size_t i = 1; i < all.size(); ++i)
      if (all[i].size() == 3) heard.emplace_back(all[i][1], (all[i][0] & 0xF0) == 0x90 ? all[i][2] : 0);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{c.pitch, 0}}));
    if (c.length) {
      EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
      EXPECT_EQ(UndoName(), "Insert Event");
      EXPECT_EQ(SelectedNotes(0), (std::vector<fwtest::SongNote>{{1920, c.pitch}})) << "the new note alone";
    } else {
      EXPECT_EQ(m_doc->GetUndoIndex(), undo);
    }
    // Put in on the track's channel.
    std::vector<std::tuple<int, int, DWORD>> drawn;
    for (const Event& e : Events(0))
      if (e.pitch == c.pitch) drawn.emplace_back(e.time, e.length, e.channel);
    std::vector<std::tuple<int, int, DWORD>> want;
    if (c.length) want.emplace_back(1920, c.length, 2);
    EXPECT_EQ(drawn, want);
  }
}

// A note pressed in its middle sounds; dragged, it goes on sounding while it stays in its row and
// sounds again in each row it is dragged to.
TEST_F(PianoAudition, ADraggedNoteSoundsAgainOnlyInANewRow) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  // 60 from 0 to 480, its middle third in view and away from the edges that scroll.
  DragFromPane(pane, At(frame, 240, 60), At(frame, 240, 59));
  std::vector<std::pair<int, int>> heard;  // (note, velocity), 0 for a note-off
  for (const std::vector<BYTE>& m : m_out.Heard(4))
    if (m.size() == 3) heard.emplace_back(m[1], (m[0] & 0xF0) == 0x90 ? m[2] : 0);
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{60, 100}, {60, 0}, {59, 100}, {59, 0}}));
}

// Edits of the notes of a block that starts later keep them where they lie in it: a resize, the
// glue, a join, a division, a palette value, the cursor's move and a drag to another row.
TEST_F(PianoAudition, EditsInALaterBlockLeaveItsNotesWhereTheyLie) {
  const POSITION later = LaterBlock();
  ASSERT_NE(later, nullptr);
  // Block times: 60 at 480 and at 1920, and a whole note 64 at 3840.
  ASSERT_TRUE(m_doc->BeginUndo("notes"));
  InsertNote(1, 480, 60, 480, later);
  InsertNote(1, 1920, 60, 480, later);
  InsertNote(1, 3840, 64, 1920, later);
  m_doc->EndUndo(TRUE);
  ASSERT_FALSE(HasFatalFailure());
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(EditBlock(frame, later));
  const HWND pane = PianoWnds(frame).notePane;
  using Note = std::tuple<int, int, int, int>;  // block time, pitch, length, velocity
  auto notes = [&] {
    std::vector<Note> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[1], later);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[1], later, &p, &d, FALSE))
      if (d.kind == MPEVENT_NOTE) out.emplace_back(d.time, d.bytes[0], d.value, d.bytes[1]);
    return out;
  };
  // The first note pressed in its middle and dragged a row up, dropped there.
  auto drag = [&] { DragFromPane(pane, At(frame, kBlockEnd + 720, 60), At(frame, kBlockEnd + 720, 61), true); };
  const struct {
    const char* what;
    std::vector<fwtest::SongNote> selected;  // block times
    std::function<void()> edit;
    std::vector<Note> after;
  } cases[] = {
      {"resized", {{480, 60}}, [&] { m_edit(frame, kPianoResize, 120); },
       {{480, 60, 600, 100}, {1920, 60, 480, 100}, {3840, 64, 1920, 100}}},
      {"glued", {{480, 60}, {1920, 60}}, [&] { m_edit(frame, kPianoGlue, 0); }, {{480, 60, 1920, 100}, {3840, 64, 1920, 100}}},
      {"joined with the next", {{480, 60}}, [&] { m_edit(frame, kPianoJoinNext, 0); },
       {{480, 60, 1920, 100}, {3840, 64, 1920, 100}}},
      {"divided", {{3840, 64}}, [&] { m_edit(frame, kPianoDivide, m_timeToX(frame, kBlockEnd + 4800)); },
       {{480, 60, 480, 100}, {1920, 60, 480, 100}, {3840, 64, 960, 100}, {4800, 64, 960, 100}}},
      {"played fff", {{480, 60}}, [&] { Command(frame, ID_PALETTE_FFF); },
       {{480, 60, 480, 127}, {1920, 60, 480, 100}, {3840, 64, 1920, 100}}},
      {"moved with the cursor", {{480, 60}},
       [&] {
         Caret(frame, kBlockEnd + 960, 60);
         Command(frame, ID_NOTE_RIGHT);
       },
       {{1440, 60, 480, 100}, {1920, 60, 480, 100}, {3840, 64, 1920, 100}}},
      {"dragged a row up", {{480, 60}}, drag, {{480, 61, 480, 100}, {1920, 60, 480, 100}, {3840, 64, 1920, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectElsewhere(c.selected, 1, later);
    const int undo = m_doc->GetUndoIndex();
    c.edit();
    Deliver();
    Settle();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(notes(), c.after);
    if (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    Deliver();
  }
}

// Notes dragged to another row are written again in place and are then the selection alone: a
// note selected in another track is no longer selected.
TEST_F(PianoAudition, MovedNotesAreTheSelectionAlone) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  ASSERT_EQ(m_doc->Select(3, 0, MPEVENT_NOTE, nullptr), S_OK);
  for (size_t track : {size_t{0}, size_t{1}}) {
    // 60 at 0 in the first track, 48 at 0 in the second.
    const MPOBJECTID id{m_tracks[track], m_blocks[track], m_doc->GetFirstEventPosition(m_tracks[track], m_blocks[track])};
    ASSERT_EQ(m_doc->Select(3, 0, 0x80000000u | MPEVENT_NOTE, &id), S_OK);
  }
  Deliver();
  Settle();
  ASSERT_EQ(SelectedNotes(1), (std::vector<fwtest::SongNote>{{0, 48}}));
  const POSITION moved = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
  DragFromPane(pane, At(frame, 240, 60), At(frame, 240, 61), true);
  Deliver();
  Settle();
  EXPECT_EQ(SelectedNotes(0), (std::vector<fwtest::SongNote>{{0, 61}}));
  EXPECT_TRUE(SelectedNotes(1).empty()) << "the other track's note";
  SongEventData d;
  POSITION p = moved;
  ASSERT_TRUE(m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE));
  EXPECT_EQ(d.bytes[0], 61) << "the same event";
}

// A pressed note sounds on the track's channel, or on its own where the track takes any, and
// ends with its own release velocity.
TEST_F(PianoAudition, APressedNoteSoundsOnItsOwnChannelWhereTheTrackTakesAny) {
  ASSERT_TRUE(InsertVoicedNote(480, 58, 90, 30, 480, 5));
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const struct {
    const char* what;
    DWORD trackChannel;
    int channel;
  } cases[] = {
      {"the track's channel", 2, 2},
      {"any channel: the note's", static_cast<DWORD>(-1), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrackData t;
    ASSERT_TRUE(m_doc->GetTrackData(m_tracks[0], &t));
    t.channel = c.trackChannel;
    ASSERT_TRUE(m_doc->BeginUndo("channel"));
    m_doc->SetTrackData(m_tracks[0], &t, FALSE);
    m_doc->EndUndo(TRUE);
    m_out.Forget();
    Click(PianoWnds(frame).notePane, At(frame, 480 + 240, 58));
    Settle();
    EXPECT_EQ(m_out.Heard(2), (Heard{{static_cast<BYTE>(0x90 | c.channel), 58, 90}, {static_cast<BYTE>(0x80 | c.channel), 58, 30}}));
  }
}

// A drag over the pane sounds one note in the row it targets. The note sounding (the pressed
// one, not the dragged data's first) moves to each new row as it sounded; with nothing sounding
// the data's first event sounds there when it is a note (a tagged note at its velocity byte,
// released at 64), and data led by any other event sounds nothing.
TEST_F(PianoAudition, ADragSoundsTheNoteSoundingOrTheDatasFirstNoteInEachNewRow) {
  // A soft note before 62; both are dragged by 62.
  ASSERT_TRUE(InsertVoicedNote(480, 58, 40, 20, 240));
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  SelectNotes(0, {{480, 58}, {960, 62}});
  Deliver();
  Settle();
  using Message = std::tuple<int, int, int>;  // (status without channel, note, velocity)
  auto heard = [&](size_t n) {
    std::vector<Message> out;
    for (const std::vector<BYTE>& m : m_out.Heard(n))
      if (m.size() == 3) out.emplace_back(m[0] & 0xF0, m[1], m[2]);
    return out;
  };
  DragFromPane(pane, At(frame, 960 + 240, 62), At(frame, 960 + 240, 61));
  // 62 is released at 0, as the song's notes are.
  EXPECT_EQ(heard(4), (std::vector<Message>{{0x90, 62, 100}, {0x80, 62, 0}, {0x90, 61, 100}, {0x80, 61, 0}}));

  // Data from elsewhere, over two rows and away again.
  m_out.Forget();
  tagMPEVENT control{};
  control.kind = MPEVENT_CONTROL;
  control.bytes[0] = 7;
  control.bytes[1] = 90;
  BYTE message[] = {0, 70, 80, 0, 0xE0, 0x01, 0, 0, 0xF7};
  tagMPEVENT tagged{};
  tagged.kind = MPEVENT_SEQDATA;
  tagged.length = sizeof message;
  tagged.data = message;
  const tagMPEVENT note = NoteRecord(0, 70, 90, 30, 240);
  const struct {
    const char* what;
    std::vector<tagMPEVENT> data;
    std::vector<Message> sounds;
  } cases[] = {
      {"a controller first", {control, note}, {}},
      {"a note first", {note, control}, {{0x90, 61, 90}, {0x80, 61, 30}, {0x90, 60, 90}, {0x80, 60, 30}}},
      {"a tagged note first", {tagged, note}, {{0x90, 61, 80}, {0x80, 61, 64}, {0x90, 60, 80}, {0x80, 60, 64}}},
  };
  std::vector<Message> sounds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IDataObject* data = ClipboardData(c.data, 0, 0);
    ASSERT_NE(data, nullptr);
    const POINT from = At(frame, 3840, 61), to = At(frame, 3840, 60);
    DragAcross(pane, data, from, to);
    data->Release();
    sounds.insert(sounds.end(), c.sounds.begin(), c.sounds.end());
  }
  EXPECT_EQ(heard(sounds.size()), sounds);
}

// A press puts the cursor at the snapped time and the row under the pointer, and a note it hits
// sounds until the button comes up. A selection of one note made elsewhere brings the cursor to
// its time and its row into view; the pane's own band leaves the cursor at the band's press.
TEST_F(PianoAudition, APressPutsTheCursorThereAndASelectionOfOneNoteBringsIt) {
  const HWND frame = OpenShown();
  ASSERT_NE(frame, nullptr);
  const HWND pane = PianoWnds(frame).notePane;
  Caret(frame, 0, 60);
  auto cursor = [&] {
    const PianoFacts f = Facts(frame);
    return std::pair{f.caretTime, f.caretPitch};
  };
  Click(pane, At(frame, 2900, 70));
  Settle();
  EXPECT_EQ(cursor(), (std::pair{2880, 70})) << "empty ground: the snapped time and the row";
  EXPECT_TRUE(m_out.Heard(0).empty()) << "nothing hit, nothing sounds";

  Click(pane, At(frame, 1920 + 100, 64));
  Settle();
  EXPECT_EQ(cursor(), (std::pair{1920, 64})) << "on a note";
  EXPECT_EQ(SelectedNotes(0), (std::vector<fwtest::SongNote>{{1920, 64}}));
  const Heard heard = m_out.Heard(2);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (std::vector<BYTE>{0x92, 64, 100}));
  EXPECT_EQ(heard[1][1], 64) << "its end when the button came up";

  const struct {
    const char* what;
    std::vector<fwtest::SongNote> selected;
    std::pair<int, int> cursor;
  } elsewhere[] = {
      {"one note: its time, the pitch kept", {{2880, 66}}, {2880, 64}},
      {"two notes: the cursor stays", {{0, 60}, {960, 62}}, {2880, 64}},
      {"none: the cursor stays", {}, {2880, 64}},
  };
  for (const auto& c : elsewhere) {
    SCOPED_TRACE(c.what);
    SelectElsewhere(c.selected);
    Settle();
    EXPECT_EQ(cursor(), c.cursor);
  }

  // Scrolled down far from the notes: a note selected elsewhere brings its row back.
  for (int i = 0; i < 40; ++i) ::SendMessage(PianoWnds(frame).view, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  Settle();
  const int row = (127 - 62) * Facts(frame).rowHeight;
  ASSERT_LT(row, Facts(frame).originY) << "scrolled past the row";
  SelectElsewhere({{960, 62}});
  RECT client{};
  ::GetClientRect(pane, &client);
  const PianoFacts f = Facts(frame);
  EXPECT_GE(row - f.originY, 0);
  EXPECT_LE(row - f.originY + f.rowHeight, client.bottom) << "the row in view";
  EXPECT_EQ(cursor().first, 960);

  // A band from 300 on pitch 63 to 1700 on 61 selects 62 alone; the cursor stays at its press.
  SelectElsewhere({});
  Caret(frame, 0, 62);
  DragThrough(pane, At(frame, 300, 63), {At(frame, 1000, 62), At(frame, 1700, 61)}, WM_LBUTTONUP);
  Settle();
  EXPECT_EQ(SelectedNotes(0), (std::vector<fwtest::SongNote>{{960, 62}}));
  EXPECT_EQ(cursor(), (std::pair{0, 63}));
}

}  // namespace
}  // namespace zep::piano
