// The K4D's two-line text display (55 characters a line, eight cells of seven characters, one per
// surface strip): what the surface shows and what it should show, sending only the lines that
// changed; and the texts the surface link puts into it.
#pragma once

#include <array>
#include <string>

#include "plugins/waveblend/model/K4DButtonMap.h"

namespace zep::mixer {

class CK4DDisplay {
 public:
  static constexpr int kWidth = 55, kCell = 7, kCellText = 6, kLowerOffset = 56;
  CK4DDisplay();
  void SetOutput(K4DOutput* output) { m_output = output; }
  // 55 characters of text (shorter: padded with spaces) into the pending upper or lower line.
  void SetPendingLine(bool upper, const std::string& text);
  // Up to 6 characters of text into the strip's cell of the pending line.
  void SetPendingCell(bool upper, int strip, const std::string& text);
  // Each line that differs from what the surface shows (every line with force) is sent whole;
  // false when a send failed.
  bool Flush(int port, bool force);
  std::string Shown(bool upper) const { return std::string(m_shown[upper ? 0 : 1].data(), kWidth); }
  std::string Pending(bool upper) const { return std::string(m_pending[upper ? 0 : 1].data(), kWidth); }

  // The upper line's header in values mode by V-Pot function (10 the fader overlay), padded.
  static std::string Header(int function);
  // A cell's label in names mode by V-Pot function.
  static std::string Label(int function);
  // A value as its cell shows it: pans (functions 0, 14, 15) as L/CENTER/R, levels (1..10) in
  // decibels, position 0 as minusInfinity; empty for any other function.
  static std::string FormatValue(int function, int value, const std::string& minusInfinity = "-oo    ");
  // A unit's name as its cell shows it: a double-byte character of the code page becomes one
  // "?" (the name then ends after 6 characters).
  static std::string CellName(const char* name, size_t size);

 private:
  using Line = std::array<char, kWidth + 1>;
  K4DOutput* m_output = nullptr;
  Line m_shown[2], m_pending[2];
};

}  // namespace zep::mixer
