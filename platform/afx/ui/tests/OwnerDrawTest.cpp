// Owner-drawn buttons: drawing through the parent's WM_DRAWITEM, their states and clicks, and
// the bitmap button's state images; owner-drawn menu items, list and combo boxes; tree images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/MenuIcons.h"

namespace {

CWinApp theApp("ZepOwnerDrawTest");

constexpr UINT kButton = 101;

// Focuses a control and waits for it to have the focus: on an X server the window it is in
// becomes active only when the server says so.
void FocusAndWait(CWnd& control) {
  if (CWnd* top = control.GetTopLevelParent()) top->SetActiveWindow();
  control.SetFocus();
  for (int i = 0; i < 200 && ::GetFocus() != control.m_hWnd; ++i) {
    AfxPumpPending();
    QThread::msleep(10);
    control.SetFocus();
  }
  AfxPumpPending();
}

// Draws its owner-drawn children red and keeps what each WM_DRAWITEM carried.
class DrawingParent : public CWnd {
 public:
  std::vector<DRAWITEMSTRUCT> draws;
  int clicks = 0;
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    EXPECT_EQ(static_cast<UINT>(id), dis->CtlID);
    draws.push_back(*dis);
    CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(255, 0, 0));
  }
  afx_msg void OnClicked() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DrawingParent, CWnd)
  ON_WM_DRAWITEM()
  ON_BN_CLICKED(kButton, &DrawingParent::OnClicked)
END_MESSAGE_MAP()

COLORREF PixelOf(CWnd& w, int x, int y) {
  w.UpdateWindow();
  CClientDC dc(&w);
  return dc.GetPixel(x, y);
}

TEST(OwnerDrawButton, ParentDrawsWithTheButtonsState) {
  DrawingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 30), &parent, kButton));
  EXPECT_EQ(PixelOf(button, 5, 5), RGB(255, 0, 0));
  ASSERT_FALSE(parent.draws.empty());
  const DRAWITEMSTRUCT& d = parent.draws.back();
  EXPECT_EQ(d.CtlType, ODT_BUTTON);
  EXPECT_EQ(d.hwndItem, button.m_hWnd);
  EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(CRect(d.rcItem), CRect(0, 0, 40, 20));

  struct Case { const char* what; void (*apply)(CButton&); UINT state; };
  const Case cases[] = {
      {"up", [](CButton&) {}, 0},
      {"pushed", [](CButton& b) { b.SetState(TRUE); }, ODS_SELECTED},
      {"released", [](CButton& b) { b.SetState(FALSE); }, 0},
      {"focused", [](CButton& b) { FocusAndWait(b); }, ODS_FOCUS},
      {"disabled", [](CButton& b) { b.EnableWindow(FALSE); }, ODS_DISABLED},  // and loses the focus
  };
  for (const Case& c : cases) {
    c.apply(button);
    button.Invalidate();
    parent.draws.clear();
    button.UpdateWindow();
    ASSERT_EQ(parent.draws.size(), 1u) << c.what;
    EXPECT_EQ(parent.draws[0].itemState & (ODS_SELECTED | ODS_DISABLED), c.state & (ODS_SELECTED | ODS_DISABLED)) << c.what;
    if (c.state & ODS_FOCUS) {
      EXPECT_TRUE(parent.draws[0].itemState & ODS_FOCUS) << c.what;
    }
  }
  EXPECT_EQ(button.GetState() & BST_PUSHED, 0u);
  parent.DestroyWindow();
}

TEST(OwnerDrawButton, ClickNeedsPressAndReleaseInside) {
  DrawingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 30), &parent, kButton));
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(button.GetState() & BST_PUSHED);
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(parent.clicks, 1);
  EXPECT_FALSE(button.GetState() & BST_PUSHED);
  // Dragged off before the release: no click.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
  EXPECT_FALSE(button.GetState() & BST_PUSHED);
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 5));
  EXPECT_EQ(parent.clicks, 1);
  // A release without a press is nothing either.
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(parent.clicks, 1);
  button.Click();
  EXPECT_EQ(parent.clicks, 2);
  parent.DestroyWindow();
}

void Solid(CBitmap& b, COLORREF c) {
  std::vector<DWORD> px(16 * 8, static_cast<DWORD>(GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16)));
  ASSERT_TRUE(b.CreateBitmap(16, 8, 1, 32, px.data()));
}

TEST(BitmapButton, StateImagesAndFallbacks) {
  const COLORREF up = RGB(0, 0, 255), sel = RGB(0, 255, 0), focus = RGB(255, 255, 0), off = RGB(128, 128, 128);
  CWnd parent;  // no drawing of its own: the button draws itself
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CBitmapButton full, upOnly;
  Solid(full.m_bitmap, up);
  Solid(full.m_bitmapSel, sel);
  Solid(full.m_bitmapFocus, focus);
  Solid(full.m_bitmapDisabled, off);
  Solid(upOnly.m_bitmap, up);
  ASSERT_TRUE(full.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 10, 10), &parent, 1));
  ASSERT_TRUE(upOnly.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 40, 10, 50), &parent, 2));
  full.SizeToContent();
  CRect rc;
  full.GetClientRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(16, 8));

  struct Case { const char* what; void (*apply)(CBitmapButton&); COLORREF full, upOnly; };
  const Case cases[] = {
      {"up", [](CBitmapButton&) {}, up, up},
      {"pushed", [](CBitmapButton& b) { b.SetState(TRUE); }, sel, up},
      {"focused", [](CBitmapButton& b) { b.SetState(FALSE); FocusAndWait(b); }, focus, up},
      {"disabled", [](CBitmapButton& b) { b.EnableWindow(FALSE); }, off, up},
  };
  for (const Case& c : cases) {
    // One button at a time: focusing one takes the focus from the other.
    c.apply(full);
    full.Invalidate();
    EXPECT_EQ(PixelOf(full, 3, 3), c.full) << c.what;
    c.apply(upOnly);
    upOnly.Invalidate();
    EXPECT_EQ(PixelOf(upOnly, 3, 3), c.upOnly) << c.what;
  }
  parent.DestroyWindow();
}

// A menu that sizes its owner-drawn items from their data and paints them in their colour,
// green when highlighted.
struct ItemData {
  int height;
  COLORREF colour = RGB(0, 0, 255);
};
class PaintedMenu : public CMenu {
 public:
  std::vector<UINT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<LOGFONT> fonts;  // the DC's font at each drawing
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured.push_back(mis->itemID);
    mis->itemWidth = 80;
    mis->itemHeight = static_cast<UINT>(reinterpret_cast<ItemData*>(mis->itemData)->height);
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn.push_back(*dis);
    LOGFONT lf{};
    if (CFont* f = CDC::FromHandle(dis->hDC)->GetCurrentFont()) f->GetLogFont(&lf);
    fonts.push_back(lf);
    const COLORREF own = reinterpret_cast<ItemData*>(dis->itemData)->colour;
    CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(0, 255, 0) : own);
  }
};

QAction* ActionOf(QMenu* menu, UINT id) {
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->data().toUInt() == id) return a;
  return nullptr;
}

// Moves the mouse onto an item and clicks it there.
void ClickItem(QMenu* menu, QAction* a) {
  const QPointF at = menu->actionGeometry(a).center();
  QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(menu, &move);
  QMouseEvent press(QEvent::MouseButtonPress, at, menu->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(menu, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, menu->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(menu, &release);
}

TEST(OwnerDrawMenu, ItemsMeasuredDrawnAndChosenThroughTheirMenu) {
  CWnd owner;  // leaves both messages to the default handling, which reaches the menu
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "m", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  PaintedMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ItemData tall{30}, flat{12};
  menu.AppendMenu(MF_STRING, 5, "Plain");
  menu.AppendMenu(MF_OWNERDRAW, 7, reinterpret_cast<LPCTSTR>(&tall));
  menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 8, reinterpret_cast<LPCTSTR>(&flat));
  EXPECT_EQ(menu.GetItemData(7, MF_BYCOMMAND), reinterpret_cast<DWORD_PTR>(&tall));

  QSize tallSize, flatSize;
  QRgb tallPixel = 0;
  QTimer::singleShot(100, [&]() {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    QAction* items[2] = {ActionOf(popup, 7), ActionOf(popup, 8)};
    if (items[0] && items[1]) {
      tallSize = popup->actionGeometry(items[0]).size();
      flatSize = popup->actionGeometry(items[1]).size();
      QImage shot = popup->grab().toImage();  // every item drawn now
      tallPixel = shot.pixel(popup->actionGeometry(items[0]).topLeft() + QPoint(10, 10));
      // The grayed item takes no click; the other one is chosen.
      ClickItem(popup, items[1]);
      ClickItem(popup, items[0]);
    }
    popup->close();
  });
  BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner);
  EXPECT_EQ(chosen, 7);
  EXPECT_EQ(menu.measured, (std::vector<UINT>{7, 8}));
  EXPECT_GE(tallSize.height(), 30);
  EXPECT_GE(flatSize.height(), 12);
  EXPECT_LT(flatSize.height(), 30);
  EXPECT_EQ(qBlue(tallPixel), 255);
  EXPECT_EQ(qGreen(tallPixel), 0);
  ASSERT_FALSE(menu.drawn.empty());
  bool sawGrayed = false;
  for (const DRAWITEMSTRUCT& d : menu.drawn) {
    EXPECT_EQ(d.CtlType, ODT_MENU);
    EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(menu.m_hMenu));
    if (d.itemID == 8) {
      sawGrayed = true;
      EXPECT_TRUE(d.itemState & ODS_GRAYED);
      EXPECT_EQ(d.itemData, reinterpret_cast<ULONG_PTR>(&flat));
    }
  }
  EXPECT_TRUE(sawGrayed);
  // Drawn in the menu font, as the owner measures its labels.
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  for (const LOGFONT& lf : menu.fonts) {
    EXPECT_STREQ(lf.lfFaceName, metrics.lfMenuFont.lfFaceName);
    EXPECT_EQ(lf.lfHeight, metrics.lfMenuFont.lfHeight);
    EXPECT_EQ(lf.lfWeight, metrics.lfMenuFont.lfWeight);
  }
  owner.DestroyWindow();
  menu.DestroyMenu();
}

// The colour the screen shows at a point, read back from the display server (on X, the pixels
// of the root window there), waiting up to two seconds for `want`.
QRgb ScreenPixel(QPoint global, QRgb want) {
  QRgb seen = 0;
  for (int i = 0; i < 40; ++i) {
    QApplication::processEvents();
    seen = QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0) | 0xFF000000u;
    if (seen == (want | 0xFF000000u)) break;
    QThread::msleep(50);
  }
  return seen;
}

// What a popup of owner-drawn items shows on the screen: each item as its owner draws it (an
// entry that opens a submenu too, with the menu's arrow), the item the keys highlight drawn
// highlighted, and a command of the owner-drawn submenu chosen from the keyboard.
TEST(OwnerDrawMenu, PopupShowsItsItemsOnTheScreen) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "m", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  PaintedMenu menu, sub;  // each draws its own items
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(sub.CreatePopupMenu());
  ItemData command{24, RGB(0, 0, 255)}, entry{24, RGB(255, 0, 255)}, inner{24, RGB(255, 128, 0)};
  menu.AppendMenu(MF_OWNERDRAW, 7, reinterpret_cast<LPCTSTR>(&command));
  menu.AppendMenu(MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), reinterpret_cast<LPCTSTR>(&entry));
  sub.AppendMenu(MF_OWNERDRAW, 9, reinterpret_cast<LPCTSTR>(&inner));

  struct Seen { const char* what; QRgb want, got; };
  std::vector<Seen> seen;
  QTimer::singleShot(100, [&]() {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* first = popup ? ActionOf(popup, 7) : nullptr;
    QAction* opener = popup && popup->actions().size() == 2 ? popup->actions()[1] : nullptr;
    if (!first || !opener || !opener->menu()) return;
    auto at = [popup](QAction* a) { return popup->mapToGlobal(popup->actionGeometry(a).topLeft() + QPoint(6, 6)); };
    seen.push_back({"command", qRgb(0, 0, 255), ScreenPixel(at(first), qRgb(0, 0, 255))});
    seen.push_back({"submenu entry", qRgb(255, 0, 255), ScreenPixel(at(opener), qRgb(255, 0, 255))});
    popup->setActiveAction(first);
    seen.push_back({"command under the keys", qRgb(0, 255, 0), ScreenPixel(at(first), qRgb(0, 255, 0))});
    // Down to the entry, Right opens its submenu, Return chooses the submenu's command.
    for (int key : {Qt::Key_Down, Qt::Key_Right}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(popup, &press);
    }
    QMenu* inside = opener->menu();
    for (int i = 0; i < 40 && !inside->isVisible(); ++i) {
      QApplication::processEvents();
      QThread::msleep(50);
    }
    QAction* nine = ActionOf(inside, 9);
    if (!nine) return;
    const QPoint in = inside->mapToGlobal(inside->actionGeometry(nine).topLeft() + QPoint(6, 6));
    // The submenu's first item is highlighted when the keys open it.
    seen.push_back({"submenu command", qRgb(0, 255, 0), ScreenPixel(in, qRgb(0, 255, 0))});
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(inside, &enter);
  });
  QTimer::singleShot(8000, []() {  // never left open by a failure above
    if (QWidget* w = QApplication::activePopupWidget()) w->close();
  });
  const BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 50, 40, &owner);
  ASSERT_EQ(seen.size(), 4u);
  for (const Seen& s : seen) EXPECT_EQ(s.got | 0xFF000000u, s.want) << s.what;
  EXPECT_EQ(chosen, 9);
  // The entry was sized and drawn by its owner as any item is.
  EXPECT_EQ(std::count(menu.measured.begin(), menu.measured.end(), static_cast<UINT>(-1)), 1);
  owner.DestroyWindow();
  menu.DestroyMenu();  // and its submenu with it
}

// Item flags whose bits the old change-menu flags share are kept.
TEST(OwnerDrawMenu, SharedBitFlagsSurviveAppend) {
  CMenu m;
  ASSERT_TRUE(m.CreatePopupMenu());
  ItemData d{10};
  struct Case { UINT id, flags; };
  const Case cases[] = {{1, MF_OWNERDRAW}, {2, MF_RADIOCHECK | MF_CHECKED}, {3, MF_DEFAULT}};
  for (const Case& c : cases) {
    m.AppendMenu(c.flags, c.id, (c.flags & MF_OWNERDRAW) ? reinterpret_cast<LPCTSTR>(&d) : "x");
    EXPECT_EQ(m.GetMenuState(c.id, MF_BYCOMMAND) & c.flags, c.flags) << c.id;
  }
  m.DestroyMenu();
}

// A menu's items that break into columns, as the menu lays them out.
struct Columns {
  std::vector<QMenu*> menus;  // left to right
  int lines = 0;              // the lines drawn between columns
};
Columns ColumnsOf(QMenu* menu) {
  Columns out;
  for (QMenu* m : menu->findChildren<QMenu*>())
    if (!m->isWindow() && m->isVisible()) out.menus.push_back(m);
  std::sort(out.menus.begin(), out.menus.end(), [](QMenu* a, QMenu* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
  for (QFrame* f : menu->findChildren<QFrame*>())
    if (f->frameShape() == QFrame::VLine && f->isVisible()) ++out.lines;
  return out;
}
std::vector<UINT> IdsOf(QMenu* menu) {
  std::vector<UINT> ids;
  for (QAction* a : menu->actions()) ids.push_back(a->data().toUInt());
  return ids;
}
UINT ActiveIn(const Columns& c) {
  for (QMenu* m : c.menus)
    if (m->activeAction()) return m->activeAction()->data().toUInt();
  return 0;
}
void Press(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}
QMenu* WaitShown(QMenu* m) {
  for (int i = 0; i < 40 && !m->isVisible(); ++i) {
    QApplication::processEvents();
    QThread::msleep(50);
  }
  QApplication::processEvents();
  return m->isVisible() ? m : nullptr;
}

// A submenu whose items break into columns (a bar break with its line, a plain break without)
// shows them side by side, tops level; its keys walk down a column and across columns at the
// same row (held to a shorter column's last item), and a choice made there is the menu's.
TEST(MenuColumns, BreaksLayColumnsSideBySideAndKeysWalkThem) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "m", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  CMenu menu, sub;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(sub.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 50, "Plain");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "Columns");
  for (UINT id = 1; id <= 8; ++id)
    sub.AppendMenu(MF_STRING | (id == 4 ? MF_MENUBARBREAK : id == 7 ? MF_MENUBREAK : 0), id, CString("Item ") + CString(std::to_string(id).c_str()));

  Columns seen;
  std::vector<std::vector<UINT>> ids;
  std::vector<int> tops, lefts;
  struct Step { int key; UINT active; };
  // Down, Down to row 2; Right to the next column's row 2; Right again to the short column's
  // last row; Left back to the middle column; Return chooses there.
  const Step steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Right, 6}, {Qt::Key_Right, 8},
                        {Qt::Key_Left, 5}, {Qt::Key_Up, 4}};
  std::vector<UINT> walked;
  UINT opened = 0;
  QTimer::singleShot(100, [&]() {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup || popup->actions().size() != 2) return;
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right}) Press(popup, key);
    QMenu* inside = WaitShown(popup->actions()[1]->menu());
    if (!inside) return;
    seen = ColumnsOf(inside);
    for (QMenu* c : seen.menus) {
      ids.push_back(IdsOf(c));
      tops.push_back(c->mapToGlobal(c->actionGeometry(c->actions()[0]).topLeft()).y());
      lefts.push_back(c->mapToGlobal(QPoint()).x());
    }
    opened = ActiveIn(seen);
    for (const Step& s : steps) {
      Press(inside, s.key);
      walked.push_back(ActiveIn(seen));
    }
    Press(inside, Qt::Key_Return);
  });
  QTimer::singleShot(8000, []() {
    while (QWidget* w = QApplication::activePopupWidget()) w->close();
  });
  const BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 50, 40, &owner);
  ASSERT_EQ(ids, (std::vector<std::vector<UINT>>{{1, 2, 3}, {4, 5, 6}, {7, 8}}));
  EXPECT_EQ(seen.lines, 1);
  EXPECT_EQ(tops[0], tops[1]);
  EXPECT_EQ(tops[1], tops[2]);
  EXPECT_LT(lefts[0], lefts[1]);
  EXPECT_LT(lefts[1], lefts[2]);
  EXPECT_EQ(opened, 1u) << "opened from the keys, the first item is highlighted";
  std::vector<UINT> want;
  for (const Step& s : steps) want.push_back(s.active);
  EXPECT_EQ(walked, want);
  EXPECT_EQ(chosen, 4);
  EXPECT_FALSE(QApplication::activePopupWidget());
  owner.DestroyWindow();
  menu.DestroyMenu();
}

// The dark pixels of a popup's picture inside a rectangle of the popup (the picture may be at a
// larger scale than the popup).
int DarkPixels(const QImage& image, qreal scale, const QRect& r) {
  int dark = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale))) < 100) ++dark;
  return dark;
}

// A submenu title checked when appended or later by position shows its check mark beside its
// arrow, as a checked item does; an unchecked title shows none.
TEST(MenuColumns, CheckedSubmenuTitlesShowTheirCheckMarks) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "m", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  CMenu menu, checked, plain, later;
  ASSERT_TRUE(menu.CreatePopupMenu());
  for (CMenu* sub : {&checked, &plain, &later}) {
    ASSERT_TRUE(sub->CreatePopupMenu());
    sub->AppendMenu(MF_STRING, 9, "Inside");
  }
  menu.AppendMenu(MF_STRING | MF_CHECKED, 50, "Checked item");
  menu.AppendMenu(MF_POPUP | MF_CHECKED, reinterpret_cast<UINT_PTR>(checked.Detach()), "Checked title");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(plain.Detach()), "Plain title");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(later.Detach()), "Checked later");
  menu.CheckMenuItem(3, MF_BYPOSITION | MF_CHECKED);
  std::vector<bool> shown;
  std::vector<int> marks;  // dark pixels left of each row's text
  QTimer::singleShot(100, [&]() {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    const QImage image = popup->grab().toImage();
    const qreal scale = image.width() / static_cast<qreal>(popup->width());
    for (QAction* a : popup->actions()) {
      shown.push_back(a->isChecked());
      const QRect row = popup->actionGeometry(a);
      marks.push_back(DarkPixels(image, scale, QRect(row.topLeft(), QSize(row.height(), row.height()))));
    }
    popup->close();
  });
  QTimer::singleShot(8000, []() {
    while (QWidget* w = QApplication::activePopupWidget()) w->close();
  });
  menu.TrackPopupMenu(TPM_RETURNCMD, 50, 40, &owner);
  ASSERT_EQ(shown, (std::vector<bool>{true, true, false, true}));
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_GT(marks[0], 0);
  EXPECT_EQ(marks[2], 0);
  for (int row : {1, 3}) EXPECT_GT(marks[row], 0) << row;
  owner.DestroyWindow();
  menu.DestroyMenu();
}

// Answers the letters of its owner-drawn items as told and keeps what it was asked.
class LetterOwner : public CWnd {
 public:
  LRESULT answer = 0;
  std::vector<std::pair<WPARAM, LPARAM>> asked;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m != WM_MENUCHAR) return CWnd::WindowProc(m, w, l);
    asked.emplace_back(w, l);
    return answer;
  }
};

// A letter pressed in a popup of owner-drawn items goes to the owner, whose answer chooses,
// highlights or closes; a letter that an item's own text takes never reaches the owner.
TEST(OwnerDrawMenu, LettersOfOwnerDrawnItemsAreTheOwnersToAnswer) {
  struct Case {
    const char* what;
    QString key;
    LRESULT answer;
    bool asked;
    UINT chosen;
  } cases[] = {
      {"executed", "m", MAKELRESULT(2, MNC_EXECUTE), true, 8},
      {"upper case executed", "M", MAKELRESULT(1, MNC_EXECUTE), true, 7},
      {"selected, then Return", "s", MAKELRESULT(2, MNC_SELECT), true, 8},
      {"closed", "c", MAKELRESULT(0, MNC_CLOSE), true, 0},
      {"ignored, then Escape", "q", MNC_IGNORE, true, 0},
      {"the text item's own letter", "z", MAKELRESULT(1, MNC_EXECUTE), false, 5},
  };
  for (const Case& c : cases) {
    LetterOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "m", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    owner.answer = c.answer;
    PaintedMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ItemData one{20}, two{20};
    menu.AppendMenu(MF_STRING, 5, "&Zoom");
    menu.AppendMenu(MF_OWNERDRAW, 7, reinterpret_cast<LPCTSTR>(&one));
    menu.AppendMenu(MF_OWNERDRAW, 8, reinterpret_cast<LPCTSTR>(&two));
    bool pressed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!popup || !popup->isVisible() || pressed) return;
      pressed = true;
      const Qt::Key key = static_cast<Qt::Key>(c.key.toUpper().front().unicode());
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c.key);
      QApplication::sendEvent(popup, &press);
      // Whatever the letter left open is ended from the keys.
      if (QApplication::activePopupWidget() == popup) {
        QKeyEvent end(QEvent::KeyPress, c.answer == MAKELRESULT(2, MNC_SELECT) ? Qt::Key_Return : Qt::Key_Escape,
                      Qt::NoModifier);
        QApplication::sendEvent(popup, &end);
      }
    });
    poll.start(20);
    QTimer::singleShot(8000, []() {  // never left open by a failure above
      while (QWidget* w = QApplication::activePopupWidget()) w->close();
    });
    const BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 50, 40, &owner);
    poll.stop();
    EXPECT_TRUE(pressed) << c.what;
    EXPECT_EQ(static_cast<UINT>(chosen), c.chosen) << c.what;
    if (c.asked) {
      const WPARAM letter = static_cast<WPARAM>(c.key.front().unicode());
      EXPECT_EQ(owner.asked, (std::vector<std::pair<WPARAM, LPARAM>>{
                                 {MAKEWPARAM(letter, MF_POPUP), reinterpret_cast<LPARAM>(menu.m_hMenu)}}))
          << c.what;
    } else {
      EXPECT_TRUE(owner.asked.empty()) << c.what;
    }
    EXPECT_FALSE(QApplication::activePopupWidget()) << c.what;
    owner.DestroyWindow();
    menu.DestroyMenu();
  }
}

// A click in a column of a tracked menu chooses as in any menu: returned, or posted to the
// owner as a command.
TEST(MenuColumns, ClickInAColumnChooses) {
  struct Case { UINT flags; LRESULT want; };
  for (const Case& c : {Case{TPM_RETURNCMD, 6}, Case{0, TRUE}}) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "m", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (UINT id = 1; id <= 6; ++id) menu.AppendMenu(MF_STRING | (id % 3 == 1 && id > 1 ? MF_MENUBARBREAK : 0), id, "Item");
    bool clicked = false;
    QTimer::singleShot(100, [&]() {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      const Columns seen = popup ? ColumnsOf(popup) : Columns{};
      if (seen.menus.size() != 2) return;
      QAction* six = ActionOf(seen.menus[1], 6);
      if (!six) return;
      ClickItem(seen.menus[1], six);
      clicked = true;
    });
    QTimer::singleShot(8000, []() {
      while (QWidget* w = QApplication::activePopupWidget()) w->close();
    });
    const BOOL chosen = menu.TrackPopupMenu(c.flags, 50, 40, &owner);
    EXPECT_TRUE(clicked) << c.flags;
    EXPECT_EQ(chosen, c.want) << c.flags;
    MSG msg{};
    const bool posted = ::PeekMessage(&msg, owner.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE);
    EXPECT_EQ(posted, c.flags == 0) << c.flags;
    if (posted) {
      EXPECT_EQ(LOWORD(msg.wParam), 6) << c.flags;
    }
    owner.DestroyWindow();
    menu.DestroyMenu();
  }
}

// The alignment flags put the popup's left edge, centre or right edge on the point's x and its
// top, middle or bottom on its y; the popup keeps its size whatever the flags.
TEST(PopupMenu, AlignmentFlagsPlaceThePopupByThePoint) {
  struct Case {
    UINT flags;
    int across, down;  // where x and y fall in the popup: 0 its left or top, 1 its middle, 2 its far edge
  } const cases[] = {
      {TPM_LEFTALIGN | TPM_TOPALIGN, 0, 0},     {TPM_RIGHTALIGN, 2, 0},  {TPM_CENTERALIGN, 1, 0},
      {TPM_BOTTOMALIGN, 0, 2},                  {TPM_VCENTERALIGN, 0, 1}, {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 2, 2},
      {TPM_CENTERALIGN | TPM_VCENTERALIGN, 1, 1},
  };
  const QPoint point(400, 300);
  for (const Case& c : cases) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "m", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 5, "Edit...");
    menu.AppendMenu(MF_STRING, 6, "A set with a long name");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 7, "Standard");
    QRect shown;
    QTimer::singleShot(100, [&]() {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        shown = popup->geometry();
        popup->close();
      }
    });
    QTimer::singleShot(8000, []() {
      while (QWidget* w = QApplication::activePopupWidget()) w->close();
    });
    menu.TrackPopupMenu(TPM_RETURNCMD | c.flags, point.x(), point.y(), &owner);
    ASSERT_FALSE(shown.isEmpty()) << c.flags;
    const int xs[3] = {shown.left(), shown.left() + shown.width() / 2, shown.left() + shown.width()};
    const int ys[3] = {shown.top(), shown.top() + shown.height() / 2, shown.top() + shown.height()};
    EXPECT_EQ(xs[c.across], point.x()) << c.flags;
    EXPECT_EQ(ys[c.down], point.y()) << c.flags;
    owner.DestroyWindow();
    menu.DestroyMenu();
  }
}

// The default item is drawn in bold: its row darker than the same text in an item beside it,
// and only one item is the default at a time.
TEST(PopupMenu, TheDefaultItemIsDrawnBold) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "m", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  for (UINT id : {5u, 6u, 7u}) menu.AppendMenu(MF_STRING, id, "Standard");
  ASSERT_TRUE(menu.SetDefaultItem(7));
  ASSERT_TRUE(menu.SetDefaultItem(6));
  EXPECT_EQ(menu.GetMenuState(7, MF_BYCOMMAND) & MF_DEFAULT, 0u);
  std::vector<int> dark;  // dark pixels of each row
  QTimer::singleShot(100, [&]() {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    const QImage image = popup->grab().toImage();
    const qreal scale = image.width() / static_cast<qreal>(popup->width());
    for (QAction* a : popup->actions()) dark.push_back(DarkPixels(image, scale, popup->actionGeometry(a)));
    popup->close();
  });
  QTimer::singleShot(8000, []() {
    while (QWidget* w = QApplication::activePopupWidget()) w->close();
  });
  menu.TrackPopupMenu(TPM_RETURNCMD, 50, 40, &owner);
  ASSERT_EQ(dark.size(), 3u);
  EXPECT_GT(dark[0], 0);
  EXPECT_EQ(dark[0], dark[2]);
  EXPECT_GT(dark[1], dark[0] + dark[0] / 10);
  owner.DestroyWindow();
  menu.DestroyMenu();
}

// An owner-drawn list or combo box drawing itself: item i is (i + 1) * 12 pixels high when
// measured per item, red when selected, else the grey of its item data.
template <class Box> class PaintedBox : public Box {
 public:
  std::vector<UINT> measured;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured.push_back(mis->itemID);
    mis->itemHeight = (mis->itemID + 1) * 12;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    BYTE g = static_cast<BYTE>(dis->itemData);
    CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(g, g, g));
  }
};

template <class T> T* OnlyWidget() {
  T* found = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<T*>(w)) found = t;
  return found;
}

TEST(OwnerDrawBoxes, ListBoxMeasuresEachItemAndDrawsItsState) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  PaintedBox<CListBox> list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, CRect(0, 0, 150, 150), &parent, 3));
  const BYTE greys[] = {40, 80, 120};
  for (int i = 0; i < 3; ++i) {
    list.AddString("item");
    list.SetItemData(i, greys[i]);
  }
  list.SetCurSel(1);
  auto* lw = OnlyWidget<QListWidget>();
  ASSERT_NE(lw, nullptr);
  QImage shot = lw->grab().toImage();
  for (int i = 0; i < 3; ++i) {
    QRect r = lw->visualItemRect(lw->item(i));
    EXPECT_EQ(r.height(), (i + 1) * 12) << i;
    QRgb px = shot.pixel(r.center() + lw->viewport()->pos());
    if (i == 1) EXPECT_EQ(qRgb(qRed(px), qGreen(px), qBlue(px)), qRgb(255, 0, 0));
    else EXPECT_EQ(qGreen(px), greys[i]) << i;
  }
  EXPECT_NE(std::find(list.measured.begin(), list.measured.end(), 2u), list.measured.end());
  parent.DestroyWindow();
}

TEST(OwnerDrawBoxes, FixedComboMeasuresOnce) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  PaintedBox<CComboBox> combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           CRect(0, 0, 150, 200), &parent, 4));
  for (int i = 0; i < 3; ++i) combo.AddString("item");
  auto* cb = OnlyWidget<QComboBox>();
  ASSERT_NE(cb, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cb->view()->sizeHintForRow(i), 12) << i;
  EXPECT_EQ(combo.measured, std::vector<UINT>{0});
  parent.DestroyWindow();
}

TEST(OwnerDrawBoxes, AClosedComboDrawsItsCurrentItemInItsField) {
  // The combo boxes of earlier tests are gone before this one's is looked for.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  struct FieldCombo : PaintedBox<CComboBox> {
    std::vector<DRAWITEMSTRUCT> fields;
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
      if (dis->itemState & 0x1000) fields.push_back(*dis);  // the field's own item
      PaintedBox<CComboBox>::DrawItem(dis);
    }
  } combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           CRect(0, 0, 150, 200), &parent, 5));
  const BYTE greys[] = {40, 80, 120};
  for (int i = 0; i < 3; ++i) {
    combo.AddString("item");
    combo.SetItemData(i, greys[i]);
  }
  auto* cb = OnlyWidget<QComboBox>();
  ASSERT_NE(cb, nullptr);
  cb->grab();
  EXPECT_TRUE(combo.fields.empty());  // nothing chosen: an empty field
  for (int chosen : {2, 0}) {
    combo.SetCurSel(chosen);
    combo.fields.clear();
    const QImage shot = cb->grab().toImage();
    ASSERT_FALSE(combo.fields.empty()) << chosen;
    const DRAWITEMSTRUCT& field = combo.fields.back();
    EXPECT_EQ(field.itemID, static_cast<UINT>(chosen));
    EXPECT_EQ(field.itemData, greys[chosen]);
    EXPECT_EQ(field.CtlID, 5u);
    // The item's grey fills the middle of the closed field.
    const QRgb px = shot.pixel(shot.width() / 3, shot.height() / 2);
    EXPECT_EQ(qGreen(px), greys[chosen]) << chosen;
  }
  parent.DestroyWindow();
}

TEST(TreeImages, ItemsShowTheirImagesAndHitTestFindsThem) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 180, 180), &parent, 5));
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  CImageList images;
  ASSERT_TRUE(images.Create(13, 13, ILC_COLOR4, 3, 1));
  for (COLORREF c : colours) {
    CBitmap b;
    std::vector<DWORD> px(13 * 13, static_cast<DWORD>(GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16)));
    ASSERT_TRUE(b.CreateBitmap(13, 13, 1, 32, px.data()));
    images.Add(&b, RGB(0, 0, 0));
  }
  HTREEITEM before = tree.InsertItem("before", 2, 2);  // images given before the list is set
  EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &images);
  HTREEITEM root = tree.InsertItem("Track", 0, 0);
  HTREEITEM child = tree.InsertItem("Block", 1, 1, root);
  tree.Expand(root, TVE_EXPAND);
  int img = -1, sel = -1;
  ASSERT_TRUE(tree.GetItemImage(child, img, sel));
  EXPECT_EQ(img, 1);
  ASSERT_TRUE(tree.SetItemImage(root, 2, 2));
  ASSERT_TRUE(tree.GetItemImage(root, img, sel));
  EXPECT_EQ(img, 2);

  auto* tw = OnlyWidget<QTreeWidget>();
  ASSERT_NE(tw, nullptr);
  QImage shot = tw->grab().toImage();
  struct Case { HTREEITEM item; COLORREF colour; };
  const Case cases[] = {{before, colours[2]}, {root, colours[2]}, {child, colours[1]}};
  for (const Case& c : cases) {
    QRect r = tw->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(c.item));
    QPoint vp = tw->viewport()->pos();
    // Somewhere in the first 13 + 4 pixels of the item lies its image.
    bool found = false;
    for (int x = r.left(); x < r.left() + 17 && !found; ++x) {
      QRgb p = shot.pixel(vp + QPoint(x, r.center().y()));
      found = RGB(qRed(p), qGreen(p), qBlue(p)) == c.colour;
    }
    EXPECT_TRUE(found);
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(vp.x() + r.left() + 6, vp.y() + r.center().y()), &flags), c.item);
    EXPECT_EQ(flags, TVHT_ONITEMICON);
    EXPECT_EQ(tree.HitTest(CPoint(vp.x() + r.left() + 30, vp.y() + r.center().y()), &flags), c.item);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
  }
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(CPoint(5, 170), &flags), nullptr);
  EXPECT_EQ(flags, TVHT_NOWHERE);
  parent.DestroyWindow();
}

// A window's system menu: the standard commands, in their order, which the program may add to;
// the window carries them out as WM_SYSCOMMAND; a window without WS_SYSMENU has none.
TEST(SystemMenu, TheStandardCommandsAndWhatTheWindowDoesWithThem) {
  auto* owned = new CFrameWnd;  // a frame deletes itself when it goes
  CFrameWnd& frame = *owned;
  ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 210, 160)));
  CMenu* menu = frame.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(frame.GetSystemMenu(FALSE), menu) << "one menu per window";
  std::vector<UINT> ids;
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) ids.push_back(menu->GetMenuItemID(i));
  EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}));
  CString text;
  menu->GetMenuString(SC_CLOSE, text, MF_BYCOMMAND);
  EXPECT_EQ(text.str(), "&Close\tAlt+F4");
  menu->AppendMenu(MF_STRING, 32701, "Pin");
  EXPECT_EQ(frame.GetSystemMenu(FALSE)->GetMenuItemCount(), 8);
  EXPECT_EQ(frame.GetSystemMenu(TRUE), nullptr);
  EXPECT_EQ(frame.GetSystemMenu(FALSE)->GetMenuItemCount(), 7) << "reverted to the standard menu";

  frame.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  AfxPumpPending();
  EXPECT_TRUE(frame.IsIconic());
  frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  AfxPumpPending();
  EXPECT_FALSE(frame.IsIconic());
  frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  AfxPumpPending();
  EXPECT_TRUE(frame.IsZoomed());
  frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  AfxPumpPending();
  EXPECT_FALSE(frame.IsZoomed());
  const HWND window = frame.m_hWnd;
  frame.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(::IsWindow(window)) << "closed as by WM_CLOSE";

  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  EXPECT_EQ(plain.GetSystemMenu(FALSE), nullptr);
  plain.DestroyWindow();
}

// A tree's parent that draws its items as a window list does: the selected one white on green,
// a mark over the row of the item whose data is 7; it keeps the keys and right clicks told it.
class CustomDrawParent : public CWnd {
 public:
  static constexpr COLORREF kSelectedBack = RGB(45, 185, 160), kMark = RGB(255, 0, 255);
  std::vector<WORD> keys;
  int rightClicks = 0;
  int prepaints = 0;
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result) {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
    *result = CDRF_DODEFAULT;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
      ++prepaints;
      *result = CDRF_NOTIFYITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      if (cd->nmcd.uItemState & CDIS_SELECTED) {
        cd->clrText = RGB(255, 255, 255);
        cd->clrTextBk = kSelectedBack;
      }
      if (cd->nmcd.lItemlParam == 7) *result = CDRF_NOTIFYPOSTPAINT;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
      CRect mark(cd->nmcd.rc.left + 23, cd->nmcd.rc.top + 1, cd->nmcd.rc.left + 27, cd->nmcd.rc.top + 5);
      CDC::FromHandle(cd->nmcd.hdc)->FillSolidRect(&mark, kMark);
    }
  }
  afx_msg void OnKeyDown(NMHDR* header, LRESULT* result) {
    keys.push_back(reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey);
    *result = 0;
  }
  afx_msg void OnRightClick(NMHDR*, LRESULT* result) {
    ++rightClicks;
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CustomDrawParent, CWnd)
  ON_NOTIFY(NM_CUSTOMDRAW, 5, &CustomDrawParent::OnCustomDraw)
  ON_NOTIFY(TVN_KEYDOWN, 5, &CustomDrawParent::OnKeyDown)
  ON_NOTIFY(NM_RCLICK, 5, &CustomDrawParent::OnRightClick)
END_MESSAGE_MAP()

TEST(TreeLook, ItemHeightBackgroundAndTheParentsDrawing) {
  CustomDrawParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 180, 180), &parent, 5));
  HTREEITEM song = tree.InsertItem("Song");
  HTREEITEM pinned = tree.InsertItem("Pinned", song);
  HTREEITEM other = tree.InsertItem("Other", song);
  tree.SetItemData(pinned, 7);
  tree.Expand(song, TVE_EXPAND);
  EXPECT_EQ(tree.GetBkColor(), static_cast<COLORREF>(-1));
  tree.SetItemHeight(20);
  EXPECT_EQ(tree.GetItemHeight(), 20);
  tree.SetBkColor(RGB(185, 185, 196));
  EXPECT_EQ(tree.GetBkColor(), RGB(185, 185, 196));
  tree.SelectItem(other);

  QTreeWidget* tw = reinterpret_cast<QTreeWidgetItem*>(song)->treeWidget();
  ASSERT_NE(tw, nullptr);
  const QImage shot = tw->grab().toImage();
  EXPECT_GT(parent.prepaints, 0);
  const auto colour = [&](QPoint p) {
    const QRgb px = shot.pixel(p);
    return RGB(qRed(px), qGreen(px), qBlue(px));
  };
  // Client points: the tree's client area is its viewport.
  const QPoint vp = tw->viewport()->pos();
  for (HTREEITEM item : {song, pinned, other}) {
    CRect row;
    ASSERT_TRUE(tree.GetItemRect(item, &row, FALSE));
    EXPECT_EQ(row.Height(), 20);
    EXPECT_EQ(tw->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item)).height(), 20);
  }
  // Below the last row: the background.
  EXPECT_EQ(colour(vp + QPoint(100, 150)), RGB(185, 185, 196));
  // The selected label on the parent's green, the others not; the mark over the pinned row only.
  const auto labelHas = [&](HTREEITEM item, COLORREF c) {
    CRect label;
    EXPECT_TRUE(tree.GetItemRect(item, &label, TRUE));
    for (int y = label.top + 2; y < label.bottom - 2; ++y)
      for (int x = label.left; x < label.right; ++x)
        if (colour(vp + QPoint(x, y)) == c) return true;
    return false;
  };
  EXPECT_TRUE(labelHas(other, CustomDrawParent::kSelectedBack));
  CRect selectedRow;
  ASSERT_TRUE(tree.GetItemRect(other, &selectedRow, FALSE));
  EXPECT_EQ(colour(vp + QPoint(selectedRow.left + 2, selectedRow.CenterPoint().y)), RGB(185, 185, 196))
      << "the selection marks the label, not the indentation";
  EXPECT_FALSE(labelHas(pinned, CustomDrawParent::kSelectedBack));
  CRect row;
  ASSERT_TRUE(tree.GetItemRect(pinned, &row, FALSE));
  EXPECT_EQ(colour(vp + QPoint(row.left + 24, row.top + 2)), CustomDrawParent::kMark);
  EXPECT_TRUE(labelHas(pinned, RGB(185, 185, 196))) << "the row shows through around the parent's drawing";
  EXPECT_EQ(colour(vp + QPoint(row.left + 24, row.top + 10)), RGB(185, 185, 196));
  ASSERT_TRUE(tree.GetItemRect(other, &row, FALSE));
  EXPECT_NE(colour(vp + QPoint(row.left + 24, row.top + 2)), CustomDrawParent::kMark);

  // A key down and a right click reach the parent.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(tw, &down);
  EXPECT_EQ(parent.keys, std::vector<WORD>{VK_DOWN});
  ASSERT_TRUE(tree.GetItemRect(song, &row, TRUE));
  const QPoint at(row.left + 2, row.CenterPoint().y);
  QMouseEvent press(QEvent::MouseButtonPress, at, tw->viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, tw->viewport()->mapToGlobal(at), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tw->viewport(), &press);
  QApplication::sendEvent(tw->viewport(), &release);
  EXPECT_EQ(parent.rightClicks, 1);
  parent.DestroyWindow();
}

// An owner-drawn report list drawing its rows: red when selected, blue when drop-highlighted,
// else the grey of the row's data; each row 20 pixels wider than its bounds, so that what is
// drawn past the columns shows. Its presses are kept, and left to the list only while passOn.
class PaintedList : public CListCtrl {
 public:
  std::vector<DRAWITEMSTRUCT> drawn;
  struct Press {
    UINT message;
    CPoint point;
  };
  std::vector<Press> presses;
  bool passOn = true;
  void Pressed(CPoint point) {
    presses.push_back({GetCurrentMessage()->message, point});
    if (passOn) Default();
  }
  afx_msg void OnLButtonDown(UINT, CPoint point) { Pressed(point); }
  afx_msg void OnRButtonDown(UINT, CPoint point) { Pressed(point); }
  afx_msg void OnMButtonDown(UINT, CPoint point) { Pressed(point); }
  afx_msg void OnRButtonDblClk(UINT, CPoint point) { Pressed(point); }
  DECLARE_MESSAGE_MAP()
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn.push_back(*dis);
    const UINT state = GetItemState(static_cast<int>(dis->itemID), LVIS_SELECTED | LVIS_DROPHILITED);
    const BYTE g = static_cast<BYTE>(dis->itemData);
    COLORREF c = RGB(g, g, g);
    if (state & LVIS_SELECTED) c = RGB(255, 0, 0);
    if (state & LVIS_DROPHILITED) c = RGB(0, 0, 255);
    CRect r(dis->rcItem);
    r.right += 20;
    CDC::FromHandle(dis->hDC)->FillSolidRect(&r, c);
  }
};

BEGIN_MESSAGE_MAP(PaintedList, CListCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MBUTTONDOWN()
  ON_WM_RBUTTONDBLCLK()
END_MESSAGE_MAP()

struct ListFixture {
  CWnd parent;
  PaintedList list;
  QTreeWidget* widget = nullptr;
  void Make() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // earlier tests' trees
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 220, 200, nullptr, nullptr));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            CRect(0, 0, 200, 150), &parent, 7));
    list.InsertColumn(0, "Location", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "Name", LVCFMT_LEFT, 50);
    const BYTE greys[] = {40, 80, 120};
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(i, "row");
      list.SetItemText(i, 1, "name");
      list.SetItemData(i, greys[i]);
    }
    widget = OnlyWidget<QTreeWidget>();
    ASSERT_NE(widget, nullptr);
  }
  COLORREF Pixel(const QImage& shot, int x, int y) const {
    const QRgb p = shot.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
};

TEST(OwnerDrawList, EachRowIsDrawnOnceWholeWithItsStates) {
  ListFixture f;
  ASSERT_NO_FATAL_FAILURE(f.Make());
  f.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  struct Case { const char* what; UINT set, mask; COLORREF row[3]; };
  const Case cases[] = {
      {"row 1 selected", 0, 0, {RGB(40, 40, 40), RGB(255, 0, 0), RGB(120, 120, 120)}},
      {"row 2 drop-highlighted", LVIS_DROPHILITED, LVIS_DROPHILITED,
       {RGB(40, 40, 40), RGB(255, 0, 0), RGB(0, 0, 255)}},
      {"highlight off again", 0, LVIS_DROPHILITED, {RGB(40, 40, 40), RGB(255, 0, 0), RGB(120, 120, 120)}},
  };
  for (const Case& c : cases) {
    if (c.mask) f.list.SetItemState(2, c.set, c.mask);
    EXPECT_EQ(f.list.GetItemState(2, LVIS_DROPHILITED), c.set) << c.what;
    f.list.drawn.clear();
    const QImage shot = f.widget->grab().toImage();
    std::vector<int> perRow(3, 0);
    for (const DRAWITEMSTRUCT& d : f.list.drawn) {
      ASSERT_LT(d.itemID, 3u) << c.what;
      ++perRow[d.itemID];
      EXPECT_EQ(d.CtlType, ODT_LISTVIEW);
      EXPECT_EQ(d.CtlID, 7u);
      EXPECT_EQ(d.hwndItem, f.list.m_hWnd);
      CRect bounds;
      ASSERT_TRUE(f.list.GetItemRect(static_cast<int>(d.itemID), &bounds, LVIR_BOUNDS));
      EXPECT_EQ(CRect(d.rcItem), bounds) << c.what << " row " << d.itemID;
      EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 1) << c.what;
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(perRow[static_cast<size_t>(i)], 1) << c.what << ": one drawing per row, not per cell";
      CRect bounds;
      ASSERT_TRUE(f.list.GetItemRect(i, &bounds, LVIR_BOUNDS));
      EXPECT_EQ(bounds.Width(), 110) << i;
      // Inside the columns and past them (the row's own 20 pixels more).
      EXPECT_EQ(f.Pixel(shot, bounds.left + 30, bounds.CenterPoint().y), c.row[i]) << c.what << " row " << i;
      EXPECT_EQ(f.Pixel(shot, bounds.right + 10, bounds.CenterPoint().y), c.row[i]) << c.what << " row " << i;
    }
  }
  f.parent.DestroyWindow();
}

TEST(OwnerDrawList, CellRectanglesAndSubItemHitTest) {
  ListFixture f;
  ASSERT_NO_FATAL_FAILURE(f.Make());
  CRect row1;
  ASSERT_TRUE(f.list.GetItemRect(1, &row1, LVIR_BOUNDS));
  ASSERT_GT(row1.Height(), 0);
  struct Rect { int item, sub, area; CRect want; };
  const Rect rects[] = {
      {1, 0, static_cast<int>(LVIR_BOUNDS), row1},
      {1, 0, static_cast<int>(LVIR_LABEL), CRect(row1.left, row1.top, row1.left + 60, row1.bottom)},
      {1, 1, static_cast<int>(LVIR_BOUNDS), CRect(row1.left + 60, row1.top, row1.left + 110, row1.bottom)},
      {1, 1, static_cast<int>(LVIR_LABEL), CRect(row1.left + 60, row1.top, row1.left + 110, row1.bottom)},
  };
  for (const Rect& r : rects) {
    CRect got;
    ASSERT_TRUE(f.list.GetSubItemRect(r.item, r.sub, r.area, got)) << r.sub << " " << r.area;
    EXPECT_EQ(got, r.want) << r.sub << " " << r.area;
  }
  CRect label;
  ASSERT_TRUE(f.list.GetItemRect(1, &label, LVIR_LABEL));
  EXPECT_EQ(label, CRect(row1.left, row1.top, row1.left + 60, row1.bottom));
  CRect none;
  EXPECT_FALSE(f.list.GetSubItemRect(1, 2, static_cast<int>(LVIR_BOUNDS), none));
  EXPECT_FALSE(f.list.GetSubItemRect(3, 0, static_cast<int>(LVIR_BOUNDS), none));

  const int y = row1.CenterPoint().y;
  struct Hit { const char* what; CPoint pt; int item, sub; UINT flags; };
  const Hit hits[] = {
      {"first cell", CPoint(row1.left + 5, y), 1, 0, LVHT_ONITEMLABEL},
      {"last pixel of the first cell", CPoint(row1.left + 59, y), 1, 0, LVHT_ONITEMLABEL},
      {"second cell", CPoint(row1.left + 60, y), 1, 1, LVHT_ONITEMLABEL},
      {"row 2", CPoint(row1.left + 80, y + row1.Height()), 2, 1, LVHT_ONITEMLABEL},
      {"right of the columns", CPoint(row1.left + 150, y), -1, -1, LVHT_NOWHERE},
      {"below the rows", CPoint(row1.left + 5, 140), -1, -1, LVHT_NOWHERE},
      {"above the list", CPoint(5, -5), -1, -1, LVHT_ABOVE},
      {"right of the list", CPoint(400, y), -1, -1, LVHT_TORIGHT},
  };
  for (const Hit& h : hits) {
    LVHITTESTINFO info{};
    info.pt = h.pt;
    EXPECT_EQ(f.list.SubItemHitTest(&info), h.item) << h.what;
    EXPECT_EQ(info.iItem, h.item) << h.what;
    EXPECT_EQ(info.iSubItem, h.sub) << h.what;
    EXPECT_EQ(info.flags, h.flags) << h.what;
    UINT flags = 0;
    EXPECT_EQ(f.list.HitTest(h.pt, &flags), h.item) << h.what;
    EXPECT_EQ(flags, h.flags) << h.what;
  }
  f.parent.DestroyWindow();
}

// A press in the rows reaches the list's message map first, in the list's client coordinates;
// the list selects the row only when the handler leaves the press to the default procedure.
TEST(OwnerDrawList, PressesGoThroughTheMessageMapBeforeTheListTakesThem) {
  ListFixture f;
  ASSERT_NO_FATAL_FAILURE(f.Make());
  CRect row2;
  ASSERT_TRUE(f.list.GetItemRect(2, &row2, LVIR_BOUNDS));
  const CPoint at(row2.left + 30, row2.CenterPoint().y);
  CPoint screen = at;
  f.list.ClientToScreen(&screen);
  const QPoint inViewport = f.widget->viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
  struct Case {
    const char* what;
    QEvent::Type type;
    Qt::MouseButton button;
    bool passOn;
    UINT message;
    bool selects;
  };
  const Case cases[] = {
      {"left, passed on", QEvent::MouseButtonPress, Qt::LeftButton, true, WM_LBUTTONDOWN, true},
      {"left, kept", QEvent::MouseButtonPress, Qt::LeftButton, false, WM_LBUTTONDOWN, false},
      {"right, kept", QEvent::MouseButtonPress, Qt::RightButton, false, WM_RBUTTONDOWN, false},
      {"right, passed on", QEvent::MouseButtonPress, Qt::RightButton, true, WM_RBUTTONDOWN, true},
      {"middle, kept", QEvent::MouseButtonPress, Qt::MiddleButton, false, WM_MBUTTONDOWN, false},
      {"right double click, kept", QEvent::MouseButtonDblClick, Qt::RightButton, false, WM_RBUTTONDBLCLK, false},
  };
  for (const Case& c : cases) {
    f.list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    f.list.SetItemState(2, 0, LVIS_SELECTED);
    f.list.presses.clear();
    f.list.passOn = c.passOn;
    QMouseEvent press(c.type, inViewport, f.widget->viewport()->mapToGlobal(inViewport), c.button, c.button,
                      Qt::NoModifier);
    QApplication::sendEvent(f.widget->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inViewport, f.widget->viewport()->mapToGlobal(inViewport),
                        c.button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.widget->viewport(), &release);
    ASSERT_EQ(f.list.presses.size(), 1u) << c.what;
    EXPECT_EQ(f.list.presses[0].message, c.message) << c.what;
    EXPECT_EQ(f.list.presses[0].point, at) << c.what;
    EXPECT_EQ(f.list.GetItemState(2, LVIS_SELECTED) != 0, c.selects) << c.what;
    EXPECT_EQ(f.list.GetItemState(0, LVIS_SELECTED) != 0, !c.selects) << c.what;
  }
  f.parent.DestroyWindow();
}

}  // namespace
