/*
 * Pins the static helpers of CKadelUtil with tables of inputs and expected results: random
 * numbers, range checks, note names and key steps, byte packing, and text handling. Most tests
 * loop over a local Case array and preset the output variables to a marker value, so a refused
 * input can be seen to leave them alone. Two pieces of state outlive a call, the random seed and
 * the library path; the tests set them just before the calls that depend on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "kadel/shell/KadelUtil.h"
#include "platform/com/Com.h"

namespace {

// ---- Random numbers ----

TEST(KadelRand, SeededSequenceIsTheFifteenBitGenerator) {
  // The first draws of the classic portable generator from seed 1.
  const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
  CKadelUtil::InitRand(1);
  // Rand2 is the 15-bit draw divided by 32768, so multiplying restores the integer exactly. From
  // seed 1 the generator state becomes 1103527590, and dividing by 65536 gives 16838, the first
  // entry.
  for (int want : expected) EXPECT_EQ(static_cast<int>(CKadelUtil::Rand2() * 32768), want);
  // The same seed replays the same numbers through every form.
  CKadelUtil::InitRand(77);
  // The replay below has to call Rand1 and Rand3 in this same order, since both draw from one
  // sequence.
  const double a = CKadelUtil::Rand1(), b = CKadelUtil::Rand3(10, 20);
  CKadelUtil::InitRand(77);
  EXPECT_EQ(CKadelUtil::Rand1(), a);
  EXPECT_EQ(CKadelUtil::Rand3(10, 20), b);
}

// Finds a seed whose next draw is r, so the extreme values of the mappings can be pinned.
DWORD SeedFor(int r) {
  // Tries seeds upward from 0 with the generator's own step. The caller must pass r from 0 to
  // 32767, as the loop has no other way out. SeedFor(0) is 0, because 12345 / 65536 is 0, and
  // SeedFor(16838) is 1.
  for (DWORD seed = 0;; ++seed) {
    uint32_t next = seed * 1103515245u + 12345u;
    if (static_cast<int>((next / 65536u) % 32768u) == r) return seed;
  }
}

TEST(KadelRand, MappingsAtTheEnds) {
  struct Case {
    int r;
    // Rand1 centres on 16384 and scales each side by itself: draw 1 gives -16383/16384, draw 16385
    // gives 1/16383, so both ends reach exactly 1 in size. Rand2 stays below 1. Rand3 grows
    // linearly, 16384 giving 2 + 4 * 0.5 = 4, but the top draw 32767 returns the upper bound 6
    // itself.
    double rand1, rand2, rand3;  // Rand3(2, 6)
  } cases[] = {
      {0, -1.0, 0.0, 2.0},
      {16384, 0.0, 0.5, 4.0},
      {32767, 1.0, 32767.0 / 32768.0, 6.0},
      {16385, 1.0 / 16383.0, 16385.0 / 32768.0, 2.0 + 4.0 * 16385 / 32768.0},
      {1, -16383.0 / 16384.0, 1.0 / 32768.0, 2.0 + 4.0 / 32768.0},
  };
  for (const auto& c : cases) {
    const DWORD seed = SeedFor(c.r);
    CKadelUtil::InitRand(seed);
    EXPECT_DOUBLE_EQ(CKadelUtil::Rand1(), c.rand1) << c.r;
    // Seeded again before each form, because the call before it has already moved the sequence
    // past the wanted draw.
    CKadelUtil::InitRand(seed);
    EXPECT_DOUBLE_EQ(CKadelUtil::Rand2(), c.rand2) << c.r;
    CKadelUtil::InitRand(seed);
    EXPECT_DOUBLE_EQ(CKadelUtil::Rand3(2, 6), c.rand3) << c.r;
  }
  // An empty or reversed range returns its first bound.
  EXPECT_EQ(CKadelUtil::Rand3(5, 5), 5);
  EXPECT_EQ(CKadelUtil::Rand3(5, 2), 5);
  CKadelUtil::InitRand(3);
  for (int i = 0; i < 100000; ++i) {
    const double v = CKadelUtil::Rand1();
    ASSERT_LE(std::fabs(v), 1.0);
    const double w = CKadelUtil::Rand2();
    ASSERT_TRUE(w >= 0 && w < 1);
  }
}

// ---- Range checks ----

TEST(KadelUtilLimits, FitOrLeaveTheTarget) {
  struct Case {
    LONG value;
    // 0 means the value fits and is stored, 1 that it is refused. 255 fits a byte but not a char,
    // -128 fits a char but not a byte, and 65535 is the last value a WORD takes.
    int ulong, shrt, word, chr, byte;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},       {-1, 1, 0, 1, 0, 1},         {300, 0, 0, 0, 1, 1},
      {127, 0, 0, 0, 0, 0},     {-128, 1, 0, 1, 0, 1},       {-129, 1, 0, 1, 1, 1},
      {65535, 0, 1, 0, 1, 1},   {65536, 0, 1, 1, 1, 1},      {-32769, 1, 1, 1, 1, 1},
      {255, 0, 0, 0, 1, 0},     {256, 0, 0, 0, 1, 1},
  };
  for (const auto& c : cases) {
    DWORD d = 7;
    short s = 7;
    WORD w = 7;
    char ch = 7;
    BYTE b = 7;
    DWORD dw = 7;
    EXPECT_EQ(CKadelUtil::LimitULong(c.value, &d), c.ulong) << c.value;
    EXPECT_EQ(CKadelUtil::LimitDWORD(c.value, &dw), c.ulong) << c.value;
    EXPECT_EQ(CKadelUtil::LimitShort(c.value, &s), c.shrt) << c.value;
    EXPECT_EQ(CKadelUtil::LimitWord(c.value, &w), c.word) << c.value;
    EXPECT_EQ(CKadelUtil::LimitChar(c.value, &ch), c.chr) << c.value;
    EXPECT_EQ(CKadelUtil::LimitByte(c.value, &b), c.byte) << c.value;
    // A refused value leaves the preset 7 in place. No case uses 7 as its value, so the two
    // outcomes cannot be confused.
    EXPECT_EQ(d, c.ulong ? 7u : static_cast<DWORD>(c.value));
    EXPECT_EQ(b, c.byte ? 7 : static_cast<BYTE>(c.value));
    EXPECT_EQ(ch, c.chr ? 7 : static_cast<char>(c.value));
  }
}

// ---- Note names ----

TEST(KadelUtilNotes, NamesToValues) {
  struct Case {
    const char* text;
    int ok;
    // Octaves start at -2, so a name is (octave + 2) * 12 plus its step: C3 is 60, G8 is 10 * 12 +
    // 7 = 127. Plain numbers are read with C prefixes (0x10 is 16, 010 is 8) and clamped to the
    // limits, so 200 becomes 127. Names outside the range, such as A9, are refused rather than
    // clamped, and the output keeps its -1. An empty text counts as 0.
    int value;
  } cases[] = {
      {"C-2", 1, 0},  {"C-1", 1, 12}, {"C0", 1, 24},   {"C3", 1, 60},  {"G8", 1, 127},
      {"c#3", 1, 61}, {"C#-1", 1, 13}, {"200", 1, 127}, {"-5", 1, 0},   {"0x10", 1, 16},
      {"010", 1, 8},  {"", 1, 0},      {"E#3", 0, -1},  {"C-3", 0, -1}, {"H3", 0, -1},
      {"C3x", 0, -1}, {"C", 0, -1},    {"B#2", 0, -1},  {"A9", 0, -1},  {"C-0", 0, -1},
  };
  for (const auto& c : cases) {
    CString text(c.text);
    int out = -1;
    EXPECT_EQ(CKadelUtil::ConvNoteToValue(text, &out, 127, 0), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

TEST(KadelUtilNotes, ValuesToNames) {
  EXPECT_EQ(CKadelUtil::ConvValueToNote(60, 1), "C3");
  // With 0 as the second argument the number follows the name, padded to three digits.
  EXPECT_EQ(CKadelUtil::ConvValueToNote(60, 0), "C3(060)");
  EXPECT_EQ(CKadelUtil::ConvValueToNote(127, 0), "G8(127)");
  EXPECT_EQ(CKadelUtil::ConvValueToNote(0, 1), "C-2");
  EXPECT_EQ(CKadelUtil::ConvValueToNote(-1, 0), "");
  // 131 is 10 * 12 + 11, the last B that has an octave label, although it lies above the MIDI
  // range.
  EXPECT_EQ(CKadelUtil::ConvValueToNote(131, 1), "B8");
  EXPECT_EQ(CKadelUtil::ConvValueToNote(132, 1), "");  // no octave label: nothing read past the table
  // Every name reads back as its number.
  for (int n = 0; n <= 127; ++n) {
    CString name = CKadelUtil::ConvValueToNote(n, 1);
    int v = -1;
    ASSERT_EQ(CKadelUtil::ConvNoteToValue(name, &v, 127, 0), 1) << n;
    EXPECT_EQ(v, n);
  }
}

TEST(KadelUtilNotes, KeyStepping) {
  using F = int (*)(BYTE, BYTE*);
  struct Case {
    // The table holds function pointers, so one loop covers the eight steppers. The plain white
    // and black forms refuse a start key of the other colour (61 for white, 60 for black). A step
    // that would leave 0 to 127 is refused too: the black key after 126 would be 128. The
    // ByBlackNote form still answers for white 60, with 59.
    F f;
    const char* name;
    BYTE note;
    int ok;
    BYTE out;
  } cases[] = {
      {CKadelUtil::GetPrevWhiteNote, "PrevWhite", 60, 1, 59},  {CKadelUtil::GetPrevWhiteNote, "PrevWhite", 65, 1, 64},
      {CKadelUtil::GetPrevWhiteNote, "PrevWhite", 62, 1, 60},  {CKadelUtil::GetPrevWhiteNote, "PrevWhite", 61, 0, 0},
      {CKadelUtil::GetPrevWhiteNote, "PrevWhite", 0, 0, 0},    {CKadelUtil::GetNextWhiteNote, "NextWhite", 64, 1, 65},
      {CKadelUtil::GetNextWhiteNote, "NextWhite", 71, 1, 72},  {CKadelUtil::GetNextWhiteNote, "NextWhite", 60, 1, 62},
      {CKadelUtil::GetNextWhiteNote, "NextWhite", 127, 0, 0},  {CKadelUtil::GetPrevBlackNote, "PrevBlack", 61, 1, 58},
      {CKadelUtil::GetPrevBlackNote, "PrevBlack", 66, 1, 63},  {CKadelUtil::GetPrevBlackNote, "PrevBlack", 63, 1, 61},
      {CKadelUtil::GetPrevBlackNote, "PrevBlack", 1, 0, 0},    {CKadelUtil::GetPrevBlackNote, "PrevBlack", 60, 0, 0},
      {CKadelUtil::GetNextBlackNote, "NextBlack", 61, 1, 63},  {CKadelUtil::GetNextBlackNote, "NextBlack", 63, 1, 66},
      {CKadelUtil::GetNextBlackNote, "NextBlack", 68, 1, 70},  {CKadelUtil::GetNextBlackNote, "NextBlack", 70, 1, 73},
      {CKadelUtil::GetNextBlackNote, "NextBlack", 126, 0, 0},  {CKadelUtil::GetPrevWhiteNoteByBlackNote, "PrevWbyB", 61, 1, 60},
      {CKadelUtil::GetPrevWhiteNoteByBlackNote, "PrevWbyB", 60, 1, 59}, {CKadelUtil::GetNextWhiteNoteByBlackNote, "NextWbyB", 63, 1, 64},
      {CKadelUtil::GetPrevBlackNoteByWhiteNote, "PrevBbyW", 60, 1, 58}, {CKadelUtil::GetNextBlackNoteByWhiteNote, "NextBbyW", 64, 1, 66},
      {CKadelUtil::GetNextBlackNoteByWhiteNote, "NextBbyW", 127, 0, 0}, {CKadelUtil::GetPrevBlackNoteByWhiteNote, "PrevBbyW", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Preset to 0 because the refused rows expect 0, meaning nothing was written.
    BYTE out = 0;
    EXPECT_EQ(c.f(c.note, &out), c.ok) << c.name << " " << int(c.note);
    EXPECT_EQ(out, c.out) << c.name << " " << int(c.note);
  }
  EXPECT_EQ(CKadelUtil::IsWhiteNote(60), 1);
  EXPECT_EQ(CKadelUtil::IsWhiteNote(70), 0);
}

TEST(KadelUtilNotes, DiatonicNeighbours) {
  struct Case {
    BYTE note;
    // key counts sharps when positive and flats when negative. accidental is taken off the note
    // before it is looked up in the scale: 61 with accidental 1 is looked up as 60, hence 62 and
    // 59. The two offsets are added to the neighbours found, and the result is held within the
    // MIDI range.
    char key, accidental, upOff, lowOff;
    int ok;
    BYTE upper, lower;
  } cases[] = {
      {60, 0, 0, 0, 0, 1, 62, 59},    // C in C major: D above, B below
      {71, 0, 0, 0, 0, 1, 72, 69},    // B: the top degree wraps to C
      {64, 0, 0, 0, 0, 1, 65, 62},    // E: a half step up
      {61, 0, 0, 0, 0, 0, 0, 0},      // C# is not in C major
      {61, 0, 1, 0, 0, 1, 62, 59},    // C# as C raised: neighbours of C
      {66, 1, 0, 0, 0, 1, 67, 64},    // F# in G major
      {61, -6, 0, 0, 0, 1, 63, 59},   // Db in six flats (1, 3, 5, 6, 8, 10, 11)
      {71, -6, 0, 0, 0, 1, 73, 70},   // Cb in six flats
      {61, 7, 0, 0, 0, 1, 63, 60},    // seven sharps reads as five flats
      {70, -7, 0, 0, 0, 1, 71, 68},   // seven flats reads as five sharps
      {60, 0, 3, 0, 0, 0, 0, 0},      // accidental beyond two
      {127, 0, 0, 5, -5, 1, 127, 120},  // A clamped to 127; F minus 5
      {60, -19, 0, 0, 0, 0, 0, 0},    // no row
  };
  for (const auto& c : cases) {
    BYTE up = 0, low = 0;
    EXPECT_EQ(CKadelUtil::GetDia1Note(c.note, c.key, c.accidental, c.upOff, c.lowOff, &up, &low), c.ok)
        << int(c.note) << " key " << int(c.key);
    EXPECT_EQ(up, c.upper) << int(c.note) << " key " << int(c.key);
    EXPECT_EQ(low, c.lower) << int(c.note) << " key " << int(c.key);
  }
}

// ---- Packing ----

TEST(KadelUtilPacking, BeatMeterTempo) {
  struct Beat {
    BYTE num, den;
    DWORD click;
    BYTE bytes[4];
    // The denominator expected on reading is kept apart from den, since one that is not a power of
    // two is stored as a quarter: 3/3 is packed with exponent 2 and reads back as 4.
    BYTE readDen;
  } beats[] = {{4, 4, 480, {4, 2, 24, 8}, 4},  {6, 8, 240, {6, 3, 12, 8}, 8},
               {3, 3, 480, {3, 2, 24, 8}, 4},  {7, 128, 60, {7, 7, 3, 8}, 128},
               {5, 1, 1920, {5, 0, 96, 8}, 1}};
  for (const auto& b : beats) {
    BYTE buf[4] = {};
    EXPECT_EQ(CKadelUtil::SetBeat(buf, b.num, b.den, b.click), 4);
    // The bytes are the numerator, the denominator's power of two, the click in MIDI clocks and a
    // constant 8. One clock is 20 ticks here, so a click of 480 packs as 24, and 6/8 as 6, 3, 12,
    // 8.
    EXPECT_EQ(0, std::memcmp(buf, b.bytes, 4)) << int(b.num) << "/" << int(b.den);
    BYTE n, d;
    DWORD click;
    CKadelUtil::GetBeat(buf, &n, &d, &click);
    EXPECT_EQ(n, b.num);
    EXPECT_EQ(d, b.readDen);
    EXPECT_EQ(click, b.bytes[2] * 20u);
  }
  // Exponent 9 would mean 512, more than a BYTE holds, and the reader answers 4. The click pointer
  // may be null.
  const BYTE odd[4] = {3, 9, 24, 8};
  BYTE n, d;
  CKadelUtil::GetBeat(odd, &n, &d, nullptr);
  EXPECT_EQ(d, 4);
  const DWORD ticks[] = {60, 120, 240, 480, 960, 7};
  const BYTE dens[] = {32, 16, 8, 4, 2, 4};
  // The denominator is 1920 divided by the ticks, so 240 gives 8. A length with no match, 7, gives
  // 4.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(CKadelUtil::GetBunbo(nullptr, ticks[i]), dens[i]);

  BYTE key[2];
  // Despite the name this packs a key signature: a signed count of sharps or flats, then the minor
  // flag. The negative count checks that the sign survives the trip through a byte.
  EXPECT_EQ(CKadelUtil::SetMeter(key, -3, 1), 2);
  char sf;
  BYTE minor;
  CKadelUtil::GetMeter(key, &sf, &minor);
  EXPECT_EQ(sf, -3);
  EXPECT_EQ(minor, 1);

  struct Tempo {
    WORD beatTicks, bpm;
    // Microseconds per 480 ticks: 60000000 / bpm * 480 / beatTicks. A beat of 240 ticks at 120
    // gives 1000000, and 140 with 480 gives 428571 with the fraction dropped, which must still
    // read back as 140.
    DWORD us;
  } tempos[] = {{480, 120, 500000}, {480, 60, 1000000}, {240, 120, 1000000}, {960, 120, 250000}, {480, 140, 428571}};
  for (const auto& t : tempos) {
    BYTE buf[3];
    EXPECT_EQ(CKadelUtil::SetTempo(buf, t.beatTicks, t.bpm), 3);
    DWORD us;
    CKadelUtil::GetTempo(buf, &us);
    EXPECT_EQ(us, t.us) << t.bpm;
    WORD bpm = 0;
    EXPECT_EQ(CKadelUtil::GetTempo(buf, t.beatTicks, &bpm), 0);
    EXPECT_EQ(bpm, t.bpm);
  }
  // Most significant byte first: 0x0F4240 is 1000000 microseconds, or 60 beats a minute.
  const BYTE sixty[3] = {0x0F, 0x42, 0x40};
  WORD bpm = 0;
  EXPECT_EQ(CKadelUtil::GetTempo(sixty, 480, &bpm), 0);
  EXPECT_EQ(bpm, 60);
  // Zero divisors give 1 and write nothing.
  const BYTE zero[3] = {0, 0, 0};
  bpm = 9;
  EXPECT_EQ(CKadelUtil::GetTempo(zero, 480, &bpm), 1);
  EXPECT_EQ(CKadelUtil::GetTempo(sixty, 0, &bpm), 1);
  EXPECT_EQ(bpm, 9);
  // No data gives 1 and writes nothing.
  DWORD us = 7;
  EXPECT_EQ(CKadelUtil::GetTempo(nullptr, &us), 1);
  EXPECT_EQ(us, 7u);
  EXPECT_EQ(CKadelUtil::GetTempo(nullptr, 480, &bpm), 1);
  EXPECT_EQ(bpm, 9);
  BYTE buf[3] = {1, 2, 3};
  // SetTempo returns the number of bytes written, so a zero tempo or beat length gives 0 and
  // leaves the buffer as it was.
  EXPECT_EQ(CKadelUtil::SetTempo(buf, 480, 0), 0);
  EXPECT_EQ(CKadelUtil::SetTempo(buf, 0, 120), 0);
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(CKadelUtil::GetDefaultTempo(), 500000u);
}

TEST(KadelUtilPacking, MetaData) {
  tagMPEVENT ev{};
  const BYTE tempo[3] = {7, 0xA1, 0x20};
  EXPECT_EQ(CKadelUtil::SetMeta(&ev, 0x51, 3, tempo), 0);
  // The form with a type puts that byte in front of the data, so three bytes become four; the
  // shorter form below copies the data alone.
  ASSERT_EQ(ev.length, 4u);
  EXPECT_EQ(ev.data[0], 0x51);
  EXPECT_EQ(0, std::memcmp(ev.data + 1, tempo, 3));
  // SetMeta allocates the data and the caller frees it with the COM allocator. This must happen
  // before ev is used again, or the first block would be lost.
  CoTaskMemFree(ev.data);
  EXPECT_EQ(CKadelUtil::SetMeta(&ev, 3, tempo), 0);
  EXPECT_EQ(ev.length, 3u);
  EXPECT_EQ(0, std::memcmp(ev.data, tempo, 3));
  CoTaskMemFree(ev.data);
  // A null event, a zero length and null data are each refused with 1.
  EXPECT_EQ(CKadelUtil::SetMeta(nullptr, 3, tempo), 1);
  EXPECT_EQ(CKadelUtil::SetMeta(&ev, 0, tempo), 1);
  EXPECT_EQ(CKadelUtil::SetMeta(&ev, 0x51, 3, nullptr), 1);
}

TEST(KadelUtilPacking, SystemParameters) {
  struct Case {
    BYTE high, mid, low;
    LONG value;
    std::vector<BYTE> bytes;  // empty: nothing made
  } cases[] = {
      {0, 0, 0x7E, 5, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
      {0, 0, 0x04, 0x140, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x40, 0xF7}},
      {0, 0, 0x7F, 1, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7F, 0x01, 0xF7}},
      {0, 0, 0x00, 0x1234, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0xF7}},
      {0, 0, 0x07, 1, {}},
      {0, 1, 0x04, 1, {}},
      {0, 0, 0x80, 1, {}},
  };
  for (const auto& c : cases) {
    BYTE* out = nullptr;
    BYTE status = 0;
    const int n = CKadelUtil::SetSysExParam(&out, &status, c.high, c.mid, c.low, c.value);
    // The return value is the byte count, 0 when nothing was made. The 0xF0 status comes back
    // separately, so the buffer starts after it and ends with 0xF7. Low address 0 spreads the
    // value over four nibbles, 0x1234 becoming 1, 2, 3, 4, while 0x04 keeps a single byte, 0x40 of
    // 0x140.
    ASSERT_EQ(n, static_cast<int>(c.bytes.size())) << int(c.low);
    if (!n) continue;
    EXPECT_EQ(status, 0xF0);
    EXPECT_EQ(std::vector<BYTE>(out, out + n), c.bytes);
    BYTE h = 9, m = 9, l = 9;
    LONG v = -1;
    CKadelUtil::GetSysExParam(out, n, &h, &m, &l, &v);
    EXPECT_EQ(l, c.low);
    // Reading back gives the single data byte, so 0x140 returns as 0x40. Addresses 0 and 0x7E are
    // expected to read as 0.
    EXPECT_EQ(v, c.low == 0 ? 0 : c.low == 0x7E ? 0 : (c.value & 0xFF));
    delete[] out;
  }
  struct Text {
    // Hex digits in either case. The address needs six digits and the data a nonzero, even number
    // of them, so "0201", "" and "7" yield nothing.
    const char *model, *address, *data;
    std::vector<BYTE> bytes;
  } texts[] = {
      {"4C", "020140", "7F", {0x43, 0x10, 0x4C, 0x02, 0x01, 0x40, 0x7F, 0xF7}},
      {"4c", "000000", "0a0B", {0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x0A, 0x0B, 0xF7}},
      {"4C", "0201", "7F", {}},
      {"4C", "020140", "", {}},
      {"4C", "020140", "7", {}},
      {"4G", "020140", "7F", {}},
      {"4C", "020140", "7Z", {}},
  };
  for (const auto& t : texts) {
    BYTE* out = nullptr;
    BYTE status = 0;
    const int n = CKadelUtil::SetSysExParam(&out, &status, t.model, t.address, t.data);
    ASSERT_EQ(n, static_cast<int>(t.bytes.size())) << t.address << " " << t.data;
    if (n) {
      EXPECT_EQ(std::vector<BYTE>(out, out + n), t.bytes);
    }
    // Also reached when nothing was made; out is then expected to be the null it started as, which
    // delete[] accepts.
    delete[] out;
  }
  BYTE h = 9;
  LONG v = 5;
  const BYTE shortMsg[3] = {0x43, 0x10, 0x4C};
  // Too short to hold an address: the high byte keeps its 9, but the value is set to 0. Null
  // outputs are accepted.
  CKadelUtil::GetSysExParam(shortMsg, 3, &h, nullptr, nullptr, &v);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(v, 0);
}

TEST(KadelUtilPacking, DefaultValues) {
  struct Case {
    BYTE cc, value;
  } cases[] = {{0, 0},   {1, 0},    {7, 100}, {10, 64}, {11, 127}, {64, 0},  {67, 0},  {68, 127},
               {71, 64}, {78, 64},  {79, 127}, {91, 40}, {93, 0},   {100, 0}, {101, 0}, {102, 127}};
  // Neighbours such as 67 and 68, or 78 and 79, pin the places where the default changes.
  for (const auto& c : cases) EXPECT_EQ(CKadelUtil::GetDefaultContVal(c.cc), c.value) << int(c.cc);
  EXPECT_EQ(CKadelUtil::GetDefaultPackedVal(0x10, 26, 0), 127);
  EXPECT_EQ(CKadelUtil::GetDefaultPackedVal(0x10, 29, 5), 40);
  EXPECT_EQ(CKadelUtil::GetDefaultPackedVal(0x10, 31, 0), 0);
  EXPECT_EQ(CKadelUtil::GetDefaultPackedVal(0x10, 1, 0), 64);
  EXPECT_EQ(CKadelUtil::GetDefaultPackedVal(0x20, 26, 0), 0);
}

// ---- Texts ----

TEST(KadelUtilTexts, MeasureText) {
  struct Case {
    const char* text;
    int result;
    DWORD m, b, t;
  } cases[] = {{"2/3/120", 0, 2, 3, 120}, {"0x2/010/0", 0, 2, 8, 0}, {"1/2", 1, 1, 2, 99},
               {"", 1, 99, 99, 99},       {"1/-2/0", 1, 1, 99, 99},  {"1/2/x", 1, 1, 2, 99},
               {"a/2/3", 1, 99, 99, 99}};
  for (const auto& c : cases) {
    CExString text(c.text);
    DWORD m = 99, b = 99, t = 99;
    // Fields are stored as they are parsed, so a text that fails late keeps the earlier ones:
    // "1/2/x" returns 1 with 1 and 2 written and the tick still 99. A negative part stops the
    // parse before it is stored.
    EXPECT_EQ(CKadelUtil::GetMeas(text, &m, &b, &t), c.result) << c.text;
    EXPECT_EQ(m, c.m) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    EXPECT_EQ(t, c.t) << c.text;
  }
}

TEST(KadelUtilTexts, QuotesListsAndLibraryPaths) {
  struct Case {
    const char* text;
    int result;
    const char* after;
  } cases[] = {{"\"abc\"", 0, "abc"}, {"\"\"", 0, ""}, {"\"", 1, "\""}, {"abc\"", 1, "abc\""}, {"", 1, ""}};
  for (const auto& c : cases) {
    CExString s(c.text);
    // Both quotes must be present as separate characters, so a lone quote is refused and left
    // unchanged.
    EXPECT_EQ(CKadelUtil::EraseDQ(s), c.result) << c.text;
    EXPECT_EQ(s, c.after);
  }
  CExString q("a b");
  EXPECT_EQ(CKadelUtil::AddDQ(q), 0);
  EXPECT_EQ(q, "\"a b\"");

  CStringList from, to;
  from.AddTail(CString("x"));
  from.AddTail(CString("y"));
  to.AddTail(CString("old"));
  // The last argument decides whether the target is emptied first: 0 appends and gives 1 + 2 = 3
  // entries, 1 replaces and gives 2.
  CKadelUtil::AddTailStr(from, to, 0);
  EXPECT_EQ(to.GetCount(), 3);
  CKadelUtil::AddTailStr(from, to, 1);
  ASSERT_EQ(to.GetCount(), 2);
  EXPECT_EQ(to.GetHead(), "x");

  CString lib("C:\\lib");
  CKadelUtil::SetLibPath(&lib);
  // A separator is added when the library path lacks one and not doubled when it has one. A name
  // with a drive is returned as it is.
  EXPECT_EQ(CKadelUtil::GetLibFullPath("trill.mid"), "C:\\lib\\trill.mid");
  EXPECT_EQ(CKadelUtil::GetLibFullPath("D:\\x.mid"), "D:\\x.mid");
  lib = "C:\\lib\\";
  CKadelUtil::SetLibPath(&lib);
  EXPECT_EQ(CKadelUtil::GetLibFullPath("a.mid"), "C:\\lib\\a.mid");
  CKadelUtil::SetLibPath(nullptr);
  EXPECT_EQ(CKadelUtil::GetLibFullPath("a.mid"), "\\a.mid");
}

TEST(KadelUtilTexts, LoadStrFile) {
  char dir[] = "/tmp/kadelutilXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/rules.txt";
  // Binary mode keeps the mixed line endings as written. The reader must strip both kinds, keep
  // the empty line and accept a last line without an ending.
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("first\r\nsecond\n\nlast", f);
  std::fclose(f);
  CStringList lines;
  lines.AddTail(CString("stale"));
  EXPECT_EQ(CKadelUtil::LoadStrFile(path.c_str(), lines), 0);
  ASSERT_EQ(lines.GetCount(), 4);
  const char* want[] = {"first", "second", "", "last"};
  POSITION p = lines.GetHeadPosition();
  for (const char* w : want) EXPECT_EQ(lines.GetNext(p), w);
  // A missing file returns 1 and still empties the list, so old lines cannot pass for the file's.
  EXPECT_EQ(CKadelUtil::LoadStrFile((std::string(dir) + "/missing.txt").c_str(), lines), 1);
  EXPECT_EQ(lines.GetCount(), 0);
  std::remove(path.c_str());
  rmdir(dir);
}

TEST(KadelUtilTexts, WideTexts) {
  const std::u16string w = u"Phrase";
  EXPECT_EQ(CKadelUtil::GetMultiByteString(w.c_str()), "Phrase");
  EXPECT_EQ(CKadelUtil::GetMultiByteString(nullptr), "");
  const std::u16string longText(400, u'a');
  // Conversions in both directions stop at 259 characters, which with the terminator fills a
  // buffer of 260. The buffer passed to SetMultiByteString needs that size.
  EXPECT_EQ(CKadelUtil::GetMultiByteString(longText.c_str()).GetLength(), 259);
  WCHAR out[260];
  CKadelUtil::SetMultiByteString(CString(std::string(300, 'b').c_str()), out);
  EXPECT_EQ(std::u16string(out).size(), 259u);
  CKadelUtil::SetMultiByteString("abc", out);
  EXPECT_EQ(std::u16string(out), u"abc");
}

}  // namespace
