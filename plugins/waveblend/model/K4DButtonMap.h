// The K4D mixing surface's wire messages and its button map. The surface has eight channel strips
// and a master strip (motor fader, strip button, fader touch), eight V-Pots with push switches,
// layer, bank, display and function buttons with LEDs, a two-line display and level meters.
// CK4DButtonMap keeps the surface's mode word (layer, V-Pot function, strip-button function,
// display and meter settings, Shift) and turns a button message into a change of it and an action
// record, which the surface link carries out; the writers build the messages sent back.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/MPTypes.h"

namespace zep::mixer {

// Where the surface's messages go (the document's output to the K4D port); false when the
// message could not be sent. A system-exclusive event's data lives only during the call.
class K4DOutput {
 public:
  virtual ~K4DOutput() = default;
  virtual bool Send(int port, const tagMPEVENT& event) = 0;
};

// Mode word bits.
namespace k4d {
inline constexpr uint32_t kSolo = 0x2, kAutomation = 0x4, kValues = 0x8, kNames = 0x10;
inline constexpr uint32_t kMeter2 = 0x20, kMeter3 = 0x40, kMeter4 = 0x80;
inline constexpr uint32_t kVPotFirst = 0x100, kVPotBits = 0x3FF00;  // functions 0..9
inline constexpr uint32_t kLayerCh = 0x40000, kLayerSynth = 0x80000, kLayerEff = 0x100000, kLayerBusAux = 0x200000;
inline constexpr uint32_t kLayerBits = 0x3C0000, kOff = 0x400000, kShift = 0x2000000;
inline constexpr uint32_t kInitialMode = 0x40128;

// Action bits of an action record.
inline constexpr uint32_t kApplyAnd = 0x1, kApplyOr = 0x2, kSendLeds = 0x4, kStripSolo = 0x8, kStripOn = 0x10,
                          kStripAutomation = 0x20, kRefreshStrips = 0x40, kRefreshDisplay = 0x80, kBankUp = 0x400,
                          kBankDown = 0x800, kLayerChanged = 0x1000, kFaderTouched = 0x2000, kFaderReleased = 0x4000,
                          kStripSoloReleased = 0x20000, kStripOnReleased = 0x40000, kVPotsDown = 0x80000,
                          kVPotsUp = 0x100000, kSendMeterSetting = 0x400000, kResetVPot = 0x800000,
                          kStripButtonsSolo = 0x2000000, kStripButtonsAutomation = 0x4000000;

// An LED message word: status (0x90 channel 1, 0x91 channel 2), note, velocity.
constexpr uint32_t Led(int note, bool lit, int channel = 0) {
  return (0x90u + static_cast<uint32_t>(channel)) << 24 | static_cast<uint32_t>(note) << 16 | (lit ? 0x7F00u : 0u);
}
}  // namespace k4d

struct K4DAction {
  uint32_t strip = 0;  // 0..8
  uint32_t bits = 0;
  uint32_t andMask = 0xFFFFFFFF;
  uint32_t orBits = 0;
  uint32_t led1 = 0, led2 = 0;
};

class CK4DButtonMap {
 public:
  void Build(K4DOutput* output);

  // 0 with an action record, 1 when the button is ignored, E_FAIL for a null event.
  HRESULT TranslateButton(const tagMPEVENT* event, K4DAction* action, int synthLayerCount);

  uint32_t Mode() const { return m_mode; }
  uint32_t Held() const { return m_held; }
  // 0..3 (CH, SYNTH, EFF, BUS/AUX), 5 when none.
  int GetLayer() const;
  int GetLayerOfStrip(int strip) const { return strip == 8 ? 4 : GetLayer(); }
  // 0 pan, 1 EFF input level, 2..5 EFF send 1..4, 6..9 AUX send 1..4.
  int GetVPotFunction() const;
  // 11 ON, 12 SOLO, 13 AUTOMATION.
  int GetStripFunction() const;
  bool ShowsNames() const { return (m_mode & k4d::kValues) == 0; }
  int GetMeterSetting() const;
  bool IsLayerSelected() const { return (m_mode & k4d::kLayerBits) != 0; }
  // 4 still off, 1 just activated, 2 just deactivated, 8 still on.
  int GetActiveChange() const;
  bool TakePressed(uint32_t mask);
  uint32_t TakeShiftLatch();
  int LastLayer() const { return m_lastLayer; }
  void ClearHeld() { m_held = 0; }
  void SelectLayer(int layer);
  bool FixVPotForLayer();

  // LED groups.
  void ShowStripFunction(int port);
  void ShowLayer(int port, bool withOff);
  void ShowVPotFunction(int port);
  void ClearStripLeds(int port);
  void ShowStripButton(int port, int strip, int function, int value);

  // Writers; nothing goes to port 0.
  static bool SendLed(K4DOutput* out, int port, uint32_t word);
  static bool SendFader(K4DOutput* out, int port, int strip, int position);
  static bool SendLevel(K4DOutput* out, int port, int strip, int level);
  static bool SendMeterSetting(K4DOutput* out, int port, int setting);
  static bool SendSysex(K4DOutput* out, int port, const std::vector<BYTE>& data);
  // Decoders: 0, or 1 when the event is not theirs; E_FAIL for a null event.
  static HRESULT DecodeFader(const tagMPEVENT* event, int* strip, int* position);
  static HRESULT DecodeVPot(const tagMPEVENT* event, int* strip, int* steps);

 private:
  bool Led(int port, uint32_t word) { return SendLed(m_output, port, word); }
  bool LayerAction(int note, bool press, K4DAction* a) const;
  bool ButtonAction(int note, bool press, K4DAction* a) const;
  bool VPotAction(int note, K4DAction* a) const;

  K4DOutput* m_output = nullptr;
  uint32_t m_mode = k4d::kInitialMode;
  uint32_t m_shiftLatch = 0;
  uint32_t m_held = 0;
  uint8_t m_active = 0;
  uint32_t m_pressed = 0;
  int m_lastLayer = 0;
};

}  // namespace zep::mixer
