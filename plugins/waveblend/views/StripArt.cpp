/*
 * Paints the mixer's pictures with plain GDI fills, lines and text. Describe turns a picture id
 * into an Art record of kind, size, look, caption and colour, and both SizeOf and Get start from
 * it, so a reported size and the bitmap made for it agree. On a cache miss Get creates a bitmap of
 * that size, selects it into a memory DC and lets Paint fill it according to the kind. The bitmap
 * then stays in m_bitmaps, which owns it, so later calls for the same id return the same pointer.
 */
#include "plugins/waveblend/views/StripArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/afx/ui/DC.h"

namespace zep::mixview {

namespace {

// None is what an id without a picture gets: Get answers it with null and SizeOf with 0 x 0.
enum class Kind { None, Background, Edge, Led, Small, Knob, Track, Thumb, Text, Meter, Row, Bar };

// For a knob, w and h are the size of one frame; SizeOf and Paint multiply the height by
// kKnobFrames. The label points at string literals, so an Art can be copied freely.
struct Art {
  Kind kind = Kind::None;
  int w = 0, h = 0;
  // Other kinds read it their own way: a background is selected at 3, an upright track is lighter
  // at 1 or 3, a track lies flat at 4, and a lamp lights at 2 or 3.
  int look = 0;  // buttons: 0 off, 1 pressed, 2 on; knobs: 0 normal, 1 focused, 2 disabled, 3 selected, 4 selected disabled
  const char* label = "";
  // The face of a button that is on, and the pointer of a knob that is neither focused nor
  // disabled.
  COLORREF lit = RGB(255, 128, 64);
};

// A button triple laid out as on, off, pressed from its first id.
int TripleLook(UINT id, UINT on) { return id == on ? 2 : id == on + 1 ? 0 : 1; }

// The tests run from top to bottom and the first match returns, so a new id has to stay clear of
// the ranges above it.
Art Describe(UINT id) {
  Art a;
  if (id == kArtMeterLit || id == kArtMeterDark) return {Kind::Meter, 8, 97, id == kArtMeterLit ? 2 : 0};
  if (id == kArtParamTrack) return {Kind::Track, 144, 9, 4};
  if (id == kArtParamThumb || id == kArtParamThumbFocused) return {Kind::Thumb, 10, 9, id == kArtParamThumbFocused ? 1 : 0};
  if (id == kArtParamRow || id == kArtParamRowFocused) return {Kind::Row, 400, 26, id == kArtParamRowFocused ? 1 : 0};
  if (id == 10259) return {Kind::Text, 75, 13};
  // The even ids up to 10166 are the selected looks: 10162, 10164 and 10166 give 3, while 10168
  // and 10170 are even too but lie past the limit and give 0.
  if ((id >= 10162 && id <= 10168) || id == 10170) return {Kind::Background, 54, 501, id <= 10166 && (id % 2 == 0) ? 3 : 0};
  if (id == 10172 || id == 10174) return {Kind::Background, 70, 501, id == 10172 ? 3 : 0};
  if (id >= 10230 && id <= 10235) return {Kind::Background, 54, 501, id == 10232 || id == 10233 || id == 10234 ? 3 : 0};
  if (id >= 10236 && id <= 10238) return {Kind::Led, 54, 15, id == 10236 ? 2 : id == 10237 ? 0 : 1};
  if (id == 10125) return {Kind::Edge, 1, 501};
  // Look 5 is not 3, so Paint draws these two in the unselected colours.
  if (id == 27056 || id == 10227) return {Kind::Background, 88, id == 27056 ? 501 : 351, 5};
  if (id >= 27165 && id <= 27167) return {Kind::Small, 34, 11, TripleLook(id, 27165), "STEREO", RGB(120, 200, 255)};
  if (id >= 27156 && id <= 27164) {
    static const char* const modes[] = {"EFF", "AUX", "RT"};
    // Three ids to a group: 27160 gives (27160 - 27156) / 3 = 1, the AUX button, whose triple
    // starts at 27159, so TripleLook finds its off look.
    const UINT group = (id - 27156) / 3;
    return {Kind::Small, 20, 20, TripleLook(id, 27156 + group * 3), modes[group], RGB(255, 210, 80)};
  }
  if (id >= 10175 && id <= 10178) return {Kind::Track, 14, 116, id == 10175 || id == 10177 ? 1 : 0};
  if (id == 10211) return {Kind::Track, 14, 116, 3};
  if (id == 10132 || id == 10133) return {Kind::Thumb, 14, 31, id == 10133 ? 1 : 0};
  if (id >= 10265 && id <= 10269) {
    static const char* const modes[] = {"", "OFF", "READ", "TOUCH", "LATCH"};
    // The look is not a triple here: 10265 is the pressed face without a caption, 10266 is OFF
    // unlit, and the three after it are lit.
    return {Kind::Small, 34, 11, id == 10265 ? 1 : id == 10266 ? 0 : 2, modes[id - 10265], RGB(120, 200, 255)};
  }
  if (id >= 27018 && id <= 27022) return {Kind::Knob, kKnobWidth, kKnobHeight, static_cast<int>(id - 27018), "", RGB(61, 255, 206)};
  if (id >= kArtBalance && id <= kArtBalance + 2)
    return {Kind::Knob, kBalanceWidth, kBalanceHeight, static_cast<int>(id - kArtBalance), "", RGB(255, 128, 64)};
  if (id >= 27149 && id <= 27153) {
    // The last two ids come in the opposite order to the looks: 27152 is selected disabled (4) and
    // 27153 is selected (3).
    static const int looks[] = {0, 1, 2, 4, 3};
    return {Kind::Knob, kKnobWidth, kKnobHeight, looks[id - 27149], "", RGB(255, 128, 64)};
  }
  if (id >= 27060 && id <= 27062) return {Kind::Small, 16, 16, TripleLook(id, 27060), "P", RGB(255, 210, 80)};
  if (id >= 27063 && id <= 27066) return {Kind::Led, 54, 15, id == 27063 ? 2 : id == 27064 ? 3 : id == 27065 ? 0 : 1};
  if (id >= 27067 && id <= 27069) return {Kind::Small, 16, 11, TripleLook(id, 27067), "ON", RGB(61, 255, 206)};
  if (id >= 27070 && id <= 27072) return {Kind::Small, 16, 11, TripleLook(id, 27070), "PRE", RGB(255, 200, 60)};
  if (id >= 27073 && id <= 27075) return {Kind::Small, 12, 12, TripleLook(id, 27073), "", RGB(255, 80, 60)};
  if (id >= 27076 && id <= 27078) return {Kind::Small, 34, 11, TripleLook(id, 27076), "MUTE", RGB(255, 90, 70)};
  if (id >= 27168 && id <= 27170) return {Kind::Small, 34, 23, TripleLook(id, 27168), "MIX", RGB(255, 90, 70)};
  if (id >= 27079 && id <= 27081) return {Kind::Small, 34, 11, TripleLook(id, 27079), "SOLO", RGB(255, 220, 60)};
  if (id >= 27099 && id <= 27117) {
    static const char* const targets[] = {"1", "2", "3", "4", "ST", "DO"};
    // 27117 is direct out's pressed look, after its unused 27116.
    const UINT group = std::min<UINT>(5, (id - 27099) / 3), first = 27099 + group * 3;
    // The group is capped at 5 because 27117 would give (27117 - 27099) / 3 = 6, one past the end
    // of targets. The last group starts at 27114, and 27116 is set to off by hand where TripleLook
    // would call it pressed.
    return {Kind::Small, 16, 16, id == 27116 ? 0 : id == 27117 ? 1 : TripleLook(id, first), targets[group],
            group == 5 ? RGB(255, 128, 64) : RGB(120, 200, 255)};
  }
  // The effect editors' bar: its background and end piece, the program field and its arrow, the
  // list button, the on/off button (off, dimmed, on).
  if (id == 10280) return {Kind::Bar, 344, 32, 0};
  if (id == 10281) return {Kind::Bar, 62, 32, 1};
  if (id == 10246) return {Kind::Text, 232, 20};
  if (id == 10247 || id == 10248) return {Kind::Small, 18, 20, id == 10248 ? 1 : 0, "v"};
  if (id == 10244 || id == 10245) return {Kind::Small, 22, 22, id == 10245 ? 1 : 0, "..."};
  // The dimmed 10251 differs from the off 10250 only by its missing caption.
  if (id >= 10250 && id <= 10252) return {Kind::Small, 22, 22, id == 10252 ? 2 : 0, id == 10251 ? "" : "ON", RGB(61, 255, 206)};
  // The remote dialog's header and its tree's on, off and mixed marks.
  if (id == 10282) return {Kind::Bar, 399, 30, 0};
  // The mixed mark, 13015, uses the pressed look.
  if (id >= 13013 && id <= 13015) return {Kind::Small, 13, 13, id == 13013 ? 2 : id == 13014 ? 0 : 1, "", RGB(61, 255, 206)};
  if (id == 27092) return {Kind::Text, 54, 13};
  if (id == 27122) return {Kind::Text, 70, 13};
  if (id == 27123) return {Kind::Text, 82, 13};
  return a;
}

// The face of a button's caption, selected into `dc`: 9 pixels, or narrower and then smaller until
// the caption fits in `width` (STEREO and TOUCH in 34 pixels, PRE in 16); the font it replaced.
CFont* SelectCaptionFont(CDC& dc, CFont& font, const char* caption, int width) {
  struct Face {
    const char* name;
    int size;
  };
  // Tried in this order. When not even the last one fits, the loop ends with it still in `font`,
  // so the caption is drawn at 6 pixels regardless.
  static const Face kFaces[] = {{"DejaVu Sans", 9}, {"DejaVu Sans Condensed", 9}, {"DejaVu Sans Condensed", 8},
                                {"DejaVu Sans Condensed", 7}, {"DejaVu Sans Condensed", 6}};
  for (const Face& f : kFaces) {
    // A CFont holds one handle, so the last try's font has to go before the next is created.
    font.DeleteObject();
    font.CreateFont(-f.size, 0, 0, 0, 600, 0, 0, 0, 0, 0, 0, 0, 0, f.name);
    CFont* before = dc.SelectObject(&font);
    const bool fits = dc.GetTextExtent(caption, static_cast<int>(std::strlen(caption))).cx <= width;
    // Taken out of the DC again, because the next round deletes this font.
    dc.SelectObject(before);
    if (fits) break;
  }
  // The caller has to select the returned font back before its own `font` goes out of scope.
  return dc.SelectObject(&font);
}

// Draws from (0, 0) into the bitmap selected in `dc`. The id matters only to backgrounds, for the
// SYNTH colours and the pair tint; the other kinds go by the Art alone. The kinds with a picture
// cover their whole area first, since a new bitmap's contents are undefined.
void Paint(CDC& dc, const Art& a, UINT id) {
  const COLORREF face = RGB(70, 72, 86), dark = RGB(28, 28, 34), edge = RGB(120, 122, 140);
  switch (a.kind) {
    case Kind::Background: {
      const bool selected = a.look == 3;
      // SYNTH strips are lighter than the channels beside them.
      const bool synth = id >= 10230 && id <= 10235;
      dc.FillSolidRect(0, 0, a.w, a.h, synth ? (selected ? RGB(150, 156, 178) : RGB(128, 134, 156))
                                             : selected ? RGB(96, 100, 124) : RGB(78, 80, 96));
      dc.FillSolidRect(0, 0, 1, a.h, RGB(140, 142, 160));
      dc.FillSolidRect(a.w - 1, 0, 1, a.h, RGB(40, 40, 48));
      // The name and number boxes, the send section's frame.
      dc.FillSolidRect(2, 19, a.w - 4, 21, RGB(52, 54, 66));
      dc.FillSolidRect(2, 99, a.w - 4, 1, edge);
      dc.FillSolidRect(2, 248, a.w - 4, 1, edge);
      // In the 351 high background this box lies below the bitmap and is clipped away.
      dc.FillSolidRect(2, 473, a.w - 4, 12, RGB(52, 54, 66));
      // A pair's two halves share a tint.
      if (id == 10165 || id == 10166 || id == 10167 || id == 10168 || id == 10230 || id == 10231)
        dc.FillSolidRect(0, 16, a.w, 2, RGB(255, 210, 80));
      break;
    }
    case Kind::Edge: dc.FillSolidRect(0, 0, a.w, a.h, RGB(160, 160, 176)); break;
    case Kind::Bar:
      dc.FillSolidRect(0, 0, a.w, a.h, a.look ? RGB(60, 62, 80) : RGB(44, 46, 60));
      dc.FillSolidRect(0, 0, a.w, 1, edge);
      dc.FillSolidRect(0, a.h - 1, a.w, 1, dark);
      break;
    case Kind::Led: {
      dc.FillSolidRect(0, 0, a.w, a.h, a.look == 1 ? RGB(44, 44, 54) : RGB(56, 58, 70));
      dc.FillSolidRect(0, a.h - 1, a.w, 1, dark);
      // Looks 0 and 1 both show a dark lamp and differ in the field behind it.
      const COLORREF led = a.look == 2 ? RGB(255, 128, 64) : a.look == 3 ? RGB(61, 255, 206) : RGB(40, 40, 40);
      dc.FillSolidRect(3, 4, 8, 8, led);
      break;
    }
    case Kind::Small: {
      const bool on = a.look == 2, pressed = a.look == 1;
      dc.FillSolidRect(0, 0, a.w, a.h, on ? a.lit : pressed ? RGB(50, 50, 60) : face);
      // Pressed swaps the light upper edge and the dark lower one, which makes the button look
      // sunk.
      dc.FillSolidRect(0, 0, a.w, 1, pressed ? dark : edge);
      dc.FillSolidRect(0, a.h - 1, a.w, 1, pressed ? edge : dark);
      if (*a.label) {
        CFont font;
        // Two pixels less than the button, so the caption keeps one free at either side.
        CFont* old = SelectCaptionFont(dc, font, a.label, a.w - 2);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(on ? RGB(0, 0, 0) : RGB(210, 210, 220));
        CRect r(0, 0, a.w, a.h);
        dc.DrawText(a.label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc.SelectObject(old);
      }
      break;
    }
    case Kind::Knob: {
      // One frame per step, the maximum's on top: frame f points at (frames - 1 - f) of the sweep.
      const COLORREF back = RGB(78, 80, 96);
      // The same two colours as the channel strips' backgrounds, so the knob's square blends into
      // its strip.
      dc.FillSolidRect(0, 0, a.w, a.h * kKnobFrames, a.look >= 3 ? RGB(96, 100, 124) : back);
      const COLORREF mark = a.look == 2 || a.look == 4 ? RGB(120, 120, 130) : a.look == 1 ? RGB(0, 255, 0) : a.lit;
      CPen rim(PS_SOLID, 1, edge), pointer(PS_SOLID, 2, mark);
      CBrush cap(RGB(40, 42, 52));
      const CPoint centre = KnobCentre(a.w);
      // The knob's width alone tells the balance knob from the others.
      const bool balance = a.w >= kBalanceWidth;
      const int radius = balance ? 15 : 11, reach = balance ? 13 : 10;
      CFont marks;
      if (balance) marks.CreateFont(-9, 0, 0, 0, 600, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
      for (int f = 0; f < kKnobFrames; ++f) {
        const int top = f * a.h, cx = centre.x, cy = top + centre.y;
        CPen* oldPen = dc.SelectObject(&rim);
        CBrush* oldBrush = dc.SelectObject(&cap);
        // Ellipse leaves out the right and bottom edges of its box, so the extra 1 keeps the
        // circle centred on (cx, cy).
        dc.Ellipse(cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
        // Frame 0 gives 1, frame 15 gives 0.5 and frame 30 gives 0.
        const double step = static_cast<double>(kKnobFrames - 1 - f) / (kKnobFrames - 1);
        // The sweep covers 270 degrees clockwise: step 0 points to 225 degrees (lower left), 0.5
        // to 90 (straight up) and 1 to -45 (lower right).
        const double angle = (225.0 - 270.0 * step) * 3.14159265358979 / 180.0;
        dc.SelectObject(&pointer);
        dc.MoveTo(cx, cy);
        // The sine is subtracted because y grows downwards. For a small knob's last frame, 10 *
        // cos(225) rounds to -7, so the pointer ends 7 left of the centre and 7 below it.
        dc.LineTo(cx + static_cast<int>(std::lround(reach * std::cos(angle))),
                  cy - static_cast<int>(std::lround(reach * std::sin(angle))));
        // The DC's own pen and brush go back in each frame, so rim, pointer and cap are out of the
        // DC when they are destroyed.
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        if (balance) {
          CFont* oldFont = dc.SelectObject(&marks);
          dc.SetBkMode(TRANSPARENT);
          dc.SetTextColor(RGB(210, 210, 220));
          CRect left(1, top + 33, 14, top + 44), right(a.w - 14, top + 33, a.w - 1, top + 44);
          dc.DrawText("L", &left, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
          dc.DrawText("R", &right, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
          dc.SelectObject(oldFont);
        }
      }
      break;
    }
    case Kind::Track: {
      if (a.look == 4) {  // lying: a groove along the middle
        dc.FillSolidRect(0, 0, a.w, a.h, RGB(200, 200, 214));
        dc.FillSolidRect(0, a.h / 2 - 1, a.w, 3, dark);
        break;
      }
      dc.FillSolidRect(0, 0, a.w, a.h, a.look == 3 || a.look == 1 ? RGB(96, 100, 124) : RGB(78, 80, 96));
      dc.FillSolidRect(a.w / 2 - 2, 15, 4, a.h - 30, dark);
      // With a height of 116 the marks fall on rows 15, 32, 49, 66, 83 and 100, the first and last
      // being the groove's ends.
      for (int y = 15; y <= a.h - 15; y += 17) dc.FillSolidRect(0, y, 3, 1, edge);
      break;
    }
    case Kind::Thumb: {
      dc.FillSolidRect(0, 0, a.w, a.h, RGB(200, 200, 210));
      dc.FillSolidRect(0, 0, a.w, 1, RGB(240, 240, 245));
      dc.FillSolidRect(0, a.h - 1, a.w, 1, RGB(90, 90, 100));
      dc.FillSolidRect(1, a.h / 2, a.w - 2, 1, a.look == 1 ? RGB(0, 200, 0) : RGB(255, 128, 64));
      break;
    }
    case Kind::Text: dc.FillSolidRect(0, 0, a.w, a.h, RGB(16, 16, 20)); break;
    case Kind::Row:
      dc.FillSolidRect(0, 0, a.w, a.h, a.look ? RGB(224, 224, 236) : RGB(200, 200, 214));
      dc.FillSolidRect(0, a.h - 1, a.w, 1, RGB(150, 150, 170));
      break;
    case Kind::Meter: {
      // Green below, yellow, then red at the top; the dark image the same, dimmed.
      for (int y = 0; y < a.h; ++y) {
        // Row 0 is the top: 12 red rows, 18 yellow ones, and green for the remaining 67 of 97.
        const COLORREF c = y < 12 ? RGB(255, 60, 40) : y < 30 ? RGB(255, 220, 60) : RGB(60, 230, 90);
        const COLORREF shown = a.look == 2 ? c : RGB(GetRValue(c) / 5, GetGValue(c) / 5, GetBValue(c) / 5);
        // Each third row is nearly black in both images, which splits the column into segments two
        // rows high.
        dc.FillSolidRect(0, y, a.w, 1, y % 3 == 2 ? RGB(10, 10, 12) : shown);
      }
      break;
    }
    case Kind::None: break;
  }
}

}  // namespace

// The whole filmstrip for a knob: 35 * 31 = 1085 rows, or 44 * 31 = 1364 for the balance knob. A
// caller that wants one frame divides by kKnobFrames.
CSize CStripArt::SizeOf(UINT id) {
  const Art a = Describe(id);
  return CSize(a.w, a.kind == Kind::Knob ? a.h * kKnobFrames : a.h);
}

// The pointer stays the cache's and is good as long as this object lives, since entries are not
// removed. A failed creation is not remembered, so the next call tries again.
CBitmap* CStripArt::Get(UINT id) {
  if (auto it = m_bitmaps.find(id); it != m_bitmaps.end()) return it->second.get();
  const Art a = Describe(id);
  if (a.kind == Kind::None) return nullptr;
  const CSize size = SizeOf(id);
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateBitmap(size.cx, size.cy, 1, 32, nullptr)) return nullptr;
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap* old = dc.SelectObject(bitmap.get());
  Paint(dc, a, id);
  // A bitmap can be selected into one DC at a time, so it has to leave this one before a caller
  // can use it.
  dc.SelectObject(old);
  return (m_bitmaps[id] = std::move(bitmap)).get();
}

}  // namespace zep::mixview
