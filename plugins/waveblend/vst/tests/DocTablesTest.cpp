// The document's tables: the editor windows shown, hidden and closed by the kind of effect they
// edit, and the VST objects found by the id the host gave them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/vst/DocTables.h"

using namespace zep::mixer;

namespace {

// A window that counts the close requests it is sent and stays open.
class CountingWnd final : public CWnd {
 public:
  BOOL Open() { return CreateEx(0, nullptr, "editor", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr); }
  int closes = 0;

 protected:
  afx_msg void OnClose() { ++closes; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingWnd, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

struct Editors {
  Editors() {
    for (uint16_t flags : {kDmoEditor, kVstEffectEditor, kInstrumentEditor}) {
      auto w = std::make_unique<CountingWnd>();
      EXPECT_TRUE(w->Open());
      list.Add(w->GetSafeHwnd(), flags);
      windows.push_back(std::move(w));
    }
  }
  std::vector<bool> Visible() const {
    std::vector<bool> out;
    for (const auto& w : windows) out.push_back(::IsWindowVisible(w->GetSafeHwnd()) != FALSE);
    return out;
  }
  CEditorWindowList list;
  std::vector<std::unique_ptr<CountingWnd>> windows;  // DMO, VST effect, instrument
};

}  // namespace

// The insert effects' editors (DMO and VST effect) follow the page's calls, the instrument's the
// document's; a command other than hide, show normal and show changes nothing.
TEST(EditorWindowList, ShowsHidesAndClosesByTheKindOfEffect) {
  Editors e;
  const std::vector<bool> none{false, false, false};
  ASSERT_EQ(e.Visible(), none);
  e.list.ShowPageWindows(SW_SHOW);
  EXPECT_EQ(e.Visible(), (std::vector<bool>{true, true, false}));
  e.list.ShowDocumentWindows(SW_SHOWNORMAL);
  EXPECT_EQ(e.Visible(), (std::vector<bool>{true, true, true}));
  for (int ignored : {SW_MINIMIZE, SW_MAXIMIZE, 99}) {
    e.list.ShowPageWindows(ignored);
    e.list.ShowDocumentWindows(ignored);
    EXPECT_EQ(e.Visible(), (std::vector<bool>{true, true, true})) << ignored;
  }
  e.list.ShowDocumentWindows(SW_HIDE);
  EXPECT_EQ(e.Visible(), (std::vector<bool>{true, true, false}));
  e.list.ShowPageWindows(SW_HIDE);
  EXPECT_EQ(e.Visible(), none);

  // Closing asks the insert effects' editors only; a removed window is left alone.
  e.list.Remove(e.windows[1]->GetSafeHwnd());
  e.list.Add(nullptr, kDmoEditor);
  e.list.ClosePageWindows();
  AfxPumpPending();
  EXPECT_EQ(e.windows[0]->closes, 1);
  EXPECT_EQ(e.windows[1]->closes, 0);
  EXPECT_EQ(e.windows[2]->closes, 0);

  // A window destroyed by itself is passed over; the document's end destroys the rest.
  e.windows[0]->DestroyWindow();
  e.list.ShowPageWindows(SW_SHOW);
  e.list.DestroyAll();
  EXPECT_FALSE(::IsWindow(e.windows[2]->GetSafeHwnd()));
  EXPECT_TRUE(::IsWindow(e.windows[1]->GetSafeHwnd())) << "it had left the list";
  e.windows[1]->DestroyWindow();
}

namespace {

struct Plugin {
  int latency = 0;
  int events = 0;
  int GetLatency() const { return latency; }
  HRESULT ProcessHostEvents(int* block, bool) {
    events += *block;
    return latency;
  }
};

}  // namespace

TEST(VstInstanceMap, FindsTheDelayByTheHostsIdAndHandsEveryObjectTheSongsEvents) {
  CVstInstanceMap<Plugin> map;
  Plugin a{64}, b{128};
  map.Register(&a, 7, 2);
  map.Register(&b, 9, 4);
  struct Case {
    int32_t id;
    int found, delay;
  };
  for (const Case& c : {Case{7, 1, 64}, Case{9, 1, 128}, Case{8, 0, 0}}) {
    int out = -1;
    EXPECT_EQ(map.FindById(c.id, &out), c.found) << c.id;
    EXPECT_EQ(out, c.delay) << c.id;
  }
  EXPECT_EQ(map.FindById(7, nullptr), 0);
  // Registered again, an object takes its new id.
  map.Register(&a, 11, 2);
  int out = -1;
  map.FindById(7, &out);
  EXPECT_EQ(out, 0);
  map.FindById(11, &out);
  EXPECT_EQ(out, 64);

  int block = 3;
  map.Broadcast(&block, false);
  EXPECT_EQ(a.events, 3);
  EXPECT_EQ(b.events, 3);
  // Emptied, the map takes new registrations.
  map.Unregister(&a);
  map.Unregister(&b);
  EXPECT_EQ(map.Broadcast(&block, false), S_OK);
  EXPECT_EQ(a.events, 3);
  map.Register(&b, 9, 4);
  map.FindById(9, &out);
  EXPECT_EQ(out, 128);
}

// Objects registered and removed over and over while blocks run: an object that stays takes
// every block's events, one that comes and goes takes them only while it is in the table (a
// removal returns once no block uses the list it was in), and the sanitizers see no use of a
// list that was freed.
TEST(VstInstanceMap, RegistrationsRacingBlocksReachOnlyTheObjectsInTheTable) {
  CVstInstanceMap<Plugin> map;
  Plugin stays{1}, comes{2};
  map.Register(&stays, 7, 2);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread changes([&] {
    for (int round = 0; round < 2000; ++round) {
      map.Register(&comes, 9, 4);
      int delay = 0;
      if (map.FindById(9, &delay) != 1 || delay != 2) ++wrong;
      map.Unregister(&comes);
      // Removed: no block hands it events any more.
      const int seen = comes.events;
      if (map.FindById(9, &delay) != 0) ++wrong;
      std::this_thread::yield();
      if (comes.events != seen) ++wrong;
    }
    stop = true;
  });
  int blocks = 0;
  while (!stop) {
    int events = 1;
    map.Broadcast(&events, true);
    ++blocks;
  }
  changes.join();
  EXPECT_EQ(stays.events, blocks);
  EXPECT_EQ(wrong, 0);
}
