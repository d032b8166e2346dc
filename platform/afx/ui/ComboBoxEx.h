// Extended combo boxes: combo box items with an image from an image list (a selected image, an
// overlay and an indent), and an edit field whose editing the parent hears of.
#pragma once

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/ToolTipText.h"

// Combo box messages; the extended combo box answers them for its items.
inline constexpr UINT CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147,
    CB_RESETCONTENT = 0x014B, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F, CB_GETITEMDATA = 0x0150,
    CB_SETITEMDATA = 0x0151, CB_SETITEMHEIGHT = 0x0153, CB_GETITEMHEIGHT = 0x0154, CB_GETDROPPEDSTATE = 0x0157;
inline constexpr int CB_OKAY = 0;

inline constexpr UINT CBEM_INSERTITEM = WM_USER + 1, CBEM_SETIMAGELIST = WM_USER + 2,
    CBEM_GETIMAGELIST = WM_USER + 3, CBEM_GETITEM = WM_USER + 4, CBEM_SETITEM = WM_USER + 5,
    CBEM_DELETEITEM = CB_DELETESTRING, CBEM_GETCOMBOCONTROL = WM_USER + 6, CBEM_GETEDITCONTROL = WM_USER + 7,
    CBEM_SETEXSTYLE = WM_USER + 8, CBEM_GETEXSTYLE = WM_USER + 9, CBEM_GETEXTENDEDSTYLE = WM_USER + 9,
    CBEM_HASEDITCHANGED = WM_USER + 10, CBEM_SETEXTENDEDSTYLE = WM_USER + 14;

// Which fields of an item are meant.
inline constexpr UINT CBEIF_TEXT = 0x1, CBEIF_IMAGE = 0x2, CBEIF_SELECTEDIMAGE = 0x4, CBEIF_OVERLAY = 0x8,
    CBEIF_INDENT = 0x10, CBEIF_LPARAM = 0x20, CBEIF_DI_SETITEM = 0x10000000;
// Extended styles.
inline constexpr DWORD CBES_EX_NOEDITIMAGE = 0x1, CBES_EX_NOEDITIMAGEINDENT = 0x2,
    CBES_EX_PATHWORDBREAKPROC = 0x4, CBES_EX_NOSIZELIMIT = 0x8, CBES_EX_CASESENSITIVE = 0x10;

// An item's text, image or indent asked of the parent each time it is shown (CBEN_GETDISPINFO).
inline constexpr int I_IMAGECALLBACK = -1, I_INDENTCALLBACK = -1;
// Pixels of one indent step.
inline constexpr int kComboExIndentPixels = 10;

struct COMBOBOXEXITEM {
  UINT mask;
  INT_PTR iItem;  // -1 on insert: at the end
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
};
using PCOMBOBOXEXITEM = COMBOBOXEXITEM*;
using PCCOMBOEXITEM = const COMBOBOXEXITEM*;

// Notices to the parent, through WM_NOTIFY.
inline constexpr UINT CBEN_FIRST = 0U - 800U;
inline constexpr UINT CBEN_GETDISPINFO = CBEN_FIRST - 0, CBEN_INSERTITEM = CBEN_FIRST - 1,
    CBEN_DELETEITEM = CBEN_FIRST - 2, CBEN_BEGINEDIT = CBEN_FIRST - 4, CBEN_ENDEDIT = CBEN_FIRST - 5,
    CBEN_DRAGBEGIN = CBEN_FIRST - 8;
inline constexpr int CBEMAXSTRLEN = 260;
// Why editing ended.
inline constexpr int CBENF_KILLFOCUS = 1, CBENF_RETURN = 2, CBENF_ESCAPE = 3, CBENF_DROPDOWN = 4;

struct NMCOMBOBOXEX {
  NMHDR hdr;
  COMBOBOXEXITEM ceItem;
};
using PNMCOMBOBOXEX = NMCOMBOBOXEX*;
// CBEN_ENDEDIT: an answer of TRUE keeps the field's text as it was before the edit.
struct NMCBEENDEDIT {
  NMHDR hdr;
  BOOL fChanged;
  int iNewSelection;  // the item whose text the field holds, or CB_ERR
  char szText[CBEMAXSTRLEN];
  int iWhy;
};
using PNMCBEENDEDIT = NMCBEENDEDIT*;
struct NMCBEDRAGBEGIN {
  NMHDR hdr;
  int iItemid;
  char szText[CBEMAXSTRLEN];
};

class CComboBoxEx : public CComboBox {
 public:
  using CComboBox::Create;
  DECLARE_DYNAMIC(CComboBoxEx)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The index the item got, -1 on failure.
  int InsertItem(const COMBOBOXEXITEM* pCBItem);
  // The fields of pCBItem->mask of item pCBItem->iItem (the text copied into pszText).
  BOOL GetItem(COMBOBOXEXITEM* pCBItem);
  BOOL SetItem(const COMBOBOXEXITEM* pCBItem);
  // The number of items left, CB_ERR for no such item.
  int DeleteItem(int iIndex);
  // Every item deleted, each with its CBEN_DELETEITEM.
  void ResetContent();
  // The list whose images the items show; the previous one (the caller keeps ownership).
  CImageList* SetImageList(CImageList* pImageList);
  CImageList* GetImageList() const;
  DWORD GetExtendedStyle() const;
  DWORD SetExtendedStyle(DWORD dwExMask, DWORD dwExStyles);
  // The field's text was changed by typing since the last edit ended.
  BOOL HasEditChanged();
  // The box itself (its items and selection), and the edit field of a drop-down (null for a
  // drop list).
  CComboBox* GetComboBoxCtrl();
  CEdit* GetEditCtrl();
  // nIndex -1: the field's height; otherwise the list's items' height.
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemHeight(int nIndex) const;
};
