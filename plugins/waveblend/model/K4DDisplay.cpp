/*
 * Keeps two copies of the two-line display, the pending text and the text last sent, and formats
 * what goes into them. SetPendingLine and SetPendingCell write the pending copy alone; Flush
 * compares the copies and sends a whole line for each difference, so several changes between two
 * flushes cost one message. The static text helpers hold no state, and their results are cut to
 * six characters when they enter a cell.
 */
#include "plugins/waveblend/model/K4DDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/CodePage.h"
#include "plugins/waveblend/engine/FaderScale.h"

namespace zep::mixer {

namespace {

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

CK4DDisplay::CK4DDisplay() {
  // Both copies start as blanks, so a Flush without force sends nothing until some text is set.
  // The extra last element stays a terminating zero.
  for (Line* lines : {m_shown, m_pending})
    for (int i = 0; i < 2; ++i) {
      lines[i].fill(' ');
      lines[i][kWidth] = '\0';
    }
}

void CK4DDisplay::SetPendingLine(bool upper, const std::string& text) {
  const std::string line = Padded(text.substr(0, kWidth), kWidth);
  std::copy(line.begin(), line.end(), m_pending[upper ? 0 : 1].begin());
}

void CK4DDisplay::SetPendingCell(bool upper, int strip, const std::string& text) {
  if (strip < 0 || strip > 7) return;
  // Strip 7 starts at 49 and takes up to 6 characters, which ends exactly at 55, short of the
  // terminating zero. A shorter text leaves the rest of the old cell in place, which is why
  // FormatValue pads.
  const size_t n = std::min<size_t>(text.size(), kCellText);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), m_pending[upper ? 0 : 1].begin() + strip * kCell);
}

bool CK4DDisplay::Flush(int port, bool force) {
  bool ok = true;
  for (int i = 0; i < 2; ++i) {
    if (!force && std::memcmp(m_shown[i].data(), m_pending[i].data(), kWidth) == 0) continue;
    m_shown[i] = m_pending[i];
    // Six head bytes, 55 characters and the closing 0xF7. The last head byte is the start
    // position, 0 for the upper line and 56 for the lower.
    std::vector<BYTE> message(7 + kWidth);
    const BYTE head[] = {0x7D, 0x10, 0x52, 0x09, 0x60, static_cast<BYTE>(i == 0 ? 0 : kLowerOffset)};
    std::memcpy(message.data(), head, sizeof head);
    std::memcpy(message.data() + sizeof head, m_shown[i].data(), kWidth);
    message.back() = 0xF7;
    // The send stands left of && so that a failed upper line does not keep the lower one from
    // being sent.
    ok = CK4DButtonMap::SendSysex(m_output, port, message) && ok;
  }
  return ok;
}

std::string CK4DDisplay::Header(int function) {
  static const char* const kHeaders[] = {"PAN",
                                         "EFF INPUT LEVEL",
                                         "EFF SEND1 LEVEL",
                                         "EFF SEND2 LEVEL",
                                         "EFF SEND3 LEVEL",
                                         "EFF SEND4 LEVEL",
                                         "AUX SEND1 LEVEL",
                                         "AUX SEND2 LEVEL",
                                         "AUX SEND3 LEVEL",
                                         "AUX SEND4 LEVEL",
                                         "FADER"};
  return Padded(function >= 0 && function <= 10 ? kHeaders[function] : "", kWidth);
}

std::string CK4DDisplay::Label(int function) {
  static const char* const kLabels[] = {"PAN", "INPUT", "SEND1", "SEND2", "SEND3", "SEND4",
                                        "SEND1", "SEND2", "SEND3", "SEND4", ""};
  return function >= 0 && function <= 10 ? kLabels[function] : "";
}

std::string CK4DDisplay::FormatValue(int function, int value, const std::string& minusInfinity) {
  char text[32];
  if (function == 0 || function == 14 || function == 15) {
    if (value == 64) return "CENTER ";
    // The distance from the centre: 0 shows L64 and 127 shows R63.
    std::snprintf(text, sizeof text, value < 64 ? "L%02d     " : "R%02d     ", value < 64 ? 64 - value : value - 64);
    return text;
  }
  if (function < 1 || function > 10) return {};
  if (value == 0) return minusInfinity + "    ";
  std::snprintf(text, sizeof text, "%4.2f", static_cast<double>(zep::mix::FaderToDecibel(value)));
  // A value without a minus gets a leading space, so digits line up with negative ones. Text of up
  // to six characters is padded to seven to wipe a longer value before it.
  std::string out = text[0] == '-' ? text : std::string(" ") + text;
  return out.size() > static_cast<size_t>(kCellText) ? out : Padded(out, kCell);
}

std::string CK4DDisplay::CellName(const char* name, size_t size) {
  // strnlen stops at size, so a name that fills its array without a terminating zero is not
  // overrun.
  const size_t length = strnlen(name, size);
  bool wide = false;
  for (size_t i = 0; i < std::min<size_t>(length, 12); ++i) wide = wide || IsDBCSLeadByte(static_cast<BYTE>(name[i]));
  if (!wide) return std::string(name, std::min<size_t>(length, kCellText));
  std::string out;
  for (size_t i = 0; i < length && out.size() < static_cast<size_t>(kCellText); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(name[i]))) {
      out.push_back('?');
      ++i;  // its trail byte
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

}  // namespace zep::mixer
