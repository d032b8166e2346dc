/*
 * Runs the arranger's form: the canvas, the characteristic and style lists, the scroll bar and the
 * zoom and run buttons. OnInitialUpdate builds them once and creates the engine; afterwards
 * commands enter through OnCommandRange, song notices through OnUpdate and play positions through
 * OnPlayMessage, and much of their work is passed to m_canvas. Run lets the engine work in a modal
 * dialog, then places blocks and chords; FinishRun follows by timer once the editor's queued
 * changes are back. The five bytes of m_settings steer the run, and m_info carries two of them to
 * the engine.
 */
#include "plugins/arrange/ui/ArrangeView.h"

#include <algorithm>
#include <cstring>

#include "framework/doc/ViewHints.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DialogMessage.h"
#include "platform/afx/ui/FrameWnd.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangePaths.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "platform/win32/File.h"
#include "plugins/arrange/ui/CreateStyleDlg.h"
#include "plugins/arrange/ui/StyleBlkColorDlg.h"
#include "plugins/arrange/ui/StyleSetupDlg.h"
#include "plugins/arrange/ui/RunDialog.h"
#include "plugins/arrange/ui/RunPlacement.h"
#include "plugins/arrange/ui/SelectBlockDlg.h"
#include "plugins/arrange/ui/ArrangeFrm.h"
#include "plugins/arrange/ui/SetupDialog.h"
#include "plugins/arrange/ui/UiIds.h"
#include "plugins/partblend/controls/ParamNameList.h"

using namespace arrange;

namespace {

constexpr char kSetupSection[] = "StyleWeaver Setup";
constexpr char kEditorSection[] = "Editor";
// A COLORREF holds blue, green and red from the high byte down: 0x8484FF is red 255, green 132,
// blue 132.
constexpr COLORREF kDefaultColours[6] = {0x797979, 0x004200, 0x8484FF, 0x797979, 0x8484FF, 0x8484FF};
// Canvas distance moved by one scroll bar unit, for each zoom index from 0 to 5.
constexpr int kSteps[6] = {30, 40, 60, 80, 100, 120};
// The canvas's place on the form; its right edge follows the window.
constexpr int kCanvasLeft = 94, kCanvasTop = 60, kCanvasRight = 634, kCanvasBottom = 320;

}  // namespace

// The map below takes commands by ranges of ids, so the ids within a range must stay consecutive.
// A command outside them needs an entry in the map as well as its case in OnCommandRange.
IMPLEMENT_DYNCREATE(CArrangeView, CFormView)

BEGIN_MESSAGE_MAP(CArrangeView, CFormView)
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(WM_ARRANGE_PLAY, &CArrangeView::OnPlayMessage)
  ON_MESSAGE(WM_CANVAS_SCROLL, &CArrangeView::OnCanvasScroll)
  ON_MESSAGE(WM_COMBO_FACE, &CArrangeView::OnFaceMessage)
  ON_MESSAGE(WM_RUN_FINISH, &CArrangeView::OnFinishMessage)
  ON_WM_TIMER()
  ON_CONTROL(CBN_CLOSEUP, IDC_CHARACTERISTICS, &CArrangeView::OnCharacteristicsCloseUp)
  ON_CONTROL(CBN_SELENDOK, IDC_CHARACTERISTICS, &CArrangeView::OnCharacteristicChosen)
  ON_CONTROL(CBN_SELENDCANCEL, IDC_CHARACTERISTICS, &CArrangeView::OnCharacteristicsCancelled)
  ON_CONTROL(CBN_CLOSEUP, IDC_STYLES, &CArrangeView::OnStylesCloseUp)
  ON_COMMAND_RANGE(IDC_ZOOM_IN_BUTTON, IDC_ZOOM_OUT_BUTTON, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(IDC_RUN_BUTTON, IDC_RUN_BUTTON, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(ID_RUN, ID_RUN, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(ID_SETUP, ID_SETUP, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(ID_ADD_SELECTED, ID_ADD_SELECTED, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(ID_MELODY_SETUP, ID_MELODY_SETUP, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_ADD_SELECTED, ID_ADD_SELECTED, &CArrangeView::OnUpdateCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SETUP, ID_SETUP, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_TOOL_ARROW, ID_ZOOM_OUT, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_ARROW, ID_ZOOM_OUT, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_SCROLL_OFF, ID_PLAY_SCROLL_OFF, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SCROLL_OFF, ID_PLAY_SCROLL_OFF, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_LINK, ID_SCROLL_LOCK, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_LINK, ID_SCROLL_LOCK, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_SELECT_ALL, ID_SELECT_ALL, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(ID_COPY, ID_CUT, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_COPY, ID_CUT, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_PASTE, ID_PASTE, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PASTE, ID_PASTE, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_REPEAT_BLOCK, ID_REPEAT_BLOCK, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(ID_PLAYBACK_SETUP, ID_COLOR_SETUP, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_REPEAT_BLOCK, ID_REPEAT_BLOCK, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_DELETE, ID_DELETE, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DELETE, ID_DELETE, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_LINE_UP, ID_LINE_UP, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_LINE_UP, ID_LINE_UP, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_EXPAND, ID_EXPAND, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(ID_INSERT_CHORD, ID_CREATE_BLOCK, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INSERT_CHORD, ID_CREATE_BLOCK, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_BLOCK_PROPERTIES, ID_BLOCK_PROPERTIES, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_BLOCK_PROPERTIES, ID_BLOCK_PROPERTIES, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_CHORD_PROPERTIES, ID_CHORD_PROPERTIES, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CHORD_PROPERTIES, ID_CHORD_PROPERTIES, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_REPLACE_STYLE, ID_REPLACE_SECTION_FIRST + 31, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_REPLACE_STYLE, ID_REPLACE_STYLE, &CArrangeView::OnUpdateCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EXPAND, ID_EXPAND, &CArrangeView::OnUpdateCommandRange)
  ON_COMMAND_RANGE(ID_UNDO, ID_REDO, &CArrangeView::OnCommandRange)
  ON_COMMAND_RANGE(ID_CHARACTERISTIC_FIRST, ID_CHARACTERISTIC_FIRST + kCharacteristics - 1, &CArrangeView::OnCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CHARACTERISTIC_FIRST, ID_CHARACTERISTIC_FIRST + kCharacteristics - 1,
                             &CArrangeView::OnUpdateCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_UNDO, ID_REDO, &CArrangeView::OnUpdateCommandRange)
END_MESSAGE_MAP()

CArrangeView::CArrangeView() : CFormView(IDD_FORM) {
  if (CWinApp* app = AfxGetApp()) {
    m_link = app->GetProfileInt(kSetupSection, "Link", 0) != 0;
    m_scrollLock = app->GetProfileInt(kSetupSection, "Scroll Lock", 0) != 0;
    // A stored scroll mode of 0 switches the lock on, whatever "Scroll Lock" says; a missing entry
    // counts as 2.
    if (app->GetProfileInt(kSetupSection, "Scroll Mode", 2) == 0) m_scrollLock = TRUE;
  }
}

CArrangeView::~CArrangeView() {
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(kSetupSection, "Link", m_link ? 1 : 0);
    app->WriteProfileInt(kSetupSection, "Scroll Lock", m_scrollLock ? 1 : 0);
    // Saved only after a full set-up: a view that merely measured the page never loaded these
    // bytes and would overwrite the stored ones. The key's spelling must match the one in
    // OnInitialUpdate, or saved settings are no longer found.
    if (m_initialised) app->WriteProfileBinary(kEditorSection, "Prefarence", m_settings, 5);
  }
  // The engine was given the address of m_info, so it goes before the members do.
  m_engine.reset();
}

CArrangeDoc* CArrangeView::GetArrangeDoc() const { return dynamic_cast<CArrangeDoc*>(m_pDocument); }

// Null when the view has no arranger document; callers test for it before they touch the song.
CEditor* CArrangeView::GetEditor() const {
  CArrangeDoc* doc = GetArrangeDoc();
  return doc ? doc->GetEditor() : nullptr;
}

void CArrangeView::DoDataExchange(CDataExchange* dx) {
  CFormView::DoDataExchange(dx);
  // Binds the controls to their members. OnInitialUpdate creates the scroll bar and the two lists
  // only if they have no window by then.
  DDX_Control(dx, IDC_CANVAS, m_canvas);
  DDX_Control(dx, IDC_CHARACTERISTICS, m_characteristics);
  DDX_Control(dx, IDC_STYLES, m_styles);
  DDX_Control(dx, IDC_CHARACTERISTICS_FACE, m_characteristicFace);
  DDX_Control(dx, IDC_STYLE_FACE, m_styleFace);
  DDX_Control(dx, IDC_RUN_BUTTON, m_runButton);
  DDX_Control(dx, IDC_SCROLL, m_scrollBar);
  DDX_Control(dx, IDC_ZOOM_IN_BUTTON, m_zoomIn);
  DDX_Control(dx, IDC_ZOOM_OUT_BUTTON, m_zoomOut);
}

void CArrangeView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  // The lists show only in their faces' places while they are open.
  for (CComboBox* list : {&m_characteristics, &m_styles})
    if (list->GetSafeHwnd()) list->ShowWindow(SW_HIDE);
  CWaitCursor wait;
  BITMAP info{};
  if (m_form.GetSafeHandle() || m_form.LoadBitmap(IDB_FORM)) {
    m_form.GetBitmap(&info);
    m_formWidth = info.bmWidth;
    // The bar along the bottom adds to the height: a bitmap 400 high and a bar of 17 make a form
    // of 417.
    m_formHeight = info.bmHeight + ::GetSystemMetrics(SM_CYHSCROLL);
  }
  if (!m_strip.GetSafeHandle()) m_strip.LoadBitmap(IDB_FORM_STRIP);
  m_scrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  m_zoomWidth = std::max(16, ::GetSystemMetrics(SM_CXVSCROLL));
  // A frame that only measures the page needs the form's size and nothing of the song.
  if (FrameMeasuring()) {
    SetScrollSizes(MM_TEXT, CSize(m_formWidth, m_formHeight));
    return;
  }
  CEditor* editor = GetEditor();
  // Everything after this line happens once. If the canvas cannot be made, m_initialised stays
  // FALSE and m_engine null, and OnUpdate and the run command then do nothing.
  if (!editor || m_initialised) return;
  // The form's controls come from its template; they take their places here.
  if (!m_canvas.CreateCanvas(this, CRect(kCanvasLeft, kCanvasTop, kCanvasRight, kCanvasBottom), IDC_CANVAS)) return;
  if (!m_scrollBar.GetSafeHwnd()) m_scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 10, 10), this, IDC_SCROLL);
  m_zoomIn.CreateButton(this, CRect(0, 0, 16, 16), IDC_ZOOM_IN_BUTTON, IDB_ZOOM_IN, TRUE);
  m_zoomOut.CreateButton(this, CRect(0, 0, 16, 16), IDC_ZOOM_OUT_BUTTON, IDB_ZOOM_OUT, TRUE);
  m_runButton.SetLook(arrange::CRepeatButton::kFlatLook);
  m_runButton.CreateButton(this, CRect(4, 15, 114, 56), IDC_RUN_BUTTON, IDB_RUN_BUTTON, FALSE);
  // The form never scrolls sideways; it scrolls down when the window is lower than it.
  SetScrollSizes(MM_TEXT, CSize(20, m_formHeight));
  // Both lists must exist before FillStyleLists ends, because it gives the two of them their font.
  CreateCharacteristics();
  FillStyleLists();
  m_initialised = TRUE;
  editor->CreateStyleTracks();
  editor->Stop();
  // The canvas asks the view to scroll, so that the bar and the canvas move together in ScrollTo.
  m_canvas.SetScrollRequest([this](int x) { ScrollTo(x); });
  m_canvas.SetViewState(m_scrollLock, m_playing);
  m_canvas.AttachEditor(editor);
  UpdateScrollRange(FALSE, 0);
  Layout();
  // Remembered settings: a value of another length keeps the defaults.
  if (CWinApp* app = AfxGetApp()) {
    BYTE* data = nullptr;
    UINT bytes = 0;
    if (app->GetProfileBinary(kEditorSection, "Prefarence", &data, &bytes) && bytes == 5) std::memcpy(m_settings, data, 5);
    // The buffer is the caller's to free, also when its length was wrong; after a failed read data
    // is null and delete does nothing.
    delete[] data;
    for (int i = 0; i < 6; ++i) {
      m_canvas.SetSectionColour(i, kDefaultColours[i]);
      CString key;
      key.Format("StyleBlk%d", i + 1);
      // Reset for each key, or a failed read would free the previous buffer a second time.
      data = nullptr;
      bytes = 0;
      if (app->GetProfileBinary(kEditorSection, key, &data, &bytes) && bytes == 4)
        m_canvas.SetSectionColour(i, RGB(data[0], data[1], data[2]));
      delete[] data;
    }
  }
  // The values go by position, so their order must follow the fields of the structure.
  m_info = {m_settings[2], 0, m_settings[1], 0, 0, 0, 0, 2};
  // The engine gets m_info by address: Run changes the fields in place and passes nothing again.
  m_engine = std::make_unique<CSwEngine>(editor, &m_info);
  // The first key region that includes the measure gives the text, both its end measures counted;
  // the text stays empty where no region does.
  m_canvas.SetKeyTextSource([this](int measure) {
    CString text;
    if (m_engine)
      for (const SwKeyRegion& k : m_engine->KeyRegions())
        if (k.startMeasure <= measure && measure <= k.endMeasure) {
          text.Format("%s %s", static_cast<const char*>(k.Tonic()), static_cast<const char*>(k.Mode()));
          break;
        }
    return text;
  });
  CArrangeDoc* doc = GetArrangeDoc();
  CDocReadGuard read(doc);
  if (read.IsOpen()) {
    // The melody blocks: every selected block of every MIDI track.
    CopySelection();
    // Following the conductor's key needs a key signature before the melody.
    if (m_info.keyFromConductor == 1 && !editor->HasKeySigBefore(MelodyStart())) m_info.keyFromConductor = 0;
    ScrollTo(m_canvas.TimeToX(editor->GetCurPos()));
    ShowRangeStyle();
  }
  RefreshZoomButtons();
}

// Paints the background in a memory bitmap and copies it in one go, which avoids flicker. The
// canvas paints itself, so its rectangle is cut out of the target first.
void CArrangeView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (m_canvas.GetSafeHwnd()) {
    CRect canvas;
    m_canvas.GetWindowRect(&canvas);
    ScreenToClient(&canvas);
    dc->ExcludeClipRect(&canvas);
  }
  // At least the size of the form, so that the form bitmap fits even when the window is smaller.
  const int w = std::max<int>(client.Width(), m_formWidth), h = std::max<int>(client.Height(), m_formHeight);
  CDC mem;
  CBitmap target;
  if (!mem.CreateCompatibleDC(dc) || !target.CreateCompatibleBitmap(dc, w, h)) return;
  CBitmap* old = mem.SelectObject(&target);
  mem.FillSolidRect(0, 0, w, h, 0x826969);
  BITMAP info{};
  if (m_form.GetSafeHandle()) {
    m_form.GetBitmap(&info);
    CDC source;
    source.CreateCompatibleDC(dc);
    CBitmap* was = source.SelectObject(&m_form);
    mem.BitBlt(0, 0, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
    // A window wider than the form by more than 5 pixels gets the strip stretched over the rest of
    // the top 60 rows, the part above the canvas.
    if (w > info.bmWidth + 5 && m_strip.GetSafeHandle()) {
      BITMAP strip{};
      m_strip.GetBitmap(&strip);
      source.SelectObject(&m_strip);
      mem.StretchBlt(info.bmWidth, 0, w - info.bmWidth, 60, &source, 0, 0, strip.bmWidth, strip.bmHeight, SRCCOPY);
    }
    // The bitmap must leave the device context before that is destroyed: a bitmap can be selected
    // into only one context at a time.
    source.SelectObject(was);
  }
  // The band of the scroll bar and zoom buttons is left out of the copy.
  const int bottom = m_scrollBar.GetSafeHwnd() ? client.bottom - m_scrollHeight : client.bottom;
  dc->BitBlt(0, 0, client.Width(), bottom, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

void CArrangeView::OnSize(UINT type, int cx, int cy) {
  CFormView::OnSize(type, cx, cy);
  // While measuring, the scroll size set in OnInitialUpdate has to stay the full form, not the 20
  // pixel width used below.
  if (FrameMeasuring()) return;
  if (m_initialised) SetScrollSizes(MM_TEXT, CSize(20, m_formHeight));
  Layout();
}

BOOL CArrangeView::FrameMeasuring() const {
  const auto* frame = dynamic_cast<const CArrangeFrm*>(GetParentFrame());
  return frame && frame->IsMeasuring();
}

void CArrangeView::FitFrameToForm() {
  CFrameWnd* frame = GetParentFrame();
  if (!frame) return;
  CRect outer, client;
  frame->GetWindowRect(&outer);
  GetClientRect(&client);
  // The borders keep their size: with a frame 400 wide, a client area of 384 and a form of 640,
  // the new width is 400 + 640 - 384 = 656.
  frame->SetWindowPos(nullptr, 0, 0, outer.Width() + m_formWidth - client.Width(),
                      outer.Height() + m_formHeight - client.Height(),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  frame->RecalcLayout();
}

void CArrangeView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The bar along the bottom and its buttons stay where they are while the form moves under them.
  CWnd* bottom[] = {&m_zoomIn, &m_zoomOut, &m_scrollBar};
  for (CWnd* w : bottom)
    if (w->GetSafeHwnd()) w->ShowWindow(SW_HIDE);
  CFormView::OnVScroll(code, pos, bar);
  // Scrolling moves the child windows along with the form; Layout returns these three to the
  // bottom edge before they are shown again.
  Layout();
  for (CWnd* w : bottom)
    if (w->GetSafeHwnd()) w->ShowWindow(SW_SHOW);
  if (m_canvas.GetSafeHwnd()) m_canvas.Invalidate(FALSE);
}

// Called on each resize and vertical scroll, and harmless before the canvas and the bar have
// windows. The canvas keeps its current top left corner, which scrolling may have moved; only its
// right and bottom edges are set.
void CArrangeView::Layout() {
  if (!m_canvas.GetSafeHwnd() || !m_scrollBar.GetSafeHwnd()) return;
  CRect r;
  GetClientRect(&r);
  r.DeflateRect(::GetSystemMetrics(SM_CXEDGE), 0, ::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE));
  // Room for the two zoom buttons at the right; in a very narrow window the bar shrinks to nothing
  // instead of getting a negative width.
  const int barRight = std::max<int>(r.left, r.right - 2 * m_zoomWidth);
  const int top = r.bottom - m_scrollHeight;
  m_scrollBar.MoveWindow(r.left, top, barRight - r.left, m_scrollHeight);
  m_zoomOut.MoveWindow(barRight, top, m_zoomWidth, m_scrollHeight);
  m_zoomIn.MoveWindow(barRight + m_zoomWidth, top, m_zoomWidth, m_scrollHeight);
  CRect canvas;
  m_canvas.GetWindowRect(&canvas);
  ScreenToClient(&canvas);
  canvas.right = std::max<int>(canvas.left + 10, barRight + 2 * m_zoomWidth);
  // The canvas ends at the scroll bar but is never higher than 260 nor lower than 10: from a top
  // of 60, a bar at 300 gives the bottom 300, a bar at 500 gives 320.
  canvas.bottom = std::min<int>(canvas.top + (kCanvasBottom - kCanvasTop), std::max<int>(canvas.top + 10, top));
  m_canvas.MoveWindow(&canvas);
}

// ---------------------------------------------------------------- scrolling

int CArrangeView::ScrollStep() const { return kSteps[std::clamp<int>(m_canvas.GetZoom(), 0, 5)]; }

// The canvas goes to exactly x while the bar shows the whole unit below it. With a step of 60, x =
// 6000 is position 100 and needs a range of 160.
void CArrangeView::ScrollTo(int x) {
  const int step = ScrollStep();
  if (m_scrollBar.GetSafeHwnd()) {
    int lo = 0, hi = 0;
    m_scrollBar.GetScrollRange(&lo, &hi);
    const int needed = std::min(32767, step + x / step);
    // The range only grows here; UpdateScrollRange is what shrinks it again.
    if (hi < needed) m_scrollBar.SetScrollRange(0, needed);
    m_scrollBar.SetScrollPos(x / step);
  }
  m_canvas.SetScroll(x);
}

// Takes the range from the last measure, plus spare units beyond it. It has to be called after a
// change of the zoom or the measures, since both alter what a unit stands for or how many there
// are.
void CArrangeView::UpdateScrollRange(BOOL set, int64_t time) {
  const int step = ScrollStep();
  const int last = m_canvas.MeasPosToX(m_canvas.GetMeasureCount(), 1, 0);
  if (m_scrollBar.GetSafeHwnd()) m_scrollBar.SetScrollRange(0, std::min(32767, step + last / step));
  if (set) {
    const int x = m_canvas.TimeToX(time);
    if (m_scrollBar.GetSafeHwnd()) m_scrollBar.SetScrollPos(x / step);
    // Rounds down to a whole unit so that bar and canvas agree: x = 250 with a step of 60 becomes
    // 240.
    m_canvas.SetScroll(x / step * step);
  }
}

void CArrangeView::SetScrollPosition(int position) {
  if (!m_scrollBar.GetSafeHwnd()) return;
  int lo = 0, hi = 0;
  m_scrollBar.GetScrollRange(&lo, &hi);
  position = std::max(lo, position);
  // A position past the end extends the range, so stepping right can go on beyond the last
  // measure.
  if (position > hi) m_scrollBar.SetScrollRange(lo, position);
  if (position == m_scrollBar.GetScrollPos()) return;
  m_scrollBar.SetScrollPos(position);
  m_canvas.SetScroll(position * ScrollStep());
}

// The result tells whether anything moved; at the left end a step to the left gives FALSE.
BOOL CArrangeView::ScrollByUnits(int units) {
  if (!m_scrollBar.GetSafeHwnd()) return FALSE;
  const int before = m_scrollBar.GetScrollPos();
  SetScrollPosition(before + units);
  return m_scrollBar.GetScrollPos() != before;
}

void CArrangeView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (bar && bar != &m_scrollBar && bar->GetSafeHwnd() != m_scrollBar.GetSafeHwnd()) return;
  // The number of units shrinks as the step grows, and never falls below one: a zoom factor of 1
  // with a step of 30 gives 2 units.
  const int units = std::max(1, static_cast<int>(m_canvas.GetZoomFactor() * 60 / ScrollStep()));
  const int now = m_scrollBar.GetScrollPos();
  switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT: SetScrollPosition(now - units); break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT: SetScrollPosition(now + units); break;
    // Unlike the arrows, the thumb is held within the range, so dragging cannot extend it. The
    // final thumb position needs no case because tracking has already moved the canvas.
    case SB_THUMBTRACK: {
      int lo = 0, hi = 0;
      m_scrollBar.GetScrollRange(&lo, &hi);
      SetScrollPosition(std::min(static_cast<int>(pos), hi));
      break;
    }
    default: break;
  }
}

LRESULT CArrangeView::OnCanvasScroll(WPARAM wParam, LPARAM) {
  const int units = std::max(1, static_cast<int>(m_canvas.GetZoomFactor() * 40 / ScrollStep()));
  // A wParam of 1 scrolls left, any other value right. The sender learns from the result whether
  // the canvas moved.
  return ScrollByUnits(wParam == 1 ? -units : units) ? 1 : 0;
}

void CArrangeView::OnMouseMove(UINT flags, CPoint point) {
  // The pointer is over the bare form, so text left in the status line by a control no longer
  // applies.
  if (CFrameWnd* top = GetTopLevelFrame()) top->SetMessageText("");
  CFormView::OnMouseMove(flags, point);
}

void CArrangeView::OnContextMenu(CWnd*, CPoint point) {
  if (!m_canvas.GetSafeHwnd()) return;
  // Shift+F10 opens the menu from the keyboard; the pointer's place means nothing then, so the
  // canvas's top left corner is used.
  if (::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_F10) < 0) {
    point = CPoint(0, 0);
    m_canvas.ClientToScreen(&point);
    m_canvas.SetKeyboardMenu(TRUE);
  } else {
    CPoint client = point;
    ScreenToClient(&client);
    // The top 60 rows hold the lists and the run button and get no canvas menu.
    if (client.y < 60) return;
  }
  m_canvas.ShowContextMenu(point.x, point.y);
}

void CArrangeView::OnLButtonDblClk(UINT flags, CPoint point) {
  CArrangeDoc* doc = GetArrangeDoc();
  if (doc && m_canvas.GetSafeHwnd()) {
    // Left of the chord lane every chord, left of the style lane every block.
    if (CRect(0, 60, 92, 79).PtInRect(point)) {
      m_canvas.SelectedBlocks().clear();
      m_canvas.SelectAll();
      return;
    }
    if (CRect(0, 276, 92, 319).PtInRect(point)) {
      // The song's event selection can be cleared only inside an edit. If none can be opened, the
      // blocks are still selected below.
      CDocEditGuard edit;
      if (edit.Open(doc, "")) {
        doc->ClearEventSelection();
        doc->EndEdit(TRUE);
      }
      m_canvas.SelectAllBlocks();
      return;
    }
  }
  CFormView::OnLButtonDblClk(flags, point);
}

// ---------------------------------------------------------------- the song

LRESULT CArrangeView::OnPlayMessage(WPARAM wParam, LPARAM lParam) {
  CEditor* editor = GetEditor();
  if (!editor) return 0;
  // A wParam of 0 starts playing, 1 brings a position in lParam and 2 stops, after which the view
  // goes to the editor's current position.
  if (wParam == 0) {
    m_playing = TRUE;
    m_cursorShown = FALSE;
  } else if (wParam == 2) {
    m_playing = FALSE;
    // Told before FollowPosition, which asks the canvas for its scroll mode; the call at the end
    // comes too late for that.
    m_canvas.SetViewState(m_scrollLock, m_playing);
    FollowPosition(editor->GetCurPos());
  } else if (wParam == 1) {
    CArrangeDoc* doc = GetArrangeDoc();
    if (m_playing) {
      FollowPosition(lParam);
    } else {
      // While stopped, a position the document has marked with m_positionSet is not followed. The
      // mark serves once and is cleared here.
      if (!doc->m_positionSet) FollowPosition(lParam);
      m_canvas.Invalidate(FALSE);
      doc->m_positionSet = 0;
    }
  }
  m_canvas.SetViewState(m_scrollLock, m_playing);
  return 0;
}

void CArrangeView::FollowPosition(int64_t t) {
  // A drag the canvas runs keeps the canvas where the drag began.
  if (!m_canvas.GetSafeHwnd() || m_canvas.GetDragMode() != 0 || m_canvas.IsOwnDrag()) return;
  int64_t start = 0, end = 0;
  m_canvas.GetVisibleTimeRange(&start, &end);
  // A visible position only moves the play cursor; scrolling is left for positions outside the
  // window.
  if (start <= t && t <= end) {
    m_canvas.FollowPlayPosition(t);
    m_cursorShown = TRUE;
    return;
  }
  // In mode 0 the view stays put. It repaints to remove the cursor until the position is 500 ticks
  // past the right edge; after that further positions cost no repaint.
  if (m_canvas.GetEffectiveScrollMode() == 0) {
    if (m_cursorShown) {
      m_canvas.Invalidate(FALSE);
      if (t >= end + 500) m_cursorShown = FALSE;
    }
    return;
  }
  ScrollTo(m_canvas.TimeToX(t));
}

void CArrangeView::OnUpdate(CView*, LPARAM, CObject* object) {
  auto* msg = dynamic_cast<CMPmsg*>(object);
  CEditor* editor = GetEditor();
  // Notices that come before the set-up is complete are dropped, since m_engine is its last part
  // to be created.
  if (!msg || !editor || !m_engine) return;
  const tagMPNOTIFY& n = msg->m_record;
  // A port or a part track may have changed: the toolbar's port display reads it again.
  if (auto* frame = dynamic_cast<CArrangeFrm*>(GetParentFrame())) frame->RefreshPortDisplay();
  if (n.kind == MPNOTIFY_SELECT) {
    // Blocks of the canvas and a selection in the song exclude each other: as soon as the song has
    // one, the canvas's is dropped.
    if (!GetArrangeDoc()->IsSelectionEmpty()) m_canvas.SelectedBlocks().clear();
    m_canvas.Invalidate(FALSE);
    return;
  }
  if (n.kind == MPNOTIFY_METER || n.kind == MPNOTIFY_SCORE) {
    // The grid comes first: the scroll range below is computed from the canvas's measures.
    m_canvas.RebuildMeasureGrid();
    m_canvas.RefreshItemGeometry();
    UpdateScrollRange(FALSE, 0);
    m_canvas.Invalidate(FALSE);
    return;
  }
  // The code is a set of bits and the first match wins, so the order of the tests matters: a code
  // with 0x20000 and 0x10 counts as an insertion, not a move.
  if (n.kind == MPNOTIFY_EDIT && n.level == 3) {
    if (n.code & 0x20000) m_canvas.OnChordInserted(n);
    else if (n.code & 0x40000) m_canvas.OnChordDeleted(n);
    else if (n.code & 0x10) m_canvas.OnChordMoved(n);
    else if ((n.code & 0x200002) == 0x200002 || (n.code & 0x80000)) m_canvas.OnChordChanged(n);
    else if (n.code & 0x10000) m_canvas.OnChordStateChanged(n);
    return;
  }
  // Keeps the list of melody blocks in step with the song: a deleted block leaves the list, and a
  // replaced one is exchanged for the pair in n.second.
  if (n.kind == MPNOTIFY_EDIT && n.level == 2) {
    auto& list = editor->GetSelBlockList();
    for (POSITION p = list.GetHeadPosition(); p;) {
      // GetNext has moved p on by the time RemoveAt runs, so the entry's own position is kept.
      const POSITION at = p;
      _SEL_BLOCK_INFO& entry = list.GetNext(p);
      if (entry.track != n.first.track || entry.block != n.first.block) continue;
      if (n.code & 0x40000) list.RemoveAt(at);
      else if (n.code & 0x80000) entry = {n.second.track, n.second.block};
      // Only noted here; the range is worked out once at the MPNOTIFY_UNDO notice, however many
      // blocks the step changed.
      m_blocksChanged = TRUE;
      break;
    }
  }
  if (n.kind == MPNOTIFY_ZOOM) {
    // The program's zoom keys: 0 in, 1 out along the time axis; the vertical steps (2, 3) are
    // not the arranger's.
    if (n.value == 0 || n.value == 1) Zoom(n.value == 0);
    return;
  }
  if (n.kind == MPNOTIFY_UNDO) {
    m_canvas.LowerChordGuard();
    if (m_blocksChanged) {
      m_blocksChanged = FALSE;
      UpdateMelodyRange();
    }
    ShowRangeStyle();
    // The run's last edit has come back (the message handled here has left the queue).
    if (m_canvas.GetRunFlag() && !m_inRun && editor->GetQueuedCount() == 0) RunChangesBack();
    m_canvas.Invalidate(FALSE);
  }
}

// Reached from OnUpdate, or from the end of Run when nothing is queued any more. m_runPending lets
// only one finishing step follow each run.
void CArrangeView::RunChangesBack() {
  m_canvas.SetRunFlag(FALSE);
  if (!m_runPending) return;
  m_runPending = FALSE;
  // The timer fires from the message loop, so FinishRun edits the song after the notice being
  // handled now is done with.
  SetTimer(kFinishTimer, 100, nullptr);
}

void CArrangeView::OnTimer(UINT_PTR id) {
  if (id != kFinishTimer) return CFormView::OnTimer(id);
  // A window timer repeats until it is killed; stopping it first keeps FinishRun from being
  // entered again.
  KillTimer(kFinishTimer);
  FinishRun();
}

void CArrangeView::FinishRun() {
  CEditor* editor = GetEditor();
  // m_runStyle is filled only when Run placed style blocks, so a run that kept the existing ones
  // gets no intro or ending.
  if (editor && !m_runStyle.IsEmpty()) {
    arrange::CStyleFile style;
    if (style.Read(m_runStyle, editor->GetTimeBase())) {
      arrange::CRunPlacement placement(editor, &m_canvas);
          placement.AddIntroAndEnding(m_runFirstScene, m_runStart, m_runEnd, m_settings[3], m_settings[4]);
    }
  }
  m_runStyle.Empty();
  // Ends the redraw stop that Run began. Every run that is not stopped depends on reaching this
  // line.
  m_canvas.SetRedraw(TRUE);
  if (editor) FollowPosition(editor->GetCurPos());
  m_canvas.Invalidate(FALSE);
}

// ---------------------------------------------------------------- auto-arrangement

void CArrangeView::CopySelection() {
  CArrangeDoc* doc = GetArrangeDoc();
  CEditor* editor = GetEditor();
  CDocReadGuard read(doc);
  if (!editor || !read.IsOpen()) return;
  // Emptied only once the song can be read, so a failed read leaves the earlier melody blocks in
  // place.
  editor->GetSelBlockList().RemoveAll();
  _MPTRACKINFO t{};
  POSITION track = nullptr, nextTrack = nullptr;
  if (!doc->GetFirstTrack(&track, &t, &nextTrack, 2)) return;
  while (track) {
    FreeTrackRecord(&t);
    _MPBLOCKINFO b{};
    POSITION block = nullptr, nextBlock = nullptr;
    if (doc->GetFirstBlock(track, &block, &b, &nextBlock, 0x80000002)) {
      while (block) {
        FreeBlockRecord(&b);
        // Flag 4 marks a block selected in the song. The flags are a plain field of b, read after
        // FreeBlockRecord; IsCommandEnabled makes the same test for ID_ADD_SELECTED.
        if (b.flags & 4) editor->GetSelBlockList().AddTail({track, block});
        if (!nextBlock || !doc->GetNextBlock(track, &block, &b, &nextBlock, 0x80000002)) break;
      }
    }
    if (!nextTrack || !doc->GetNextTrack(&track, &t, &nextTrack, 2)) break;
  }
}

int64_t CArrangeView::MelodyStart() {
  CArrangeDoc* doc = GetArrangeDoc();
  CEditor* editor = GetEditor();
  CDocReadGuard read(doc);
  if (!editor || !read.IsOpen()) return 0;
  // -1 stands for no note yet, because 0 is a valid time; without any note the caller gets 0.
  int64_t start = -1;
  auto& list = editor->GetSelBlockList();
  for (POSITION p = list.GetHeadPosition(); p;) {
    const _SEL_BLOCK_INFO& entry = list.GetNext(p);
    tagMPEVENT e{};
    POSITION event = nullptr, next = nullptr;
    if (!doc->GetFirstEventEx(entry.track, entry.block, &event, &e, &next, 0x3F0FFF)) continue;
    while (event) {
      // Decided before ClearEventRecord, as the test reads e.data. A 0x80000 event whose first
      // data byte is 0 counts as a note too, here and in CheckMelody, and the two tests must stay
      // alike.
      const bool note = e.kind == MPEVENT_NOTE || (e.kind == 0x80000 && e.data && e.length && e.data[0] == 0);
      const int64_t t = e.time;
      ClearEventRecord(&e);
      if (note) {
        if (start < 0 || t < start) start = t;
        // Events are taken to come in time order, so a block's first note is its earliest and the
        // rest need no reading.
        break;
      }
      if (!next || !doc->GetNextEventEx(entry.track, entry.block, &event, &e, &next, 0x3F0FFF)) break;
    }
    ClearEventRecord(&e);
  }
  return start < 0 ? 0 : start;
}

void CArrangeView::UpdateMelodyRange() {
  CEditor* editor = GetEditor();
  // While a run's changes are still coming back the range is the one Run took from the engine, and
  // must not be overwritten.
  if (!editor || m_canvas.GetRunFlag()) return;
  m_rangeStart = m_rangeEnd = 0;
  if (!editor->GetCountSelBlock()) return;
  int64_t end = 0;
  {
    // The guard covers only this loop and is gone before MelodyStart opens its own.
    CDocReadGuard read(GetArrangeDoc());
    if (!read.IsOpen()) return;
    auto& list = editor->GetSelBlockList();
    for (POSITION p = list.GetHeadPosition(); p;) {
      const _SEL_BLOCK_INFO& entry = list.GetNext(p);
      _MPBLOCKINFO b{};
      if (!editor->GetBlk(reinterpret_cast<unsigned long>(entry.track), reinterpret_cast<unsigned long>(entry.block), &b))
        continue;
      FreeBlockRecord(&b);
      // The latest end of any melody block, whatever order the list has.
      end = std::max<int64_t>(end, b.end);
    }
  }
  _EDT_MEAS first{}, last{};
  editor->TimeToMeas(MelodyStart(), first);
  editor->TimeToMeas(end, last);
  // The range starts at the first note, not at the first block: a block from measure 1 whose first
  // note is in measure 3 gives 3.
  m_rangeStart = first.measure;
  m_rangeEnd = last.measure;
  m_info.rangeMode = 0;
  m_canvas.RebuildMeasureGrid();
  UpdateScrollRange(FALSE, 0);
}

void CArrangeView::SetSettings(const BYTE* bytes) {
  // The caller must supply five bytes. Bytes 1 and 2 are copied on to m_info; the others are read
  // from m_settings when a run needs them.
  std::memcpy(m_settings, bytes, 5);
  m_info.keepBlocks = m_settings[2];
  m_info.keyFromConductor = m_settings[1];
}

BOOL CArrangeView::RunSetup() {
  CEditor* editor = GetEditor();
  if (!editor) return FALSE;
  CAutoSetupDlg dialog(this);
  dialog.SetSetupData(m_settings, editor, MelodyStart());
  if (dialog.DoModal() != IDOK) return FALSE;
  // Nothing changes on Cancel. After OK the command handler calls ShowRangeStyle, because byte 2
  // decides whether a style can be chosen.
  SetSettings(dialog.GetSetupData());
  return TRUE;
}

BOOL CArrangeView::ColourSetup() {
  CStyleBlkColorDlg dialog(this);
  dialog.m_canvas = &m_canvas;
  if (dialog.DoModal() != IDOK) return FALSE;
  CWinApp* app = AfxGetApp();
  for (int i = 0; i < CStyleBlkColorDlg::kKinds; ++i) {
    const COLORREF c = dialog.m_colours[i];
    m_canvas.SetSectionColour(i, c);
    if (!app) continue;
    // Stored as red, green, blue and a zero; OnInitialUpdate accepts only entries of exactly these
    // four bytes.
    BYTE bytes[4] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    CString key;
    key.Format("StyleBlk%d", i + 1);
    app->WriteProfileBinary(kEditorSection, key, bytes, 4);
  }
  if (m_canvas.GetSafeHwnd()) m_canvas.Invalidate(FALSE);
  return TRUE;
}

BOOL CArrangeView::CheckMelody() {
  CArrangeDoc* doc = GetArrangeDoc();
  CEditor* editor = GetEditor();
  if (!editor) return FALSE;
  // With the link on, the melody is whatever blocks the song has selected at this moment, not the
  // list picked earlier.
  if (m_link) CopySelection();
  BOOL note = FALSE;
  {
    // Read access ends with this block, before the message box and the block dialog below can
    // open.
    CDocReadGuard read(doc);
    if (!read.IsOpen()) return FALSE;
    auto& list = editor->GetSelBlockList();
    for (POSITION p = list.GetHeadPosition(); p && !note;) {
      const _SEL_BLOCK_INFO& entry = list.GetNext(p);
      tagMPEVENT e{};
      POSITION event = nullptr, next = nullptr;
      if (!doc->GetFirstEventEx(entry.track, entry.block, &event, &e, &next, 0x3F0FFF)) continue;
      while (event && !note) {
        note = e.kind == MPEVENT_NOTE || (e.kind == 0x80000 && e.data && e.length && e.data[0] == 0);
        ClearEventRecord(&e);
        if (!next || !doc->GetNextEventEx(entry.track, entry.block, &event, &e, &next, 0x3F0FFF)) break;
      }
      ClearEventRecord(&e);
    }
  }
  if (note) return TRUE;
  CString text, caption;
  // Two different messages: blocks without a note in them, or no blocks at all.
  text.LoadString(editor->GetCountSelBlock() ? IDS_NO_NOTES : IDS_NO_MELODY);
  caption.LoadString(IDS_DOCUMENT_NAME);
  const BOOL none = editor->GetCountSelBlock() == 0;
  ::MessageBox(GetSafeHwnd(), text, caption, MB_OK | MB_ICONWARNING);
  // Without melody blocks the user picks them at once.
  if (none) MelodySetup();
  // FALSE even when the user has just picked blocks: the run has to be started again.
  return FALSE;
}

BOOL CArrangeView::MelodySetup() {
  CEditor* editor = GetEditor();
  CArrangeDoc* doc = GetArrangeDoc();
  if (!editor || !doc) return FALSE;
  if (m_link) CopySelection();
  // The dialog works on a copy of the pairs, so Cancel leaves the editor's list untouched.
  CSelectBlockDlg dlg(editor, this);
  auto& list = editor->GetSelBlockList();
  for (POSITION p = list.GetHeadPosition(); p;) {
    const _SEL_BLOCK_INFO& e = list.GetNext(p);
    dlg.m_pairs.emplace_back(e.track, e.block);
  }
  if (dlg.DoModal() != IDOK) return FALSE;
  list.RemoveAll();
  for (const auto& [track, block] : dlg.m_pairs) list.AddTail({track, block});
  if (m_link && editor->OpenEdit("")) {
    // The song's selection follows the melody blocks.
    m_canvas.ClearHostSelection();
    m_canvas.SelectedBlocks().clear();
    m_canvas.Invalidate(FALSE);
    for (const auto& [track, block] : dlg.m_pairs) {
      // MarkBlock takes the position by address and the pair is const here, so it gets a copy.
      POSITION b = block;
      doc->MarkBlock(track, &b);
    }
    editor->CloseEdit(TRUE);
  }
  return TRUE;
}

// Goes through check, engine job, style blocks and chords in that order; intro and ending wait for
// FinishRun. An early return after the flags are set has to go through stopped(), or the canvas
// stays without redraw.
void CArrangeView::Run() {
  CEditor* editor = GetEditor();
  if (!editor || !m_engine || !CheckMelody()) return;
  // Two states: the canvas's run flag lasts until the changes are back, and m_runPending says that
  // the finishing step is still owed.
  m_runPending = TRUE;
  m_canvas.SetRunFlag(TRUE);
  // Reports taken during the run itself do not finish it.
  struct InRun {
    BOOL& flag;
    explicit InRun(BOOL& f) : flag(f) { flag = TRUE; }
    ~InRun() { flag = FALSE; }
  } inRun(m_inRun);
  // Whatever the run's end, the Auto-Arrangement button has the focus after it.
  struct FocusAfter {
    CWnd& button;
    ~FocusAfter() {
      if (button.GetSafeHwnd()) button.SetFocus();
    }
  } focusAfter{m_runButton};
  m_runStyle.Empty();
  m_runFirstScene = 0;
  CWaitCursor wait;
  m_canvas.SetRedraw(FALSE);
  // Taken from the setup again for each run, also where OnInitialUpdate had set keyFromConductor
  // to 0 for want of a key signature.
  m_info.keepBlocks = m_settings[2];
  m_info.keyFromConductor = m_settings[1];
  TakeCharacteristic();
  m_info.constant = 2;
  // Modal over the whole program: no edit of the song and no closing of it races the job.
  CWnd* top = GetTopLevelParent();
  CArrangeProgressDlg dialog(top ? top : this);
  // Takes back what has been switched on so far: both run states and the redraw stop.
  const auto stopped = [this] {
    m_runPending = FALSE;
    m_canvas.SetRunFlag(FALSE);
    m_canvas.SetRedraw(TRUE);
    m_canvas.Invalidate(FALSE);
  };
  // The last argument is 1 when byte 0 of the settings is 0, the same condition under which the
  // chords are written below.
  if (!dialog.StartJob(this, m_engine.get(), &m_canvas, m_settings[0] == 0 ? 1 : 0)) return stopped();
  dialog.DoModal();
  if (dialog.IsStopped()) return stopped();
  m_rangeStart = static_cast<int>(m_engine->GetStartMeasure());
  // The engine's end measure is the last one included, m_rangeEnd the first one after it: with
  // measures 3 to 10 it is 11, and t1 is the start of measure 11.
  m_rangeEnd = static_cast<int>(m_engine->GetEndMeasure()) + 1;
  const int64_t t0 = editor->MeasToTime({m_rangeStart, 1, 0}), t1 = editor->MeasToTime({m_rangeEnd, 1, 0});
  // The style blocks of the engine's scenes, in the style chosen last (else the first shipped).
  std::vector<arrange::RunScene> scenes;
  // The list is the engine's and is only read. A scene's end is exclusive as well: 4 measures from
  // measure 5 give 5 and 9.
  CObList* list = nullptr;
  if (m_engine->GetScenePtrList(&list) && list)
    for (POSITION p = list->GetHeadPosition(); p;)
      if (auto* s = dynamic_cast<CSwScene*>(list->GetNext(p)))
        scenes.push_back({s->startMeasure, s->startMeasure + s->measures, s->variation, s->fill});
  arrange::CRunPlacement placement(editor, &m_canvas);
  arrange::CStyleFile style;
  // Byte 2 at 0 means that the run makes its own style blocks; otherwise the name stays empty and
  // the placement is skipped.
  const CString styleFile = m_settings[2] == 0 ? RunStyleFile() : CString();
  if (!styleFile.IsEmpty() && style.Read(styleFile, editor->GetTimeBase())) {
    placement.PlaceScenes(style, scenes, t0, t1);
    // The blocks' reports are taken now: the end of their step would otherwise lower the
    // guard the chord writing raises before the chords' own reports come, and those would
    // release the boxes just written.
    editor->ProcessNotify();
    // Kept for FinishRun, which runs after this function has returned and reads the style again.
    m_runStyle = styleFile;
    m_runFirstScene = scenes.empty() ? 0 : scenes.front().start;
    m_runStart = m_rangeStart;
    m_runEnd = m_rangeEnd;
  }
  if (m_settings[0] == 0) {
    CString name;
    // The name of the undo step must not be empty, so a missing resource string is replaced by
    // fixed text.
    if (!name.LoadString(IDS_INSERT_CHORD)) name = "Insert Chord Event";
    if (editor->OpenEdit(name)) {
      // The old chords go before the boxes are written; the other way round the new ones would be
      // deleted too.
      m_canvas.DeleteChordsInRange(t0, t1);
      m_canvas.ReapplySelectedBoxes();
      editor->CloseEdit(FALSE);
    }
  }
  // With every change back already, the finishing step comes at once; else with the last.
  if (m_canvas.GetRunFlag() && editor->GetQueuedCount() == 0) RunChangesBack();
}

int CArrangeView::PrepareRange(int a, int b) {
  // Blocks the run makes itself need no preparation.
  if (m_settings[2] == 0) return 1;
  CEditor* editor = GetEditor();
  const CString file = RunStyleFile();
  arrange::CStyleFile style;
  // 0 only for a missing editor or a style that is not chosen or cannot be read; a range the
  // placement leaves alone still gives 1.
  if (!editor || file.IsEmpty() || !style.Read(file, editor->GetTimeBase())) return 0;
  arrange::CRunPlacement placement(editor, &m_canvas);
  // The measure b is included: a = 3 and b = 6 cover the time from the start of measure 3 to the
  // start of measure 7.
  if (placement.PrepareRange(style, editor->MeasToTime({a, 1, 0}), editor->MeasToTime({b + 1, 1, 0}))) m_rangeEnd = b + 1;
  return 1;
}

CString CArrangeView::RunStyleFile() {
  const int item = m_styles.GetSafeHwnd() ? m_styles.GetCurSel() : -1;
  // Row i of the list belongs to m_styleEntries[i]. This holds because the list is filled in that
  // order and created without sorting.
  if (item < 0 || static_cast<size_t>(item) >= m_styleEntries.size()) return CString();
  CString entry = m_styleEntries[static_cast<size_t>(item)];
  entry.Replace('\\', '/');
  CString folder = m_canvas.GetStyleFolder();
  // For a folder "Styles" and an entry "Pop\A" the result is "Styles/Pop/A".
  if (!folder.IsEmpty() && folder.Right(1) != "/") folder += "/";
  return folder + entry;
}

// ---------------------------------------------------------------- the characteristics list

namespace {
// A list hidden under its face, as wide as the face.
void PlaceListAt(CComboBox& list, const CRect& face) {
  CRect r;
  list.GetWindowRect(&r);
  list.SetWindowPos(nullptr, face.left, face.top, face.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

void CArrangeView::CreateCharacteristics() {
  constexpr int x = 124, y = 18;
  if (!m_characteristicFace.CreateFace(this, x, y, IDC_CHARACTERISTICS_FACE, IDB_CHARACTERISTICS_FACE)) return;
  CRect face;
  m_characteristicFace.GetWindowRect(&face);
  ScreenToClient(&face);
  // The 200 pixels are the room for the dropped list; a closed drop-down list takes its height
  // from its font.
  if (!m_characteristics.GetSafeHwnd() &&
      !m_characteristics.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VSCROLL | WS_TABSTOP,
                                CRect(face.left, face.top, face.right, face.top + 200), this, IDC_CHARACTERISTICS))
    return;
  PlaceListAt(m_characteristics, face);
  if (m_characteristics.GetCount() == 0) {
    for (UINT i = 0; i < kCharacteristics; ++i) {
      CString text;
      // A missing string still adds a row, as the row number is the characteristic's number in
      // TakeCharacteristic and in the menu ids.
      if (!text.LoadString(IDS_CHARACTERISTIC_FIRST + i)) text.Format("%u", i);
      m_characteristics.AddString(text);
    }
  }
  m_characteristics.SetCurSel(0);
  m_characteristicFace.SetCombo(&m_characteristics);
}

LRESULT CArrangeView::OnFaceMessage(WPARAM wParam, LPARAM) {
  const bool styles = wParam == IDC_STYLE_FACE;
  if (!styles && wParam != IDC_CHARACTERISTICS_FACE) return 0;
  CComboBox& list = styles ? m_styles : m_characteristics;
  if (!list.GetSafeHwnd()) return 0;
  // The list takes the face's place, open.
  list.ShowWindow(SW_SHOW);
  // The list has the focus before the face is hidden, so the focus is never on a hidden window.
  list.SetFocus();
  list.ShowDropDown(TRUE);
  (styles ? m_styleFace : m_characteristicFace).ShowWindow(SW_HIDE);
  // Clears a cancel left from an earlier opening, which would otherwise keep
  // OnCharacteristicChosen from going on.
  m_characteristicsCancelled = FALSE;
  return 0;
}

void CArrangeView::OnCharacteristicsCloseUp() { ShowFace(m_characteristicFace, m_characteristics); }

void CArrangeView::OnStylesCloseUp() { ShowFace(m_styleFace, m_styles); }

// The reverse of OnFaceMessage, in the same careful order: the face is visible and has the focus
// before the list disappears.
void CArrangeView::ShowFace(arrange::CComboFace& face, CComboBox& list) {
  face.ShowWindow(SW_SHOW);
  face.SetFocus();
  list.ShowWindow(SW_HIDE);
}

void CArrangeView::FillStyleLists() {
  constexpr int x = 372, y = 18;
  if (!m_styleFace.CreateFace(this, x, y, IDC_STYLE_FACE, IDB_STYLE_FACE)) return;
  CRect face;
  m_styleFace.GetWindowRect(&face);
  ScreenToClient(&face);
  if (!m_styles.GetSafeHwnd() &&
      !m_styles.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VSCROLL | WS_TABSTOP,
                       CRect(face.left, face.top, face.right, face.top + 200), this, IDC_STYLES))
    return;
  PlaceListAt(m_styles, face);
  m_styles.ResetContent();
  // Emptied together with the list, or the rows and the entries would no longer match.
  m_styleEntries.clear();
  CEditor* editor = GetEditor();
  const int tpq = editor ? editor->GetTimeBase() : 960;
  for (const arrange::StyleListItem& item :
       arrange::ScanStyleList(arrange::GetStyleListIniPath(), m_canvas.GetStyleFolder(), tpq)) {
    m_styles.AddString(item.text);
    m_styleEntries.push_back(item.entry);
  }
  // The first style is only a starting choice; ShowRangeStyle replaces it when blocks of the song
  // use a listed one.
  m_styles.SetCurSel(0);
  m_styleFace.SetCombo(&m_styles);
  // The label font: a roman face of the language's strings, once.
  if (!m_labelFont.GetSafeHandle()) {
    int height = 0, weight = 0;
    BYTE charset = 0;
    CString face;
    LoadFontSpecStrings(IDS_LABEL_FONT_HEIGHT, IDS_LABEL_FONT_HEIGHT + 1, IDS_LABEL_FONT_HEIGHT + 2,
                        IDS_LABEL_FONT_HEIGHT + 3, &height, &weight, &charset, &face);
    m_labelFont.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, charset, 0, 0, 0, FF_ROMAN, face);
  }
  // The controls do not copy the font, which is why it is a member and lives as long as they do.
  for (CComboBox* list : {&m_characteristics, &m_styles})
    if (list->GetSafeHwnd()) list->SetFont(&m_labelFont);
  m_characteristicFace.SetFont(&m_labelFont);
  m_styleFace.SetFont(&m_labelFont);
}

BOOL CArrangeView::SelectStyleEntry(const CString& text, BOOL whole) {
  for (size_t i = 0; i < m_styleEntries.size(); ++i) {
    const CString& entry = m_styleEntries[i];
    // Two ways to match. With `whole`, the part after the entry's first backslash must equal the
    // text, so "Pop\A" matches "A"; an entry without a backslash is compared entire. Otherwise the
    // entry must occur in the text, so "Pop\A" matches "C:\Styles\Pop\A".
    const bool match = whole ? entry.Mid(entry.Find('\\') + 1) == text : text.Find(entry) >= 0;
    if (!match) continue;
    if (m_styles.GetSafeHwnd()) m_styles.SetCurSel(static_cast<int>(i));
    return TRUE;
  }
  return FALSE;
}

void CArrangeView::ShowRangeStyle() {
  CEditor* editor = GetEditor();
  if (!editor || !m_styles.GetSafeHwnd()) return;
  const auto enable = [this](BOOL on) {
    m_styles.EnableWindow(on);
    m_styleFace.EnableWindow(on);
    m_styleFace.Invalidate(FALSE);
  };
  // Blocks the run makes need a style.
  if (m_settings[2] == 0) return enable(TRUE);
  UpdateMelodyRange();
  // A range of 0 means that there is no melody; measure 1 then stands in for it.
  const int64_t t0 = editor->MeasToTime({m_rangeStart > 0 ? m_rangeStart : 1, 1, 0});
  const int64_t t1 = editor->MeasToTime({m_rangeEnd > 0 ? m_rangeEnd : 1, 1, 0});
  std::vector<CString> names;
  CString file;
  // The second pass looks at all visible blocks of the song and is made only if the first found
  // none inside the range.
  for (const bool inRange : {true, false}) {
    for (POSITION p = editor->GetHeadStylePos(); p;) {
      CStyleBlk* b = nullptr;
      if (!editor->GetNextStyle(p, &b) || !b || !b->m_visible) continue;
      const int64_t top = b->GetTimeTop(), end = b->GetTimeEnd();
      // Overlap with open edges: a block that ends exactly at t0 or starts exactly at t1 is
      // outside.
      if (inRange && !(top < t1 && end > t0)) continue;
      // The first block found decides which style is shown, even if later ones have other styles.
      if (file.IsEmpty()) file = b->GetFileName();
      if (std::find(names.begin(), names.end(), b->GetStyleName()) == names.end()) names.push_back(b->GetStyleName());
    }
    if (!names.empty()) break;
  }
  // Within the entry the file name may use either separator.
  CString path = file;
  path.Replace('/', '\\');
  if (!file.IsEmpty()) SelectStyleEntry(path, FALSE);
  // Blocks that are kept bring their own style, so the list is closed to choice as soon as one is
  // found.
  enable(names.empty());
}

void CArrangeView::TakeCharacteristic() {
  const int item = m_characteristics.GetSafeHwnd() ? m_characteristics.GetCurSel() : -1;
  // Without a selected row the characteristic of the previous run stays.
  if (item >= 0 && item < kCharacteristics) m_info.characteristic = static_cast<DWORD>(item);
  if (m_characteristicFace.GetSafeHwnd()) m_characteristicFace.Invalidate(FALSE);
}

void CArrangeView::OnCharacteristicChosen() {
  TakeCharacteristic();
  // With existing blocks kept, the run lays out none, so there is no style to choose.
  if (m_characteristicsCancelled || m_settings[2] == 1) return;
  // Modal; the focus is put back on the face only after the setup dialog has closed.
  RunStyleSetup();
  if (m_characteristicFace.GetSafeHwnd()) m_characteristicFace.SetFocus();
}

BOOL CArrangeView::IsStyleListed(const CString& text) {
  // The entry must contain the text, the opposite direction to the path test in SelectStyleEntry.
  for (const CString& entry : m_styleEntries)
    if (entry.Find(text) >= 0) return TRUE;
  return FALSE;
}

BOOL CArrangeView::RunStyleSetup() {
  CEditor* editor = GetEditor();
  if (!editor) return FALSE;
  CStyleSetupDlg dialog(GetTopLevelParent());
  dialog.SetStyleFolder(m_canvas.GetStyleFolder());
  const int item = m_characteristics.GetSafeHwnd() ? m_characteristics.GetCurSel() : 0;
  dialog.SetUp(editor, item, [this](const CString& name) { return IsStyleListed(name); });
  // OK without a file name counts as no choice, like Cancel.
  if (dialog.DoModal() != IDOK || dialog.GetStyleFileName().IsEmpty()) return FALSE;
  // The chosen file becomes the style list's choice, the next run's style.
  const BOOL listed = SelectStyleEntry(dialog.GetStyleFileName(), TRUE);
  if (m_styleFace.GetSafeHwnd()) m_styleFace.Invalidate(FALSE);
  // FALSE also when the chosen file is not in the list; the list then keeps its earlier row, and
  // so does the next run.
  return listed;
}

// ---------------------------------------------------------------- commands

void CArrangeView::RefreshZoomButtons() {
  // The zoom index goes from 0 to 5, so zooming in ends at 5 and zooming out at 0.
  if (m_zoomIn.GetSafeHwnd()) m_zoomIn.EnableButton(m_canvas.GetZoom() <= 4);
  if (m_zoomOut.GetSafeHwnd()) m_zoomOut.EnableButton(m_canvas.GetZoom() >= 1);
}

void CArrangeView::Zoom(BOOL in) {
  int64_t start = 0, end = 0;
  // Read before the zoom changes: the anchor is to be found in what the user saw until now.
  m_canvas.GetVisibleTimeRange(&start, &end);
  const int index = std::clamp(m_canvas.GetZoom() + (in ? 1 : -1), 0, 5);
  m_canvas.SetZoom(index);
  RefreshZoomButtons();
  // The selected block or chord, or the song position, keeps its place at the left.
  UpdateScrollRange(TRUE, m_canvas.GetZoomAnchorTime(start, end));
  m_canvas.Invalidate(FALSE);
}

BOOL CArrangeView::IsCommandEnabled(UINT id) {
  CArrangeDoc* doc = GetArrangeDoc();
  // An id without a case is enabled, so a command that can be impossible needs one here.
  switch (id) {
    case ID_ZOOM_IN: return m_canvas.GetZoom() < 5;
    case ID_DELETE:
    case ID_CUT:
    case ID_COPY: return !m_canvas.SelectedBlocks().empty() || m_canvas.AnyChordSelected();
    case ID_PASTE: return m_canvas.CanPaste();
    case ID_REPEAT_CHORD: return m_canvas.CanRepeatChords();
    case ID_REPEAT_BLOCK: return m_canvas.CanRepeatBlocks();
    case ID_EXPAND:
    case ID_REPLACE_STYLE: return !m_canvas.SelectedBlocks().empty();
    case ID_BLOCK_PROPERTIES: return m_canvas.SelectedBlocks().size() == 1;
    case ID_CHORD_PROPERTIES: return m_canvas.SelectedChordIndex() >= 0;
    case ID_ADD_SELECTED: {
      // The song has a selected block of a MIDI track.
      CDocReadGuard read(doc);
      if (!doc || !read.IsOpen()) return FALSE;
      _MPTRACKINFO t{};
      POSITION track = nullptr, nextTrack = nullptr;
      BOOL any = FALSE;
      if (doc->GetFirstTrack(&track, &t, &nextTrack, 2)) {
        while (track && !any) {
          FreeTrackRecord(&t);
          _MPBLOCKINFO b{};
          POSITION block = nullptr, nextBlock = nullptr;
          if (doc->GetFirstBlock(track, &block, &b, &nextBlock, 0x80000002)) {
            while (block && !any) {
              FreeBlockRecord(&b);
              any = (b.flags & 4) != 0;
              if (!nextBlock || !doc->GetNextBlock(track, &block, &b, &nextBlock, 0x80000002)) break;
            }
          }
          if (!nextTrack || !doc->GetNextTrack(&track, &t, &nextTrack, 2)) break;
        }
      }
      return any;
    }
    case ID_LINE_UP: {
      CEditor* editor = GetEditor();
      return editor && editor->GetCountStyle() > 0;
    }
    case ID_ZOOM_OUT: return m_canvas.GetZoom() > 0;
    case ID_UNDO:
    case ID_REDO: {
      if (!doc) return FALSE;
      CDocReadGuard read(doc);
      WCHAR* name = nullptr;
      const BOOL has = read.IsOpen() && doc->GetUndoName(&name, id == ID_REDO) && name && name[0];
      // The name is allocated for the caller; it is freed on every path, and CoTaskMemFree accepts
      // null.
      CoTaskMemFree(name);
      return has;
    }
    default: return TRUE;
  }
}

BOOL CArrangeView::IsCommandChecked(UINT id) {
  // The scroll items show the mode in effect, not the one last chosen: 0, 1 and 2 each check a
  // different item, and 0 checks the scroll lock as well.
  const int effective = m_canvas.GetEffectiveScrollMode();
  if (id >= ID_TOOL_ARROW && id <= ID_TOOL_GLUE) return m_canvas.GetTool() == static_cast<int>(id - ID_TOOL_ARROW);
  if (id >= ID_CHARACTERISTIC_FIRST && id < ID_CHARACTERISTIC_FIRST + kCharacteristics)
    return m_characteristics.GetSafeHwnd() && m_characteristics.GetCurSel() == static_cast<int>(id - ID_CHARACTERISTIC_FIRST);
  switch (id) {
    case ID_SCROLL_OFF: return effective == 0;
    case ID_PLAY_SCROLL_ON: return effective == 2;
    case ID_PLAY_SCROLL_OFF: return effective == 1;
    case ID_LINK: return m_link;
    case ID_SCROLL_LOCK: return m_scrollLock || effective == 0;
    default: return FALSE;
  }
}

void CArrangeView::OnCommandRange(UINT id) {
  CArrangeDoc* doc = GetArrangeDoc();
  if (id >= ID_TOOL_ARROW && id <= ID_TOOL_GLUE) {
    m_canvas.SetTool(static_cast<int>(id - ID_TOOL_ARROW));
    return;
  }
  // The 32 ids here must agree with the range in the message map, which ends at the first id + 31.
  if (id >= ID_REPLACE_SECTION_FIRST && id < ID_REPLACE_SECTION_FIRST + 32) {
    m_canvas.ApplySectionItem(static_cast<int>(id - ID_REPLACE_SECTION_FIRST));
    return;
  }
  if (id >= ID_CHARACTERISTIC_FIRST && id < ID_CHARACTERISTIC_FIRST + kCharacteristics) {
    // As a choice from the list: the style setup of the characteristic follows.
    if (!m_characteristics.GetSafeHwnd()) return;
    // Setting the row from code sends no notice, so the handler is called directly below.
    m_characteristics.SetCurSel(static_cast<int>(id - ID_CHARACTERISTIC_FIRST));
    m_characteristicsCancelled = FALSE;
    OnCharacteristicChosen();
    return;
  }
  // Cases here end in break rather than return, so that the canvas is told the view state after
  // the switch.
  switch (id) {
    case ID_INSERT_CHORD:
      if (CEditor* editor = GetEditor()) m_canvas.OpenChordDialog(editor->GetCurPos(), nullptr);
      break;
    case ID_CHORD_PROPERTIES:
      // Chord and index are read before the dialog opens; a negative index means that no chord is
      // selected and nothing happens.
      if (const int i = m_canvas.SelectedChordIndex(); i >= 0)
        m_canvas.OpenChordDialog(m_canvas.Chords()[static_cast<size_t>(i)].time, m_canvas.Chords()[static_cast<size_t>(i)].event);
      break;
    case ID_CREATE_BLOCK:
      // The new block is offered for the first measure, from the start of measure 1 to the start
      // of measure 2.
      if (CEditor* editor = GetEditor()) m_canvas.RunStyleDialog(1, editor->MeasToTime({1, 1, 0}), editor->MeasToTime({2, 1, 0}));
      break;
    case ID_BLOCK_PROPERTIES:
      if (m_canvas.SelectedBlocks().size() == 1) {
        // Set first, so that the properties open for the selected block and not for one under the
        // pointer.
        m_canvas.SetHoverBlock(m_canvas.SelectedBlocks().front());
        m_canvas.OpenProperties();
      }
      break;
    case ID_REPLACE_STYLE: m_canvas.OpenReplaceStyleDialog(); break;
    case ID_ZOOM_IN:
    case IDC_ZOOM_IN_BUTTON:
    case ID_ZOOM_OUT:
    case IDC_ZOOM_OUT_BUTTON:
      Zoom(id == ID_ZOOM_IN || id == IDC_ZOOM_IN_BUTTON);
      // The focus stays on the Auto-Arrangement button or a face, else goes to the button, never
      // to a zoom button that may have gone grey.
      if (const HWND focus = ::GetFocus(); m_runButton.GetSafeHwnd() && focus != m_runButton.GetSafeHwnd() &&
                                           focus != m_characteristicFace.GetSafeHwnd() && focus != m_styleFace.GetSafeHwnd())
        m_runButton.SetFocus();
      break;
    case ID_SCROLL_OFF:
      // This item is a toggle: a second use unlocks and goes to mode 2, not back to the mode
      // before.
      m_scrollLock = !m_scrollLock;
      m_canvas.SetScrollMode(m_scrollLock ? 0 : 2);
      break;
    case ID_PLAY_SCROLL_ON:
      m_scrollLock = FALSE;
      m_canvas.SetScrollMode(2);
      break;
    case ID_PLAY_SCROLL_OFF:
      m_scrollLock = FALSE;
      m_canvas.SetScrollMode(1);
      break;
    case ID_LINK: m_link = !m_link; break;
    case ID_SCROLL_LOCK:
      m_scrollLock = !m_scrollLock;
      m_canvas.SetViewState(m_scrollLock, m_playing);
      // An unlocked view must not stay in mode 0, or IsCommandChecked would still show the lock as
      // on. The canvas is told of the lock first, because it answers with the mode in effect.
      if (!m_scrollLock && m_canvas.GetEffectiveScrollMode() == 0) m_canvas.SetScrollMode(2);
      break;
    case ID_SELECT_ALL: m_canvas.SelectAll(); break;
    case ID_CUT: m_canvas.Cut(); break;
    case ID_COPY: m_canvas.Copy(); break;
    case ID_PASTE: m_canvas.Paste(); break;
    case ID_REPEAT_CHORD: m_canvas.RepeatChordEvent(); break;
    case ID_REPEAT_BLOCK: m_canvas.RepeatStyleBlock(); break;
    case ID_PLAYBACK_SETUP: m_canvas.OpenPlaybackSetup(); break;
    case ID_COLOR_SETUP: ColourSetup(); break;
    case ID_DELETE: m_canvas.DeleteSelection(); break;
    case ID_LINE_UP: {
      CEditor* editor = GetEditor();
      // A single block has nothing to line up with.
      if (!editor || editor->GetCountStyle() < 2) break;
      CString name;
      if (!name.LoadString(IDS_LINE_UP)) name = "Line Up Style Blocks";
      if (!editor->OpenEdit(name)) break;
      editor->CloseEdit(m_canvas.LineUpBlocks() ? FALSE : TRUE);
      break;
    }
    case ID_EXPAND: {
      const CString tracks = m_canvas.ExpandToMidiTrack();
      // No track names means that nothing was expanded, so there is nothing to report.
      if (tracks.IsEmpty()) break;
      CString head, tail, caption, text;
      if (!head.LoadString(IDS_EXPANDED)) head = "Has expanded to MIDI track";
      if (!tail.LoadString(IDS_EXPANDED_TAIL)) tail = " ";
      caption.LoadString(IDS_DOCUMENT_NAME);
      text.Format("%s  %s %s ", static_cast<const char*>(head), static_cast<const char*>(tracks),
                  static_cast<const char*>(tail));
      ::MessageBox(GetSafeHwnd(), text, caption, MB_OK);
      break;
    }
    case ID_SETUP:
      if (RunSetup()) ShowRangeStyle();
      break;
    case ID_ADD_SELECTED: CopySelection(); break;
    case ID_MELODY_SETUP: MelodySetup(); break;
    case ID_RUN:
    case IDC_RUN_BUTTON:
      if (m_engine) Run();
      break;
    case ID_UNDO:
    case ID_REDO: {
      if (!doc) break;
      CDocEditGuard edit;
      const BOOL opened = edit.Open(doc, "");
      // Opening fails when an edit is already open; the undo then goes into that one, which is
      // left for its owner to end.
      if (opened || doc->IsEditOpen()) doc->Undo(id == ID_REDO);
      if (opened) doc->EndEdit(TRUE);
      m_canvas.Invalidate(FALSE);
      break;
    }
    default: break;
  }
  // Passes on m_scrollLock wherever a case above has changed it without telling the canvas.
  m_canvas.SetViewState(m_scrollLock, m_playing);
}

void CArrangeView::OnUpdateCommandRange(CCmdUI* ui) {
  if (ui->m_nID == ID_UNDO || ui->m_nID == ID_REDO) {
    // Without song access the item keeps its state.
    CArrangeDoc* doc = GetArrangeDoc();
    if (doc && (doc->IsEditOpen() || doc->IsAccessOpen())) return;
    // Only a menu item takes the step's name; a toolbar button has no menu here and keeps its
    // text.
    if (ui->m_pMenu) ui->SetText(UndoItemText(ui->m_nID));
  }
  ui->Enable(IsCommandEnabled(ui->m_nID));
  ui->SetCheck(IsCommandChecked(ui->m_nID));
}

CString CArrangeView::UndoItemText(UINT id) {
  CString text;
  CMenu menu;
  // Starts from the resource each time: appending to the item's current text would add one step
  // name after another.
  if (menu.LoadMenu(IDR_MENU)) {
    if (CMenu* edit = menu.GetSubMenu(0)) edit->GetMenuString(id, text, MF_BYCOMMAND);
    menu.DestroyMenu();
  }
  CArrangeDoc* doc = GetArrangeDoc();
  if (!doc || !GetEditor()) return text;
  CDocReadGuard read(doc);
  WCHAR* name = nullptr;
  if (read.IsOpen() && doc->GetUndoName(&name, id == ID_REDO) && name && name[0]) {
    // "&Undo Insert Chord Event\tCtrl+Z": the step's name after the item's word.
    const int tab = text.Find('\t');
    // Splits off the shortcut so that the name goes in front of the tab; a text without a tab gets
    // it at the end.
    const CString head = tab >= 0 ? text.Left(tab) : text, tail = tab >= 0 ? text.Mid(tab) : CString();
    text = head + " " + CString(name) + tail;
  }
  CoTaskMemFree(name);
  return text;
}

BOOL CArrangeView::RunButtonHasFocus() const {
  const HWND focus = ::GetFocus();
  // The null test matters: with no focus and no button window, two null handles would compare
  // equal.
  return focus && focus == m_runButton.GetSafeHwnd();
}

BOOL CArrangeView::FormHasFocus() const {
  const HWND focus = ::GetFocus();
  return focus && focus == m_hWnd;
}

BOOL CArrangeView::TranslateFormKey(MSG* msg) {
  // Only in the keyboard range is wParam a key or a character; everything else is left to the
  // caller.
  if (!msg || !GetSafeHwnd() || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  // Tab moves between the controls wherever the focus is, so it comes before the tests by focus.
  if (msg->wParam == VK_TAB) return ::IsDialogMessage(m_hWnd, msg);
  const HWND focus = ::GetFocus();
  if (RunButtonHasFocus()) {
    // Other keys are refused while the button has the focus, which leaves them to the frame and
    // the host.
    if (msg->wParam != VK_RETURN && msg->wParam != VK_SPACE) return FALSE;
    // Enter is turned into Space in the message itself, because Space is the key that presses a
    // focused button.
    msg->wParam = VK_SPACE;
    return ::IsDialogMessage(m_hWnd, msg);
  }
  if ((m_characteristics.GetSafeHwnd() && m_characteristics.GetDroppedState()) ||
      (m_styles.GetSafeHwnd() && m_styles.GetDroppedState()))
    return ::IsDialogMessage(m_hWnd, msg);
  // Here the face's answer is final; the style face below passes on a key it does not take to the
  // dialog keys.
  if (focus && focus == m_characteristicFace.GetSafeHwnd()) return m_characteristicFace.PreTranslateMessage(msg);
  if (focus && focus == m_styleFace.GetSafeHwnd() && m_styleFace.PreTranslateMessage(msg)) return TRUE;
  return ::IsDialogMessage(m_hWnd, msg);
}
