// The pen shapes' values between the two ends of a drag, the points their rubber bands are drawn
// through, and the freehand path rescaled to the end values.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>

#include "framework/view/CurveTracker.h"
#include "platform/afx/ui/WindowDC.h"

namespace {

// Checks the pen trackers both as plain arithmetic, with no window, and as pixels on a real pane.
// In the arithmetic tests SetRange fixes the two ends before Evaluate answers the value at an x;
// the freehand tracker must also have been fed its path through Record. The point lists behind the
// curved bands are checked on their own, without a tracker. The pixel tests share a pane scrolled
// sideways, so that mixing up content and client coordinates shows as a wrong pixel.
std::unique_ptr<CCurveTracker> Make(BYTE shape) { return CreateCurveTracker(shape, nullptr, CRect(), nullptr, nullptr); }

// The values follow the offset from x0, so a range may run backwards: 20..10 at 15 is -5 of -10,
// half of 100. A falling square gives 100 + 10 * 10 * (0 - 100) / (100 * 100) = 99, and the root
// at 25 gives sqrt(25) * 100 / sqrt(100) = 50. The sine takes y1 - y0 as its amplitude and swings
// about y0, so it is back at y0 halfway and below it at 72 of 96.
TEST(CurveTrackerTest, EachShapeGivesItsValueBetweenTheEnds) {
  const struct {
    BYTE shape;
    int x0, x1, y0, y1, x, value;
  } cases[] = {
      {kPenLine, 0, 100, 0, 50, 50, 25},      {kPenLine, 0, 100, 0, 50, 100, 50},
      {kPenLine, 20, 10, 0, 100, 15, 50},     {kPenLine, 0, 3, 0, 10, 1, 3},  // truncated toward zero
      {kPenSquare, 0, 100, 0, 100, 50, 25},   {kPenSquare, 0, 100, 0, 100, 100, 100},
      {kPenSquare, 0, 100, 100, 0, 10, 99},   {kPenSquare, 0, 100000, 0, 1000, 100000, 1000},  // the square in 64 bits
      {kPenRoot, 0, 100, 0, 100, 25, 50},     {kPenRoot, 0, 100, 0, 100, 100, 100},
      {kPenRoot, 100, 0, 0, 100, 75, 50},     {kPenSine, 0, 96, 0, 100, 0, 0},
      {kPenSine, 0, 96, 0, 100, 24, 99},      {kPenSine, 0, 96, 0, 100, 48, 0},
      {kPenSine, 0, 96, 10, 110, 72, 10 - 99},
      // No horizontal extent: every shape gives the left value.
      {kPenLine, 40, 40, 7, 99, 40, 7},       {kPenSquare, 40, 40, 7, 99, 90, 7},
      {kPenRoot, 40, 40, 7, 99, 90, 7},       {kPenSine, 40, 40, 7, 99, 90, 7},
      {kPenFreehand, 40, 40, 7, 99, 90, 7},
  };
  for (const auto& c : cases) {
    auto t = Make(c.shape);
    ASSERT_NE(t, nullptr);
    t->SetRange(c.x0, c.x1, c.y0, c.y1);
    // A BYTE would stream as a character, so the shape is cast to print as a number.
    EXPECT_EQ(t->Evaluate(c.x), c.value) << int(c.shape) << ": " << c.x0 << ".." << c.x1 << " at " << c.x;
  }
}

TEST(CurveTrackerTest, RandomValuesStayBetweenTheEndValuesAndReachBoth) {
  auto t = Make(kPenRandom);
  // The left value is the larger one, so the tracker has to cope with bounds given in falling
  // order.
  t->SetRange(0, 100, 12, 9);
  std::set<int> seen;
  // If the four values are equally likely, 400 draws miss one with a chance of about 4 * 0.75^400,
  // which is next to nothing. x also runs past the right end at 100, where the bounds must still
  // hold.
  for (int i = 0; i < 400; ++i) {
    const int v = t->Evaluate(i);
    ASSERT_GE(v, 9);
    ASSERT_LE(v, 12);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{9, 10, 11, 12}));
}

// Points are whole pixel steps apart, so the last one may stop short of dx: 59 across in 8 steps
// of 7 ends at 56. The choice of count ignores the sign, so -60 gets 60 points too.
TEST(CurveTrackerTest, CurvesAreDrawnThroughNinePointsUnderSixtyPixelsAcrossElseSixty) {
  const struct {
    bool root;
    int dx, dy;
    size_t count;
    CPoint last;
  } cases[] = {
      {false, 59, 100, 9, CPoint(56, 90)},    // x = 8 * (59 / 8); y = 56 * 56 * 100 / (59 * 59)
      {false, 60, 100, 60, CPoint(59, 96)},   // x = 59 * (60 / 59)
      {false, -60, 100, 60, CPoint(-59, 96)},
      {true, 64, 80, 60, CPoint(59, 76)},     // y = sqrt(59) * 80 / sqrt(64)
      {true, 0, 80, 9, CPoint(0, 0)},         // no width: a flat curve
  };
  for (const auto& c : cases) {
    const std::vector<CPoint> points = CurveDrawPoints(c.root, c.dx, c.dy);
    ASSERT_EQ(points.size(), c.count) << c.dx;
    // These points are offsets from the start, unlike those of SineDrawPoints, which already
    // include the start it is given.
    EXPECT_EQ(points.front(), CPoint(0, 0));
    EXPECT_EQ(points.back(), c.last) << c.root << " " << c.dx;
  }
  // One sine period: 97 points, the crest a quarter of the way, back at the middle.
  const std::vector<CPoint> sine = SineDrawPoints(CPoint(10, 20), 96, 50);
  ASSERT_EQ(sine.size(), 97u);
  EXPECT_EQ(sine[0], CPoint(10, 20));
  EXPECT_EQ(sine[24], CPoint(34, 69));
  EXPECT_EQ(sine[48], CPoint(58, 20));
  EXPECT_EQ(sine[72], CPoint(82, -29));
  EXPECT_EQ(sine[96].x, 106);
}

TEST(CurveTrackerTest, FreehandPathIsRescaledToTheEndValuesAndALaterPointAtOneXWins) {
  CPointTracker t(nullptr, nullptr, CRect(0, 0, 100, 100));
  t.m_startPoint = CPoint(10, 50);
  // With a null DC the points are only stored and nothing is drawn, so no pane is needed.
  for (CPoint p : {CPoint(10, 50), CPoint(20, 40), CPoint(20, 30), CPoint(30, 20)}) t.Record(p, nullptr);
  POINT start{}, end{};
  t.FindEnds(&start, &end);
  EXPECT_EQ(CPoint(start), CPoint(10, 50));
  EXPECT_EQ(CPoint(end), CPoint(30, 20));
  t.SetRange(10, 30, 0, 100);
  const struct {
    // The recorded y runs from 50 to 20 and is mapped to 0..100. At x 20 the later point, y 30,
    // gives 20 / 30 of 100, expected as 67; the earlier y 40 would give about 33. Between points
    // the one to the left holds, so 15 is still 0 and 25 still 67, and an x before the path takes
    // the first value.
    int x, value;
  } cases[] = {{10, 0}, {15, 0}, {20, 67}, {25, 67}, {30, 100}, {5, 0}};
  for (const auto& c : cases) EXPECT_EQ(t.Evaluate(c.x), c.value) << c.x;
  // The range given the other way round is the same range.
  t.SetRange(30, 10, 0, 100);
  EXPECT_EQ(t.Evaluate(20), 67);
}

TEST(CurveTrackerTest, AFreehandDragToTheLeftEndsAtItsLeftmostPoint) {
  CPointTracker t(nullptr, nullptr, CRect(0, 0, 100, 100));
  t.m_startPoint = CPoint(30, 20);
  // x falls from point to point here, and both ends come back as the last point recorded.
  for (CPoint p : {CPoint(30, 20), CPoint(20, 40), CPoint(10, 60)}) t.Record(p, nullptr);
  POINT start{}, end{};
  t.FindEnds(&start, &end);
  EXPECT_EQ(CPoint(start), CPoint(10, 60));
  EXPECT_EQ(CPoint(end), CPoint(10, 60));
}

TEST(CurveTrackerTest, TheFactoryMakesTheChosenShapeOnly) {
  const struct {
    BYTE shape;
    const std::type_info* type;
  } cases[] = {{kPenLine, &typeid(CLineTracker)},        {kPenFreehand, &typeid(CPointTracker)},
               {kPenRoot, &typeid(CPowerCurveTracker)},  {kPenSquare, &typeid(CPowerCurveTracker)},
               {kPenSine, &typeid(CSineCurveTracker)},   {kPenRandom, &typeid(CRandomTracker)}};
  for (const auto& c : cases) {
    auto t = CreateCurveTracker(c.shape, nullptr, CRect(), nullptr, [](CRollWnd*, int, int) { return 0; });
    ASSERT_NE(t, nullptr);
    // typeid on a reference to a polymorphic object gives its dynamic type, which is what tells
    // the shapes' classes apart.
    const CCurveTracker& made = *t;
    EXPECT_EQ(typeid(made), *c.type);
    EXPECT_NE(t->m_move, nullptr);
    EXPECT_EQ(t->m_edgeMask, CPaneTracker::kLeft | CPaneTracker::kRight);
  }
  // The count is one past the last valid shape, and the factory answers it with null.
  EXPECT_EQ(Make(kPenShapeCount), nullptr);
}

// The rubber bands on a real pane: drawn once they show, drawn again they are gone; the freehand
// columns stay.
class CurveFeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_view.CreateEx(0, nullptr, "curves", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(m_pane.CreatePane(&m_view, 0, 0, 200, 120, WS_CHILD | WS_VISIBLE));
    // Content x 30 now lies at the pane's left edge, so client x is content x minus 30.
    m_pane.SetScrollOrigin(30, 0);
  }
  void TearDown() override {
    m_pane.DestroyWindow();
    m_view.DestroyWindow();
  }
  std::vector<COLORREF> Pixels() {
    // Pending painting is finished first, or a late repaint could make two grabs differ for no
    // reason of the tracker's.
    m_pane.UpdateWindow();
    CClientDC dc(&m_pane);
    std::vector<COLORREF> out;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) out.push_back(dc.GetPixel(x, y));
    return out;
  }
  CWnd m_view;
  CRollWnd m_pane;
};

TEST_F(CurveFeedbackTest, ABandDrawnTwiceLeavesThePaneAsItWas) {
  // Freehand is left out because its columns are meant to stay. The random band is included, so
  // its look must not change between two draws, or the second would not remove the first.
  for (BYTE shape : {kPenLine, kPenRoot, kPenSquare, kPenSine, kPenRandom}) {
    auto t = CreateCurveTracker(shape, &m_pane, CRect(0, 0, 200, 120), nullptr, nullptr);
    t->m_startPoint = CPoint(50, 20);  // content coordinates: 20 pixels into the pane
    const std::vector<COLORREF> before = Pixels();
    t->DrawFeedback(120, 70);
    const std::vector<COLORREF> shown = Pixels();
    // Without this check a band that never drew anything would pass the comparison at the end.
    EXPECT_NE(shown, before) << int(shape);
    CClientDC dc(&m_pane);
    EXPECT_EQ(dc.GetPixel(20, 20), RGB(0, 0, 255)) << int(shape);  // the start, shifted by the origin
    t->DrawFeedback(120, 70);
    EXPECT_EQ(Pixels(), before) << int(shape);
  }
}

TEST_F(CurveFeedbackTest, FreehandColumnsFillDownToTheTargetBottomAndStay) {
  // The target is in content coordinates, like the recorded points; the pixels below are read in
  // client ones, 30 further left.
  CPointTracker t(&m_pane, nullptr, CRect(30, 40, 230, 100));
  CClientDC dc(&m_pane);
  t.Record(CPoint(60, 10), &dc);   // above the target: the column starts at its top
  t.Record(CPoint(90, 70), &dc);
  t.Record(CPoint(120, 70), &dc);
  // Client x 40 is content x 70, between the first two points, and is filled at the first one's
  // height, raised only to the target's top at 40. The bottom is exclusive: row 99 is filled, row
  // 100 is not.
  EXPECT_EQ(dc.GetPixel(40, 40), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(40, 99), RGB(0, 0, 255));
  EXPECT_NE(dc.GetPixel(40, 39), RGB(0, 0, 255));
  EXPECT_NE(dc.GetPixel(40, 100), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(70, 70), RGB(0, 0, 255));
  EXPECT_NE(dc.GetPixel(70, 69), RGB(0, 0, 255));
}
}  // namespace
