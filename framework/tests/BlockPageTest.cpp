// The block property page on the small host's song: what it shows for sequence, link and audio
// blocks, what OK writes back in one undo step, the region limits of an audio block, and the
// From and Thru spins.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/tests/support/HostedDoc.h"
#include "framework/ui/BlockPage.h"
#include "platform/afx/ui/App.h"

using zep::fwtest::FakeBlock;
using zep::fwtest::FakeHost;

namespace {

// Runs the property page of a block against a song held in memory. A test puts tracks and blocks
// into the fake host, hands their handles to the page through Open, then works the page as a user
// would: texts go into controls by id, spin notifications are sent to its window, OnOK writes
// back. Results are read from the host's blocks and events and from its log of calls. The song has
// to be filled before the page is created, because creation is when the page loads its controls.
CWinApp theApp("ZepFrameworkBlockPageTest");

// A mono 16-bit 44100 Hz file of `frames` frames.
std::string WriteWave(const std::string& path, uint32_t frames) {
  // Forty bytes up to the data tag; the length pushed next completes the 44-byte header. Bytes 4
  // to 7 are the RIFF size, left at 0 until the total is known. The rate is 0xAC44 = 44100, the
  // byte rate 0x15888 = 88200.
  std::vector<unsigned char> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                  1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
  // One channel of two bytes a sample: 44100 frames give 88200 bytes, stored low byte first as 88
  // 58 01 00.
  const uint32_t bytes = frames * 2;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(bytes >> (8 * i)));
  b.resize(b.size() + bytes, 0);
  // The RIFF size leaves out the tag and the size field itself: 44 + 88200 - 8 = 88236.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + static_cast<size_t>(i)] = static_cast<unsigned char>(riff >> (8 * i));
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  return path;
}

class BlockPage : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  void SetUp() override {
    // Qualified because the fixture's own Open, which creates a page, hides the one of the base.
    ASSERT_TRUE(HostedDoc::Open(new CPlugSysDoc));
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "sheet", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    // The process id keeps test programs running side by side off each other's file.
    wave = "/tmp/zep-blockpage-" + std::to_string(getpid()) + ".wav";
  }
  void TearDown() override {
    parent.DestroyWindow();
    Close();
    // Tests that write no wave come here too; unlink then just fails.
    unlink(wave.c_str());
  }
  POSITION H(const void* p) { return FakeHost::Handle(p); }
  // Document, track and block have to be set before CreatePage, which reads the block to fill the
  // controls.
  void Open(CBlkPropPage& page, const void* track, const void* block) {
    page.m_pDoc = doc;
    page.m_track = H(track);
    page.m_block = H(block);
    ASSERT_TRUE(page.CreatePage(&parent));
  }
  std::string Text(CWnd& w, int id) {
    CString s;
    w.GetDlgItemText(id, s);
    return std::string(s);
  }
  // The whole log line is compared, so a name that merely begins alike is not counted.
  int EditsNamed(const std::string& name) {
    int n = 0;
    for (const std::string& l : host->log) n += l == "begin edit " + name;
    return n;
  }
  // The page treats a block as audio when its track has type 4. The block spans one 4/4 measure of
  // 3840 ticks, while the region counts units of which a second has 10,000,000. The path may name
  // a file that does not exist.
  FakeBlock& AudioBlock(int64_t from, int64_t thru, const std::string& path) {
    auto& t = host->AddTrack("audio");
    t.type = 4;
    FakeBlock& b = host->AddBlock(t, 0, 3840);
    auto& e = host->AddEvent(b, 0, MPEVENT_AUDIO);
    e.path = path;
    e.region[0] = from;
    e.region[1] = thru;
    return b;
  }

  CWnd parent;
  std::string wave;
};

// Start and end show as measures: 3840 / 3840 = 1 gives measure 2, and 7680 / 3840 = 2 gives
// measure 3.
TEST_F(BlockPage, ALinkBlockOfAMidiTrackIsRenamedAndResizedInOneUndoStep) {
  auto& t = host->AddTrack("midi");
  FakeBlock& source = host->AddBlock(t, 0, 1920);
  source.name = "Verse";
  FakeBlock& link = host->AddBlock(t, 3840, 7680);
  link.type = 4;
  link.name = "Copy";
  link.linkTrack = &t;
  link.linkBlock = &source;
  CBlkPropPage page;
  Open(page, &t, &link);
  EXPECT_EQ(Text(page, 1136), "Copy");
  EXPECT_EQ(Text(page, 1140), "Link Block");
  EXPECT_EQ(Text(page, 1141), "Verse");
  EXPECT_EQ(Text(page, 1139), "0");
  EXPECT_EQ(Text(page, 1117), "0002");  // from measure 2 of 4/4
  EXPECT_EQ(Text(page, 1130), "0003");
  // The region editors belong to audio blocks, so here the first one is disabled.
  EXPECT_FALSE(page.GetDlgItem(10016)->IsWindowEnabled());
  EXPECT_EQ(host->openBrackets, 0);
  page.SetDlgItemText(1136, "Chorus");
  // Index 1 is Thru and index 0 From. From is left alone, so the start has to come back as 3840.
  page.m_times->SetTicks(1, 9600);
  page.OnOK();
  EXPECT_EQ(link.name, "Chorus");
  EXPECT_EQ(link.start, 3840);
  EXPECT_EQ(link.end, 9600);
  // Rename and resize share this one edit; two edits would make the user undo twice.
  EXPECT_EQ(EditsNamed("Resize Block"), 1);
  EXPECT_EQ(host->openBrackets, 0);
}

TEST_F(BlockPage, AudioRegionsAreHeldWithinTheWave) {
  // A second of audio: 10,000,000 units.
  FakeBlock& b = AudioBlock(1000, 5000000, WriteWave(wave, 44100));
  CBlkPropPage page;
  Open(page, &host->tracks[0], &b);
  EXPECT_TRUE(page.m_bAudio);
  EXPECT_EQ(page.m_waveLength, 10000000);
  EXPECT_EQ(Text(page, 10016), "1000");
  EXPECT_EQ(Text(page, 10018), "5000000");
  EXPECT_FALSE(page.GetDlgItem(1130)->IsWindowEnabled());
  // From is settled first and Thru is then held against the result. In the last row 20000000 lies
  // past the end and becomes 0, so 4000000 stands; held against the typed From, Thru would have
  // been raised instead. The rows run on one page, which therefore has to stay usable after OnOK.
  const struct {
    const char* from;
    const char* thru;
    int64_t wantFrom, wantThru;
  } rows[] = {
      {"3000", "2000", 3000, 3000},               // thru below from takes from
      {"-5", "20000000", 0, 10000000},            // below 0, past the end
      {"20000000", "20000000", 0, 10000000},      // a from past the end starts again at 0
      {"20000000", "4000000", 0, 4000000},        // and the end is held against that 0
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.from);
    page.SetDlgItemText(10016, r.from);
    page.SetDlgItemText(10018, r.thru);
    page.OnOK();
    EXPECT_EQ(host->tracks[0].blocks[0].events[0].region[0], r.wantFrom);
    EXPECT_EQ(host->tracks[0].blocks[0].events[0].region[1], r.wantThru);
  }
}

// On an audio track the Thru editor shows the end but takes no input. OnOK must leave the end at
// 3840 while it writes the new name.
TEST_F(BlockPage, OKKeepsTheEndOfABlockOnAnAudioTrack) {
  FakeBlock& b = AudioBlock(0, 5000000, WriteWave(wave, 44100));
  CBlkPropPage page;
  Open(page, &host->tracks[0], &b);
  EXPECT_EQ(Text(page, 1130), "0002");  // the end, in the disabled Thru editor
  page.SetDlgItemText(1136, "Take 2");
  page.OnOK();
  EXPECT_EQ(b.name, "Take 2");
  EXPECT_EQ(b.start, 0);
  EXPECT_EQ(b.end, 3840);
}

// Without a measured length there is nothing to hold the region against. Limiting it to a length
// of 0 would turn 250000 and 7500000 into 0 and 0 on a mere rename.
TEST_F(BlockPage, RenamingABlockWhoseWaveCannotBeMeasuredKeepsItsRegion) {
  FakeBlock& b = AudioBlock(250000, 7500000, "/nonexistent/take.wav");
  CBlkPropPage page;
  Open(page, &host->tracks[0], &b);
  EXPECT_FALSE(page.m_waveMeasured);
  page.SetDlgItemText(1136, "Take 2");
  page.OnOK();
  EXPECT_EQ(b.name, "Take 2");
  EXPECT_EQ(b.events[0].region[0], 250000);
  EXPECT_EQ(b.events[0].region[1], 7500000);
}

TEST_F(BlockPage, RegionSpinsStepByOneWithinTheWave) {
  FakeBlock& b = AudioBlock(0, 10000000, WriteWave(wave, 44100));
  CBlkPropPage page;
  Open(page, &host->tracks[0], &b);
  // Sends what an up-down control sends before it moves: a negative delta raises the value, a
  // positive one lowers it. SendMessage returns after the page has handled it, so the text can be
  // read at once.
  auto spin = [&](UINT id, int delta) {
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = page.GetDlgItem(static_cast<int>(id))->m_hWnd;
    nm.hdr.idFrom = id;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iDelta = delta;
    page.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
  };
  spin(10017, 1);  // down from 0 stays 0
  EXPECT_EQ(Text(page, 10016), "0");
  spin(10017, -1);
  EXPECT_EQ(Text(page, 10016), "1");
  spin(10019, -1);  // up at the end stays at the end
  EXPECT_EQ(Text(page, 10018), "10000000");
}

// Thru follows From on MIDI tracks, and in the staff's form on every track.
TEST_F(BlockPage, AFromSpinPastThruMovesThruAMeasureOnOnMidiTracksOnly) {
  for (auto [type, staffForm] : {std::pair{2u, FALSE}, {4u, FALSE}, {4u, TRUE}}) {
    // The trace reads 20, 40 or 41 for the three cases.
    SCOPED_TRACE(type * 10 + staffForm);
    host->tracks.clear();
    auto& t = host->AddTrack("t");
    t.type = type;
    FakeBlock& b = host->AddBlock(t, 1920, 3840);
    if (type == 4) host->AddEvent(b, 0, MPEVENT_AUDIO).path = "/nonexistent.wav";
    CBlkPropPage page;
    // Set before Open, since the form decides at creation whether there is an audio part.
    page.m_staffForm = staffForm;
    Open(page, &t, &b);
    EXPECT_EQ(page.m_bAudio, type == 4 && !staffForm) << "the staff's form has no audio part";
    const int thru = page.m_times->GetTicks(1);
    page.m_times->SetTicks(0, 4000);  // 2:1:160, past Thru
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = page.GetDlgItem(1118)->m_hWnd;
    nm.hdr.idFrom = 1118;
    nm.hdr.code = UDN_DELTAPOS;
    // A delta of 0 leaves From at 4000, so the expected Thru is exactly one measure more: 4000 +
    // 3840 = 7840.
    nm.iDelta = 0;
    page.SendMessage(WM_NOTIFY, 1118, reinterpret_cast<LPARAM>(&nm));
    // Lets anything the notification posted run before Thru is read.
    AfxPumpPending();
    if (type == 2 || staffForm) EXPECT_EQ(page.m_times->GetTicks(1), 4000 + 3840);
    else EXPECT_EQ(page.m_times->GetTicks(1), thru);
    EXPECT_TRUE(page.IsModified());
    // The page's window goes before the next round clears the tracks its handles refer to.
    page.DestroyWindow();
  }
}

TEST_F(BlockPage, WithoutTheBlockThePageShowsAndWritesNothing) {
  auto& t = host->AddTrack("t");
  CBlkPropPage page;
  page.m_pDoc = doc;
  page.m_track = H(&t);
  // A handle that belongs to no block of the host, as when the block was deleted before the page
  // opened.
  page.m_block = reinterpret_cast<POSITION>(0x1234);
  ASSERT_TRUE(page.CreatePage(&parent));
  EXPECT_EQ(Text(page, 1136), "");
  page.OnOK();
  for (const std::string& l : host->log) EXPECT_NE(l, "set block");
}

}  // namespace
