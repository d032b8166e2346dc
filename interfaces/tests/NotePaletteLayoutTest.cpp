// The note palette's interfaces: every method's slot and the state record's bytes, which the
// palette module, the main program and the editors, built apart, rely on.
#include <gtest/gtest.h>

#include <cstddef>

#include "interfaces/NotePalette.h"
#include "interfaces/tests/Slots.h"

namespace {

// An odd size is possible only when the record's alignment is 1, as a size is a multiple of the
// alignment. Packing must therefore stay on, or the 9 bytes would grow if a wider field asked for
// alignment.
static_assert(sizeof(NotePaletteState) == 9);
static_assert(offsetof(NotePaletteState, note) == 0 && offsetof(NotePaletteState, dotted) == 1 &&
              offsetof(NotePaletteState, tuplet) == 5 && offsetof(NotePaletteState, gate) == 6 &&
              offsetof(NotePaletteState, dynamics) == 7 && offsetof(NotePaletteState, velocity) == 8);

// Slots count from 0, so a first method at 3 has three vtable entries before it. SetGrid is at 3
// again because INotePaletteHost2 does not continue the table of INotePaletteHost, where it would
// come after StateChanged, at 5.
TEST(NotePaletteLayout, MethodSlots) {
  const struct {
    const char* what;
    size_t actual, expected;
  } cases[] = {
      {"INotePalette::Attach", Slot(&INotePalette::Attach), 3},
      {"INotePalette::Detach", Slot(&INotePalette::Detach), 4},
      {"INotePaletteView::OnFloated", Slot(&INotePaletteView::OnFloated), 3},
      {"INotePaletteView::OnDocked", Slot(&INotePaletteView::OnDocked), 4},
      {"INotePaletteView::GetState", Slot(&INotePaletteView::GetState), 5},
      {"INotePaletteView::SetState", Slot(&INotePaletteView::SetState), 6},
      {"INotePaletteView::GetLayoutSize", Slot(&INotePaletteView::GetLayoutSize), 7},
      {"INotePaletteView::SetDynamics", Slot(&INotePaletteView::SetDynamics), 8},
      {"INotePaletteView::GetAutoHide", Slot(&INotePaletteView::GetAutoHide), 9},
      {"INotePaletteHost::HideRequest", Slot(&INotePaletteHost::HideRequest), 3},
      {"INotePaletteHost::StateChanged", Slot(&INotePaletteHost::StateChanged), 4},
      {"INotePaletteHost2::SetGrid", Slot(&INotePaletteHost2::SetGrid), 3},
  };
  // The label tells which method moved. Inserting one method shifts those after it, so the first
  // failing row marks the place.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
