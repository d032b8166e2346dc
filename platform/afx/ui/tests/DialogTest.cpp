// Dialogs from the resource script: geometry in dialog units, modal data exchange and
// validation, property sheets, controls with item data, a COM property page in a frame, and
// the language sets of the resources; the window a toolkit dialog tells it sits over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/tests/FileDialogPick.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/DialogMessage.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/FontDialog.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/MessageBoxOwner.h"
#include "platform/afx/ui/ProgressCtrl.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "testing/KeyStrokes.h"

namespace {

CWinApp theApp("ZepDialogTest");

std::vector<std::string> g_boxes;
int RecordBox(LPCTSTR text, LPCTSTR, UINT) {
  g_boxes.push_back(text ? text : "");
  return IDOK;
}

constexpr UINT WM_STEP = WM_USER + 50;

// A dialog that runs its test script once it is up, inside its modal loop.
class SettingsDlg : public CDialog {
 public:
  SettingsDlg() : CDialog(300) {}
  int latency = 20;
  CString name = "Main";
  int clock = 1;
  int source = 1;
  int port = 0;
  std::function<void(SettingsDlg&)> script;
  std::vector<std::string> events;
  CRect place;  // where it puts itself while it initialises, when not empty

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(1007));
    combo->AddString("Port B");
    combo->AddString("Port A");
    combo->SetItemData(0, 0xB);
    combo->SetItemData(1, 0xA);
    if (!place.IsRectEmpty()) MoveWindow(&place);
    PostMessage(WM_STEP);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 1001, latency);
    DDV_MinMaxInt(dx, latency, 1, 100);
    DDX_Text(dx, 1002, name);
    DDV_MaxChars(dx, name, 8);
    DDX_Check(dx, 1003, clock);
    DDX_Radio(dx, 1004, source);
    DDX_CBIndex(dx, 1007, port);
  }
  afx_msg LRESULT OnStep(WPARAM, LPARAM) {
    if (script) script(*this);
    return 0;
  }
  afx_msg void OnNameChange() { events.push_back("name-change"); }
  afx_msg void OnPortChange() { events.push_back("port-change"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SettingsDlg, CDialog)
  ON_MESSAGE(WM_STEP, &SettingsDlg::OnStep)
  ON_EN_CHANGE(1002, &SettingsDlg::OnNameChange)
  ON_CBN_SELCHANGE(1007, &SettingsDlg::OnPortChange)
END_MESSAGE_MAP()

TEST(Dialog, ModalDataExchangeAndValidation) {
  AfxSetUILanguage(1033);
  AfxSetMessageBoxHook(&RecordBox);
  g_boxes.clear();
  SettingsDlg dlg;
  int step = 0;
  dlg.script = [&](SettingsDlg& d) {
    ++step;
    // Values went out to the controls.
    CString s;
    d.GetDlgItemText(1001, s);
    EXPECT_STREQ(s, "20");
    EXPECT_EQ(d.IsDlgButtonChecked(1003), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(1005), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(1004), 0u);
    // Out of range: OK refuses, tells the user and keeps the dialog.
    d.SetDlgItemText(1001, "250");
    d.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(::IsWindow(d.m_hWnd));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Please enter an integer between 1 and 100.");
    // Not a number.
    d.SetDlgItemText(1001, "12x");
    d.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1], "Please enter an integer.");
    // Too long a name.
    d.SetDlgItemText(1001, "64");
    d.SetDlgItemText(1002, "Far too long");
    d.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(g_boxes.size(), 3u);
    EXPECT_EQ(g_boxes[2], "Please enter no more than 8 characters.");
    d.SetDlgItemText(1002, "Rear");
    // The user picks the second port and the third radio.
    static_cast<CComboBox*>(d.GetDlgItem(1007))->SelectByUser(1);
    static_cast<CButton*>(d.GetDlgItem(1006))->Click();
    EXPECT_EQ(d.IsDlgButtonChecked(1005), 0u);  // the group is exclusive
    static_cast<CButton*>(d.GetDlgItem(1003))->Click();
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(step, 1);
  EXPECT_EQ(dlg.latency, 64);
  EXPECT_STREQ(dlg.name, "Rear");
  EXPECT_EQ(dlg.clock, 0);
  EXPECT_EQ(dlg.source, 2);
  EXPECT_EQ(dlg.port, 1);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  // Notifications: edits report changes (also the program's), the combo only the user's choice.
  EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "port-change"), 1);
  EXPECT_GE(std::count(dlg.events.begin(), dlg.events.end(), "name-change"), 2);
  AfxSetMessageBoxHook(nullptr);
}

TEST(Dialog, CancelKeepsTheValuesAndEscapeCancels) {
  SettingsDlg dlg;
  dlg.script = [](SettingsDlg& d) {
    d.SetDlgItemText(1001, "77");
    MSG m{d.GetDlgItem(1001)->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_TRUE(d.PreTranslateMessage(&m));
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.latency, 20);
}

// A modal dialog is centred over its owner, unless it placed itself while it initialised.
TEST(Dialog, AModalDialogThatPlacesItselfStaysThere) {
  CFrameWnd* owner = new CFrameWnd;
  ASSERT_TRUE(owner->Create(nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 500)));
  for (bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "placed" : "centred");
    SettingsDlg dlg;
    dlg.m_pParentWnd = owner;
    CRect shown;
    dlg.script = [&](SettingsDlg& d) {
      d.GetWindowRect(&shown);
      d.EndDialog(IDCANCEL);
    };
    dlg.place = placed ? CRect(20, 610, 220, 700) : CRect();
    dlg.DoModal();
    CRect frame;
    owner->GetWindowRect(&frame);
    if (placed) {
      EXPECT_EQ(shown, dlg.place);
    } else {
      EXPECT_NEAR(shown.CenterPoint().x, frame.CenterPoint().x, 1);
      EXPECT_NEAR(shown.CenterPoint().y, frame.CenterPoint().y, 1);
    }
  }
  owner->DestroyWindow();
}

// A dialog centred on its owner stays inside the work area: an owner narrower than the dialog
// at the screen's left edge and one half off the bottom right; along an axis where the centred
// place fits, it stays centred on the owner.
TEST(Dialog, ACentredDialogStaysInsideTheWorkArea) {
  CRect work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  struct Case {
    const char* name;
    CRect owner;
    bool centredX, centredY;
  };
  const Case cases[] = {
      {"narrow at the left edge", CRect(work.left, work.top + 100, work.left + 40, work.top + 400), false, true},
      {"half off the bottom right", CRect(work.right - 60, work.bottom - 50, work.right + 500, work.bottom + 400), false,
       false},
      {"in the middle", CRect(work.left + 100, work.top + 100, work.right - 100, work.bottom - 100), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFrameWnd* owner = new CFrameWnd;
    ASSERT_TRUE(owner->Create(nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, c.owner));
    CRect frame;
    owner->GetWindowRect(&frame);
    SettingsDlg dlg;
    dlg.m_pParentWnd = owner;
    CRect shown;
    dlg.script = [&](SettingsDlg& d) {
      d.GetWindowRect(&shown);
      d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    EXPECT_GE(shown.left, work.left);
    EXPECT_GE(shown.top, work.top);
    EXPECT_LE(shown.right, work.right);
    EXPECT_LE(shown.bottom, work.bottom);
    if (c.centredX) {
      EXPECT_NEAR(shown.CenterPoint().x, frame.CenterPoint().x, 1);
    }
    if (c.centredY) {
      EXPECT_NEAR(shown.CenterPoint().y, frame.CenterPoint().y, 1);
    }
    owner->DestroyWindow();
  }
}

// A template's controls are objects of their control class, so the class library's casts of
// GetDlgItem reach real objects; a control attached to an object of another class still
// exchanges its data.
// A colour dialog answered unseen ends with the answer, or with Cancel and the colour it began
// with; the answer serves one dialog only.
TEST(Dialog, TheColourDialogTakesTheTestAnswerOnce) {
  const COLORREF green = RGB(10, 200, 30);
  AfxAnswerNextColorDialog(&green);
  CColorDialog chosen(RGB(1, 2, 3), CC_RGBINIT);
  EXPECT_EQ(chosen.DoModal(), IDOK);
  EXPECT_EQ(chosen.GetColor(), green);
  AfxAnswerNextColorDialog(nullptr);
  CColorDialog cancelled(RGB(1, 2, 3), CC_RGBINIT);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetColor(), RGB(1, 2, 3));
}

TEST(Dialog, TemplateControlsAreObjectsOfTheirClass) {
  CDialog dlg(300);
  ASSERT_TRUE(dlg.Create(300, nullptr));
  struct Case { int id; CRuntimeClass* cls; };
  const Case cases[] = {{1001, RUNTIME_CLASS(CEdit)},     {1010, RUNTIME_CLASS(CSpinButtonCtrl)},
                        {1003, RUNTIME_CLASS(CButton)},   {1004, RUNTIME_CLASS(CButton)},
                        {1007, RUNTIME_CLASS(CComboBox)}, {1008, RUNTIME_CLASS(CListBox)},
                        {IDOK, RUNTIME_CLASS(CButton)}};
  for (const Case& c : cases) {
    CWnd* w = dlg.GetDlgItem(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_TRUE(w->IsKindOf(c.cls)) << c.id;
  }
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(1007));
  combo->AddString("One");
  combo->AddString("Two");
  CWnd plain;
  ASSERT_TRUE(plain.SubclassDlgItem(1007, &dlg));
  int index = 1;
  CDataExchange put(&dlg, FALSE);
  DDX_CBIndex(&put, 1007, index);
  index = -1;
  CDataExchange get(&dlg, TRUE);
  DDX_CBIndex(&get, 1007, index);
  EXPECT_EQ(index, 1);
  plain.Detach();
  dlg.DestroyWindow();
}

// A modeless dialog whose template gives it no place (a progress window, say) opens centred on
// its owner, as a modal one does; one with a place of its own keeps it.
TEST(Dialog, AModelessDialogWithoutAPlaceOpensCentredOnItsOwner) {
  AfxSetUILanguage(1033);
  CFrameWnd* owner = new CFrameWnd;
  ASSERT_TRUE(owner->Create(nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(150, 120, 650, 470)));
  CRect frame;
  owner->GetWindowRect(&frame);
  CDialog centred, placed;
  ASSERT_TRUE(centred.Create(202, owner));
  ASSERT_TRUE(placed.Create(320, owner));
  CRect r;
  centred.GetWindowRect(&r);
  EXPECT_NEAR(r.CenterPoint().x, frame.CenterPoint().x, 1);
  EXPECT_NEAR(r.CenterPoint().y, frame.CenterPoint().y, 1);
  placed.GetWindowRect(&r);
  const AfxDialogTemplate* t = AfxFindDialogTemplate(320);
  ASSERT_NE(t, nullptr);
  const CSize base = AfxDialogBaseUnits(*t);
  EXPECT_EQ(r.TopLeft(), CPoint(MulDiv(30, base.cx, 4), MulDiv(20, base.cy, 8)));
  centred.DestroyWindow();
  placed.DestroyWindow();
  owner->DestroyWindow();
}

// A push button too narrow for its text (a port's long name) shows the text's beginning and an
// ellipsis, not a middle part cut off at both ends; a text that fits is drawn as it is.
TEST(Button, ATextWiderThanItsPushButtonShowsItsBeginningAndAnEllipsis) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "buttons", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr));
  CButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 130, 34), &top, 1));
  for (const char* text : {"fluidsynth-midi:midi_0(128:0)", "Port 1"}) {
    SCOPED_TRACE(text);
    const QString full = QString::fromUtf8(text);
    button.SetWindowText(text);
    AfxPumpPending();
    const CWindowImage drawn = AfxGrabWindow(button.m_hWnd);
    // The text the button can hold, by its own font and style, given to it as its text.
    QPushButton* widget = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* b = qobject_cast<QPushButton*>(w); b && b->text() == full && b->isVisible()) widget = b;
    ASSERT_NE(widget, nullptr);
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = full;
    const int room = widget->style()->subElementRect(QStyle::SE_PushButtonContents, &option, widget).width() - 4;
    const QString held = widget->fontMetrics().horizontalAdvance(full) <= room
                             ? full
                             : widget->fontMetrics().elidedText(full, Qt::ElideRight, room, Qt::TextShowMnemonic);
    EXPECT_EQ(held == full, std::string(text) == "Port 1");
    EXPECT_TRUE(held.startsWith(full.left(8)));
    button.SetWindowText(zep::Utf8ToAnsi(held.toUtf8().constData(), 1252).c_str());
    AfxPumpPending();
    const CWindowImage expected = AfxGrabWindow(button.m_hWnd);
    ASSERT_FALSE(drawn.IsNull());
    EXPECT_TRUE(drawn.pixels == expected.pixels);
  }
  top.DestroyWindow();
}

TEST(Dialog, TemplateGeometryInDialogUnitsPerLanguage) {
  for (LANGID lang : {LANGID(1033), LANGID(1041)}) {
    AfxSetUILanguage(lang);
    const AfxDialogTemplate* t = AfxFindDialogTemplate(202);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->language, lang);
    EXPECT_EQ(t->cy, lang == 1033 ? 55 : 49);
    EXPECT_EQ(t->pointSize, lang == 1033 ? 8 : 9);
    CSize base = AfxDialogBaseUnits(*t);
    EXPECT_GT(base.cx, 3);
    EXPECT_GT(base.cy, 9);
    CDialog dlg(202);
    ASSERT_TRUE(dlg.Create(202, nullptr));
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Width(), MulDiv(187, base.cx, 4));
    EXPECT_EQ(client.Height(), MulDiv(t->cy, base.cy, 8));
    CRect ok;
    dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
    dlg.ScreenToClient(&ok);
    int okY = lang == 1033 ? 34 : 28;
    EXPECT_EQ(ok, CRect(MulDiv(70, base.cx, 4), MulDiv(okY, base.cy, 8), MulDiv(120, base.cx, 4), MulDiv(okY + 14, base.cy, 8)));
    EXPECT_FALSE(dlg.GetDlgItem(1075)->IsWindowVisible());  // NOT WS_VISIBLE in the template
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowVisible());
    EXPECT_FALSE(dlg.GetDlgItem(1075)->IsWindowVisible()) << "still hidden once the dialog shows";
    dlg.DestroyWindow();
  }
  AfxSetUILanguage(1033);
}

// The menu a frame loads from its resource (128 of the test script) goes with the frame's
// window; the sanitizer build reports one left behind.
TEST(Frame, LoadedMenuGoesWithItsWindow) {
  for (int i = 0; i < 2; ++i) {
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW));
    ASSERT_NE(frame->GetMenu(), nullptr);
    EXPECT_EQ(frame->GetMenu()->GetMenuItemCount(), 3);
    frame->DestroyWindow();  // deletes the frame
  }
}

// A CMenu destroys the menu it made, loaded or was given when it goes, with its popups, unless
// the menu became another's popup (that menu destroys it) or was handed on by Detach; menus still
// alive after each case are counted against those before it.
TEST(Menu, AMenuGoesWithItsCMenuUnlessHandedOn) {
  const struct {
    const char* what;
    std::function<HMENU()> run;  // returns a menu handed to the caller, else null
    size_t handedOn;             // menus alive under that handle
  } cases[] = {
      {"a popup it made",
       [] {
         CMenu menu;
         menu.CreatePopupMenu();
         menu.AppendMenu(MF_STRING, 1, "One");
         return HMENU{};
       },
       0},
      {"a loaded menu with its popups",
       [] {
         CMenu menu;
         EXPECT_TRUE(menu.LoadMenu(128));
         EXPECT_NE(menu.GetSubMenu(2), nullptr);  // a passing CMenu of a popup owns nothing
         return HMENU{};
       },
       0},
      {"a menu attached to it",
       [] {
         CMenu menu;
         menu.Attach(::CreatePopupMenu());
         return HMENU{};
       },
       0},
      {"a popup handed to its parent by Detach",
       [] {
         CMenu menu, sub;
         menu.CreateMenu();
         sub.CreatePopupMenu();
         menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "Sub");
         return HMENU{};
       },
       0},
      {"a popup still held, its CMenu going first",
       [] {
         CMenu menu, sub;
         menu.CreateMenu();
         sub.CreatePopupMenu();
         menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "Sub");
         return HMENU{};
       },
       0},
      {"a popup still held, its parent going first",
       [] {
         CMenu sub, menu;
         sub.CreatePopupMenu();
         menu.CreateMenu();
         menu.InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "Sub");
         EXPECT_EQ(menu.GetSubMenu(0), &sub);
         return HMENU{};
       },
       0},
      {"a popup taken out again by RemoveMenu",
       [] {
         CMenu menu, sub;
         menu.CreateMenu();
         sub.CreatePopupMenu();
         menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "Sub");
         EXPECT_TRUE(menu.RemoveMenu(0, MF_BYPOSITION));
         menu.DestroyMenu();
         EXPECT_NE(sub.GetSafeHmenu(), nullptr) << "the parent no longer destroys it";
         return HMENU{};
       },
       0},
      {"a popup deleted from its parent",
       [] {
         CMenu menu, sub;
         menu.CreateMenu();
         sub.CreatePopupMenu();
         menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "Sub");
         EXPECT_TRUE(menu.DeleteMenu(0, MF_BYPOSITION));
         EXPECT_EQ(sub.GetSafeHmenu(), nullptr);
         return HMENU{};
       },
       0},
      {"a menu destroyed by its owner first",
       [] {
         CMenu menu;
         menu.LoadMenu(128);
         menu.DestroyMenu();
         return HMENU{};
       },
       0},
      {"a loaded menu handed on by Detach",
       [] {
         CMenu menu;
         menu.LoadMenu(128);
         return menu.Detach();
       },
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = CMenu::LiveMenuCount();
    const HMENU kept = c.run();
    EXPECT_EQ(CMenu::LiveMenuCount(), before + c.handedOn);
    if (kept) ::DestroyMenu(kept);
    EXPECT_EQ(CMenu::LiveMenuCount(), before);
  }
}

TEST(Resources, StringsMenusAcceleratorsAndVersionByLanguage) {
  AfxSetUILanguage(1041);
  CString s;
  ASSERT_TRUE(s.LoadString(3041));
  // Japanese text comes back as code page 932 bytes.
  EXPECT_EQ(zep::AnsiToUtf8(s.str(), 932), "オーディオデバイスが変更されました。");
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(128));
  CString label;
  menu.GetSubMenu(0)->GetMenuString(0, label, MF_BYPOSITION);
  EXPECT_EQ(zep::AnsiToUtf8(label.str(), 932), "新規作成(&N)\tCtrl+N");
  menu.DestroyMenu();
  // A set without an entry falls back to English.
  AfxSetUILanguage(1041);
  CString v;
  EXPECT_TRUE(AfxGetVersionValue("ProductName", v));
  EXPECT_STREQ(v, "Zep");
  AfxSetUILanguage(1033);
  ASSERT_TRUE(s.LoadString(3041));
  EXPECT_STREQ(s, "Audio Device was changed.");
  ASSERT_TRUE(menu.LoadMenu(128));
  EXPECT_EQ(menu.GetMenuItemCount(), 3);
  CMenu* transport = menu.GetSubMenu(2);
  EXPECT_EQ(transport->GetMenuState(40002, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(transport->GetMenuItemID(0), 40001u);
  menu.DestroyMenu();
  // Accelerators: F5 (no modifier) becomes the play command.
  HACCEL acc = LoadAccelerators(nullptr, MAKEINTRESOURCE(128));
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(CopyAcceleratorTable(acc, nullptr, 0), 2);
  ACCEL table[2];
  CopyAcceleratorTable(acc, table, 2);
  EXPECT_EQ(table[0].key, 'N');
  EXPECT_EQ(table[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(table[1].key, VK_F5);
  DestroyAcceleratorTable(acc);
  EXPECT_EQ(AfxFindDialogTemplate(9999), nullptr);
  EXPECT_FALSE(s.LoadString(9999));
}

// ---- property sheet ----

class Page1 : public CPropertyPage {
 public:
  Page1() : CPropertyPage(310) {}
  int tempo = 120;
  int applied = 0;
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 2001, tempo);
    DDV_MinMaxInt(dx, tempo, 20, 300);
  }
  BOOL OnApply() override { ++applied; return CPropertyPage::OnApply(); }
};
class Page2 : public CPropertyPage {
 public:
  Page2() : CPropertyPage(311) {}
  int grid = 0;
  int applied = 0, reset = 0;
  void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, 2101, grid); }
  BOOL OnApply() override { ++applied; return CPropertyPage::OnApply(); }
  void OnReset() override { ++reset; }
};

class Driver : public CWnd {
 public:
  std::function<void()> fn;
  afx_msg LRESULT OnGo(WPARAM, LPARAM) { fn(); return 0; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Driver, CWnd)
  ON_MESSAGE(WM_STEP, &Driver::OnGo)
END_MESSAGE_MAP()

TEST(PropertySheet, PagesValidateOnSwitchAndApplyOnOk) {
  AfxSetMessageBoxHook(&RecordBox);
  g_boxes.clear();
  Page1 p1;
  Page2 p2;
  CPropertySheet sheet("Song Properties");
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  Driver drv;
  drv.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
  drv.fn = [&]() {
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 2);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(p2.m_hWnd, nullptr);  // pages are made when first shown
    EXPECT_TRUE(p1.IsWindowEnabled()) << "the template's WS_DISABLED is the sheet's to lift";
    // OK and Cancel were laid out before the sheet was first shown: in the row below the page.
    CRect page, client;
    p1.GetWindowRect(&page);
    sheet.ScreenToClient(&page);
    sheet.GetClientRect(&client);
    for (int id : {IDOK, IDCANCEL}) {
      CRect button;
      sheet.GetDlgItem(id)->GetWindowRect(&button);
      sheet.ScreenToClient(&button);
      EXPECT_GE(button.top, page.bottom) << id;
      EXPECT_LE(button.bottom, client.bottom) << id;
      EXPECT_GE(button.Width(), 40) << id;
    }
    p1.SetDlgItemText(2001, "10");
    sheet.GetTabControl()->SelectByUser(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);  // the page refused: tempo out of range
    EXPECT_EQ(g_boxes.size(), 1u);
    p1.SetDlgItemText(2001, "140");
    sheet.GetTabControl()->SelectByUser(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    ASSERT_NE(p2.m_hWnd, nullptr);
    p2.CheckDlgButton(2101, 1);
    sheet.PressButton(IDOK);
  };
  drv.PostMessage(WM_STEP);
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(p1.tempo, 140);
  EXPECT_EQ(p2.grid, 1);
  EXPECT_EQ(p1.applied, 1);
  EXPECT_EQ(p2.applied, 1);
  EXPECT_EQ(p2.reset, 0);
  drv.DestroyWindow();
  AfxSetMessageBoxHook(nullptr);
}

// The sheet's own buttons speak the interface's language, as its pages do.
TEST(PropertySheet, ButtonsInTheInterfaceLanguage) {
  const LANGID before = AfxGetUILanguage();
  const struct {
    LANGID lang;
    const char *ok, *cancel, *apply;
  } cases[] = {{1033, "OK", "Cancel", "&Apply"}, {1041, "OK", "キャンセル", "適用(&A)"}};
  for (const auto& c : cases) {
    AfxSetUILanguage(c.lang);
    Page1 p1;
    CPropertySheet sheet("Buttons");
    sheet.AddPage(&p1);
    ASSERT_TRUE(sheet.Create(nullptr, 0, 0));
    for (const auto& [id, text] : {std::pair<int, const char*>{IDOK, c.ok}, {IDCANCEL, c.cancel}, {ID_APPLY_NOW, c.apply}}) {
      CString shown;
      sheet.GetDlgItem(id)->GetWindowText(shown);
      EXPECT_EQ(zep::AnsiToUtf8(static_cast<LPCTSTR>(shown), c.lang == 1041 ? 932 : 1252), text) << c.lang << " " << id;
    }
    sheet.DestroyWindow();
  }
  AfxSetUILanguage(before);
}

// A page has no OK or Cancel of its own: Return and Escape typed in its controls end the sheet,
// through the same walk a typed key takes, and a page that refuses its data keeps it open.
TEST(PropertySheet, ReturnAndEscapeInAPageReachTheSheet) {
  AfxSetMessageBoxHook(&RecordBox);
  struct Case { UINT key; const char* tempo; INT_PTR result; int applied; };
  const Case cases[] = {{VK_RETURN, "140", IDOK, 1}, {VK_ESCAPE, "140", IDCANCEL, 0}, {VK_RETURN, "10", -2, 0}};
  for (const Case& c : cases) {
    Page1 p1;
    CPropertySheet sheet("Keys");
    sheet.AddPage(&p1);
    Driver drv;
    drv.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    int step = 0;
    drv.fn = [&]() {
      if (step++) {
        if (sheet.ContinueModal()) sheet.EndDialog(-2);  // still open: the key did not end it
        return;
      }
      p1.SetDlgItemText(2001, c.tempo);
      MSG m{p1.GetDlgItem(2001)->m_hWnd, WM_KEYDOWN, c.key, 1, 0, {}};
      EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &m)) << c.key;
      drv.PostMessage(WM_STEP);
    };
    drv.PostMessage(WM_STEP);
    EXPECT_EQ(sheet.DoModal(), c.result) << c.key << " " << c.tempo;
    EXPECT_EQ(p1.applied, c.applied) << c.key << " " << c.tempo;
    drv.DestroyWindow();
  }
  AfxSetMessageBoxHook(nullptr);
}

// Twelve pages: stacked tabs wrap into rows inside the sheet's width, in order, above the page,
// and a click on a tab of a lower row shows its page; unstacked they keep one row.
TEST(PropertySheet, StackedTabsWrapIntoRowsAboveThePage) {
  for (const BOOL stacked : {TRUE, FALSE}) {
    Page1 pages[12];
    CPropertySheet sheet("Insert");
    sheet.EnableStackedTabs(stacked);
    for (int i = 0; i < 12; ++i) {
      pages[i].m_strCaption.Format("Page number %d", i + 1);
      sheet.AddPage(&pages[i]);
    }
    ASSERT_TRUE(sheet.Create(nullptr, 0, 0));
    sheet.ShowWindow(SW_SHOW);
    CTabCtrl* tabs = sheet.GetTabControl();
    CRect bar, page;
    tabs->GetClientRect(&bar);
    pages[0].GetWindowRect(&page);
    tabs->ScreenToClient(&page);
    if (!stacked) {
      EXPECT_EQ(tabs->GetRowCount(), 1);
      sheet.DestroyWindow();
      continue;
    }
    EXPECT_GT(tabs->GetRowCount(), 1);
    CRect previous, last;
    for (int i = 0; i < 12; ++i) {
      CRect r;
      ASSERT_TRUE(tabs->GetItemRect(i, &r));
      EXPECT_GE(r.left, 0) << i;
      EXPECT_LE(r.right, bar.right) << i;
      EXPECT_LE(r.bottom, bar.bottom) << i;
      EXPECT_LE(r.bottom, page.top) << i;  // no tab over the page
      if (i) {
        EXPECT_TRUE((r.top == previous.top && r.left >= previous.right) || r.top >= previous.bottom) << i;
      }
      previous = r;
    }
    last = previous;
    // The click, as the toolkit delivers it to the bar.
    QTabBar* bar12 = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QTabBar* b : top->findChildren<QTabBar*>())
        if (b->count() == 12) bar12 = b;
    ASSERT_NE(bar12, nullptr);
    const QPoint at = QRect(last.left, last.top, last.Width(), last.Height()).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(bar12->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar12, &press);
    EXPECT_EQ(sheet.GetActiveIndex(), 11);
    EXPECT_NE(pages[11].m_hWnd, nullptr);
    sheet.DestroyWindow();
  }
}

// ---- controls with item data ----

class Parent : public CWnd {
 public:
  std::vector<std::string> log;
  afx_msg void OnListSel() { log.push_back("lbn-selchange"); }
  afx_msg void OnItemChanged(NMHDR* nm, LRESULT*) {
    auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
    if (lv->uNewState & LVIS_SELECTED) log.push_back("lvn-selected" + std::to_string(lv->iItem) + ":" + std::to_string(lv->lParam));
  }
  afx_msg void OnTreeSel(NMHDR* nm, LRESULT*) {
    auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
    log.push_back("tvn-selchanged:" + std::to_string(tv->itemNew.lParam));
  }
  afx_msg void OnTreeExpanded(NMHDR* nm, LRESULT*) {
    auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
    log.push_back(std::string(tv->action == TVE_EXPAND ? "tvn-expanded:" : "tvn-collapsed:") +
                  std::to_string(tv->itemNew.lParam) + ((tv->itemNew.state & TVIS_EXPANDED) ? " open" : " shut"));
  }
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar*) { log.push_back("spin" + std::to_string(pos)); (void)code; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Parent, CWnd)
  ON_LBN_SELCHANGE(11, &Parent::OnListSel)
  ON_NOTIFY(LVN_ITEMCHANGED, 12, &Parent::OnItemChanged)
  ON_NOTIFY(TVN_SELCHANGED, 13, &Parent::OnTreeSel)
  ON_NOTIFY(TVN_ITEMEXPANDED, 13, &Parent::OnTreeExpanded)
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST(Controls, ListsTreesAndCombosKeepItemData) {
  Parent p;
  ASSERT_TRUE(p.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  // Sorted combo: the index follows the sort, item data stays with its item.
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 100, 20), &p, 10));
  struct Entry { const char* name; DWORD_PTR data; };
  const Entry entries[] = {{"Strings", 3}, {"Bass", 1}, {"Piano", 2}, {"Drums", 4}};
  for (const Entry& e : entries) combo.SetItemData(combo.AddString(e.name), e.data);
  const char* order[] = {"Bass", "Drums", "Piano", "Strings"};
  const DWORD_PTR data[] = {1, 4, 2, 3};
  for (int i = 0; i < 4; ++i) {
    CString s;
    combo.GetLBText(i, s);
    EXPECT_STREQ(s, order[i]);
    EXPECT_EQ(combo.GetItemData(i), data[i]);
  }
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  EXPECT_EQ(combo.FindStringExact(-1, "piano"), 2);
  EXPECT_EQ(combo.FindString(-1, "Dr"), 1);
  EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
  combo.DeleteString(0);
  EXPECT_EQ(combo.GetItemData(0), 4u);

  // List box: the program's selection is silent, the user's is told.
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 30, 100, 120), &p, 11));
  static int cells[5];
  for (int i = 0; i < 5; ++i) list.SetItemDataPtr(list.AddString(("Track " + std::to_string(i)).c_str()), &cells[i]);
  EXPECT_EQ(list.GetItemDataPtr(3), &cells[3]);
  list.SetCurSel(2);
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_TRUE(p.log.empty());

  // List view in report mode.
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(110, 0, 390, 150), &p, 12));
  lv.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
  lv.InsertColumn(1, "Port", LVCFMT_RIGHT, 60);
  for (int i = 0; i < 3; ++i) {
    int n = lv.InsertItem(i, ("Plug " + std::to_string(i)).c_str());
    lv.SetItemText(n, 1, std::to_string(i + 1).c_str());
    lv.SetItemData(n, static_cast<DWORD_PTR>(100 + i));
  }
  lv.InsertItem(0, "First");
  EXPECT_EQ(lv.GetItemCount(), 4);
  EXPECT_STREQ(lv.GetItemText(1, 0), "Plug 0");
  EXPECT_STREQ(lv.GetItemText(3, 1), "3");
  EXPECT_EQ(lv.GetItemData(2), 101u);
  lv.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(lv.GetNextItem(-1, LVNI_SELECTED), 2);
  ASSERT_FALSE(p.log.empty());
  EXPECT_EQ(p.log.back(), "lvn-selected2:101");
  EXPECT_TRUE(lv.DeleteItem(0));
  EXPECT_EQ(lv.GetItemData(0), 100u);

  // Tree view.
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 160, 200, 290), &p, 13));
  HTREEITEM root = tree.InsertItem("Song");
  HTREEITEM t1 = tree.InsertItem("Track 1", root);
  HTREEITEM t2 = tree.InsertItem("Track 2", root);
  HTREEITEM b = tree.InsertItem("Block", t1);
  tree.SetItemData(t2, 22);
  EXPECT_EQ(tree.GetCount(), 4u);
  EXPECT_EQ(tree.GetChildItem(root), t1);
  EXPECT_EQ(tree.GetNextSiblingItem(t1), t2);
  EXPECT_EQ(tree.GetParentItem(b), t1);
  EXPECT_TRUE(tree.ItemHasChildren(t1));
  EXPECT_FALSE(tree.ItemHasChildren(t2));
  tree.SelectItem(t2);
  EXPECT_EQ(tree.GetSelectedItem(), t2);
  EXPECT_EQ(p.log.back(), "tvn-selchanged:22");
  EXPECT_STREQ(tree.GetItemText(b), "Block");
  // Opening and closing an item tells the parent, with the item's new state.
  tree.SetItemData(t1, 11);
  tree.Expand(t1, TVE_EXPAND);
  EXPECT_EQ(p.log.back(), "tvn-expanded:11 open");
  tree.Expand(t1, TVE_COLLAPSE);
  EXPECT_EQ(p.log.back(), "tvn-collapsed:11 shut");

  // Spin button with a buddy edit.
  CEdit buddy;
  buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(210, 160, 260, 180), &p, 14);
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, CRect(260, 160, 276, 180), &p, 15));
  EXPECT_EQ(spin.GetBuddy(), &buddy);
  spin.SetRange32(0, 10);
  spin.SetPos(9);
  CString t;
  buddy.GetWindowText(t);
  EXPECT_STREQ(t, "9");
  spin.Step(1);
  spin.Step(1);  // stops at the top of the range
  EXPECT_EQ(spin.GetPos(), 10);
  EXPECT_EQ(p.log.back(), "spin10");
  buddy.SetWindowText("4");
  EXPECT_EQ(spin.GetPos(), 4);  // the buddy's text is the position
  p.DestroyWindow();
}

// ---- the client area of framed controls ----

// A list view that notes the client size each WM_SIZE gives it.
class SizedList : public CListCtrl {
 public:
  CSize told{-1, -1};
  afx_msg void OnSize(UINT type, int cx, int cy) {
    told = CSize(cx, cy);
    CListCtrl::OnSize(type, cx, cy);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SizedList, CListCtrl)
  ON_WM_SIZE()
END_MESSAGE_MAP()

// A plain window that notes the client size each WM_SIZE gives it.
class SizedPane : public CWnd {
 public:
  CSize told{-1, -1};
  afx_msg void OnSize(UINT, int cx, int cy) { told = CSize(cx, cy); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SizedPane, CWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

// The toolkit widget behind a control: the one of its kind at the control's place.
template <class T> T* WidgetOf(const CWnd& c) {
  CRect r;
  c.GetWindowRect(&r);
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->mapToGlobal(QPoint(0, 0)) == QPoint(r.left, r.top) && t->width() == r.Width())
      return t;
  return nullptr;
}

// The client area is what lies inside a control's frame, less the scroll bars it shows (a list's
// header lies inside it), and client coordinates start at its corner: a list sized to its client
// width needs no horizontal scroll bar. Checked before and after the window is first shown.
TEST(Controls, TheClientAreaLeavesOutTheFrameAndTheScrollBarsShown) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "not shown yet");
    CWnd p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, "p", WS_POPUP | (shown ? WS_VISIBLE : 0), 0, 0, 600, 300, nullptr, nullptr));
    SizedList full, few;
    ASSERT_TRUE(full.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(10, 10, 210, 160), &p, 20));
    ASSERT_TRUE(few.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(220, 10, 420, 160), &p, 21));
    for (SizedList* l : {&full, &few}) {
      l->InsertColumn(0, "Location", LVCFMT_LEFT, 40);
      l->InsertColumn(1, "Name", LVCFMT_LEFT, 40);
    }
    for (int i = 0; i < 40; ++i) full.InsertItem(i, "row");
    for (int i = 0; i < 3; ++i) few.InsertItem(i, "row");
    CListBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(430, 10, 530, 100), &p, 22));
    box.AddString("one");
    CStatic sunken;
    ASSERT_TRUE(sunken.Create("7", WS_CHILD | WS_VISIBLE | SS_SUNKEN, CRect(10, 200, 90, 220), &p, 23));
    CStatic etched;
    ASSERT_TRUE(etched.Create("", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, CRect(230, 200, 330, 260), &p, 25));
    CWnd pane;
    ASSERT_TRUE(pane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(100, 200, 220, 270), &p, 24));

    auto* fullWidget = WidgetOf<QTreeWidget>(full);
    auto* fewWidget = WidgetOf<QTreeWidget>(few);
    auto* boxWidget = WidgetOf<QListWidget>(box);
    auto* label = WidgetOf<QLabel>(sunken);
    ASSERT_TRUE(fullWidget && fewWidget && boxWidget && label);
    const int edge = fullWidget->frameWidth();
    ASSERT_GT(edge, 0);
    const int bar = fullWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, fullWidget->verticalScrollBar());
    const int sunkenEdge = label->frameWidth();
    ASSERT_GT(sunkenEdge, 0);
    struct Case {
      const char* what;
      const CWnd* wnd;
      CSize client;
      CPoint corner;  // where client (0, 0) lies in the window
    };
    const Case cases[] = {
        {"framed list, rows past its bottom", &full, CSize(200 - 2 * edge - bar, 150 - 2 * edge), CPoint(edge, edge)},
        {"framed list, all rows in view", &few, CSize(200 - 2 * edge, 150 - 2 * edge), CPoint(edge, edge)},
        {"list box", &box, CSize(100 - 2 * boxWidget->frameWidth(), 90 - 2 * boxWidget->frameWidth()),
         CPoint(boxWidget->frameWidth(), boxWidget->frameWidth())},
        {"sunken static", &sunken, CSize(80 - 2 * sunkenEdge, 20 - 2 * sunkenEdge), CPoint(sunkenEdge, sunkenEdge)},
        {"etched frame, drawn inside", &etched, CSize(100, 60), CPoint(0, 0)},
        {"window without a frame", &pane, CSize(120, 70), CPoint(0, 0)},
    };
    for (const Case& c : cases) {
      CRect client;
      c.wnd->GetClientRect(&client);
      EXPECT_EQ(client.TopLeft(), CPoint(0, 0)) << c.what;
      EXPECT_EQ(client.Size(), c.client) << c.what;
      CRect window;
      c.wnd->GetWindowRect(&window);
      CPoint origin(0, 0);
      c.wnd->ClientToScreen(&origin);
      EXPECT_EQ(origin, window.TopLeft() + c.corner) << c.what;
      c.wnd->ScreenToClient(&origin);
      EXPECT_EQ(origin, CPoint(0, 0)) << c.what;
    }
    // The header lies inside the client area, the first row just below it.
    CRect row;
    ASSERT_TRUE(full.GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.top, fullWidget->header()->height());
    EXPECT_EQ(full.HitTest(CPoint(5, row.CenterPoint().y)), 0);
    // WM_SIZE tells the client size too.
    full.MoveWindow(10, 10, 180, 140);
    CRect client;
    full.GetClientRect(&client);
    EXPECT_EQ(full.told, client.Size());
    EXPECT_EQ(full.told, CSize(180 - 2 * edge - bar, 140 - 2 * edge));
    // Columns that share the client width leave no horizontal scroll bar.
    few.GetClientRect(&client);
    few.SetColumnWidth(0, client.Width() / 2);
    few.SetColumnWidth(1, client.Width() / 2);
    AfxProcessEvents(50);
    EXPECT_FALSE(fewWidget->horizontalScrollBar()->isVisibleTo(fewWidget));
    // A window's own scroll bar narrows its client area while its range shows it, and says so.
    SizedPane own;
    ASSERT_TRUE(own.Create(nullptr, "own", WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(340, 200, 460, 270), &p, 26));
    const int ownBar = fullWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const int rows : {200, 50, 300}) {
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, rows - 1, 70, 0, 0};
      own.SetScrollInfo(SB_VERT, &si, TRUE);
      own.GetClientRect(&client);
      EXPECT_EQ(client.Size(), CSize(rows > 70 ? 120 - ownBar : 120, 70)) << rows << " rows";
      EXPECT_EQ(own.told, client.Size()) << rows << " rows";
    }
    // Its arrows go off and on together, and the bar says so; one arrow alone is refused.
    SCROLLBARINFO info{sizeof(SCROLLBARINFO)};
    ASSERT_TRUE(own.GetScrollBarInfo(OBJID_VSCROLL, &info));
    EXPECT_EQ(info.rgstate[0], 0u);
    EXPECT_EQ(info.rcScrollBar.right - info.rcScrollBar.left, ownBar);
    EXPECT_TRUE(own.EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH));
    EXPECT_FALSE(own.EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH));
    ASSERT_TRUE(own.GetScrollBarInfo(OBJID_VSCROLL, &info));
    EXPECT_EQ(info.rgstate[0], STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(info.rgstate[1], STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(info.rgstate[5], STATE_SYSTEM_UNAVAILABLE);
    // Earlier tests' windows may still wait to be deleted at the same place: once the window is
    // shown, its bar is the one shown there.
    QScrollBar* ownWidget = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* b = qobject_cast<QScrollBar*>(w);
          b && (!shown || b->isVisible()) &&
          b->mapToGlobal(QPoint(0, 0)) == QPoint(info.rcScrollBar.left, info.rcScrollBar.top))
        ownWidget = b;
    ASSERT_NE(ownWidget, nullptr);
    EXPECT_FALSE(ownWidget->isEnabled());
    EXPECT_FALSE(own.EnableScrollBar(SB_VERT, ESB_DISABLE_LTUP));
    EXPECT_TRUE(own.EnableScrollBar(SB_BOTH, ESB_ENABLE_BOTH));
    EXPECT_TRUE(ownWidget->isEnabled());
    ASSERT_TRUE(own.GetScrollBarInfo(OBJID_HSCROLL, &info));
    EXPECT_EQ(info.rgstate[0], STATE_SYSTEM_INVISIBLE);  // the horizontal bar was never shown
    p.DestroyWindow();
  }
}

// ---- a COM property page inside a frame ----

class SamplePage : public IPropertyPage {
 public:
  std::atomic<ULONG> refs{1};
  IPropertyPageSite* site = nullptr;
  CDialog dlg{310};
  bool dirty = false;
  int applied = 0;
  int moves = 0;
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IPropertyPage) {
      *ppv = static_cast<IPropertyPage*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP SetPageSite(IPropertyPageSite* s) override {
    if (site) site->Release();
    site = s;
    if (site) site->AddRef();
    return S_OK;
  }
  STDMETHODIMP Activate(HWND parent, LPCRECT r, BOOL) override {
    // The page's dialog is a child of the host window.
    if (!dlg.Create(310, CWnd::FromHandle(parent))) return E_FAIL;
    dlg.MoveWindow(r);
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    dlg.DestroyWindow();
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    std::u16string title = u"Tempo";
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc((title.size() + 1) * 2));
    std::copy(title.c_str(), title.c_str() + title.size() + 1, info->pszTitle);
    info->size = SIZE{240, 120};
    return S_OK;
  }
  STDMETHODIMP SetObjects(ULONG, IUnknown**) override { return S_OK; }
  STDMETHODIMP Show(UINT cmd) override {
    dlg.ShowWindow(static_cast<int>(cmd));
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT r) override {
    ++moves;
    dlg.MoveWindow(r);
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override { return dirty ? S_OK : S_FALSE; }
  STDMETHODIMP Apply() override {
    ++applied;
    dirty = false;
    if (site) site->OnStatusChange(PROPPAGESTATUS_CLEAN);
    return S_OK;
  }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
  void Edit() {
    dirty = true;
    if (site) site->OnStatusChange(PROPPAGESTATUS_DIRTY);
  }
};

TEST(PropertyPageHost, HostsAComPageInAFrame) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Plug-in", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240)));
  CPropertyPageHost host;
  ASSERT_TRUE(host.Create(frame, CRect(0, 0, 300, 200), AFX_IDW_PANE_FIRST));
  frame->RecalcLayout();
  SamplePage page;
  ASSERT_EQ(host.SetPage(&page), S_OK);
  EXPECT_EQ(host.GetPageTitle(), "Tempo");
  EXPECT_EQ(host.GetPageSize(), CSize(240, 120));
  ASSERT_NE(page.dlg.m_hWnd, nullptr);
  EXPECT_EQ(page.dlg.GetParent(), &host);
  EXPECT_TRUE(page.dlg.IsWindowVisible() || !frame->IsWindowVisible());
  EXPECT_NE(page.dlg.GetDlgItem(2001), nullptr);
  EXPECT_GT(page.refs.load(), 1u);
  page.Edit();
  EXPECT_EQ(host.m_dwLastStatus, PROPPAGESTATUS_DIRTY);
  EXPECT_TRUE(host.IsDirty());
  EXPECT_EQ(host.Apply(), S_OK);
  EXPECT_EQ(page.applied, 1);
  EXPECT_EQ(host.m_dwLastStatus, PROPPAGESTATUS_CLEAN);
  // The page follows the host's size.
  host.SetWindowPos(nullptr, 0, 0, 280, 150, SWP_NOMOVE | SWP_NOZORDER);
  CRect r;
  page.dlg.GetClientRect(&r);
  EXPECT_EQ(r.Size(), CSize(280, 150));
  host.ReleasePage();
  EXPECT_EQ(page.dlg.m_hWnd, nullptr);
  EXPECT_EQ(page.site, nullptr);
  EXPECT_EQ(page.refs.load(), 1u);
  frame->DestroyWindow();
}

// A form view moves the focus between its tab-stop controls as a dialog does: Tab forwards,
// Shift+Tab back, round the ends, past hidden and disabled controls and those without a tab stop
// (the spin next to the first edit, the radio buttons after the first).
TEST(Dialog, TabMovesTheFocusBetweenAFormsControls) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "form", WS_POPUP | WS_VISIBLE, 0, 0, 460, 340, nullptr, nullptr));
  auto* form = new CFormView(300);  // the settings template; a view deletes itself with its window
  ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 450, 330), &top, AFX_IDW_PANE_FIRST));
  top.SetActiveWindow();
  form->GetDlgItem(1003)->EnableWindow(FALSE);
  form->GetDlgItem(1008)->ShowWindow(SW_HIDE);
  form->GetDlgItem(1001)->SetFocus();
  AfxPumpPending();
  const auto focused = [] {
    for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
      if (int id = ::GetDlgCtrlID(h); id > 1000 || id == IDOK || id == IDCANCEL) return id;
    return 0;
  };
  const auto tab = [](bool shift) {
    zep::testing::Stroke(VK_TAB, shift);
    AfxPumpPending();
  };
  struct Step { bool shift; int then; };
  const Step steps[] = {{false, 1002}, {false, 1004}, {false, 1007}, {false, IDOK}, {false, IDCANCEL},
                        {false, 1001}, {true, IDCANCEL}, {true, IDOK}, {true, 1007}, {true, 1004}};
  ASSERT_EQ(focused(), 1001);
  for (const Step& s : steps) {
    tab(s.shift);
    EXPECT_EQ(focused(), s.then) << (s.shift ? "Shift+Tab" : "Tab");
  }
  top.DestroyWindow();
}

// A toolkit dialog's begin signal names no window: those who follow the loops learn the window
// it sits over (its parent's top-level window), not whichever window is active, which may be
// another. Each dialog is dismissed from within its own loop.
struct OwnerSeen {
  std::vector<HWND> owners;
};
void NoteOwnerAndDismiss(void* seen, HWND modal, BOOL begin) {
  if (!begin || modal) return;
  static_cast<OwnerSeen*>(seen)->owners.push_back(AfxGetMessageBoxOwner());
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      d->reject();
      poll->deleteLater();
    }
  });
  poll->start(10);
}

TEST(ModalLoop, ToolkitDialogsTellTheWindowTheySitOverNotTheActiveOne) {
  CWnd over, active, child;
  ASSERT_TRUE(over.CreateEx(0, nullptr, "over", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &over, 1));
  ASSERT_TRUE(active.CreateEx(0, nullptr, "active", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 0, 300, 200, nullptr, nullptr));
  ::SetForegroundWindow(active.m_hWnd);
  for (int i = 0; i < 2000 && ::GetActiveWindow() != active.m_hWnd; ++i) {
    AfxPumpPending();
    Sleep(1);
  }
  ASSERT_EQ(::GetActiveWindow(), active.m_hWnd);
  OwnerSeen seen;
  AfxAddModalListener(&NoteOwnerAndDismiss, &seen);
  const std::vector<std::pair<const char*, std::function<INT_PTR()>>> dialogs = {
      {"save", [&] { return CFileDialog(FALSE, "wav", nullptr, 0, "Wave (*.wav)|*.wav||", &child).DoModal(); }},
      {"open", [&] { return CFileDialog(TRUE, nullptr, nullptr, 0, nullptr, &child).DoModal(); }},
      {"colour", [&] { return CColorDialog(0, 0, &child).DoModal(); }},
      {"font", [&] { return CFontDialog(nullptr, 0, nullptr, &child).DoModal(); }},
  };
  for (const auto& [name, run] : dialogs) {
    seen.owners.clear();
    EXPECT_EQ(run(), IDCANCEL) << name;
    EXPECT_EQ(seen.owners, std::vector<HWND>{over.m_hWnd}) << name;
    EXPECT_EQ(AfxGetMessageBoxOwner(), nullptr) << name << ": the owner outlives the dialog";
  }
  AfxRemoveModalListener(&NoteOwnerAndDismiss, &seen);
  active.DestroyWindow();
  over.DestroyWindow();
}

// A box the program asks for without naming a window (AfxMessageBox) is owned by the window the
// user works in, as the system gives it the last active window: a second top-level window (an
// editor's frame) active, the box sits over it, not over the main window; with none of the
// program's windows active, over the main window.
std::vector<HWND> g_boxOwners;
int NoteBoxOwner(LPCTSTR, LPCTSTR, UINT) {
  g_boxOwners.push_back(AfxGetMessageBoxOwner());
  return IDOK;
}

TEST(ModalLoop, AMessageBoxIsOwnedByTheActiveWindowOfTheProgram) {
  CWnd main, editor;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  ASSERT_TRUE(editor.CreateEx(0, nullptr, "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 0, 300, 200, nullptr, nullptr));
  CWnd* before = theApp.m_pMainWnd;
  theApp.m_pMainWnd = &main;
  const auto activate = [](CWnd& w) {
    ::SetForegroundWindow(w.m_hWnd);
    for (int i = 0; i < 2000 && ::GetActiveWindow() != w.m_hWnd; ++i) {
      AfxPumpPending();
      Sleep(1);
    }
    return ::GetActiveWindow() == w.m_hWnd;
  };
  AfxSetMessageBoxHook(&NoteBoxOwner);
  g_boxOwners.clear();
  ASSERT_TRUE(activate(editor));
  AfxMessageBox("from the editor", MB_OK);
  ASSERT_TRUE(activate(main));
  AfxMessageBox("from the main window", MB_OK);
  editor.ShowWindow(SW_HIDE);
  main.ShowWindow(SW_HIDE);
  AfxPumpPending();
  AfxMessageBox("none shown", MB_OK);
  EXPECT_EQ(g_boxOwners, (std::vector<HWND>{editor.m_hWnd, main.m_hWnd, main.m_hWnd}));
  AfxSetMessageBoxHook(nullptr);
  theApp.m_pMainWnd = before;
  editor.DestroyWindow();
  main.DestroyWindow();
}

// A frame whose one command runs a test's step.
constexpr UINT kOpenCommand = 40100;
class CommandFrame : public CFrameWnd {
 public:
  std::function<void()> onCommand;
  afx_msg void OnOpen() { onCommand(); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CommandFrame, CFrameWnd)
  ON_COMMAND(kOpenCommand, &CommandFrame::OnOpen)
END_MESSAGE_MAP()

// A modal dialog or sheet without a parent of its own, opened by a command of an editor (its
// frame or a frame inside it, as a plug-in's page), is centred on the editor's window; opened
// outside any command it is centred on the main window.
TEST(Dialog, AParentlessModalDialogIsCentredOnTheFrameWhoseCommandOpenedIt) {
  CRect work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  const int w = work.Width(), h = work.Height();
  auto* main = new CFrameWnd;
  ASSERT_TRUE(main->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           CRect(work.left, work.top, work.left + w / 2, work.top + h * 4 / 5)));
  auto* editor = new CommandFrame;
  ASSERT_TRUE(editor->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(work.left + w / 2, work.top + h / 5, work.right, work.bottom)));
  auto* page = new CommandFrame;
  ASSERT_TRUE(page->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), editor));
  CWnd* before = theApp.m_pMainWnd;
  theApp.m_pMainWnd = main;

  CRect shown;
  const auto openDialog = [&] {
    SettingsDlg dlg;
    dlg.script = [&](SettingsDlg& d) {
      d.GetWindowRect(&shown);
      d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
  };
  const auto openSheet = [&] {
    Page1 p1;
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&p1);
    Driver drv;
    drv.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    drv.fn = [&] {
      sheet.GetWindowRect(&shown);
      sheet.EndDialog(IDCANCEL);
    };
    drv.PostMessage(WM_STEP);
    sheet.DoModal();
    drv.DestroyWindow();
  };
  struct Case {
    const char* name;
    CFrameWnd* commandTo;  // null: opened outside a command
    CFrameWnd* centredOn;
  };
  const Case cases[] = {
      {"a command of a frame inside the editor", page, editor},
      {"a command of the editor's frame", editor, editor},
      {"no command", nullptr, main},
  };
  for (const auto& [kind, open] : {std::pair<const char*, std::function<void()>>{"dialog", openDialog}, {"sheet", openSheet}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind) + ": " + c.name);
      shown.SetRectEmpty();
      page->onCommand = editor->onCommand = open;
      if (c.commandTo) c.commandTo->SendMessage(WM_COMMAND, kOpenCommand, 0);
      else open();
      ASSERT_FALSE(shown.IsRectEmpty());
      CRect frame;
      c.centredOn->GetWindowRect(&frame);
      EXPECT_NEAR(shown.CenterPoint().x, frame.CenterPoint().x, 1);
      EXPECT_NEAR(shown.CenterPoint().y, frame.CenterPoint().y, 1);
    }
  }
  theApp.m_pMainWnd = before;
  editor->DestroyWindow();
  main->DestroyWindow();
}

// The types a file dialog offers, as the toolkit's dialog shows them: each pattern once, the
// program's own names kept, and the patterns the toolkit filters by those of the filter.
void NoteFiltersAndDismiss(void* seen, HWND modal, BOOL begin) {
  if (!begin || modal) return;
  auto* shown = static_cast<QStringList*>(seen);
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, shown] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      *shown = d->nameFilters();
      d->reject();
      poll->deleteLater();
    }
  });
  poll->start(10);
}

TEST(FileDialog, EachTypeShowsItsPatternsOnce) {
  struct Case {
    const char* filter;
    QStringList shown;
  };
  const Case cases[] = {
      {"Song Files (*.amq)|*.amq|Standard MIDI Files (*.mid)|*.mid|All Files (*.*)|*.*||",
       {"Song Files (*.amq)", "Standard MIDI Files (*.mid)", "All Files (*.*)"}},
      {"Rule files (*.RUL)|*.rul||", {"Rule files (*.RUL)"}},  // letter case aside, the same pattern
      {"All files(*.*)|*.*||", {"All files(*.*)"}},
      {"Waves|*.wav;*.WAV||", {"Waves (*.wav)"}},  // no patterns in the name: added, each once
      {"Audio (*.wav)|*.wav;*.mp3||", {"Audio (*.wav *.mp3)"}},  // the name shows fewer: replaced
      {"Songs (version 2)|*.amq||", {"Songs (version 2) (*.amq)"}},
  };
  CWnd over;
  ASSERT_TRUE(over.CreateEx(0, nullptr, "over", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  QStringList shown;
  AfxAddModalListener(&NoteFiltersAndDismiss, &shown);
  for (const Case& c : cases) {
    for (BOOL open : {TRUE, FALSE}) {
      shown.clear();
      EXPECT_EQ(CFileDialog(open, nullptr, nullptr, 0, c.filter, &over).DoModal(), IDCANCEL);
      EXPECT_EQ(shown, c.shown) << c.filter << (open ? " (open)" : " (save)");
    }
  }
  AfxRemoveModalListener(&NoteFiltersAndDismiss, &shown);
  over.DestroyWindow();
}

// The type chosen in the dialog comes back in nFilterIndex; a saved name without an extension
// gets the chosen type's extension, or the default one when the type names none;
// OFN_EXTENSIONDIFFERENT tells a chosen extension other than the default one. The test answer
// gives the same.
TEST(FileDialog, TheChosenTypeAndAnExtensionOtherThanTheDefaultComeBack) {
  char dir[] = "/tmp/zep_filedialog_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const QString folder = dir;
  for (const char* name : {"mybank", "x.FXB"}) QFile(folder + "/" + name).open(QIODevice::WriteOnly);
  constexpr char kLoad[] = "Effect Bank (*.fxb)|*.fxb|All files(*.*)|*.*||", kSave[] = "Effect Program (*.fxp)|*.fxp||";
  constexpr char kSong[] = "Songs (*.amq)|*.amq|MIDI Files (*.mid;*.smf)|*.mid;*.smf|All files(*.*)|*.*||";
  struct Case {
    BOOL open;
    const char* ext;
    const char* filter;
    int type;
    const char* file;
    const char* path;
    bool different;
  };
  const Case cases[] = {
      {TRUE, nullptr, kLoad, 2, "mybank", "mybank", false},
      {TRUE, nullptr, kLoad, 1, "x.FXB", "x.FXB", false},
      {TRUE, "fxb", kLoad, 1, "x.FXB", "x.FXB", false},  // the extension compared without its case
      {FALSE, "fxp", kSave, 1, "mine", "mine.fxp", false},
      {FALSE, "fxp", kSave, 1, "mine.txt", "mine.txt", true},
      {FALSE, "amq", kSong, 1, "tune", "tune.amq", false},
      {FALSE, "amq", kSong, 2, "tune", "tune.mid", true},  // the chosen type's, not the default
      {FALSE, "amq", kSong, 3, "tune", "tune.amq", false},  // a type of any file: the default
      {FALSE, "amq", kSong, 2, "tune.amq", "tune.amq", false},  // a name's own extension stays
      {FALSE, nullptr, kSong, 2, "tune", "tune", false},  // no default: nothing added
  };
  CWnd over;
  ASSERT_TRUE(over.CreateEx(0, nullptr, "over", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  for (bool answered : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.file) + (c.open ? " opened" : " saved") + (answered ? " (answer)" : "");
      zep::testing::FilePick pick{c.type, folder.toStdString(), c.file};
      CFileDialog dialog(c.open, c.ext, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, c.filter, &over);
      if (answered) {
        CFileDialog::SetAutoAnswer((folder + "/" + c.file).toUtf8().constData(), static_cast<DWORD>(c.type));
        EXPECT_EQ(dialog.DoModal(), IDOK) << what;
      } else {
        AfxAddModalListener(&zep::testing::PickFileAndAccept, &pick);
        EXPECT_EQ(dialog.DoModal(), IDOK) << what;
        AfxRemoveModalListener(&zep::testing::PickFileAndAccept, &pick);
      }
      EXPECT_EQ(std::string(dialog.GetPathName()), std::string(dir) + "/" + c.path) << what;
      EXPECT_EQ(dialog.m_ofn.nFilterIndex, static_cast<DWORD>(c.type)) << what;
      EXPECT_EQ((dialog.m_ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.different) << what;
    }
  }
  // Cancelled: nothing chosen, no flag.
  CFileDialog cancelled(FALSE, "fxp", nullptr, OFN_EXTENSIONDIFFERENT, kSave, &over);
  CFileDialog::SetAutoAnswer("");
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.m_ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);
  over.DestroyWindow();
  std::filesystem::remove_all(dir);
}

// A name typed without its extension in an open dialog: a name that is a file opens as it is;
// else the dialog's default extension, then the shown type's, is tried before the dialog says
// the file is not found. A type of any file ("*.*") adds none.
TEST(FileDialog, AnOpenedNameWithoutItsExtensionOpensTheFileWithIt) {
  char dir[] = "/tmp/zep_filedialog_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const QString folder = dir;
  for (const char* name : {"mybank.fxb", "room.fxp", "both", "both.fxb", "notes.txt", "dotted.v2.fxb"})
    QFile(folder + "/" + name).open(QIODevice::WriteOnly);
  constexpr char kBank[] = "Effect Bank (*.fxb)|*.fxb|All files(*.*)|*.*||",
                 kTwo[] = "Presets (*.fxp;*.fxb)|*.fxp;*.fxb|All files(*.*)|*.*||";
  struct Case {
    const char* ext;
    const char* filter;
    int type;
    const char* typed;
    const char* path;  // null: refused
  };
  const Case cases[] = {
      {nullptr, kBank, 1, "mybank", "mybank.fxb"},
      {nullptr, kTwo, 1, "mybank", "mybank.fxb"},  // the type's second pattern
      {"fxp", kBank, 2, "room", "room.fxp"},       // the default extension, any file shown
      {".fxp", kBank, 1, "room", "room.fxp"},
      {nullptr, kBank, 1, "both", "both"},         // a file by that name is taken as it is
      {nullptr, kBank, 2, "mybank", nullptr},      // any file: no extension to try
      {nullptr, kBank, 1, "notes", nullptr},       // notes.txt is no bank
      {nullptr, kBank, 1, "dotted.v2", nullptr},   // a name with an extension is not extended
  };
  CWnd over;
  ASSERT_TRUE(over.CreateEx(0, nullptr, "over", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  for (const Case& c : cases) {
    const std::string what = std::string(c.typed) + " under " + c.filter + " type " + std::to_string(c.type) +
                             (c.ext ? " with " : "") + (c.ext ? c.ext : "");
    zep::testing::FilePick pick{c.type, folder.toStdString(), c.typed};
    CFileDialog dialog(TRUE, c.ext, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, c.filter, &over);
    AfxAddModalListener(&zep::testing::PickFileAndAccept, &pick);
    const INT_PTR result = dialog.DoModal();
    AfxRemoveModalListener(&zep::testing::PickFileAndAccept, &pick);
    if (c.path) {
      EXPECT_EQ(result, IDOK) << what;
      EXPECT_EQ(std::string(dialog.GetPathName()), std::string(dir) + "/" + c.path) << what;
      EXPECT_TRUE(pick.refusal.empty()) << what << ": " << pick.refusal;
    } else {
      EXPECT_EQ(result, IDCANCEL) << what;
      EXPECT_TRUE(pick.refusal.find("not found") != std::string::npos) << what << ": " << pick.refusal;
    }
  }
  over.DestroyWindow();
  std::filesystem::remove_all(dir);
}

}  // namespace

// A form view that hands its keys to the dialog handling: Escape and Enter are its Cancel and OK,
// Tab moves on, and a typed letter still reaches the edit that has the focus; keys of windows
// outside the form are not its own.
TEST(Dialog, IsDialogMessageTakesAFormsKeysAndStillDeliversThem) {
  struct Form : CFormView {
    Form() : CFormView(300) {}
    std::vector<int> commands;
    BOOL OnCommand(WPARAM w, LPARAM l) override {
      if (HIWORD(w) == BN_CLICKED) commands.push_back(LOWORD(w));  // not the edits' notices
      return TRUE;
    }
    BOOL PreTranslateMessage(MSG* m) override { return ::IsDialogMessage(m_hWnd, m); }
  };
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "form", WS_POPUP | WS_VISIBLE, 0, 0, 460, 340, nullptr, nullptr));
  auto* form = new Form;  // a view deletes itself with its window
  ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 450, 330), &top, AFX_IDW_PANE_FIRST));
  top.SetActiveWindow();
  CWnd* name = form->GetDlgItem(1002);
  ASSERT_NE(name, nullptr);
  name->SetWindowText("");
  name->SetFocus();
  AfxPumpPending();
  zep::testing::Stroke('Q');
  AfxPumpPending();
  CString typed;
  name->GetWindowText(typed);
  EXPECT_EQ(std::string(typed), "q") << "the letter reached the edit";
  EXPECT_TRUE(form->commands.empty());
  zep::testing::Stroke(VK_ESCAPE);
  AfxPumpPending();
  zep::testing::Stroke(VK_RETURN);
  AfxPumpPending();
  EXPECT_EQ(form->commands, (std::vector<int>{IDCANCEL, IDOK}));
  zep::testing::Stroke(VK_TAB);
  AfxPumpPending();
  EXPECT_NE(::GetFocus(), name->GetSafeHwnd());
  MSG outside{top.GetSafeHwnd(), WM_KEYDOWN, 'Q', 0, 0, {}};
  EXPECT_FALSE(::IsDialogMessage(form->GetSafeHwnd(), &outside));
  MSG mouse{name->GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0, 0, {}};
  EXPECT_FALSE(::IsDialogMessage(form->GetSafeHwnd(), &mouse));
  top.DestroyWindow();
}

// A progress bar answers its messages, also when a worker thread sends them while the
// user-interface thread waits in its loop (as a job reports its step).
TEST(Progress, TheBarTakesItsMessagesFromAnyThread) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "progress", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr));
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 180, 20), &parent, 5));
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT answer;
    int pos;
  } cases[] = {
      {PBM_SETRANGE, 0, MAKELPARAM(0, 13), MAKELONG(0, 100), 0},  // the old range 0..100 back
      {PBM_SETPOS, 10, 0, 0, 10},
      {PBM_SETPOS, 99, 0, 10, 13},                                // held inside the range
      {PBM_DELTAPOS, static_cast<WPARAM>(-5), 0, 13, 8},
      {PBM_SETSTEP, 4, 0, 10, 8},
      {PBM_STEPIT, 0, 0, 8, 12},
      {PBM_STEPIT, 0, 0, 12, 3},                                  // past the top it wraps
      {PBM_SETRANGE32, 2, 400, MAKELONG(0, 13), 3},
      {PBM_GETPOS, 0, 0, 3, 3},
      {PBM_GETRANGE, FALSE, 0, 400, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.msg);
    LRESULT answer = -1;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      answer = ::SendMessage(bar.GetSafeHwnd(), k.msg, k.wp, k.lp);
      done = true;
    });
    // The worker's call is answered only from this thread's events, and the pump returns at once
    // while none is waiting, so it runs until the call is through whenever the worker gets to it.
    while (!done) AfxProcessEvents(2);
    worker.join();
    EXPECT_EQ(answer, k.answer);
    EXPECT_EQ(bar.GetPos(), k.pos);
  }
  int low = 0, high = 0;
  bar.GetRange(low, high);
  EXPECT_EQ(std::pair(low, high), std::pair(2, 400));
  parent.DestroyWindow();
}
