// The section interfaces: the settings record's bytes and every method's slot, which sections
// built apart from the editors rely on.
#include <gtest/gtest.h>

#include <cstddef>

#include "interfaces/Sections.h"
#include "interfaces/tests/Slots.h"

namespace {

// The three fields before mask lie within bytes 0 to 3, so mask starts on a 4-byte boundary.
// Widening one of them, or changing their order, fails one of these checks.
static_assert(offsetof(SectionViewSettings, grid) == 0);
static_assert(offsetof(SectionViewSettings, playScroll) == 2);
static_assert(offsetof(SectionViewSettings, scrollOff) == 3);
static_assert(offsetof(SectionViewSettings, mask) == 4);

// Each interface starts again at slot 3, also IControlSection2 and ICondTrackSection2, which
// therefore have tables of their own and do not extend the first versions. Slot reads the number
// out of the member pointer: with 8-byte pointers, slot 13 is stored as 13 * 8 + 1 = 105, and (105
// - 1) / 8 gives 13 back. A method named here must have no overload, or the template could not
// deduce its type.
TEST(SectionLayout, MethodSlots) {
  const struct {
    const char* what;
    size_t actual, expected;
  } cases[] = {
      {"SyncScroll", Slot(&ISectionSite::SyncScroll), 3},
      {"InvalidateRange", Slot(&ISectionSite::InvalidateRange), 4},
      {"TimeToX", Slot(&ISectionSite::TimeToX), 5},
      {"XToTime", Slot(&ISectionSite::XToTime), 6},
      {"QueryValue", Slot(&ISectionSite::QueryValue), 7},
      {"NotifyViews", Slot(&ISectionSite::NotifyViews), 8},
      {"SetStatusText", Slot(&ISectionSite::SetStatusText), 9},
      {"RunMidiPlugin", Slot(&ISectionSite::RunMidiPlugin), 10},
      {"AddOrRemoveLane", Slot(&IControlSection::AddOrRemoveLane), 3},
      {"SetScrollX", Slot(&IControlSection::SetScrollX), 4},
      {"ScrollBy", Slot(&IControlSection::ScrollBy), 5},
      {"SetBlock", Slot(&IControlSection::SetBlock), 6},
      {"InvalidateTimeRange", Slot(&IControlSection::InvalidateTimeRange), 7},
      {"SetHeaderWidth", Slot(&IControlSection::SetHeaderWidth), 8},
      {"SetPenStyle", Slot(&IControlSection::SetPenStyle), 9},
      {"SetDisplay", Slot(&IControlSection::SetDisplay), 10},
      {"SelectAllInLane", Slot(&IControlSection::SelectAllInLane), 11},
      {"GetLaneKinds", Slot(&IControlSection::GetLaneKinds), 12},
      {"SetLaneKind", Slot(&IControlSection::SetLaneKind), 13},
      {"SetChannel", Slot(&IControlSection::SetChannel), 14},
      {"SetNoteColors", Slot(&IControlSection::SetNoteColors), 15},
      {"ShowLaneKindMenu", Slot(&IControlSection2::ShowLaneKindMenu), 3},
      {"GetLaneInfo", Slot(&IControlSection2::GetLaneInfo), 4},
      {"ShowLane", Slot(&ICondTrackSection::ShowLane), 3},
      {"HideLane", Slot(&ICondTrackSection::HideLane), 4},
      {"SetScrollOrigin", Slot(&ICondTrackSection::SetScrollOrigin), 5},
      {"ScrollBy (conductor)", Slot(&ICondTrackSection::ScrollBy), 6},
      {"InvalidateRange (conductor)", Slot(&ICondTrackSection::InvalidateRange), 7},
      {"HasSelection", Slot(&ICondTrackSection::HasSelection), 8},
      {"GetLaneName", Slot(&ICondTrackSection::GetLaneName), 9},
      {"GetCommandName", Slot(&ICondTrackSection::GetCommandName), 10},
      {"GetEditPage", Slot(&ICondTrackSection::GetEditPage), 11},
      {"Refresh", Slot(&ICondTrackSection::Refresh), 12},
      {"SetViewSettings", Slot(&ICondTrackSection::SetViewSettings), 13},
      {"JumpToMarker", Slot(&ICondTrackSection2::JumpToMarker), 3},
  };
  // The labels leave out the interface name. ScrollBy and InvalidateRange exist in two interfaces,
  // so their second rows carry "(conductor)" to tell the failures apart.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
