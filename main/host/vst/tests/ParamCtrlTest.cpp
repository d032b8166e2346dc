// The parameter control host and the bitmap slider: pointer to value, the press dead zone,
// notifications (one per change), the capture held past every control, which of two
// overlapping controls wins, keys to the focused control, and incremental drawing.
#include <gtest/gtest.h>

#include "main/host/vst/ParamCtrl.h"
#include "main/host/vst/tests/PanelTestSupport.h"

using paneltest::At;
using paneltest::Owner;

namespace {

CWinApp theApp("ZepParamCtrlTest");

constexpr COLORREF kBack = RGB(0, 0, 200), kBackSelected = RGB(0, 200, 0), kThumb = RGB(200, 0, 0),
                   kThumbFocused = RGB(200, 200, 0);

// A key-logging control for the key routing.
class KeyCtrl final : public CParamCtrl {
 public:
  std::vector<UINT> keys;
  void OnKeyDown(UINT flags, CPoint) override { keys.push_back(flags); }
  void OnKeyUp(UINT flags, CPoint) override { keys.push_back(0x10000 | flags); }
};

class Sliders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "sliders", WS_POPUP | WS_VISIBLE, 0, 0, 400, 120, nullptr, nullptr));
    paneltest::Solid(m_back, 144, 9, kBack);
    paneltest::Solid(m_backSelected, 144, 9, kBackSelected);
    paneltest::Solid(m_thumb, 16, 9, kThumb);
    paneltest::Solid(m_thumbFocused, 16, 9, kThumbFocused);
    m_host.Setup(&m_owner, 99);
    MakeSlider(m_slider, 0, 100);
    m_owner.heard.clear();
    AfxPumpPending();
  }
  void TearDown() override {
    ReleaseCapture();
    m_owner.DestroyWindow();
  }
  // A slider at (245, top) in the panel's geometry.
  void MakeSlider(CParamSlider& s, int top, UINT id) {
    s.Setup(CRect(245, top + 9, 389, top + 18), &m_owner, id, CParamSlider::kHorizontal, 144, 9, 16, 9, &m_back,
            &m_backSelected, &m_thumb, &m_thumbFocused);
    m_host.Add(&s);
  }
  // Pointer x relative to the slider, in the owner's coordinates.
  void Press(int x, int y = 4) { m_host.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(245 + x, 9 + y)); }
  void Drag(int x, int y = 4) { m_host.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(245 + x, 9 + y)); }
  void Release(int x, int y = 4) { m_host.Dispatch(WM_LBUTTONUP, 0, At(245 + x, 9 + y)); }

  Owner m_owner;
  CParamCtrlHost m_host;
  CParamSlider m_slider;
  CBitmap m_back, m_backSelected, m_thumb, m_thumbFocused;
};

TEST_F(Sliders, PointerPositionsGiveValuesAndValuesGiveThumbPositions) {
  struct Row {
    int x, value;
  } rows[] = {{8, 0}, {72, 50}, {136, 100}, {-30, 0}, {7, 0}, {9, 0}, {10, 1}, {135, 99}, {300, 100}};
  for (const Row& row : rows) EXPECT_EQ(m_slider.ValueAt(row.x), row.value) << "x " << row.x;
  struct PosRow {
    int value, position;
  } positions[] = {{0, 0}, {50, 64}, {99, 126}, {100, 128}, {-5, 0}, {150, 128}};
  for (const PosRow& row : positions) EXPECT_EQ(m_slider.PositionOf(row.value), row.position) << row.value;
  EXPECT_EQ(m_slider.GetMin(), 0);
  EXPECT_EQ(m_slider.GetMax(), 100);

  // A press on the focused slider jumps to the pointer.
  m_owner.focused = &m_slider;
  for (const Row& row : rows) {
    if (row.x < 0 || row.x >= 144) continue;  // presses land on the slider only
    SCOPED_TRACE(row.x);
    m_slider.SetValue(row.value == 50 ? 0 : 50);
    m_owner.heard.clear();
    Press(row.x);
    Release(row.x);
    EXPECT_EQ(m_slider.GetValue(), row.value);
    EXPECT_EQ(m_owner.Count(NM_CLICK), 1);
    EXPECT_EQ(m_owner.Count(NM_SETFOCUS), 0);
  }
}

TEST_F(Sliders, APressSelectsWithoutChangingAndOnlyAMoveBeyondTheDeadZoneFollows) {
  struct Row {
    int dx, dy;
    bool follows;
  } rows[] = {{0, 0, false},  {-2, 0, false}, {0, -2, false}, {1, 1, false},  {-2, -2, false},
              {2, 0, true},   {0, 2, true},   {-3, 0, true},  {0, -3, true},  {1, 2, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
    m_slider.SetValue(50);
    m_owner.heard.clear();
    Press(40, 4);  // not the focused control: the value stays
    EXPECT_EQ(m_slider.GetValue(), 50);
    ASSERT_EQ(m_owner.Count(NM_SETFOCUS), 1);
    EXPECT_EQ(m_owner.heard[0].control, &m_slider);
    EXPECT_EQ(m_owner.heard[0].from, m_host.GetSender());
    EXPECT_EQ(m_owner.heard[0].id, 99u);
    Drag(40 + row.dx, 4 + row.dy);
    EXPECT_EQ(m_slider.GetValue(), row.follows ? m_slider.ValueAt(40 + row.dx) : 50);
    EXPECT_EQ(m_owner.Count(NM_CLICK), row.follows ? 1 : 0);
    Release(40 + row.dx, 4 + row.dy);
  }
  // A move with the button up does nothing.
  m_host.Dispatch(WM_MOUSEMOVE, 0, At(245 + 100, 13));
  EXPECT_EQ(m_slider.GetValue(), m_slider.ValueAt(41));
}

TEST_F(Sliders, DraggingPastBothEndsSendsOneClickPerChangeAndTheCaptureHoldsOutside) {
  m_slider.SetValue(50);
  Press(72);
  EXPECT_EQ(CWnd::GetCapture(), &m_owner);
  EXPECT_TRUE(m_slider.IsPressed());
  struct Step {
    int x, y, value, clicks;
  } steps[] = {
      {-50, 4, 0, 1},     // past the left end, and the value changed
      {-80, 4, 0, 1},     // still 0: no new notification
      {300, 60, 100, 2},  // far outside every control, the captured slider still follows
      {136, 4, 100, 2},
      {72, 4, 100, 2},  // back at the press point: inside the dead zone
      {60, 4, 40, 3},
  };
  for (const Step& s : steps) {
    Drag(s.x, s.y);
    EXPECT_EQ(m_slider.GetValue(), s.value) << s.x;
    EXPECT_EQ(m_owner.Count(NM_CLICK), s.clicks) << s.x;
  }
  Release(400, 90);  // outside: the captured slider hears it
  EXPECT_FALSE(m_slider.IsPressed());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  const int value = m_slider.GetValue();
  Drag(10);  // no longer pressed
  EXPECT_EQ(m_slider.GetValue(), value);
}

TEST_F(Sliders, TheFirstAddedOfTwoOverlappingControlsTakesThePress) {
  CParamSlider under;
  MakeSlider(under, 0, 101);  // same rectangle, added second
  KeyCtrl beside;
  beside.SetRect(10, 10, 60, 30, &m_owner, 102);
  beside.m_kind = 0;  // inactive controls take no part
  m_host.Add(&beside);
  ASSERT_EQ(m_host.GetCount(), 3);
  EXPECT_EQ(m_host.GetAt(1), &under);
  EXPECT_EQ(m_host.GetAt(3), nullptr);
  EXPECT_EQ(m_host.GetAt(-1), nullptr);
  Press(20);
  ASSERT_EQ(m_owner.heard.size(), 1u);
  EXPECT_EQ(m_owner.heard[0].control, &m_slider);
  Release(20);
  m_host.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
  EXPECT_EQ(m_host.ControlAt(CPoint(20, 20)), nullptr);
  EXPECT_EQ(m_owner.heard.size(), 1u);
}

TEST_F(Sliders, RightClicksKeysAndAHostWithoutAnIdOrOwner) {
  m_host.Dispatch(WM_RBUTTONUP, 0, At(300, 13));
  ASSERT_EQ(m_owner.heard.size(), 1u);
  EXPECT_EQ(m_owner.heard[0].code, NM_RCLICK);
  m_host.Dispatch(WM_RBUTTONDOWN, MK_RBUTTON, At(300, 13));
  m_host.Dispatch(WM_MOUSEWHEEL, 0, At(300, 13));
  EXPECT_EQ(m_owner.heard.size(), 1u);

  KeyCtrl keys;
  keys.SetRect(0, 40, 50, 60, &m_owner, 103);
  m_host.Add(&keys);
  m_host.Dispatch(WM_KEYDOWN, VK_RIGHT, 0);  // nothing focused: nobody hears it
  EXPECT_TRUE(keys.keys.empty());
  m_owner.focused = &keys;
  m_host.Dispatch(WM_KEYDOWN, VK_RIGHT, 0);
  m_host.Dispatch(WM_KEYUP, VK_RIGHT, 0);
  EXPECT_EQ(keys.keys, (std::vector<UINT>{VK_RIGHT, 0x10000 | VK_RIGHT}));

  CParamCtrlHost silent;
  silent.Setup(&m_owner, 0);
  CParamSlider s;
  s.Setup(CRect(0, 80, 144, 89), &m_owner, 5, CParamSlider::kHorizontal, 144, 9, 16, 9, &m_back, nullptr, &m_thumb,
          nullptr);
  silent.Add(&s);
  m_owner.heard.clear();
  silent.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(72, 84));
  silent.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(100, 84));
  silent.Dispatch(WM_LBUTTONUP, 0, At(100, 84));
  EXPECT_EQ(s.GetValue(), s.ValueAt(100));
  EXPECT_TRUE(m_owner.heard.empty()) << "host id 0 sends nothing";

  CParamSlider loose;  // no owner: changes are kept, nothing is sent or drawn
  loose.Setup(CRect(0, 0, 144, 9), nullptr, 6, CParamSlider::kHorizontal, 144, 9, 16, 9, &m_back, nullptr, &m_thumb,
              nullptr);
  loose.m_value = 500;
  loose.ChangeValue();
  EXPECT_EQ(loose.GetValue(), 100);
}

TEST_F(Sliders, DrawingPutsTheThumbAtTheValueAndRedrawsOnlyTheStripItCrossed) {
  CClientDC dc(&m_owner);
  m_slider.SetValue(50);
  m_slider.PaintFull(&dc, CRect(0, 0, 400, 120));
  const int y = 13;
  EXPECT_EQ(m_owner.Pixel(245 + 64 + 8, y), kThumb);
  EXPECT_EQ(m_owner.Pixel(245 + 63, y), kBack);
  EXPECT_EQ(m_owner.Pixel(245 + 80, y), kBack);
  EXPECT_EQ(m_owner.Pixel(245 + 140, y), kBack);
  EXPECT_EQ(m_slider.GetThumbPosition(), 64);

  // Selected: the alternate background, but only where the next drawing reaches.
  m_slider.SetSelected(TRUE);
  m_slider.SetValue(60);  // thumb 64 -> 76: redraws 64..92 only
  EXPECT_EQ(m_owner.Pixel(245 + 76 + 8, y), kThumb);
  EXPECT_EQ(m_owner.Pixel(245 + 66, y), kBackSelected);
  EXPECT_EQ(m_owner.Pixel(245 + 20, y), kBack) << "outside the strip nothing was drawn";
  EXPECT_EQ(m_owner.Pixel(245 + 120, y), kBack);

  // A clip box away from the slider draws nothing; one that meets it draws it whole.
  m_slider.PaintFull(&dc, CRect(0, 60, 400, 120));
  EXPECT_EQ(m_owner.Pixel(245 + 20, y), kBack);
  m_slider.PaintFull(&dc, CRect(380, 0, 400, 20));
  EXPECT_EQ(m_owner.Pixel(245 + 20, y), kBackSelected);
  EXPECT_EQ(m_owner.Pixel(245 + 120, y), kBackSelected);

  // The focused control's thumb.
  m_owner.focused = &m_slider;
  m_slider.PaintFull(&dc, CRect(0, 0, 400, 120));
  EXPECT_EQ(m_owner.Pixel(245 + 76 + 8, y), kThumbFocused);
}

}  // namespace
