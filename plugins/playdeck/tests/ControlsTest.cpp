// The bars' buttons and value fields driven by their messages: presses, releases and repeat
// ticks, drags out of a field, the wheel, typed entries in place and in the entry dialog, and
// what the position, tempo and transpose fields show and take.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Frame.h"
#include "plugins/playdeck/BarButton.h"
#include "plugins/playdeck/Displays.h"
#include "plugins/playdeck/PlayDeck.h"
#include "plugins/playdeck/tests/FakeHost.h"

namespace {
using zep::playdeck::test::FakeHost;

// A parent that records what its children tell it.
class Listener : public CFrameWnd {
 public:
  // The last three stay at -1 for a notification that was not read as a button's.
  struct Heard {
    UINT id, code;
    int action, state, repeat;
  };
  std::vector<Heard> heard;
  HWND entryOwner = nullptr;

  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    Heard h{static_cast<UINT>(hdr->idFrom), hdr->code, -1, -1, -1};
    // The cast reads past the plain header, so it is made only for ids in the buttons' range. The
    // fields used here have the ids 2063 to 2065 and stay outside it.
    if (hdr->code == NM_CLICK && hdr->idFrom >= 2000 && hdr->idFrom < 2063 && heardButtons) {
      const auto* n = reinterpret_cast<const BarButtonNotify*>(hdr);
      h.action = n->action;
      h.state = n->state;
      h.repeat = n->repeat;
    }
    heard.push_back(h);
    *result = 0;
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A field asks this before an entry: 0 keeps the entry in place, a window handle makes it a
    // dialog owned by that window.
    if (message == WM_BAR_ENTRY_OWNER) return reinterpret_cast<LRESULT>(entryOwner);
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  BOOL heardButtons = TRUE;
};

// Gives each test a visible parent that records notifications, and builders for the fields.
// Displays are locals of the test body, so they are gone before TearDown destroys the parent
// window. The parent is not deleted here, because a frame is deleted with its window.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = new Listener;
    ASSERT_TRUE(parent->Create(nullptr, "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 200)));
    font.CreateFont(-11, 0, 0, 0, 600, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Arial");
  }
  void TearDown() override {
    // The modifier source is global state; left set, it would decide the Shift and Ctrl of later
    // tests.
    zep::playdeck::SetModifierSource(nullptr);
    parent->DestroyWindow();
  }
  // Negative coordinates survive as signed 16-bit words: -5 is packed as 0xFFFB.
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  // SendMessage returns after the handler has run, so results can be checked on the next line.
  void Press(CWnd& w, int x = 2, int y = 2) { w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
  void Release(CWnd& w, int x = 2, int y = 2) { w.SendMessage(WM_LBUTTONUP, 0, At(x, y)); }
  void MoveTo(CWnd& w, int x, int y) { w.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
  size_t ChangesOf(UINT id) const {
    size_t n = 0;
    // Each comparison adds 0 or 1, which counts the matching notifications.
    for (const auto& h : parent->heard) n += h.id == id && h.code == zep::playdeck::kFieldChanged;
    return n;
  }
  void MakeTranspose(CNumDisplay& d) {
    // The text colour 27391 is 0x6AFF, the same as the edits' default: red 255, green 106, blue 0.
    ASSERT_TRUE(d.Create(parent, CRect(10, 10, 34, 23), 2064, 0, 27391, &font, &font, 6081));
    d.m_integerMode = 1;
    d.SetRange(-36, 36);
  }
  // The display gets a function and not the converter itself, so it looks up the fixture's current
  // converter when it needs one. A second call replaces that converter for displays made earlier
  // too.
  void MakeTime(CTimeDisplay& d, FakeHost& host, UINT id = 2065) {
    converter = std::make_unique<CTimeConverter>(&host);
    ASSERT_TRUE(d.Create(parent, CRect(10, 10, 91, 23), id, 0, 27391, &font, &font, 6080,
                         [this]() { return converter.get(); }));
    d.m_min = 0;
  }

  Listener* parent = nullptr;
  // The fields keep pointers to this font, so it has to outlive them; as a fixture member it does.
  CFont font;
  std::unique_ptr<CTimeConverter> converter;
};

TEST_F(Controls, AClickTellsThePressAndTheRelease) {
  CBarButton b;
  ASSERT_TRUE(b.Create(5, 5, 29, 25, parent, 2004, 6048, 6047, 6046, 6048));
  b.SetState(1);
  Press(b);
  // The pressed picture wins over the on picture while the button is held, though the state is 1.
  EXPECT_EQ(b.ShownBitmap(), 6047u);
  Release(b);
  ASSERT_EQ(parent->heard.size(), 2u);
  EXPECT_EQ(parent->heard[0].action, 1);
  EXPECT_EQ(parent->heard[1].action, 0);
  for (const auto& h : parent->heard) {
    EXPECT_EQ(h.repeat, 0);
    // The button reports its state but does not switch it: press and release both carry 1.
    EXPECT_EQ(h.state, 1);
  }
  EXPECT_EQ(b.ShownBitmap(), 6046u);  // on
  b.EnableControl(FALSE);
  EXPECT_EQ(b.ShownBitmap(), 6048u);  // disabled shows the disabled picture though on
  EXPECT_FALSE(b.IsWindowVisible());
  // A release without the press's capture tells nothing.
  parent->heard.clear();
  b.EnableControl(TRUE);
  Release(b);
  EXPECT_TRUE(parent->heard.empty());
}

// The timer messages are sent by hand and each stands for 25 ms, so the test does not wait. The
// first repeat comes with the 16th tick (400 ms), then one with every second tick up to 900 ms,
// then one with each tick.
TEST_F(Controls, HoldingARepeatingButtonTicksAt400Then50Then25Milliseconds) {
  CBarButton b;
  ASSERT_TRUE(b.Create(5, 5, 20, 15, parent, 2050, 6076, 6077, 6076, 6076));
  b.SetAutoRepeat(TRUE);
  Press(b);
  std::vector<int> repeatsAt;
  for (int ms = 25; ms <= 1000; ms += 25) {
    const size_t before = parent->heard.size();
    b.SendMessage(WM_TIMER, CBarButton::kRepeatTimer);
    // Most early ticks tell the parent nothing, so the time is noted only when the list has grown.
    if (parent->heard.size() > before) {
      EXPECT_EQ(parent->heard.back().repeat, 1);
      EXPECT_EQ(parent->heard.back().action, 1);
      repeatsAt.push_back(ms);
    }
  }
  Release(b);
  const std::vector<int> want = {400, 450, 500, 550, 600, 650, 700, 750, 800, 850, 900, 925, 950, 975, 1000};
  EXPECT_EQ(repeatsAt, want);
  EXPECT_EQ(parent->heard.front().action, 1);
  EXPECT_EQ(parent->heard.front().repeat, 0);
  EXPECT_EQ(parent->heard.back().action, 0);
  EXPECT_EQ(parent->heard.back().repeat, 0);
  // After the release the timer ticks no more.
  const size_t after = parent->heard.size();
  b.SendMessage(WM_TIMER, CBarButton::kRepeatTimer);
  EXPECT_EQ(parent->heard.size(), after);
}

TEST_F(Controls, DraggingOutOfAFieldStepsByOneEveryFivePixels) {
  FakeHost host;
  struct Row {
    // Points are offsets from 100, 100 and not steps from the point before: {12, 0} then {5, 0} is
    // a move of 7 back. Parts of a step are cut towards zero, so 26 pixels give 5 and -3 pixels
    // give 0.
    std::vector<std::pair<int, int>> moves;  // from where the pointer left the field
    int value;
  } rows[] = {
      {{{12, 0}}, 2},              // 2.4 truncated
      {{{12, 0}, {5, 0}}, 1},      // back 7 pixels: one down
      {{{10, 10}}, -2},            // equal moves count the vertical one: down
      {{{-3, 0}}, 0},
      {{{0, -26}}, 5},             // up is positive
  };
  for (const Row& r : rows) {
    // A new field for each row starts at 0, so no row builds on the value of the one before.
    CNumDisplay d;
    MakeTranspose(d);
    Press(d, 5, 5);
    // Leaves the field at 100, 100 of its client area.
    MoveTo(d, 100, 100);
    for (auto [dx, dy] : r.moves) MoveTo(d, 100 + dx, 100 + dy);
    EXPECT_EQ(d.GetValue(), r.value) << r.moves.size() << " moves, first " << r.moves[0].first;
    EXPECT_EQ(d.m_dragMode, 2);
    Release(d, 100, 100);
    EXPECT_EQ(d.m_dragMode, 0);
    EXPECT_FALSE(d.m_pressed);
    d.DestroyWindow();
  }
}

TEST_F(Controls, TheWheelStepsAndStopsAtTheRange) {
  CNumDisplay d;
  MakeTranspose(d);
  d.SetNumValue(36, FALSE);
  d.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), At(15, 15));
  EXPECT_EQ(d.GetValue(), 36);
  // The wheel delta is the signed high word: -120 travels as 0xFF88 and means one notch down.
  d.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), At(15, 15));
  EXPECT_EQ(d.GetValue(), 35);
  // Exactly two also shows that SetNumValue with FALSE told the parent nothing.
  EXPECT_EQ(ChangesOf(2064), 2u);  // each notch tells the panel, at the limit too
}

TEST_F(Controls, InPlaceEntriesApplyOnEnterAndAreDiscardedOtherwise) {
  CNumDisplay d;
  MakeTranspose(d);
  ASSERT_TRUE(d.BeginEdit());
  ASSERT_TRUE(d.IsEditing());
  CString shown;
  d.FieldEdit().GetWindowText(shown);
  // The edit gets the bare number, while the display itself draws zero as "+0".
  EXPECT_STREQ(shown, "0");
  d.FieldEdit().SetWindowText("7");
  d.FieldEdit().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  // The lost focus is sent by hand. This is where the entry closes, and the last key the edit saw
  // decides whether the text is taken.
  d.SendMessage(WM_COMMAND, MAKEWPARAM(kFieldEditId, EN_KILLFOCUS), reinterpret_cast<LPARAM>(d.FieldEdit().m_hWnd));
  EXPECT_FALSE(d.IsEditing());
  EXPECT_EQ(d.GetValue(), 7);
  EXPECT_EQ(ChangesOf(2064), 1u);
  // The same field again: the earlier Enter does not confirm a click elsewhere.
  ASSERT_TRUE(d.BeginEdit());
  EXPECT_EQ(d.FieldEdit().m_lastKey, 0);
  d.FieldEdit().SetWindowText("-5");
  d.SendMessage(WM_COMMAND, MAKEWPARAM(kFieldEditId, EN_KILLFOCUS), reinterpret_cast<LPARAM>(d.FieldEdit().m_hWnd));
  // -5 lies inside the range of -36 to 36, so the unchanged 7 means the text was discarded and not
  // limited.
  EXPECT_EQ(d.GetValue(), 7);
  EXPECT_EQ(ChangesOf(2064), 1u);
  // Escape discards too.
  ASSERT_TRUE(d.BeginEdit());
  d.FieldEdit().SetWindowText("3");
  d.FieldEdit().SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  d.SendMessage(WM_COMMAND, MAKEWPARAM(kFieldEditId, EN_KILLFOCUS), reinterpret_cast<LPARAM>(d.FieldEdit().m_hWnd));
  EXPECT_EQ(d.GetValue(), 7);
}

// A plug-in frame that, once the entry dialog it owns runs, plays the user's part in it.
class EntryOwner : public CFrameWnd {
 public:
  std::function<void(HWND dialog, HWND edit)> body;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The test posts this message before it opens the entry, so it is the dialog's own message
    // loop that delivers it here.
    if (message != WM_USER + 7) return CFrameWnd::WindowProc(message, wParam, lParam);
    // The dialog's edit holds the mouse while the entry runs.
    CWnd* capture = CWnd::GetCapture();
    HWND edit = capture ? capture->m_hWnd : nullptr;
    // With no captured window both handles are null, and the body has to check for that.
    if (body) body(edit ? ::GetParent(edit) : nullptr, edit);
    return 0;
  }
};

// Over a plug-in frame the entry runs in a dialog on the field: Enter takes the text; Escape, a
// press outside the edit and the focus going elsewhere leave the value as it was.
TEST_F(Controls, TheEntryDialogOverAPlugInFrameTakesTheTextOnlyOnEnter) {
  auto* owner = new EntryOwner;  // deleted with its window
  ASSERT_TRUE(owner->Create(nullptr, "plug-in frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100)));
  auto* elsewhere = new CFrameWnd;
  ASSERT_TRUE(elsewhere->Create(nullptr, "elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 120, 200, 220)));
  // With an owner to answer, BeginEdit takes the dialog path and returns only when the dialog has
  // ended.
  parent->entryOwner = owner->m_hWnd;
  CNumDisplay d;
  MakeTranspose(d);
  d.SetNumValue(4, FALSE);
  enum End { kEnter, kEscape, kPressOutside, kFocusAway };
  const struct {
    End end;
    int value;
  } rows[] = {{kEnter, 9}, {kEscape, 4}, {kPressOutside, 4}, {kFocusAway, 4}};
  for (const auto& row : rows) {
    // Value and recorded notifications are reset, so each row counts only its own changes.
    d.SetNumValue(4, FALSE);
    parent->heard.clear();
    bool ran = false;
    // Runs inside the BeginEdit call below, so the locals it captures by reference are still
    // alive.
    owner->body = [&](HWND dialog, HWND edit) {
      ran = true;
      if (!dialog) {
        ADD_FAILURE() << "no entry dialog holds the mouse";
        return;
      }
      EXPECT_EQ(::GetDlgCtrlID(edit), zep::playdeck::IDC_ENTRY_EDIT);
      // On the field, showing its value all selected, with the arrow pointer.
      CRect field, shown;
      d.GetWindowRect(&field);
      ::GetWindowRect(dialog, &shown);
      EXPECT_EQ(shown, field) << row.end;
      char text[16] = {};
      ::GetWindowText(edit, text, sizeof text);
      EXPECT_STREQ(text, "4");
      // EM_GETSEL packs the start in the low word and the end in the high word; for the one
      // character "4" a full selection is 0 to 1.
      const DWORD sel = static_cast<DWORD>(::SendMessage(edit, EM_GETSEL, 0, 0));
      EXPECT_EQ(LOWORD(sel), 0);
      EXPECT_EQ(HIWORD(sel), 1);
      EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW)) << row.end;
      ::SetWindowText(edit, "9");
      switch (row.end) {
        case kEnter: ::SendMessage(dialog, WM_COMMAND, IDOK, 0); break;
        case kEscape: ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); break;
        // The point lies outside the edit, which would receive such a press because it holds the
        // mouse capture.
        case kPressOutside: ::SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, At(-5, -5)); break;
        case kFocusAway: ::SetFocus(elsewhere->m_hWnd); break;
      }
    };
    ::SetCursor(nullptr);
    // Posted and not sent: a sent message would run the body at once, before there is a dialog.
    owner->PostMessage(WM_USER + 7);
    EXPECT_TRUE(d.BeginEdit());
    // Without this, a body that was never called would skip all its checks, and the three
    // discarding rows would still find their value of 4.
    EXPECT_TRUE(ran) << row.end;
    EXPECT_FALSE(d.IsEditing()) << "no edit in place as well";
    EXPECT_EQ(d.GetValue(), row.value) << row.end;
    EXPECT_EQ(ChangesOf(2064), row.value == 9 ? 1u : 0u) << row.end;
  }
  elsewhere->DestroyWindow();
  owner->DestroyWindow();
}

TEST_F(Controls, ADisabledEntryOwnerGetsNoEntry) {
  auto* owner = new CFrameWnd;  // deleted with its window
  ASSERT_TRUE(owner->Create(nullptr, "plug-in frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100)));
  owner->EnableWindow(FALSE);
  parent->entryOwner = owner->m_hWnd;
  CNumDisplay d;
  MakeTranspose(d);
  // TRUE is returned though no entry starts. If a dialog did open, the test would hang, as nothing
  // here would end it.
  EXPECT_TRUE(d.BeginEdit());
  EXPECT_FALSE(d.IsEditing());
  EXPECT_EQ(ChangesOf(2064), 0u);
  owner->DestroyWindow();
}

TEST_F(Controls, TimeDisplaysStepThePressedSegment) {
  FakeHost host;
  CTimeDisplay d;
  MakeTime(d, host);
  const int at = static_cast<int>(host.TickOf(3, 2, 120));
  d.SetTimeValue(at, FALSE);
  d.UpdateWindow();
  d.Invalidate();
  // The text is read after a forced paint: Invalidate marks the whole field and UpdateWindow
  // paints it at once.
  d.UpdateWindow();
  // "0003 : 2 : 120" drawn right-aligned: the measure digits lie at the left end of the field.
  EXPECT_EQ(d.m_shown, CString("0003 : 2 : 120"));
  CRect client;
  d.GetClientRect(&client);
  // Segments count from the right: 0 is the ticks, 2 the measures. A measure step goes to the
  // start of the next measure, so 3:2:120 becomes 4:1:0, while a tick step changes the value by 1.
  struct Row {
    int x, segment, delta, value;
  } rows[] = {
      {1, 2, 1, static_cast<int>(host.TickOf(4, 1, 0))},
      {client.Width() - 1, 0, -1, at - 1},
  };
  for (const Row& r : rows) {
    d.SetTimeValue(at, FALSE);
    EXPECT_EQ(d.HitSegment(r.x), r.segment) << r.x;
    d.m_segment = d.HitSegment(r.x);
    d.Step(r.delta);
    EXPECT_EQ(d.GetValue(), r.value) << r.x;
  }
  // Time mode, one second down from 700 ms.
  d.SetTimeMode(1);
  d.SetTimeValue(700, FALSE);
  d.m_segment = 1;
  d.Step(-1);
  // In time mode the value is in milliseconds: 700 - 1000 is -300, which is held at the minimum of
  // 0.
  EXPECT_EQ(d.GetValue(), 0);
  // Measure mode and back goes through milliseconds.
  d.SetTimeMode(0);
  d.SetTimeValue(1000, FALSE);
  d.SetTimeMode(1);
  // The numbers fit 960 ticks to 500 ms: 1000 ticks are 520.8 ms, cut to 520, and 520 ms are 998.4
  // ticks, cut to 998. Switching the mode and back can therefore lose ticks.
  EXPECT_EQ(d.GetValue(), 520);
  d.SetTimeMode(0);
  EXPECT_EQ(d.GetValue(), 998);
}

TEST_F(Controls, KeyStepsFollowShiftAndCtrl) {
  FakeHost host;
  CTimeDisplay d;
  MakeTime(d, host);
  // Static because the lambda is passed as a plain function pointer and so cannot capture. The
  // value 0 stands for no key held.
  static int down = 0;
  zep::playdeck::SetModifierSource([](int vk) -> BOOL { return vk == down; });
  const int at = static_cast<int>(host.TickOf(3, 2, 120));
  // With no key a step moves by measures, with Shift by beats and with Ctrl by ticks. Going down
  // from 3:2:120 stops at the start of the current measure or beat first: 3:1:0, or 3:2:0 with
  // Shift.
  struct Row {
    int key, up, downTo;
  } rows[] = {
      {0, static_cast<int>(host.TickOf(4, 1, 0)), static_cast<int>(host.TickOf(3, 1, 0))},
      {VK_SHIFT, static_cast<int>(host.TickOf(3, 3, 0)), static_cast<int>(host.TickOf(3, 2, 0))},
      {VK_CONTROL, at + 1, at - 1},
  };
  for (const Row& r : rows) {
    down = r.key;
    d.SetTimeValue(at, FALSE);
    d.StepUpKey(FALSE);
    EXPECT_EQ(d.GetValue(), r.up) << r.key;
    d.SetTimeValue(at, FALSE);
    d.StepDownKey(FALSE);
    EXPECT_EQ(d.GetValue(), r.downTo) << r.key;
  }
  // FALSE keeps the key steps silent, so the parent hears of none of them.
  EXPECT_EQ(ChangesOf(2065), 0u);
}

TEST_F(Controls, NumberDisplaysShowAndTakeTheirTexts) {
  // The rows keep only a pointer into this string, so it must outlive them.
  static const std::string kNines(300, '9');
  CNumDisplay transpose;
  MakeTranspose(transpose);
  for (auto [value, text] : {std::pair{0, "+0"}, std::pair{12, "+12"}, std::pair{-3, "-3"}}) {
    transpose.SetNumValue(value, FALSE);
    transpose.Invalidate();
    transpose.UpdateWindow();
    EXPECT_EQ(transpose.m_shown, CString(text));
  }
  // In mode 1 the number ends at the first character that does not fit and is capped at 999999999.
  // In mode 0 the result is in hundredths, and the digits after the point count as a whole number,
  // not as a decimal fraction: "98.5" is 98 * 100 + 5 = 9805. That part is capped at 99, so
  // "98.123" gives 9899, and a second point ends it.
  struct Parse {
    int integerMode;
    const char* text;
    int value;
  } rows[] = {
      {1, "7", 7},          {1, "-12x", -12},       {1, "", 0},             {1, "99999999999999999999", 999999999},
      {0, "98.5", 9805},    {0, "98.50", 9850},     {0, "98.123", 9899},    {0, "098 . 05", 9805},
      {0, "120", 12000},    {0, "1.2.3", 102},      {0, kNines.c_str(), 2147483647},
  };
  CNumDisplay tempo;
  ASSERT_TRUE(tempo.Create(parent, CRect(10, 30, 63, 43), 2063, 0, 27391, &font, &font, 6091));
  for (const Parse& r : rows) {
    tempo.m_integerMode = r.integerMode;
    EXPECT_EQ(tempo.ParseText(r.text), r.value) << r.text;
  }
  // Typed texts of any length leave the value in its range.
  tempo.m_integerMode = 0;
  tempo.SetRange(400, 30000);
  tempo.ApplyText(std::string(300, '9').c_str());
  // Parsing caps the 300 digits at the largest int, and the range then brings that down to 30000.
  EXPECT_EQ(tempo.GetValue(), 30000);
  transpose.ApplyText("-999999999999999");
  EXPECT_EQ(transpose.GetValue(), -36);
}

TEST_F(Controls, ATempoReleaseDropsTheHundredthsWhenTheWholeUnitsWerePressed) {
  CNumDisplay tempo;
  ASSERT_TRUE(tempo.Create(parent, CRect(10, 10, 63, 23), 2063, 0, 27391, &font, &font, 6091));
  tempo.SetRange(400, 30000);
  tempo.SetNumValue(12050, FALSE);
  tempo.m_segment = 1;
  // A step of 0 in the whole units still cuts 12050 to 12000, and the parent is told.
  tempo.Step(0);
  EXPECT_EQ(tempo.GetValue(), 12000);
  EXPECT_EQ(ChangesOf(2063), 1u);
  tempo.SetNumValue(12050, FALSE);
  tempo.Step(1);
  // The hundredths go first and the step of 100 follows: 12050 becomes 12000, then 12100 going up
  // or 11900 going down.
  EXPECT_EQ(tempo.GetValue(), 12100);
  tempo.SetNumValue(12050, FALSE);
  tempo.Step(-1);
  EXPECT_EQ(tempo.GetValue(), 11900);
  // In segment 0 a step is one hundredth and nothing is cut.
  tempo.m_segment = 0;
  tempo.SetNumValue(12050, FALSE);
  tempo.Step(1);
  EXPECT_EQ(tempo.GetValue(), 12051);
}

}  // namespace
