/*
 * Turns the bytes of three kinds of universal real-time message into readable text, as a one-line
 * summary or field by field. The summaries run the value functions over the parameter and value
 * pairs that stand between a message's fixed head and F7. For editing, UniversalPairStart gives
 * the index of the first pair, and the name and value functions then take the id found there. An
 * unknown parameter id gives an empty text. No state is kept between calls.
 */
#include "plugins/entrybank/data/UniversalTexts.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace entrybank {
namespace {

// One run stands for `count` values in a row that share a text.
struct Run {
  const char* text;
  int count;
};

// The text of value v in a table of runs of equal texts.
const char* InRuns(const Run* runs, size_t n, int v) {
  // For value 9 in the reverb table, taking off 1 and then 7 leaves 1, which falls within the run
  // of 8 for "0.8".
  for (size_t i = 0; i < n; v -= runs[i++].count)
    if (v < runs[i].count) return runs[i].text;
  return "";
}

// The counts add up to 128, which covers the values 0 to 127; changing one count shifts every text
// after it.
constexpr Run kReverbTime[] = {
    {"0.6", 1}, {"0.7", 7}, {"0.8", 8}, {"0.9", 7}, {"1.0", 6}, {"1.1", 5}, {"1.2", 4}, {"1.3", 4}, {"1.4", 4},
    {"1.5", 3}, {"1.6", 3}, {"1.7", 3}, {"1.8", 3}, {"1.9", 2}, {"2.0", 3}, {"2.1", 2}, {"2.2", 2}, {"2.3", 2},
    {"2.4", 2}, {"2.5", 2}, {"2.6", 2}, {"2.7", 1}, {"2.8", 2}, {"2.9", 1}, {"3.0", 2}, {"3.1", 1}, {"3.2", 2},
    {"3.3", 1}, {"3.4", 1}, {"3.5", 2}, {"3.6", 1}, {"3.7", 1}, {"3.8", 1}, {"3.9", 1}, {"4.0", 1}, {"4.1", 1},
    {"4.2", 1}, {"4.3", 1}, {"4.4", 1}, {"4.5", 1}, {"4.6", 1}, {"4.7", 1}, {"4.8", 1}, {"4.9", 1}, {"5.0", 1},
    {"5.5", 1}, {"6.5", 3}, {"7.0", 3}, {"7.5", 4}, {"8.0", 3}, {"8.5", 3}, {"9.0", 2}, {"9.5", 3}, {"10.0", 2},
    {"11.0", 1},
};

// These counts also add up to 128. The values 30 and 31, for example, share "3.70".
constexpr Run kModulationRate[] = {
    {"0.00", 1}, {"0.13", 1}, {"0.25", 1}, {"0.38", 1}, {"0.51", 1}, {"0.59", 1}, {"0.72", 1}, {"0.84", 1},
    {"0.97", 1}, {"1.09", 1}, {"1.22", 1}, {"1.35", 1}, {"1.47", 1}, {"1.60", 1}, {"1.72", 1}, {"1.85", 1},
    {"1.94", 1}, {"2.06", 1}, {"2.19", 1}, {"2.31", 1}, {"2.44", 1}, {"2.57", 1}, {"2.69", 1}, {"2.78", 1},
    {"2.94", 1}, {"3.03", 1}, {"3.20", 1}, {"3.28", 1}, {"3.45", 1}, {"3.53", 1}, {"3.70", 2}, {"3.87", 1},
    {"4.04", 1}, {"4.21", 2}, {"4.37", 1}, {"4.54", 1}, {"4.71", 2}, {"4.88", 1}, {"5.05", 2}, {"5.22", 1},
    {"5.38", 1}, {"5.55", 2}, {"5.72", 2}, {"6.06", 3}, {"6.39", 2}, {"6.73", 3}, {"7.07", 3}, {"7.40", 3},
    {"7.74", 2}, {"8.08", 3}, {"8.41", 3}, {"8.75", 3}, {"9.08", 2}, {"9.42", 3}, {"9.76", 3}, {"10.1", 4},
    {"10.8", 6}, {"11.4", 5}, {"12.1", 6}, {"12.8", 5}, {"13.5", 6}, {"14.1", 5}, {"14.8", 6}, {"15.5", 3},
};

std::string Int(int v) { return std::to_string(v); }

// (v - 64) x 100 / 64 with two decimals, halves away from zero; 127 reads 100.00.
std::string Amplitude(int v) {
  // The formula would give 98.44 here, so the top value is set apart to reach the full 100.
  if (v == 127) return "100.00";
  const long hundredths = std::lround((v - 64) * 10000.0 / 64.0);
  char buf[48];
  // The sign is written on its own, since the remainder of a negative number would bring a second
  // one: 63 gives -156 hundredths and reads "-1.56".
  std::snprintf(buf, sizeof buf, "%s%ld.%02ld", hundredths < 0 ? "-" : "", std::labs(hundredths) / 100,
                std::labs(hundredths) % 100);
  return buf;
}

// Each (id, value) pair from `start` up to the byte before F7, its value text and a slash.
template <class Text>
std::string Pairs(const BYTE* data, size_t length, size_t start, Text text) {
  std::string out;
  // With 10 bytes and start 5 the pairs are at 5 and 7, and F7 at 9 is left out. A single byte
  // left before F7 is dropped. The length must be at least 1, or the subtraction wraps around.
  for (size_t i = start; i + 1 < length - 1; i += 2) out += text(data[i], data[i + 1]) + "/";
  return out;
}

}  // namespace

std::string DestinationValueText(int parameter, int v) {
  switch (parameter) {
    // The limits 40 and 88 stand for -24 and 24 semitones; values outside them have no text.
    case 0: return v >= 40 && v <= 88 ? Int(v - 64) + "semitones" : "";
    // The steps are 150 cents: 0 gives -9600cents, 64 gives 0cents and 127 gives 9450cents.
    case 1: return Int((v - 64) * 150) + "cents";
    case 2: return Amplitude(v) + "%";
    case 3:
    case 4:
    case 5: return Int(v);
    default: return "";
  }
}

std::string ReverbValueText(int parameter, int v) {
  static const char* const types[] = {"Room S", "Room M", "Room L", "Hall M", "Hall L"};
  // The type numbers have a gap: 5 to 7 have no text, and 8 is the plate.
  if (parameter == 0) return v >= 0 && v < 5 ? types[v] : v == 8 ? "GM Plate" : "";
  if (parameter == 1) return std::string(InRuns(kReverbTime, std::size(kReverbTime), v)) + "s";
  return "";
}

std::string ChorusValueText(int parameter, int v) {
  static const char* const types[] = {"GM Chorus1", "GM Chorus2", "GM Chorus3", "GM Chorus4", "FB Chorus", "GM Flanger"};
  if (parameter == 0) return v >= 0 && v < 6 ? types[v] : "";
  if (parameter == 1) return std::string(InRuns(kModulationRate, std::size(kModulationRate), v)) + "Hz";
  return parameter >= 2 && parameter <= 4 ? Int(v) : "";
}

std::string KeyBasedValueText(int controller, int v) {
  switch (controller) {
    case 7: return Amplitude(v) + "%";
    // 1 reads L63, 64 reads C and 127 reads R63; 0 has no text.
    case 10: return v == 0 ? "" : v < 64 ? "L" + Int(64 - v) : v == 64 ? "C" : "R" + Int(v - 64);
    case 91:
    case 93: return Int(v);
    default: return "";
  }
}

std::string DestinationSummary(const BYTE* data, size_t length) {
  if (length <= 4) return {};
  std::string out = "Ch" + Int(data[4]) + "/";
  auto text = [](BYTE p, BYTE v) { return DestinationValueText(p, v); };
  // Type 1 has its pairs right after the channel byte. Type 3 has a controller number in between,
  // so its pairs start one byte later. Other types show the channel alone.
  if (data[3] == 1) out += Pairs(data, length, 5, text);
  else if (data[3] == 3 && length > 6) out += "Cc" + Int(data[5]) + "/" + Pairs(data, length, 6, text);
  return out;
}

std::string GlobalSummary(const BYTE* data, size_t length) {
  if (length <= 9) return {};
  // Byte 7 must be 1 for either effect; byte 8 then picks reverb or chorus, whose parameter ids
  // overlap and so need separate texts.
  const bool reverb = data[7] == 1 && data[8] == 1, chorus = data[7] == 1 && data[8] == 2;
  if (!reverb && !chorus) return {};
  return Pairs(data, length, 9, [reverb](BYTE p, BYTE v) { return reverb ? ReverbValueText(p, v) : ChorusValueText(p, v); });
}

std::string KeyBasedSummary(const BYTE* data, size_t length) {
  if (length <= 6) return {};
  // Channel byte 9, key 36 and the pair 10, 74 read "Ch9/Key36/R10/".
  return "Ch" + Int(data[4]) + "/Key" + Int(data[5]) + "/" +
         Pairs(data, length, 6, [](BYTE p, BYTE v) { return KeyBasedValueText(p, v); });
}

size_t UniversalPairStart(UniversalKind kind, const BYTE* data, size_t length) {
  // 0 can stand for "no pairs" because index 0 is the message's ID byte.
  if (!data) return 0;
  switch (kind) {
    case UniversalKind::kDestination:
      if (length <= 3) return 0;
      return data[3] == 1 ? 5 : data[3] == 3 ? 6 : 0;
    case UniversalKind::kGlobal:
      return length > 8 && data[7] == 1 && (data[8] == 1 || data[8] == 2) ? 9 : 0;
    case UniversalKind::kKeyBased:
      // The length is not looked at here, so this index alone does not prove that a pair is
      // present.
      return 6;
  }
  return 0;
}

std::string UniversalParameterName(UniversalKind kind, const BYTE* data, size_t length, int id) {
  static const char* const destination[] = {"Pitch", "Filter", "Amplitude", "Lfo Pitch Depth", "Lfo Filter Depth",
                                            "Lfo Amplitude Depth"};
  static const char* const reverb[] = {"Type", "Time"};
  static const char* const chorus[] = {"Type", "Rate", "Depth", "FB", "Rev"};
  switch (kind) {
    case UniversalKind::kDestination: return id >= 0 && id < 6 ? destination[id] : "";
    case UniversalKind::kGlobal:
      if (length <= 8) return "";
      // A slot other than 1 is taken as chorus, so the answer fits only messages for which
      // UniversalPairStart gives an index.
      if (data[8] == 1) return id >= 0 && id < 2 ? reverb[id] : "";
      return id >= 0 && id < 5 ? chorus[id] : "";
    case UniversalKind::kKeyBased:
      return id == 7 ? "Vol" : id == 10 ? "Pan" : id == 91 ? "RevSnd" : id == 93 ? "ChoSnd" : "";
  }
  return "";
}

std::string UniversalValueText(UniversalKind kind, const BYTE* data, size_t length, int id, int v) {
  switch (kind) {
    case UniversalKind::kDestination: return DestinationValueText(id, v);
    case UniversalKind::kGlobal:
      if (length <= 8) return "";
      // The choice between reverb and chorus has to match the one in UniversalParameterName, or a
      // name would stand beside the other effect's value.
      return data[8] == 1 ? ReverbValueText(id, v) : ChorusValueText(id, v);
    case UniversalKind::kKeyBased: return KeyBasedValueText(id, v);
  }
  return "";
}

}  // namespace entrybank
