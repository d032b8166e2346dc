/*
 * Builds the generic parameter panel and the child window that a plug-in's own editor opens in.
 * Creating the panel makes a slider for each parameter and routes them through one CParamCtrlHost.
 * A moved slider comes back as WM_NOTIFY, its value is written to the plug-in, and the whole panel
 * is then read again from the plug-in. The sliders borrow the panel's bitmaps and the host borrows
 * the sliders, so teardown empties the host, deletes the sliders and then frees the bitmaps.
 */
#include "main/host/vst/VstEditor.h"

#include <algorithm>
#include <new>

#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/res/PanelResources.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/NativeWindow.h"
#include "platform/afx/ui/Resource.h"

using zep::vst::ERect;

namespace {

// These edges must agree with the background size below: 389 - 245 = 144. The rectangle decides
// where the mouse hits, the size decides what is drawn.
constexpr int kSliderLeft = 245, kSliderRight = 389;
constexpr int kBackWidth = 144, kBackHeight = 9, kThumbWidth = 16, kThumbHeight = 9;
constexpr UINT kOutOfMemoryPrompt = 61706;
constexpr UINT kTextFlags = DT_VCENTER | DT_NOPREFIX;

// The panel's font: 10 points at the screen's resolution, the Japanese face for Japanese users.
// TODO(framework): use the framework's CreateLocalizedFont once it has landed.
void MakePanelFont(CFont& font) {
  font.DeleteObject();
  CClientDC screen(nullptr);
  // At 96 dots per inch, 10 points give -13; the negative sign asks for character height rather
  // than cell height.
  const int height = -MulDiv(10, screen.GetDeviceCaps(LOGPIXELSY), 72);
  // The low ten bits hold the primary language, so 0x411 gives 0x11 whatever the sublanguage.
  const bool japanese = (AfxGetUILanguage() & 0x3ff) == 0x11;
  // "ＭＳ Ｐゴシック" in code page 932.
  static const char kJapaneseFace[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
  font.CreateFont(height, 0, 0, 0, 400, FALSE, FALSE, FALSE, japanese ? SHIFTJIS_CHARSET : 0, 0, 0, 0, FF_MODERN,
                  japanese ? kJapaneseFace : "Arial");
}

}  // namespace

// ---------------------------------------------------------------- panel

IMPLEMENT_DYNCREATE(CVstBasicWnd, CWnd)

BEGIN_MESSAGE_MAP(CVstBasicWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CVstBasicWnd::CVstBasicWnd() = default;

// The window is destroyed while the object is still a CVstBasicWnd, so that its OnDestroy runs.
// FreeSliders then covers a panel without a window.
CVstBasicWnd::~CVstBasicWnd() {
  if (GetSafeHwnd()) DestroyWindow();
  FreeSliders();
}

// The host is not told, so its list has to be emptied with Setup before it is used again.
void CVstBasicWnd::FreeSliders() {
  for (CParamSlider* s : m_sliders) delete s;
  m_sliders.clear();
  m_texts.clear();
  m_selectedRow = -1;
  m_selectedSlider = nullptr;
}

void CVstBasicWnd::OnDestroy() {
  m_host.Setup(nullptr, 0);  // forgets the sliders before they go
  FreeSliders();
  for (CBitmap* b : {&m_back, &m_backSelected, &m_thumb, &m_thumbFocused, &m_row, &m_rowSelected}) b->DeleteObject();
  m_font.DeleteObject();
  CWnd::OnDestroy();
}

BOOL CVstBasicWnd::CreatePanel(CVstPlugin* plugin, const RECT& rect, CWnd* parent, UINT id) {
  // Set before Create, because OnCreate runs inside that call and fails without a plug-in.
  m_plugin = plugin;
  return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

CRect CVstBasicWnd::PanelRect(int numParams) { return {0, 32, 400, kRowHeight * numParams + 32}; }

// One pixel less than the row pitch leaves a line of background between rows: row 2 covers 52 to
// 77 and row 3 starts at 78.
CRect CVstBasicWnd::RowRect(int row) { return {0, kRowHeight * row, 399, kRowHeight * row + 25}; }
CRect CVstBasicWnd::NameRect(int row) { return {9, kRowHeight * row + 8, 99, kRowHeight * row + 21}; }
CRect CVstBasicWnd::DisplayRect(int row) { return {109, kRowHeight * row + 8, 184, kRowHeight * row + 21}; }
CRect CVstBasicWnd::LabelRect(int row) { return {188, kRowHeight * row + 8, 234, kRowHeight * row + 21}; }
CRect CVstBasicWnd::SliderRect(int row) {
  return {kSliderLeft, kRowHeight * row + 9, kSliderRight, kRowHeight * row + 18};
}

CParamSlider* CVstBasicWnd::GetSlider(int row) const {
  return row >= 0 && row < static_cast<int>(m_sliders.size()) ? m_sliders[static_cast<size_t>(row)] : nullptr;
}

int CVstBasicWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1 || !m_plugin) return -1;
  ZepVstPanelResources();
  FreeSliders();
  m_back.LoadBitmap(188);
  m_backSelected.LoadBitmap(189);
  m_thumb.LoadBitmap(190);
  m_thumbFocused.LoadBitmap(191);
  m_row.LoadBitmap(193);
  m_rowSelected.LoadBitmap(194);
  MakePanelFont(m_font);
  m_host.Setup(this, kHostId);

  const int count = std::max(0, m_plugin->GetNumParams());
  for (int i = 0; i < count; ++i) {
    CParamSlider* slider = nullptr;
    try {
      slider = new CParamSlider;
      m_sliders.push_back(slider);
      m_texts.emplace_back();
    } catch (const std::bad_alloc&) {
      // If push_back threw, nothing else owns the slider. If emplace_back threw, the list already
      // holds it and keeps it, with no text entry and no Setup, so m_texts can be one shorter than
      // m_sliders. The rows made so far stay, and creation goes on.
      if (slider && (m_sliders.empty() || m_sliders.back() != slider)) delete slider;
      AfxMessageBox(kOutOfMemoryPrompt, MB_OK | MB_SYSTEMMODAL | MB_ICONEXCLAMATION);
      break;
    }
    slider->Setup(SliderRect(i), this, kFirstSliderId + i, CParamSlider::kHorizontal, kBackWidth, kBackHeight,
                  kThumbWidth, kThumbHeight, &m_back, &m_backSelected, &m_thumb, &m_thumbFocused);
    slider->m_rowRect = CRect(kSliderLeft, kRowHeight * i, kSliderRight, kRowHeight * i + kRowHeight);
    slider->m_row = i;
    slider->m_hasTip = TRUE;
    slider->SetValue(0);
    m_host.Add(slider);
    ReadTexts(i);
  }
  // Without parameters GetSlider returns null, and the selection stays at -1.
  Select(0, GetSlider(0));
  RefreshAll();
  return 0;
}

void CVstBasicWnd::ReadTexts(int row) {
  if (!m_plugin || row < 0 || row >= static_cast<int>(m_texts.size())) return;
  CParamText& t = m_texts[static_cast<size_t>(row)];
  t.name = m_plugin->GetParamName(row);
  t.display = m_plugin->GetParamDisplay(row);
  t.label = m_plugin->GetParamLabel(row);
}

void CVstBasicWnd::RefreshAll() {
  if (!m_plugin) return;
  for (int i = 0; i < static_cast<int>(m_sliders.size()); ++i) {
    // The cast truncates: 0.5 becomes 50 and 0.999 becomes 99. SetValue sends no notice, so
    // reading the values does not write them back to the plug-in.
    m_sliders[static_cast<size_t>(i)]->SetValue(static_cast<int>(m_plugin->GetParameter(i) * 100.0f));
    ReadTexts(i);
  }
  if (GetSafeHwnd()) Invalidate();
}

void CVstBasicWnd::Select(int row, CParamSlider* slider) {
  if (m_selectedSlider && m_selectedRow != row) {
    CRect old = RowRect(m_selectedRow);
    InvalidateRect(&old, FALSE);
    m_selectedSlider->SetSelected(FALSE);
    // Repaint draws just the strip around the thumb; the invalidated row is what brings the rest
    // of the slider and the row bitmap up to date.
    m_selectedSlider->Repaint();
  }
  m_selectedRow = slider ? row : -1;
  m_selectedSlider = slider;
  if (!slider) return;
  CRect now = RowRect(row);
  InvalidateRect(&now, FALSE);
  slider->SetSelected(TRUE);
  slider->Repaint();
}

LRESULT CVstBasicWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: case WM_MOUSEWHEEL:
      m_host.Dispatch(message, wParam, lParam);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CVstBasicWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* n = reinterpret_cast<const NMPARAMCTRL*>(lParam);
  // The id is tested first because another sender's record may end after the header, and reading
  // control would then go past its end.
  if (wParam != kHostId || !n || !n->control) return CWnd::OnNotify(wParam, lParam, pResult);
  // The cast relies on the host holding nothing but sliders, which is what OnCreate adds.
  auto* slider = static_cast<CParamSlider*>(n->control);
  const int row = slider->m_row;
  if (n->hdr.code == NM_CLICK && m_plugin) {
    m_plugin->SetParameter(row, static_cast<float>(slider->GetValue()) * 0.01f);
    ReadTexts(row);
    RefreshAll();  // the plug-in may have moved other parameters with it
  } else if (n->hdr.code == NM_SETFOCUS) {
    Select(row, slider);
  }
  if (pResult) *pResult = 0;
  return TRUE;
}

void CVstBasicWnd::DrawRow(CDC& dc, int row, const CRect& clip) {
  const CRect band = RowRect(row);
  CRect part;
  CBitmap& bitmap = row == m_selectedRow ? m_rowSelected : m_row;
  if (part.IntersectRect(&band, &clip) && bitmap.GetSafeHandle()) {
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&bitmap);
    dc.BitBlt(part.left, part.top, part.Width(), part.Height(), &source, part.left - band.left, part.top - band.top,
              SRCCOPY);
    source.SelectObject(old);
  }
  if (row < static_cast<int>(m_texts.size())) {
    const CParamText& t = m_texts[static_cast<size_t>(row)];
    CRect r = NameRect(row);
    dc.SetTextColor(kTextColour);
    dc.DrawText(t.name, &r, kTextFlags);
    r = DisplayRect(row);
    dc.SetTextColor(kValueColour);
    dc.DrawText(t.display, &r, kTextFlags);
    r = LabelRect(row);
    dc.SetTextColor(kTextColour);
    dc.DrawText(t.label, &r, kTextFlags);
  }
  if (CParamSlider* s = GetSlider(row)) s->PaintFull(&dc, SliderRect(row));
}

void CVstBasicWnd::OnPaint() {
  // Constructed before the early return below, because this validates the update region; without
  // it WM_PAINT would keep coming.
  CPaintDC dc(this);
  CRect clip, client;
  dc.GetClipBox(&clip);
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap surface;
  surface.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* oldSurface = mem.SelectObject(&surface);
  CFont* oldFont = m_font.GetSafeHandle() ? mem.SelectObject(&m_font) : nullptr;
  mem.FillSolidRect(&clip, kBackground);
  mem.SetBkMode(TRANSPARENT);
  const int rows = static_cast<int>(m_sliders.size());
  if (rows > 0) {
    const int first = std::clamp(clip.top / kRowHeight, 0, rows - 1);
    // The clip's bottom is exclusive, hence the - 1: a clip from 30 to 78 gives rows 1 and 2,
    // while 78 / 26 would add row 3.
    const int last = std::clamp((clip.bottom - 1) / kRowHeight, first, rows - 1);
    for (int row = first; row <= last; ++row) DrawRow(mem, row, clip);
  }
  dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &mem, clip.left, clip.top, SRCCOPY);
  if (oldFont) mem.SelectObject(oldFont);
  // The old bitmap goes back before surface is destroyed, which happens ahead of mem because
  // surface is declared later.
  mem.SelectObject(oldSurface);
}

// ---------------------------------------------------------------- editor view

IMPLEMENT_DYNCREATE(CVstView, CView)

BEGIN_MESSAGE_MAP(CVstView, CView)
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CRect CVstView::ViewRect(const ERect& editor) {
  // With 2-pixel edges, an editor of 400 by 300 gives a view of 404 by 304, reaching from y 32 to
  // 336. Taking differences allows for an editor rectangle that does not start at 0.
  const int width = editor.right - editor.left + 2 * GetSystemMetrics(SM_CXEDGE);
  const int height = editor.bottom - editor.top + 2 * GetSystemMetrics(SM_CYEDGE);
  return {0, 32, width, 32 + height};
}

CVstView* CVstView::CreateFor(const ERect& editor, CWnd* parent, UINT id) {
  auto* view = static_cast<CVstView*>(RUNTIME_CLASS(CVstView)->CreateObject());
  if (!view) return nullptr;
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, ViewRect(editor), parent, id)) {
    delete view;  // never created: no window to take it down
    return nullptr;
  }
  return view;
}

HRESULT CVstView::OpenEditor(CVstPlugin* plugin) {
  const uintptr_t native = AfxGetNativeWindow(GetSafeHwnd());
  if (!plugin || native == 0) return E_FAIL;
  return plugin->EditOpen(reinterpret_cast<void*>(native));
}

void CVstView::OnDraw(CDC*) {}  // the plug-in's editor draws itself

int CVstView::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
  // This asks CWnd's handler rather than CView's, and the view then calls its own OnActivateView.
  // An answer that refuses activation is returned before that.
  const int answer = CWnd::OnMouseActivate(desktop, hitTest, message);
  if (answer == MA_NOACTIVATE || answer == MA_NOACTIVATEANDEAT) return answer;
  CWnd* focus = CWnd::GetFocus();
  // The focus may be on a child of the view, such as a window the plug-in's editor made there;
  // that counts as inside, and the last argument below is then null.
  const bool inside = focus && (focus == this || IsChild(focus));
  OnActivateView(TRUE, this, inside ? nullptr : this);
  return answer;
}
