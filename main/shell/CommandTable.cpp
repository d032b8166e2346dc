#include "main/shell/CommandTable.h"

#include <algorithm>
#include <iterator>

namespace {
using R = CommandRule;
const CommandRow kRows[] = {
    {500, 628, "plug-in window items", R::NoUpdate, false},
    {650, 778, "plug-in Open and Audio Mixer items", R::NoUpdate, false},
    {800, 928, "plug-in Unload items", R::NoUpdate, false},
    {2050, 2070, "conductor-track section items", R::NoUpdate, false},
    {9000, 9020, "conductor-track section view items", R::NoUpdate, false},
    {32772, 32772, "&Sync Settings...", R::NoUpdate, false},
    {32773, 32773, "&Import Audio...", R::Always, false},
    {32774, 32774, "&Export Audio...", R::Selection, false},
    {32777, 32777, "&History...", R::Selection, false},
    {32778, 32782, "block selection rules", R::Selection, false},
    {32783, 32783, "&Un-mix Block", R::Selection, false},
    {32784, 32784, "Mi&x Block", R::Selection, false},
    {32785, 32785, "&Move Block...", R::Selection, false},
    {32786, 32786, "Create &Link Block", R::Selection, false},
    {32787, 32787, "Convert to &Normal Block", R::Selection, false},
    {32790, 32794, "MIDI settings pages", R::NoUpdate, false},
    {32795, 32796, "audio settings pages", R::NoUpdate, false},
    {32798, 32798, "&Metronome...", R::NoUpdate, false},
    {32799, 32799, "&Record/Playback...", R::NoUpdate, false},
    {32800, 32800, "&Shortcut Key...", R::NoUpdate, false},
    {32801, 32801, "&Remote Control...", R::NoUpdate, false},
    {32803, 32803, "&Wave Editor Setting...", R::NoUpdate, false},
    {32805, 32805, "&Insert Measure...", R::NoUpdate, false},
    {32806, 32806, "&Delete Measure...", R::NoUpdate, false},
    {32807, 32807, "&Insert Track", R::NoUpdate, false},
    {32808, 32808, "&Delete Track", R::Selection, false},
    {32809, 32814, "block-area tools", R::Check, false},
    {32816, 32816, "&Set...", R::NoUpdate, false},
    {32818, 32818, "&Window Bar", R::Check, false},
    {32820, 32828, "song frames", R::NoUpdate, true},
    {32829, 32829, "more song frames", R::NoUpdate, false},
    {32830, 32838, "plug-in windows", R::NoUpdate, false},
    {32839, 32839, "Others...", R::NoUpdate, false},
    {32850, 32850, "&Tone Generator...", R::NoUpdate, false},
    {32851, 32853, "transport bars", R::Check, true},
    {32854, 32854, "background playback", R::Check, false},
    {32855, 32855, "&Enable only during Rec/Play", R::Check, false},
    {32856, 32856, "&Disable Audio", R::Check, false},
    {32858, 32958, "MIDI plug-in jobs", R::Selection, false},
    {32960, 33060, "audio plug-in jobs", R::Always, false},
    {33100, 33105, "pen shapes", R::Check, true},
    {33114, 33114, "Block &Color...", R::Selection, false},
    {33117, 33117, "&Background Color...", R::NoUpdate, false},
    {33121, 33321, "effects", R::Selection, false},
    {33322, 33322, "&Draw/Edit Bar", R::Check, true},
    {33323, 33323, "&Grid Bar", R::Check, true},
    {33324, 33326, "scroll modes", R::Check, false},
    {33329, 33329, "&Delete Event of Displayed Parameter", R::Selection, false},
    {33331, 33458, "default window items", R::Check, false},
    {33459, 33459, "Send &All Note Off", R::NoUpdate, false},
    {33460, 33460, "&Refresh Wave Display", R::NoUpdate, false},
    {33462, 33462, "&Reset Audio ", R::Selection, false},
    {33463, 33463, "Create &Block", R::NoUpdate, false},
    {33464, 33465, "resolution and soft synth pages", R::NoUpdate, false},
    {33466, 33766, "VST effects", R::Selection, false},
    {34157, 34157, "&Block", R::Selection, false},
    {34158, 34158, "&Track", R::Selection, false},
    {34159, 34159, "Track &Infomation", R::Check, false},
    {50000, 50001, "track select", R::NoUpdate, false},
    {50002, 50004, "parameter cursor", R::NoUpdate, false},
    {50010, 50021, "transport", R::NoUpdate, false},
    {50030, 50036, "location bar fields", R::NoUpdate, false},
    {50040, 50043, "recording bar settings", R::NoUpdate, false},
    {50050, 50053, "zoom", R::NoUpdate, false},
    {50060, 50067, "loop points", R::NoUpdate, false},
    {50070, 50071, "markers", R::NoUpdate, false},
    {50080, 50083, "grid steps", R::NoUpdate, false},
    {50090, 50092, "block selection keys", R::NoUpdate, false},
    {50093, 50094, "block moves", R::NoUpdate, false},
    {50100, 50100, "Scroll Mode Switch", R::NoUpdate, false},
    {50101, 50101, "Activate Track View", R::NoUpdate, true},
    {50249, 50281, "note palette values", R::NoUpdate, false},
    {50290, 50297, "note palette dynamics", R::NoUpdate, false},
    {57632, 57632, "&Delete", R::Selection, false},
    {57634, 57634, "&Copy\tCtrl+C", R::Selection, false},
    {57635, 57635, "Cu&t\tCtrl+X", R::Selection, false},
    {57637, 57637, "&Paste\tCtrl+V", R::Selection, false},
    {57640, 57640, "&Repeat...", R::NoUpdate, false},
    {57642, 57642, "&All Blocks", R::NoUpdate, false},
    {57643, 57643, "&Undo \tCtrl+Z", R::Selection, false},
    {57644, 57644, "&Redo ", R::Selection, false},
    {59392, 59392, "&Toolbar", R::NoUpdate, true},
};
}  // namespace

const CommandRow* FindFrameCommand(UINT id) {
  auto it = std::upper_bound(std::begin(kRows), std::end(kRows), id,
                             [](UINT v, const CommandRow& r) { return v < r.first; });
  if (it == std::begin(kRows)) return nullptr;
  --it;
  return id <= it->last ? &*it : nullptr;
}

const CommandRow* FrameCommandRows(size_t* count) {
  *count = std::size(kRows);
  return kRows;
}
