// Note numbers shown and read as the staff's dialogs do, in both octave numberings.
#include <gtest/gtest.h>

#include "plugins/staff/plugin/NoteNames.h"

namespace {

TEST(NoteNames, AreShownWithTheirOctaveAndNumber) {
  struct Case {
    int note;
    BOOL c3;
    const char* text;
  };
  // The octave is the note divided by 12, less 2 when c3 is TRUE and less 1 when FALSE: 61 / 12 is
  // 5 with 1 left over, so C#3.
  const Case cases[] = {{60, TRUE, "C3(60)"}, {60, FALSE, "C4(60)"}, {0, TRUE, "C-2(0)"},
                        {0, FALSE, "C-1(0)"}, {127, TRUE, "G8(127)"}, {127, FALSE, "G9(127)"},
                        {61, TRUE, "C#3(61)"}};
  for (const Case& c : cases) {
    CString text;
    FormatNoteName(c.note, text, c.c3);
    EXPECT_STREQ(text, c.text) << c.note;
  }
  // The text is filled beforehand so that a negative note shows it is left alone, neither cleared
  // nor rewritten.
  CString kept("kept");
  FormatNoteName(-1, kept, TRUE);
  EXPECT_STREQ(kept, "kept");
}

TEST(NoteNames, AreReadAsNumbersOrNamesWithOctaves) {
  struct Case {
    const char* text;
    BOOL c3;
    int note;
  };
  // A name's number comes from letter, sharp and octave, not from the brackets: C#-1(1) with c3
  // TRUE is (-1 + 2) * 12 + 1 = 13. Flats, a missing octave and spaces after the octave give -1.
  const Case cases[] = {
      {"60", TRUE, 60},     {"60", FALSE, 60},     {"128", TRUE, -1},    {"1000", TRUE, -1},  {"", TRUE, -1},
      {"c#3", TRUE, 61},    {"C#3(61)", TRUE, 61}, {"Db3", TRUE, -1},    {"C", TRUE, -1},     {"C#", TRUE, -1},
      {"C-2", TRUE, 0},     {"C3", TRUE, 60},      {"G8", TRUE, 127},    {"C-1", FALSE, 0},   {"C4", FALSE, 60},
      {"G9", FALSE, 127},   {"C-2", FALSE, -1},    {"C9", TRUE, -1},     {"B8", TRUE, 131},   {"a4", FALSE, 69},
      {"C3(60", TRUE, 60},  {"C#-1(1)", TRUE, 13}, {"C#3  (61)", TRUE, -1}, {"C3 ", TRUE, -1},    {"H3", TRUE, -1},    {"C1234567890", TRUE, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNoteName(c.text, c.c3), c.note) << c.text << (c.c3 ? " C3" : " C4");
  // Leading zeros are accepted, but one trailing letter refuses the whole text instead of yielding
  // 1.
  EXPECT_EQ(ParseNoteNumber("007"), 7);
  EXPECT_EQ(ParseNoteNumber("1a"), -1);
}

}  // namespace
