// The name pane: its band, the in-place edit opened by a double click in the top strip, Enter
// keeping and Escape or leaving dropping the text; the image button's pressed look while it
// commands its parent.
#include <gtest/gtest.h>

#include <vector>

#include "main/dialogs/EffectPane.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/tests/EditLook.h"

namespace {

// Sends mouse, key and focus messages straight to a CEffectPane and a CImageButton and judges them
// by their pixels, their captions and what reached the parent window. The fixture creates the
// recording parent first and the pane inside it as child 101, painted and with its messages pumped
// before a test begins. A test opens the in-place edit with a double click, ends it through the
// edit itself, and pumps again before it looks at the pane. Notifications and commands collect in
// the parent's two lists, which grow until a test clears them.
CWinApp theApp("ZepEffectPaneTest");

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Records notifications and commands; reads the button's look while it is commanded.
class Parent : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT_PTR>> notes;  // code, id
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  // Null until a test sets it; from then on a WM_COMMAND samples this window's pixel at (10, 2).
  CWnd* watched = nullptr;
  COLORREF seenWhileCommanded = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_NOTIFY) {
      const auto* h = reinterpret_cast<const NMHDR*>(l);
      notes.emplace_back(h->code, h->idFrom);
      return 0;
    }
    if (m == WM_COMMAND) {
      commands.emplace_back(w, l);
      if (watched) {
        // The pressed look has to be read in here, during the command: once the click has
        // returned, the button is drawn released again.
        CClientDC dc(watched);
        seenWhileCommanded = dc.GetPixel(10, 2);
      }
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
};

class Pane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "dlg", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr));
    ASSERT_TRUE(m_pane.Create(WS_VISIBLE, CRect(42, 6, 305, 26), &m_parent, 101));
    m_pane.SetText("Init");
    // Painting now gives the pixel checks a drawn pane to read.
    m_pane.UpdateWindow();
    AfxPumpPending();
  }
  void TearDown() override { m_parent.DestroyWindow(); }
  void OpenEdit() {
    m_pane.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 10));
    ASSERT_TRUE(m_pane.IsEditing());
  }
  // The edit acts on the key's release, so WM_KEYUP alone ends it. After the pump the edit is
  // gone, and a pointer to it taken earlier must not be used.
  void TypeAndEnd(const char* text, UINT key) {
    m_pane.GetEdit()->SetWindowText(text);
    m_pane.GetEdit()->SendMessage(WM_KEYUP, key, 0);
    AfxPumpPending();
  }
  Parent m_parent;
  CEffectPane m_pane;
};

TEST_F(Pane, TheBandIsDrawnAndTheCursorIsNotSet) {
  CClientDC dc(&m_pane);
  EXPECT_EQ(dc.GetPixel(250, 10), RGB(30, 28, 56)) << "the pane bitmap, stretched";
  EXPECT_EQ(dc.GetPixel(250, 0), RGB(20, 18, 40));
  EXPECT_EQ(m_pane.SendMessage(WM_SETCURSOR, 0, 0), TRUE);
  EXPECT_STREQ(m_pane.GetText(), "Init");
}

TEST_F(Pane, ADoubleClickBelowTheTopStripOpensNothing) {
  CRect big(0, 40, 300, 80);
  // The fixture's pane is 20 high and y 19 still opens the edit, so a click below the strip needs
  // a taller pane. This one is 40 high: y 25 is refused, y 19 accepted.
  CEffectPane tall;
  ASSERT_TRUE(tall.Create(WS_VISIBLE, big, &m_parent, 102));
  tall.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 25));
  EXPECT_FALSE(tall.IsEditing());
  tall.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 19));
  EXPECT_TRUE(tall.IsEditing());
}

TEST_F(Pane, EnterKeepsTheTextAndTellsTheParentOthersDropIt) {
  struct Row {
    const char* name;
    UINT key;  // 0: the edit loses the focus
    const char* caption;
    bool told;
  } rows[] = {
      {"Enter", VK_RETURN, "Bright Hall", true},
      {"Escape", VK_ESCAPE, "Bright Hall", false},
      {"focus lost", 0, "Bright Hall", false},
  };
  // The rows depend on their order: the caption starts as Init, Enter makes it Bright Hall, and
  // the two later rows expect that text to survive Discarded.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_parent.notes.clear();
    OpenEdit();
    CEffectPaneEdit* edit = m_pane.GetEdit();
    EXPECT_EQ(edit->GetDlgCtrlID(), CEffectPane::kEditId);
    CString shown;
    edit->GetWindowText(shown);
    EXPECT_STREQ(shown, m_pane.GetText()) << "the edit starts with the caption";
    CRect r;
    edit->GetWindowRect(&r);
    m_pane.ScreenToClient(&r);
    // The pane runs from x 42 to 305, so the edit takes its full width of 263, and 3 to 18 of its
    // height of 20.
    EXPECT_EQ(r, CRect(0, 3, 263, 18));
    EXPECT_EQ(edit->BackgroundColour(), CEffectPane::kEditBackground);
    m_pane.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 10));
    EXPECT_EQ(m_pane.GetEdit(), edit) << "a second double click keeps the one edit";
    if (row.key) {
      TypeAndEnd(row.key == VK_RETURN ? "Bright Hall" : "Discarded", row.key);
    } else {
      edit->SetWindowText("Discarded");
      edit->SendMessage(WM_KILLFOCUS, 0, 0);
      AfxPumpPending();
    }
    EXPECT_FALSE(m_pane.IsEditing());
    EXPECT_EQ(m_pane.GetEdit(), nullptr) << "the edit is gone";
    EXPECT_STREQ(m_pane.GetText(), row.caption);
    // Stops the test on a wrong count, because the lines below index the first note.
    ASSERT_EQ(m_parent.notes.size(), row.told ? 1u : 0u);
    if (row.told) {
      EXPECT_EQ(m_parent.notes[0].first, static_cast<UINT>(NM_RETURN));
      EXPECT_EQ(m_parent.notes[0].second, 101u);
    }
  }
}

// The pointer in the pane's top left corner shows the caption as a tip, the caption of the
// moment: a renamed program shows its new name.
TEST_F(Pane, TheTipInTheCornerShowsTheCaption) {
  const CToolTipCtrl& tips = m_pane.GetToolTip();
  EXPECT_EQ(tips.GetDelayTime(), 100u);
  const struct {
    const char* caption;
    int x, y;
    const char* shown;
  } moves[] = {
      {"Grand Hall Reverb", 5, 5, "Grand Hall Reverb"},
      {"Grand Hall Reverb", 150, 5, ""},  // right of the corner
      {"Grand Hall Reverb", 5, 12, ""},   // below it
      {"Plate", 8, 2, "Plate"},
  };
  // The rows share one pane, so the second also shows that the tip of the first goes away when the
  // pointer leaves the corner.
  for (const auto& m : moves) {
    SCOPED_TRACE(testing::Message() << m.caption << " at " << m.x << "," << m.y);
    m_pane.SetText(m.caption);
    m_pane.SendMessage(WM_MOUSEMOVE, 0, At(m.x, m.y));
    EXPECT_STREQ(tips.GetShownText(), m.shown);
  }
}

// The open edit shows its text white on the pane's dark blue, not in the default colours.
TEST_F(Pane, TheEditShowsWhiteTextOnDarkBlue) {
  OpenEdit();
  zep::testing::ExpectEditLook(m_pane.GetEdit(), CEffectPane::kEditText, CEffectPane::kEditBackground);
}

TEST_F(Pane, AnImageButtonShowsItsPressedBitmapWhileItCommandsItsParent) {
  CImageButton program;
  ASSERT_TRUE(program.Create(CRect(305, 6, 323, 26), &m_parent, 102, 184, 185));
  program.UpdateWindow();
  CClientDC dc(&program);
  const COLORREF released = dc.GetPixel(10, 2);
  EXPECT_EQ(released, RGB(80, 80, 108));
  m_parent.watched = &program;
  // Only the press is sent, with no button up, so the one command counted below comes from the
  // press.
  program.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  ASSERT_EQ(m_parent.commands.size(), 1u);
  EXPECT_EQ(LOWORD(m_parent.commands[0].first), 102u);
  EXPECT_EQ(m_parent.commands[0].second, reinterpret_cast<LPARAM>(program.GetSafeHwnd()));
  EXPECT_EQ(m_parent.seenWhileCommanded, RGB(60, 60, 86)) << "pressed while commanding";
  program.UpdateWindow();
  EXPECT_EQ(dc.GetPixel(10, 2), released) << "released again afterwards";
  program.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 5));
  EXPECT_EQ(m_parent.commands.size(), 1u) << "a double click commands nothing";
}

}  // namespace
