/*
 * Maps a command id to the row that tells how its menu item is enabled or checked and who handles
 * it. The rows sit in one constant array sorted by id; one function searches it for a single id,
 * the other hands out the whole array to callers that walk it. Both return pointers into that
 * array, so the rows live as long as the program and must not be freed.
 */
#include "main/shell/CommandTable.h"

#include <algorithm>
#include <iterator>

namespace {
using R = CommandRule;
using P = CommandRoute;
// Rows must stay ascending by first id and must not overlap, since the lookup tests a single
// candidate row. If a narrow row sat inside a wider range, the range's ids past the narrow row's
// end would come back as unknown. Gaps are allowed and mean that no row covers the id. Both ends
// are inclusive, so a single command repeats its id. A range shares one rule and one route, so a
// neighbour that differs needs its own row: 32778 to 32782 go to the view, 32783 to the frame.
const CommandRow kRows[] = {
    {500, 628, "plug-in window items", R::NoUpdate, P::Frame},
    {650, 778, "plug-in Open and Audio Mixer items", R::NoUpdate, P::Frame},
    {800, 928, "plug-in Unload items", R::NoUpdate, P::Frame},
    {2050, 2070, "conductor-track section items", R::NoUpdate, P::View},
    {9000, 9020, "conductor-track section view items", R::NoUpdate, P::View},
    {32772, 32772, "&Sync Settings...", R::NoUpdate, P::Frame},
    {32773, 32773, "&Import Audio...", R::Always, P::Frame},
    {32774, 32774, "&Export Audio...", R::Selection, P::Frame},
    {32777, 32777, "&History...", R::Selection, P::Frame},
    {32778, 32782, "block selection rules", R::Selection, P::View},
    {32783, 32783, "&Un-mix Block", R::Selection, P::Frame},
    {32784, 32784, "Mi&x Block", R::Selection, P::Frame},
    {32785, 32785, "&Move Block...", R::Selection, P::Frame},
    {32786, 32786, "Create &Link Block", R::Selection, P::Frame},
    {32787, 32787, "Convert to &Normal Block", R::Selection, P::Frame},
    {32790, 32794, "MIDI settings pages", R::NoUpdate, P::Frame},
    {32795, 32796, "audio settings pages", R::NoUpdate, P::Frame},
    {32798, 32798, "&Metronome...", R::NoUpdate, P::Frame},
    {32799, 32799, "&Record/Playback...", R::NoUpdate, P::Frame},
    {32800, 32800, "&Shortcut Key...", R::NoUpdate, P::Frame},
    {32801, 32801, "&Remote Control...", R::NoUpdate, P::Frame},
    {32803, 32803, "&Wave Editor Setting...", R::NoUpdate, P::Frame},
    {32805, 32805, "&Insert Measure...", R::NoUpdate, P::Frame},
    {32806, 32806, "&Delete Measure...", R::NoUpdate, P::Frame},
    {32807, 32807, "&Insert Track", R::NoUpdate, P::Frame},
    {32808, 32808, "&Delete Track", R::Selection, P::Frame},
    {32809, 32814, "block-area tools", R::Check, P::Frame},
    {32816, 32816, "&Set...", R::NoUpdate, P::Frame},
    {32818, 32818, "&Window Bar", R::Check, P::Frame},
    {32820, 32828, "song frames", R::NoUpdate, P::Frame},
    {32829, 32829, "more song frames", R::NoUpdate, P::Frame},
    {32830, 32838, "plug-in windows", R::NoUpdate, P::Frame},
    {32839, 32839, "Others...", R::NoUpdate, P::Frame},
    {32850, 32850, "&Tone Generator...", R::NoUpdate, P::Frame},
    {32851, 32853, "transport bars", R::Check, P::Frame},
    {32854, 32854, "background playback", R::Check, P::Frame},
    {32855, 32855, "&Enable only during Rec/Play", R::Check, P::Frame},
    {32856, 32856, "&Disable Audio", R::Check, P::Frame},
    {32858, 32958, "MIDI plug-in jobs", R::Selection, P::Frame},
    {32960, 33060, "audio plug-in jobs", R::Always, P::Frame},
    {33100, 33105, "pen shapes", R::Check, P::Frame},
    {33114, 33114, "Block &Color...", R::Selection, P::Frame},
    {33117, 33117, "&Background Color...", R::NoUpdate, P::Frame},
    {33121, 33321, "effects", R::Selection, P::Frame},
    {33322, 33322, "&Draw/Edit Bar", R::Check, P::Frame},
    {33323, 33323, "&Grid Bar", R::Check, P::Frame},
    {33324, 33326, "scroll modes", R::Check, P::Frame},
    {33329, 33329, "&Delete Event of Displayed Parameter", R::Selection, P::Frame},
    {33331, 33458, "default window items", R::Check, P::Frame},
    {33459, 33459, "Send &All Note Off", R::NoUpdate, P::Frame},
    {33460, 33460, "&Refresh Wave Display", R::NoUpdate, P::Frame},
    {33462, 33462, "&Reset Audio ", R::Selection, P::Frame},
    {33463, 33463, "Create &Block", R::NoUpdate, P::View},
    {33464, 33465, "resolution and soft synth pages", R::NoUpdate, P::Frame},
    {33466, 33766, "VST effects", R::Selection, P::Frame},
    {34157, 34157, "&Block", R::Selection, P::Frame},
    {34158, 34158, "&Track", R::Selection, P::Frame},
    {34159, 34159, "Track &Infomation", R::Check, P::Frame},
    {50000, 50001, "track select", R::NoUpdate, P::Frame},
    {50002, 50004, "parameter cursor", R::NoUpdate, P::View},
    {50010, 50021, "transport", R::NoUpdate, P::Frame},
    {50030, 50036, "location bar fields", R::NoUpdate, P::Frame},
    {50040, 50043, "recording bar settings", R::NoUpdate, P::Frame},
    {50050, 50053, "zoom", R::NoUpdate, P::Frame},
    {50060, 50067, "loop points", R::NoUpdate, P::Frame},
    {50070, 50071, "markers", R::NoUpdate, P::View},
    {50080, 50083, "grid steps", R::NoUpdate, P::Frame},
    {50090, 50092, "block selection keys", R::NoUpdate, P::View},
    {50093, 50094, "block moves", R::NoUpdate, P::View},
    {50100, 50100, "Scroll Mode Switch", R::NoUpdate, P::Frame},
    {50101, 50101, "Activate Track View", R::NoUpdate, P::Frame},
    {50249, 50249, "Enter a rest during step recording", R::Selection, P::Frame},
    {50250, 50281, "note palette values", R::Selection, P::Frame},
    {50290, 50297, "note palette dynamics", R::Selection, P::Frame},
    {57632, 57632, "&Delete", R::Selection, P::View},
    {57634, 57634, "&Copy\tCtrl+C", R::Selection, P::View},
    {57635, 57635, "Cu&t\tCtrl+X", R::Selection, P::View},
    {57637, 57637, "&Paste\tCtrl+V", R::Selection, P::View},
    {57640, 57640, "&Repeat...", R::NoUpdate, P::Frame},
    {57642, 57642, "&All Blocks", R::NoUpdate, P::View},
    {57643, 57643, "&Undo \tCtrl+Z", R::Selection, P::Frame},
    {57644, 57644, "&Redo ", R::Selection, P::Frame},
    {59392, 59392, "&Toolbar", R::NoUpdate, P::Frame},
};
}  // namespace

const CommandRow* FindFrameCommand(UINT id) {
  // The search stops at the first row that starts after the id, so the row before it is the only
  // one that can hold the id. For 32780 it stops at the row starting at 32783, and stepping back
  // gives 32778 to 32782.
  auto it = std::upper_bound(std::begin(kRows), std::end(kRows), id,
                             [](UINT v, const CommandRow& r) { return v < r.first; });
  // An id below the first row, such as 499, has no row before it, and stepping back from the
  // beginning would be undefined.
  if (it == std::begin(kRows)) return nullptr;
  --it;
  // The candidate starts at or below the id but may end before it: 32775 steps back to row 32774
  // and yields null. An id beyond the table, such as 60000, is caught here too, because its
  // candidate is the last row, 59392.
  return id <= it->last ? &*it : nullptr;
}

// The count pointer must not be null, as it is written without a check. It receives the number of
// rows, not of ids: 500 to 628 counts once.
const CommandRow* FrameCommandRows(size_t* count) {
  *count = std::size(kRows);
  return kRows;
}
