// The conductor section module itself, registered by zepregsvr, in the framework's test editor
// inside the program's plug-in host on a real song: a marker's label in the marker lane starts
// where the note pane draws a note of the same time, at the first zoom and after a zoom out and
// a scroll to the right.
#include <set>
#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/hosted/HostedEditor.h"
#include "main/song/SongEvent.h"
#include "plugins/condtrack/CondTrackIds.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"

CWinApp theApp("ZepCondTrackHostedTest");

namespace zep::fwtest {
namespace {

constexpr uint32_t kNoteColour = 0xFF2040C0;

uint32_t At(const CWindowImage& image, int x, int y) { return image.Pixel(x, y) | 0xFF000000u; }

// The shown window among the frame's descendants with the control id and height of a lane.
HWND FindLane(HWND parent, int id, int height) {
  for (HWND w = ::GetWindow(parent, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    CRect r;
    ::GetWindowRect(w, &r);
    if (::IsWindowVisible(w) && ::GetDlgCtrlID(w) == id && r.Height() == height) return w;
    if (HWND found = FindLane(w, id, height)) return found;
  }
  return nullptr;
}

class HostedConductor : public HostedEditor {
 protected:
  void SetUp() override {
    HostedEditor::SetUp();
    if (HasFatalFailure()) return;
    // The real section in place of the test module's stand-in.
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kCondTrackSectionKey);
    ASSERT_EQ(std::system((BinDir() + "/zepregsvr -s " + BinDir() + "/CondTrack.so").c_str()), 0);
    // A marker on the conductor track where the third note starts.
    POSITION conductor = m_doc->Tracks().GetHeadPosition();
    POSITION block = m_doc->GetFirstBlockPosition(conductor);
    ASSERT_NE(block, nullptr);
    BYTE marker[] = {0x06, 'V', 'e', 'r', 's', 'e'};
    SongEventData d;
    InitSongEventData(&d);
    d.kind = EVK_META;
    d.time = kMarkerTime;
    d.size = sizeof marker;
    d.data = marker;
    ASSERT_TRUE(m_doc->BeginUndo("marker"));
    ASSERT_NE(m_doc->InsertEvent(conductor, block, &d, FALSE, 0), nullptr);
    m_doc->EndUndo(TRUE);
    m_doc->ClearUndoHistory();
  }
  static constexpr int kMarkerTime = 1920;
};

TEST_F(HostedConductor, AMarkersLabelStartsAtItsNotesXAfterZoomAndScroll) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620}));
  Settle();
  const EditorWindows w = Windows(frame);
  ASSERT_NE(w.notePane, nullptr);
  ::SendMessage(w.page, WM_COMMAND, 5000 + condtrack::kLaneMarker, 0);
  Deliver();
  Settle();
  const HWND lane = FindLane(frame, condtrack::kLaneMarker, 15);
  ASSERT_NE(lane, nullptr) << "no marker lane in the editor";
  const struct {
    const char* step;
    UINT zoomOut;
    int scrolls;
  } steps[] = {{"at 8 ticks a pixel", 0, 0}, {"zoomed out", 1, 0}, {"zoomed out and scrolled", 0, 1}};
  for (const auto& s : steps) {
    for (UINT i = 0; i < s.zoomOut; ++i) ::SendMessage(w.page, WM_COMMAND, kCmdZoomOut, 0);
    for (int i = 0; i < s.scrolls; ++i) ::SendMessage(w.view, WM_VIEW_SYNCSCROLL, 0, 2);
    Deliver();
    Settle();
    const CWindowImage image = AfxGrabWindow(frame);
    ASSERT_FALSE(image.IsNull()) << s.step;
    if (const char* dir = std::getenv("ZEP_SHOT_DIR"))
      image.SavePng(std::string(dir) + "/condtrack-hosted-" + std::to_string(&s - steps) + ".png");
    CRect outer, pane, row;
    ::GetWindowRect(frame, &outer);
    ::GetWindowRect(w.notePane, &pane);
    ::GetWindowRect(lane, &row);
    const double k = image.scale;
    // The note pane: the columns where the notes start (the third note's start is the marker's time).
    std::set<int> starts;
    for (int y = static_cast<int>((pane.top - outer.top) * k); y < (pane.bottom - outer.top) * k && y < image.height; ++y)
      for (int x = static_cast<int>((pane.left - outer.left) * k) + 1; x < (pane.right - outer.left) * k && x < image.width; ++x)
        if (At(image, x, y) == kNoteColour && At(image, x - 1, y) != kNoteColour) starts.insert(static_cast<int>(x / k));
    // The marker lane: the first white column of its label.
    int label = -1;
    for (int x = static_cast<int>((row.left - outer.left) * k); label < 0 && x < (row.right - outer.left) * k && x < image.width; ++x)
      for (int y = static_cast<int>((row.top - outer.top) * k) + 1; y < (row.bottom - outer.top) * k - 2 && y < image.height; ++y)
        if ((At(image, x, y) & 0xFFFFFF) == 0xFFFFFF) {
          label = static_cast<int>(x / k);
          break;
        }
    ASSERT_GE(label, 0) << s.step << ": no label in the marker lane";
    // The note at the marker's time starts just left of the label (a label starts one pixel
    // right of its time, its first letter's ink a pixel further); a lane shifted by two pixels
    // misses it.
    bool met = false;
    for (int start : starts) met = met || (label - start >= 1 && label - start <= 3);
    EXPECT_TRUE(met) << s.step << ": label at " << label << ", notes start at " << ::testing::PrintToString(starts);
  }
}

}  // namespace
}  // namespace zep::fwtest
