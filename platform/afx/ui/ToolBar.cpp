// Tool bars: buttons from a tool-bar resource, drop-downs, tool tips and the update pass.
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


// ---------------------------------------------------------------- CToolBar

struct CToolBar::Impl {
  // The style holds both the kind of button and its state (checked, disabled, hidden). For a
  // separator, image is a width in pixels and not an index into the strip.
  struct Button {
    UINT id = 0;
    UINT style = 0;
    int image = -1;
    CString text;
  };
  std::vector<Button> buttons;
  CSize sizeButton{23, 22};
  CSize sizeImage{16, 15};
  QImage strip;
  // Index of the button held down with the mouse, or -1. Like hover it is a position in buttons,
  // so it loses its meaning when earlier items are removed.
  int pressed = -1;
  bool pressedArrow = false;
  int hover = -1;
};

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CToolBar::CToolBar() : m_pImpl(new Impl) {}
CToolBar::~CToolBar() { delete m_pImpl; }

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

// The CBRS_ bits are kept in m_dwStyle and taken out of the style that the window gets. The border
// rectangle is not used. The starting height is the button height plus 6, 28 with the default
// size; the width of 100 is only a starting value.
BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id) {
  m_dwStyle = style & CBRS_ALL;
  if (ctrlStyle & TBSTYLE_EX_DRAWDDARROWS) m_dwExStyle |= TBSTYLE_EX_DRAWDDARROWS;
  if (!CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 100, m_pImpl->sizeButton.cy + 6), parent, id))
    return FALSE;
  // The parent serves as dock site if it is a frame, otherwise the frame above it does. Without
  // either, the bar works undocked and the layout calls elsewhere are skipped.
  m_pDockSite = parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : GetParentFrame();
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  return TRUE;
}

// An unknown id leaves the bar as it was. Sizes are set first because SetButtons starts a layout
// that measures with them. An image of 16 by 15 gives buttons of 23 by 22. A missing bitmap is no
// failure: the strip is emptied, so an old one is not shown with the new buttons, and DoPaint
// falls back to their texts.
BOOL CToolBar::LoadToolBar(UINT id) {
  const AfxToolBarResource* tb = AfxFindToolBar(id);
  if (!tb) return FALSE;
  SetSizes(CSize(tb->width + 7, tb->height + 7), CSize(tb->width, tb->height));
  if (!LoadBitmap(id)) m_pImpl->strip = QImage();
  return SetButtons(tb->ids.data(), static_cast<int>(tb->ids.size()));
}

BOOL CToolBar::LoadBitmap(UINT id) {
  CBitmap b;  // the bar keeps a copy of the image; the bitmap goes here
  if (!b.LoadBitmap(id)) return FALSE;
  return SetBitmap(static_cast<HBITMAP>(b.GetSafeHandle()));
}

BOOL CToolBar::SetBitmap(HBITMAP h) {
  CBitmap* b = CBitmap::FromHandle(h);
  if (!b) return FALSE;
  CSize s = b->GetBitmapDimension();
  QImage img(s.cx, s.cy, QImage::Format_RGB32);
  // A 32-bit format has no padding at the end of a row, so width * height * 4 is exactly the size
  // of the image buffer.
  b->GetBitmapBits(static_cast<DWORD>(s.cx * s.cy * 4), img.bits());
  // The strip's face colour (light grey) shows the bar behind it.
  QImage a = img.convertToFormat(QImage::Format_ARGB32);
  // Setting a pixel to 0 also clears its alpha, which is what DoPaint tests later. The mask leaves
  // the alpha byte out of the comparison.
  for (int y = 0; y < a.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(a.scanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0xC0C0C0) line[x] = 0;
  }
  m_pImpl->strip = a;
  Invalidate();
  return TRUE;
}

// Replaces all buttons, along with their texts and states. Separators use up no image: ids of A,
// separator, B get the image values 0, 8 and 1, where 8 is a width. With a null array, n buttons
// with id 0 and images 0 to n - 1 are made, to be filled in through SetButtonInfo.
BOOL CToolBar::SetButtons(const UINT* ids, int n) {
  m_pImpl->buttons.clear();
  int image = 0;
  for (int i = 0; i < n; ++i) {
    Impl::Button b;
    b.id = ids ? ids[i] : 0;
    if (ids && b.id == ID_SEPARATOR) {
      b.style = TBBS_SEPARATOR;
      b.image = 8;  // separators keep their width in the image field
    } else {
      b.image = image++;
    }
    m_pImpl->buttons.push_back(b);
  }
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  Invalidate();
  return TRUE;
}

// Neither lays out nor repaints; the new sizes show at the next layout or paint.
void CToolBar::SetSizes(SIZE button, SIZE image) {
  m_pImpl->sizeButton = button;
  m_pImpl->sizeImage = image;
}

int CToolBar::GetCount() const { return static_cast<int>(m_pImpl->buttons.size()); }
// Gives the first match, or -1. Separators are passed over whatever id they carry, so a search for
// 0 does not stop at one.
int CToolBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_pImpl->buttons.size(); ++i)
    if (m_pImpl->buttons[i].id == id && !(m_pImpl->buttons[i].style & TBBS_SEPARATOR)) return static_cast<int>(i);
  return -1;
}
UINT CToolBar::GetItemID(int i) const {
  return i >= 0 && i < GetCount() ? m_pImpl->buttons[static_cast<size_t>(i)].id : 0;
}
UINT CToolBar::GetButtonStyle(int i) const {
  return i >= 0 && i < GetCount() ? m_pImpl->buttons[static_cast<size_t>(i)].style : 0;
}
void CToolBar::SetButtonStyle(int i, UINT s) {
  if (i < 0 || i >= GetCount()) return;
  UINT& cur = m_pImpl->buttons[static_cast<size_t>(i)].style;
  // The update pass sets styles through here again and again; returning early on an equal style
  // spares a repaint each time.
  if (cur == s) return;
  cur = s;
  Invalidate();
}
void CToolBar::GetButtonInfo(int i, UINT& id, UINT& style, int& image) const {
  if (i < 0 || i >= GetCount()) { id = style = 0; image = 0; return; }
  const Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
  id = b.id;
  style = b.style;
  image = b.image;
}
void CToolBar::SetButtonInfo(int i, UINT id, UINT style, int image) {
  if (i < 0 || i >= GetCount()) return;
  Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
  b.id = id;
  b.style = style;
  b.image = image;
  // A new style or image can change the width of the item, since a separator's image is its width,
  // so the frame has to lay out again.
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  Invalidate();
}
BOOL CToolBar::SetButtonText(int i, LPCTSTR s) {
  if (i < 0 || i >= GetCount()) return FALSE;
  m_pImpl->buttons[static_cast<size_t>(i)].text = s;
  Invalidate();
  return TRUE;
}
CString CToolBar::GetButtonText(int i) const {
  return i >= 0 && i < GetCount() ? m_pImpl->buttons[static_cast<size_t>(i)].text : CString();
}

// A separator without a positive width gets 8 pixels. The 12 extra pixels for an arrow are added
// only if the bar draws separate arrows: a 23 pixel drop-down button then takes 35.
static int ButtonWidth(const CToolBar::Impl& d, const CToolBar::Impl::Button& b, bool arrows) {
  if (b.style & TBBS_SEPARATOR) return b.image > 0 ? b.image : 8;
  return d.sizeButton.cx + ((b.style & TBBS_DROPDOWN) && arrows ? 12 : 0);
}

// Walks the items from the border on and adds up their extents, so a rectangle depends on all
// items before it. In a row of a 23 pixel button, an 8 pixel separator and another button, the
// last one runs from 31 to 54 past the left border. A floating bar counts as horizontal even with
// the vertical style. An index out of range gives an empty rectangle.
void CToolBar::GetItemRect(int i, LPRECT r) const {
  bool horz = !(m_dwStyle & CBRS_ORIENT_VERT) || (m_dwStyle & CBRS_FLOATING);
  int pos = horz ? m_cxLeftBorder : m_cyTopBorder;
  bool arrows = m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS;
  for (int k = 0; k < GetCount(); ++k) {
    const Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(k)];
    int w = (b.style & TBBS_HIDDEN) ? 0 : ButtonWidth(*m_pImpl, b, arrows);
    if (k == i) {
      if (horz) *r = CRect(pos, m_cyTopBorder, pos + w, m_cyTopBorder + m_pImpl->sizeButton.cy);
      else *r = CRect(m_cxLeftBorder, pos, m_cxLeftBorder + m_pImpl->sizeButton.cx, pos + ((b.style & TBBS_SEPARATOR) ? w : m_pImpl->sizeButton.cy));
      return;
    }
    pos += horz ? w : ((b.style & TBBS_SEPARATOR) ? w : m_pImpl->sizeButton.cy);
  }
  *r = CRect(0, 0, 0, 0);
}

// The far edge of the last item already includes the leading border, because GetItemRect starts
// there, so only the trailing one is added along the bar. Across the bar both borders count.
CSize CToolBar::CalcFixedLayout(BOOL, BOOL horz) {
  CRect last(0, 0, 0, 0);
  if (GetCount()) GetItemRect(GetCount() - 1, &last);
  if (horz) return CSize(last.right + m_cxRightBorder, m_pImpl->sizeButton.cy + m_cyTopBorder + m_cyBottomBorder);
  return CSize(m_pImpl->sizeButton.cx + m_cxLeftBorder + m_cxRightBorder, last.bottom + m_cyBottomBorder);
}

// Disabled buttons are hit as well, so callers that act on a hit have to test for that state.
// Separators, hidden buttons and free space give -1.
int CToolBar::HitTest(CPoint pt) const {
  for (int i = 0; i < GetCount(); ++i) {
    CRect r;
    GetItemRect(i, &r);
    if (r.PtInRect(pt) && !(m_pImpl->buttons[static_cast<size_t>(i)].style & (TBBS_SEPARATOR | TBBS_HIDDEN))) return i;
  }
  return -1;
}

// The base class paints first, then each visible item goes on top: the edge, then the image or
// else the text, then the arrow.
void CToolBar::DoPaint(CDC* dc) {
  CControlBar::DoPaint(dc);
  bool arrows = m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS;
  for (int i = 0; i < GetCount(); ++i) {
    const Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
    if (b.style & TBBS_HIDDEN) continue;
    CRect r;
    GetItemRect(i, &r);
    if (b.style & TBBS_SEPARATOR) {
      int x = r.left + r.Width() / 2;
      dc->FillSolidRect(x - 1, r.top + 2, 1, r.Height() - 4, ::GetSysColor(COLOR_BTNSHADOW));
      dc->FillSolidRect(x, r.top + 2, 1, r.Height() - 4, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    // A check and a press look the same. The mouse press counts only for the index kept in
    // pressed, not for the arrow part.
    bool down = (b.style & (TBBS_CHECKED | TBBS_PRESSED)) || (m_pImpl->pressed == i && !m_pImpl->pressedArrow);
    bool disabled = b.style & TBBS_DISABLED;
    if (down) dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (m_pImpl->hover == i && !disabled) dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    QImage img;
    int iw = m_pImpl->sizeImage.cx, ih = m_pImpl->sizeImage.cy;
    // The image has to lie wholly within the strip. With 16 pixel images and a strip of 48, images
    // 0 to 2 are drawn; image 3 would need 64, so that button shows its text instead.
    if (!m_pImpl->strip.isNull() && b.image >= 0 && (b.image + 1) * iw <= m_pImpl->strip.width())
      img = m_pImpl->strip.copy(b.image * iw, 0, iw, ih);
    int bw = m_pImpl->sizeButton.cx;
    // Centred over the button without its arrow part: a 16 pixel image in a 23 pixel button starts
    // 3 pixels in, and 4 when down, which makes it look pushed.
    int x = r.left + (bw - iw) / 2 + (down ? 1 : 0), y = r.top + (r.Height() - ih) / 2 + (down ? 1 : 0);
    if (!img.isNull()) {
      if (disabled) {
        // Greyed: the image's shape in the shadow colour.
        QImage g = img;
        QRgb shadow = qRgb(160, 160, 160);
        for (int yy = 0; yy < g.height(); ++yy) {
          auto* line = reinterpret_cast<QRgb*>(g.scanLine(yy));
          for (int xx = 0; xx < g.width(); ++xx)
            if (qAlpha(line[xx])) line[xx] = shadow;
        }
        img = g;
      }
      CBitmap bm;
      QImage keyed = img.convertToFormat(QImage::Format_ARGB32);
      // TransparentBlt leaves out one colour and knows no alpha, so clear pixels are painted in
      // the same magenta that the call below names as its key. The alpha is gone after the
      // conversion to RGB32.
      for (int yy = 0; yy < keyed.height(); ++yy) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(yy));
        for (int xx = 0; xx < keyed.width(); ++xx) if (!qAlpha(line[xx])) line[xx] = qRgb(255, 0, 255);
      }
      QImage rgb = keyed.convertToFormat(QImage::Format_RGB32);
      bm.CreateBitmap(iw, ih, 1, 32, rgb.constBits());
      CDC mem;
      mem.CreateCompatibleDC(dc);
      CBitmap* old = mem.SelectObject(&bm);
      dc->TransparentBlt(x, y, iw, ih, &mem, 0, 0, iw, ih, RGB(255, 0, 255));
      // The former bitmap goes back before bm and mem are destroyed; GDI does not want a bitmap
      // deleted while a device context holds it.
      mem.SelectObject(old);
    } else if (!b.text.IsEmpty()) {
      CRect tr = r;
      dc->SetBkMode(TRANSPARENT);
      dc->SetTextColor(::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
      CFont* of = dc->SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
      dc->DrawText(b.text, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      dc->SelectObject(of);
    }
    if ((b.style & TBBS_DROPDOWN) && arrows) {
      int ax = r.right - 9, ay = r.top + r.Height() / 2 - 1;
      CPen pen(PS_SOLID, 1, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
      CPen* op = dc->SelectObject(&pen);
      // Each line starts one pixel further in and ends one sooner, giving spans of 5, 3 and 1
      // pixels: a triangle pointing down.
      for (int k = 0; k < 3; ++k) {
        dc->MoveTo(ax + k, ay + k);
        dc->LineTo(ax + 5 - k, ay + k);
      }
      dc->SelectObject(op);
    }
  }
}

void CToolBar::OnLButtonDown(UINT flags, CPoint pt) {
  int i = HitTest(pt);
  if (i < 0) {
    // Outside the buttons the bar itself is dragged.
    if (m_pDockContext) CControlBar::OnLButtonDown(flags, pt);
    return;
  }
  if (m_pImpl->buttons[static_cast<size_t>(i)].style & TBBS_DISABLED) return;
  CRect r;
  GetItemRect(i, &r);
  // Without separate arrows the whole drop-down button acts as its arrow. With them only the right
  // 12 pixels do: in a button from 10 to 45, x from 33 on opens the drop-down. It opens on the
  // press, while a plain click waits for the release.
  bool arrow = (m_pImpl->buttons[static_cast<size_t>(i)].style & TBBS_DROPDOWN) &&
               (!(m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS) || pt.x >= r.right - 12);
  if (arrow) {
    ClickButton(i, TRUE);
    return;
  }
  m_pImpl->pressed = i;
  m_pImpl->pressedArrow = false;
  // With the capture, the release arrives in OnLButtonUp even when the mouse has left the bar, so
  // pressed is reset.
  SetCapture();
  Invalidate();
}

// Clicks only if the button is released over the item it was pressed on; moving off before the
// release cancels.
void CToolBar::OnLButtonUp(UINT, CPoint pt) {
  int i = m_pImpl->pressed;
  // Reset before ClickButton, whose command handler may change the buttons or show a window of its
  // own.
  m_pImpl->pressed = -1;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Invalidate();
  if (i >= 0 && HitTest(pt) == i) ClickButton(i, FALSE);
}

void CToolBar::OnMouseMove(UINT, CPoint pt) {
  int i = HitTest(pt);
  // The mouse sends many moves over one button; repainting and changing the tip only when the
  // index differs avoids needless work. Off the buttons the empty tip removes the last one.
  if (i != m_pImpl->hover) {
    m_pImpl->hover = i;
    Invalidate();
    if (WndRecord* r = Find(m_hWnd); r && r->widget && (m_dwStyle & CBRS_TOOLTIPS))
      r->widget->setToolTip(i >= 0 ? FromAnsi(GetToolTipText(i)) : QString());
  }
}

// A string of "Opens a file\nOpen\nFile" gives "Open", and one without a line break is used whole.
// Id 0 or a command without a string gives an empty tip.
CString CToolBar::GetToolTipText(int i) const {
  CString s, full;
  UINT id = GetItemID(i);
  if (!id || !full.LoadString(id)) return s;
  // The tip is the string's second line; a third (the command's group) is not shown.
  const int nl = full.Find('\n');
  if (nl < 0) return full;
  s = full.Mid(nl + 1);
  const int end = s.Find('\n');
  return end < 0 ? s : s.Left(end);
}

// Goes to the dock site, else the parent frame, else the parent. The call is synchronous, so
// whatever the receiver writes into nm is there on return. The header is filled in here; the other
// fields are the caller's. Without a receiver the result is 0, which the customize dialog takes as
// a refusal or as the end of the list.
LRESULT CToolBar::SendToolBarNotify(UINT code, NMTOOLBAR& nm) {
  CWnd* owner = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParentFrame();
  if (!owner) owner = GetParent();
  if (!owner) return 0;
  nm.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
  return owner->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&nm));
}

// Turns the separate state and style of a TBBUTTON into the single style kept here. Style bits
// other than the listed ones are dropped. A button without TBSTATE_ENABLED becomes disabled; a
// separator does not, and its id is forced to 0.
BOOL CToolBar::InsertButton(int i, const TBBUTTON& tb) {
  Impl::Button b;
  b.id = static_cast<UINT>(tb.idCommand);
  b.image = tb.iBitmap;
  b.style = tb.fsStyle & (TBBS_SEPARATOR | TBBS_CHECKBOX | TBBS_GROUP | TBBS_DROPDOWN | TBBS_AUTOSIZE);
  if (b.style & TBBS_SEPARATOR) b.id = 0;
  if (!(tb.fsState & TBSTATE_ENABLED) && !(b.style & TBBS_SEPARATOR)) b.style |= TBBS_DISABLED;
  if (tb.fsState & TBSTATE_CHECKED) b.style |= TBBS_CHECKED;
  if (tb.fsState & TBSTATE_HIDDEN) b.style |= TBBS_HIDDEN;
  auto& buttons = m_pImpl->buttons;
  // With three buttons, the indexes -1, 3 and 7 all append at position 3.
  const size_t at = i < 0 || i > GetCount() ? buttons.size() : static_cast<size_t>(i);
  buttons.insert(buttons.begin() + static_cast<std::ptrdiff_t>(at), b);
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  Invalidate();
  return TRUE;
}

BOOL CToolBar::DeleteButton(int i) {
  if (i < 0 || i >= GetCount()) return FALSE;
  m_pImpl->buttons.erase(m_pImpl->buttons.begin() + i);
  // The items behind the erased one move down by one, so kept indexes could name the wrong button.
  m_pImpl->pressed = m_pImpl->hover = -1;
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  Invalidate();
  return TRUE;
}

// The mouse handlers end up here too, so checks, notifications and commands have one path. Asking
// for the arrow of a button that is no drop-down makes a plain click. An arrow click sends
// TBN_DROPDOWN and neither changes a check nor sends a command.
void CToolBar::ClickButton(int i, BOOL arrow) {
  if (i < 0 || i >= GetCount()) return;
  Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
  if (b.style & (TBBS_DISABLED | TBBS_SEPARATOR)) return;
  CWnd* owner = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParentFrame();
  if (!owner) owner = GetParent();
  if (arrow && (b.style & TBBS_DROPDOWN)) {
    NMTOOLBAR nm{};
    nm.iItem = static_cast<int>(b.id);
    GetItemRect(i, &nm.rcButton);
    SendToolBarNotify(TBN_DROPDOWN, nm);
    return;
  }
  if (b.style & TBBS_CHECKBOX) {
    if (b.style & TBBS_GROUP) {
      // A group covers every TBBS_GROUP button of the bar, wherever it stands. Clicking the
      // checked one leaves it checked, while a check box outside a group toggles.
      for (auto& o : m_pImpl->buttons) if (&o != &b && (o.style & TBBS_GROUP)) o.style &= ~TBBS_CHECKED;
      b.style |= TBBS_CHECKED;
    } else {
      b.style ^= TBBS_CHECKED;
    }
  }
  Invalidate();
  // Sent last, so the handler finds the new check state. It may also rebuild the buttons, after
  // which b would no longer be valid, so nothing may use b past this line.
  owner->SendMessage(WM_COMMAND, MAKEWPARAM(b.id, BN_CLICKED), 0);
}

namespace {
// Buttons show a check as checked (1) or indeterminate (2); they show no text.
class ToolCmdUI : public BarItemCmdUI {
 public:
  // Hands the base class access by index, so its changes pass through SetButtonStyle and repaint
  // only when a style really differs.
  explicit ToolCmdUI(CToolBar* bar)
      : BarItemCmdUI(bar, TBBS_DISABLED, [bar](int i) { return bar->GetButtonStyle(i); },
                     [bar](int i, UINT s) { bar->SetButtonStyle(i, s); }) {}
  void SetCheck(int c) override {
    // Both bits are cleared first, so the two states exclude each other; a value other than 1 or 2
    // leaves the button unchecked.
    UINT s = Style() & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (c == 1) s |= TBBS_CHECKED;
    else if (c == 2) s |= TBBS_INDETERMINATE;
    SetStyle(s);
  }
  void SetText(LPCTSTR) override {}
};
}  // namespace

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  ToolCmdUI ui(this);
  // The lambda supplies the command id of an item and returns false for separators, which carry no
  // command.
  ui.UpdateItems(target, disableIfNoHandler, GetCount(), [this](int i, UINT* id) {
    const Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
    *id = b.id;
    return !(b.style & TBBS_SEPARATOR);
  });
  UpdateDialogControls(target, disableIfNoHandler);  // controls placed on separators
}

