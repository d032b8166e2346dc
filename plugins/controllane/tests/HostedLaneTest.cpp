// The section module itself, registered by zepregsvr, under the framework's test editor inside
// the program's plug-in host on a real song: the velocity bars of the lane below the notes start
// and end where the note pane draws each note, at the first zoom and after a zoom out and a
// scroll to the right.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/hosted/HostedEditor.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"

CWinApp theApp("ZepControlLaneHostedTest");

namespace zep::fwtest {
namespace {

constexpr uint32_t kNoteColour = 0xFF2040C0;
constexpr uint32_t kBarColour = 0xFFFF6A00;

uint32_t At(const CWindowImage& image, int x, int y) { return image.Pixel(x, y) | 0xFF000000u; }

class HostedLane : public HostedEditor {
 protected:
  void SetUp() override {
    HostedEditor::SetUp();
    if (HasFatalFailure()) return;
    // The real section in place of the test module's stand-in.
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kControlSectionKey);
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/ControlLane.so").c_str()), 0);
  }

  // Where the notes of the frame's picture start and end (x of the first pixel past each), read
  // along the rows of the note pane; and the columns the velocity lane's bars stand in, read on
  // one row near the bottom of the section below the pane.
  struct Edges {
    std::set<int> notes, bars;
  };
  Edges Read(HWND frame, const EditorWindows& w) {
    Edges out;
    const CWindowImage image = AfxGrabWindow(frame);
    EXPECT_FALSE(image.IsNull());
    if (const char* dir = std::getenv("ZEP_SHOT_DIR"); dir && !image.IsNull())
      image.SavePng(std::string(dir) + "/controllane-hosted-" + std::to_string(++m_shots) + ".png");
    if (image.IsNull()) return out;
    CRect outer, pane;
    ::GetWindowRect(frame, &outer);
    ::GetWindowRect(w.notePane, &pane);
    const double s = image.scale;
    const int left = static_cast<int>((pane.left - outer.left) * s), right = static_cast<int>((pane.right - outer.left) * s);
    const int top = static_cast<int>((pane.top - outer.top) * s), bottom = static_cast<int>((pane.bottom - outer.top) * s);
    for (int y = top; y < bottom && y < image.height; ++y)
      for (int x = left; x < right && x < image.width; ++x) {
        const bool note = At(image, x, y) == kNoteColour;
        if (note && (x == left || At(image, x - 1, y) != kNoteColour)) out.notes.insert(static_cast<int>(x / s));
        if (note && (x + 1 == right || At(image, x + 1, y) != kNoteColour)) out.notes.insert(static_cast<int>((x + 1) / s));
      }
    int lowest = -1;
    for (int y = bottom; y < image.height; ++y)
      for (int x = left; x < right && x < image.width; ++x)
        if (At(image, x, y) == kBarColour) lowest = y;
    if (lowest < 0) return out;
    for (int x = left; x < right && x < image.width; ++x)
      if (At(image, x, lowest - 2) == kBarColour) out.bars.insert(static_cast<int>(x / s));
    return out;
  }
  int m_shots = 0;
};

TEST_F(HostedLane, VelocityBarsStandUnderTheirNotesAfterZoomAndScroll) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620}));
  Settle();
  const EditorWindows w = Windows(frame);
  ASSERT_NE(w.notePane, nullptr);
  const struct {
    const char* step;
    UINT zoomOut;
    int scrolls;  // steps of the editor's scroll unit to the right
    size_t edges;  // starts and ends right of the play line
  } steps[] = {{"at 8 ticks a pixel", 0, 0, 7}, {"zoomed out", 1, 0, 7}, {"zoomed out and scrolled", 0, 2, 6}};
  for (const auto& s : steps) {
    for (UINT i = 0; i < s.zoomOut; ++i) ::SendMessage(w.page, WM_COMMAND, kCmdZoomOut, 0);
    for (int i = 0; i < s.scrolls; ++i) ::SendMessage(w.view, WM_VIEW_SYNCSCROLL, 0, 2);
    Deliver();
    Settle();
    Edges e = Read(frame, w);
    // The play line at time 0 covers the pane's first two columns.
    CRect pane;
    ::GetWindowRect(w.notePane, &pane);
    CRect outer;
    ::GetWindowRect(frame, &outer);
    for (std::set<int>* edges : {&e.notes, &e.bars})
      for (auto i = edges->begin(); i != edges->end();) i = *i <= pane.left - outer.left + 2 ? edges->erase(i) : std::next(i);
    // Each note shown has a start and an end; the bars have a line at both.
    EXPECT_EQ(e.notes.size(), s.edges) << s.step;
    EXPECT_EQ(e.bars, e.notes) << s.step;
  }
}

}  // namespace
}  // namespace zep::fwtest
