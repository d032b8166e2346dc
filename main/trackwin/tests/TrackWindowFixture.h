// A song frame with the track window over a fixture song: three MIDI tracks (notes, a
// controller curve, a link block), a folder of two tracks and an audio track on a generated
// one-minute wave; helpers to press and drag the mouse on the block area and to paint it.
#pragma once


#include "main/files/tests/SongBuilder.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/trackwin/BlkDoc.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "main/trackwin/tests/WaveFixture.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/win32/CodePage.h"

namespace zep::trackwin::test {

inline constexpr COLORREF kPianoColour = RGB(200, 60, 60), kBassColour = RGB(60, 120, 200),
                          kAudioColour = RGB(90, 160, 90), kSelected = 0xD5FF00;

// Puts the cursor where a posted message says when the message comes up.
class CCursorSteps : public CWnd {
 public:
  static constexpr UINT kStep = WM_APP + 77;
  LRESULT WindowProc(UINT message, WPARAM x, LPARAM y) override {
    if (message != kStep) return CWnd::WindowProc(message, x, y);
    ::SetCursorPos(static_cast<int>(x), static_cast<int>(y));
    return 0;
  }
};

class TrackWindowTest : public zep::shell::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(cursorSteps.CreateEx(0, nullptr, "cursor steps", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    frame = NewSong();
    ASSERT_NE(frame, nullptr);
    frame->SetWindowPos(nullptr, 0, 0, 1280, 720, SWP_NOZORDER);
    frame->RecalcLayout();
    song = frame->GetSong();
    params = dynamic_cast<CTrkParamView*>(frame->Splitter().GetPane(0, 0));
    view = dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1));
    ASSERT_NE(params, nullptr);
    ASSERT_NE(view, nullptr);
    roll = view->GetRoll();
    ASSERT_NE(roll, nullptr);
    wave = Path("take one.wav");
    ASSERT_TRUE(WriteTestWave(wave, 2, 44100, 2646000, 6000, true));
    BuildFixture();
  }

  static songtest::Ev Control(int time, DWORD ch, BYTE cc, BYTE value) {
    return songtest::Plain(time, EVK_CONTROL, ch, cc, value);
  }
  songtest::Ev AudioEvent() {
    wide = zep::ToUtf16(wave);
    AudioBlockData ab;
    ab.path = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(wide.c_str()));
    ab.regionStart = 0;
    ab.regionEnd = 600000000;  // one minute
    std::vector<BYTE> raw(sizeof ab);
    std::memcpy(raw.data(), &ab, sizeof ab);
    return songtest::Data(0, EVK_AUDIO, raw);
  }

  void BuildFixture() {
    using namespace songtest;
    auto piano = Track(0, {Block(0, 7680, {Note(0, 0, 60, 100, 960), Note(1920, 0, 64, 100, 960), Note(3840, 0, 67, 100, 1920),
                                           Control(0, 0, 7, 100)}),
                           Block(7680, 15360, {})});
    piano.data.name = "Piano";
    piano.blocks[0].data.name = "Intro";
    piano.blocks[0].data.colour = kPianoColour;
    piano.blocks[1].data.type = BLOCK_LINK;
    piano.blocks[1].data.name = "Intro again";
    piano.blocks[1].data.linkTrack = reinterpret_cast<POSITION>(1);
    piano.blocks[1].data.linkBlock = reinterpret_cast<POSITION>(0);
    auto bass = Track(1, {Block(3840, 11520, {Note(0, 1, 36, 100, 1920), Note(3840, 1, 43, 100, 1920)})});
    bass.data.name = "Bass";
    bass.blocks[0].data.name = "Bass line";
    bass.blocks[0].data.colour = kBassColour;
    std::vector<Ev> ramp;
    for (int i = 0; i < 16; ++i) ramp.push_back(Control(i * 480, 2, 1, static_cast<BYTE>(i * 8)));
    auto lead = Track(2, {Block(0, 7680, ramp)});
    lead.data.name = "Lead";
    lead.data.paramKinds = 0x100;
    lead.data.paramController = 1;
    lead.blocks[0].data.name = "Swell";
    auto pad = Track(3, {Block(0, 15360, {Note(0, 3, 72, 80, 15360)})});
    pad.data.name = "Pad";
    pad.data.folder = 1;
    auto choir = Track(4, {Block(7680, 15360, {Note(0, 4, 76, 80, 7680)})});
    choir.data.name = "Choir";
    choir.data.folder = 1;
    auto audio = Track(0, {Block(0, 115200, {AudioEvent()})}, TRACK_AUDIO);
    audio.data.name = "Audio";
    audio.data.paramKinds = 0x200000;
    audio.blocks[0].data.name = "take one";
    audio.blocks[0].data.colour = kAudioColour;
    ASSERT_TRUE(Build(*song, {Conductor(), piano, bass, lead, pad, choir, audio}));
    song->ClearUndoHistory();
    song->SetCurrentTrack(TrackAt(1));
    params->RebuildRows();
    roll->RebuildAll();
    AfxPumpPending();
  }

  void TearDown() override {
    cursorSteps.DestroyWindow();
    ShellTest::TearDown();
  }

  CCursorSteps cursorSteps;

  POSITION TrackAt(int index) const { return song->Tracks().FindIndex(index); }
  int Row(int trackIndex) const { return params->Tree().RowOfTrack(TrackAt(trackIndex)); }
  // Client y of a point inside a track's row, `from` pixels below its top.
  int RowY(int trackIndex, int from = 20) const {
    return params->Tree().TrackRowSpan(TrackAt(trackIndex)).top - roll->m_originY + from;
  }
  int X(int tick) const { return roll->ContentXOfTick(tick) - roll->m_originX; }
  // The cursor over client (x, y) of the block area.
  void CursorAt(int x, int y) {
    CPoint p(x, y);
    roll->ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
  }
  // A press at path[0], moves through the rest and a release at the last point, with the cursor
  // where each message says: the tools follow the mouse in loops of their own, so everything
  // after the press is posted ahead of it.
  // With `cancel` the right button goes down before the release.
  void Gesture(const std::vector<CPoint>& path, UINT keys = 0, bool cancel = false) {
    ASSERT_FALSE(path.empty());
    for (size_t i = 1; i < path.size(); ++i) {
      CPoint screen = path[i];
      roll->ClientToScreen(&screen);
      cursorSteps.PostMessage(CCursorSteps::kStep, static_cast<WPARAM>(screen.x), screen.y);
      roll->PostMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(path[i].x, path[i].y));
    }
    if (cancel) roll->PostMessage(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | keys, MAKELPARAM(path.back().x, path.back().y));
    roll->PostMessage(WM_LBUTTONUP, keys, MAKELPARAM(path.back().x, path.back().y));
    CursorAt(path[0].x, path[0].y);
    roll->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(path[0].x, path[0].y));
    AfxPumpPending();
  }
  void Click(int x, int y, UINT keys = 0) { Gesture({CPoint(x, y)}, keys); }
  // Two moves: the first only starts a drag.
  void Drag(int x1, int y1, int x2, int y2) { Gesture({CPoint(x1, y1), CPoint((x1 + x2) / 2, (y1 + y2) / 2), CPoint(x2, y2)}); }
  // A block pressed by the arrow at `from` and dragged to `to` on this area: the press selects
  // it, and the drag and drop that the drag starts lands here (the drag itself runs under X only,
  // in the xvfb tests).
  void DragBlock(CPoint from, CPoint to, DROPEFFECT effect = DROPEFFECT_MOVE) {
    Click(from.x, from.y);
    std::unique_ptr<CRollHit> hit(roll->HitTest(0, from.x, from.y));
    ASSERT_NE(hit, nullptr);
    std::unique_ptr<COleDataSource> source(roll->CreateDragSource(hit.get()));
    ASSERT_NE(source, nullptr);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    roll->SetDragSource(1);
    EXPECT_TRUE(roll->OnDrop(&data, effect, to.x, to.y));
    roll->SetDragSource(0);
    AfxPumpPending();
  }
  // The name of the step Undo would take back; empty when there is none.
  std::string LastStepName() const {
    std::string name;
    return song->GetUndoName(&name) ? name : std::string();
  }
  std::vector<BlockData> Blocks(int trackIndex) const {
    std::vector<BlockData> out;
    POSITION t = TrackAt(trackIndex);
    for (POSITION b = song->GetFirstBlockPosition(t); b;) {
      BlockData d;
      if (!song->GetNextBlockData(t, &b, &d)) break;
      out.push_back(d);
    }
    return out;
  }

  // The block area painted into a bitmap of its client size.
  struct Painted {
    CBitmap bitmap;
    COLORREF At(int x, int y) { return bitmap.GetPixel(x, y); }
  };
  // The song saved to `name` and opened again by the application: the new frame's parameter
  // view, its queued rebuilds done; null when that fails.
  CTrkParamView* SaveAndReopen(const std::string& name) {
    const std::string file = Path(name);
    if (!frame->GetSongDocument()->OnSaveDocument(file.c_str())) return nullptr;
    CSongDocument* doc = nullptr;
    if (zep::shell::test::App().OpenSong(file.c_str(), &doc) != 0) return nullptr;
    auto* reopened = dynamic_cast<CMainFrame*>(zep::shell::test::App().m_pMainWnd);
    auto* view = reopened ? dynamic_cast<CTrkParamView*>(reopened->Splitter().GetPane(0, 0)) : nullptr;
    AfxPumpPending();
    return view;
  }
  // Another pane than the block area when given.
  void Paint(Painted& p, CRollWnd* pane = nullptr) {
    if (!pane) pane = roll;
    CRect client;
    pane->GetClientRect(&client);
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    p.bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* old = dc.SelectObject(&p.bitmap);
    dc.FillSolidRect(&client, pane->m_background);
    pane->Draw(&dc, client);
    dc.SelectObject(old);
  }
  // The frame's window as an image (offscreen or on an X server).
  CWindowImage Grab() {
    frame->UpdateWindow();
    AfxPumpPending();
    CString title;
    frame->GetWindowText(title);
    return AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
  }
  std::string ShotPath(const std::string& name) const {
    const char* dir = std::getenv("ZEP_SHOT_DIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
  }

  CMainFrame* frame = nullptr;
  CBrevanoDoc* song = nullptr;
  CTrkParamView* params = nullptr;
  CTrkBlkView* view = nullptr;
  CTrkBlkRoll* roll = nullptr;
  std::string wave;
  std::u16string wide;
};

}  // namespace zep::trackwin::test
