// The block transfer: round trips with their block records, events and colours; empty and long
// audio transfers; damaged headers; a copy in one song pasted into another.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/view/EventTransform.h"
#include "main/trackwin/BlockTransform.h"
#include "main/trackwin/tests/TrackWindowFixture.h"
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
