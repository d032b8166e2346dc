/*
 * Gathers stateless conversions around two pieces of process-wide state: the random generator's
 * current number and the library folder. The random functions take their draws from one shared
 * sequence, so a fixed seed replays a run only if the order and number of draws stay the same. Key
 * stepping and name conversion work on pitch classes (note % 12), and results that step to another
 * key pass through one range check. The pack functions write raw event bytes and return their
 * count, and the matching read functions undo them. Most output pointers may be null, which skips
 * that output, but the pack functions write to their buffer unchecked.
 */
#include "kadel/shell/KadelUtil.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/File.h"

namespace {

// Starts at 1, so runs that never call InitRand also produce one fixed sequence.
uint32_t g_next = 1;
// Holding the path in a function-local static constructs it on first use, so it is ready even when
// called during another file's static initialisation.
CString& LibPath() {
  static CString path;
  return path;
}

// Unsigned arithmetic makes the multiplication wrap modulo 2^32, which the recurrence relies on.
// The result is bits 16 to 30 of the new state, 0 to 32767.
int NextRand() {
  g_next = g_next * 1103515245u + 12345u;
  return static_cast<int>((g_next / 65536u) % 32768u);
}

// Expects a note of 0 or more: a negative one has a negative remainder in C++ and would count as
// white.
bool IsBlack(int note) {
  switch (note % 12) {
    case 1: case 3: case 6: case 8: case 10: return true;
    default: return false;
  }
}

// Gives 1 for a valid key and 0 for one outside 0 to 127, leaving *out untouched, so callers can
// pass a computed neighbour without checking it. A null out just tests the range.
int Store(int note, BYTE* out) {
  if (note < 0 || note > 127) return 0;
  if (out) *out = static_cast<BYTE>(note);
  return 1;
}

// Scans away from note (excluding it) to the nearest key of the wanted colour.
int ScanTo(BYTE note, int step, bool black, BYTE* out) {
  // Running off either end of the keyboard ends the scan with 0; from note 0 downwards the loop
  // body never runs.
  for (int n = note + step; n >= 0 && n <= 127; n += step)
    if (IsBlack(n) == black) return Store(n, out);
  return 0;
}

// Whole-string strtol with base 0; an empty text counts as 0.
bool WholeNumber(const std::string& s, long* value) {
  // strtol would consume nothing here and fail the test below, so empty text is settled first.
  // Callers that must refuse empty text test for it themselves, as GetMeas does.
  if (s.empty()) {
    *value = 0;
    return true;
  }
  // Base 0 reads "0x3C" as 60 and "010" as octal 8. Anything left after the digits, as in "12a",
  // makes the text no number.
  char* end = nullptr;
  *value = std::strtol(s.c_str(), &end, 0);
  return end && *end == '\0' && end != s.c_str();
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes of a text of hexadecimal pairs; false for an odd count or a bad digit.
bool HexBytes(const std::string& s, std::string* out) {
  // Empty text is refused too, so a successful result holds at least one byte. On a bad digit *out
  // keeps the pairs decoded before it.
  if (s.empty() || s.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int h = Hex(s[i]), l = Hex(s[i + 1]);
    if (h < 0 || l < 0) return false;
    *out += static_cast<char>(h * 16 + l);
  }
  return true;
}

int MakeSysEx(BYTE** out, BYTE* status, BYTE model, const BYTE address[3], const std::string& data) {
  // The 7 fixed bytes are three of header, three of address and the closing 0xF7; one data byte
  // therefore makes a message of 8.
  const size_t length = data.size() + 7;
  BYTE* buffer = new BYTE[length];
  buffer[0] = 0x43;
  buffer[1] = 0x10;
  buffer[2] = model;
  std::memcpy(buffer + 3, address, 3);
  std::memcpy(buffer + 6, data.data(), data.size());
  buffer[length - 1] = 0xF7;
  // Without an out pointer the buffer is freed here, yet the length is still returned, so a caller
  // can ask for the size alone. Otherwise the caller owns the buffer and releases it with
  // delete[].
  if (out) *out = buffer;
  else delete[] buffer;
  if (status) *status = 0xF0;
  return static_cast<int>(length);
}

}  // namespace

// The seed changes once a second, so two calls within the same second start the same sequence.
void CKadelUtil::InitRand() { InitRand(static_cast<DWORD>(std::time(nullptr))); }
void CKadelUtil::InitRand(DWORD seed) { g_next = seed; }

// Centring the draw gives d from -16384 to 16383. Each sign is divided by its own extent so that
// both ends are reached exactly: -8192 gives -0.5, while 8192 gives slightly more than 0.5.
double CKadelUtil::Rand1() {
  const int d = NextRand() - 16384;
  if (d == -16384) return -1.0;
  if (d == 16383) return 1.0;
  if (d == 0) return 0.0;
  return d > 0 ? d / 16383.0 : d / 16384.0;
}

double CKadelUtil::Rand2() { return NextRand() / 32768.0; }

double CKadelUtil::Rand3(double low, double high) {
  // The draw comes before the range test, so an empty or reversed range still advances the
  // generator by one step and later values do not depend on the bounds.
  const int r = NextRand();
  if (!(high > low)) return low;
  if (r == 0) return low;
  // The formula below would stop just short of high, since it divides by 32768; this case makes
  // the upper bound reachable.
  if (r == 32767) return high;
  return low + (high - low) * r / 32768.0;
}

namespace {
// The upper bound is 64 bits wide and the comparison happens before the cast, so an out-of-range
// value is refused rather than truncated.
template <class T>
int Limit(LONG value, LONG low, int64_t high, T* out) {
  if (value < low || value > high) return 1;
  if (out) *out = static_cast<T>(value);
  return 0;
}
}  // namespace

// The source is signed, so the unsigned 32-bit targets accept only 0 to INT32_MAX; negative values
// are refused instead of turning into large ones.
int CKadelUtil::LimitULong(LONG value, DWORD* out) { return Limit(value, 0, INT32_MAX, out); }
int CKadelUtil::LimitShort(LONG value, short* out) { return Limit(value, -32768, 32767, out); }
int CKadelUtil::LimitWord(LONG value, WORD* out) { return Limit(value, 0, 65535, out); }
int CKadelUtil::LimitChar(LONG value, char* out) { return Limit(value, -128, 127, out); }
int CKadelUtil::LimitByte(LONG value, BYTE* out) { return Limit(value, 0, 255, out); }
int CKadelUtil::LimitDWORD(LONG value, DWORD* out) { return Limit(value, 0, INT32_MAX, out); }

static const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Indexed by note / 12, so note 60 takes entry 5, "3", and prints as C3.
static const char* const kOctaves[11] = {"-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7", "8"};

CString CKadelUtil::ConvValueToNote(int note, int shortForm) {
  // The octave labels end at 131: anything beyond would read past them.
  if (note < 0 || note > 131) return CString();
  CString s;
  if (shortForm) s.Format("%s%s", kNoteNames[note % 12], kOctaves[note / 12]);
  else s.Format("%s%s(%03d)", kNoteNames[note % 12], kOctaves[note / 12], note);
  return s;
}

// Tries a plain number first, then a note name. The limits apply to numbers only: a name is
// returned as computed, up to 131 for "B8". Empty text counts as the number 0 and is then clamped.
// The long form "C3(060)" from ConvValueToNote is not read back, because the octave digit must end
// the text.
int CKadelUtil::ConvNoteToValue(CString& text, int* out, int max, int min) {
  long number = 0;
  if (WholeNumber(text.str(), &number)) {
    if (number < min) number = min;
    if (number > max) number = max;
    if (out) *out = static_cast<int>(number);
    return 1;
  }
  CString upper = text;
  upper.MakeUpper();
  const std::string& s = upper.str();
  static const int kPitch[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
  size_t i = 0;
  if (s.empty() || s[0] < 'A' || s[0] > 'G') return 0;
  const char letter = s[i++];
  int pitch = kPitch[letter - 'A'];
  if (i < s.size() && s[i] == '#') {
    // E and B have no black key above them, so "E#" and "B#" are refused rather than read as F and
    // C.
    if (letter == 'E' || letter == 'B') return 0;
    ++pitch;
    ++i;
  }
  const bool minus = i < s.size() && s[i] == '-';
  if (minus) ++i;
  // Exactly one digit must remain, which refuses both a missing octave and trailing text.
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return 0;
  const int digit = s[i] - '0';
  int index;
  // Octave labels start at -2, so the index is the label plus 2: "C#-1" gives 1 + 12 * 1 = 13 and
  // "G8" gives 7 + 12 * 10 = 127. "-0" is refused.
  if (minus) {
    if (digit == 1) index = 1;
    else if (digit == 2) index = 0;
    else return 0;
  } else {
    if (digit > 8) return 0;
    index = digit + 2;
  }
  if (out) *out = pitch + 12 * index;
  return 1;
}

int CKadelUtil::IsWhiteNote(BYTE note) { return IsBlack(note) ? 0 : 1; }

int CKadelUtil::GetPrevWhiteNote(BYTE note, BYTE* out) {
  if (IsBlack(note)) return 0;
  const int pc = note % 12;
  // C and F have a white key directly below them; the other white keys have a black one between.
  // So 60 steps to 59, but 62 to 60. From note 0 the result is -1, which Store refuses.
  return Store(note - (pc == 0 || pc == 5 ? 1 : 2), out);
}

int CKadelUtil::GetNextWhiteNote(BYTE note, BYTE* out) {
  if (IsBlack(note)) return 0;
  const int pc = note % 12;
  // E and B are the white keys with another white key directly above.
  return Store(note + (pc == 4 || pc == 11 ? 1 : 2), out);
}

int CKadelUtil::GetPrevBlackNote(BYTE note, BYTE* out) {
  if (!IsBlack(note)) return 0;
  const int pc = note % 12;
  // C# and F# lie above the gaps without a black key, so the previous one is three semitones away:
  // 61 steps to 58, while 63 steps to 61.
  return Store(note - (pc == 1 || pc == 6 ? 3 : 2), out);
}

int CKadelUtil::GetNextBlackNote(BYTE note, BYTE* out) {
  if (!IsBlack(note)) return 0;
  const int pc = note % 12;
  // D# and A# lie below those gaps and step up by three.
  return Store(note + (pc == 3 || pc == 10 ? 3 : 2), out);
}

// These four scan key by key instead of using fixed steps, so they accept a start note of either
// colour.
int CKadelUtil::GetPrevWhiteNoteByBlackNote(BYTE note, BYTE* out) { return ScanTo(note, -1, false, out); }
int CKadelUtil::GetNextWhiteNoteByBlackNote(BYTE note, BYTE* out) { return ScanTo(note, 1, false, out); }
int CKadelUtil::GetPrevBlackNoteByWhiteNote(BYTE note, BYTE* out) { return ScanTo(note, -1, true, out); }
int CKadelUtil::GetNextBlackNoteByWhiteNote(BYTE note, BYTE* out) { return ScanTo(note, 1, true, out); }

// Removes the accidental, finds the remaining note in the key's major scale and returns the scale
// notes on either side, shifted by the offsets. In C (key 0), note 61 with accidental 1 becomes
// 60, whose neighbours are 62 and 59. When 0 is returned, neither output is written.
int CKadelUtil::GetDia1Note(BYTE note, char key, char accidental, char upperOffset, char lowerOffset,
                            BYTE* upper, BYTE* lower) {
  if (accidental < -2 || accidental > 2) return 0;
  const BYTE natural = static_cast<BYTE>(note - accidental);
  // Keys beyond six sharps or flats wrap round the circle of fifths (C's remainder, as the
  // stored key bytes were always read); anything still outside -6 to 6 has no row.
  int row = key;
  // Seven sharps become (7 + 6) % 12 - 6 = -5, the five-flat key on the same tonic.
  if (row > 6) row = (row + 6) % 12 - 6;
  else if (row < -6) row = (row + 18) % 12 - 6;
  if (row < -6 || row > 6) return 0;
  // The major scale on the tonic (7 x row) mod 12, as ascending pitch classes.
  static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  int scale[7];
  // Row -5 gives -35 % 12 = -11, and adding 12 makes it 1, so the second remainder is needed for
  // flat keys.
  const int tonic = ((7 * row) % 12 + 12) % 12;
  for (int i = 0; i < 7; ++i) scale[i] = (tonic + kMajor[i]) % 12;
  // Sorting lets neighbours in the array be neighbours in pitch. For a tonic of 7 the scale
  // arrives as 7, 9, 11, 0, 2, 4, 6 and becomes 0, 2, 4, 6, 7, 9, 11.
  for (int i = 1; i < 7; ++i)
    for (int j = i; j > 0 && scale[j - 1] > scale[j]; --j) std::swap(scale[j - 1], scale[j]);
  int degree = -1;
  for (int i = 0; i < 7; ++i)
    if (scale[i] == natural % 12) degree = i;
  if (degree < 0) return 0;
  // Past either end of the sorted scale the neighbour lies in the next octave. With scale[0] = 0
  // and scale[6] = 11, the top degree steps up to 12, one semitone, rather than falling eleven.
  const int next = degree == 6 ? scale[0] + 12 : scale[degree + 1];
  const int prev = degree == 0 ? scale[6] - 12 : scale[degree - 1];
  auto clamp = [](int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 127 ? 127 : v); };
  if (upper) *upper = clamp(natural + next - scale[degree] + upperOffset);
  if (lower) *lower = clamp(natural + prev - scale[degree] + lowerOffset);
  return 1;
}

int CKadelUtil::SetBeat(BYTE* buffer, BYTE numerator, BYTE denominator, DWORD clickTicks) {
  // The denominator is stored as a power of two, so 8 becomes 3. One that is no power of two up to
  // 128 keeps the preset 2, a quarter.
  BYTE power = 2;
  for (BYTE p = 0; p <= 7; ++p)
    if (denominator == (1u << p)) power = p;
  buffer[0] = numerator;
  buffer[1] = power;
  // Stored in units of 20 ticks: 480 becomes 24 and GetBeat turns it back into 480, while a
  // remainder below 20 is lost.
  buffer[2] = static_cast<BYTE>(clickTicks / 20);
  buffer[3] = 8;
  return 4;
}

void CKadelUtil::GetBeat(const BYTE* data, BYTE* numerator, BYTE* denominator, DWORD* clickTicks) {
  if (numerator) *numerator = data[0];
  // A shift above 7 would not fit a BYTE, so such data reads as a quarter.
  if (denominator) *denominator = data[1] <= 7 ? static_cast<BYTE>(1u << data[1]) : 4;
  if (clickTicks) *clickTicks = data[2] * 20u;
}

// Only the tick count decides. Each listed pair multiplies to 1920, as 480 does with the default
// 4; other lengths also give 4.
BYTE CKadelUtil::GetBunbo(const BYTE*, DWORD beatTicks) {
  switch (beatTicks) {
    case 60: return 32;
    case 120: return 16;
    case 240: return 8;
    case 960: return 2;
    default: return 4;
  }
}

int CKadelUtil::SetMeter(BYTE* buffer, char sharpsOrFlats, BYTE minor) {
  // A negative count of flats is kept as its two's complement byte, -3 as 0xFD, and GetMeter casts
  // it back.
  buffer[0] = static_cast<BYTE>(sharpsOrFlats);
  buffer[1] = minor;
  return 2;
}

void CKadelUtil::GetMeter(const BYTE* data, char* sharpsOrFlats, BYTE* minor) {
  if (sharpsOrFlats) *sharpsOrFlats = static_cast<char>(data[0]);
  if (minor) *minor = data[1];
}

void CKadelUtil::GetDefaultMeter(BYTE* sharpsOrFlats, BYTE* minor) {
  if (sharpsOrFlats) *sharpsOrFlats = 0;
  if (minor) *minor = 0;
}

int CKadelUtil::SetTempo(BYTE* buffer, DWORD us) {
  buffer[0] = static_cast<BYTE>(us >> 16);
  buffer[1] = static_cast<BYTE>(us >> 8);
  buffer[2] = static_cast<BYTE>(us);
  return 3;
}

int CKadelUtil::SetTempo(BYTE* buffer, WORD beatTicks, WORD bpm) {
  if (beatTicks == 0 || bpm == 0) return 0;
  // bpm counts beats of beatTicks, while the stored value is per quarter of 480 ticks. 120 beats
  // of 480 give 500000; 120 beats of 240 give 1000000.
  const double us = std::trunc((480.0 / beatTicks) * (120.0 / bpm) * 500000.0 + 0.5);
  // Three bytes hold at most 0xFFFFFF, so very slow tempos are capped instead of losing their top
  // bits: 3 beats of 480 a minute would need 20000000.
  return SetTempo(buffer, us > 0xFFFFFF ? 0xFFFFFFu : static_cast<DWORD>(us));
}

int CKadelUtil::GetTempo(const BYTE* data, DWORD* us) {
  if (!data) return 1;
  if (us) *us = (DWORD{data[0]} << 16) | (DWORD{data[1]} << 8) | data[2];
  return 0;
}

int CKadelUtil::GetTempo(const BYTE* data, WORD beatTicks, WORD* bpm) {
  DWORD us = 0;
  // Null data leaves us at 0, so the next test covers both missing data and a stored tempo of
  // zero, which could not be divided by.
  GetTempo(data, &us);
  if (us == 0 || beatTicks == 0) return 1;
  const double v = std::trunc((480.0 / beatTicks) * 120.0 * 500000.0 / us + 0.5);
  if (bpm) *bpm = v > 65535 ? 65535 : static_cast<WORD>(v);
  return 0;
}

DWORD CKadelUtil::GetDefaultTempo() { return 500000; }

void CKadelUtil::GetDefaultTempo(WORD* beatTicks, WORD* bpm) {
  if (beatTicks) *beatTicks = 480;
  if (bpm) *bpm = 120;
}

int CKadelUtil::SetMeta(tagMPEVENT* event, DWORD length, const BYTE* data) {
  if (!event || !data || !length) return 1;
  BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!block) return 1;
  std::memcpy(block, data, length);
  // The event is changed only once the copy exists, so a failure leaves it as it was. The previous
  // pointer is overwritten without being freed; any earlier block remains the caller's to release.
  event->data = block;
  event->length = length;
  return 0;
}

int CKadelUtil::SetMeta(tagMPEVENT* event, BYTE metaType, DWORD length, const BYTE* data) {
  if (!event || !data || !length) return 1;
  BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(length + 1));
  if (!block) return 1;
  block[0] = metaType;
  std::memcpy(block + 1, data, length);
  event->data = block;
  // The stored length counts the type byte as well as the data.
  event->length = length + 1;
  return 0;
}

int CKadelUtil::GetMeas(CExString& text, DWORD* measure, DWORD* beat, DWORD* tick) {
  DWORD* targets[3] = {measure, beat, tick};
  CExString rest = text;
  for (DWORD* target : targets) {
    // Dropping a leading slash lets the loop accept a remainder with or without its separator.
    if (!rest.IsEmpty() && rest[0] == '/') rest = rest.Mid(1);
    const CString token = rest.GetToken(&rest, "/");
    long value = 0;
    // Outputs are written as their parts are read, so a bad third part returns 1 with measure and
    // beat already set.
    if (token.IsEmpty() || !WholeNumber(token.str(), &value) || value < 0 || value > UINT32_MAX) return 1;
    if (target) *target = static_cast<DWORD>(value);
  }
  return 0;
}

BYTE CKadelUtil::GetDefaultContVal(BYTE cc) {
  switch (cc) {
    case 0: case 1: case 32: case 38: case 64: case 65: case 66: case 67: case 93: case 94:
    case 98: case 99: case 100: case 101:
      return 0;
    case 5: case 6: case 10: case 71: case 72: case 73: case 74: case 75: case 76: case 77: case 78:
      return 64;
    case 7: return 100;
    case 91: return 40;
    // Controllers not listed start fully open; 11, for example, gives 127.
    default: return 127;
  }
}

BYTE CKadelUtil::GetDefaultPackedVal(BYTE status, BYTE msb, BYTE) {
  if (status != 0x10) return 0;
  switch (msb) {
    case 26: return 127;
    case 29: return 40;
    case 30: case 31: return 0;
    default: return 64;
  }
}

int CKadelUtil::SetSysExParam(BYTE** out, BYTE* status, BYTE high, BYTE mid, BYTE low, LONG value) {
  // Refused addresses return before *out or *status is touched, so the result must be checked
  // before using either.
  if (high != 0 || mid != 0 || low >= 0x80) return 0;
  std::string data;
  switch (low) {
    case 4: case 5: case 6: case 125: case 127: data = std::string(1, static_cast<char>(value & 0xFF)); break;
    // The value argument is ignored here; the data byte is always 0.
    case 126: data = std::string(1, '\0'); break;
    case 0:
      // Four nibbles of the value's low 16 bits, most significant first.
      for (int shift = 12; shift >= 0; shift -= 4) data += static_cast<char>((value >> shift) & 0x0F);
      break;
    default: return 0;
  }
  const BYTE address[3] = {high, mid, low};
  return MakeSysEx(out, status, 0x4C, address, data);
}

int CKadelUtil::SetSysExParam(BYTE** out, BYTE* status, CString model, CString address, CString data) {
  std::string m, a, d;
  // The length tests guarantee one model byte and three address bytes, which the reads at the end
  // depend on. The data must have at least one byte, as HexBytes refuses empty text.
  if (model.GetLength() != 2 || !HexBytes(model.str(), &m)) return 0;
  if (address.GetLength() != 6 || !HexBytes(address.str(), &a)) return 0;
  if (!HexBytes(data.str(), &d)) return 0;
  return MakeSysEx(out, status, static_cast<BYTE>(m[0]), reinterpret_cast<const BYTE*>(a.data()), d);
}

void CKadelUtil::GetSysExParam(const BYTE* data, DWORD length, BYTE* high, BYTE* mid, BYTE* low, LONG* value) {
  if (value) *value = 0;
  // The value is cleared before this test, while the address outputs stay untouched on short data.
  // Seven bytes are the least that make data[6] readable.
  if (!data || length < 7) return;
  if (high) *high = data[3];
  if (mid) *mid = data[4];
  if (low) *low = data[5];
  if (data[3] == 0 && data[4] == 0) {
    switch (data[5]) {
      case 4: case 5: case 6: case 125: case 126: case 127:
        if (value) *value = data[6];
        break;
      default: break;
    }
  }
}

CString CKadelUtil::GetLibPath() { return LibPath(); }
// A null pointer clears the folder.
void CKadelUtil::SetLibPath(CString* path) { LibPath() = path ? *path : CString(); }

CString CKadelUtil::GetLibFullPath(CString name) {
  const std::string& n = name.str();
  // A name with a drive letter counts as complete and is returned unchanged. A bare "C:" is too
  // short for that and is joined to the folder.
  if (n.size() > 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') return name;
  CString full = LibPath();
  if (full.IsEmpty() || full[full.GetLength() - 1] != '\\') full += '\\';
  return full + name;
}

int CKadelUtil::LoadStrFile(CString path, CStringList& out) {
  // The list is emptied before the file is looked for, so old lines never survive a failure. A
  // file that exists but cannot be opened gives 0 and an empty list.
  out.RemoveAll();
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 1;
  std::ifstream in(zep::HostPath(path), std::ios::binary);
  if (!in) return 0;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the carriage return of CR LF line ends in place, so it is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.AddTail(CString(line.data(), static_cast<int>(line.size())));
  }
  return 0;
}

int CKadelUtil::AddTailStr(CStringList& from, CStringList& to, int clearFirst) {
  // Clearing comes before from is read, so with clearFirst set the two must be different lists.
  if (clearFirst) to.RemoveAll();
  for (POSITION p = from.GetHeadPosition(); p;) to.AddTail(from.GetNext(p));
  return 0;
}

int CKadelUtil::EraseDQ(CExString& text) {
  const int n = text.GetLength();
  // The length test keeps a lone quote from serving as both ends. Text without a full pair is left
  // alone, and just one pair is removed.
  if (n < 2 || text[0] != '"' || text[n - 1] != '"') return 1;
  text = text.Mid(1, n - 2);
  return 0;
}

int CKadelUtil::AddDQ(CExString& text) {
  // Existing quotes are not looked for, so a second call adds a second pair.
  text = CString("\"") + text + "\"";
  return 0;
}

CString CKadelUtil::GetMultiByteString(const WCHAR* wide) {
  if (!wide) return CString();
  std::string bytes = zep::FromUtf16(std::u16string_view(wide));
  // At most 259 bytes, never half a double-byte character.
  if (bytes.size() > 259) {
    size_t keep = 0;
    for (size_t i = 0; i < 259;) {
      const size_t step = GetACP() == 932 && zep::kadel::IsSjisLead(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
      // A lead byte at index 258 would need byte 259 as well, so the cut falls before it and 258
      // bytes remain.
      if (i + step > 259) break;
      i += step;
      keep = i;
    }
    bytes.resize(keep);
  }
  return CString(bytes.c_str());
}

void CKadelUtil::SetMultiByteString(CString text, WCHAR* out260) {
  if (!out260) return;
  const std::u16string wide = zep::ToUtf16(text.str());
  // The target must hold 260 characters: up to 259 are copied, and the last place is kept for the
  // terminator.
  const size_t n = wide.size() < 259 ? wide.size() : 259;
  std::memcpy(out260, wide.data(), n * sizeof(WCHAR));
  out260[n] = 0;
}
