// The panel's pages: which controls each page has and where, what each control writes into the
// first parameter set, and how the panel answers the controls' messages.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/shell/ProcDocAccess.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/ProcDialog.h"
#include "platform/afx/ui/Messages.h"

namespace zep::kadel::ui {

namespace {

// Each kind has its own case in CreatePage, which decides how a table row's numbers are read.
enum CtrlKind { kSwitch, kSlider, kSelector, kBar, kSwing, kGraph, kPattern };

// One page control. Sliders: range min..max times scale, then gap and style; switches: style;
// selectors: kind in `arg`; level bars: bitmap in `arg`, range min..max, direction in `style`;
// graphs: type in `arg`, kind in `style`, arguments min and max. The caption is the name the
// page picture shows beside the control (res/panel_art.py draws the pictures from this table).
struct PageCtrl {
  // The page kind, an index into m_pageTab. It is not the page number that ShowPage takes, which
  // counts only the pages in use.
  int page;
  // Must be unique over all pages, since CreatePage skips a row whose id already has a window.
  UINT id;
  CtrlKind kind;
  // Edges, not sizes: right and bottom are coordinates in the panel.
  int left, top, right, bottom;
  // The defaults let a row stop early, as the pattern's does after its rectangle.
  int min = 0, max = 0;
  double scale = 0.0;
  int gap = 0, style = 0, arg = 0;
  const char* caption = nullptr;
};

// The ids tie the rows to the switch statements below. A new slider also needs a case in
// RefreshSlider and StoreSlider, or in ChokingSlot, and one in GraphOf if a graph shows it. Ranges
// are whole steps: -999 to 999 at 0.1 means -99.9 to 99.9.
constexpr PageCtrl kCtrls[] = {
    {kPageGroove, 2050, kSwitch, 159, 257, 178, 276, 0, 0, 0, 0, 1, 0, "Stress"},
    {kPageGroove, 2060, kSlider, 189, 281, 225, 294, -999, 999, 0.1, 20, 0, 0, "Stress"},
    {kPageGroove, 2051, kSwitch, 159, 309, 178, 328, 0, 0, 0, 0, 1, 0, "Gatetime"},
    {kPageGroove, 2061, kSlider, 189, 333, 225, 346, 10, 150, 1.0, 20, 0, 0, "Gatetime (%)"},
    {kPageGroove, 2052, kSwitch, 398, 309, 417, 328, 0, 0, 0, 0, 1, 0, "Swing"},
    {kPageGroove, 2062, kSlider, 428, 333, 464, 346, 5, 95, 1.0, 20, 0, 0, "Swing (%)"},
    {kPageGroove, 2086, kSwing, 15, 110, 632, 161, 0, 0, 0, 0, 0, 194},
    {kPageGroove, 2087, kBar, 84, 171, 97, 241, -64, 64, 0, 0, 0, 195},
    {kPageGroove, 2088, kBar, 146, 171, 159, 241, -64, 64, 0, 0, 0, 195},
    {kPageGroove, 2089, kBar, 208, 171, 221, 241, -64, 64, 0, 0, 0, 195},
    {kPageGroove, 2090, kBar, 270, 171, 283, 241, -64, 64, 0, 0, 0, 195},
    {kPageGroove, 2091, kBar, 332, 171, 345, 241, -64, 64, 0, 0, 0, 195},
    {kPageGroove, 2092, kBar, 394, 171, 407, 241, -64, 64, 0, 0, 0, 195},
    {kPageGroove, 2093, kBar, 456, 171, 469, 241, -64, 64, 0, 0, 0, 195},
    {kPageGroove, 2094, kBar, 518, 171, 531, 241, -64, 64, 0, 0, 0, 195},
    {kPageGroove, 2095, kSelector, 35, 330, 85, 350, 0, 0, 0, 0, 0, 3, "Beat Resolution"},
    {kPageVibrato, 2100, kSwitch, 434, 263, 453, 282, 0, 0, 0, 0, 1, 0, "Vibrato"},
    {kPageVibrato, 2110, kSlider, 121, 267, 157, 280, 0, 5000, 0.1, 7, 0, 0, "Depth"},
    {kPageVibrato, 2111, kSlider, 121, 299, 157, 312, 1, 5000, 0.1, 7, 0, 0, "Rate"},
    {kPageVibrato, 2112, kSlider, 121, 331, 157, 344, 0, 5000, 0.1, 7, 0, 0, "Random"},
    {kPageVibrato, 2113, kGraph, 15, 102, 632, 250, 0, 0, 0, 0, 0, 0},
    {kPageHarmony, 2150, kSwitch, 432, 263, 451, 282, 0, 0, 0, 0, 1, 0, "HarmonyBalance"},
    {kPageHarmony, 2160, kSlider, 121, 267, 157, 280, -999, 999, 0.1, 7, 0, 0, "Harmony Top"},
    {kPageHarmony, 2161, kSlider, 121, 299, 157, 312, -999, 999, 0.1, 7, 0, 0, "Melody"},
    {kPageHarmony, 2162, kSlider, 121, 331, 157, 344, -999, 999, 0.1, 7, 0, 0, "Bass"},
    {kPageHarmony, 2163, kBar, 413, 125, 510, 138, -24, 24, 0, 0, 1, 196, "Top"},
    {kPageHarmony, 2164, kBar, 413, 167, 510, 180, -24, 24, 0, 0, 1, 197, "Melody"},
    {kPageHarmony, 2165, kBar, 413, 206, 510, 219, -24, 24, 0, 0, 1, 198, "Bass"},
    {kPageCresc, 2200, kSwitch, 32, 183, 51, 202, 0, 0, 0, 0, 1, 0, "cresc.dim.1"},
    {kPageCresc, 2210, kSlider, 105, 210, 141, 223, -127, 127, 1.0, 50, 0, 0, "Depth"},
    {kPageCresc, 2211, kSlider, 105, 242, 141, 255, 1, 128, 1.0, 50, 0, 0, "Rate (Bars)"},
    {kPageCresc, 2230, kSelector, 105, 275, 155, 295, 0, 0, 0, 0, 0, 4, "Time Shift"},
    {kPageCresc, 2201, kSwitch, 342, 183, 361, 202, 0, 0, 0, 0, 1, 0, "cresc.dim.2"},
    {kPageCresc, 2212, kSlider, 418, 210, 454, 223, -127, 127, 1.0, 50, 0, 0, "Depth"},
    {kPageCresc, 2213, kSlider, 418, 242, 454, 255, 1, 128, 1.0, 50, 0, 0, "Rate (Bars)"},
    {kPageCresc, 2231, kSelector, 418, 275, 468, 295, 0, 0, 0, 0, 0, 4, "Time Shift"},
    {kPageCresc, 2202, kSwitch, 32, 306, 51, 325, 0, 0, 0, 0, 1, 0, "area cresc.dim."},
    {kPageCresc, 2214, kSlider, 121, 331, 157, 344, -127, 127, 1.0, 7, 0, 0, "Start Val"},
    {kPageCresc, 2215, kSlider, 430, 331, 466, 344, -127, 127, 1.0, 7, 0, 0, "End Val"},
    {kPageCresc, 2216, kGraph, 15, 103, 632, 176, 0, 0, 0, 0, 0, 5},
    {kPageChoking, 2250, kSlider, 120, 283, 156, 296, 0, 1000, 0.01, 7, 0, 0, "Grace Note: Delay"},
    {kPageChoking, 2251, kSlider, 120, 320, 156, 333, 0, 1000, 0.01, 7, 0, 0, "Grace Note: Time"},
    {kPageChoking, 2252, kSlider, 435, 320, 471, 333, 0, 1000, 0.01, 7, 0, 0, "Combination: Time"},
    {kPageChoking, 2253, kGraph, 66, 190, 234, 242, 1, 0, 0, 0, 1, 1},
    {kPageChoking, 2254, kGraph, 402, 190, 570, 242, 1, 0, 0, 0, 2, 1},
    {kPageChokingJump, 2300, kSlider, 120, 283, 156, 296, 0, 1000, 0.01, 7, 0, 0, "Delay"},
    {kPageChokingJump, 2301, kSlider, 120, 320, 156, 333, 0, 1000, 0.01, 7, 0, 0, "Time"},
    {kPageChokingJump, 2302, kSlider, 435, 283, 471, 296, 0, 1200, 1.0, 7, 0, 0, "Pitch Offset"},
    {kPageChokingJump, 2303, kGraph, 292, 190, 460, 242, 1, 0, 0, 0, 0, 2},
    {kPageChokingLong, 2350, kSlider, 120, 283, 156, 296, 0, 1000, 0.01, 7, 0, 0, "Delay"},
    {kPageChokingLong, 2351, kSlider, 120, 320, 156, 333, 0, 1000, 0.01, 7, 0, 0, "Time"},
    {kPageChokingLong, 2352, kSlider, 435, 283, 471, 296, 0, 1200, 1.0, 7, 0, 0, "Pitch Offset"},
    {kPageChokingLong, 2353, kGraph, 292, 190, 460, 242, 1, 0, 0, 0, 0, 3},
    {kPageSlide, 2400, kSlider, 120, 283, 156, 296, 0, 1000, 0.01, 7, 0, 0, "Grace Note: Time"},
    {kPageSlide, 2401, kSlider, 120, 320, 156, 333, -1200, 1200, 1.0, 7, 0, 0, "Grace Note: Pitch Offset"},
    {kPageSlide, 2402, kSlider, 435, 320, 471, 333, 0, 1000, 0.01, 7, 0, 0, "Combination: Time"},
    {kPageSlide, 2403, kGraph, 66, 164, 234, 242, 0, 0, 0, 0, 1, 4},
    {kPageSlide, 2404, kGraph, 402, 164, 570, 242, 0, 0, 0, 0, 2, 4},
    {kPageStroke, 2450, kSwitch, 52, 113, 71, 132, 0, 0, 0, 0, 1, 0, "ChordStroke"},
    {kPageStroke, 2490, kSelector, 497, 144, 547, 164, 0, 0, 0, 0, 0, 1, "BeatResolution"},
    {kPageStroke, 2460, kSlider, 493, 188, 529, 201, -40, 40, 1.0, -346, 1, 0, "StrokeSpeed"},
    {kPageStroke, 2461, kSlider, 493, 221, 529, 234, -127, 127, 1.0, -346, 1, 0, "StrokeStrength"},
    {kPageStroke, 2462, kSlider, 493, 254, 529, 267, -127, 127, 1.0, -346, 1, 0, "Down/Up Balance"},
    {kPageStroke, 2463, kSlider, 493, 287, 529, 300, 10, 9999, 0.01, -346, 1, 0, "Long Tone Detect"},
    {kPageStroke, 2464, kSlider, 493, 320, 529, 333, 10, 9999, 0.01, -346, 1, 0, "Long Tone Stroke"},
    {kPageStrokeMute, 2500, kSwitch, 52, 113, 71, 132, 0, 0, 0, 0, 1, 0, "StrokeMute"},
    {kPageStrokeMute, 2540, kSelector, 203, 144, 253, 164, 0, 0, 0, 0, 0, 2, "BeatResolution"},
    {kPageStrokeMute, 2510, kSlider, 203, 185, 239, 198, 0, 100, 1.0, 20, 2, 0, "Random"},
    {kPageStrokeMute, 2530, kPattern, 60, 230, 617, 351},
    {kPageStrokeThinOut, 2550, kSwitch, 52, 113, 71, 132, 0, 0, 0, 0, 1, 0, "StrokeThinOut"},
    {kPageStrokeThinOut, 2560, kSlider, 493, 188, 529, 201, -50, 150, 0.01, -348, 1, 0, "Sense"},
    {kPageStrokeThinOut, 2561, kSlider, 493, 221, 529, 234, -50, 150, 0.01, -348, 1, 0, "Depth"},
};

// These two controls stand outside the page table. CreateFixedControls makes them, and GetSwitch
// and GetSelector know their ids separately.
constexpr UINT kTempoSwitch2 = 2020, kBeatSelector = 2045;

// Drops the fraction towards zero and holds the result in the type's range; infinities and NaN
// become 0. So -3.7 gives -3 and 40000 gives 32767. Cut8 and Cut32 follow the same rule with their
// own limits.
int16_t Cut16(double v) {
  return static_cast<int16_t>(std::isfinite(v) ? std::clamp(std::trunc(v), -32768.0, 32767.0) : 0.0);
}
int8_t Cut8(double v) { return static_cast<int8_t>(std::isfinite(v) ? std::clamp(std::trunc(v), -128.0, 127.0) : 0.0); }
int32_t Cut32(double v) {
  return static_cast<int32_t>(std::isfinite(v) ? std::clamp(std::trunc(v), -2147483648.0, 2147483647.0) : 0.0);
}

// The choking group's page settings the sliders stand for.
int ChokingSlot(UINT id) {
  // The slots do not simply follow the ids: 2, 10 and 12 belong to no slider here, and 2401 takes
  // 14 while 2402 takes 13. The -1 makes RefreshSlider and StoreSlider leave an unknown id alone.
  switch (id) {
    case 2250: return 0;
    case 2251: return 1;
    case 2252: return 3;
    case 2300: return 4;
    case 2301: return 5;
    case 2302: return 6;
    case 2350: return 7;
    case 2351: return 8;
    case 2352: return 9;
    case 2400: return 11;
    case 2401: return 14;
    case 2402: return 13;
    default: return -1;
  }
}

// The graph a slider's change redraws, 0 for none.
UINT GraphOf(UINT id) {
  // Where a page has two graphs, each slider names the one whose curve reads it: 2250 and 2251
  // shape the graph 2253, 2252 the graph 2254. No graph has the id 0, so GetGraph returns null for
  // it.
  switch (id) {
    case 2110: case 2111: case 2112: return 2113;
    case 2210: case 2211: case 2212: case 2213: case 2214: case 2215: return 2216;
    case 2250: case 2251: return 2253;
    case 2252: return 2254;
    case 2300: case 2301: case 2302: return 2303;
    case 2350: case 2351: case 2352: return 2353;
    case 2400: case 2401: return 2403;
    case 2402: return 2404;
    default: return 0;
  }
}

}  // namespace

// The pointer stays owned by the panel. It is null for an unknown id and for a page that was not
// created, so callers test it; the other getters work alike.
CKadelSwitch* CProcDialog::GetSwitch(UINT id) const {
  if (id == kTempoSwitch2) return m_pTempoSwitch.get();
  auto it = m_switches.find(id);
  return it == m_switches.end() ? nullptr : it->second.get();
}

CSliderGroup* CProcDialog::GetSlider(UINT id) const {
  auto it = m_sliders.find(id);
  return it == m_sliders.end() ? nullptr : it->second.get();
}

CKadelNoteSelector* CProcDialog::GetSelector(UINT id) const {
  // The beat selector has its own member and is not in the map, which holds only selectors from
  // the page table.
  if (id == kBeatSelector) return m_pBeatSelector.get();
  auto it = m_selectors.find(id);
  return it == m_selectors.end() ? nullptr : it->second.get();
}

CKadelLevelBar* CProcDialog::GetLevelBar(UINT id) const {
  auto it = m_levelBars.find(id);
  return it == m_levelBars.end() ? nullptr : it->second.get();
}

CKadelGraphPanel* CProcDialog::GetGraph(UINT id) const {
  auto it = m_graphs.find(id);
  return it == m_graphs.end() ? nullptr : it->second.get();
}

// Finds the window for an id whatever its kind, and null if there is none yet. CreatePage relies
// on this to see what exists, so a new kind of control has to be added here too.
CWnd* CProcDialog::PageWindow(UINT id) const {
  if (CWnd* w = GetSwitch(id)) return w;
  // A slider is a group, and its value box answers for it. Showing or hiding must go through the
  // group, as this is only one part of it.
  if (CSliderGroup* s = GetSlider(id)) return &s->m_valueBox;
  if (CWnd* w = GetSelector(id)) return w;
  if (CWnd* w = GetLevelBar(id)) return w;
  if (CWnd* w = GetGraph(id)) return w;
  if (id == 2086) return m_pSwing.get();
  if (id == 2530) return m_pPattern.get();
  return nullptr;
}

bool CProcDialog::IsControlShown(UINT id) const {
  CWnd* w = PageWindow(id);
  // Tests the window's own style bit and not IsWindowVisible, so the answer does not depend on
  // whether the parent is visible.
  return w && w->GetSafeHwnd() && (w->GetStyle() & WS_VISIBLE);
}

void CProcDialog::CreateFonts() {
  auto make = [](std::unique_ptr<CFont>& font, int weight, UINT charsetId, UINT faceId) {
    // A font that exists is kept, so controls already holding its pointer are not left with a
    // deleted one.
    if (font) return;
    CString charset, face;
    charset.LoadString(charsetId);
    face.LoadString(faceId);
    font = std::make_unique<CFont>();
    // The charset number and the face name come from string resources; text that is not a number
    // gives charset 0. The negative height asks for a character height of 12 units, not a cell
    // height.
    font->CreateFont(-12, 0, 0, 0, weight, FALSE, FALSE, FALSE, static_cast<BYTE>(std::atoi(charset.str().c_str())),
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
  };
  make(m_plainFont, 400, 32784, 32785);
  make(m_boldFont, 600, 32788, 32789);
}

void CProcDialog::LayOutPageArea() {
  // The drawn tab strip over the page, the page below it, the time-range list under the page;
  // the template's controls stay hidden.
  for (UINT hidden : {kBeatNoteList, kTempoSwitch, kPageFrame, kTabStrip})
    if (CWnd* w = GetDlgItem(hidden)) w->ShowWindow(SW_HIDE);
  if (CWnd* place = GetDlgItem(kTimeRangePlace)) {
    CRect r;
    // GetWindowRect answers in screen coordinates, while MoveWindow on a child expects those of
    // its parent, hence the conversion. Only the size is used afterwards.
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    place->MoveWindow(0, 396, std::max(650, r.Width()), r.Height());
    // The scroll area ends where the list ends: a list 200 high gives 650 by 596.
    SetScrollSizes(MM_TEXT, CSize(650, 396 + r.Height()));
  }
}

void CProcDialog::CreateFixedControls() {
  CreateTabArea();
  // Each control is created only if absent, so a second call adds nothing twice. The layout hangs
  // on the first button and therefore runs once, before any of the buttons exist.
  if (!m_pRunButton) {
    LayOutPageArea();
    m_pRunButton = std::make_unique<zep::kadel::CBitmapBtn>();
    m_pRunButton->Create("Test", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(555, 20, 640, 40), this, kRunButton);
    m_pRunButton->LoadBitmaps(5034, 5036, 5034, 5038);
  }
  if (!m_pPrefButton) {
    // The page's Preference button, under the page's controls.
    m_pPrefButton = std::make_unique<zep::kadel::CBitmapBtn>();
    m_pPrefButton->Create("Test", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(553, 367, 634, 386), this,
                          kCmdPreferenceButton);
    m_pPrefButton->LoadBitmaps(5150, 5152, 5150, 5151);
  }
  if (!m_pTempoSwitch) {
    m_pTempoSwitch = std::make_unique<CKadelSwitch>();
    m_pTempoSwitch->Create(this, CRect(230, 49, 249, 69), kTempoSwitch2, 0);
  }
  if (!m_pBeatSelector) {
    m_pBeatSelector = std::make_unique<CKadelNoteSelector>();
    // The 3 is the note kind; it has to agree with the kind passed to NoteKindTicks and
    // NoteKindIndex for this selector, or an index would stand for other ticks.
    m_pBeatSelector->Create(this, CRect(125, 46, 175, 66), kBeatSelector, 3);
  }
}

// Creates one page's controls, hidden and still without the document's values. RefreshValues fills
// them and ShowPage makes them visible.
void CProcDialog::CreatePage(int page) {
  for (const PageCtrl& c : kCtrls) {
    // Rows of other pages and controls that already exist are passed over, so a repeated call adds
    // only what is absent.
    if (c.page != page || PageWindow(c.id)) continue;
    const CRect r(c.left, c.top, c.right, c.bottom);
    switch (c.kind) {
      case kSwitch: {
        auto w = std::make_unique<CKadelSwitch>();
        w->Create(this, r, c.id, c.style);
        w->ShowWindow(SW_HIDE);
        m_switches[c.id] = std::move(w);
        break;
      }
      case kSlider: {
        auto g = std::make_unique<CSliderGroup>();
        // The fonts are passed as plain pointers, which is why CreateFonts must have run before
        // and the fonts must stay alive as long as the sliders use them.
        g->Create(this, r, c.id, RGB(0, 0, 0), RGB(255, 106, 0), m_boldFont.get(), m_plainFont.get(), 5060, c.gap,
                  c.style);
        // Set before any value arrives, since RefreshSlider later hands over real values, not
        // steps.
        g->SetRange(c.min, c.max, c.scale);
        g->Hide();
        m_sliders[c.id] = std::move(g);
        break;
      }
      case kSelector: {
        auto w = std::make_unique<CKadelNoteSelector>();
        w->Create(this, r, c.id, c.arg);
        w->ShowWindow(SW_HIDE);
        m_selectors[c.id] = std::move(w);
        break;
      }
      case kBar: {
        // The bitmap goes to the constructor, while the range and the direction follow once the
        // window exists.
        auto w = std::make_unique<CKadelLevelBar>(c.arg);
        w->Create(this, r, c.id);
        w->SetRange(c.min, c.max);
        w->SetDirection(c.style);
        w->SetValue(0);
        w->ShowWindow(SW_HIDE);
        m_levelBars[c.id] = std::move(w);
        break;
      }
      case kSwing:
        m_pSwing = std::make_unique<CKadelSwingPicture>(c.arg);
        m_pSwing->Create(this, r, c.id);
        m_pSwing->ShowWindow(SW_HIDE);
        break;
      case kGraph: {
        auto w = std::make_unique<CKadelGraphPanel>();
        w->Create(this, r, c.id);
        // The panel itself is the drawer. The row's arg and style are the type and kind that
        // DrawGraph chooses curves by, and min arrives as its argA: the row 2253 asks for type 1,
        // kind 1, with the grey line on.
        w->SetDrawer(this, c.arg, c.style);
        w->SetArgs(c.min, c.max);
        w->ShowWindow(SW_HIDE);
        m_graphs[c.id] = std::move(w);
        break;
      }
      case kPattern:
        m_pPattern = std::make_unique<CKadelPatternEdit>();
        m_pPattern->Create(this, c.left, c.top, c.right, c.bottom, c.id, 168, 176, 169, 177, 171);
        // Mode 1 is the division into 16 cells; ShowMutePattern may change it later.
        m_pPattern->SetMode(1);
        m_pPattern->ShowWindow(SW_HIDE);
        break;
    }
  }
}

void CProcDialog::CreateControls() {
  // The fonts come first because the sliders made by CreatePage take them.
  CreateFonts();
  CreateFixedControls();
  for (int page = 0; page < kPageKinds; ++page)
    if (m_pageTab[page] > 0) CreatePage(page);
}

void CProcDialog::HidePageControls() {
  for (const PageCtrl& c : kCtrls) {
    // Graphs are left to HideGraphs, which goes through the map of those that exist.
    if (c.kind == kGraph) continue;
    if (CSliderGroup* g = GetSlider(c.id)) g->Hide();
    else if (CWnd* w = PageWindow(c.id)) w->ShowWindow(SW_HIDE);
  }
}

void CProcDialog::HideGraphs() {
  for (auto& [id, graph] : m_graphs) graph->ShowWindow(SW_HIDE);
}

// Takes a number counted from 1 over the pages in use. Everything is hidden first, so 0, a number
// past the last page or an absent document leaves the area empty.
void CProcDialog::ShowPage(int page) {
  HidePageControls();
  HideGraphs();
  // Reset before the early returns, so that m_shownPage never names a page that was just hidden.
  m_shownPage = 0;
  if (!m_pDoc || page < 1) return;
  int kind = -1;
  // Turns the page number into a page kind by counting the entries in use. If only kinds 0, 2 and
  // 3 are in use, page 2 stops the count at kind 2. The kind stays -1 when the number is too high.
  for (int k = 0, n = 0; k < kPageKinds; ++k)
    if (m_pageTab[k] > 0 && ++n == page) kind = k;
  if (kind < 0) return;
  m_shownPage = page;
  const CKadelRulPrmSet& set = m_pDoc->Params();
  const CKadelRulPrmVelo& ve = set.velocity;
  // Decides which of the page's controls the parameter set offers. Ids not listed are shown.
  auto shown = [&](UINT id) -> bool {
    switch (id) {
      case 2050: case 2060: return ve.stressOffered == 1;
      case 2051: case 2061: return set.groove.m_bGrooveOffered == 1;
      case 2052: case 2062: return set.groove.m_bSwingOffered == 1;
      case 2160: return ve.harmoTopOffered == 1;
      case 2161: return ve.harmoMeloOffered == 1;
      case 2162: return ve.harmoBaseOffered == 1;
      case 2200: case 2210: case 2211: return ve.creDimOffered == 1;
      case 2201: return ve.creDim2Offered == 1;
      case 2202: return ve.creAreaOffered == 1;
      // RefreshValues sets this flag, so it has to run before ShowPage for the pattern to follow
      // the current set.
      case 2530: return m_patternShown != 0;
      default: return true;
    }
  };
  for (const PageCtrl& c : kCtrls) {
    if (c.page != kind || !shown(c.id)) continue;
    if (CSliderGroup* g = GetSlider(c.id)) g->Show(1);
    else if (CWnd* w = PageWindow(c.id)) w->ShowWindow(SW_SHOW);
  }
}

// ---------------------------------------------------------------- values

void CProcDialog::RefreshSlider(UINT id) {
  // Moves one parameter to its slider and is the counterpart of StoreSlider: a unit conversion
  // changed in one has to be changed in the other.
  CSliderGroup* g = GetSlider(id);
  if (!g || !m_pDoc) return;
  CKadelRulPrmSet& set = m_pDoc->Params();
  CKadelRulPrmVelo& ve = set.velocity;
  double v = 0.0;
  switch (id) {
    case 2060: v = ve.stressDepth; break;
    case 2061: v = set.groove.m_dGrooveAmount; break;
    // The set keeps a fraction and the slider shows percent: 0.6 appears as 60.
    case 2062: v = set.groove.m_dSwingRate * 100.0; break;
    case 2110: v = set.vibrato.m_dPageAmp; break;
    // The slider shows a rate and the set keeps a time, each being 20000 divided by the other: a
    // time of 100 shows as 200. A time of 0 would divide by zero and shows as 100.
    case 2111: v = set.vibrato.m_dPageTime != 0.0 ? 20000.0 / set.vibrato.m_dPageTime : 100.0; break;
    case 2112: v = set.vibrato.m_dPageRandom; break;
    case 2160: v = ve.harmoTopAmount; break;
    case 2161: v = ve.harmonyDepth; break;
    case 2162: v = ve.harmoBaseAmount; break;
    case 2210: v = ve.creDimDepth; break;
    case 2211: v = ve.creDimLength; break;
    case 2212: v = ve.creDim2Depth; break;
    case 2213: v = ve.creDim2Length; break;
    case 2214: v = ve.creAreaStart; break;
    case 2215: v = ve.creAreaEnd; break;
    case 2460: v = set.stroke.m_PageStrkTime; break;
    case 2461: v = set.stroke.m_PageStrkVeloA; break;
    case 2462: v = set.stroke.m_PageStrkVeloB; break;
    case 2463: v = set.stroke.m_PageLongDurRate; break;
    case 2464: v = set.stroke.m_PageLongStrkRate; break;
    case 2510: v = set.stroke.m_PageMuteRnd; break;
    case 2560: v = set.stroke.m_PageThinVelo; break;
    case 2561: v = set.stroke.m_PageThinRng; break;
    default: {
      const int slot = ChokingSlot(id);
      // An id without a parameter leaves the slider and m_shown as they were.
      if (slot < 0) return;
      v = set.choking.pageSetting[slot];
    }
  }
  g->SetRealValue(v);
  // Remembers the step just set. If the slider then reports this same step, OnValueChanged drops
  // the message, and the parameter is not overwritten with a value rounded to the slider's steps.
  m_shown[id] = g->GetIntValue();
}

// Writes the slider's real value into the parameter set, then updates the bars, pictures and
// graphs that depend on it.
void CProcDialog::StoreSlider(UINT id) {
  CSliderGroup* g = GetSlider(id);
  if (!g || !m_pDoc) return;
  CKadelRulPrmSet& set = m_pDoc->Params();
  CKadelRulPrmVelo& ve = set.velocity;
  const double v = g->GetRealValue();
  // Does nothing for a slider without a graph. The curves read the sliders, so a redraw is enough
  // and no value is passed.
  auto graph = [&] {
    if (CKadelGraphPanel* p = GetGraph(GraphOf(id))) p->Redraw();
  };
  switch (id) {
    case 2060:
      ve.stressDepth = v;
      // The bars are filled after the depth is stored, so that GetBeatStress can take it into
      // account. Eight bars repeat four beats: bar 2092 gives 5 % 4 = 1, the same beat as bar
      // 2088.
      for (UINT bar = 2087; bar <= 2094; ++bar)
        if (CKadelLevelBar* b = GetLevelBar(bar)) b->SetValue(ve.GetBeatStress(static_cast<int>(bar - 2087) % 4));
      break;
    case 2061: set.groove.m_dGrooveAmount = v; break;
    case 2062:
      set.groove.m_dSwingRate = v * 0.01;
      // The picture takes whole percent, unlike the set, which has just received the fraction.
      if (m_pSwing) m_pSwing->SetValue(Cut32(v));
      break;
    case 2110: set.vibrato.m_dPageAmp = v; graph(); break;
    // The same division as in RefreshSlider, with 100 in place of a division by zero.
    case 2111: set.vibrato.m_dPageTime = v != 0.0 ? 20000.0 / v : 100.0; graph(); break;
    case 2112: set.vibrato.m_dPageRandom = v; graph(); break;
    case 2160:
      // Stored as a whole number, so 12.7 on the slider becomes 12 in the set and on the bar.
      ve.harmoTopAmount = Cut8(v);
      if (CKadelLevelBar* b = GetLevelBar(2163)) b->SetValue(ve.harmoTopAmount);
      break;
    case 2161:
      ve.harmonyDepth = v;
      // The melody value keeps its fraction in the set; only the bar gets the cut number.
      if (CKadelLevelBar* b = GetLevelBar(2164)) b->SetValue(Cut32(v));
      break;
    case 2162:
      ve.harmoBaseAmount = Cut8(v);
      if (CKadelLevelBar* b = GetLevelBar(2165)) b->SetValue(ve.harmoBaseAmount);
      break;
    case 2210: ve.creDimDepth = v; graph(); break;
    // The length is kept in whole bars, so any fraction is dropped.
    case 2211: ve.creDimLength = Cut32(v); graph(); break;
    case 2212: ve.creDim2Depth = v; graph(); break;
    case 2213: ve.creDim2Length = Cut32(v); graph(); break;
    case 2214:
    case 2215: {
      (id == 2214 ? ve.creAreaStart : ve.creAreaEnd) = Cut8(v);
      graph();
      // The area's lowest velocity follows the lower of its two ends.
      CSliderGroup* start = GetSlider(2214);
      CSliderGroup* end = GetSlider(2215);
      // If one of the sliders does not exist, the value just stored takes its place, so the
      // minimum never reads a null pointer.
      const double m = std::min(start ? start->GetRealValue() : v, end ? end->GetRealValue() : v);
      // With a lower end of -20 the minimum becomes 44; at -64 and below it stays at 1. From -4
      // upwards it is not touched and keeps its earlier value.
      if (m < -4) ve.normMin = m > -64 ? Cut16(m + 64) : int16_t{1};
      break;
    }
    case 2460: set.stroke.m_PageStrkTime = v; break;
    case 2461: set.stroke.m_PageStrkVeloA = v; break;
    case 2462: set.stroke.m_PageStrkVeloB = v; break;
    case 2463: set.stroke.m_PageLongDurRate = v; break;
    case 2464: set.stroke.m_PageLongStrkRate = v; break;
    case 2510: set.stroke.m_PageMuteRnd = v; break;
    case 2560: set.stroke.m_PageThinVelo = v; break;
    case 2561: set.stroke.m_PageThinRng = v; break;
    default: {
      const int slot = ChokingSlot(id);
      if (slot < 0) return;
      // Several pages share this one array, each slider having its own slot.
      set.choking.pageSetting[slot] = v;
      graph();
    }
  }
}

LRESULT CProcDialog::OnValueChanged(WPARAM wParam, LPARAM) {
  const UINT id = static_cast<UINT>(wParam);
  CSliderGroup* g = GetSlider(id);
  if (!g) return 0;
  auto it = m_shown.find(id);
  // Compares slider steps, not real values, so a message that brings no new step neither writes to
  // the set nor redraws.
  if (it != m_shown.end() && it->second == g->GetIntValue()) return 0;
  m_shown[id] = g->GetIntValue();
  StoreSlider(id);
  return 0;
}

// Copies the switch's state into its parameter. There is no m_shown test as with sliders, because
// writing the same state again changes nothing.
LRESULT CProcDialog::OnSwitchChanged(WPARAM wParam, LPARAM) {
  const UINT id = static_cast<UINT>(wParam);
  CKadelSwitch* sw = GetSwitch(id);
  if (!sw || !m_pDoc) return 0;
  CKadelRulPrmSet& set = m_pDoc->Params();
  const int32_t on = sw->GetState();
  switch (id) {
    case kTempoSwitch2: set.tempo.m_RitSw = on; break;
    case 2050: set.velocity.stressPageOn = on; break;
    case 2051: set.groove.m_bGrooveOn = on; break;
    case 2052: set.groove.m_bSwingOn = on; break;
    case 2100: set.vibrato.m_bVibrato = on; break;
    case 2150: set.velocity.harmonyPageOn = on; break;
    case 2200: set.velocity.creDimPageOn = on; break;
    case 2201: set.velocity.creDim2PageOn = on; break;
    case 2202: set.velocity.creAreaPageOn = on; break;
    case 2450: set.stroke.m_PageStrokeSw = on; break;
    case 2500: set.stroke.m_PageMuteSw = on; break;
    case 2550: set.stroke.m_PageThinSw = on; break;
    default: break;
  }
  return 0;
}

LRESULT CProcDialog::OnNoteValueChanged(WPARAM wParam, LPARAM) {
  const UINT id = static_cast<UINT>(wParam);
  CKadelNoteSelector* sel = GetSelector(id);
  if (!sel || !m_pDoc) return 0;
  const int index = sel->GetCurSel();
  auto it = m_shown.find(id);
  // A repeated selection ends here. This also stops the exchange between the two Time Shift
  // selectors below.
  if (it != m_shown.end() && it->second == index) return 0;
  m_shown[id] = index;
  CKadelRulPrmSet& set = m_pDoc->Params();
  switch (id) {
    case kBeatSelector: SetBeatNote(NoteKindTicks(3, index)); break;
    case 2095: set.groove.m_dGrooveNote = NoteKindTicks(3, index); break;
    case 2230:
    case 2231: {
      // Both selectors stand for this single parameter, so the other one is brought to the same
      // entry.
      set.velocity.periodShift = NoteKindTicks(4, index);
      CKadelNoteSelector* other = GetSelector(id == 2230 ? 2231 : 2230);
      if (other && other->GetCurSel() != index) {
        // Noted before SetCurSel, so that if the other selector reports the change, its handler
        // finds the index already known and returns.
        m_shown[id == 2230 ? 2231 : 2230] = index;
        other->SetCurSel(index);
      }
      break;
    }
    case 2490:
      // Kept as a ratio to the beat note: 120 ticks against a beat of 480 gives 0.25.
      // RefreshValues multiplies by the beat again to find the entry. A beat of 0 gives the ratio
      // 0 instead of a division by zero.
      set.stroke.m_GrpTimeRate = GetBeatNote() ? static_cast<double>(NoteKindTicks(1, index)) / GetBeatNote() : 0.0;
      break;
    case 2540:
      set.stroke.m_PageMuteTimeUnit = NoteKindTicks(2, index);
      // The new unit may change the number of cells, so the pattern is set up again from the
      // stored rhythm.
      ShowMutePattern();
      break;
    default: break;
  }
  return 0;
}

void CProcDialog::ShowMutePattern() {
  if (!m_pDoc) return;
  CKadelRulPrmStroke& st = m_pDoc->Params().stroke;
  // The selector's entry sets the division, so callers must have updated the selector first. If
  // there is none, the division into 24 applies.
  CKadelNoteSelector* sel = GetSelector(2540);
  // Odd entries (120, 240, 480, 960, 1920) divide a measure into 16 cells, even ones into 24.
  const int mode = sel && sel->GetCurSel() % 2 == 1 ? 1 : 0;
  if (!m_pPattern) return;
  // While the pattern is not offered, the editor keeps its mode and its limits; the cells below
  // are filled in either case.
  if (m_patternShown) {
    m_pPattern->SetMode(mode);
    m_pPattern->SetStart(st.m_MutePatStart);
    // The set keeps the last cell itself and the editor the position after it: a stored 15 becomes
    // 16 here, and OnPatternEnd takes the 1 off again.
    m_pPattern->SetEnd(st.m_MutePatEnd + 1);
  }
  // Asks the editor and not the local mode, which was not applied if the block above was skipped.
  const int cells = m_pPattern->GetMode() == 0 ? 24 : 16;
  for (int i = 0; i < cells; ++i) m_pPattern->SetCell(i, st.GetMuteRhythmPos(static_cast<uint32_t>(i)));
}

LRESULT CProcDialog::OnPatternCell(WPARAM cell, LPARAM) {
  // Cells are numbered 0 to 23, the larger of the two divisions. WPARAM is unsigned, so one upper
  // limit is enough.
  if (!m_pPattern || !m_pDoc || cell > 23) return 0;
  const int state = m_pPattern->GetCell(static_cast<int>(cell));
  // State 2 is stored as 0; the other states are stored as they are.
  m_pDoc->Params().stroke.SetMuteRhythmPos(static_cast<uint32_t>(cell), static_cast<uint8_t>(state == 2 ? 0 : state));
  return 0;
}

LRESULT CProcDialog::OnPatternStart(WPARAM, LPARAM) {
  if (m_pPattern && m_pDoc) m_pDoc->Params().stroke.m_MutePatStart = static_cast<uint8_t>(m_pPattern->GetStart());
  return 0;
}

LRESULT CProcDialog::OnPatternEnd(WPARAM, LPARAM) {
  // The editor's end lies one past the last cell, the stored one on it.
  if (m_pPattern && m_pDoc) m_pDoc->Params().stroke.m_MutePatEnd = static_cast<uint8_t>(m_pPattern->GetEnd() - 1);
  return 0;
}

// Brings the controls of the pages in use in line with the parameter set, for instance after the
// set was changed elsewhere. It shows and hides nothing; that is left to ShowPage.
void CProcDialog::RefreshValues() {
  if (!m_pDoc) return;
  CKadelRulPrmSet& set = m_pDoc->Params();
  CKadelRulPrmVelo& ve = set.velocity;
  if (m_pTempoSwitch) {
    m_pTempoSwitch->SetState(set.tempo.m_RitSw);
    m_pTempoSwitch->Invalidate(FALSE);
  }
  // Selects the entry for a number of ticks and remembers it, so that OnNoteValueChanged ignores a
  // report of it. Ticks that match no entry leave the selector as it was.
  auto select = [&](UINT id, int kind, int ticks) {
    CKadelNoteSelector* sel = GetSelector(id);
    const int index = NoteKindIndex(kind, ticks);
    if (!sel || index < 0) return;
    sel->SetCurSel(index);
    m_shown[id] = index;
  };
  select(kBeatSelector, 3, GetBeatNote());
  auto setSwitch = [&](UINT id, int32_t on) {
    if (CKadelSwitch* sw = GetSwitch(id)) {
      sw->SetState(on);
      sw->Invalidate(FALSE);
    }
  };
  // Has to come before the loop, because ShowMutePattern reads the flag on the stroke mute page.
  m_patternShown = set.stroke.m_CutMute3Sw;
  for (int page = 0; page < kPageKinds; ++page) {
    if (m_pageTab[page] <= 0) continue;
    // Sliders are refreshed from the table for any page, so the cases below deal only with the
    // other kinds.
    for (const PageCtrl& c : kCtrls)
      if (c.page == page && c.kind == kSlider) RefreshSlider(c.id);
    switch (page) {
      case kPageGroove:
        setSwitch(2050, ve.stressPageOn);
        setSwitch(2051, set.groove.m_bGrooveOn);
        setSwitch(2052, set.groove.m_bSwingOn);
        select(2095, 3, Cut32(set.groove.m_dGrooveNote));
        if (m_pSwing) m_pSwing->SetValue(Cut32(set.groove.m_dSwingRate * 100.0));
        for (UINT bar = 2087; bar <= 2094; ++bar)
          if (CKadelLevelBar* b = GetLevelBar(bar)) b->SetValue(ve.GetBeatStress(static_cast<int>(bar - 2087) % 4));
        break;
      case kPageVibrato: setSwitch(2100, set.vibrato.m_bVibrato); break;
      case kPageHarmony:
        setSwitch(2150, ve.harmonyPageOn);
        if (CKadelLevelBar* b = GetLevelBar(2163)) b->SetValue(ve.harmoTopAmount);
        if (CKadelLevelBar* b = GetLevelBar(2164)) b->SetValue(Cut32(ve.harmonyDepth));
        if (CKadelLevelBar* b = GetLevelBar(2165)) b->SetValue(ve.harmoBaseAmount);
        break;
      case kPageCresc:
        setSwitch(2200, ve.creDimPageOn);
        setSwitch(2201, ve.creDim2PageOn);
        setSwitch(2202, ve.creAreaPageOn);
        // Two selectors show one parameter, so both are set from it.
        select(2230, 4, ve.periodShift);
        select(2231, 4, ve.periodShift);
        break;
      case kPageStroke:
        setSwitch(2450, set.stroke.m_PageStrokeSw);
        // Turns the stored ratio back into ticks: 0.25 with a beat of 480 looks for 120.
        select(2490, 1, Cut32(set.stroke.m_GrpTimeRate * GetBeatNote()));
        break;
      case kPageStrokeMute:
        setSwitch(2500, set.stroke.m_PageMuteSw);
        select(2540, 2, Cut32(set.stroke.m_PageMuteTimeUnit));
        // Comes after the selector is set, since its entry decides between 16 and 24 cells.
        ShowMutePattern();
        break;
      case kPageStrokeThinOut: setSwitch(2550, set.stroke.m_PageThinSw); break;
      default: break;
    }
  }
  // Last, because the curves are worked out from the sliders and would otherwise show the old
  // values.
  for (auto& [id, graph] : m_graphs) graph->Redraw();
  Invalidate(TRUE);
}

}  // namespace zep::kadel::ui
