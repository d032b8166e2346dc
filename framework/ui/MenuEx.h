// The menus of the window plug-ins: every item drawn by the framework with an optional image
// (the toolbar button of the same command), its label and a right-aligned shortcut text (the
// part of the item text after a tab). Popups that cannot take images stay ordinary menus.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/Map.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/Menu.h"

class CToolBar;

// What a converted item carries as its item data.
struct MenuItemData {
  CString text;  // label, optionally a tab and the shortcut text
  int image = -1;
};

class CMenuEx : public CMenu {
  DECLARE_DYNCREATE(CMenuEx)
 public:
  CMenuEx() = default;
  ~CMenuEx() override;

  // Takes the images of a toolbar resource and converts the whole menu; TRUE only when the
  // images were loaded and the menu converted with them.
  BOOL LoadToolBarImages(CWnd* parent, UINT toolbarId);
  // Converts the items of menu (this one when null); the toolbar gives each command its image.
  void ConvertToOwnerDraw(CMenu* menu, CToolBar* toolbar);
  void RemoveAllItems();
  // An item record with the text and the icon appended to the images (-1 without an icon); id -1
  // appends it to the popup records, any other id replaces that id's record. Null without images.
  MenuItemData* AddItem(UINT id, LPCTSTR text, HICON icon);
  void RemoveItem(UINT id);
  // The id's record takes the icon, appended or in place of its image; FALSE without images or
  // without a record.
  BOOL SetItemIcon(UINT id, HICON icon);
  BOOL DestroyMenu();

  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // The answer to WM_MENUCHAR for a popup of converted items: the first item whose label has
  // the letter after its "&" (in any case) is chosen; MNC_IGNORE when none has.
  static LRESULT MenuChar(UINT letter, HMENU popup);

  // The size of a text in the menu font (ampersands taken as mnemonics); 0 x 0 when empty.
  static CSize TextExtent(const CString& text);

  int m_labelWidth = 0;
  int m_shortcutWidth = 0;
  int m_columnGap = 16;
  int m_imageWidth = 16;
  int m_imageHeight = 16;
  CImageList m_images;
  CList<MenuItemData*, MenuItemData*> m_popupRecords{10};
  CMap<UINT, UINT, MenuItemData*, MenuItemData*> m_commandRecords{10};

 private:
  void ConvertItems(CMenu* menu, CToolBar* toolbar);
  void DrawPlain(CDC* dc, const DRAWITEMSTRUCT& dis, const MenuItemData& data);
  // `mark`: the item's own check bitmap for its state, drawn instead of the framed image or mark.
  void DrawChecked(CDC* dc, const DRAWITEMSTRUCT& dis, const MenuItemData* data, HBITMAP mark);
  void DrawLabel(CDC* dc, const DRAWITEMSTRUCT& dis, const MenuItemData& data);
};
