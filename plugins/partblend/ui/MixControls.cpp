/*
 * Holds the mixer controls' calculations and button state without touching a window, except for
 * the string table the status texts come from. Knob pictures take two steps: BuildFrameTable
 * computes the thresholds once, and FrameForValue searches them at each drawing. The fader's two
 * functions convert between pointer, value and thumb position. In BtnState, Press, Release and
 * Step change the value and finish in Notify, which decides whether there is something to report.
 */
#include "plugins/partblend/ui/MixControls.h"

#include <algorithm>
#include <cmath>

#include "plugins/partblend/doc/PartBlendIds.h"

namespace mixcontrols {

std::vector<int> BuildFrameTable(int span, int minimum, int frames) {
  if (frames <= 0) return {};
  std::vector<int> t(static_cast<size_t>(frames), minimum);
  const int centre = static_cast<int>(span * 0.5 + 0.5) + minimum;
  // The index of the middle picture: 31 pictures give 15, while one or two give 0.
  const int k = static_cast<int>(frames * 0.5 + 0.9) - 1;
  if (k <= 0) {
    // One or two pictures: no middle picture to keep at the centre.
    for (int i = 0; i < frames; ++i) t[static_cast<size_t>(i)] = minimum + i * (span + 1) / frames;
    return t;
  }
  const int rest = minimum - centre + span;
  const int q = rest / k, r = rest % k;
  if (r == 0) {
    for (int i = 0; i < frames; ++i) t[static_cast<size_t>(i)] = minimum + i * q;
    return t;
  }
  // Spreads the remainder over the first r pictures of each half. For span 127 and 31 pictures,
  // rest is 63, step 4 and r 3: thresholds run 0, 5, 10, 15, 19 up to 59, then 64, 65, 70, 75, 79
  // up to 123. The middle picture therefore shows for 64 alone.
  const int step = static_cast<int>((rest - r) / k + 0.9);
  int value = minimum;
  for (int i = 0; i < frames; ++i) {
    if (i == k) {
      t[static_cast<size_t>(i)] = centre;
      value += 2;
      continue;
    }
    t[static_cast<size_t>(i)] = value;
    const bool wide = i < r || (i > k && i < k + r);
    value += wide ? step + 1 : step;
  }
  return t;
}

int FrameForValue(const std::vector<int>& thresholds, int value, int minimum, int maximum) {
  const int frames = static_cast<int>(thresholds.size());
  if (frames == 0) return 0;
  const int v = std::clamp(value, minimum, maximum);
  int j = 0;
  while (j < frames && thresholds[static_cast<size_t>(j)] <= v) ++j;
  // Thresholds rise while the pictures run from the largest value down, so the index is turned
  // round: in that table 127 gives 0, 64 gives 15 and 0 gives 30.
  return frames - 1 - std::max(0, j - 1);
}

int KnobValueFromPoint(int mode, const KnobPress& knob, CPoint point, int minimum, int maximum) {
  if (mode != 0)
    return std::clamp(knob.pressValue + (point.x - knob.press.x) + (knob.press.y - point.y), minimum, maximum);
  const int mid = minimum + (maximum - minimum + 1) / 2;
  const double dx = point.x - knob.centre.x, dy = point.y - knob.centre.y;
  const double r = std::sqrt(dx * dx + dy * dy);
  const double den = 1.75 * r == 0 ? 1.0 : 1.75 * r;
  // For 0..127 mid is 64. Straight above the centre t is 0 and the value 64; level with it on the
  // right t is 36.57, giving 100, and on the left 27. Low down t is the full 64, so the sides end
  // at 127 and 0.
  const double t = point.y < knob.centre.y + 0.75 * r ? mid * (dy + r) / den : mid;
  const double v = point.x > knob.centre.x ? mid + t : mid - t;
  return std::clamp(static_cast<int>(v), minimum, maximum);
}

int FaderValueFromPoint(int y, int thumbHeight, int travel, int maximum) {
  if (travel <= 0) return maximum;
  // The thumb's middle follows the pointer. With travel 100, thumb height 20 and maximum 127, y 60
  // gives d 50 and value 64; FaderThumbPosition puts 64 back at 50.
  const int d = std::clamp(y - thumbHeight / 2, 0, travel);
  return std::clamp(maximum - d * maximum / travel, 0, maximum);
}

int FaderThumbPosition(int value, int travel, int maximum) {
  const int top = maximum > 0 ? maximum : 1;
  const int v = std::clamp(value, 0, top);
  return std::clamp(travel - v * travel / top, 0, travel);
}

void UpdateScrollAxis(ScrollAxis* axis, int canvas, int shown) {
  if (shown > canvas - 1) {
    *axis = ScrollAxis{0, 1, axis->page, axis->line, false};
    return;
  }
  axis->page = std::max(1, (canvas - shown) / 10);
  axis->line = std::max(1, axis->page / 10);
  axis->maximum = canvas - shown;
  axis->position = std::clamp(axis->position, 0, axis->maximum);
  axis->enabled = true;
}

int ScrollPosition(const ScrollAxis& axis, UINT code, int thumb) {
  if (!axis.enabled) return axis.position;
  switch (code) {
    case 0: return std::max(0, axis.position - axis.line);
    case 1: return std::min(axis.maximum, axis.position + axis.line);
    case 2: return std::max(0, axis.position - axis.page);
    case 3: return std::min(axis.maximum, axis.position + axis.page);
    case 4:
    case 5: return std::clamp(thumb, 0, axis.maximum);
    default: return axis.position;
  }
}

void BuildChannelTables(std::vector<int>* rows, std::vector<int>* columns) {
  rows->clear();
  columns->clear();
  // Both lists hold the same 160 ids. Entry 17 of the rows is 5369, the second knob of the second
  // channel.
  for (int base : kGroupBases)
    for (int c = 0; c < 16; ++c) rows->push_back(base + c);
  for (int c = 0; c < 16; ++c)
    for (int base : kGroupBases) columns->push_back(base + c);
}

int NextIndex(UINT key, int index, int length) {
  if (length <= 0) return index;
  if (key == VK_LEFT || key == VK_UP) return index == 0 ? length - 1 : index - 1;
  if (key == VK_RIGHT || key == VK_DOWN) return index >= length - 1 ? 0 : index + 1;
  return index;
}

int ValueAfterRelease(int mode, int value) {
  if (mode == BtnState::kMomentary) return 0;
  if (mode == BtnState::kLatch) return value == 0 ? 1 : value;
  return 1 - (value & 1);
}

int StepOf(UINT command) {
  switch (command) {
    case partblend::kCmdAdd1: return 1;
    case partblend::kCmdSub1: return -1;
    case partblend::kCmdAdd10: return 10;
    case partblend::kCmdSub10: return -10;
    default: return 0;
  }
}

void BtnState::SetValue(int value) {
  m_reported = m_value;
  m_value = value;
}

bool BtnState::Notify() {
  // Clamped before comparing: a step up from a reported 1 makes 2, returns to 1 and reports
  // nothing.
  m_value = std::clamp(m_value, 0, 1);
  if (m_value == m_reported) return false;
  m_reported = m_value;
  return true;
}

bool BtnState::Press() {
  m_pressed = true;
  if (m_mode != kMomentary) return false;
  m_reported = m_value;
  m_value = 1;
  return Notify();
}

bool BtnState::Release() {
  if (!m_pressed) return false;
  m_pressed = false;
  // A toggle reports every flip, whatever was reported before.
  if (m_mode == kToggle) m_reported = m_value;
  m_value = ValueAfterRelease(m_mode, m_value);
  return Notify();
}

bool BtnState::Step(int delta) {
  m_value += delta;
  return Notify();
}

BtnState::Picture BtnState::Shown(bool enabled, bool hasPressed, bool hasDisabled) const {
  if (m_pressed && hasPressed) return kPressed;
  if (!enabled && hasDisabled) return kDisabled;
  return m_value == 1 ? kOn : kNormal;
}

CString StatusName(UINT name, const char* fallback) {
  CString text;
  if (!text.LoadString(name)) text = fallback;
  return text;
}

CString StatusLine(UINT name, const char* fallback, int value) {
  CString text;
  // Format takes variable arguments, so the CString must be passed as a plain pointer.
  text.Format("%s : %d", static_cast<LPCTSTR>(StatusName(name, fallback)), value);
  return text;
}

CString StatusOnOff(UINT name, const char* fallback, int on) {
  return StatusName(name, fallback) + (on ? " : ON" : " : OFF");
}

}  // namespace mixcontrols
