// The bars' time arithmetic over a host in several meters and resolutions: the steps of the
// buttons and drags, the position texts, and typed texts of any length.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "plugins/playdeck/TimeConverter.h"
#include "plugins/playdeck/tests/FakeHost.h"

namespace {
using zep::playdeck::test::FakeHost;

struct Meter {
  int numerator, denominator, resolution;
};

std::string Text(const CTimeConverter& c, BOOL timeMode, int value) {
  // Starts empty, so a Format that writes nothing yields "", which the test without a host relies
  // on.
  CString s;
  c.Format(timeMode, value, &s);
  return static_cast<LPCSTR>(s);
}

TEST(TimeConverter, MeasureAndBeatStepsInEachMeter) {
  // From measure 3 beat 2 tick 7, and from the start of measure 3.
  for (const Meter m : {Meter{4, 4, 960}, Meter{3, 4, 960}, Meter{6, 8, 960}, Meter{4, 4, 480}, Meter{6, 8, 480}}) {
    FakeHost host;
    host.numerator = m.numerator;
    host.denominator = m.denominator;
    host.resolution = m.resolution;
    CTimeConverter c(&host);
    // In 6/8 at 480 a beat is 240 ticks and a measure 1440, so this is 2880 + 240 + 7 = 3127. From
    // there the next beat is 3360, the next measure 4320 and the previous beat 3120.
    const int inside = static_cast<int>(host.TickOf(3, 2, 7));
    const int start = static_cast<int>(host.TickOf(3, 1, 0));
    const std::string meter = std::to_string(m.numerator) + "/" + std::to_string(m.denominator) + " at " +
                              std::to_string(m.resolution);
    EXPECT_EQ(c.NextMeasure(inside), static_cast<int>(host.TickOf(4, 1, 0))) << meter;
    EXPECT_EQ(c.NextBeat(inside), static_cast<int>(host.TickOf(3, 3, 0))) << meter;
    EXPECT_EQ(c.PreviousMeasure(inside), start) << meter;
    EXPECT_EQ(c.PreviousMeasure(start), static_cast<int>(host.TickOf(2, 1, 0))) << meter;
    EXPECT_EQ(c.PreviousBeat(inside), static_cast<int>(host.TickOf(3, 2, 0))) << meter;
    // Going back from a bar line needs the number of beats in the measure before: in 4/4 at 960,
    // 7680 goes to 6720, which is beat 4 of measure 2.
    EXPECT_EQ(c.PreviousBeat(start), static_cast<int>(host.TickOf(2, m.numerator, 0))) << meter;
    // The last beat of a measure carries into the next one.
    EXPECT_EQ(c.NextBeat(static_cast<int>(host.TickOf(3, m.numerator, 0))), static_cast<int>(host.TickOf(4, 1, 0)))
        << meter;
    // Never before measure 1.
    EXPECT_EQ(c.PreviousMeasure(static_cast<int>(host.TickOf(1, 3 > m.numerator ? 2 : 3, 0))), 0) << meter;
    // Zero is the lower limit, so a step back from it returns zero and not a negative tick.
    EXPECT_EQ(c.PreviousMeasure(0), 0) << meter;
    EXPECT_EQ(c.PreviousBeat(0), 0) << meter;
  }
}

TEST(TimeConverter, PreviousBeatAtABarLineFindsTheLastBeatWhenTheHostDoesNotCountThem) {
  for (const Meter m : {Meter{4, 4, 960}, Meter{3, 4, 480}, Meter{6, 8, 960}}) {
    FakeHost host;
    host.numerator = m.numerator;
    host.denominator = m.denominator;
    host.resolution = m.resolution;
    // GetMeasureBeats now succeeds without writing a count, so the converter must find the last
    // beat another way. In 6/8 at 960 the step goes from 5760 to 5280.
    host.writesBeats = FALSE;
    CTimeConverter c(&host);
    EXPECT_EQ(c.PreviousBeat(static_cast<int>(host.TickOf(3, 1, 0))), static_cast<int>(host.TickOf(2, m.numerator, 0)))
        << m.numerator << "/" << m.denominator;
  }
}

TEST(TimeConverter, StepsBySegmentInBothModes) {
  FakeHost host;
  CTimeConverter c(&host);
  const int at = static_cast<int>(host.TickOf(3, 2, 120));
  // In time mode, parts 0, 1 and 2 step by 500, 1000 and 60000 ms, and a step down stops at 0: 700
  // - 1000 gives 0. In measure mode they step by tick, beat and measure, landing on beat and
  // measure starts: 8760 goes to 9600 or 8640 by beat. An unknown part, 3 or -1, gives 0.
  struct Row {
    BOOL timeMode;
    int part, value, up, down;
  } rows[] = {
      {TRUE, 0, 700, 1200, 200},   {TRUE, 1, 700, 1700, 0},       {TRUE, 2, 700, 60700, 0},
      {TRUE, 2, 90000, 150000, 30000}, {FALSE, 0, at, at + 1, at - 1},
      {FALSE, 0, 0, 1, 0},         {FALSE, 1, at, static_cast<int>(host.TickOf(3, 3, 0)), static_cast<int>(host.TickOf(3, 2, 0))},
      {FALSE, 2, at, static_cast<int>(host.TickOf(4, 1, 0)), static_cast<int>(host.TickOf(3, 1, 0))},
      {FALSE, 3, at, 0, 0},        {TRUE, -1, 700, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(c.StepUp(r.timeMode, r.part, r.value), r.up) << r.timeMode << " part " << r.part << " from " << r.value;
    EXPECT_EQ(c.StepDown(r.timeMode, r.part, r.value), r.down) << r.timeMode << " part " << r.part << " from " << r.value;
  }
  // Adding a minute here would pass the int range, so the result is held at INT_MAX.
  EXPECT_EQ(c.StepUp(TRUE, 2, INT_MAX - 10), INT_MAX);
}

TEST(TimeConverter, FormatsAndParsesPositions) {
  for (const Meter m : {Meter{4, 4, 960}, Meter{6, 8, 480}}) {
    FakeHost host;
    host.numerator = m.numerator;
    host.denominator = m.denominator;
    host.resolution = m.resolution;
    CTimeConverter c(&host);
    EXPECT_EQ(Text(c, FALSE, 0), "0001 : 1 : 000");
    EXPECT_EQ(Text(c, FALSE, static_cast<int>(host.TickOf(12, 3, 45))), "0012 : 3 : 045");
    // A missing beat counts as 1 and a missing tick as 0, a fourth number is ignored, and spaces
    // do not matter. In "x5" the letter acts as a separator, leaving the measure at 0 and 5 as the
    // beat.
    struct Row {
      const char* text;
      int measure, beat, tick;
    } rows[] = {
        {"12", 12, 1, 0},       {"12:3", 12, 3, 0},       {"12:3:45:7", 12, 3, 45},
        {"0012 : 3 : 045", 12, 3, 45}, {" 7 ", 7, 1, 0},   {"x5", 0, 5, 0},
    };
    for (const Row& r : rows)
      EXPECT_EQ(c.Parse(FALSE, r.text), static_cast<int>(host.TickOf(r.measure, r.beat, r.tick))) << r.text;
  }
  FakeHost host;
  CTimeConverter c(&host);
  EXPECT_EQ(Text(c, TRUE, 65250), "1 : 05 : 250");
  EXPECT_EQ(Text(c, TRUE, 0), "0 : 00 : 000");
  EXPECT_EQ(c.Parse(TRUE, "1:05:250"), 65250);
  EXPECT_EQ(c.Parse(TRUE, "1 : 05 : 250"), 65250);
  // Seconds above 59 are accepted and carried: 2 * 60000 + 75 * 1000 = 195000.
  EXPECT_EQ(c.Parse(TRUE, "2:75:0"), 195000);
  EXPECT_EQ(c.Parse(TRUE, ""), 0);
}

TEST(TimeConverter, TextsOfAnyLengthGiveBoundedPositions) {
  FakeHost host;
  CTimeConverter c(&host);
  const std::string digits(400, '9');
  const int inTime = c.Parse(TRUE, digits.c_str());
  EXPECT_GE(inTime, 0);
  EXPECT_EQ(c.Parse(TRUE, (digits + ":" + digits + ":" + digits).c_str()), INT_MAX);
  // The largest whole number of minutes that fits: 35791 * 60000 = 2147460000, while one more
  // minute would pass INT_MAX. It must come back exact, not cut to the limit.
  EXPECT_EQ(c.Parse(TRUE, "35791:0:0"), 35791 * 60000);
  // Measure numbers stop where the host's arithmetic still holds them.
  const int inMeasures = c.Parse(FALSE, digits.c_str());
  // The measure is held at 99999, which in 4/4 at 960 is 99998 * 3840 = 383992320, well within an
  // int.
  EXPECT_EQ(inMeasures, static_cast<int>(host.TickOf(99999, 1, 0)));
  // Thousands of separators with no digits between them have to give zero.
  EXPECT_EQ(c.Parse(TRUE, std::string(5000, ':').c_str()), 0);
}

TEST(TimeConverter, WithoutAHostEverythingIsZero) {
  // A null host is allowed. Even time steps, which need no conversion, return 0 then, and the
  // formatted text is empty.
  CTimeConverter c(nullptr);
  MeasurePosition p{5, 5, 5};
  EXPECT_FALSE(c.TickToMeasure(100, &p));
  EXPECT_EQ(c.NextMeasure(100), 0);
  EXPECT_EQ(c.StepUp(TRUE, 1, 100), 0);
  EXPECT_EQ(c.Parse(FALSE, "3:2:1"), 0);
  EXPECT_EQ(c.ConvertForMode(TRUE, 960), 0);
  EXPECT_EQ(Text(c, FALSE, 960), "");
}

TEST(TimeConverter, ConvertsBetweenTicksAndMilliseconds) {
  FakeHost host;
  CTimeConverter c(&host);
  // TRUE turns ticks into milliseconds, 1920 * 500 / 960 = 1000, and FALSE goes the other way.
  EXPECT_EQ(c.ConvertForMode(TRUE, 1920), 1000);
  EXPECT_EQ(c.ConvertForMode(FALSE, 1000), 1920);
}

}  // namespace
