// The staff window's dialogs on a real song: Select Track.
#include <gtest/gtest.h>

#include "plugins/staff/tests/StaffPageHosted.h"

namespace zep::staff::test {
namespace {

using StaffDialogs = StaffPageHosted;

// The song's MIDI tracks with a block are offered, ticked when shown; OK shows the ticked ones,
// and a shown track that is not offered (no block) goes.
TEST_F(StaffDialogs, SelectTrackOffersTracksWithBlocksAndShowsTheTickedOnes) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Facts(frame).rows, MidiTrackCount());
  char listing[512] = {};
  // Nothing toggled: the offered tracks (those with a block) stay, the tracks without blocks go.
  const size_t withBlocks = MidiBlocks().size();
  ASSERT_EQ(withBlocks, 3u) << "the song's own block and the fixture's two";
  EXPECT_EQ(m_selectTracksFn(frame, nullptr, 0, listing, sizeof listing), 3);
  EXPECT_STREQ(listing, "1 Track 9\n1 Track 10\n1 Track 25\n") << "unnamed tracks are numbered; the conductor is not offered";
  StaffFacts f = Facts(frame);
  EXPECT_EQ(f.rows, 3);
  EXPECT_EQ(f.trackBoxCount, 3);
  EXPECT_EQ(f.trackBoxSel, 0);
  // The first untoggled: the other two are shown.
  const int first[] = {0};
  EXPECT_EQ(m_selectTracksFn(frame, first, 1, listing, sizeof listing), 2);
  EXPECT_EQ(Facts(frame).rows, 2);
  EXPECT_EQ(Facts(frame).trackBoxCount, 2);
  EXPECT_EQ(m_selectTracksFn(frame, nullptr, 0, listing, sizeof listing), 2);
  EXPECT_STREQ(listing, "0 Track 9\n1 Track 10\n1 Track 25\n");
  // Every box cleared: the dialog gives no track.
  const int rest[] = {1, 2};
  EXPECT_EQ(m_selectTracksFn(frame, rest, 2, listing, sizeof listing), 0);
}

}  // namespace
}  // namespace zep::staff::test
