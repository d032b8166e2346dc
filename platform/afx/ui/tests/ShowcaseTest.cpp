// A frame with a menu bar, two docked tool bars, a status bar, a splitter with two views and a
// dialog, in English and in Japanese. Screenshots go to ZEP_SHOT_DIR (or the temp folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/CodePage.h"

namespace zep {
// Declared ahead because TopLevelOf calls it before its definition further down.
QString ui_test_title(CWnd* w);
}

namespace {

CWinApp theApp("ZepShowcase");

class LaneView : public CView {
  // The splitter receives only the runtime class of a pane and makes the object itself, so the
  // class must support dynamic creation without arguments.
  DECLARE_DYNCREATE(LaneView)
 public:
  void OnDraw(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(250, 250, 245));
    CPen grid(PS_SOLID, 1, RGB(210, 210, 220));
    CPen* old = dc->SelectObject(&grid);
    for (int x = 0; x < r.right; x += 24) {
      dc->MoveTo(x, 0);
      dc->LineTo(x, r.bottom);
    }
    // The pen dies with this function while the device context lives on, so the old pen has to be
    // back in place before then.
    dc->SelectObject(old);
    for (int i = 0; i < 6; ++i) dc->FillSolidRect(20 + i * 50, 10 + i * 18, 40, 12, RGB(60, 110, 190));
    // Four points make one Bezier segment: the start, two control points and the end.
    POINT curve[4] = {{10, r.bottom - 10}, {80, 10}, {160, r.bottom}, {r.right - 10, 20}};
    dc->PolyBezier(curve, 4);
  }
};
IMPLEMENT_DYNCREATE(LaneView, CView)

class ListPane : public CView {
  DECLARE_DYNCREATE(ListPane)
 public:
  void OnDraw(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(255, 255, 255));
    CFont* font = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    CFont* old = dc->SelectObject(font);
    CString label;
    label.LoadString(40001);
    // The string holds two texts split by a newline, and the part after it is shown. Without a
    // newline, Find returns -1 and the whole string is used.
    int nl = label.Find('\n');
    CString tip = nl < 0 ? label : label.Mid(nl + 1);
    dc->SetBkMode(TRANSPARENT);
    for (int i = 0; i < 5; ++i) {
      CString line;
      line.Format("%d  %s", i + 1, static_cast<LPCTSTR>(tip));
      // Rows are 18 pixels tall and touch each other: row 0 spans 6 to 24, row 1 spans 24 to 42.
      CRect row(6, 6 + i * 18, r.right - 6, 24 + i * 18);
      dc->DrawText(line, &row, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    dc->SelectObject(old);
  }
};
IMPLEMENT_DYNCREATE(ListPane, CView)

class MainFrame : public CFrameWnd {
 public:
  CToolBar transport, tools;
  CStatusBar status;
  CSplitterWnd split;
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override {
    if (!split.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL)) return FALSE;
    split.SetScrollBarReserve(0, 40);  // room for the zoom buttons
    // ctx may be null, so the panes are given a local context that is filled from it only when
    // there is one.
    CCreateContext local;
    if (ctx) local = *ctx;
    // The second pane is created only if the first succeeded; a failure of either one makes the
    // whole client creation fail.
    return split.CreateView(0, 0, RUNTIME_CLASS(ListPane), CSize(180, 0), &local) &&
           split.CreateView(0, 1, RUNTIME_CLASS(LaneView), CSize(0, 0), &local);
  }
  // Returning -1 from WM_CREATE abandons the window, so a bar that cannot be made or loaded stops
  // the frame instead of leaving it half built.
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!transport.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_EX_DRAWDDARROWS, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
        !transport.LoadToolBar(128))
      return -1;
    // The explicit id keeps this bar apart from the first one, which takes the default id. Saving
    // and restoring a docking layout relies on bars having distinct ids.
    if (!tools.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), AFX_IDW_CONTROLBAR_FIRST + 40) ||
        !tools.LoadToolBar(128))
      return -1;
    tools.SetButtonStyle(1, TBBS_DROPDOWN);
    // The separator comes first and becomes pane 0, the message pane that OnPlay and the test
    // write to.
    static const UINT indicators[] = {ID_SEPARATOR, 40010};
    if (!status.Create(this) || !status.SetIndicators(indicators, 2)) return -1;
    transport.EnableDocking(CBRS_ALIGN_ANY);
    tools.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&transport);
    // The second bar docks to the right of the first, in the same row.
    RecalcLayout();
    CRect r;
    // The rectangle is the docked place only because the layout was recalculated after the first
    // bar was docked.
    transport.GetWindowRect(&r);
    // Shifting by the width plus one gives a target just past the first bar: one that spans 40 to
    // 240 yields 241 to 441 at the same height, which selects the same row.
    r.OffsetRect(r.Width() + 1, 0);
    DockControlBar(&tools, AFX_IDW_DOCKBAR_TOP, &r);
    return 0;
  }
  // The text in pane 0 is the visible trace the test looks for after it clicks the button that
  // sends command 40001.
  afx_msg void OnPlay() { status.SetPaneText(0, "Playing"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(40001, &MainFrame::OnPlay)
END_MESSAGE_MAP()

std::string ShotDir() {
  const char* d = getenv("ZEP_SHOT_DIR");
  // An empty variable counts as unset, so the pictures then go to the test framework's temporary
  // folder.
  return d && *d ? d : ::testing::TempDir();
}

// Matches by exact title and returns the first visible hit, so windows open at the same time need
// different titles. Returns null when none matches.
QWidget* TopLevelOf(CWnd* w) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->windowTitle() == zep::ui_test_title(w)) return top;
  return nullptr;
}

}  // namespace

namespace zep {
// The toolkit title of a window (its text in UTF-8).
QString ui_test_title(CWnd* w) {
  CString t;
  w->GetWindowText(t);
  return QString::fromUtf8(zep::AnsiToUtf8(t.str()).c_str());
}
}  // namespace zep

namespace {

// Non-uniform: at least a few hundred pixels differ from the most common colour.
bool HasContent(const QImage& img) {
  if (img.isNull()) return false;
  // The centre pixel is the reference colour that the samples are compared with.
  QRgb first = img.pixel(img.width() / 2, img.height() / 2);
  int differ = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) differ += img.pixel(x, y) != first;
  // Only every second pixel in both directions is sampled: a 720 by 420 image gives 360 * 210 =
  // 75600 samples, of which at least 201 must differ.
  return differ > 200;
}

class Showcase : public ::testing::TestWithParam<LANGID> {};

TEST_P(Showcase, FrameBarsSplitterAndDialog) {
  LANGID lang = GetParam();
  // The language is chosen before the frame and dialog are loaded, because their resources are
  // looked up by it.
  AfxSetUILanguage(lang);
  // A frame window deletes itself after its window is destroyed, as in MFC. It therefore lives on
  // the heap and the test has no delete for it.
  auto* frame = new MainFrame;
  ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
  frame->SetWindowPos(nullptr, 40, 40, 720, 420, SWP_NOZORDER);
  frame->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  // Window text is in the ANSI code page, so the Japanese literals are converted from UTF-8 to
  // 932. The converted temporary lives until the end of the statement, long enough for the call to
  // read it.
  frame->status.SetPaneText(0, lang == 1041 ? zep::Utf8ToAnsi("準備完了", 932).c_str() : "Ready");
  frame->SetWindowText(lang == 1041 ? zep::Utf8ToAnsi("Zep テスト - ソング1", 932).c_str() : "Zep Test - Song1");
  // Both tool bars share the top row; the second sits right of the first.
  CRect a, b;
  frame->transport.GetWindowRect(&a);
  frame->tools.GetWindowRect(&b);
  EXPECT_EQ(a.top, b.top);
  EXPECT_GE(b.left, a.right);
  // Equal rows alone could be a coincidence of position; the same dock bar shows that both are
  // really docked together.
  EXPECT_EQ(frame->transport.m_pDockBar, frame->tools.m_pDockBar);
  // The status bar is at the bottom, the splitter in between.
  CRect client, st, sp;
  frame->GetClientRect(&client);
  frame->status.GetWindowRect(&st);
  // GetWindowRect reports screen coordinates, which must be converted before they can be compared
  // with the client rectangle.
  frame->ScreenToClient(&st);
  EXPECT_EQ(st.bottom, client.bottom);
  frame->split.GetWindowRect(&sp);
  frame->ScreenToClient(&sp);
  EXPECT_EQ(sp.bottom, st.top);
  // The toolbar's play button reaches the frame.
  frame->transport.ClickButton(0);
  EXPECT_STREQ(frame->status.GetPaneText(0), "Playing");
  // The ready text is put back so that the screenshot does not show the result of the click.
  frame->status.SetPaneText(0, lang == 1041 ? zep::Utf8ToAnsi("準備完了", 932).c_str() : "Ready");

  // The docking layout goes to the profile and comes back: a floated and a hidden bar return.
  frame->SaveBarState("ToolBar\\");
  // The section name is the saved profile name with "-Summary" appended, so the trailing backslash
  // stays in the middle of it.
  EXPECT_GE(theApp.GetProfileInt("ToolBar\\-Summary", "Bars", 0), 4u);
  frame->ShowControlBar(&frame->tools, FALSE, FALSE);
  frame->FloatControlBar(&frame->transport, CPoint(300, 300));
  // These two checks prove that the layout really changed. Without them the checks after
  // LoadBarState could pass even if it restored nothing.
  EXPECT_TRUE(frame->transport.IsFloating());
  EXPECT_FALSE(frame->tools.IsVisible());
  frame->LoadBarState("ToolBar\\");
  EXPECT_FALSE(frame->transport.IsFloating());
  EXPECT_TRUE(frame->tools.IsVisible());
  EXPECT_EQ(frame->transport.m_pDockBar, frame->tools.m_pDockBar);
  frame->transport.GetWindowRect(&a);
  frame->tools.GetWindowRect(&b);
  EXPECT_EQ(a.top, b.top);
  EXPECT_GE(b.left, a.right);

  // Create makes the dialog modeless and returns at once, so this stack object must outlive its
  // window, which DestroyWindow ends below.
  CDialog dlg(300);
  ASSERT_TRUE(dlg.Create(300, frame));
  dlg.SetDlgItemText(1002, lang == 1041 ? zep::Utf8ToAnsi("メイン", 932).c_str() : "Main");
  dlg.SetDlgItemInt(1001, 20);
  dlg.CheckDlgButton(1003, 1);
  dlg.CheckDlgButton(1004, 1);
  // The casts here and below rely on dialog template 300 holding a combo box under id 1007 and a
  // list box under id 1008.
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(1007));
  combo->AddString("MIDI Out 1");
  combo->SetCurSel(0);
  auto* list = static_cast<CListBox*>(dlg.GetDlgItem(1008));
  list->AddString(lang == 1041 ? zep::Utf8ToAnsi("ピアノ", 932).c_str() : "Piano");
  list->AddString(lang == 1041 ? zep::Utf8ToAnsi("ベース", 932).c_str() : "Bass");
  // SWP_NOSIZE makes the zero width and height ignored. The frame ends at 40 + 420 = 460, so a top
  // of 520 leaves the dialog clear of it.
  dlg.SetWindowPos(nullptr, 80, 520, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dlg.ShowWindow(SW_SHOW);
  // Several rounds are run because handling one event can queue others, such as a layout followed
  // by a paint. The grabs below need both windows settled.
  for (int i = 0; i < 20; ++i) AfxPumpPending();

  // The tag keeps the pictures of the two runs from overwriting each other.
  std::string tag = lang == 1041 ? "ja" : "en";
  QWidget* fw = TopLevelOf(frame);
  QWidget* dw = TopLevelOf(&dlg);
  ASSERT_NE(fw, nullptr);
  ASSERT_NE(dw, nullptr);
  QImage fimg = fw->grab().toImage();
  QImage dimg = dw->grab().toImage();
  EXPECT_TRUE(HasContent(fimg));
  EXPECT_TRUE(HasContent(dimg));
  EXPECT_TRUE(fimg.save(QString::fromStdString(ShotDir() + "/frame-" + tag + ".png")));
  EXPECT_TRUE(dimg.save(QString::fromStdString(ShotDir() + "/dialog-" + tag + ".png")));
  // The dialog goes before the frame that owns it, and the last pump handles what both
  // destructions left in the queue.
  dlg.DestroyWindow();
  frame->DestroyWindow();
  AfxPumpPending();
}

// Runs the whole test once in English (1033) and once in Japanese (1041).
INSTANTIATE_TEST_SUITE_P(Languages, Showcase, ::testing::Values(LANGID(1033), LANGID(1041)));

}  // namespace
