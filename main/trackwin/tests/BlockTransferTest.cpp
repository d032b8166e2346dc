// The block transfer: round trips with their block records, events and colours; empty and long
// audio transfers; damaged headers; a copy in one song pasted into another.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/view/EventTransform.h"
#include "main/host/EventConversion.h"
#include "main/trackwin/BlockTransform.h"
#include "platform/win32/Global.h"
#include "main/trackwin/tests/TrackWindowFixture.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Menu.h"

using namespace zep::trackwin::test;
using zep::shell::test::App;

namespace {

class BlockTransferTest : public TrackWindowTest {
 protected:
  void Select(std::initializer_list<std::pair<int, int>> blocks) {
    CSongEdit edit(song, 1, "");
    song->ClearBlockSelection();
    for (auto [t, b] : blocks) song->SelectBlock(TrackAt(t), song->GetBlockAt(TrackAt(t), b));
  }
  // Writes the selection and reads it back into `out`.
  bool RoundTrip(CTrkBlockTransform& out, IStorage** keep = nullptr) {
    IStorage* storage = CreateMemoryStorage();
    CTrkBlockTransform in(song, view->GetBlockDocument());
    bool ok = in.Write(storage) && out.Read(storage, 0);
    if (keep) *keep = storage;
    else storage->Release();
    return ok;
  }
  std::vector<std::unique_ptr<CMenu>> m_menus;
};

TEST_F(BlockTransferTest, BlocksTravelWithTimesTracksEventsAndColours) {
  Select({{1, 0}, {2, 0}});
  CTrkBlockTransform out(song, view->GetBlockDocument());
  ASSERT_TRUE(RoundTrip(out));
  ASSERT_EQ(out.m_blocks.size(), 2u);
  EXPECT_EQ(out.m_baseTime, 0);
  EXPECT_EQ(out.m_anchorTrack, 1);
  EXPECT_EQ(out.m_blocks[0]->name, "Intro");
  EXPECT_EQ(out.m_blocks[0]->length, 7680);
  EXPECT_EQ(out.m_blocks[0]->events.size(), 4u);
  EXPECT_EQ(out.m_blocks[0]->audioDuration, -1);
  EXPECT_EQ(out.m_blocks[1]->relativeStart, 3840);
  EXPECT_EQ(out.m_blocks[1]->relativeTrack, 1);
  EXPECT_EQ(out.m_colours, (std::vector<DWORD>{kPianoColour, kBassColour}));
  // The audio block carries its region's length.
  Select({{6, 0}});
  CTrkBlockTransform audio(song, nullptr);
  ASSERT_TRUE(RoundTrip(audio));
  ASSERT_EQ(audio.m_blocks.size(), 1u);
  EXPECT_EQ(audio.m_blocks[0]->audioDuration, 600000000);
}

TEST_F(BlockTransferTest, EmptyEqualStartsAndLongAudio) {
  Select({});
  CTrkBlockTransform empty(song, nullptr);
  ASSERT_TRUE(RoundTrip(empty));
  EXPECT_TRUE(empty.m_blocks.empty());
  // Two blocks at one start both read back at relative start 0.
  Select({{3, 0}, {4, 0}});
  CTrkBlockTransform same(song, nullptr);
  ASSERT_TRUE(RoundTrip(same));
  ASSERT_EQ(same.m_blocks.size(), 2u);
  EXPECT_EQ(same.m_blocks[0]->relativeStart, 0);
  EXPECT_EQ(same.m_blocks[1]->relativeStart, 0);
  // A region longer than 2^32 units keeps its high half.
  {
    CSongEdit edit(song, 1, "long");
    POSITION t = TrackAt(6), b = song->GetFirstBlockPosition(t);
    POSITION e = song->GetFirstEventPosition(t, b);
    SongEventData d{};
    ASSERT_TRUE(song->GetEventData(t, b, e, &d, FALSE));
    AudioBlockData a;
    std::memcpy(&a, d.data, sizeof a);
    a.regionEnd = 5000000000LL;
    std::u16string path(reinterpret_cast<const char16_t*>(a.path));
    a.path = reinterpret_cast<WCHAR*>(path.data());
    std::vector<BYTE> raw(sizeof a);
    std::memcpy(raw.data(), &a, sizeof a);
    SongEventData changed = d;
    changed.data = raw.data();
    ASSERT_NE(song->ModifyEvent(t, b, e, &changed, FALSE), nullptr);
  }
  Select({{6, 0}});
  CTrkBlockTransform audio(song, nullptr);
  ASSERT_TRUE(RoundTrip(audio));
  ASSERT_EQ(audio.m_blocks.size(), 1u);
  EXPECT_EQ(audio.m_blocks[0]->audioDuration, 5000000000LL);
}

TEST_F(BlockTransferTest, AHeaderThatDisagreesWithTheStreamsIsRefused) {
  Select({{1, 0}, {2, 0}});
  for (LONG count : {1, 3, -1}) {
    SCOPED_TRACE(count);
    IStorage* storage = nullptr;
    CTrkBlockTransform first(song, nullptr);
    ASSERT_TRUE(RoundTrip(first, &storage));
    IStorage* sub = nullptr;
    ASSERT_TRUE(SUCCEEDED(storage->OpenStorage(kBlockTransformName, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, nullptr, 0, &sub)));
    IStream* header = nullptr;
    ASSERT_TRUE(SUCCEEDED(sub->CreateStream(u"BrevanoBlockHeader", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &header)));
    const LONG words[4] = {count, 0, 0, 1};
    ULONG written = 0;
    header->Write(words, sizeof words, &written);
    header->Release();
    sub->Release();
    CTrkBlockTransform damaged(song, nullptr);
    EXPECT_FALSE(damaged.Read(storage, 0));
    storage->Release();
  }
  // Only the test for the sub-storage, and a storage without one.
  IStorage* bare = CreateMemoryStorage();
  CTrkBlockTransform none(song, nullptr);
  EXPECT_FALSE(none.Read(bare, 1));
  bare->Release();
}

TEST_F(BlockTransferTest, CopiedInOneSongPastedInAnother) {
  Select({{1, 0}, {2, 0}});
  ASSERT_TRUE(view->Copy());
  EXPECT_TRUE(view->CanPaste());
  CMainFrame* other = NewSong();
  ASSERT_NE(other, nullptr);
  auto* otherView = dynamic_cast<CTrkBlkView*>(other->Splitter().GetPane(0, 1));
  ASSERT_NE(otherView, nullptr);
  CBrevanoDoc* target = other->GetSong();
  // The new song has tracks to paste onto.
  ASSERT_GE(target->Tracks().GetCount(), 3);
  const int steps = target->GetUndoStepCount();
  otherView->m_pasteTrack = 2;
  otherView->m_pasteTime = 7680;
  ASSERT_TRUE(otherView->Paste());
  EXPECT_EQ(target->GetUndoStepCount(), steps + 1);
  EXPECT_EQ(otherView->m_pasteTrack, -1);
  POSITION t2 = target->Tracks().FindIndex(2), t3 = target->Tracks().FindIndex(3);
  BlockData d;
  ASSERT_TRUE(target->GetBlockData(t2, target->GetLastBlockPosition(t2), &d));
  EXPECT_EQ(d.start, 7680);
  EXPECT_EQ(d.end, 15360);
  EXPECT_EQ(d.name, "Intro");
  EXPECT_EQ(d.colour, kPianoColour);
  ASSERT_TRUE(target->GetBlockData(t3, target->GetLastBlockPosition(t3), &d));
  EXPECT_EQ(d.start, 11520);
  EXPECT_EQ(target->GetBlockCount(t2) > 0, true);
  int events = 0;
  for (POSITION e = target->GetFirstEventPosition(t2, target->GetLastBlockPosition(t2)); e; ++events) {
    SongEventData ev{};
    target->GetNextEvent(t2, target->GetLastBlockPosition(t2), &e, &ev, FALSE);
  }
  EXPECT_EQ(events, 4);
  // The source song is untouched.
  EXPECT_EQ(Blocks(1).size(), 2u);
}

}  // namespace

// The block area's context menu: while it is up, a paste goes to the row and the snapped time
// under the pointer (left of the area: its left edge); the chosen command reaches the view; then
// the paste place is cleared and the menu destroyed.
TEST_F(BlockTransferTest, ContextMenuSetsThePastePlaceWhileItIsUp) {
  Select({{1, 0}});
  std::pair<int, int> place;
  view->m_contextMenuBuilder = [&]() -> CMenu* {
    place = {view->m_pasteTrack, view->m_pasteTime};
    auto* menu = new CMenu;
    CMenu popup;
    if (!menu->CreateMenu() || !popup.CreatePopupMenu()) return nullptr;
    popup.AppendMenu(MF_STRING, ID_RENAME_BLOCK, "&Rename");
    menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "Block");
    m_menus.emplace_back(menu);
    return menu;
  };
  const struct {
    int x, y;
    int track, time;
  } cases[] = {{X(8000), RowY(3, 10), 3, roll->Snap(roll->TickAtClientX(X(8000)))}, {-5, RowY(2, 10), 2, 0}};
  for (const auto& c : cases) {
    CPoint at(c.x, c.y);
    roll->ClientToScreen(&at);
    CMenu::SetAutoChoice(ID_RENAME_BLOCK);
    roll->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(roll->GetSafeHwnd()), MAKELPARAM(at.x, at.y));
    EXPECT_EQ(place, std::make_pair(c.track, c.time)) << c.x;
    EXPECT_EQ(m_menus.back()->GetSafeHmenu(), nullptr);
    EXPECT_EQ(view->m_pasteTrack, -1);
    EXPECT_EQ(view->m_pasteTime, -1);
    EXPECT_TRUE(roll->IsRenaming());  // the command went through the frame to the view
    roll->EndRename(true);
  }
  view->m_contextMenuBuilder = nullptr;
}

namespace {

// What another window drops on the block area: its data object over a transfer storage.
class DropTest : public BlockTransferTest {
 protected:
  // An editor's events at those times (block ticks), notes of key 60 + n.
  COleDataSource* EditorEvents(std::initializer_list<int> times) {
    CEventTransform events(view->GetBlockDocument());
    BYTE key = 60;
    for (int t : times) {
      auto* rec = new tagMPEVENT{};
      EXPECT_EQ(SongEventToRecord(songtest::Note(0, 0, key++, 100, 240).rec, rec, 0), S_OK);
      rec->time = t;
      events.m_events.AddTail(rec);
    }
    IStorage* storage = CreateMemoryStorage();
    EXPECT_TRUE(events.WriteToStorage(storage, 0));
    CClipFormat format;
    return format.CreateDataSource(storage);
  }
  // A drop's data object over a transfer storage (taken over), alive until the next one.
  COleDataObject* Offer(IStorage* storage) {
    CClipFormat format;
    m_offered.reset(format.CreateDataSource(storage));
    m_offer = std::make_unique<COleDataObject>();
    if (!m_offered) return nullptr;
    m_offer->Attach(m_offered->GetDataObject(), FALSE);
    return m_offer.get();
  }
  std::unique_ptr<COleDataSource> m_offered;
  std::unique_ptr<COleDataObject> m_offer;
  std::vector<SongEventData> Events(int trackIndex, POSITION block) {
    std::vector<SongEventData> out;
    POSITION t = TrackAt(trackIndex);
    for (POSITION e = song->GetFirstEventPosition(t, block); e;) {
      SongEventData d{};
      if (!song->GetNextEvent(t, block, &e, &d, FALSE)) break;
      out.push_back(d);
    }
    return out;
  }
};

TEST_F(DropTest, EffectsByKeysAndPlace) {
  std::unique_ptr<COleDataSource> source(EditorEvents({0}));
  ASSERT_NE(source, nullptr);
  COleDataObject data;
  data.Attach(source->GetDataObject(), FALSE);
  EXPECT_TRUE(roll->CanAccept(&data));
  const struct {
    const char* what;
    DWORD keys;
    int y;
    DROPEFFECT effect;
  } cases[] = {{"nothing held", 0, RowY(2), DROPEFFECT_MOVE},
               {"Ctrl", MK_CONTROL, RowY(2), DROPEFFECT_COPY | DROPEFFECT_MOVE},
               {"Alt", 0x20, RowY(2), DROPEFFECT_MOVE | DROPEFFECT_LINK},
               {"Ctrl and Alt", MK_CONTROL | 0x20, RowY(2), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK},
               {"below the last track", 0, RowY(6) + 400, DROPEFFECT_NONE}};
  for (const auto& c : cases) EXPECT_EQ(roll->DragEffect(&data, c.keys, X(1000), c.y), c.effect) << c.what;
  // Data of another kind is refused and changes nothing.
  COleDataSource other;
  other.CacheGlobalData(CF_TEXT, GlobalAlloc(GMEM_MOVEABLE, 4));
  COleDataObject text;
  text.Attach(other.GetDataObject(), FALSE);
  EXPECT_FALSE(roll->CanAccept(&text));
  EXPECT_EQ(roll->DragEffect(&text, 0, X(1000), RowY(2)), DROPEFFECT_NONE);
  const int steps = song->GetUndoIndex();
  EXPECT_FALSE(roll->Drop(&text, DROPEFFECT_MOVE, X(1000), RowY(2)));
  EXPECT_EQ(song->GetUndoIndex(), steps);
}

// An editor's notes dropped on the bass track: one new block of 960 ticks at the snapped drop
// time holding them, the earliest (before its own start) at the block's start; one undo step.
TEST_F(DropTest, EditorEventsBecomeOneBlock) {
  std::unique_ptr<COleDataSource> source(EditorEvents({480, -240, 0}));
  ASSERT_NE(source, nullptr);
  COleDataObject data;
  data.Attach(source->GetDataObject(), FALSE);
  const size_t before = Blocks(2).size();
  const int steps = song->GetUndoIndex();
  const int tick = roll->Snap(roll->TickAtClientX(X(20000)));
  ASSERT_TRUE(roll->Drop(&data, DROPEFFECT_MOVE, X(20000), RowY(2)));
  EXPECT_EQ(song->GetUndoIndex(), steps + 1);
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Drag&Drop Event");
  const auto blocks = Blocks(2);
  ASSERT_EQ(blocks.size(), before + 1);
  POSITION t = TrackAt(2), made = nullptr;
  for (POSITION b = song->GetFirstBlockPosition(t); b;) {
    const POSITION at = b;
    BlockData d;
    song->GetNextBlockData(t, &b, &d);
    if (d.start == tick) made = at;
  }
  ASSERT_NE(made, nullptr);
  BlockData d;
  ASSERT_TRUE(song->GetBlockData(t, made, &d));
  EXPECT_EQ(d.end - d.start, 960);
  std::vector<std::pair<int, int>> keys;
  for (const SongEventData& e : Events(2, made)) keys.emplace_back(e.time, e.bytes[0]);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{0, 61}, {240, 62}, {720, 60}}));
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(Blocks(2).size(), before);
}

// A paste takes what a copy elsewhere put on the clipboard: an editor's events become one new
// block at the paste place, and blocks copied with a time selection keep their distance from its
// left edge; each paste is one step named "Paste".
TEST_F(DropTest, APasteTakesAnEditorsEventsAndTheCopiedTimeSelection) {
  // The time selection starts a measure before the bass line.
  Select({{2, 0}});
  const int first = Blocks(2).front().start;
  ASSERT_EQ(first, 3840);
  roll->SetTimeSelection(X(first - 3840), 0, 0);
  roll->SetTimeSelection(X(first + 960), 0, 1);
  ASSERT_TRUE(view->Copy());
  roll->SetTimeSelection(0, 0, 3);
  view->m_pasteTrack = 2;
  view->m_pasteTime = 15360;
  const int steps = song->GetUndoIndex();
  ASSERT_TRUE(view->Paste());
  std::vector<int> starts;
  for (const BlockData& d : Blocks(2)) starts.push_back(d.start);
  EXPECT_EQ(starts, (std::vector<int>{3840, 15360 + 3840})) << "a measure after the paste time";
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Paste");

  EditorEvents({0, 480})->SetClipboard();
  view->m_pasteTrack = 2;
  view->m_pasteTime = 7680;
  ASSERT_TRUE(view->Paste());
  EXPECT_EQ(song->GetUndoIndex(), steps + 2);
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Paste");
  std::vector<std::pair<int, int>> made;
  for (const BlockData& d : Blocks(2)) made.emplace_back(d.start, d.end);
  const int at = roll->Snap(7680);
  EXPECT_NE(std::find(made.begin(), made.end(), std::make_pair(at, at + 960)), made.end()) << "the editor's events";
}

// The conductor pane's events dragged over: they join the conductor track at the snapped time.
TEST_F(DropTest, ConductorTrackEventsArePastedAtTheDropTime) {
  CCondTrackTransform tempo(view->GetBlockDocument());
  // Made on the program's own song, it targets the conductor track's first block.
  ASSERT_NE(tempo.m_track, nullptr);
  EXPECT_EQ(tempo.m_track, song->Tracks().GetHeadPosition());
  EXPECT_EQ(tempo.m_block, song->Tracks().GetHead()->Blocks().GetHeadPosition());
  auto* rec = new tagMPEVENT{};
  songtest::Ev slower = songtest::Meta(0, {0x51, 0x09, 0x27, 0xC0});  // 100 bpm
  slower.rec.data = slower.bytes.data();
  slower.rec.size = static_cast<DWORD>(slower.bytes.size());
  ASSERT_EQ(SongEventToRecord(slower.rec, rec, 0), S_OK);
  tempo.m_events.AddTail(rec);
  IStorage* storage = CreateMemoryStorage();
  ASSERT_TRUE(tempo.WriteToStorage(storage, 0));
  COleDataObject* data = Offer(storage);
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(roll->CanAccept(data));
  const int x = X(7900), tick = roll->Snap(roll->TickAtClientX(x));
  ASSERT_NE(tick, roll->TickAtClientX(x));
  const auto tempoTicks = [&] {
    std::vector<int> out;
    POSITION c = song->GetConductorTrack();
    for (POSITION b = song->GetFirstBlockPosition(c); b;) {
      const POSITION block = b;
      BlockData bd;
      if (!song->GetNextBlockData(c, &b, &bd)) break;
      for (POSITION e = song->GetFirstEventPosition(c, block); e;) {
        SongEventData d{};
        if (!song->GetNextEvent(c, block, &e, &d, TRUE)) break;
        if (d.kind == EVK_META && d.size >= 1 && d.data[0] == 0x51) out.push_back(d.time);
      }
    }
    return out;
  };
  const auto before = tempoTicks();
  const int steps = song->GetUndoIndex();
  ASSERT_TRUE(roll->Drop(data, DROPEFFECT_MOVE, x, RowY(2)));
  EXPECT_EQ(song->GetUndoIndex(), steps + 1);
  EXPECT_EQ(LastStepName(), "Drag&Drop Event");
  auto after = tempoTicks();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), tick);
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(tempoTicks(), before);
}

// Blocks of another song dragged over: inserted as copies with their grab point at the pointer.
TEST_F(DropTest, AnotherSongsBlocksLandWhereTheyAreDropped) {
  Select({{1, 0}});
  IStorage* storage = CreateMemoryStorage();
  CTrkBlockTransform out(song, view->GetBlockDocument());
  ASSERT_TRUE(out.Write(storage));
  COleDataObject* data = Offer(storage);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(roll->CanAccept(data));
  const size_t before = Blocks(3).size();
  const int tick = roll->Snap(roll->TickAtClientX(X(30720)));
  ASSERT_TRUE(roll->Drop(data, DROPEFFECT_COPY, X(30720), RowY(3)));
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Drag&Drop Block");
  const auto blocks = Blocks(3);
  ASSERT_EQ(blocks.size(), before + 1);
  EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](const BlockData& b) {
    return b.start == tick && b.name == "Intro" && b.colour == kPianoColour;
  }));
}

// A drag out of the block area carries the selected blocks with the point they were grabbed
// by; back over the area it moves them (a copy with Ctrl), elsewhere it inserts copies.
TEST_F(DropTest, ADraggedBlockKeepsItsGrabPoint) {
  Select({{1, 0}});
  const BlockData intro = Blocks(1)[0];
  TrkBlockHit hit{TrackAt(1), song->GetBlockAt(TrackAt(1), 0), 0, 1, X(1920), RowY(1), intro.start, intro.end - intro.start};
  std::unique_ptr<COleDataSource> source(roll->CreateDataSource(&hit));
  ASSERT_NE(source, nullptr);
  COleDataObject data;
  data.Attach(source->GetDataObject(), FALSE);
  CClipFormat format;
  CTrkBlockTransform header(song, view->GetBlockDocument());
  ASSERT_TRUE(header.Read(format.GetStorage(&data), 2));
  EXPECT_EQ(header.m_baseTime, intro.start);
  EXPECT_EQ(header.m_grabOffset, roll->TickAtClientX(X(1920)) - intro.start);
  EXPECT_EQ(header.m_anchorTrack, 1);

  // Back over the area, held by the same point two bars on and one track down: a move.
  roll->SetOwnDrag(true);
  const int x = X(1920 + 7680);
  const int expected = roll->Snap(std::max(0, roll->TickAtClientX(x) - header.m_grabOffset));
  const size_t bass = Blocks(2).size();
  // Coming in, the drag is a move whatever the keys, and moves reported where it came in show
  // nothing; once the pointer has left that point the keys count, there too, and the block's
  // outline shows where it would land; leaving takes it away.
  EXPECT_EQ(roll->OnDragEnter(&data, MK_CONTROL, x, RowY(2)), DROPEFFECT_MOVE);
  for (int again = 0; again < 2; ++again) EXPECT_EQ(roll->OnDragOver(&data, MK_CONTROL, x, RowY(2)), DROPEFFECT_MOVE);
  EXPECT_TRUE(roll->m_feedback.IsEmpty());
  EXPECT_EQ(roll->OnDragOver(&data, MK_CONTROL, x, RowY(2) + 1), DROPEFFECT_COPY | DROPEFFECT_MOVE);
  EXPECT_EQ(roll->m_feedback.GetCount(), 1);
  EXPECT_EQ(roll->OnDragOver(&data, MK_CONTROL, x, RowY(2)), DROPEFFECT_COPY | DROPEFFECT_MOVE);
  roll->OnDragLeave();
  EXPECT_EQ(roll->OnDragEnter(&data, 0, x, RowY(2)), DROPEFFECT_MOVE);
  EXPECT_EQ(roll->OnDragOver(&data, 0, x, RowY(2) + 1), DROPEFFECT_MOVE);
  ASSERT_EQ(roll->m_feedback.GetCount(), 1);
  const CRect outline = roll->m_feedback.GetHead();
  EXPECT_EQ(outline.left, roll->ContentXOfTick(expected));
  EXPECT_EQ(outline.right, roll->ContentXOfTick(expected + intro.end - intro.start));
  EXPECT_TRUE(outline.top <= RowY(2) + roll->m_originY && RowY(2) + roll->m_originY < outline.bottom) << "on the bass row";
  roll->OnDragLeave();
  EXPECT_TRUE(roll->m_feedback.IsEmpty());
  ASSERT_TRUE(roll->Drop(&data, DROPEFFECT_MOVE, x, RowY(2)));
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Move Block");
  EXPECT_EQ(Blocks(1).size(), 1u);
  ASSERT_EQ(Blocks(2).size(), bass + 1);
  const auto moved = Blocks(2);
  EXPECT_TRUE(std::any_of(moved.begin(), moved.end(), [&](const BlockData& b) { return b.start == expected && b.name == "Intro"; }));
  ASSERT_TRUE(song->Undo());
  // With Ctrl the blocks stay and copies land.
  ASSERT_TRUE(roll->Drop(&data, DROPEFFECT_COPY | DROPEFFECT_MOVE, x, RowY(2)));
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Copy");
  EXPECT_EQ(Blocks(1).size(), 2u);
  EXPECT_EQ(Blocks(2).size(), bass + 1);
  ASSERT_TRUE(song->Undo());
  // With Alt a link block to the dragged one (still the selection, as during a drag).
  Select({{1, 0}});
  const POSITION intro0 = song->GetBlockAt(TrackAt(1), 0);
  ASSERT_TRUE(roll->Drop(&data, DROPEFFECT_MOVE | DROPEFFECT_LINK, x, RowY(2)));
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Link Block");
  const auto linked = Blocks(2);
  const auto link = std::find_if(linked.begin(), linked.end(), [&](const BlockData& b) { return b.name == "*Intro"; });
  ASSERT_NE(link, linked.end());
  EXPECT_EQ(link->type, static_cast<DWORD>(BLOCK_LINK));
  EXPECT_EQ(link->start, expected);
  EXPECT_EQ(link->linkBlock, intro0);
  ASSERT_TRUE(song->Undo());
  // With Ctrl and Alt the notes join the bass block that holds the drop time; the piano block stays.
  Select({{1, 0}});
  const POSITION bassBlock = song->GetBlockAt(TrackAt(2), 0);
  const size_t bassEvents = Events(2, bassBlock).size();
  ASSERT_TRUE(roll->Drop(&data, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, x, RowY(2)));
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Merge Block");
  EXPECT_EQ(Events(2, bassBlock).size(), bassEvents + 4);
  EXPECT_EQ(Blocks(2).size(), bass);
  EXPECT_EQ(Blocks(1).size(), 2u);
  ASSERT_TRUE(song->Undo());
  // With Shift held the block keeps its time and changes only its track.
  Select({{1, 0}});
  keybd_event(VK_SHIFT, 0, 0, 0);
  const BOOL dropped = roll->Drop(&data, DROPEFFECT_MOVE, x, RowY(2));
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  ASSERT_TRUE(dropped);
  const auto kept = Blocks(2);
  EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const BlockData& b) { return b.start == intro.start && b.name == "Intro"; }));
  roll->SetOwnDrag(false);
}

}  // namespace
