// Owner-drawn menus under the offscreen platform: conversion with toolbar images, measuring with
// running widths, and the drawn items (label column, checked image, disabled icon).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/ui/MenuEx.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/afx/ui/MenuIcons.h"

namespace {

CWinApp theApp("ZepFrameworkMenuTest");

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 120, nullptr, nullptr));
    ASSERT_TRUE(menu.LoadMenu(300));
  }
  void TearDown() override {
    menu.DestroyMenu();
    wnd.DestroyWindow();
  }
  MenuItemData* Record(UINT id) {
    MenuItemData* data = nullptr;
    return menu.m_commandRecords.Lookup(id, data) ? data : nullptr;
  }
  // Draws the item of command id into the window at row 0 and reads the pixels back.
  void Draw(UINT id, UINT state) {
    CClientDC dc(&wnd);
    dc.FillSolidRect(0, 0, 300, 120, RGB(255, 0, 255));
    DRAWITEMSTRUCT dis{ODT_MENU, 0, id, ODA_DRAWENTIRE, state, nullptr, dc.GetSafeHdc(), {0, 0, 200, 22},
                       reinterpret_cast<ULONG_PTR>(Record(id))};
    menu.DrawItem(&dis);
  }
  COLORREF At(int x, int y) {
    CClientDC dc(&wnd);
    return dc.GetPixel(x, y);
  }
  CWnd wnd;
  CMenuEx menu;
};

TEST_F(Menus, ConversionGivesCommandsTheirToolbarImages) {
  ASSERT_TRUE(menu.LoadToolBarImages(&wnd, 300));
  EXPECT_EQ(menu.m_imageWidth, 16);
  EXPECT_EQ(menu.m_imageHeight, 15);
  CMenu* edit = menu.GetSubMenu(0);
  ASSERT_NE(edit, nullptr);
  const struct {
    UINT id;
    int image;
    const char* text;
  } rows[] = {{41001, 0, "&Cut\tCtrl+X"}, {41002, 1, "C&opy"}, {41004, -1, "&Plain"}, {41003, 2, "&Grid"}};
  for (const auto& row : rows) {
    MenuItemData* data = Record(row.id);
    ASSERT_NE(data, nullptr) << row.id;
    EXPECT_EQ(data->image, row.image) << row.id;
    EXPECT_STREQ(data->text, row.text);
    EXPECT_TRUE(menu.GetMenuState(row.id, MF_BYCOMMAND) & MF_OWNERDRAW) << row.id;
  }
  EXPECT_FALSE(edit->GetMenuState(2, MF_BYPOSITION) & MF_OWNERDRAW) << "separators stay ordinary";
  EXPECT_EQ(menu.m_popupRecords.GetCount(), 1) << "the popup inside the popup";
  ASSERT_NE(edit->GetSubMenu(4), nullptr) << "a converted popup keeps its submenu";
  menu.DestroyMenu();
  EXPECT_EQ(menu.m_commandRecords.GetCount(), 0);
  EXPECT_EQ(menu.m_popupRecords.GetCount(), 0);
}

TEST_F(Menus, AddedItemsTakeTheirIconsIntoTheImages) {
  EXPECT_EQ(menu.AddItem(50000, "No images", nullptr), nullptr) << "not before the menu has images";
  EXPECT_FALSE(menu.SetItemIcon(41001, nullptr));
  ASSERT_TRUE(menu.LoadToolBarImages(&wnd, 300));
  HICON icon = menu.m_images.ExtractIcon(0);
  ASSERT_NE(icon, nullptr);
  const int images = menu.m_images.GetImageCount();
  MenuItemData* window = menu.AddItem(50000, "Song 1", icon);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->text, "Song 1");
  EXPECT_EQ(window->image, images);
  EXPECT_EQ(Record(50000), window);
  MenuItemData* plain = menu.AddItem(50000, "Song 1 again", nullptr);
  EXPECT_EQ(Record(50000), plain) << "the id's record is replaced";
  EXPECT_EQ(plain->image, -1);
  const INT_PTR popups = menu.m_popupRecords.GetCount();
  ASSERT_NE(menu.AddItem(static_cast<UINT>(-1), "Layouts", nullptr), nullptr);
  EXPECT_EQ(menu.m_popupRecords.GetCount(), popups + 1);
  // An item without an image gets a new one; one with an image has it replaced in place.
  ASSERT_TRUE(menu.SetItemIcon(50000, icon));
  EXPECT_EQ(Record(50000)->image, images + 1);
  const int count = menu.m_images.GetImageCount();
  ASSERT_TRUE(menu.SetItemIcon(41001, icon));
  EXPECT_EQ(Record(41001)->image, 0);
  EXPECT_EQ(menu.m_images.GetImageCount(), count);
  EXPECT_FALSE(menu.SetItemIcon(59999, icon)) << "no record";
  EXPECT_EQ(menu.m_images.GetImageCount(), count);
  menu.RemoveItem(50000);
  EXPECT_EQ(Record(50000), nullptr);
  menu.RemoveItem(59999);  // nothing there: nothing happens
  DestroyIcon(icon);
}

// The letter after an item label's "&" chooses it, a submenu's entry too; any other letter,
// or a menu not converted, is left alone.
TEST_F(Menus, TheLetterOfAConvertedLabelChoosesItsItem) {
  const HMENU edit = menu.GetSubMenu(0)->GetSafeHmenu();
  EXPECT_EQ(CMenuEx::MenuChar('c', edit), MNC_IGNORE) << "not converted yet";
  ASSERT_TRUE(menu.LoadToolBarImages(&wnd, 300));
  const struct {
    UINT letter;
    LRESULT answer;
  } rows[] = {{'c', MAKELRESULT(0, MNC_EXECUTE)}, {'C', MAKELRESULT(0, MNC_EXECUTE)}, {'o', MAKELRESULT(1, MNC_EXECUTE)},
              {'p', MAKELRESULT(3, MNC_EXECUTE)}, {'m', MAKELRESULT(4, MNC_EXECUTE)}, {'g', MNC_IGNORE},
              {'u', MNC_IGNORE},                  {'x', MNC_IGNORE}};
  for (const auto& row : rows) EXPECT_EQ(CMenuEx::MenuChar(row.letter, edit), row.answer) << char(row.letter);
  const HMENU more = menu.GetSubMenu(0)->GetSubMenu(4)->GetSafeHmenu();
  EXPECT_EQ(CMenuEx::MenuChar('g', more), MAKELRESULT(0, MNC_EXECUTE));
}

TEST_F(Menus, WithoutTheToolbarTheMenuIsConvertedWithoutImages) {
  EXPECT_FALSE(menu.LoadToolBarImages(&wnd, 999));
  ASSERT_NE(Record(41001), nullptr);
  EXPECT_EQ(Record(41001)->image, -1);
}

TEST_F(Menus, MeasuringKeepsRunningWidthsUntilTheNextDraw) {
  ASSERT_TRUE(menu.LoadToolBarImages(&wnd, 300));
  MEASUREITEMSTRUCT cut{ODT_MENU, 0, 41001, 0, 0, reinterpret_cast<ULONG_PTR>(Record(41001))};
  MEASUREITEMSTRUCT plain{ODT_MENU, 0, 41004, 0, 0, reinterpret_cast<ULONG_PTR>(Record(41004))};
  menu.MeasureItem(&plain);
  EXPECT_EQ(menu.m_shortcutWidth, 4) << "no tab: an empty shortcut column";
  const int plainLabel = menu.m_labelWidth;
  menu.MeasureItem(&cut);
  EXPECT_GT(menu.m_shortcutWidth, 4);
  EXPECT_EQ(static_cast<int>(cut.itemWidth), 16 + 16 + menu.m_labelWidth + menu.m_shortcutWidth);
  EXPECT_GE(menu.m_labelWidth, plainLabel);
  EXPECT_EQ(static_cast<int>(cut.itemHeight), std::max(::GetSystemMetrics(SM_CYMENU), 15 + 4));
  MEASUREITEMSTRUCT none{ODT_MENU, 0, 1, 0, 0, 0};
  menu.MeasureItem(&none);
  EXPECT_EQ(none.itemWidth, 0u);
  Draw(41001, 0);
  EXPECT_EQ(menu.m_labelWidth, 0);
  EXPECT_EQ(menu.m_shortcutWidth, 0);
}

// The longest label of a menu stands at least two spaces' width before the shortcut column: a
// label never runs into its shortcut ("Undo Insert EventCtrl+Z").
TEST_F(Menus, TheLongestLabelStandsTwoSpacesBeforeItsShortcut) {
  ASSERT_TRUE(menu.LoadToolBarImages(&wnd, 300));
  Record(41001)->text = "&Undo Insert Event\tCtrl+Z";
  UINT width = 0;
  for (UINT id : {41002u, 41004u, 41001u}) {
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, id, 0, 0, reinterpret_cast<ULONG_PTR>(Record(id))};
    menu.MeasureItem(&mis);
    width = std::max(width, mis.itemWidth);  // the menu is as wide as its widest item
  }
  CWnd wide;
  ASSERT_TRUE(wide.CreateEx(0, nullptr, "wide", WS_POPUP | WS_VISIBLE, 0, 200, static_cast<int>(width) + 20, 40, nullptr, nullptr));
  CClientDC dc(&wide);
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  CFont font;
  font.CreateFontIndirect(&metrics.lfMenuFont);
  CFont* old = dc.SelectObject(&font);
  DRAWITEMSTRUCT dis{ODT_MENU, 0, 41001, ODA_DRAWENTIRE, 0, nullptr, dc.GetSafeHdc(), {0, 0, static_cast<LONG>(width), 22},
                     reinterpret_cast<ULONG_PTR>(Record(41001))};
  menu.DrawItem(&dis);
  dc.SelectObject(old);
  // The columns with text, right of the image column, and the widest blank run between them.
  const COLORREF face = ::GetSysColor(COLOR_MENU);
  std::vector<int> inked;
  for (int x = menu.m_imageWidth + 6; x < static_cast<int>(width); ++x)
    for (int y = 1; y < 21; ++y)
      if (dc.GetPixel(x, y) != face) {
        inked.push_back(x);
        break;
      }
  int widest = 0;
  for (size_t i = 1; i < inked.size(); ++i) widest = std::max(widest, inked[i] - inked[i - 1] - 1);
  ASSERT_GT(inked.size(), 10u);
  EXPECT_GE(widest, CMenuEx::TextExtent("  ").cx) << "the label runs into its shortcut";
  wide.DestroyWindow();
}

TEST_F(Menus, DrawnItems) {
  ASSERT_TRUE(menu.LoadToolBarImages(&wnd, 300));
  const COLORREF face = ::GetSysColor(COLOR_MENU);
  Draw(41004, 0);  // no image: the label starts 16 + 6 pixels in
  for (int x = 0; x < 22; ++x) EXPECT_EQ(At(x, 11), face) << x;
  Draw(41001, ODS_SELECTED);
  EXPECT_EQ(At(150, 2), ::GetSysColor(COLOR_HIGHLIGHT)) << "selected: the label part highlighted";
  EXPECT_NE(At(2, 1), ::GetSysColor(COLOR_HIGHLIGHT)) << "the image keeps its own frame";

  menu.CheckMenuItem(41002, MF_BYCOMMAND | MF_CHECKED);
  Draw(41002, 0);  // checked with an image: the image in a sunken frame, no check mark
  EXPECT_EQ(At(1, 2), ::GetSysColor(COLOR_BTNSHADOW)) << "the sunken frame's top-left";
  menu.CheckMenuItem(41004, MF_BYCOMMAND | MF_CHECKED);
  Draw(41004, 0);  // checked without an image: the check mark
  EXPECT_EQ(At(2 + 6, 3 + 8 + 1), ::GetSysColor(COLOR_MENUTEXT));

  Draw(41001, ODS_DISABLED);  // the image as a disabled icon
  int shadow = 0;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 20; ++x) shadow += At(x, y) == ::GetSysColor(COLOR_BTNSHADOW);
  EXPECT_GT(shadow, 0);
}

// An item with check bitmaps of its own shows them, in its own size, instead of the framed
// image or the check mark, in either state; they stay through the conversion.
TEST_F(Menus, AnItemsOwnCheckBitmapsAreDrawnForItsState) {
  auto solid = [](CBitmap* b, COLORREF c) {
    std::vector<uint32_t> bits(10 * 10, 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    return b->CreateBitmap(10, 10, 1, 32, bits.data());
  };
  CBitmap on, off;
  ASSERT_TRUE(solid(&on, RGB(200, 0, 0)));
  ASSERT_TRUE(solid(&off, RGB(0, 0, 200)));
  ASSERT_TRUE(menu.SetMenuItemBitmaps(41002, MF_BYCOMMAND, &off, &on));
  ASSERT_TRUE(menu.LoadToolBarImages(&wnd, 300));
  // The image top sits at 22 / 2 - 15 / 2 = 4; the bitmap from x 2.
  const int x = 2, y = 4;
  for (const auto& row : {std::pair<UINT, COLORREF>{MF_UNCHECKED, RGB(0, 0, 200)}, {MF_CHECKED, RGB(200, 0, 0)}}) {
    menu.CheckMenuItem(41002, MF_BYCOMMAND | row.first);
    for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
      Draw(41002, state);
      EXPECT_EQ(At(x, y), row.second) << row.first << " " << state;
      EXPECT_EQ(At(x + 9, y + 9), row.second) << row.first << " " << state;
      EXPECT_NE(At(x + 10, y + 10), row.second) << "the bitmap's own size";
      EXPECT_NE(At(1, y - 2), ::GetSysColor(COLOR_BTNSHADOW)) << "no sunken frame";
    }
  }
  // Without its own marks an unchecked item is a plain one.
  ASSERT_TRUE(menu.SetMenuItemBitmaps(41002, MF_BYCOMMAND, nullptr, nullptr));
  menu.CheckMenuItem(41002, MF_BYCOMMAND | MF_UNCHECKED);
  Draw(41002, 0);
  EXPECT_NE(At(1, y - 2), ::GetSysColor(COLOR_BTNSHADOW));
  EXPECT_NE(At(x, y), RGB(0, 0, 200));
}

}  // namespace
