// The transport-bar interfaces: every method's slot and the records' bytes, which the bar
// module and the main program, built apart, rely on.
#include <gtest/gtest.h>

#include <cstddef>

#include "interfaces/TransportBar.h"
#include "interfaces/tests/Slots.h"

namespace {

// With value at 4 and a size of 8, the last four bytes are all that value can take.
static_assert(sizeof(TransportBarNotify) == 8 && offsetof(TransportBarNotify, value) == 4);
// The odd size of 9 requires an alignment of 1, so the record must stay packed. From transpose at
// 5 to the end there are four bytes, which do not start on a 4-byte boundary.
static_assert(sizeof(TransportOptions) == 9);
static_assert(offsetof(TransportOptions, clickOn) == 4 && offsetof(TransportOptions, transpose) == 5);
// The offsets go up in steps of 4 to a size of 12, which leaves no room for times wider than 32
// bits.
static_assert(sizeof(TransportLoop) == 12 && offsetof(TransportLoop, start) == 4 && offsetof(TransportLoop, end) == 8);
// Same steps of 4 here: type, punchIn and punchOut at 4, 8 and 12, ending at 16. None of these
// records changes with the pointer size.
static_assert(sizeof(TransportRecordSettings) == 16 && offsetof(TransportRecordSettings, type) == 4 &&
              offsetof(TransportRecordSettings, punchIn) == 8 && offsetof(TransportRecordSettings, punchOut) == 12);
// The beat and the tick follow the record's first four bytes, each 4 bytes after the one before.
static_assert(sizeof(MeasurePosition) == 12 && offsetof(MeasurePosition, beat) == 4 &&
              offsetof(MeasurePosition, tick) == 8);

// The ITransportHost rows run from 3 to 28 without a gap, so a method inserted or moved among them
// shows at once. A caller built earlier calls by slot number: after such a change it would reach a
// different method without any error at load time. ReturnToLastLocation is at 3 because
// ITransportHost2 has its own table; as an extension of ITransportHost it would be at 29.
TEST(TransportLayout, MethodSlots) {
  const struct {
    const char* what;
    size_t actual, expected;
  } cases[] = {
      {"ITransportBar::Connect", Slot(&ITransportBar::Connect), 3},
      {"ITransportBar::Disconnect", Slot(&ITransportBar::Disconnect), 4},
      {"ITransportBar::Notify", Slot(&ITransportBar::Notify), 5},
      {"ITransportPage::OnFloated", Slot(&ITransportPage::OnFloated), 3},
      {"ITransportPage::OnDocked", Slot(&ITransportPage::OnDocked), 4},
      {"ITransportPage::CalcSize", Slot(&ITransportPage::CalcSize), 5},
      {"ITransportPage::EditField", Slot(&ITransportPage::EditField), 6},
      {"ITransportPage::SetActiveFrame", Slot(&ITransportPage::SetActiveFrame), 7},
      {"ITransportHost::SetSyncMode", Slot(&ITransportHost::SetSyncMode), 3},
      {"ITransportHost::Play", Slot(&ITransportHost::Play), 4},
      {"ITransportHost::Stop", Slot(&ITransportHost::Stop), 5},
      {"ITransportHost::SetRecord", Slot(&ITransportHost::SetRecord), 6},
      {"ITransportHost::Locate", Slot(&ITransportHost::Locate), 7},
      {"ITransportHost::SetLoop", Slot(&ITransportHost::SetLoop), 8},
      {"ITransportHost::SetClick", Slot(&ITransportHost::SetClick), 9},
      {"ITransportHost::SetRecordSettings", Slot(&ITransportHost::SetRecordSettings), 10},
      {"ITransportHost::SetTranspose", Slot(&ITransportHost::SetTranspose), 11},
      {"ITransportHost::UseTempoTrack", Slot(&ITransportHost::UseTempoTrack), 12},
      {"ITransportHost::ApplyTempoToTrack", Slot(&ITransportHost::ApplyTempoToTrack), 13},
      {"ITransportHost::SetTempo", Slot(&ITransportHost::SetTempo), 14},
      {"ITransportHost::SetTempoMode", Slot(&ITransportHost::SetTempoMode), 15},
      {"ITransportHost::TickToMeasure", Slot(&ITransportHost::TickToMeasure), 16},
      {"ITransportHost::MeasureToTick", Slot(&ITransportHost::MeasureToTick), 17},
      {"ITransportHost::TickToMilliseconds", Slot(&ITransportHost::TickToMilliseconds), 18},
      {"ITransportHost::MillisecondsToTick", Slot(&ITransportHost::MillisecondsToTick), 19},
      {"ITransportHost::GetMeasureBeats", Slot(&ITransportHost::GetMeasureBeats), 20},
      {"ITransportHost::GetTimeBase", Slot(&ITransportHost::GetTimeBase), 21},
      {"ITransportHost::GetTransportOptions", Slot(&ITransportHost::GetTransportOptions), 22},
      {"ITransportHost::GetSongEnd", Slot(&ITransportHost::GetSongEnd), 23},
      {"ITransportHost::GetTempo", Slot(&ITransportHost::GetTempo), 24},
      {"ITransportHost::GetLoop", Slot(&ITransportHost::GetLoop), 25},
      {"ITransportHost::GetPosition", Slot(&ITransportHost::GetPosition), 26},
      {"ITransportHost::GetRecordSettings", Slot(&ITransportHost::GetRecordSettings), 27},
      {"ITransportHost::BeginBarDrag", Slot(&ITransportHost::BeginBarDrag), 28},
      {"ITransportHost2::ReturnToLastLocation", Slot(&ITransportHost2::ReturnToLastLocation), 3},
  };
  // The loop goes on after a mismatch. Several failures in a row usually mean one insertion just
  // before the first of them.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
