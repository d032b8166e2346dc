/*
 * Turns the surface's note messages into changes of a mode word and builds the messages that go
 * back to its LEDs, faders, meters and display. TranslateButton is the way in for buttons: it
 * follows the held buttons, asks LayerAction or ButtonAction (which hands the V-Pot group buttons
 * to VPotAction) for an action record, applies the record's masks to m_mode and gives the record
 * to the caller. These three rule methods are const and leave the change of state to it. The
 * getters and LED group methods read m_mode back, while the static writers and decoders use no
 * state of the map.
 */
#include "plugins/waveblend/model/K4DButtonMap.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace zep::mixer {

using namespace k4d;

namespace {

constexpr BYTE kPress = 0x7F, kRelease = 0x00;
constexpr int kShiftNote = 0x46, kBankUpNote = 0x55, kBankDownNote = 0x54, kDisplay = 0x34, kFnSolo = 0x4A,
              kFnAutomation = 0x49, kFnLed = 0x48, kStripFirst = 0x10, kPushFirst = 0x20, kTouchFirst = 0x68,
              kPan = 0x2D, kAuxSend = 0x2E, kEffSend = 0x31, kPrevious = 0x59, kNext = 0x5A, kLayerOff = 0x40;
// The layer buttons of layers 0..3.
constexpr int kLayerNotes[4] = {0x3E, 0x3F, 0x42, 0x41};
// Indexed by layer number. The bits are consecutive from kLayerCh up, which lets OneBit turn a
// layer bit back into its number.
constexpr uint32_t kLayerBit[4] = {kLayerCh, kLayerSynth, kLayerEff, kLayerBusAux};
// kStripHeldBits joins the nine strip bits of HeldBit, 0x200 << 0 to 0x200 << 8.
constexpr uint32_t kStripHeldBits = 0x3FE00, kHeldShift = 0x400000;

// The bit a held button keeps in the held-buttons word (0 for a button that is not followed).
uint32_t HeldBit(int note) {
  if (note >= kStripFirst && note <= kStripFirst + 8) return 0x200u << (note - kStripFirst);
  switch (note) {
    case kBankUpNote: return 0x200000;
    case kBankDownNote: return 0x100000;
    case kFnSolo: return 0x80000;
    case kFnAutomation: return 0x40000;
    case 0x3E: return 0x800000;
    case 0x3F: return 0x1000000;
    case kLayerOff: return 0x2000000;
    case 0x41: return 0x4000000;
    case 0x42: return 0x8000000;
    // These three share one held bit, so the word tells that one of them went down but not which.
    case kDisplay:
    case kAuxSend:
    case kEffSend: return 0x10000000;
    case kShiftNote: return kHeldShift;
    case kPan: return 0x80000000;
    case kPrevious: return 0x20000000;
    case kNext: return 0x40000000;
    default: return 0;
  }
}

// Buttons a held strip button blocks: the function, bank and layer buttons but the off button.
bool BlockedByStrip(uint32_t held) {
  // TranslateButton passes the single bit of the button just pressed, not the whole held word, so
  // equality is the right test.
  for (uint32_t b : {0x40000u, 0x80000u, 0x100000u, 0x200000u, 0x800000u, 0x1000000u, 0x4000000u, 0x8000000u})
    if (held == b) return true;
  return false;
}

// Index of the one set bit among count consecutive bits from first, or -1 when bits is zero or
// holds several: OneBit(0x400, 0x100, 10) is 2. The button rules use the -1 to detect a field that
// is in no definite state.
int OneBit(uint32_t bits, uint32_t first, int count) {
  for (int i = 0; i < count; ++i)
    if (bits == first << i) return i;
  return -1;
}

// The LED of a V-Pot function's group: PAN (pan, input), EFF SEND, AUX SEND.
int GroupLed(int function) { return function <= 1 ? kPan : function <= 5 ? kEffSend : kAuxSend; }

// The order the previous and next buttons step through in a layer.
const std::vector<int>& Steps(bool effLayer) {
  // CH and SYNTH leave out function 1 and EFF leaves out function 2, in step with FixVPotForLayer;
  // the two must change together.
  static const std::vector<int> kCh = {0, 2, 3, 4, 5, 6, 7, 8, 9}, kEff = {0, 1, 3, 4, 5, 6, 7, 8, 9};
  return effLayer ? kEff : kCh;
}

tagMPEVENT Channel(DWORD kind, int channel, int a, int b) {
  tagMPEVENT e{};
  e.kind = kind;
  e.channel = static_cast<DWORD>(channel);
  e.bytes[0] = static_cast<BYTE>(a);
  e.bytes[1] = static_cast<BYTE>(b);
  return e;
}

}  // namespace

void CK4DButtonMap::Build(K4DOutput* output) {
  m_output = output;
  // 0x40128 is layer CH (0x40000), V-Pot function 0 (0x100), meter setting 2 (0x20) and values
  // shown (0x8).
  m_mode = kInitialMode;
  m_lastLayer = 0;
}

int CK4DButtonMap::GetLayer() const {
  // Without a layer bit the result is 5, past the end of the per-layer tables, so a caller has to
  // test for more than 3 before it indexes with it.
  for (int i = 0; i < 4; ++i)
    if (m_mode & kLayerBit[i]) return i;
  return 5;
}

int CK4DButtonMap::GetVPotFunction() const {
  for (int i = 0; i < 10; ++i)
    if (m_mode & (kVPotFirst << i)) return i;
  return 0;
}

int CK4DButtonMap::GetStripFunction() const {
  if (m_mode & kSolo) return 12;
  if (m_mode & kAutomation) return 13;
  return 11;
}

int CK4DButtonMap::GetMeterSetting() const {
  if (m_mode & kMeter2) return 2;
  if (m_mode & kMeter3) return 3;
  return 4;
}

int CK4DButtonMap::GetActiveChange() const {
  // Bit 0 of m_active is the state now, bit 1 the state before the latest accepted layer button.
  const bool now = m_active & 1, before = m_active & 2;
  if (now) return before ? 8 : 1;
  return before ? 2 : 4;
}

bool CK4DButtonMap::TakePressed(uint32_t mask) {
  // Mask 0 asks for any button. Whatever the mask, all gathered presses are forgotten, so a second
  // call without a new press returns false.
  const bool any = mask ? (m_pressed & mask) != 0 : m_pressed != 0;
  m_pressed = 0;
  return any;
}

// Reading clears the latch, so during one hold of Shift the first reader alone gets a nonzero
// value.
uint32_t CK4DButtonMap::TakeShiftLatch() { return std::exchange(m_shiftLatch, 0u); }

void CK4DButtonMap::SelectLayer(int layer) {
  if (layer < 0 || layer > 3) return;
  // The old layer bit and kOff go in the same step, which keeps at most one of them set;
  // LayerAction refuses a state with several.
  m_mode = (m_mode & ~(kLayerBits | kOff)) | kLayerBit[layer];
  m_lastLayer = layer;
}

bool CK4DButtonMap::FixVPotForLayer() {
  const int layer = GetLayer(), function = GetVPotFunction();
  int to = function;
  // Moves the function to one the layer has, so it must run after the layer is chosen. Entering
  // EFF with function 2 clears 0x400 and sets 0x100 << 3 = 0x800; BUS/AUX has pan alone.
  if ((layer == 0 || layer == 1) && function == 1) to = 0;
  else if (layer == 2 && function == 2) to = 3;
  else if (layer == 3 && function != 0) to = 0;
  if (to == function) return false;
  m_mode = (m_mode & ~kVPotBits) | (kVPotFirst << to);
  return true;
}

// ---- Button rules ----

bool CK4DButtonMap::LayerAction(int note, bool press, K4DAction* a) const {
  if (!press) return false;
  // Several bits at once are refused below. No bit at all is accepted, but leaves before at -1, so
  // no LED words are made.
  const uint32_t state = m_mode & (kLayerBits | kOff);
  int before = -1;  // the LED of what was selected: a layer's, the off button's, none
  if (state == kOff) before = kLayerOff;
  else if (const int l = OneBit(state, kLayerCh, 4); l >= 0) before = kLayerNotes[l];
  else if (state != 0) return false;
  a->bits = kApplyAnd | kApplyOr | kLayerChanged;
  a->andMask = ~(kLayerBits | kOff);
  if (note == kLayerOff) {
    a->orBits = kOff;
    return true;
  }
  // The notes are not in layer order: 0x42 is layer 2 and 0x41 is layer 3. A note that is not
  // found gives 4, which the next line refuses.
  const int layer = static_cast<int>(std::find(std::begin(kLayerNotes), std::end(kLayerNotes), note) - std::begin(kLayerNotes));
  if (layer > 3) return false;
  a->orBits = kLayerBit[layer];
  if (before >= 0) {
    // The order matters when the selected layer is pressed again: both words then name the same
    // LED, and the second leaves it lit.
    a->bits |= kSendLeds;
    a->led1 = k4d::Led(before, false);
    a->led2 = k4d::Led(note, true);
  }
  return true;
}

bool CK4DButtonMap::VPotAction(int note, K4DAction* a) const {
  // Both fields must hold exactly one bit. The layer mask leaves out BUS/AUX, so that layer gives
  // -1 and ends here.
  const int function = OneBit(m_mode & kVPotBits, kVPotFirst, 10);
  const int layer = OneBit(m_mode & (kLayerCh | kLayerSynth | kLayerEff), kLayerCh, 3);
  if (function < 0 || layer < 0) return false;  // no rows in layer BUS/AUX
  const bool eff = layer == 2;
  int to = -1;
  uint32_t bits = kVPotsDown;
  switch (note) {
    case kPan:
      // In EFF the button swaps functions 0 and 1, elsewhere it returns to 0. Where 0 is already
      // set outside EFF, to stays -1 and the press is ignored.
      if (eff && function == 0) to = 1;
      else if (eff && function == 1) to = 0;
      else if (function >= (eff ? 3 : 2)) to = 0;
      break;
    case kEffSend: {
      // The group starts at 2, in EFF at 3, and wraps after 5: repeated presses in CH give 2, 3,
      // 4, 5, 2.
      const int first = eff ? 3 : 2;
      if (function == 0 || (eff && function == 1) || function >= 6) to = first;
      else if (function >= first) to = function == 5 ? first : function + 1;
      break;
    }
    case kAuxSend:
      // Repeated presses give 6, 7, 8, 9, 6; a function outside the group enters at 6.
      to = function >= 6 && function < 9 ? function + 1 : 6;
      break;
    case kNext:
    case kPrevious: {
      const std::vector<int>& steps = Steps(eff);
      const auto at = std::find(steps.begin(), steps.end(), function);
      if (at == steps.end()) break;
      // Stepping stops at either end of the list and does not wrap. In CH, next goes from 0
      // straight to 2.
      if (note == kNext && at + 1 != steps.end()) to = *(at + 1);
      if (note == kPrevious && at != steps.begin()) to = *(at - 1);
      if (note == kNext) bits = kVPotsUp;
      break;
    }
    default:
      break;
  }
  if (to < 0) return false;
  a->bits = kApplyAnd | kApplyOr | bits | kRefreshDisplay;
  a->andMask = ~kVPotBits;
  a->orBits = kVPotFirst << to;
  // Functions 0 and 1 share one LED, as do the sends of a group, so a step inside a group sends no
  // LED words.
  if (GroupLed(to) != GroupLed(function)) {
    a->bits |= kSendLeds;
    a->led1 = k4d::Led(GroupLed(function), false);
    a->led2 = k4d::Led(GroupLed(to), true);
  }
  return true;
}

bool CK4DButtonMap::ButtonAction(int note, bool press, K4DAction* a) const {
  const int function = OneBit(m_mode & (kSolo | kAutomation), kSolo, 2);  // -1 ON (when clear)
  // With both bits set OneBit gives -1 just as for ON, so this test tells the two cases apart.
  const bool validFunction = (m_mode & (kSolo | kAutomation)) != (kSolo | kAutomation);
  if (note == kShiftNote) {
    a->bits = press ? kApplyOr : kApplyAnd;
    if (press) a->orBits = kShift;
    else a->andMask = ~kShift;
    return true;
  }
  // Touches and strip buttons are handled ahead of the press test below because their releases
  // matter too: they end a touch or a held button.
  if (note >= kTouchFirst && note <= kTouchFirst + 8) {
    a->strip = static_cast<uint32_t>(note - kTouchFirst);
    a->bits = press ? kFaderTouched : kFaderReleased;
    return true;
  }
  if (note >= kStripFirst && note <= kStripFirst + 8) {
    if (!validFunction) return false;
    a->strip = static_cast<uint32_t>(note - kStripFirst);
    if (press) a->bits = function == 0 ? kStripSolo : function == 1 ? kStripAutomation : kStripOn;
    else if (function == 1) return false;  // AUTOMATION acts on the press alone
    else a->bits = function == 0 ? kStripSoloReleased : kStripOnReleased;
    return true;
  }
  if (!press) return false;
  if (note == kBankUpNote || note == kBankDownNote) {
    // Banks are not part of the mode word; the record asks for the step and CK4DRemote::StepBank
    // makes it.
    a->bits = (note == kBankUpNote ? k4d::kBankUp : k4d::kBankDown) | kRefreshStrips | kRefreshDisplay;
    return true;
  }
  if (note >= kPushFirst && note < kPushFirst + 8) {
    if (!(m_mode & kShift)) return false;
    a->strip = static_cast<uint32_t>(note - kPushFirst);
    a->bits = kResetVPot;
    return true;
  }
  if (note == kDisplay) {
    const uint32_t display = m_mode & (kValues | kNames), meter = m_mode & (kMeter2 | kMeter3 | kMeter4);
    if ((display != kValues && display != kNames) || OneBit(meter, kMeter2, 3) < 0) return false;
    a->bits = kApplyAnd | kApplyOr | kRefreshDisplay;
    if (m_mode & kShift) {
      a->bits |= kSendMeterSetting;
      a->andMask = ~(kMeter2 | kMeter3 | kMeter4);
      // Shifting left steps the meter bit through 0x20, 0x40 and 0x80, and 0x80 wraps to 0x20.
      a->orBits = meter == kMeter4 ? kMeter2 : meter << 1;
    } else {
      a->andMask = ~(kValues | kNames);
      a->orBits = display == kValues ? kNames : kValues;
    }
    return true;
  }
  if (note == kFnSolo || note == kFnAutomation) {
    if (!validFunction) return false;
    const bool solo = note == kFnSolo;
    const int mine = solo ? 0 : 1, other = solo ? 1 : 0;
    const int myLed = solo ? kFnSolo : kFnAutomation, otherLed = solo ? kFnAutomation : kFnSolo;
    a->bits = kApplyAnd | kApplyOr | kSendLeds | kRefreshStrips | (solo ? kStripButtonsSolo : kStripButtonsAutomation);
    a->andMask = ~(kSolo | kAutomation);
    // Pressing the button of the function in force leaves orBits at 0, so both bits are cleared,
    // and that state is ON.
    if (function == mine) {
      a->led1 = k4d::Led(myLed, false);  // back to ON
    } else {
      a->orBits = solo ? kSolo : kAutomation;
      // SOLO pressed during AUTOMATION gives led1 = 0x90490000 (note 0x49 off) and led2 =
      // 0x904A7F00 (note 0x4A on).
      if (function == other) {
        a->led1 = k4d::Led(otherLed, false);
        a->led2 = k4d::Led(myLed, true);
      } else {
        a->led1 = k4d::Led(myLed, true);
      }
    }
    return true;
  }
  if (note == kPan || note == kEffSend || note == kAuxSend || note == kNext || note == kPrevious)
    return VPotAction(note, a);
  return false;
}

HRESULT CK4DButtonMap::TranslateButton(const tagMPEVENT* event, K4DAction* action, int synthLayerCount) {
  if (!event) return E_FAIL;
  // A note-off has to be rewritten as a note with velocity 0 before it comes here, as
  // CK4DRemote::OnButton does.
  if (event->kind != MPEVENT_NOTE) return 1;
  const int note = event->bytes[0];
  const BYTE velocity = event->bytes[1];
  if (velocity != kPress && velocity != kRelease) return 1;
  const bool press = velocity == kPress;
  // The held buttons follow every press and release.
  if (const uint32_t bit = HeldBit(note)) {
    // This runs before the rules can reject the button, so an ignored press is still followed and
    // its release still clears the bit.
    const uint32_t before = m_held;
    if (press) {
      m_held |= bit;
      m_pressed |= bit;
    } else {
      m_held &= ~bit;
    }
    // The latch moves on an edge of Shift: a press arms it, a release disarms it, and a repeated
    // press message while Shift is down does not arm it again.
    if ((before ^ m_held) & kHeldShift) m_shiftLatch = m_held & kHeldShift;
    if (press && (m_held & kStripHeldBits) && BlockedByStrip(bit)) return 1;
  }
  K4DAction a;
  const bool layerButton = note == kLayerOff || std::count(std::begin(kLayerNotes), std::end(kLayerNotes), note);
  if (layerButton) {
    // The SYNTH button is refused while its layer would be empty, before the mode word is touched.
    if (!LayerAction(note, press, &a) || (note == 0x3F && synthLayerCount == 0)) return 1;
  } else if (!IsLayerSelected() || !ButtonAction(note, press, &a)) {
    // With no layer selected the other buttons do nothing, Shift included, although their held
    // bits were kept above.
    return 1;
  }
  // The AND must come first, since the OR bits lie in the field it clears. From SYNTH to CH,
  // ~0x7C0000 removes 0x80000 and then 0x40000 is set.
  if (a.bits & kApplyAnd) m_mode &= a.andMask;
  if (a.bits & kApplyOr) m_mode |= a.orBits;
  if (action) *action = a;
  if (layerButton) {
    // Copies the present state into the earlier one before bit 0 takes the new state. Switching
    // off from on goes from 3 to 2, which GetActiveChange reports as just deactivated.
    m_active = static_cast<uint8_t>((m_active & 1) << 1 | (m_active & 1));
    if (const int l = OneBit(a.orBits & kLayerBits, kLayerCh, 4); l >= 0) {
      m_active |= 1;
      m_lastLayer = l;
    } else if (a.orBits & kOff) {
      m_active &= ~1;
    }
  }
  return 0;
}

// ---- LEDs ----

void CK4DButtonMap::ShowStripFunction(int port) {
  for (int note : {kFnLed, kFnSolo, kFnAutomation}) Led(port, k4d::Led(note, false));
  if (m_mode & kSolo) Led(port, k4d::Led(kFnSolo, true));
  else if (m_mode & kAutomation) Led(port, k4d::Led(kFnAutomation, true));
}

void CK4DButtonMap::ShowLayer(int port, bool withOff) {
  for (int note : {0x3E, 0x3F, 0x41, 0x42}) Led(port, k4d::Led(note, false));
  if (withOff) Led(port, k4d::Led(kLayerOff, false));
  if (const int layer = GetLayer(); layer < 4) Led(port, k4d::Led(kLayerNotes[layer], true));
}

void CK4DButtonMap::ShowVPotFunction(int port) {
  // The range covers the three group LEDs, so the group lit before need not be known.
  for (int note = 0x28; note <= 0x31; ++note) Led(port, k4d::Led(note, false));
  Led(port, k4d::Led(GroupLed(GetVPotFunction()), true));
}

void CK4DButtonMap::ClearStripLeds(int port) {
  for (int note = 0x00; note <= 0x08; ++note) Led(port, k4d::Led(note, false));
}

void CK4DButtonMap::ShowStripButton(int port, int strip, int function, int value) {
  bool a = false, b = false;
  // For ON the value is the mute state, so 0 lights the LED. For AUTOMATION the two LED channels
  // code four modes: 0 neither, 1 the first, 2 both, 3 the second.
  if (function == 11) a = value == 0;
  else if (function == 12) a = value != 0;
  else if (function == 13) {
    a = value == 1 || value == 2;
    b = value == 2 || value == 3;
  }
  Led(port, k4d::Led(kStripFirst + strip, a, 0));
  Led(port, k4d::Led(kStripFirst + strip, b, 1));
}

// ---- Writers and decoders ----

bool CK4DButtonMap::SendLed(K4DOutput* out, int port, uint32_t word) {
  // A zero word stands for no LED. 0x904A7F00 unpacks to channel 0, note 0x4A, velocity 0x7F.
  if (!out || port == 0 || !word) return false;
  return out->Send(port, Channel(MPEVENT_NOTE, static_cast<int>((word >> 24) & 0x0F), (word >> 16) & 0x7F, (word >> 8) & 0x7F));
}

bool CK4DButtonMap::SendFader(K4DOutput* out, int port, int strip, int position) {
  if (!out || port == 0) return false;
  // 16383 is 127 * 129, so the division is exact and both seven-bit halves equal the position: 100
  // gives 12900, which is 100 * 128 + 100.
  const int value = std::clamp(position, 0, 127) * 16383 / 127;
  return out->Send(port, Channel(MPEVENT_PITCHBEND, strip, value / 128, value & 0x7F));
}

bool CK4DButtonMap::SendLevel(K4DOutput* out, int port, int strip, int level) {
  if (!out || port == 0) return false;
  // Strip and level share one data byte: strip 3 at level 12 is 60. The mask keeps the level out
  // of the strip's bits.
  return out->Send(port, Channel(MPEVENT_CHANPRESSURE, 0, strip * 16 + (level & 0x0F), 0));
}

bool CK4DButtonMap::SendSysex(K4DOutput* out, int port, const std::vector<BYTE>& data) {
  if (!out || port == 0) return false;
  std::vector<BYTE> copy = data;
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  e.length = static_cast<DWORD>(copy.size());
  e.data = copy.data();
  return out->Send(port, e);
}

bool CK4DButtonMap::SendMeterSetting(K4DOutput* out, int port, int setting) {
  // Setting 2 gives global 1 and strip 1, setting 3 gives 1 and 3, setting 4 gives 0 and 3. The
  // first failed send ends the sequence.
  const BYTE global = setting == 4 ? 0 : 1, strip = setting == 2 ? 1 : 3;
  if (!SendSysex(out, port, {0x7D, 0x10, 0x52, 0x09, 0x61, global, 0xF7})) return false;
  for (BYTE s = 0; s < 8; ++s)
    if (!SendSysex(out, port, {0x7D, 0x10, 0x52, 0x09, 0x62, s, strip, 0xF7})) return false;
  return true;
}

HRESULT CK4DButtonMap::DecodeFader(const tagMPEVENT* event, int* strip, int* position) {
  if (!event) return E_FAIL;
  if (event->kind != MPEVENT_PITCHBEND || event->channel >= 9) return 1;
  *strip = static_cast<int>(event->channel);
  *position = std::min<int>(event->bytes[1], 127);
  return 0;
}

HRESULT CK4DButtonMap::DecodeVPot(const tagMPEVENT* event, int* strip, int* steps) {
  if (!event) return E_FAIL;
  // Controllers 16 to 23 are strips 0 to 7, and a value of 67 gives -3. Values 0 and 64 also
  // return 0, so the caller has to drop a step count of 0.
  const int controller = event->bytes[0], value = event->bytes[1];
  if (event->kind != MPEVENT_CONTROL || controller < 16 || controller > 23) return 1;
  // 1..15 steps clockwise, 65..79 anticlockwise; 0 and 64 are no step.
  if (value <= 15) *steps = value;
  else if (value >= 64 && value <= 79) *steps = -(value - 64);
  else return 1;
  *strip = controller - 16;
  return 0;
}

}  // namespace zep::mixer
