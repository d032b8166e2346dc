// Message maps, command routing with update handlers, posting across threads, timers,
// pre-translation and modal-loop signals.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/ShellOpen.h"

namespace {

// Drives the UI library through real windows and checks what its handlers recorded: which message
// map entry ran, in what order and with what result. Small window, document, view and frame
// classes append to a log or counter, and each test sends or posts messages and then reads those
// records. Sent messages have run by the time the call returns; posted messages and timers need
// the loop to turn, which the tests do with PumpUntil or AfxPumpPending. The route list, the freed
// counter and the modal event list are globals, so a test clears them before it counts.
CWinApp theApp("ZepCoreTest");

// Runs the loop until pred holds or the time is up.
template <class P> bool PumpUntil(P pred, int ms = 2000) {
  // The steady clock keeps the deadline right even if the system time is changed during the wait.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the deadline and before any pumping, so one that already holds
  // returns true without dispatching a message.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Pumping happens on the calling thread, which must be the one that owns the windows under
    // test. The short sleep after it gives workers and timers time to run.
    AfxPumpPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The number is assigned at run time, so it cannot be a constant like WM_PING; the map needs
// ON_REGISTERED_MESSAGE for it.
const UINT kRegistered = RegisterWindowMessage("ZepCoreTest Registered");
constexpr UINT WM_PING = WM_USER + 5;

class BaseWnd : public CWnd {
 public:
  // Base and derived handlers write to this one list, so its order shows which map was asked
  // first.
  std::vector<std::string> log;
  int lastCx = -1, lastCy = -1;
  // Creating or resizing the window also lands in the log, so tests clear the log after creation.
  afx_msg void OnSize(UINT, int cx, int cy) { lastCx = cx; lastCy = cy; log.push_back("size"); }
  afx_msg LRESULT OnPing(WPARAM w, LPARAM l) { log.push_back("base-ping"); return static_cast<LRESULT>(w + l); }
  afx_msg void OnCmd() { log.push_back("cmd"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
  ON_WM_SIZE()
  ON_MESSAGE(WM_PING, &BaseWnd::OnPing)
  ON_COMMAND(100, &BaseWnd::OnCmd)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
 public:
  afx_msg LRESULT OnReg(WPARAM w, LPARAM) { log.push_back("reg"); return static_cast<LRESULT>(w * 2); }
  afx_msg void OnRange(UINT id) { log.push_back("range" + std::to_string(id)); }
  afx_msg BOOL OnEx(UINT) { log.push_back("ex-pass"); return FALSE; }  // leaves it to the base entry
  // The value stored through r becomes the result of the WM_NOTIFY send, which is how the sender
  // gets 42 back.
  afx_msg void OnNotifyClick(NMHDR* nm, LRESULT* r) { log.push_back("notify" + std::to_string(nm->idFrom)); *r = 42; }
  afx_msg void OnKeyDown(UINT c, UINT, UINT) { log.push_back("key" + std::to_string(c)); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
  ON_REGISTERED_MESSAGE(kRegistered, &DerivedWnd::OnReg)
  ON_COMMAND_RANGE(200, 210, &DerivedWnd::OnRange)
  ON_COMMAND_EX(100, &DerivedWnd::OnEx)
  ON_NOTIFY(NM_CLICK, 7, &DerivedWnd::OnNotifyClick)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(MessageMap, EntriesOfEveryKindAndTheBaseMap) {
  DerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr));
  EXPECT_EQ(w.lastCx, 100);  // WM_SIZE after creation, through the base map
  // Drops the "size" entry left by creation, so the list compared below holds just what the sends
  // add.
  w.log.clear();
  EXPECT_EQ(w.SendMessage(WM_PING, 3, 4), 7);
  EXPECT_EQ(w.SendMessage(kRegistered, 21, 0), 42);
  // The id is in the low word of wParam. 205 lies within 200 to 210, so the range handler runs and
  // receives the id itself.
  w.SendMessage(WM_COMMAND, 205, 0);
  w.SendMessage(WM_COMMAND, 211, 0);  // outside the range: nobody
  w.SendMessage(WM_COMMAND, 100, 0);  // the EX entry declines, the base entry runs
  NMHDR nm{nullptr, 7, NM_CLICK};
  EXPECT_EQ(w.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&nm)), 42);
  // Same notification code but control id 8, while the map entry is for id 7: no handler runs, the
  // result stays 0 and the log gets nothing.
  NMHDR other{nullptr, 8, NM_CLICK};
  EXPECT_EQ(w.SendMessage(WM_NOTIFY, 8, reinterpret_cast<LPARAM>(&other)), 0);
  // Eight sends give six entries, because command 211 and the notification from control 8 add
  // none. "ex-pass" directly before "cmd" shows the derived map being searched first and FALSE
  // letting the search go on to the base map.
  std::vector<std::string> want = {"base-ping", "reg", "range205", "ex-pass", "cmd", "notify7"};
  EXPECT_EQ(w.log, want);
  // Done after the log is compared, since the resize adds another "size". A popup style without a
  // border has a client area as large as the window, so the handler sees exactly 50 by 40.
  w.SetWindowPos(nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(w.lastCx, 50);
  EXPECT_EQ(w.lastCy, 40);
  w.DestroyWindow();
}

TEST(MessageMap, HandleMapFollowsTheWindowsLife) {
  // The C++ object and its window have separate lives: DestroyWindow below ends the window, and
  // the object stays valid until the delete at the end.
  auto* w = new CWnd;
  ASSERT_TRUE(w->CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND h = w->m_hWnd;
  EXPECT_EQ(CWnd::FromHandle(h), w);
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), w, 9));
  EXPECT_EQ(w->GetDlgItem(9), &child);
  EXPECT_EQ(child.GetParent(), w);
  // The handles are copied while the windows live, because destruction sets m_hWnd to null and the
  // checks afterwards need the old values.
  HWND hc = child.m_hWnd;
  w->DestroyWindow();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_FALSE(::IsWindow(hc));  // children go with their parent
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);
  // A newer window never gets an old handle.
  CWnd again;
  again.CreateEx(0, nullptr, "y", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  EXPECT_NE(again.m_hWnd, h);
  delete w;
}

// ---- command routing ----

enum : UINT { ID_VIEWCMD = 300, ID_DOCCMD, ID_FRAMECMD, ID_DISABLED, ID_NOHANDLER, ID_SHARED };
std::vector<std::string> g_route;

// The document has a command handler for ID_DISABLED as well as an update handler that disables
// it. If the command were carried out despite being disabled, "doc" would appear in the route.
class RouteDoc : public CDocument {
  DECLARE_DYNCREATE(RouteDoc)
 public:
  afx_msg void OnDoc() { g_route.push_back("doc"); }
  afx_msg void OnShared() { g_route.push_back("doc-shared"); }
  afx_msg void OnUpdateDoc(CCmdUI* ui) { ui->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteDoc, CDocument)
BEGIN_MESSAGE_MAP(RouteDoc, CDocument)
  ON_COMMAND(ID_DOCCMD, &RouteDoc::OnDoc)
  ON_COMMAND(ID_SHARED, &RouteDoc::OnShared)
  ON_COMMAND(ID_DISABLED, &RouteDoc::OnDoc)
  ON_UPDATE_COMMAND_UI(ID_DISABLED, &RouteDoc::OnUpdateDoc)
END_MESSAGE_MAP()

class RouteView : public CView {
  // The frame is given just the runtime class of the view and builds the object from it, which
  // needs dynamic creation.
  DECLARE_DYNCREATE(RouteView)
 public:
  void OnDraw(CDC*) override {}
  afx_msg void OnView() { g_route.push_back("view"); }
  afx_msg void OnShared() { g_route.push_back("view-shared"); }
  // Sets a check and a text but says nothing about enabling, which leaves that decision to
  // DoUpdate.
  afx_msg void OnUpdateView(CCmdUI* ui) { ui->SetCheck(1); ui->SetText("Checked"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteView, CView)
BEGIN_MESSAGE_MAP(RouteView, CView)
  ON_COMMAND(ID_VIEWCMD, &RouteView::OnView)
  ON_COMMAND(ID_SHARED, &RouteView::OnShared)
  ON_UPDATE_COMMAND_UI(ID_VIEWCMD, &RouteView::OnUpdateView)
END_MESSAGE_MAP()

class RouteFrame : public CFrameWnd {
  DECLARE_DYNCREATE(RouteFrame)
 public:
  afx_msg void OnFrame() { g_route.push_back("frame"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(RouteFrame, CFrameWnd)
  ON_COMMAND(ID_FRAMECMD, &RouteFrame::OnFrame)
END_MESSAGE_MAP()

class RouteApp : public CCmdTarget {};

// Records what an update handler set.
struct RecordingCmdUI : CCmdUI {
  // -1 means the setter was never called, which tells an untouched state from one explicitly set
  // to 0.
  int enabled = -1, checked = -1;
  std::string text;
  // The flag tells DoUpdate that the handler has decided. Without it, DoUpdate would apply its own
  // default and enable ID_DISABLED, since that id does have a command handler.
  void Enable(BOOL on) override { enabled = on ? 1 : 0; m_bEnableChanged = TRUE; }
  void SetCheck(int c) override { checked = c; }
  void SetText(LPCTSTR t) override { text = t; }
};

TEST(CommandRouting, ViewThenDocumentThenFrameAndUpdates) {
  auto* doc = new RouteDoc;
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(RouteView);
  ctx.m_pCurrentDoc = doc;
  // Allocated with new and not deleted here: as in MFC, a frame window deletes its object once its
  // window is destroyed, so a frame on the stack would be wrong.
  auto* frame = new RouteFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Route", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, nullptr, 0, &ctx));
  // Makes the new view the active one, and commands reach the view and its document through the
  // frame's active view. FALSE leaves the frame's visibility alone.
  frame->InitialUpdateFrame(doc, FALSE);
  ASSERT_NE(frame->GetActiveView(), nullptr);
  EXPECT_EQ(frame->GetActiveDocument(), doc);

  struct Case { UINT id; const char* who; };
  // ID_SHARED has a handler in both the view and the document. One entry, "view-shared", proves
  // that the view comes first and that the search stops at the first handler.
  const Case cases[] = {{ID_VIEWCMD, "view"}, {ID_DOCCMD, "doc"}, {ID_FRAMECMD, "frame"}, {ID_SHARED, "view-shared"}};
  for (const Case& c : cases) {
    g_route.clear();
    frame->SendMessage(WM_COMMAND, c.id, 0);
    ASSERT_EQ(g_route.size(), 1u) << c.id;
    EXPECT_EQ(g_route[0], c.who);
  }

  // Update handlers: the view checks and relabels; the document disables; no handler at all
  // disables when asked to; a command handler without an update handler enables.
  RecordingCmdUI v, d, none, plain;
  v.m_nID = ID_VIEWCMD;
  // TRUE asks DoUpdate to disable the item if no command handler is found. The view has one for
  // this id and its update handler left enabling open, so enabled ends as 1.
  v.DoUpdate(frame, TRUE);
  EXPECT_EQ(v.checked, 1);
  EXPECT_EQ(v.text, "Checked");
  EXPECT_EQ(v.enabled, 1);
  d.m_nID = ID_DISABLED;
  d.DoUpdate(frame, TRUE);
  EXPECT_EQ(d.enabled, 0);
  none.m_nID = ID_NOHANDLER;
  none.DoUpdate(frame, TRUE);
  EXPECT_EQ(none.enabled, 0);
  plain.m_nID = ID_FRAMECMD;
  plain.DoUpdate(frame, TRUE);
  EXPECT_EQ(plain.enabled, 1);

  // A disabled command is not carried out when it comes from a menu or accelerator.
  g_route.clear();
  // An lParam of 0 marks the command as coming from a menu or accelerator rather than from a
  // control.
  frame->SendMessage(WM_COMMAND, ID_DISABLED, 0);
  EXPECT_TRUE(g_route.empty());
  frame->DestroyWindow();
}

// A popup's update handlers that set a state and then a new text: the text must not undo the state.
class RelabelFrame : public CFrameWnd {
 public:
  // Gives ids 301 to 304 a command handler, so that an item is not greyed merely for lack of one.
  afx_msg void OnAny(UINT) {}
  afx_msg void OnUpdateGrey(CCmdUI* ui) { ui->Enable(FALSE); ui->SetText("Undo Nothing"); }
  afx_msg void OnUpdateCheck(CCmdUI* ui) { ui->SetCheck(1); ui->SetText("Checked Now"); }
  afx_msg void OnUpdateRadio(CCmdUI* ui) { ui->Enable(FALSE); ui->SetRadio(TRUE); ui->SetText("Both"); }
  afx_msg void OnUpdatePlain(CCmdUI* ui) { ui->SetText("Enabled Text"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RelabelFrame, CFrameWnd)
  ON_COMMAND_RANGE(301, 304, &RelabelFrame::OnAny)
  ON_UPDATE_COMMAND_UI(301, &RelabelFrame::OnUpdateGrey)
  ON_UPDATE_COMMAND_UI(302, &RelabelFrame::OnUpdateCheck)
  ON_UPDATE_COMMAND_UI(303, &RelabelFrame::OnUpdateRadio)
  ON_UPDATE_COMMAND_UI(304, &RelabelFrame::OnUpdatePlain)
END_MESSAGE_MAP()

TEST(CommandRouting, ANewMenuTextKeepsTheStateTheUpdateSet) {
  auto* frame = new RelabelFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Relabel", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  // Each item starts in the opposite state of what its handler sets.
  popup.AppendMenu(MF_STRING, 301, "&Undo");
  popup.AppendMenu(MF_STRING, 302, "&Check");
  popup.AppendMenu(MF_STRING, 303, "&Radio");
  // The handler for 304 sets only the text. The grey state must go, because a command handler
  // exists, while the check must stay, because nothing touched it.
  popup.AppendMenu(MF_STRING | MF_GRAYED | MF_CHECKED, 304, "&Plain");
  // This is the message a frame gets just before a popup opens, and it makes the frame run the
  // update handlers for the items. The menu need not be shown or attached to a window.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), 0);

  struct Case { UINT id; const char* text; bool grey, checked; };
  const Case cases[] = {{301, "Undo Nothing", true, false},
                        {302, "Checked Now", false, true},
                        {303, "Both", true, true},
                        {304, "Enabled Text", false, true}};  // no handler touched its check
  for (const Case& c : cases) {
    CString text;
    popup.GetMenuString(c.id, text, MF_BYCOMMAND);
    // The state is a set of bits, and grey and checked can both be set, as for 303, so each bit is
    // tested on its own.
    const UINT state = popup.GetMenuState(c.id, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), c.text) << c.id;
    EXPECT_EQ((state & MF_GRAYED) != 0, c.grey) << c.id;
    EXPECT_EQ((state & MF_CHECKED) != 0, c.checked) << c.id;
  }
  popup.DestroyMenu();
  frame->DestroyWindow();
}

// ---- posting across threads ----

class Sink : public CWnd {
 public:
  std::vector<int> got;
  // lParam carries a heap int that the poster gave up on a successful post; the handler owns it
  // and must delete it exactly once.
  afx_msg LRESULT OnData(WPARAM, LPARAM l) {
    int* p = reinterpret_cast<int*>(l);
    got.push_back(*p);
    delete p;
    return 0;
  }
  // A missing id starts at 0 in the map, so the first tick of a timer makes its count 1.
  afx_msg void OnTimer(UINT_PTR id) { ++ticks[id]; }
  std::map<UINT_PTR, int> ticks;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Sink, CWnd)
  ON_MESSAGE(WM_USER + 105, &Sink::OnData)
  ON_WM_TIMER()
END_MESSAGE_MAP()

std::atomic<int> g_freed{0};
// Takes the place of OnData's delete for messages that can no longer be delivered, and counts them
// so the test can tell that no payload was lost.
void FreeIntPayload(WPARAM, LPARAM l) {
  delete reinterpret_cast<int*>(l);
  ++g_freed;
}

TEST(Posting, WorkerThreadsPostInOrderAndSendWaits) {
  Sink s;
  ASSERT_TRUE(s.CreateEx(0, nullptr, "sink", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND h = s.m_hWnd;
  constexpr int kCount = 2000;
  std::thread worker([h]() {
    for (int i = 0; i < kCount; ++i) ::PostMessage(h, WM_USER + 105, 0, reinterpret_cast<LPARAM>(new int(i)));
  });
  // The worker is joined before any pumping, so all 2000 messages must wait in the queue together.
  // Each payload is its own index, which makes lost, doubled or reordered messages show up in the
  // loop below.
  worker.join();
  ASSERT_TRUE(PumpUntil([&]() { return s.got.size() == static_cast<size_t>(kCount); }));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(s.got[static_cast<size_t>(i)], i);

  // SendMessage from a worker runs on this thread and returns the result.
  std::atomic<LRESULT> result{-1};
  std::thread sender([&]() {
    result = ::SendMessage(h, WM_GETTEXTLENGTH, 0, 0);
  });
  // This thread has to pump while the sender waits for its answer; joining first would leave both
  // threads waiting on each other. -1 can serve as "no answer yet" because a text length is not
  // negative, and "sink" gives 4.
  ASSERT_TRUE(PumpUntil([&]() { return result != -1; }));
  sender.join();
  EXPECT_EQ(result, 4);
  s.DestroyWindow();
}

TEST(Posting, MessagesToAGoneWindowAreDroppedAndTheirPayloadFreed) {
  // The free function is registered for the message number, not for one window, so the test takes
  // it out again at its end.
  AfxSetPostedPayloadFree(WM_USER + 105, &FreeIntPayload);
  g_freed = 0;
  auto* s = new Sink;
  ASSERT_TRUE(s->CreateEx(0, nullptr, "sink", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND h = s->m_hWnd;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(::PostMessage(h, WM_USER + 105, 0, reinterpret_cast<LPARAM>(new int(i))));
  // Destroyed before the queue is pumped, so the five messages are still undelivered. OnData must
  // not see them, and each payload must go through FreeIntPayload instead.
  s->DestroyWindow();
  AfxPumpPending();
  EXPECT_TRUE(s->got.empty());
  EXPECT_EQ(g_freed, 5);
  // After the window is gone, posting fails and the sender keeps its payload.
  int keep = 9;
  // The payload is a local variable here, so a failed post must not try to free it.
  EXPECT_FALSE(::PostMessage(h, WM_USER + 105, 0, reinterpret_cast<LPARAM>(&keep)));
  delete s;
  AfxSetPostedPayloadFree(WM_USER + 105, nullptr);
}

TEST(Timers, TickAndStopWhenKilled) {
  Sink s;
  ASSERT_TRUE(s.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(s.SetTimer(1, 5), 1u);
  EXPECT_EQ(s.SetTimer(2, 5), 2u);
  ASSERT_TRUE(PumpUntil([&]() { return s.ticks[1] >= 3 && s.ticks[2] >= 3; }));
  EXPECT_TRUE(s.KillTimer(1));
  // The second call fails because the timer is already gone, so the result tells whether there was
  // something to stop.
  EXPECT_FALSE(s.KillTimer(1));
  int before = s.ticks[1];
  // Timer 2 serves as the clock for the silence of timer 1: with before at 3, the wait lasts until
  // timer 2 has counted 8 ticks.
  ASSERT_TRUE(PumpUntil([&]() { return s.ticks[2] >= before + 5; }));
  EXPECT_EQ(s.ticks[1], before);
  s.DestroyWindow();
  EXPECT_FALSE(::KillTimer(s.m_hWnd, 2));  // timers die with their window
}

// ---- pre-translation ----

class Eater : public CWnd {
 public:
  int seen = 0;
  // TRUE means the message is used up and must not be dispatched to its window; FALSE lets it go
  // on.
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == VK_F5) { ++seen; return TRUE; }
    return FALSE;
  }
};

TEST(PreTranslate, ParentsSeeKeyMessagesBeforeTheWindow) {
  Eater parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  DerivedWnd child;
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 1));
  child.log.clear();
  // Posted rather than sent, because pre-translation is a step of the message loop and a sent
  // message goes straight to the window procedure.
  child.PostMessage(WM_KEYDOWN, VK_F5, 1);
  child.PostMessage(WM_KEYDOWN, VK_F6, 1);
  AfxPumpPending();
  // Both keys were addressed to the child, yet the parent was asked first. It consumed F5, so the
  // child's log holds F6 alone.
  EXPECT_EQ(parent.seen, 1);
  ASSERT_EQ(child.log.size(), 1u);
  EXPECT_EQ(child.log[0], "key" + std::to_string(VK_F6));
  parent.DestroyWindow();
}

// ---- modal loops ----

std::vector<std::pair<HWND, BOOL>> g_modal;
void OnModal(void*, HWND h, BOOL begin) { g_modal.push_back({h, begin}); }

class Ender : public CWnd {
 public:
  afx_msg LRESULT OnEnd(WPARAM w, LPARAM) {
    // The handler runs inside the modal loop, so its own window must be the active modal one at
    // this moment.
    EXPECT_EQ(AfxGetActiveModal(), m_hWnd);
    EndModalLoop(static_cast<int>(w));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Ender, CWnd)
  ON_MESSAGE(WM_USER + 1, &Ender::OnEnd)
END_MESSAGE_MAP()

TEST(ModalLoop, RaisesBeginAndEndAroundTheLoop) {
  AfxAddModalListener(&OnModal, nullptr);
  g_modal.clear();
  Ender e;
  ASSERT_TRUE(e.CreateEx(0, nullptr, "m", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // Posted before the loop starts, so it is waiting when RunModalLoop begins; a send would run the
  // handler before there was a loop to end. 17 travels as wParam into EndModalLoop and comes back
  // as the result of RunModalLoop.
  e.PostMessage(WM_USER + 1, 17, 0);
  EXPECT_EQ(e.RunModalLoop(), 17);
  ASSERT_EQ(g_modal.size(), 2u);
  EXPECT_EQ(g_modal[0], std::make_pair(e.m_hWnd, TRUE));
  EXPECT_EQ(g_modal[1], std::make_pair(e.m_hWnd, FALSE));
  EXPECT_EQ(AfxGetActiveModal(), nullptr);
  // Removed with the same function and context pair it was added with; left in place, it would go
  // on recording later modal loops.
  AfxRemoveModalListener(&OnModal, nullptr);
  e.DestroyWindow();
}

}  // namespace

// Null and the special insert-after objects are legal z-order arguments.
TEST(WindowPos, InsertAfterNullAndSpecialValues) {
  EXPECT_EQ(CWnd::wndTop.m_hWnd, HWND_TOP);
  EXPECT_EQ(CWnd::wndBottom.m_hWnd, HWND_BOTTOM);
  EXPECT_EQ(CWnd::wndTopMost.m_hWnd, HWND_TOPMOST);
  EXPECT_EQ(CWnd::wndNoTopMost.m_hWnd, HWND_NOTOPMOST);
  // The special values are markers for a z-order position, not windows, so looking them up must
  // not yield a CWnd.
  EXPECT_EQ(CWnd::FromHandle(HWND_BOTTOM), nullptr);
  EXPECT_EQ(CWnd::FromHandle(HWND_TOPMOST), nullptr);
  CWnd top, a, b;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "z", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr));
  ASSERT_TRUE(a.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
  ASSERT_TRUE(b.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 2));
  struct Case { const CWnd* after; int x; };
  // Each row moves to a different x, so a call that was refused would leave the previous position
  // and fail the check. The last row even names the window itself as the one to go after.
  const Case cases[] = {{nullptr, 1}, {&CWnd::wndTop, 2}, {&CWnd::wndBottom, 3},
                        {&CWnd::wndTopMost, 4}, {&CWnd::wndNoTopMost, 5}, {&b, 6}, {&a, 7}};
  for (const Case& c : cases) {
    // SWP_NOZORDER is left out on purpose, as with it the insert-after argument would be ignored.
    EXPECT_TRUE(a.SetWindowPos(c.after, c.x, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE));
    CRect rc;
    a.GetWindowRect(&rc);
    // GetWindowRect answers in screen coordinates, while a child is placed in its parent's client
    // coordinates.
    top.ScreenToClient(&rc);
    EXPECT_EQ(rc.left, c.x);
  }
  top.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(::GetWindowLong(top.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  top.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(::GetWindowLong(top.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  top.DestroyWindow();
}

TEST(WindowStyle, AChildKeepsItsOwnVisibilityWhileItsParentIsHidden) {
  CWnd top, shown, hidden;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "v", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr));
  ASSERT_TRUE(shown.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
  ASSERT_TRUE(hidden.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &top, 2));
  const struct {
    // The steps build on each other: each row starts from the state the row before it left, so
    // their order matters. shownStyle is the child's own WS_VISIBLE bit, while shownVisible also
    // needs the parent to be visible. In the last row the two differ, true and false.
    const char* when;
    std::function<void()> step;
    bool topVisible, shownStyle, shownVisible;
  } rows[] = {
      {"shown", [] {}, true, true, true},
      {"parent hidden", [&] { top.ShowWindow(SW_HIDE); }, false, true, false},
      {"parent shown again", [&] { top.ShowWindow(SW_SHOW); }, true, true, true},
      {"child hidden", [&] { shown.ShowWindow(SW_HIDE); }, true, false, false},
      {"child hidden, parent hidden", [&] { top.ShowWindow(SW_HIDE); }, false, false, false},
      {"child shown while the parent is hidden", [&] { shown.ShowWindow(SW_SHOW); }, false, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.when);
    r.step();
    EXPECT_EQ((top.GetStyle() & WS_VISIBLE) != 0, r.topVisible);
    EXPECT_EQ((shown.GetStyle() & WS_VISIBLE) != 0, r.shownStyle);
    EXPECT_EQ(::IsWindowVisible(shown.m_hWnd) != FALSE, r.shownVisible);
    // Showing the parent must not pass visibility on to a child that was created without it.
    EXPECT_EQ(hidden.GetStyle() & WS_VISIBLE, 0u);
  }
  top.DestroyWindow();
}

// A program started for the user begins with no signal blocked, though the program that starts
// it blocks the signals it reads itself: the started one still ends on SIGTERM.
TEST(StartProgram, TheStartedProgramBlocksNoSignal) {
  sigset_t end, before;
  sigemptyset(&end);
  sigaddset(&end, SIGTERM);
  sigaddset(&end, SIGINT);
  // The old mask is kept in before, because the block applies to the whole test thread and would
  // otherwise carry over into later tests.
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &end, &before), 0);
  const char* tmp = std::getenv("TEST_TMPDIR");
  const std::string out = std::string(tmp && *tmp ? tmp : "/tmp") + "/sigmask_" + std::to_string(getpid()) + ".txt";
  // A file left by an earlier run with the same process id would otherwise be read as this run's
  // answer.
  std::remove(out.c_str());
  // The shell writes to a .part file and then renames it, so the final name appears with its
  // content complete and the polling loop cannot read half a line.
  ASSERT_TRUE(AfxStartProgram("/bin/sh", ("-c \"grep SigBlk /proc/self/status > " + out + ".part && mv " + out + ".part " + out + "\"").c_str()));
  std::string line;
  // Polls up to 500 times with 10 ms between tries, about 5 seconds, and opens the file anew each
  // time because it may not exist yet.
  for (int i = 0; i < 500 && line.empty(); ++i) {
    std::ifstream in(out);
    std::getline(in, line);
    if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Put back before the assertion on the line, which can leave the test early.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  std::remove(out.c_str());
  ASSERT_FALSE(line.empty()) << "the program did not run";
  std::istringstream fields(line);
  std::string name, mask;
  fields >> name >> mask;
  // The mask is printed in hexadecimal with signal n at bit n - 1. An inherited block of SIGINT
  // (2) and SIGTERM (15) would read ...4002, while an empty mask is all zeros.
  EXPECT_EQ(mask.find_first_not_of('0'), std::string::npos) << line;
}
