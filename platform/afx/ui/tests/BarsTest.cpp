// Tool tips over windows and rectangles, a bar laid out from a dialog template with its update
// pass, and a rebar's bands in rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ToolTipText.h"
#include "platform/afx/ui/WindowImage.h"

namespace {

CWinApp theApp("ZepBarsTest");

constexpr UINT IDD_PAGE1 = 310;

MSG Mouse(CWnd& w, UINT msg, int x, int y) { return MSG{w.m_hWnd, msg, 0, MAKELPARAM(x, y), 0, {}}; }

TEST(ToolTips, TheToolUnderTheMouseShowsItsText) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr));
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&owner));
  const CRect left(0, 0, 50, 50);
  ASSERT_TRUE(tips.AddTool(&owner, "Left part", &left, 1));
  ASSERT_TRUE(tips.AddTool(&owner, "Anywhere else"));
  EXPECT_EQ(tips.GetToolCount(), 2);
  MSG m = Mouse(owner, WM_MOUSEMOVE, 10, 10);
  tips.RelayEvent(&m);
  EXPECT_STREQ(tips.GetShownText(), "Left part");
  m = Mouse(owner, WM_MOUSEMOVE, 150, 10);
  tips.RelayEvent(&m);
  EXPECT_STREQ(tips.GetShownText(), "Anywhere else");
  m = Mouse(other, WM_MOUSEMOVE, 10, 10);  // not a tool's window
  tips.RelayEvent(&m);
  EXPECT_STREQ(tips.GetShownText(), "");
  m = Mouse(owner, WM_MOUSEMOVE, 10, 10);
  tips.RelayEvent(&m);
  m = Mouse(owner, WM_LBUTTONDOWN, 10, 10);  // a click ends the tip
  tips.RelayEvent(&m);
  EXPECT_STREQ(tips.GetShownText(), "");
  // The same through the control's messages; a deactivated control shows nothing.
  tips.SendMessage(TTM_ACTIVATE, FALSE, 0);
  m = Mouse(owner, WM_MOUSEMOVE, 10, 10);
  tips.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  EXPECT_STREQ(tips.GetShownText(), "");
  tips.SendMessage(TTM_ACTIVATE, TRUE, 0);
  tips.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  EXPECT_STREQ(tips.GetShownText(), "Left part");
  tips.SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, 100);
  EXPECT_EQ(tips.GetDelayTime(), 100u);
  tips.DelTool(&owner, 1);
  EXPECT_EQ(tips.SendMessage(TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_STREQ(tips.GetShownText(), "");
  owner.DestroyWindow();
  other.DestroyWindow();
}

// Answers the tool tip's text request as told: into the request's buffer, with a text of its
// own, or not at all.
class AskedOwner : public CWnd {
 public:
  enum Answer { kBuffer, kOwnText, kNothing };
  Answer answer = kBuffer;
  int asked = 0;
  std::string own = "own text";
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    auto* request = reinterpret_cast<TOOLTIPTEXT*>(lParam);
    if (message != WM_NOTIFY || request->hdr.code != TTN_NEEDTEXT) return CWnd::WindowProc(message, wParam, lParam);
    ++asked;
    if (answer == kBuffer) std::snprintf(request->szText, sizeof request->szText, "tool %d, ask %d", static_cast<int>(request->hdr.idFrom), asked);
    if (answer == kOwnText) request->lpszText = own.data();
    return 0;
  }
};

TEST(ToolTips, ACallbackToolAsksItsWindowForTheTextEachTimeItShows) {
  AskedOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&owner));
  const CRect left(0, 0, 50, 50), right(100, 0, 150, 50);
  ASSERT_TRUE(tips.AddTool(&owner, LPSTR_TEXTCALLBACK, &left, 4));
  TOOLINFO info{sizeof(TOOLINFO), 0, owner.m_hWnd, 7, right, nullptr, LPSTR_TEXTCALLBACK, 0};
  ASSERT_TRUE(tips.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
  struct Case {
    AskedOwner::Answer answer;
    int x;
    const char* shown;
  };
  const Case cases[] = {
      {AskedOwner::kBuffer, 10, "tool 4, ask 1"}, {AskedOwner::kBuffer, 120, "tool 7, ask 2"},
      {AskedOwner::kBuffer, 10, "tool 4, ask 3"}, {AskedOwner::kOwnText, 120, "own text"},
      {AskedOwner::kNothing, 10, ""},             {AskedOwner::kBuffer, 75, ""},  // no tool there
  };
  for (const Case& c : cases) {
    owner.answer = c.answer;
    MSG m = Mouse(owner, WM_MOUSEMOVE, c.x, 10);
    tips.RelayEvent(&m);
    EXPECT_STREQ(tips.GetShownText(), c.shown) << c.x;
  }
  // Staying on the tool keeps the tip without asking again.
  MSG m = Mouse(owner, WM_MOUSEMOVE, 120, 10);
  tips.RelayEvent(&m);
  const int asked = owner.asked;
  m = Mouse(owner, WM_MOUSEMOVE, 121, 11);
  tips.RelayEvent(&m);
  EXPECT_EQ(owner.asked, asked);
  owner.DestroyWindow();
}

class UpdatingFrame : public CFrameWnd {
 public:
  afx_msg void OnUpdateTempo(CCmdUI* ui) { ui->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(UpdatingFrame, CFrameWnd)
  ON_UPDATE_COMMAND_UI(2001, &UpdatingFrame::OnUpdateTempo)
END_MESSAGE_MAP()

TEST(DialogBar, TakesItsTemplatesControlsAndSize) {
  auto* frame = new UpdatingFrame;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
  CDialogBar bar;
  ASSERT_TRUE(bar.Create(frame, IDD_PAGE1, CBRS_TOP, 0xE810));
  ASSERT_NE(bar.GetDlgItem(2001), nullptr);
  const CSize size = bar.CalcFixedLayout(FALSE, TRUE);
  EXPECT_GT(size.cx, 100);
  EXPECT_GT(size.cy, 50);
  EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE), CSize(32767, size.cy));
  EXPECT_EQ(bar.CalcFixedLayout(TRUE, FALSE), CSize(size.cx, 32767));
  // The edit has an update handler on the frame and stays enabled.
  bar.OnUpdateCmdUI(frame, TRUE);
  EXPECT_TRUE(bar.GetDlgItem(2001)->IsWindowEnabled());
  // Without a handler only push buttons are greyed: an auto check box, a combo box (its open
  // list staying open) and a window of the program's own are left as they are.
  struct Control {
    const char* what;
    CWnd* window;
    bool enabled;
  };
  CButton push, check, radio;
  CComboBox box;
  CWnd own;
  ASSERT_TRUE(push.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 40, 20), &bar, 2101));
  ASSERT_TRUE(check.Create("On", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(50, 0, 90, 20), &bar, 2102));
  ASSERT_TRUE(radio.Create("One", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(100, 0, 140, 20), &bar, 2103));
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(150, 0, 220, 100), &bar, 2104));
  ASSERT_TRUE(own.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(230, 0, 260, 20), &bar, 2105));
  box.AddString("a");
  box.AddString("b");
  frame->ShowWindow(SW_SHOW);
  box.ShowDropDown(TRUE);
  ASSERT_TRUE(box.GetDroppedState());
  bar.OnUpdateCmdUI(frame, TRUE);
  const Control controls[] = {
      {"push button", &push, false}, {"auto check box", &check, true}, {"auto radio button", &radio, true},
      {"combo box", &box, true},      {"own window", &own, true},
  };
  for (const Control& c : controls) EXPECT_EQ(c.window->IsWindowEnabled() != FALSE, c.enabled) << c.what;
  EXPECT_TRUE(box.GetDroppedState()) << "the update closed the open list";
  box.ShowDropDown(FALSE);
  CDialogBar missing;
  EXPECT_FALSE(missing.Create(frame, 9999, CBRS_TOP, 0xE811));
  bar.DestroyWindow();
  frame->DestroyWindow();
}

// A frame that notes the control notifications it is sent.
class NotedFrame : public CFrameWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (lParam) noted.push_back(wParam);
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  std::vector<WPARAM> noted;
};

// A bar that acts on its own box's selection itself.
class SelfishBar : public CToolBar {
 public:
  afx_msg void OnOwnBox() { ++own; }
  int own = 0;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelfishBar, CToolBar)
  ON_CBN_SELCHANGE(78, &SelfishBar::OnOwnBox)
END_MESSAGE_MAP()

TEST(ToolBar, ItsControlsNotifyTheFrameWhatTheBarLeaves) {
  auto* frame = new NotedFrame;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
  SelfishBar bar;
  ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), 0xE820));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &bar, 77));
  CComboBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(70, 0, 140, 100), &bar, 78));
  const LPARAM e = reinterpret_cast<LPARAM>(edit.m_hWnd), b = reinterpret_cast<LPARAM>(box.m_hWnd);
  // As the controls send them: to their parent, the bar.
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(77, EN_UPDATE), e);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(78, CBN_SELCHANGE), b);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(77, EN_KILLFOCUS), e);
  EXPECT_EQ(frame->noted, (std::vector<WPARAM>{MAKEWPARAM(77, EN_UPDATE), MAKEWPARAM(77, EN_KILLFOCUS)}));
  EXPECT_EQ(bar.own, 1);
  // A bar owned by another window tells that one.
  auto* other = new NotedFrame;
  ASSERT_TRUE(other->Create(nullptr, "other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  bar.SetOwner(other);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(77, EN_UPDATE), e);
  EXPECT_EQ(other->noted, (std::vector<WPARAM>{MAKEWPARAM(77, EN_UPDATE)}));
  EXPECT_EQ(frame->noted.size(), 2u);
  bar.DestroyWindow();
  other->DestroyWindow();
  frame->DestroyWindow();
}

// A toolbar button's tip is the second line of its command's string, without the third; over
// a control on the bar (a combo box without a tip of its own) the bar's tip is not shown.
TEST(ToolBar, ButtonsTipIsTheSecondLineAndControlsOnTheBarDoNotTakeIt) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400)));
  CToolBar bar;
  ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, CRect(0, 0, 0, 0), 0xE820));
  ASSERT_TRUE(bar.LoadToolBar(128));
  frame->RecalcLayout();
  CRect loop;
  bar.GetItemRect(bar.GetCount() - 1, &loop);
  CComboBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(loop.right + 4, 0, loop.right + 84, 100), &bar, 78));
  AfxProcessEvents(20);
  EXPECT_STREQ(bar.GetToolTipText(bar.GetCount() - 1), "Loop");
  // The pointer on the Loop button, then asked for a tip there and over the box.
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(loop.CenterPoint().x, loop.CenterPoint().y));
  // The window's widget is the one under its client point; the tip as the toolkit asks for it.
  auto tipAt = [](HWND window, CPoint at) {
    CPoint screen = at;
    ::ClientToScreen(window, &screen);
    QWidget* widget = QApplication::widgetAt(screen.x, screen.y);
    if (!widget) return std::string("(no widget)");
    at = CPoint(widget->mapFromGlobal(QPoint(screen.x, screen.y)).x(), widget->mapFromGlobal(QPoint(screen.x, screen.y)).y());
    QHelpEvent help(QEvent::ToolTip, QPoint(at.x, at.y), widget->mapToGlobal(QPoint(at.x, at.y)));
    QApplication::sendEvent(widget, &help);
    const std::string text = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    QToolTip::hideText();
    return text;
  };
  // (A shown tip lingers a moment after it is hidden: the box is asked first.)
  EXPECT_EQ(tipAt(box.m_hWnd, CPoint(10, 5)), "");
  EXPECT_EQ(tipAt(bar.m_hWnd, loop.CenterPoint()), "Loop");
  box.DestroyWindow();
  bar.DestroyWindow();
  frame->DestroyWindow();
}

TEST(ReBar, BandsRunInRowsAndBreaksStartNewOnes) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr));
  CReBar rebar;
  ASSERT_TRUE(rebar.Create(&parent));
  rebar.MoveWindow(0, 0, 400, 80);
  CWnd a, b, c;
  for (CWnd* w : {&a, &b, &c}) ASSERT_TRUE(w->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 100, 24), &parent, 1));
  ASSERT_TRUE(rebar.AddBar(&a));
  ASSERT_TRUE(rebar.AddBar(&b, "Tools"));
  ASSERT_TRUE(rebar.AddBar(&c, nullptr, nullptr, RBBS_BREAK));
  EXPECT_EQ(rebar.GetBandCount(), 3);
  CRect ra, rb, rc;
  ASSERT_TRUE(rebar.GetRect(0, &ra));
  ASSERT_TRUE(rebar.GetRect(1, &rb));
  ASSERT_TRUE(rebar.GetRect(2, &rc));
  EXPECT_EQ(ra.top, rb.top);
  EXPECT_EQ(rb.left, ra.right);
  EXPECT_GT(rb.Width(), ra.Width());  // the label takes room
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, ra.bottom);
  EXPECT_EQ(rebar.GetRowCount(), 2);
  EXPECT_EQ(a.GetParent(), &rebar);
  EXPECT_EQ(rebar.CalcFixedLayout(FALSE, TRUE).cy, rc.bottom);
  EXPECT_FALSE(rebar.GetRect(3, &ra));
  parent.DestroyWindow();
}

}  // namespace

namespace {

TEST(ThreadLocale, FollowsTheInterfaceLanguage) {
  const LANGID before = AfxGetUILanguage();
  AfxSetUILanguage(1041);
  EXPECT_EQ(GetThreadLocale(), 1041u);
  AfxSetUILanguage(1033);
  EXPECT_EQ(GetThreadLocale(), 1033u);
  AfxSetUILanguage(before);
}

}  // namespace
