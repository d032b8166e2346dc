/*
 * Draws a bar's surface, owns its buttons and reaches the host through the document. CreateButtons
 * records each button's spec beside the button, and SetLayout later uses it to switch between the
 * small and the large positions. Painting is composed off screen from the skin and the indicators.
 * While a modal loop runs on the panel's thread its windows are disabled, through a listener
 * registered in CreatePanel and removed when the window or the panel goes.
 */
#include "plugins/playdeck/BarPanel.h"

#include <algorithm>
#include <cstdlib>

#include "platform/afx/String.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/WindowDC.h"
#include "plugins/playdeck/BarPage.h"
#include "plugins/playdeck/ValueField.h"

BEGIN_MESSAGE_MAP(CBarPanel, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(WM_BAR_ENTRY_OWNER, &CBarPanel::OnEntryOwner)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CBarPanel::~CBarPanel() {
  // The listener list holds a plain pointer to this panel, so it has to be removed before anything
  // is freed.
  StopListening();
  for (CBarButton* b : m_buttons) delete b;
  m_editFont.DeleteObject();
  m_valueFont.DeleteObject();
}

BOOL CBarPanel::CreatePanel(CBarPage* page, const RECT& rect) {
  m_page = page;
  if (!CWnd::CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, page, 0)) return FALSE;
  // Registered once the window exists; after a failed creation m_listening stays false and there
  // is nothing to remove.
  AfxAddModalListener(&CBarPanel::OnModalLoop, this);
  m_listening = true;
  return TRUE;
}

// Runs from both OnDestroy and the destructor; the flag turns the second call into a no-op.
void CBarPanel::StopListening() {
  if (m_listening) AfxRemoveModalListener(&CBarPanel::OnModalLoop, this);
  m_listening = false;
}

void CBarPanel::OnDestroy() {
  StopListening();
  CWnd::OnDestroy();
}

void CBarPanel::OnModalLoop(void* self, HWND, BOOL begin) {
  auto* panel = static_cast<CBarPanel*>(self);
  // Modal loops of other threads leave the user-interface thread's bars alone.
  if (!panel->m_hWnd || ::GetWindowThreadProcessId(panel->m_hWnd, nullptr) != ::GetCurrentThreadId()) return;
  if (begin) {
    // Nested loops are counted. Two begins and two ends take the depth through 1, 2, 1 and 0: the
    // first begin disables and the last end enables.
    if (panel->m_modalDepth++ > 0) return;
    std::vector<CWnd*> windows = panel->Controls();
    windows.insert(windows.begin(), panel);
    for (CWnd* w : windows)
      if (w->m_hWnd && w->IsWindowEnabled()) {
        // Windows that were already disabled are not recorded, so the end of the loop does not
        // enable them by mistake. Handles are kept and not CWnd pointers, because a window may be
        // destroyed during the loop.
        w->EnableWindow(FALSE);
        panel->m_modalDisabled.push_back(w->m_hWnd);
      }
    return;
  }
  // An end at depth 0 belongs to a loop that began before this panel was listening.
  if (panel->m_modalDepth == 0 || --panel->m_modalDepth > 0) return;
  for (HWND h : panel->m_modalDisabled)
    if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  panel->m_modalDisabled.clear();
}

ITransportHost* CBarPanel::Host() const {
  return m_doc ? m_doc->Host() : NoTransportHost();
}

const CTimeConverter* CBarPanel::Converter() const {
  static const CTimeConverter none(nullptr);
  return m_doc ? m_doc->Converter() : &none;
}

void CBarPanel::CreateButtons(const BarButtonSpec* specs, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const BarButtonSpec& s = specs[i];
    // m_specs and m_buttons must grow together, since SetLayout pairs them by index. Buttons start
    // in their small positions.
    m_specs.push_back(s);
    auto* b = new CBarButton;
    m_buttons.push_back(b);
    b->Create(s.smallX, s.smallY, s.smallX + s.width, s.smallY + s.height, this, s.id, s.normal, s.pressed, s.on,
              s.disabled);
    b->SetAutoRepeat(s.autoRepeat);
  }
}

CBarButton* CBarPanel::Button(UINT id) {
  for (CBarButton* b : m_buttons)
    if (b->m_id == id) return b;
  return nullptr;
}

std::vector<CWnd*> CBarPanel::Controls() { return {m_buttons.begin(), m_buttons.end()}; }

void CBarPanel::LoadFonts() {
  auto make = [this](CFont& font, UINT first) {
    // Each font is described by four consecutive string resources: height, weight, character set
    // and face.
    CString height, weight, charset, face;
    height.LoadString(first);
    weight.LoadString(first + 1);
    charset.LoadString(first + 2);
    face.LoadString(first + 3);
    auto create = [&](int width) {
      // Also used for the second, narrowed version, so the earlier font is deleted first.
      font.DeleteObject();
      font.CreateFont(std::atoi(height), width, 0, 0, std::atoi(weight), FALSE, FALSE, FALSE,
                      static_cast<BYTE>(std::atoi(charset)), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, 0, face);
    };
    create(0);
    // The fields are as wide as texts of a face whose digits are 0.556 em; a wider face that
    // stands in for it is narrowed to that, so that no text is clipped.
    const int em = std::abs(std::atoi(height));
    CClientDC dc(m_hWnd ? this : nullptr);
    CFont* old = dc.SelectObject(&font);
    const double digit = dc.GetTextExtent("0123456789").cx / 10.0;
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    // The font must be out of the DC before create deletes it.
    dc.SelectObject(old);
    const double wanted = em * 0.556;
    // For a height of -12 the wanted digit is 6.672 wide. If the digits measure 7.5 and the
    // average width is 7, the font is made again with 7 * 6.672 / 7.5, cut to 6. The 0.05 lets
    // tiny differences pass.
    if (em > 0 && digit > wanted + 0.05 && metrics.tmAveCharWidth > 0)
      create(std::max(1, static_cast<int>(metrics.tmAveCharWidth * wanted / digit)));
  };
  make(m_valueFont, zep::playdeck::IDS_VALUE_FONT);
  make(m_editFont, zep::playdeck::IDS_EDIT_FONT);
}

// The first press, action 1 with repeat 0, does not act. A plain click thus acts once, on release;
// a held button acts on each repeat tick and once more on release.
BOOL CBarPanel::ActsOn(const NMHDR* hdr) {
  const auto* n = reinterpret_cast<const BarButtonNotify*>(hdr);
  return n->action == 0 || n->repeat == 1;
}

void CBarPanel::InvalidateIndicator(const CRect& large, const CRect& small) {
  if (m_hWnd) InvalidateRect(m_large ? &large : &small, FALSE);
}

void CBarPanel::SetLayout(BOOL large) {
  // Set first, because painting and InvalidateIndicator choose their skin and rectangle by it.
  m_large = large;
  for (size_t i = 0; i < m_buttons.size() && i < m_specs.size(); ++i) {
    const BarButtonSpec& s = m_specs[i];
    if (m_buttons[i]->m_hWnd)
      m_buttons[i]->SetWindowPos(nullptr, large ? s.largeX : s.smallX, large ? s.largeY : s.smallY, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
  MoveFields(large);
}

void CBarPanel::SetRedrawAll(BOOL on) {
  std::vector<CWnd*> windows = Controls();
  windows.insert(windows.begin(), this);
  for (CWnd* w : windows) {
    if (!w->m_hWnd) continue;
    w->SendMessage(WM_SETREDRAW, on);
    // Turning redrawing back on does not paint what was missed, so each window is invalidated.
    if (on) w->Invalidate(FALSE);
  }
}

void CBarPanel::OnPaint() {
  CPaintDC paint(this);
  const BarSkin skin = Skin();
  const SIZE size = m_large ? skin.largeBuffer : skin.smallBuffer;
  CDC buffer;
  buffer.CreateCompatibleDC(&paint);
  CBitmap image;
  // Made compatible with the paint DC: a new memory DC holds a monochrome bitmap, and one made
  // from it would have no colours.
  image.CreateCompatibleBitmap(&paint, size.cx, size.cy);
  CBitmap* oldImage = buffer.SelectObject(&image);
  CRect client;
  GetClientRect(&client);
  buffer.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CBitmap bitmap;
  if (bitmap.LoadBitmap(m_large ? skin.large : skin.small)) {
    BITMAP info{};
    bitmap.GetBitmap(&info);
    CDC source;
    source.CreateCompatibleDC(&paint);
    CBitmap* old = source.SelectObject(&bitmap);
    // The large skin is copied opaquely. In the small one, pixels of the colour at its top left
    // corner let the button-face background show through.
    if (m_large)
      buffer.BitBlt(0, 0, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
    else
      buffer.TransparentBlt(0, 0, info.bmWidth, info.bmHeight, &source, 0, 0, info.bmWidth, info.bmHeight,
                            source.GetPixel(0, 0));
    source.SelectObject(old);
  }
  DrawIndicators(&buffer);
  paint.BitBlt(0, 0, size.cx, size.cy, &buffer, 0, 0, SRCCOPY);
  // The image is destroyed before the buffer DC, so it must not be selected any more.
  buffer.SelectObject(oldImage);
}

void CBarPanel::OnLButtonDown(UINT, CPoint point) {
  Host()->BeginBarDrag(point.x, point.y);
  Default();
}

// Answers a window asking who owns typed entries; null means that no owner is set.
LRESULT CBarPanel::OnEntryOwner(WPARAM, LPARAM) {
  return reinterpret_cast<LRESULT>(m_page ? m_page->EntryOwner() : nullptr);
}
