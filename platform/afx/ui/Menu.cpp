// The menu model and its toolkit menus.
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QPointer>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWidgetAction>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/MenuIcons.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;

namespace zep::ui {

struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  HMENU sub = nullptr;
  DWORD_PTR data = 0;
  QImage icon;  // shown beside the text when set
  HBITMAP checkedMark = nullptr, uncheckedMark = nullptr;  // the item's own check marks
};

// Live menus, for the layer's tests.
static size_t g_liveMenus = 0;

struct MenuRec {
  MenuRec() { ++g_liveMenus; }
  ~MenuRec() { --g_liveMenus; }
  MenuRec(const MenuRec&) = delete;
  MenuRec& operator=(const MenuRec&) = delete;
  std::vector<MenuItem> items;
  CMenu* owner = nullptr;  // the CMenu that holds it: it destroys the menu when it goes
  std::unique_ptr<CMenu> temp;
  HMENU parent = nullptr;  // the menu it is a popup of, which destroys it
  bool popup = false;
};

static MenuRec* M(HMENU h) { return reinterpret_cast<MenuRec*>(h); }

// An item that opens `sub` now sits in `parent`.
static void Adopt(HMENU parent, const MenuItem& it) {
  if ((it.flags & MF_POPUP) && M(it.sub)) M(it.sub)->parent = parent;
}

// Finds an item by command id (searching popups too) or by position.
static MenuItem* FindItem(HMENU h, UINT key, UINT flags, HMENU* owner = nullptr, int* pos = nullptr) {
  MenuRec* m = M(h);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (key >= m->items.size()) return nullptr;
    if (owner) *owner = h;
    if (pos) *pos = static_cast<int>(key);
    return &m->items[key];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!(it.flags & MF_POPUP) && it.id == key && !(it.flags & MF_SEPARATOR)) {
      if (owner) *owner = h;
      if (pos) *pos = static_cast<int>(i);
      return &it;
    }
    if (it.flags & MF_POPUP)
      if (MenuItem* f = FindItem(it.sub, key, flags, owner, pos)) return f;
  }
  return nullptr;
}

static void FreeMenu(HMENU h) {
  MenuRec* m = M(h);
  if (!m) return;
  for (MenuItem& it : m->items)
    if (it.flags & MF_POPUP) FreeMenu(it.sub);
  if (m->owner) m->owner->m_hMenu = nullptr;
  if (m->temp) m->temp->m_hMenu = nullptr;
  delete m;
}

static MenuItem MakeItem(UINT flags, UINT_PTR id, LPCTSTR text) {
  MenuItem it;
  // The old change-menu flags share bits with item flags (MF_APPEND is MF_OWNERDRAW, MF_DELETE
  // MF_RADIOCHECK, MF_REMOVE MF_DEFAULT): only the position flag is not the item's.
  it.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) it.sub = reinterpret_cast<HMENU>(id);
  else it.id = static_cast<UINT>(id);
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<DWORD_PTR>(text);
  else if (text && !(flags & MF_SEPARATOR)) it.text = text;
  return it;
}

UINT g_autoChoice = 0;
CMenu* g_measuring = nullptr;  // the menu whose owner-drawn item is being measured

CMenu* MeasuringMenu() { return g_measuring; }

// A toolkit menu whose owner-drawn items are ordinary entries (highlighted by mouse and keys,
// opening their submenus, chosen like any other) that its style sizes by WM_MEASUREITEM and
// paints by WM_DRAWITEM; both go to the window the menu belongs to.
class OwnerMenu : public QMenu {
 public:
  struct Owned {
    HMENU menu;
    HWND hwnd;
    UINT id;  // -1 for a submenu, as GetMenuItemID gives
    DWORD_PTR data;
    UINT flags;
    QSize size;
  };
  explicit OwnerMenu(QWidget* parent = nullptr);

  void Own(const QAction* a, const Owned& o) { owned_[a] = o; }
  // The action of the item at a position of the menu the popup shows.
  void Place(size_t pos, QAction* a) { placed_[pos] = a; }
  void Reset() {
    clear();
    owned_.clear();
    placed_.clear();
    columns_.clear();
  }
  // The owner-drawn item the style is about to size or paint, else null: the menu prepares
  // each item's style option just before either.
  const Owned* Styling() const {
    auto it = owned_.find(styling_);
    return it == owned_.end() ? nullptr : &it->second;
  }
  // A menu whose items break into columns shows each column as a menu of its own, side by side
  // inside this one; this menu's keys move between them.
  void SetColumns(std::vector<OwnerMenu*> columns) { columns_ = std::move(columns); }

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    styling_ = action;
  }
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int ActiveColumn() const;
  void Highlight(int column, int row);
  bool AskOwnerForLetter(QKeyEvent* e);

  std::map<const QAction*, Owned> owned_;
  std::map<size_t, QAction*> placed_;
  mutable const QAction* styling_ = nullptr;
  std::vector<OwnerMenu*> columns_;
};

// Set while a menu's keys open a submenu: a submenu opened from the keyboard starts with its
// first item highlighted.
static bool g_keysOpening = false;
// The command chosen in a column of a tracked menu: the toolkit's own run of the menu does not
// see choices made inside its columns.
static UINT g_columnChoice = 0;

static std::vector<QAction*> Choosable(const QMenu* menu) {
  std::vector<QAction*> out;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible()) out.push_back(a);
  return out;
}

int OwnerMenu::ActiveColumn() const {
  for (size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c]->activeAction()) return static_cast<int>(c);
  return -1;
}

void OwnerMenu::Highlight(int column, int row) {
  for (size_t c = 0; c < columns_.size(); ++c)
    if (static_cast<int>(c) != column) columns_[c]->setActiveAction(nullptr);
  const std::vector<QAction*> items = Choosable(columns_[static_cast<size_t>(column)]);
  if (!items.empty()) columns_[static_cast<size_t>(column)]->setActiveAction(items[static_cast<size_t>(std::clamp<int>(row, 0, static_cast<int>(items.size()) - 1))]);
}

void OwnerMenu::showEvent(QShowEvent* e) {
  QMenu::showEvent(e);
  // After the toolkit's own highlight of a submenu the keys open, which would take this one.
  if (!columns_.empty() && g_keysOpening)
    QTimer::singleShot(0, this, [this]() {
      if (ActiveColumn() < 0) Highlight(0, 0);
    });
}

// The letter after the first single "&" of a text, upper case; null without one.
static QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return text[i + 1].toUpper();
    ++i;
  }
  return QChar();
}

// An item its owner draws shows no text the toolkit could take a letter from: a letter that no
// item's own text takes goes to the owner, which names the item it chooses.
bool OwnerMenu::AskOwnerForLetter(QKeyEvent* e) {
  if (owned_.empty() || e->text().size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
    return false;
  const QChar c = e->text().front();
  if (c.unicode() >= 0x80 || !c.isPrint() || c.isSpace()) return false;
  for (QAction* a : actions())
    if (!owned_.count(a) && MnemonicOf(a->text()) == c.toUpper()) return false;
  const Owned& any = owned_.begin()->second;
  const LRESULT answer = ::SendMessage(any.hwnd, WM_MENUCHAR, MAKEWPARAM(c.unicode(), MF_POPUP),
                                       reinterpret_cast<LPARAM>(any.menu));
  const UINT what = HIWORD(answer);
  if (what == MNC_CLOSE) {
    close();
    return true;
  }
  if (what != MNC_EXECUTE && what != MNC_SELECT) return false;
  auto it = placed_.find(LOWORD(answer));
  if (it == placed_.end()) return true;
  setActiveAction(it->second);
  if (what == MNC_EXECUTE) {
    // Chosen as the Return key chooses the highlighted item (a submenu opens).
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QMenu::keyPressEvent(&enter);
  }
  return true;
}

void OwnerMenu::keyPressEvent(QKeyEvent* e) {
  if (AskOwnerForLetter(e)) return;
  const bool opening = g_keysOpening;
  g_keysOpening = e->key() == Qt::Key_Right || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  struct Restore {
    bool was;
    ~Restore() { g_keysOpening = was; }
  } restore{opening};
  if (columns_.empty() || e->key() == Qt::Key_Escape) {
    QMenu::keyPressEvent(e);
    return;
  }
  const int column = ActiveColumn();
  if (column < 0) {
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up || e->key() == Qt::Key_Right) {
      Highlight(0, 0);
      return;
    }
    QApplication::sendEvent(columns_.front(), e);
    return;
  }
  OwnerMenu* at = columns_[static_cast<size_t>(column)];
  const std::vector<QAction*> items = Choosable(at);
  const int row = static_cast<int>(std::find(items.begin(), items.end(), at->activeAction()) - items.begin());
  const bool opensSub = at->activeAction()->menu() != nullptr;
  if (e->key() == Qt::Key_Right && !opensSub && column + 1 < static_cast<int>(columns_.size())) {
    Highlight(column + 1, row);
  } else if (e->key() == Qt::Key_Left && column > 0) {
    Highlight(column - 1, row);
  } else if (e->key() == Qt::Key_Left || (e->key() == Qt::Key_Right && !opensSub)) {
    QMenu::keyPressEvent(e);  // out of this menu, as from any menu's edge
  } else {
    QApplication::sendEvent(at, e);
  }
}

class OwnerStyle : public QProxyStyle {
 public:
  OwnerStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (const OwnerMenu::Owned* o = OwnedItem(type == CT_MenuItem, widget)) return o->size;
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const OwnerMenu::Owned* o = OwnedItem(element == CE_MenuItem, widget);
    if (!o) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const QRect r = option->rect;
    UINT state = 0;
    if ((option->state & State_Selected) && (option->state & State_Enabled)) state |= ODS_SELECTED;
    if (o->flags & (MF_GRAYED | MF_DISABLED)) state |= ODS_GRAYED | ODS_DISABLED;
    if (o->flags & MF_CHECKED) state |= ODS_CHECKED;
    DRAWITEMSTRUCT dis{ODT_MENU, 0, o->id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(o->menu), nullptr, {}, o->data};
    painter->drawImage(r.topLeft(), DrawItemImage(o->hwnd, dis, r.width(), r.height()));
    if (o->flags & MF_POPUP) {
      // The owner draws the entry; the arrow to its submenu is the menu's.
      QStyleOption arrow(*option);
      const int side = std::min(r.height(), 16);
      arrow.rect = QRect(r.right() - side, r.top() + (r.height() - side) / 2, side, side);
      QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
  }

 private:
  static const OwnerMenu::Owned* OwnedItem(bool menuItem, const QWidget* widget) {
    const auto* menu = menuItem ? dynamic_cast<const OwnerMenu*>(widget) : nullptr;
    return menu ? menu->Styling() : nullptr;
  }
};

OwnerMenu::OwnerMenu(QWidget* parent) : QMenu(parent) {
  static OwnerStyle* style = [] {
    auto* s = new OwnerStyle;
    s->setParent(qApp);
    return s;
  }();
  setStyle(style);
}

// Fills a toolkit menu from the model; chosen commands go to hwnd.
static void Fill(OwnerMenu* qm, HMENU h, HWND hwnd, bool track);

static void ConnectPopup(OwnerMenu* qm, HMENU sub, HWND hwnd, int index, bool track) {
  QObject::connect(qm, &QMenu::aboutToShow, [qm, sub, hwnd, index, track]() {
    if (WndRecord* r = Find(hwnd)) Dispatch(r, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, 0));
    qm->Reset();
    Fill(qm, sub, hwnd, track);
  });
}

// Sizes an owner-drawn item through its owner, with the menu known to the default handling.
static QSize MeasureOwned(HMENU menu, HWND hwnd, UINT id, DWORD_PTR data) {
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, id, 0, 0, data};
  CMenu* saved = g_measuring;
  g_measuring = CMenu::FromHandle(menu);
  ::SendMessage(hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  g_measuring = saved;
  return QSize(std::max<int>(static_cast<int>(mis.itemWidth), 1), std::max<int>(static_cast<int>(mis.itemHeight), 1));
}

// Fills a toolkit menu with the model's items from `begin` up to `end`.
static void FillItems(OwnerMenu* qm, HMENU h, HWND hwnd, bool track, size_t begin, size_t end);

static bool StartsColumn(const MenuItem& it) { return it.flags & (MF_MENUBARBREAK | MF_MENUBREAK); }

static void Fill(OwnerMenu* qm, HMENU h, HWND hwnd, bool track) {
  MenuRec* m = M(h);
  if (!m) return;
  const size_t n = m->items.size();
  if (std::none_of(m->items.begin() + (n ? 1 : 0), m->items.end(), StartsColumn)) {
    FillItems(qm, h, hwnd, track, 0, n);
    return;
  }
  // Columns side by side; a bar break draws a line before its column.
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  std::vector<OwnerMenu*> columns;
  for (size_t begin = 0; begin < n;) {
    size_t end = begin + 1;
    while (end < n && !StartsColumn(m->items[end])) ++end;
    if (begin > 0 && (m->items[begin].flags & MF_MENUBARBREAK)) {
      auto* line = new QFrame(box);
      line->setFrameShape(QFrame::VLine);
      line->setFrameShadow(QFrame::Sunken);
      row->addWidget(line);
    }
    auto* column = new OwnerMenu(box);
    column->setWindowFlags(Qt::Widget);
    FillItems(column, h, hwnd, track, begin, end);
    QObject::connect(column, &QMenu::triggered, [track](QAction* a) {
      if (track) g_columnChoice = a->data().toUInt();
      // A column is no popup of its own: the menus it stands in close as after any choice.
      while (QWidget* open = QApplication::activePopupWidget()) open->close();
    });
    row->addWidget(column, 0, Qt::AlignTop);
    columns.push_back(column);
    begin = end;
  }
  auto* action = new QWidgetAction(qm);
  action->setDefaultWidget(box);
  qm->addAction(action);
  qm->SetColumns(std::move(columns));
}

static void FillItems(OwnerMenu* qm, HMENU h, HWND hwnd, bool track, size_t begin, size_t end) {
  MenuRec* m = M(h);
  QActionGroup* radios = nullptr;
  for (size_t i = begin; i < end; ++i) {
    const MenuItem& it = m->items[i];
    if (it.flags & MF_SEPARATOR) { qm->addSeparator(); radios = nullptr; continue; }
    const bool owned = it.flags & MF_OWNERDRAW;
    QString text = owned ? QString() : FromAnsi(it.text.c_str());
    if (it.flags & MF_POPUP) {
      auto* sub = new OwnerMenu(qm);
      sub->setTitle(text);
      QAction* entry = qm->addMenu(sub);
      if (!it.icon.isNull()) sub->setIcon(QIcon(QPixmap::fromImage(it.icon)));
      sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      // A checked submenu title shows its check mark as any item does.
      if (it.flags & MF_CHECKED) {
        entry->setCheckable(true);
        entry->setChecked(true);
      }
      if (owned) {
        const UINT id = static_cast<UINT>(-1);
        qm->Own(entry, {h, hwnd, id, it.data, it.flags, MeasureOwned(h, hwnd, id, it.data)});
      }
      qm->Place(i, entry);
      ConnectPopup(sub, it.sub, hwnd, static_cast<int>(i), track);
      // An empty stand-in so the toolkit shows the submenu arrow; filled on show.
      sub->addAction(QString());
      continue;
    }
    QAction* a = qm->addAction(text);
    qm->Place(i, a);
    if (owned) qm->Own(a, {h, hwnd, it.id, it.data, it.flags, MeasureOwned(h, hwnd, it.id, it.data)});
    else if (!it.icon.isNull()) a->setIcon(QIcon(QPixmap::fromImage(it.icon)));
    a->setData(it.id);
    a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    if (it.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
      if (it.flags & MF_RADIOCHECK) {
        if (!radios) radios = new QActionGroup(qm);
        radios->addAction(a);
      }
    }
    if (it.flags & MF_DEFAULT) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    if (!track) {
      UINT id = it.id;
      QObject::connect(a, &QAction::triggered, [hwnd, id]() {
        ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
      });
    }
  }
}

void RebuildMenuBar(WndRecord* rec) {
  if (!rec->outer) return;
  if (!rec->menu || !rec->menu->m_hMenu) {
    if (rec->menuBar) rec->menuBar->hide();
    LayoutShell(rec);
    return;
  }
  if (!rec->menuBar) rec->menuBar = new QMenuBar(rec->outer);
  QMenuBar* bar = rec->menuBar;
  bar->clear();
  HMENU h = rec->menu->m_hMenu;
  HWND hwnd = rec->hwnd;
  MenuRec* m = M(h);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    QString text = FromAnsi(it.text.c_str());
    if (it.flags & MF_POPUP) {
      auto* qm = new OwnerMenu(bar);
      qm->setTitle(text);
      bar->addMenu(qm);
      qm->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      ConnectPopup(qm, it.sub, hwnd, static_cast<int>(i), false);
      Fill(qm, it.sub, hwnd, false);
    } else if (!(it.flags & MF_SEPARATOR)) {
      QAction* a = bar->addAction(text);
      UINT id = it.id;
      QObject::connect(a, &QAction::triggered, [hwnd, id]() { ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }
  }
  bar->show();
  LayoutShell(rec);
}



}  // namespace zep::ui

// ================================================================ functions

HMENU CreateMenu() { return reinterpret_cast<HMENU>(new MenuRec); }
HMENU CreatePopupMenu() {
  auto* m = new MenuRec;
  m->popup = true;
  return reinterpret_cast<HMENU>(m);
}
BOOL DestroyMenu(HMENU h) {
  if (!h) return FALSE;
  FreeMenu(h);
  return TRUE;
}
BOOL AppendMenu(HMENU h, UINT f, UINT_PTR id, LPCSTR text) {
  MenuRec* m = M(h);
  if (!m) return FALSE;
  m->items.push_back(MakeItem(f, id, text));
  Adopt(h, m->items.back());
  return TRUE;
}
int GetMenuItemCount(HMENU h) { return M(h) ? static_cast<int>(M(h)->items.size()) : -1; }
UINT GetMenuItemID(HMENU h, int pos) {
  MenuRec* m = M(h);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<size_t>(pos)];
  return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : (it.flags & MF_SEPARATOR) ? 0 : it.id;
}
HMENU GetSubMenu(HMENU h, int pos) {
  MenuRec* m = M(h);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return nullptr;
  const MenuItem& it = m->items[static_cast<size_t>(pos)];
  return (it.flags & MF_POPUP) ? it.sub : nullptr;
}
UINT GetMenuState(HMENU h, UINT id, UINT flags) {
  MenuItem* it = FindItem(h, id, flags);
  if (!it) return static_cast<UINT>(-1);
  UINT s = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW | MF_DEFAULT |
                        MF_RADIOCHECK | MF_MENUBARBREAK | MF_MENUBREAK);
  if (it->flags & MF_POPUP) s |= static_cast<UINT>(GetMenuItemCount(it->sub)) << 8;
  return s;
}
UINT EnableMenuItem(HMENU h, UINT id, UINT en) {
  MenuItem* it = FindItem(h, id, en);
  if (!it) return static_cast<UINT>(-1);
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (en & (MF_GRAYED | MF_DISABLED));
  return old;
}
DWORD CheckMenuItem(HMENU h, UINT id, UINT check) {
  MenuItem* it = FindItem(h, id, check);
  if (!it) return static_cast<DWORD>(-1);
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  if (!(check & MF_CHECKED)) it->flags &= ~MF_RADIOCHECK;
  return old;
}
BOOL TrackPopupMenu(HMENU h, UINT f, int x, int y, int, HWND hwnd, const RECT* r) {
  CMenu* m = CMenu::FromHandle(h);
  return m ? m->TrackPopupMenu(f, x, y, CWnd::FromHandle(hwnd), r) : FALSE;
}

// ================================================================ CMenu

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() {
  // The menu this CMenu made or was given goes with it (Detach hands it on), unless it has become
  // a popup of another menu, which destroys it in turn.
  MenuRec* m = M(m_hMenu);
  if (!m || m->owner != this) return;
  if (m->parent) m->owner = nullptr;
  else FreeMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU h) {
  MenuRec* m = M(h);
  if (!m) return nullptr;
  if (m->owner) return m->owner;
  if (!m->temp) {
    m->temp = std::make_unique<CMenu>();
    m->temp->m_hMenu = h;
  }
  return m->temp.get();
}
HMENU CMenu::GetSafeHmenu() const {
  const void* volatile self = this;
  return self ? m_hMenu : nullptr;
}
BOOL CMenu::Attach(HMENU h) {
  if (!h) return FALSE;
  m_hMenu = h;
  M(h)->owner = this;
  return TRUE;
}
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (MenuRec* m = M(h); m && m->owner == this) m->owner = nullptr;
  m_hMenu = nullptr;
  return h;
}
BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) {
  HMENU h = LoadMenuResource(id);
  return h ? Attach(h) : FALSE;
}
BOOL CMenu::LoadMenu(LPCTSTR name) {
  return IS_INTRESOURCE(name) ? LoadMenu(static_cast<UINT>(reinterpret_cast<uintptr_t>(name))) : FALSE;
}
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  HMENU h = Detach();
  return ::DestroyMenu(h);
}
BOOL CMenu::AppendMenu(UINT f, UINT_PTR id, LPCTSTR text) { return ::AppendMenu(m_hMenu, f, id, text); }
BOOL CMenu::InsertMenu(UINT pos, UINT f, UINT_PTR id, LPCTSTR text) {
  MenuRec* m = M(m_hMenu);
  if (!m) return FALSE;
  size_t at = m->items.size();
  if (f & MF_BYPOSITION) {
    if (pos != static_cast<UINT>(-1) && pos < m->items.size()) at = pos;
  } else {
    HMENU owner = nullptr;
    int p = 0;
    if (FindItem(m_hMenu, pos, MF_BYCOMMAND, &owner, &p)) {
      Adopt(owner, *M(owner)->items.insert(M(owner)->items.begin() + p, MakeItem(f, id, text)));
      return TRUE;
    }
  }
  Adopt(m_hMenu, *m->items.insert(m->items.begin() + static_cast<long>(at), MakeItem(f, id, text)));
  return TRUE;
}
BOOL CMenu::ModifyMenu(UINT pos, UINT f, UINT_PTR id, LPCTSTR text) {
  HMENU owner = nullptr;
  MenuItem* it = FindItem(m_hMenu, pos, f, &owner);
  if (!it) return FALSE;
  // The item's own check marks stay with it, as its data does not.
  const HBITMAP checkedMark = it->checkedMark, uncheckedMark = it->uncheckedMark;
  *it = MakeItem(f, id, text);
  it->checkedMark = checkedMark;
  it->uncheckedMark = uncheckedMark;
  Adopt(owner, *it);
  return TRUE;
}
BOOL CMenu::RemoveMenu(UINT pos, UINT f) {
  HMENU owner = nullptr;
  int p = 0;
  MenuItem* it = FindItem(m_hMenu, pos, f, &owner, &p);
  if (!it) return FALSE;
  // A popup taken out is no longer destroyed with this menu.
  if ((it->flags & MF_POPUP) && M(it->sub)) M(it->sub)->parent = nullptr;
  M(owner)->items.erase(M(owner)->items.begin() + p);
  return TRUE;
}
BOOL CMenu::DeleteMenu(UINT pos, UINT f) {
  HMENU owner = nullptr;
  int p = 0;
  MenuItem* it = FindItem(m_hMenu, pos, f, &owner, &p);
  if (!it) return FALSE;
  if (it->flags & MF_POPUP) FreeMenu(it->sub);
  M(owner)->items.erase(M(owner)->items.begin() + p);
  return TRUE;
}
UINT CMenu::EnableMenuItem(UINT id, UINT en) { return ::EnableMenuItem(m_hMenu, id, en); }
UINT CMenu::CheckMenuItem(UINT id, UINT c) { return ::CheckMenuItem(m_hMenu, id, c); }
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT f) {
  BOOL found = FALSE;
  for (UINT i = first; i <= last; ++i) {
    MenuItem* it = FindItem(m_hMenu, i, f);
    if (!it) continue;
    if (i == item) { it->flags |= MF_CHECKED | MF_RADIOCHECK; found = TRUE; }
    else it->flags &= ~(MF_CHECKED | MF_RADIOCHECK);
  }
  return found;
}
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPos) {
  MenuRec* m = M(m_hMenu);
  if (!m) return FALSE;
  for (MenuItem& it : m->items) it.flags &= ~MF_DEFAULT;
  MenuItem* it = FindItem(m_hMenu, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  it->flags |= MF_DEFAULT;
  return TRUE;
}
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
UINT CMenu::GetMenuState(UINT id, UINT f) const { return ::GetMenuState(m_hMenu, id, f); }
int CMenu::GetMenuString(UINT id, LPTSTR buf, int n, UINT f) const {
  MenuItem* it = FindItem(m_hMenu, id, f);
  if (!it || !buf || n <= 0) return 0;
  int len = std::min(n - 1, static_cast<int>(it->text.size()));
  memcpy(buf, it->text.data(), static_cast<size_t>(len));
  buf[len] = 0;
  return len;
}
int CMenu::GetMenuString(UINT id, CString& s, UINT f) const {
  MenuItem* it = FindItem(m_hMenu, id, f);
  s = it ? it->text.c_str() : "";
  return s.GetLength();
}
CMenu* CMenu::GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }
BOOL CMenu::SetMenuItemBitmaps(UINT pos, UINT f, const CBitmap* unchecked, const CBitmap* checked) {
  MenuItem* it = FindItem(m_hMenu, pos, f);
  if (!it) return FALSE;
  it->uncheckedMark = unchecked ? static_cast<HBITMAP>(*unchecked) : nullptr;
  it->checkedMark = checked ? static_cast<HBITMAP>(*checked) : nullptr;
  return TRUE;
}

BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPos) const {
  if (!info) return FALSE;
  MenuItem* it = FindItem(m_hMenu, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  if (info->fMask & MIIM_STATE) info->fState = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (info->fMask & MIIM_ID) info->wID = it->id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = (it->flags & MF_POPUP) ? it->sub : nullptr;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it->checkedMark;
    info->hbmpUnchecked = it->uncheckedMark;
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = it->data;
  return TRUE;
}

DWORD_PTR CMenu::GetItemData(UINT pos, UINT f) const {
  MenuItem* it = FindItem(m_hMenu, pos, f);
  return it ? it->data : 0;
}
BOOL CMenu::SetItemData(UINT pos, DWORD_PTR data, UINT f) {
  MenuItem* it = FindItem(m_hMenu, pos, f);
  if (!it) return FALSE;
  it->data = data;
  return TRUE;
}

void CMenu::SetAutoChoice(UINT id) { g_autoChoice = id; }
size_t CMenu::LiveMenuCount() { return g_liveMenus; }

// The popup's top left for a point the flags place it by: its left edge, centre or right edge
// on x, its top, middle or bottom on y.
static QPoint AlignedCorner(QMenu& menu, UINT f, int x, int y) {
  const QSize size = menu.sizeHint();
  if (f & TPM_RIGHTALIGN) x -= size.width();
  else if (f & TPM_CENTERALIGN) x -= size.width() / 2;
  if (f & TPM_BOTTOMALIGN) y -= size.height();
  else if (f & TPM_VCENTERALIGN) y -= size.height() / 2;
  return QPoint(x, y);
}

BOOL CMenu::TrackPopupMenu(UINT f, int x, int y, CWnd* pWnd, LPCRECT) {
  HWND hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (WndRecord* r = Find(hwnd)) Dispatch(r, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hMenu), 0);
  UINT chosen = 0;
  if (g_autoChoice) {
    chosen = g_autoChoice;
    g_autoChoice = 0;
  } else {
    OwnerMenu qm;
    Fill(&qm, m_hMenu, hwnd, true);
    g_columnChoice = 0;
    // A menu opened by a click on a window whose activation the window system has not reported
    // yet: the toolkit ignores that report while the menu is open, and on closing the menu gives
    // the focus back to the window active before the click, which would come up over this one.
    WndRecord* owner = Find(hwnd);
    QPointer<QWidget> ownerTop = owner && Outer(owner) ? Outer(owner)->window() : nullptr;
    const bool ownerWasActive = ownerTop && QApplication::activeWindow() == ownerTop;
    if (QAction* a = qm.exec(AlignedCorner(qm, f, x, y))) chosen = a->data().toUInt();
    else chosen = std::exchange(g_columnChoice, 0U);
    if (ownerTop && !ownerWasActive && ownerTop->isVisible() && QApplication::activeWindow() != ownerTop)
      ownerTop->activateWindow();
  }
  if (f & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && !(f & TPM_NONOTIFY)) ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen ? TRUE : FALSE;
}

BOOL SetMenuItemIcon(HMENU menu, UINT item, UINT flags, HICON icon) {
  MenuItem* it = FindItem(menu, item, flags);
  if (!it) return FALSE;
  it->icon = icon ? IconImage(icon) : QImage();
  return TRUE;
}

BOOL MenuItemHasIcon(HMENU menu, UINT item, UINT flags) {
  const MenuItem* it = FindItem(menu, item, flags);
  return it && !it->icon.isNull();
}
