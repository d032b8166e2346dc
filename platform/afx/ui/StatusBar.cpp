// Status bars: panes, indicators and the update pass.
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/afx/ui/internal/BarCmdUI.h"

using namespace zep::ui;


// ---------------------------------------------------------------- CStatusBar

struct CStatusBar::Impl {
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    // Width of the content alone; GetItemRect adds the borders. For a stretch pane it is the least
    // width.
    int width = 0;
    CString text;
  };
  std::vector<Pane> panes;
  // Used until CreateEx measures the font.
  int height = 22;
};

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
  ON_MESSAGE(WM_GETTEXT, &CStatusBar::OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, &CStatusBar::OnGetTextLength)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CStatusBar::CStatusBar() : m_pImpl(new Impl) {
  // GetItemRect insets the panes by these borders.
  m_cxLeftBorder = 2;
  m_cyTopBorder = 2;
  m_cxRightBorder = 2;
  m_cyBottomBorder = 0;
}
CStatusBar::~CStatusBar() { delete m_pImpl; }

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }
// The CBRS_ bits stay in m_dwStyle and the rest go to the window. The font is measured on a screen
// DC first, because the window's rectangle needs the height: a 14 pixel font gives 14 + 8 = 22.
// The extended control style is ignored.
BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
  m_dwStyle = style & CBRS_ALL;
  CClientDC dc(nullptr);
  CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  m_pImpl->height = tm.tmHeight + 8;
  // A failure returns before the bar is added to the frame, so the frame never lists a bar without
  // a window.
  if (!CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 100, m_pImpl->height), parent, id)) return FALSE;
  // The parent must not be null. One that is not a frame is allowed, but then the bar has no dock
  // site and takes no part in a frame's layout.
  m_pDockSite = parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))), FALSE);
  return TRUE;
}

// Replaces every pane, texts included. An id whose string can't be loaded makes the result FALSE,
// yet its pane is still added, so indexes keep matching the array. With a null array each pane
// gets id 0.
BOOL CStatusBar::SetIndicators(const UINT* ids, int n) {
  m_pImpl->panes.clear();
  CClientDC dc(this);
  dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  BOOL ok = TRUE;
  for (int i = 0; i < n; ++i) {
    Impl::Pane p;
    p.id = ids ? ids[i] : 0;
    if (p.id != ID_SEPARATOR) {
      if (!p.text.LoadString(p.id)) ok = FALSE;
      // A text 30 pixels wide is stored as 38, and GetItemRect then draws the pane 44 wide.
      p.width = dc.GetTextExtent(p.text).cx + 8;
    }
    // Only a separator in first place becomes the borderless stretch pane for messages; later
    // separators keep width 0 and no style until SetPaneInfo.
    if (i == 0 && p.id == ID_SEPARATOR) p.style = SBPS_NOBORDERS | SBPS_STRETCH;
    m_pImpl->panes.push_back(p);
  }
  Invalidate();
  return ok;
}

int CStatusBar::GetCount() const { return static_cast<int>(m_pImpl->panes.size()); }
// The pane's text is kept. An index out of range is ignored.
void CStatusBar::SetPaneInfo(int i, UINT id, UINT style, int w) {
  if (i < 0 || i >= GetCount()) return;
  Impl::Pane& p = m_pImpl->panes[static_cast<size_t>(i)];
  p.id = id;
  p.style = style;
  p.width = w;
  Invalidate();
}
void CStatusBar::GetPaneInfo(int i, UINT& id, UINT& style, int& w) const {
  if (i < 0 || i >= GetCount()) { id = style = 0; w = 0; return; }
  const Impl::Pane& p = m_pImpl->panes[static_cast<size_t>(i)];
  id = p.id;
  style = p.style;
  w = p.width;
}
UINT CStatusBar::GetPaneStyle(int i) const { return i >= 0 && i < GetCount() ? m_pImpl->panes[static_cast<size_t>(i)].style : 0; }
void CStatusBar::SetPaneStyle(int i, UINT s) {
  if (i < 0 || i >= GetCount()) return;
  m_pImpl->panes[static_cast<size_t>(i)].style = s;
  Invalidate();
}
BOOL CStatusBar::SetPaneText(int i, LPCTSTR s, BOOL update) {
  if (i < 0 || i >= GetCount()) return FALSE;
  CString& t = m_pImpl->panes[static_cast<size_t>(i)].text;
  // Unchanged text returns early, which saves a repaint when the update pass sets the same text
  // again and again. Null compares as empty.
  if (t == (s ? s : "")) return TRUE;
  t = s;
  // With update off the text is stored but the pane shows it only at its next repaint.
  if (update) {
    CRect r;
    GetItemRect(i, &r);
    InvalidateRect(&r);
  }
  return TRUE;
}
CString CStatusBar::GetPaneText(int i) const { return i >= 0 && i < GetCount() ? m_pImpl->panes[static_cast<size_t>(i)].text : CString(); }
// The first match wins, so of several separators the leftmost is found; -1 means none.
int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i) if (m_pImpl->panes[static_cast<size_t>(i)].id == id) return i;
  return -1;
}
UINT CStatusBar::GetItemID(int i) const { return i >= 0 && i < GetCount() ? m_pImpl->panes[static_cast<size_t>(i)].id : 0; }

// Works out the places afresh from the client width on each call, so nothing has to be kept in
// step when panes or the window change. An index out of range gives an empty rectangle.
void CStatusBar::GetItemRect(int i, LPRECT out) const {
  CRect client;
  GetClientRect(&client);
  // Fixed panes keep their width (plus borders); stretch panes share what is left.
  int fixed = 0, stretch = 0;
  for (const Impl::Pane& p : m_pImpl->panes) {
    if (p.style & SBPS_STRETCH) ++stretch;
    else fixed += p.width + 8;
  }
  // In a 400 wide client with one stretch pane and one fixed pane of 40, fixed is 48 and room is
  // 400 - 2 - 2 - 16 - 48 = 332. The stretch pane runs from 2 to 334 and the fixed one from 336 to
  // 382. The 16 pixels stay free at the right end.
  int room = client.Width() - m_cxLeftBorder - m_cxRightBorder - 16 - fixed;
  int x = m_cxLeftBorder;
  for (int k = 0; k < GetCount(); ++k) {
    const Impl::Pane& p = m_pImpl->panes[static_cast<size_t>(k)];
    // A fixed pane's 6 here and the gap of 2 below make up the 8 counted in fixed. When room is
    // short or negative, a stretch pane falls back to its own width.
    int w = (p.style & SBPS_STRETCH) ? std::max(p.width, stretch ? room / stretch : 0) : p.width + 6;
    if (k == i) {
      *out = CRect(x, m_cyTopBorder, x + w, client.bottom - m_cyBottomBorder - 1);
      return;
    }
    x += w + 2;
  }
  *out = CRect(0, 0, 0, 0);
}

// The huge width asks for the whole row, whatever the frame's size.
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, m_pImpl->height); }

// Places come from GetItemRect, so what is painted agrees with what callers are told and what
// SetPaneText invalidates.
void CStatusBar::DoPaint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CFont* old = dc->SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  dc->SetBkMode(TRANSPARENT);
  for (int i = 0; i < GetCount(); ++i) {
    const Impl::Pane& p = m_pImpl->panes[static_cast<size_t>(i)];
    CRect r;
    GetItemRect(i, &r);
    if (!(p.style & SBPS_NOBORDERS)) {
      // Swapping highlight and shadow makes the edge look raised in place of sunken; StatusCmdUI
      // shows a checked item this way.
      if (p.style & SBPS_POPOUT) dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
      else dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    CRect inner = r;
    inner.DeflateRect(3, 1);
    // An owner-drawn pane gets its border here, then DrawItem paints the inside and the default
    // text is skipped. itemData points into the pane's own string, so a handler should not keep it
    // after the call.
    if (p.style & SBPS_OWNERDRAW) {
      DRAWITEMSTRUCT dis{0, GetDlgCtrlID(), static_cast<UINT>(i), ODA_DRAWENTIRE, 0, m_hWnd, dc->GetSafeHdc(), inner,
                         reinterpret_cast<ULONG_PTR>(static_cast<LPCTSTR>(p.text))};
      DrawItem(&dis);
      continue;
    }
    dc->SetTextColor(::GetSysColor((p.style & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    if (!(p.style & SBPS_DISABLED) || true) dc->DrawText(p.text, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  dc->SelectObject(old);
}

// The bar's window text is the text of its first separator pane, or of pane 0 if there is no
// separator. OnGetText and OnGetTextLength choose the pane the same way.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lp) {
  int i = CommandToIndex(ID_SEPARATOR);
  if (i < 0) i = 0;
  SetPaneText(i, reinterpret_cast<LPCTSTR>(lp), TRUE);
  return TRUE;
}
LRESULT CStatusBar::OnGetText(WPARAM wp, LPARAM lp) {
  CString t = GetPaneText(std::max(0, CommandToIndex(ID_SEPARATOR)));
  int n = static_cast<int>(wp);
  char* buf = reinterpret_cast<char*>(lp);
  if (!buf || n <= 0) return 0;
  // The buffer size counts the ending zero: with room for 5, "Ready" is cut to "Read" and 4 is
  // returned.
  int c = std::min(n - 1, t.GetLength());
  memcpy(buf, static_cast<LPCTSTR>(t), static_cast<size_t>(c));
  buf[c] = 0;
  return c;
}
LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) { return GetPaneText(std::max(0, CommandToIndex(ID_SEPARATOR))).GetLength(); }
void CStatusBar::OnSize(UINT t, int cx, int cy) {
  CControlBar::OnSize(t, cx, cy);
  // A new width moves the stretch panes' edges and all panes after them, so the whole bar is
  // repainted.
  Invalidate();
}

namespace {
// Panes show a check popped out, and take the handler's text.
class StatusCmdUI : public BarItemCmdUI {
 public:
  // The base class reads and writes item styles through these two functions, with SBPS_DISABLED as
  // the bit for a disabled item.
  explicit StatusCmdUI(CStatusBar* bar)
      : BarItemCmdUI(bar, SBPS_DISABLED, [bar](int i) { return bar->GetPaneStyle(i); },
                     [bar](int i, UINT s) { bar->SetPaneStyle(i, s); }),
        m_bar(bar) {}
  // Only the pop-out bit changes, so a disabled or stretch pane stays so.
  void SetCheck(int c) override {
    UINT s = Style();
    SetStyle(c ? (s | SBPS_POPOUT) : (s & ~SBPS_POPOUT));
  }
  void SetText(LPCTSTR t) override { m_bar->SetPaneText(static_cast<int>(m_nIndex), t); }

 private:
  CStatusBar* m_bar;
};
}  // namespace

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
  StatusCmdUI ui(this);
  // Indicator panes without handlers stay as they are.
  ui.UpdateItems(target, FALSE, GetCount(), [this](int i, UINT* id) {
    *id = GetItemID(i);
    return *id != ID_SEPARATOR;
  });
}

