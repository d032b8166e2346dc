// What the bars paint, read back from their windows: each bar's two skins, the small skin's key
// colour showing the button face, and every indicator picture by the host's mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/playdeck/LocBarPanel.h"
#include "plugins/playdeck/RecBarPanel.h"
#include "plugins/playdeck/TransportPanel.h"
#include "plugins/playdeck/tests/BarFixture.h"

namespace {
using namespace zep::playdeck;

// Compares what the bars paint with the bitmap resources they paint from. Load turns a resource
// into opaque ARGB pixels, Shot repaints the panel and grabs its window, and Shows looks for the
// one inside the other at a given point. COLORREF has red in its low byte, so the order is turned
// round here: 0x6AFF becomes 0xFFFF6A00. A grab can be larger than the window's own units by its
// scale, so coordinates are multiplied by that before a pixel is read. Tests that go through
// several bars close each one before opening the next.
uint32_t Argb(COLORREF c) { return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// The pixels of a bitmap resource, as the window grab gives them.
struct Picture {
  int width = 0, height = 0;
  // Stored row by row from the top: in a picture 10 wide, the pixel at 3, 2 is number 23.
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A resource that cannot be loaded gives an empty picture, which Shows never accepts, so a missing
// bitmap fails a test.
Picture Load(UINT id) {
  Picture p;
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(id)) return p;
  BITMAP info{};
  bitmap.GetBitmap(&info);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bitmap);
  p.width = info.bmWidth;
  p.height = info.bmHeight;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(Argb(dc.GetPixel(x, y)));
  // The earlier bitmap goes back in, so the device context is not destroyed with ours still
  // selected.
  dc.SelectObject(old);
  return p;
}

class Drawing : public zep::playdeck::test::BarFixture {
 protected:
  // UpdateWindow paints at once, and the events are then given a moment to run so that the grab
  // sees the finished window.
  CWindowImage Shot() {
    CBarPanel* panel = page->Panel();
    panel->Invalidate(FALSE);
    panel->UpdateWindow();
    AfxProcessEvents(20);
    return AfxGrabWindow(panel->m_hWnd);
  }
  // Whether the picture lies at x, y of the shot, pixel for pixel.
  static bool Shows(const CWindowImage& shot, const Picture& picture, int x, int y) {
    if (shot.IsNull() || picture.pixels.empty()) return false;
    // One pixel is compared for each unit of the picture: at scale 2, the point 3, 1 is read at 6,
    // 2.
    const int s = static_cast<int>(shot.scale);
    for (int j = 0; j < picture.height; ++j)
      for (int i = 0; i < picture.width; ++i)
        if ((shot.Pixel((x + i) * s, (y + j) * s) | 0xFF000000u) != picture.At(i, j)) return false;
    return true;
  }
};

TEST_F(Drawing, EachBarShowsItsSmallSkinDockedAndItsLargeSkinFloating) {
  struct Row {
    DWORD kind;
    UINT small, large;
    CPoint plate;  // a point of the small skin that no control covers
  } rows[] = {{TRANSPORT_BAR, 6098, 6020, {80, 10}}, {RECORDING_BAR, 6099, 6070, {80, 10}},
              {LOCATION_BAR, 6100, 6071, {25, 10}}};
  const uint32_t face = Argb(::GetSysColor(COLOR_BTNFACE));
  for (const Row& r : rows) {
    Open(r.kind);
    const Picture small = Load(r.small), large = Load(r.large);
    ASSERT_FALSE(small.pixels.empty());
    CWindowImage docked = Shot();
    ASSERT_FALSE(docked.IsNull()) << r.kind;
    const int s = static_cast<int>(docked.scale);
    // The key colour of the small skin's corner leaves the button face showing; inside, the skin.
    EXPECT_EQ(small.At(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(docked.Pixel(0, 0) | 0xFF000000u, face) << r.kind;
    EXPECT_EQ(docked.Pixel(r.plate.x * s, r.plate.y * s) | 0xFF000000u, small.At(r.plate.x, r.plate.y)) << r.kind;
    page->OnFloated();
    CWindowImage floating = Shot();
    ASSERT_FALSE(floating.IsNull()) << r.kind;
    EXPECT_EQ(floating.Pixel(0, 0) | 0xFF000000u, large.At(0, 0)) << r.kind;
    // Row 28 lies below the 27 rows of a docked bar, so this point exists only in the large
    // layout.
    EXPECT_EQ(floating.Pixel(200 * s, 28 * s) | 0xFF000000u, large.At(200, 28)) << r.kind;
    Close();
  }
}

TEST_F(Drawing, TheIndicatorsShowTheHostsModesInBothLayouts) {
  struct Row {
    DWORD kind;
    // A plain function pointer, which the captureless lambdas below convert to; each sets one mode
    // of the fake host.
    void (*set)(zep::playdeck::test::FakeHost&, int);
    INT notify;
    int mode;
    UINT picture;
    CPoint small, large;
  } rows[] = {
      {TRANSPORT_BAR, [](auto& h, int m) { h.options.syncMode = m; }, kNotifySyncMode, 0, 6065, {1, 1}, {89, 5}},
      {TRANSPORT_BAR, [](auto& h, int m) { h.options.syncMode = m; }, kNotifySyncMode, 1, 6068, {1, 1}, {89, 5}},
      {TRANSPORT_BAR, [](auto& h, int m) { h.options.syncMode = m; }, kNotifySyncMode, 2, 6066, {1, 1}, {89, 5}},
      {LOCATION_BAR, [](auto& h, int m) { h.tempoMode = m; }, kNotifyTempoMode, 0, 6088, {232, 1}, {256, 5}},
      {LOCATION_BAR, [](auto& h, int m) { h.tempoMode = m; }, kNotifyTempoMode, 1, 6089, {232, 1}, {256, 5}},
      {LOCATION_BAR, [](auto& h, int m) { h.tempoMode = m; }, kNotifyTempoMode, 2, 6090, {232, 1}, {256, 5}},
      {RECORDING_BAR, [](auto& h, int m) { h.record.mode = m; }, kNotifyRecordSettings, 0, 6092, {1, 1}, {25, 5}},
      {RECORDING_BAR, [](auto& h, int m) { h.record.mode = m; }, kNotifyRecordSettings, 1, 6093, {1, 1}, {25, 5}},
      {RECORDING_BAR, [](auto& h, int m) { h.record.type = m; }, kNotifyRecordSettings, 0, 6094, {85, 1}, {107, 5}},
      {RECORDING_BAR, [](auto& h, int m) { h.record.type = m; }, kNotifyRecordSettings, 1, 6095, {85, 1}, {107, 5}},
      {RECORDING_BAR, [](auto& h, int m) { h.record.type = m; }, kNotifyRecordSettings, 2, 6096, {85, 1}, {107, 5}},
      {RECORDING_BAR, [](auto& h, int m) { h.record.type = m; }, kNotifyRecordSettings, 3, 6097, {85, 1}, {107, 5}},
  };
  for (const Row& r : rows) {
    // Clears the modes of the row before. It has to come while no bar is connected, since the
    // host's reference count is reset with the rest.
    host = {};
    Open(r.kind);
    r.set(host, r.mode);
    // Notify passes 0 as the value, so the pictures for the modes above 0 can only come from what
    // the panel reads from the host.
    Notify(r.notify);
    const Picture picture = Load(r.picture);
    EXPECT_TRUE(Shows(Shot(), picture, r.small.x, r.small.y)) << r.picture << " docked";
    // No second notification follows: the mode already shown has to carry over into the large
    // layout.
    page->OnFloated();
    EXPECT_TRUE(Shows(Shot(), picture, r.large.x, r.large.y)) << r.picture << " floating";
    Close();
  }
}

TEST_F(Drawing, ButtonsShowTheirStateAndThePressedLook) {
  Open(TRANSPORT_BAR);
  CBarButton* play = page->Panel()->Button(2004);
  ASSERT_NE(play, nullptr);
  // Grabs the button's own window and not the panel, so its picture is expected at 0, 0.
  auto shot = [&] {
    play->Invalidate(FALSE);
    play->UpdateWindow();
    AfxProcessEvents(20);
    return AfxGrabWindow(play->m_hWnd);
  };
  EXPECT_TRUE(Shows(shot(), Load(6048), 0, 0));
  Notify(kNotifyTransport, 1);
  EXPECT_TRUE(Shows(shot(), Load(6046), 0, 0));
  play->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_TRUE(Shows(shot(), Load(6047), 0, 0));
  // The release ends the press, so the button does not still hold the mouse when the fixture
  // closes the bar.
  play->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

TEST_F(Drawing, FieldTextsFitInsideTheirFields) {
  // The widest text each field shows.
  struct Row {
    DWORD kind;
    // Picks the field out of the panel. The downcast is valid only for the kind in the same row.
    CSkinValueField* (*field)(CBarPanel*);
    int value;
  } rows[] = {
      {LOCATION_BAR, [](CBarPanel* p) -> CSkinValueField* { return &static_cast<CLocBarPanel*>(p)->m_position; }, 0},
      {LOCATION_BAR, [](CBarPanel* p) -> CSkinValueField* { return &static_cast<CLocBarPanel*>(p)->m_loopEnd; }, 0},
      {LOCATION_BAR, [](CBarPanel* p) -> CSkinValueField* { return &static_cast<CLocBarPanel*>(p)->m_tempo; }, 30000},
      {LOCATION_BAR, [](CBarPanel* p) -> CSkinValueField* { return &static_cast<CLocBarPanel*>(p)->m_transpose; },
       -36},
      {RECORDING_BAR, [](CBarPanel* p) -> CSkinValueField* { return &static_cast<CRecBarPanel*>(p)->m_punchOut; }, 0},
  };
  // The display colour, also where it is smoothed into the dark plate.
  auto text = [](uint32_t c) { return (c >> 16 & 0xFF) > 150 && (c & 0xFF) < 90; };
  for (const Row& r : rows) {
    Open(r.kind);
    CSkinValueField* field = r.field(page->Panel());
    field->SetValue(r.value);
    field->Invalidate(FALSE);
    field->UpdateWindow();
    AfxProcessEvents(20);
    CWindowImage shot = AfxGrabWindow(field->m_hWnd);
    ASSERT_FALSE(shot.IsNull()) << r.kind;
    const int s = static_cast<int>(shot.scale);
    CRect client;
    field->GetClientRect(&client);
    // Start values outside the field, so the first text pixel replaces both.
    int shown = 0, left = client.Width(), right = -1;
    for (int y = 0; y < client.Height(); ++y)
      for (int x = 0; x < client.Width(); ++x)
        if (text(shot.Pixel(x * s, y * s))) {
          ++shown;
          left = std::min(left, x);
          right = std::max(right, x);
        }
    // Needed for the next check to mean anything: with no text at all, left would still be the
    // full width and the text would seem to fit.
    EXPECT_GT(shown, 10) << "field " << field->GetDlgCtrlID();
    // A text may reach the edge it is aligned to; reaching both, it runs out of the field.
    EXPECT_TRUE(left > 0 || right < client.Width() - 1)
        << "field " << field->GetDlgCtrlID() << " shows columns " << left << "-" << right;
    Close();
  }
}

}  // namespace
