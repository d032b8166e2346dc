// What the row items make of typed text and steps, without a song: note names, relative and
// absolute entries, the limits of each value, and system exclusive and meta data typed as
// hexadecimal text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/audio/WaveFile.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/ListVariant.h"
#include "plugins/list/RowItems.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

#include <unistd.h>

namespace {

tagMPEVENT Channel(DWORD kind, BYTE b0, BYTE b1 = 0, BYTE b2 = 0, BYTE b3 = 0) {
  tagMPEVENT e{};
  e.kind = kind;
  e.bytes[0] = b0;
  e.bytes[1] = b1;
  e.bytes[2] = b2;
  e.bytes[3] = b3;
  return e;
}

// A data event over a copy of the bytes; the item copies them again.
struct DataEvent {
  std::vector<BYTE> bytes;
  tagMPEVENT record{};
  DataEvent(DWORD kind, std::vector<BYTE> b) : bytes(std::move(b)) {
    record.kind = kind;
    record.length = static_cast<DWORD>(bytes.size());
    record.data = bytes.data();
  }
};

std::vector<BYTE> DataOf(const CRowItem& item) {
  tagMPEVENT r{};
  item.GetRecord(&r);
  return r.data ? std::vector<BYTE>(r.data, r.data + r.length) : std::vector<BYTE>();
}

TEST(RowItemText, NoteNamesReadBackToTheirNumbers) {
  struct Case {
    const char* text;
    BOOL middleC3;
    int note;
  };
  const Case cases[] = {{"C3", TRUE, 60},  {"C3", FALSE, 48}, {"C", TRUE, 0},     {"61", TRUE, 61},
                        {"C#-2", TRUE, 1}, {"c#3", TRUE, 61}, {"G9", TRUE, 127},  {"G#9", TRUE, 127},
                        {"B-9", TRUE, 0},  {"C3 [60]", TRUE, 60}, {"", TRUE, 0}, {"200", TRUE, 127}};
  for (const Case& c : cases) EXPECT_EQ(ParseNoteName(c.text, c.middleC3), c.note) << c.text << " " << c.middleC3;
  for (int note : {0, 1, 59, 60, 61, 127})
    for (BOOL c3 : {TRUE, FALSE}) EXPECT_EQ(ParseNoteName(NoteName(note, c3), c3), note) << NoteName(note, c3).str();
  EXPECT_EQ(NoteName(0, TRUE).str(), "C-2 [ 0]");
  EXPECT_EQ(NoteName(0, FALSE).str(), "C-1 [ 0]");
}

// The grid's numbers as printf writes them: signs, padding, widths narrower than the number.
TEST(RowItemText, PaddedNumbersMatchPrintf) {
  struct Case {
    int64_t value;
    int width;
    char pad;
  };
  const Case cases[] = {{0, 0, ' '},    {7, 3, ' '},   {127, 3, ' '},  {1234, 3, ' '},    {-5, 3, ' '},
                        {-5, 3, '0'},   {0, 4, '0'},   {42, 2, '0'},   {1000, 4, '0'},    {99999, 4, '0'},
                        {-120, 5, ' '}, {-1, 0, '0'},  {INT64_MIN, 0, ' '}, {INT64_MAX, 25, '0'}};
  for (const Case& c : cases) {
    char expected[64];
    std::snprintf(expected, sizeof expected, c.pad == '0' ? "%0*lld" : "%*lld", c.width, static_cast<long long>(c.value));
    EXPECT_EQ(PaddedNumber(c.value, c.width, c.pad).str(), expected) << c.value << " " << c.width << c.pad;
  }
}

// A gate as quarters and clocks: a gate too short for one clock of a coarse position still
// shows one, a gate of whole quarters shows no clock.
TEST(RowItemText, GatesShowQuartersAndClocks) {
  struct Case {
    int64_t gate;
    int64_t unit;  // ticks of one clock
    const char* text;
  };
  const Case cases[] = {{1, 2, "00:001"},   {1, 1, "00:001"},   {0, 2, "00:000"},   {3, 2, "00:001"},
                        {5, 2, "00:002"},   {481, 2, "01:000"}, {960, 1, "02:000"}, {959, 1, "01:479"},
                        {48000, 1, "100:000"}};
  for (const Case& c : cases) {
    char text[96];
    *WriteGate(text, c.gate, 480, c.unit) = 0;
    EXPECT_STREQ(text, c.text) << c.gate << " " << c.unit;
  }
}

TEST(RowItemText, TypedValuesStepOrSetWithinTheirLimits) {
  struct Case {
    tagMPEVENT record;
    int column;
    const char* typed;
    const char* shown;  // the column's text afterwards
  };
  const Case cases[] = {
      {Channel(MPEVENT_NOTE, 60, 90, 64), 7, "64", "64"},     // velocity set
      {Channel(MPEVENT_NOTE, 60, 90, 64), 7, "0", "1"},       // velocity at least 1
      {Channel(MPEVENT_NOTE, 60, 120, 64), 7, "+10", "127"},  // and at most 127
      {Channel(MPEVENT_NOTE, 60, 90, 64), 7, "-5", "85"},
      {Channel(MPEVENT_NOTE, 60, 90, 64), 8, "0", "0"},       // off velocity may be 0
      {Channel(MPEVENT_NOTE, 60, 90, 64), 5, "+1", "61"},     // the note number stepped
      {Channel(MPEVENT_PROGRAM, 4), 5, "1", "1"},             // programs typed from 1
      {Channel(MPEVENT_PROGRAM, 4), 5, "+1", "6"},
      {Channel(MPEVENT_PITCHBEND, 0, 64), 5, "-100", " -100"},
      {Channel(MPEVENT_PITCHBEND, 0x7F, 0x7F), 5, "8191", " 8191"},
      {Channel(MPEVENT_PITCHBEND, 0, 64), 5, "9000", " 8191"},
      {Channel(MPEVENT_CONTROL, 7, 100), 6, "+40", "127"},
      {Channel(MPEVENT_VOICE, 0, 0, 0), 7, "128", "128"},     // the voice's program from 1 too
      {Channel(MPEVENT_NRPN, 1, 2, 3, 4), 8, "-10", "0"},
  };
  for (const Case& c : cases) {
    auto item = MakeRowItemFor(nullptr, c.record, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->SetValueText(c.column, c.typed)) << c.typed;
    EXPECT_EQ(item->GetValueText(c.column).str(), c.shown) << "kind " << c.record.kind << " typed " << c.typed;
  }
  // Typing -100 as a bend stores MSB 63 and LSB 28; stepping 8191 up stays there.
  auto bend = MakeRowItemFor(nullptr, Channel(MPEVENT_PITCHBEND, 0, 64), nullptr);
  bend->SetValueText(5, "-100");
  EXPECT_EQ(bend->m_record.bytes[1], 63);
  EXPECT_EQ(bend->m_record.bytes[0], 28);
  bend->SetValueText(5, "8191");
  bend->StepValue(5, 1, true);
  EXPECT_EQ(bend->GetValueText(5).str(), " 8191");
}

TEST(RowItemText, ChannelsAreTypedFromOneAndStayWithinSixteen) {
  auto item = MakeRowItemFor(nullptr, Channel(MPEVENT_NOTE, 60, 90), nullptr);
  EXPECT_TRUE(item->SetChannel(10, false));
  EXPECT_EQ(item->m_record.channel, 9u);
  EXPECT_TRUE(item->SetChannel(30, true));
  EXPECT_EQ(item->m_record.channel, 15u);
  EXPECT_FALSE(item->SetChannel(1, true)) << "no change past the last channel";
  EXPECT_TRUE(item->SetChannel(0, false));
  EXPECT_EQ(item->m_record.channel, 0u);
}

TEST(RowItemText, SystemExclusiveDataTypedAsHexKeepTheirBytes) {
  struct Case {
    const char* typed;
    std::vector<BYTE> data;  // the bytes after F0
  };
  const Case cases[] = {
      {"f0 7e 7f 09 01", {0x7E, 0x7F, 0x09, 0x01, 0xF7}},     // a typed F0 is not data; F7 ends it
      {"f0 7e 7f 9 1 f7", {0x7E, 0x7F, 0x09, 0x01, 0xF7}},    // single digits are bytes of their own
      {"7E 7F 09 01 F7", {0x7E, 0x7F, 0x09, 0x01, 0xF7}},     // a closing F7 is not doubled
      {"43 10 4C 0 0 7E 0", {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
      {"1 F7 F7", {0x01, 0xF7, 0xF7}},
      {"", {0xF7}},
      {"f0", {0xF7}},  // a status byte alone holds no data
  };
  for (const Case& c : cases) {
    DataEvent sysex(MPEVENT_SYSEX, {0x41, 0xF7});
    auto item = MakeRowItemFor(nullptr, sysex.record, nullptr);
    ASSERT_TRUE(item->SetValueText(6, c.typed)) << c.typed;
    EXPECT_EQ(DataOf(*item), c.data) << c.typed;
    EXPECT_EQ(item->m_record.kind, MPEVENT_SYSEX);
  }
}

TEST(RowItemText, MetaDataKeepTheirTypeAndFixedLengths) {
  DataEvent text(MPEVENT_META, {0x01, 'a'});
  auto item = MakeRowItemFor(nullptr, text.record, nullptr);
  EXPECT_EQ(item->GetValueText(4).str(), "Text Event");
  EXPECT_TRUE(item->SetValueText(6, "1 2 3"));
  EXPECT_EQ(DataOf(*item), (std::vector<BYTE>{0x01, 0x01, 0x02, 0x03}));
  EXPECT_EQ(item->GetValueText(6).str(), "01 02 03");
  // A tempo keeps its three bytes.
  DataEvent tempo(MPEVENT_META, {0x51, 0x07, 0xA1, 0x20});
  auto fixed = MakeRowItemFor(nullptr, tempo.record, nullptr);
  EXPECT_EQ(fixed->GetValueText(4).str(), "Tempo");
  EXPECT_FALSE(fixed->SetValueText(6, "07 A1"));
  EXPECT_TRUE(fixed->SetValueText(6, "06 1A 80"));
  EXPECT_EQ(DataOf(*fixed), (std::vector<BYTE>{0x51, 0x06, 0x1A, 0x80}));
  DataEvent unknown(MPEVENT_META, {0x21, 0x00});
  EXPECT_EQ(MakeRowItemFor(nullptr, unknown.record, nullptr)->GetValueText(4).str(), "Meta Event");
}

// A meta event's first value column by its type: what it shows, and what typing or stepping
// there stores (nothing when refused).
TEST(RowItemText, MetaValuesShowTypeAndStepByTheirType) {
  enum Op { kShow, kType, kStep, kSet };
  struct Case {
    std::vector<BYTE> data;
    Op op;
    const char* typed;  // kType
    int64_t amount;     // kStep (relative) and kSet (absolute)
    std::vector<BYTE> stored;  // empty: refused, the data unchanged
    const char* shown;         // afterwards
  };
  const std::vector<BYTE> kTempo120 = {0x51, 0x07, 0xA1, 0x20};
  const Case cases[] = {
      // Tempo: beats per minute held to 4..300 and to hundredths.
      {kTempo120, kShow, "", 0, {}, "120.00"},
      {kTempo120, kType, "0", 0, {0x51, 0xE4, 0xE1, 0xC0}, "4.00"},
      {kTempo120, kType, "1000", 0, {0x51, 0x03, 0x0D, 0x40}, "300.00"},
      {kTempo120, kType, "133.337", 0, {0x51, 0x06, 0xDD, 0xDB}, "133.33"},
      {kTempo120, kStep, "", -20, {0x51, 0x09, 0x27, 0xC0}, "100.00"},
      {kTempo120, kSet, "", 60, {0x51, 0x0F, 0x42, 0x40}, "60.00"},
      {{0x51, 0x07}, kShow, "", 0, {}, ""},
      {{0x51, 0x07}, kStep, "", 1, {}, ""},
      {{0x51, 0x07}, kType, "90", 0, {0x51, 0x0A, 0x2C, 0x2A}, "90.00"},
      // Time signature: a fraction of a power of two up to 64.
      {{0x58, 4, 2, 24, 8}, kShow, "", 0, {}, "4/4"},
      {{0x58, 4, 2, 24, 8}, kType, "6/8", 0, {0x58, 6, 3, 24, 8}, "6/8"},
      {{0x58, 4, 2, 24, 8}, kType, "3/5", 0, {}, "4/4"},
      {{0x58, 4, 2, 24, 8}, kType, "3/128", 0, {}, "4/4"},
      {{0x58, 4, 2, 24, 8}, kType, "3", 0, {}, "4/4"},
      {{0x58, 4, 2, 24, 8}, kType, "255/64", 0, {0x58, 255, 6, 24, 8}, "255/64"},
      {{0x58, 4, 2, 24, 8}, kType, "257/4", 0, {}, "4/4"},
      {{0x58, 4, 2, 24, 8}, kType, "3/260", 0, {}, "4/4"},
      {{0x58, 4, 2, 24, 8}, kType, "0/4", 0, {}, "4/4"},
      {{0x58, 255, 2, 24, 8}, kStep, "", 1, {}, "255/4"},
      {{0x58, 4, 2, 24, 8}, kStep, "", -1, {0x58, 3, 2, 24, 8}, "3/4"},
      {{0x58, 4, 2, 24, 8}, kSet, "", 3, {}, "4/4"},
      // Key signature: thirty keys in one row from Cb major to A# minor.
      {{0x59, 0, 0}, kShow, "", 0, {}, "C Maj"},
      {{0x59, 0xFD, 1}, kShow, "", 0, {}, "C Min"},
      {{0x59, 7, 0}, kStep, "", 1, {0x59, 0xF9, 1}, "Ab Min"},
      {{0x59, 7, 1}, kStep, "", 1, {}, "A# Min"},
      {{0x59, 0xF9, 1}, kStep, "", -1, {0x59, 7, 0}, "C# Maj"},
      {{0x59, 0, 0}, kType, "g maj", 0, {0x59, 1, 0}, "G Maj"},
      {{0x59, 0, 0}, kType, "f# min", 0, {0x59, 3, 1}, "F# Min"},
      {{0x59, 0, 0}, kType, "H Maj", 0, {}, "C Maj"},
      {{0x59, 9, 0}, kShow, "", 0, {}, ""},
      // Time code offset: hundredths step with one carry or borrow.
      {{0x54, 0, 0, 0, 29, 99}, kStep, "", 1, {0x54, 0, 0, 1, 0, 0}, "00:00:01:00:00"},
      {{0x54, 0, 0, 0, 0, 0}, kStep, "", -1, {}, "00:00:00:00:00"},
      {{0x54, 0, 0, 1, 0, 0}, kStep, "", -1, {0x54, 0, 0, 0, 29, 99}, "00:00:00:29:99"},
      {{0x54, 23, 59, 59, 29, 95}, kStep, "", 10, {0x54, 23, 59, 59, 29, 99}, "23:59:59:29:99"},
      {{0x54, 23, 59, 59, 29, 99}, kStep, "", 1, {}, "23:59:59:29:99"},
      {{0x54, 0, 0, 0, 0, 0}, kType, "1:2:3", 0, {0x54, 1, 2, 3, 0, 0}, "01:02:03:00:00"},
      {{0x54, 0, 0, 0, 0, 0}, kType, "30:70:5:40:120", 0, {0x54, 23, 59, 5, 29, 99}, "23:59:05:29:99"},
      // Texts: the characters after the type, without a closing zero.
      {{0x05, 'l', 'a'}, kShow, "", 0, {}, "la"},
      {{0x05, 'l', 'a'}, kType, "do re", 0, {0x05, 'd', 'o', ' ', 'r', 'e'}, "do re"},
      {{0x05, 'l', 'a'}, kStep, "", 1, {}, "la"},
      // Repeat marks show their text; other sequencer data and other types show nothing.
      {{0x7F, 0x43, 0x00, 0x02, 0, 60, 1, 0}, kShow, "", 0, {}, "||:x3"},
      {{0x7F, 0x43, 0x00, 0x02, 15, 60, 5, 2}, kShow, "", 0, {}, "1.3."},
      {{0x7F, 0x43, 0x00, 0x02, 0, 60, 1, 0}, kType, "||:", 0, {}, "||:x3"},
      {{0x7F, 0x43, 0x00, 0x02, 0, 60, 1}, kShow, "", 0, {}, ""},
      {{0x21, 0x00}, kType, "1", 0, {}, ""},
  };
  for (const Case& c : cases) {
    DataEvent meta(MPEVENT_META, c.data);
    auto item = MakeRowItemFor(nullptr, meta.record, nullptr);
    ASSERT_NE(item, nullptr);
    BOOL taken = FALSE;
    if (c.op == kType) taken = item->SetValueText(5, c.typed);
    else if (c.op == kStep) taken = item->StepValue(5, c.amount, true);
    else if (c.op == kSet) taken = item->StepValue(5, c.amount, false);
    const std::string what = std::string(c.typed) + " " + std::to_string(c.amount) + " on " + item->GetValueText(6).str();
    EXPECT_EQ(taken != FALSE, !c.stored.empty()) << what;
    EXPECT_EQ(DataOf(*item), c.stored.empty() ? c.data : c.stored) << what;
    EXPECT_EQ(item->GetValueText(5).str(), c.shown) << what;
  }
}

TEST(RowItemText, ANoteWithTrailingDataEditsTheNoteInsideIt) {
  DataEvent tagged(MPEVENT_SEQDATA, {0, 60, 90, 64, 0xE0, 0x01, 0, 0, 0xF0, 0x01, 0xF7});
  auto item = MakeRowItemFor(nullptr, tagged.record, nullptr);
  EXPECT_EQ(item->GetEditMode(4), 1);
  EXPECT_TRUE(item->SetValueText(7, "70"));
  EXPECT_TRUE(item->StepValue(6, 960, false));
  const std::vector<BYTE> data = DataOf(*item);
  EXPECT_EQ(data[2], 70);
  DWORD gate = 0;
  memcpy(&gate, data.data() + 4, 4);
  EXPECT_EQ(gate, 960u);
  DataEvent plain(MPEVENT_SEQDATA, {0x43, 0x7B});
  EXPECT_EQ(MakeRowItemFor(nullptr, plain.record, nullptr)->GetValueText(6).str(), "43 7B ");
}

// An audio event's path and offsets: the start stays between 0 and the end, the end between the
// start and the length of the sound (one second here), and an end is not moved at all while its
// file cannot be read. Typed offsets are whole numbers, a minus sign included.
TEST(RowItemText, AudioOffsetsStayInsideTheirSound) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rowitem_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string wave = (dir / "second.wav").string();
  {
    const WaveFormat format = MakeWaveFormat(WAVE_FORMAT_PCM, 1, 44100, 16);
    BYTE header[44];
    BuildWaveHeader(header, format, 88200);
    std::ofstream out(wave, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(std::string(88200, '\0').data(), 88200);
  }
  constexpr int64_t kSecond = 10000000;
  enum Op { kType, kStep, kSet };
  struct Case {
    const char* file;
    int column;
    Op op;
    const char* typed;
    int64_t amount;
    bool taken;
    int64_t start, end;  // afterwards, from 1000 and 5000000
  };
  const Case cases[] = {
      {"second.wav", 6, kStep, "", 6000000, true, 5000000, 5000000},
      {"second.wav", 6, kStep, "", -2000, true, 0, 5000000},
      {"second.wav", 6, kType, "-5", 0, true, 0, 5000000},
      {"second.wav", 6, kType, "+5", 0, true, 5, 5000000},
      {"second.wav", 6, kType, "3000", 0, true, 3000, 5000000},
      {"second.wav", 7, kStep, "", 6000000, true, 1000, kSecond},
      {"second.wav", 7, kSet, "", kSecond + 1, true, 1000, kSecond},
      {"second.wav", 7, kStep, "", -5000000, true, 1000, 1000},
      {"second.wav", 7, kType, "-1", 0, true, 1000, 1000},
      {"second.wav", 7, kType, "2500000", 0, true, 1000, 2500000},
      {"missing.wav", 7, kStep, "", 1, false, 1000, 5000000},
      {"missing.wav", 6, kStep, "", 1, true, 1001, 5000000},
  };
  for (const Case& c : cases) {
    const std::u16string path = zep::ToUtf16((dir / c.file).string());
    std::u16string own = path;
    tagMPEVENT e{};
    e.kind = MPEVENT_AUDIO;
    e.path = own.data();
    const int64_t start = 1000, end = 5000000;
    memcpy(&e.region[0], &start, sizeof start);
    memcpy(&e.region[2], &end, sizeof end);
    auto item = MakeRowItemFor(nullptr, e, nullptr);
    ASSERT_NE(item, nullptr);
    BOOL taken = FALSE;
    if (c.op == kType) taken = item->SetValueText(c.column, c.typed);
    else taken = item->StepValue(c.column, c.amount, c.op == kStep);
    const std::string what = std::string(c.file) + " column " + std::to_string(c.column) + " " + c.typed + " " +
                             std::to_string(c.amount);
    EXPECT_EQ(taken != FALSE, c.taken) << what;
    EXPECT_EQ(item->GetValueText(6).str(), std::to_string(c.start)) << what;
    EXPECT_EQ(item->GetValueText(7).str(), std::to_string(c.end)) << what;
  }
  // The path is typed whole.
  std::u16string own = zep::ToUtf16(wave);
  tagMPEVENT e{};
  e.kind = MPEVENT_AUDIO;
  e.path = own.data();
  auto item = MakeRowItemFor(nullptr, e, nullptr);
  EXPECT_EQ(item->GetEditMode(5), 1);
  const std::string other = (dir / "other take.wav").string();
  EXPECT_TRUE(item->SetValueText(5, other.c_str()));
  EXPECT_EQ(item->GetValueText(5).str(), other);
  std::filesystem::remove_all(dir);
}

}  // namespace
