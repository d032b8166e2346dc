// The setup dialogs' numeric fields: what each parser makes of typed texts, and the curve
// slider's positions.
#include <gtest/gtest.h>

#include "plugins/score/articulation/dialogs/FieldParsers.h"

namespace zep::score {
namespace {

// The table below holds one-argument function pointers, and ParsePercent can also take an upper
// limit, so this wrapper gives it the matching signature.
LONG Percent(std::string_view text) { return ParsePercent(text); }

TEST(FieldParsers, TypedTextsBecomeTheFieldsNumbers) {
  // Stray characters are dropped before clamping: "2x1" reads as 21 and is held at 16. A minus in
  // first place is a sign; in "x-3" it is ignored, and after a digit, as in "5-0", it makes the
  // number 0, which percent raises to 1.
  const struct {
    LONG (*parse)(std::string_view);
    const char* name;
    const char* text;
    LONG value;
  } cases[] = {
      {ParseVelocity, "velocity", "-5", 0},      {ParseVelocity, "velocity", "300", 127},
      {ParseVelocity, "velocity", "", 0},        {ParseVelocity, "velocity", "6a4", 64},
      {ParseVelocity, "velocity", "12-", 0},     {ParseCount, "count", "abc", 0},
      {ParseCount, "count", "1920", 1920},       {ParseCount, "count", "5-0", 0},
      {ParseCurve, "curve", "-20", -16},         {ParseCurve, "curve", "2x1", 16},
      {ParseCurve, "curve", "x-3", 3},           {ParseCurve, "curve", "", 0},
      {ParseCurve, "curve", "-7", -7},           {Percent, "percent", "0", 1},
      {Percent, "percent", "", 1},          {Percent, "percent", "250", 100},
      {Percent, "percent", "5-0", 1},       {Percent, "percent", "30%", 30},
  };
  for (const auto& c : cases) EXPECT_EQ(c.parse(c.text), c.value) << c.name << " \"" << c.text << "\"";
  EXPECT_EQ(ParsePercent("120", 150), 120);  // a field that allows more
  EXPECT_EQ(ParseTrill("9"), 7);
  EXPECT_EQ(ParseTrill("-3"), 1);
  // Empty text stays 0, below the 1 that "-3" is raised to, whereas an empty percent becomes 1.
  EXPECT_EQ(ParseTrill(""), 0);
  EXPECT_EQ(ParsePercent("200", 150), 150);
}

TEST(FieldParsers, ACurveSliderSpansTheCurves) {
  const struct {
    LONG position, curve;
  } cases[] = {{0, -16}, {16, 0}, {32, 16}};
  // Position is curve plus 16; checking both directions pins the round trip.
  for (const auto& c : cases) {
    EXPECT_EQ(SliderToCurve(c.position), c.curve);
    EXPECT_EQ(CurveToSlider(c.curve), c.position);
  }
  EXPECT_EQ(CurveToSlider(40), 32);  // clamped before it is shown
  EXPECT_EQ(ClampField(0, 1, 480), 1);
}

}  // namespace
}  // namespace zep::score
