#include "framework/ui/MenuEx.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/MenuIcons.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ToolBar.h"

IMPLEMENT_DYNCREATE(CMenuEx, CMenu)

namespace {

constexpr COLORREF kImageMask = RGB(192, 192, 192);

void Split(const CString& text, CString* label, CString* shortcut) {
  const int tab = text.Find('\t');
  if (tab < 0) {
    *label = text;
    *shortcut = "";
    return;
  }
  *label = text.Left(tab);
  *shortcut = text.Mid(tab + 1);
}

}  // namespace

CMenuEx::~CMenuEx() { RemoveAllItems(); }

void CMenuEx::RemoveAllItems() {
  m_images.DeleteImageList();
  for (POSITION p = m_popupRecords.GetHeadPosition(); p;) delete m_popupRecords.GetNext(p);
  m_popupRecords.RemoveAll();
  for (POSITION p = m_commandRecords.GetStartPosition(); p;) {
    UINT id = 0;
    MenuItemData* data = nullptr;
    m_commandRecords.GetNextAssoc(p, id, data);
    delete data;
  }
  m_commandRecords.RemoveAll();
  m_labelWidth = 0;
  m_shortcutWidth = 0;
}

MenuItemData* CMenuEx::AddItem(UINT id, LPCTSTR text, HICON icon) {
  if (!m_images.GetSafeHandle()) return nullptr;
  auto* data = new MenuItemData;
  data->text = text ? text : "";
  data->image = icon ? m_images.Replace(-1, icon) : -1;
  if (id == static_cast<UINT>(-1)) {
    m_popupRecords.AddTail(data);
    return data;
  }
  MenuItemData* old = nullptr;
  if (m_commandRecords.Lookup(id, old)) delete old;
  m_commandRecords.SetAt(id, data);
  return data;
}

void CMenuEx::RemoveItem(UINT id) {
  MenuItemData* data = nullptr;
  if (!m_commandRecords.Lookup(id, data)) return;
  delete data;
  m_commandRecords.RemoveKey(id);
  if (m_commandRecords.IsEmpty()) m_commandRecords.RemoveAll();
}

BOOL CMenuEx::SetItemIcon(UINT id, HICON icon) {
  MenuItemData* data = nullptr;
  if (!m_images.GetSafeHandle() || !m_commandRecords.Lookup(id, data)) return FALSE;
  const int image = m_images.Replace(data->image, icon);
  if (image < 0) return FALSE;
  data->image = image;
  return TRUE;
}

BOOL CMenuEx::DestroyMenu() {
  RemoveAllItems();
  return CMenu::DestroyMenu();
}

BOOL CMenuEx::LoadToolBarImages(CWnd* parent, UINT toolbarId) {
  CToolBar toolbar;
  const AfxToolBarResource* resource = AfxFindToolBar(toolbarId);
  if (!parent || !resource ||
      !toolbar.CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
      !toolbar.LoadToolBar(toolbarId)) {
    if (toolbar.GetSafeHwnd()) toolbar.DestroyWindow();
    ConvertToOwnerDraw(nullptr, nullptr);
    return FALSE;
  }
  m_imageWidth = resource->width;
  m_imageHeight = resource->height;
  m_images.DeleteImageList();
  BOOL done = FALSE;
  CBitmap bitmap;
  if (m_images.Create(m_imageWidth, m_imageHeight, ILC_MASK | ILC_COLOR8, 20, 10) && bitmap.LoadBitmap(toolbarId) &&
      m_images.Add(&bitmap, kImageMask) >= 0) {
    ConvertToOwnerDraw(this, &toolbar);
    done = TRUE;
  }
  toolbar.DestroyWindow();
  return done;
}

void CMenuEx::ConvertToOwnerDraw(CMenu* menu, CToolBar* toolbar) {
  if (!menu) menu = this;
  const int count = menu->GetMenuItemCount();
  for (int pos = 0; pos < count; ++pos) {
    CMenu* sub = menu->GetSubMenu(pos);
    ConvertItems(sub ? sub : menu, toolbar);
  }
}

void CMenuEx::ConvertItems(CMenu* menu, CToolBar* toolbar) {
  const int count = menu->GetMenuItemCount();
  for (int pos = 0; pos < count; ++pos) {
    const UINT id = menu->GetMenuItemID(pos);
    if (id == 0) continue;
    const UINT state = menu->GetMenuState(static_cast<UINT>(pos), MF_BYPOSITION);
    const bool popup = id == static_cast<UINT>(-1);
    // A popup's state carries its item count where a command's has the owner-draw bit.
    const auto* itemData = reinterpret_cast<MenuItemData*>(menu->GetItemData(static_cast<UINT>(pos), MF_BYPOSITION));
    if (popup ? m_popupRecords.Find(const_cast<MenuItemData*>(itemData)) != nullptr : (state & MF_OWNERDRAW) != 0)
      continue;
    UINT flags = 0;
    if (popup) flags = (state & MF_MENUBARBREAK) ? MF_MENUBARBREAK : (state & MF_MENUBREAK) ? MF_MENUBREAK : 0;
    else flags = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_RADIOCHECK | MF_DEFAULT);
    CString text;
    menu->GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
    auto* data = new MenuItemData;
    data->text = text;
    if (toolbar && !popup) {
      const int index = toolbar->CommandToIndex(id);
      if (index >= 0) {
        UINT buttonId = 0, style = 0;
        int image = -1;
        toolbar->GetButtonInfo(index, buttonId, style, image);
        data->image = image;
      }
    }
    CMenu* sub = popup ? menu->GetSubMenu(pos) : nullptr;
    const UINT_PTR item = sub ? reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu()) : id;
    menu->ModifyMenu(static_cast<UINT>(pos), MF_BYPOSITION | MF_OWNERDRAW | flags | (sub ? MF_POPUP : 0), item,
                     reinterpret_cast<LPCTSTR>(data));
    if (popup) {
      m_popupRecords.AddTail(data);
      if (sub) ConvertItems(sub, toolbar);
    } else {
      MenuItemData* old = nullptr;
      if (m_commandRecords.Lookup(id, old)) delete old;
      m_commandRecords.SetAt(id, data);
    }
  }
}

LRESULT CMenuEx::MenuChar(UINT letter, HMENU popup) {
  auto upper = [](UINT c) { return c < 0x80 ? static_cast<UINT>(std::toupper(static_cast<int>(c))) : c; };
  const int count = ::GetMenuItemCount(popup);
  for (int pos = 0; pos < count; ++pos) {
    // A popup's state carries its item count where a command's has the owner-draw bit.
    const UINT id = ::GetMenuItemID(popup, pos);
    if (id == 0) continue;
    if (id != static_cast<UINT>(-1) && !(::GetMenuState(popup, static_cast<UINT>(pos), MF_BYPOSITION) & MF_OWNERDRAW))
      continue;
    const auto* data = reinterpret_cast<const MenuItemData*>(CMenu::FromHandle(popup)->GetItemData(static_cast<UINT>(pos), MF_BYPOSITION));
    if (!data) continue;
    const CString& text = data->text;
    for (int i = 0; i + 1 < text.GetLength(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      if (upper(static_cast<unsigned char>(text[i + 1])) == upper(letter))
        return MAKELRESULT(static_cast<WORD>(pos), MNC_EXECUTE);
      break;
    }
  }
  return MNC_IGNORE;
}

CSize CMenuEx::TextExtent(const CString& text) {
  if (text.IsEmpty()) return CSize(0, 0);
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  CFont font;
  font.CreateFontIndirect(&metrics.lfMenuFont);
  CWindowDC screen(nullptr);
  CFont* old = screen.SelectObject(&font);
  CRect r(0, 0, 0, 0);
  screen.DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
  screen.SelectObject(old);
  return r.Size();
}

void CMenuEx::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (!mis) return;
  const auto* data = reinterpret_cast<const MenuItemData*>(mis->itemData);
  if (data) {
    CString label, shortcut;
    Split(data->text, &label, &shortcut);
    m_labelWidth = std::max<int>(m_labelWidth, TextExtent(label).cx + 4);
    // A shortcut column keeps two spaces' width from the longest label, which never runs into it.
    const int gap = shortcut.IsEmpty() ? 0 : TextExtent("  ").cx;
    m_shortcutWidth = std::max<int>(m_shortcutWidth, TextExtent(shortcut).cx + 4 + gap);
    mis->itemWidth = static_cast<UINT>(m_imageWidth + m_columnGap + m_labelWidth + m_shortcutWidth);
  } else {
    mis->itemWidth = 0;
  }
  mis->itemHeight = static_cast<UINT>(std::max(::GetSystemMetrics(SM_CYMENU), m_imageHeight + 4));
}

void CMenuEx::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (!dc) return;
  const auto* data = reinterpret_cast<const MenuItemData*>(dis->itemData);
  MENUITEMINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_CHECKMARKS;
  const bool found = GetSafeHmenu() && GetMenuItemInfo(dis->itemID, &info, FALSE);
  // An item with its own "unchecked" mark shows it as a check box in either state.
  const bool checked = found ? (info.fState & MF_CHECKED) || info.hbmpUnchecked : (dis->itemState & ODS_CHECKED) != 0;
  const HBITMAP mark = !found ? nullptr : (info.fState & MF_CHECKED) ? info.hbmpChecked : info.hbmpUnchecked;
  if (checked) DrawChecked(dc, *dis, data, mark);
  else if (data) DrawPlain(dc, *dis, *data);
  else dc->FillSolidRect(&dis->rcItem, ::GetSysColor(COLOR_MENU));
  m_labelWidth = 0;
  m_shortcutWidth = 0;
}

void CMenuEx::DrawPlain(CDC* dc, const DRAWITEMSTRUCT& dis, const MenuItemData& data) {
  const CRect r(dis.rcItem);
  const int h = r.Height();
  const int x = r.left + 2;
  const int y = r.top + h / 2 - m_imageHeight / 2 + 1;
  const bool selected = dis.itemState & ODS_SELECTED, disabled = dis.itemState & ODS_DISABLED;
  const bool image = data.image >= 0;
  if (selected) {
    if (image && !disabled)
      dc->Draw3dRect(CRect(r.left + 1, y - 3, r.left + m_imageWidth + 5, y + m_imageHeight + 1),
                     ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    CRect rest = r;
    if (image) rest.left = r.left + m_imageWidth + 5;
    dc->FillSolidRect(&rest, ::GetSysColor(COLOR_HIGHLIGHT));
  } else {
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_MENU));
  }
  if (image) {
    if (disabled) {
      HICON icon = m_images.ExtractIcon(data.image);
      dc->DrawState(CPoint(x, y), CSize(m_imageWidth, m_imageHeight), icon, DST_ICON | DSS_DISABLED);
      ::DestroyIcon(icon);
    } else {
      m_images.Draw(dc, data.image, CPoint(x, y), ILD_TRANSPARENT);
    }
  }
  DrawLabel(dc, dis, data);
}

void CMenuEx::DrawChecked(CDC* dc, const DRAWITEMSTRUCT& dis, const MenuItemData* data, HBITMAP mark) {
  const CRect r(dis.rcItem);
  const bool selected = dis.itemState & ODS_SELECTED;
  if (selected) {
    CRect rest = r;
    rest.left = r.left + m_imageWidth + 5;
    dc->FillSolidRect(&rest, ::GetSysColor(COLOR_HIGHLIGHT));
  } else {
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_MENU));
  }
  const int x = r.left + 2;
  const int y = r.top + r.Height() / 2 - m_imageHeight / 2;
  const CRect box(r.left + 1, y - 2, r.left + m_imageWidth + 4, y + m_imageHeight + 2);
  if (mark) {
    // The item's own mark, copied in its own size.
    if (selected) dc->FillSolidRect(&box, ::GetSysColor(COLOR_MENU));
    BITMAP bm{};
    CDC src;
    if (CBitmap* bitmap = CBitmap::FromHandle(mark); bitmap && bitmap->GetBitmap(&bm) && src.CreateCompatibleDC(dc)) {
      HGDIOBJ old = src.SelectObject(static_cast<HGDIOBJ>(mark));
      dc->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &src, 0, 0, SRCCOPY);
      src.SelectObject(old);
    }
  } else {
    dc->Draw3dRect(&box, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    if (data && data->image >= 0) {
      m_images.Draw(dc, data->image, CPoint(x, y), ILD_TRANSPARENT);
    } else {
      CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_MENUTEXT));
      CPen* old = dc->SelectObject(&pen);
      for (int row = 0; row < 3; ++row) {
        const POINT tick[3] = {{x + 4, y + 6 + row}, {x + 6, y + 8 + row}, {x + 11, y + 3 + row}};
        dc->Polyline(tick, 3);
      }
      dc->SelectObject(old);
    }
  }
  if (data) DrawLabel(dc, dis, *data);
}

void CMenuEx::DrawLabel(CDC* dc, const DRAWITEMSTRUCT& dis, const MenuItemData& data) {
  const bool selected = dis.itemState & ODS_SELECTED, grayed = dis.itemState & ODS_GRAYED,
             disabled = dis.itemState & ODS_DISABLED;
  COLORREF colour = ::GetSysColor(COLOR_MENUTEXT);
  if (selected) colour = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  if (grayed) colour = ::GetSysColor(COLOR_GRAYTEXT);
  if (disabled) colour = ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  CString label, shortcut;
  Split(data.text, &label, &shortcut);
  CRect text(dis.rcItem);
  text.left += m_imageWidth + 6;
  const COLORREF oldColour = dc->SetTextColor(colour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  if (!disabled || selected) {
    dc->DrawText(label, &text, DT_SINGLELINE | DT_VCENTER);
    text.right -= m_columnGap;
    dc->DrawText(shortcut, &text, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  } else {
    const CSize labelSize = TextExtent(label), shortcutSize = TextExtent(shortcut);
    const int y = text.top + text.Height() / 2 - labelSize.cy / 2;
    dc->DrawState(CPoint(text.left, y), labelSize, label, DST_PREFIXTEXT | DSS_DISABLED, TRUE, 0);
    if (!shortcut.IsEmpty())
      dc->DrawState(CPoint(text.right - m_columnGap - shortcutSize.cx, y), shortcutSize, shortcut,
                    DST_PREFIXTEXT | DSS_DISABLED, TRUE, 0);
  }
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}
