/*
 * Reads program information out of MIDI events and names percussion keys. Single events become
 * program items, which are inserted in time order and then folded into one kit event holding bank
 * and program. The fold depends on that order, because later values replace earlier ones until a
 * patch event ends it. The name functions share one table and differ in the text they give for
 * keys outside it.
 */
#include "plugins/drum/DrumKit.h"

#include <algorithm>

namespace {
const char* const kStandardNames[] = {
    "High Q", "Slap", "Scratch Push", "Scratch Pull", "Sticks", "Square Click", "Metronome Click", "Metronome Bell",
    "Acoustic Bass Drum", "Bass Drum 1", "Side Stick", "Acoustic Snare", "Hand Clap", "Electric Snare", "Low Floor Tom",
    "Closed Hi-hat", "High Floor Tom", "Pedal Hi-hat", "Low Tom", "Open Hi-hat", "Low-Mid Tom", "High Mid Tom",
    "Crash Cymbal 1", "High Tom", "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell", "Tambourine", "Splash Cymbal",
    "Cowbell", "Crash Cymbal 2", "Vibra-slap", "Ride Cymbal 2", "High Bongo", "Low Bongo", "Mute Hi Conga",
    "Open Hi Conga", "Low Conga", "High Timbale", "Low Timbale", "High Agogo", "Low Agogo", "Cabasa", "Maracas",
    "Short Whistle", "Long Whistle", "Short Guiro", "Long Guiro", "Claves", "Hi Wood Block", "Low Wood Block",
    "Mute Cuica", "Open Cuica", "Mute Triangle", "Open Triangle", "Shaker", "Jingle Bell", "Bell Tree", "Castanets",
    "Mute Surdo", "Open Surdo"};
// Table index 0 is this key, so the 61 names cover keys 27 to 87. Adding or dropping a name shifts
// the keys after it.
constexpr int kFirstStandard = 27;
constexpr int kStandardCount = static_cast<int>(sizeof(kStandardNames) / sizeof(kStandardNames[0]));
static_assert(kStandardCount == 61);
}  // namespace

bool ToProgramItem(const tagMPEVENT& e, int blockStart, POSITION handle, ProgramItem* out) {
  // Of the control changes, just controller 0 (bank MSB) and 32 (bank LSB) count.
  const bool control = e.kind == kControlKind && (e.bytes[0] == 0 || e.bytes[0] == 32);
  if (e.kind != kPatchKind && e.kind != kProgramKind && !control) return false;
  *out = {blockStart + static_cast<int>(e.time), e.kind, e.bytes[0], e.bytes[1], e.bytes[2], static_cast<int>(e.channel), handle};
  return true;
}

void InsertProgramItem(std::vector<ProgramItem>& items, const ProgramItem& item) {
  // upper_bound finds the first item later than the new one, so items of equal time keep their
  // order of arrival.
  auto at = std::upper_bound(items.begin(), items.end(), item.time, [](int t, const ProgramItem& i) { return t < i.time; });
  items.insert(at, item);
}

tagMPEVENT KitFromItems(const std::vector<ProgramItem>& items, int channel, bool* patchMet) {
  tagMPEVENT kit{};
  kit.bytes[2] = kNoProgram;
  *patchMet = false;
  // Controller 0 with value 1 followed by program 5 gives bytes 1, 0, 5 and kind 0. A patch
  // replaces all three bytes, and items after it are not read.
  for (const ProgramItem& i : items) {
    if (channel != kAnyChannel && i.channel != channel) continue;
    if (i.kind == kControlKind) {
      if (i.d1 == 0) kit.bytes[0] = i.d2;
      else kit.bytes[1] = i.d2;
    } else if (i.kind == kProgramKind) {
      kit.bytes[2] = i.d1;
    } else {
      kit.bytes[0] = i.d1;
      kit.bytes[1] = i.d2;
      kit.bytes[2] = i.d3;
      kit.kind = kPatchKind;
      *patchMet = true;
      break;
    }
  }
  return kit;
}

BYTE KitProgram(const tagMPEVENT& kit) { return kit.bytes[2]; }

CString BuiltInDrumName(int note) {
  // Key 35 passes and reads index 8, "Acoustic Bass Drum"; keys 26 and 88 give an empty string,
  // which the two callers below replace.
  if (note < kFirstStandard || note >= kFirstStandard + kStandardCount) return CString();
  return kStandardNames[note - kFirstStandard];
}

CString FallbackDrumName(int note) {
  CString name = BuiltInDrumName(note);
  if (name.IsEmpty()) name.Format("Note No.%d", note);
  return name;
}

CString UnknownKitDrumName(int note) {
  CString name = BuiltInDrumName(note);
  if (name.IsEmpty()) name.Format("No Drum Key : %d", note);
  return name;
}
