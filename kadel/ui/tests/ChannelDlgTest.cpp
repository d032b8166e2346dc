// The channel settings dialog over a run's output: its tree and rows, the channel a row takes
// from what is typed or spun, a port given to every entry, and what the song then gets.
#include <string>
#include <vector>

#include "kadel/shell/KadelPref.h"
#include "kadel/work/KadelWrk.h"
#include "kadel/ui/ChannelDlg.h"
#include "kadel/ui/tests/PanelFixture.h"

namespace {

using namespace zep::kadel::ui;
using namespace zep::kadel::ui::test;

TEST(ChannelText, CNumbersWithinSixteenChannels) {
  struct Case {
    const char* text;
    bool ok;
    int channel;
  } cases[] = {
      {"0x10", true, 16}, {"010", true, 8},  {"200", true, 16}, {"0", true, 1},      {"17", true, 16},
      {"", true, 1},      {"5", true, 5},    {"99999999999999999999", true, 16},     {"abc", false, 0},
      {"5a", false, 0},   {"-1", false, 0},  {" 3", false, 0},  {"0x", false, 0},
  };
  for (const Case& c : cases) {
    int channel = 0;
    EXPECT_EQ(ParseChannelText(c.text, &channel), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(channel, c.channel) << c.text;
    }
  }
}

// What the script saw of the dialog.
struct Seen {
  std::vector<std::string> tree;
  int rows = 0;
  std::vector<std::string> shown;
};
Seen g_seen;
std::function<void(CKadelChannelDlg&)> g_channelScript;

void AnswerChannel(void*, HWND modal, BOOL begin) {
  auto* dialog = begin ? dynamic_cast<CKadelChannelDlg*>(CWnd::FromHandle(modal)) : nullptr;
  if (!dialog) return;
  if (g_channelScript) g_channelScript(*dialog);
  dialog->EndDialog(IDOK);
}

class ChannelDialog : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    g_seen = {};
    AfxAddModalListener(AnswerChannel, nullptr);
  }
  void TearDown() override {
    AfxRemoveModalListener(AnswerChannel, nullptr);
    g_channelScript = nullptr;
    PanelFixture::TearDown();
  }
};

TEST_F(ChannelDialog, ARunShowsItsOutputAndTheChosenChannelIsWritten) {
  host->AddPort(7, u"Port A");
  host->AddPort(9, u"Port B");
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  // The setting that has every run show the dialog.
  ASSERT_NE(panel->GetSetting(), nullptr);
  panel->GetSetting()->SetTAD(1);
  g_channelScript = [](CKadelChannelDlg& d) {
    COutDataTree& tree = d.Tree();
    if (HTREEITEM root = tree.Root()) {
      g_seen.tree.push_back(tree.GetItemText(root).str());
      for (HTREEITEM i = tree.GetChildItem(root); i; i = tree.GetNextSiblingItem(i))
        g_seen.tree.push_back(tree.GetItemText(i).str());
    }
    CKadelLayerChDlg* rows = d.GetLayerList();
    if (!rows || !rows->GetLayerInfo()) return;
    g_seen.rows = rows->GetLayerInfo()->GetCount();
    g_seen.shown.push_back(TextOf(rows->m_label[0]) + " " + std::to_string(rows->m_port[0].GetCurSel()) + " " +
                           TextOf(rows->m_channel[0]) + (Shown(rows->m_label[1]) ? " more" : ""));
    // Typed channels, each committed as leaving the field does.
    for (const char* typed : {"0x10", "010", "200", "0", "abc", "17", "3"}) {
      rows->m_channel[0].SetWindowText(typed);
      rows->CommitChannel(0);
      g_seen.shown.push_back(TextOf(rows->m_channel[0]));
    }
    rows->SpinChannel(0, 1);
    g_seen.shown.push_back(TextOf(rows->m_channel[0]));
    rows->m_port[0].SetCurSel(1);
    rows->ChoosePort(0);
    g_seen.shown.push_back(std::to_string(rows->m_port[0].GetCurSel()) + " " + TextOf(rows->m_channel[0]));
  };
  panel->OnRun();
  WindDown(panel);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  // One voice without layers: the output and its basic part only, one row.
  EXPECT_EQ(g_seen.tree, (std::vector<std::string>{Text(30254), Text(30255)}));
  EXPECT_EQ(g_seen.rows, 1);
  ASSERT_FALSE(g_seen.shown.empty());
  EXPECT_EQ(g_seen.shown,
            (std::vector<std::string>{"No.1 0 1", "16", "8", "16", "1", "1", "16", "3", "4", "1 4"}));
  EXPECT_EQ(host->UndoSteps(), 1);
  // The song plays the output on the port and channel the dialog left.
  int notes = 0;
  for (const std::string& line : host->Dump()) {
    if (line.find("name Lead") != std::string::npos) {
      EXPECT_NE(line.find("port 9 "), std::string::npos) << line;
    }
    if (line.find("kind 40 ") != std::string::npos && ++notes) {
      EXPECT_NE(line.find(" ch 3 "), std::string::npos) << line;
    }
  }
  EXPECT_EQ(notes, 4);
}

// The rows alone over ten blocks of their own tracks: nine shown, a scroll of one, the song's
// voice of each row's port and channel, and a port chosen for one row given to all.
TEST_F(ChannelDialog, TenEntriesScrollAndShowTheSongsVoice) {
  CKadelPrefSep sep;
  CStringList ports;
  ports.AddTail("Port A");
  ports.AddTail("Port B");
  sep.SetPortList(&ports);
  CKadelWrk wrk;
  CKadelBlkList blocks;
  for (int i = 0; i < 10; ++i) {
    CKadelWrkTrk* t = wrk.NewTrk(0);
    t->SetTrkNo(static_cast<DWORD>(i + 1));
    t->SetPort(0);
    t->SetCh(static_cast<DWORD>(i));
    blocks.AddTail(t->NewBlk());
  }
  CKadelArrayCh song;
  song.UpdateProNo(0 * 256 + 1, 127);
  song.UpdateBSelMsb(0 * 256 + 1, 8);
  song.UpdateBSelLsb(0 * 256 + 1, 2);
  CKadelLayerChDlg rows;
  rows.SetClientCh(&song);
  ASSERT_TRUE(rows.Create(CKadelLayerChDlg::kTemplate, &top));
  rows.SetSep(&sep);
  ASSERT_EQ(rows.m_port[0].GetCount(), 2);
  EXPECT_FALSE(ArrowsOn(rows));
  rows.ShowBlocks(&blocks);
  ASSERT_EQ(rows.GetLayerInfo()->GetCount(), 10);
  EXPECT_EQ(rows.GetScrollMax(), 1);
  EXPECT_TRUE(ArrowsOn(rows));
  EXPECT_EQ(TextOf(rows.m_label[0]), "No.1");
  EXPECT_EQ(TextOf(rows.m_channel[8]), "9");
  // Only the second row's channel has a voice in the song: program 127 shows as 128.
  EXPECT_FALSE(Shown(rows.m_program[0]));
  EXPECT_TRUE(Shown(rows.m_program[1]));
  EXPECT_EQ(TextOf(rows.m_program[1]) + " " + TextOf(rows.m_msb[1]) + " " + TextOf(rows.m_lsb[1]), "128 8 2");
  rows.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(rows.GetTopIndex(), 1);
  EXPECT_EQ(TextOf(rows.m_label[0]), "No.2");
  EXPECT_EQ(TextOf(rows.m_label[8]), "No.10");
  rows.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(rows.GetTopIndex(), 1);
  // A commit shows the list from the top again; the spin at 16 stays at 16.
  rows.m_channel[8].SetWindowText("016");
  rows.CommitChannel(8);
  EXPECT_EQ(rows.GetTopIndex(), 0);
  // Row 8 showed the tenth entry then; octal 016 is channel 14.
  EXPECT_EQ(blocks.GetAt(blocks.FindIndex(9))->GetOwner()->GetCh(), 13u);
  EXPECT_EQ(blocks.GetAt(blocks.FindIndex(8))->GetOwner()->GetCh(), 8u);
  rows.m_channel[8].SetWindowText("16");
  rows.CommitChannel(8);
  rows.SpinChannel(8, 1);
  EXPECT_EQ(TextOf(rows.m_channel[8]), "16");
  EXPECT_EQ(blocks.GetAt(blocks.FindIndex(8))->GetOwner()->GetCh(), 15u);
  rows.SpinChannel(0, -1);
  EXPECT_EQ(TextOf(rows.m_channel[0]), "1");
  rows.SpinChannel(1, -1);
  EXPECT_EQ(blocks.GetAt(blocks.FindIndex(1))->GetOwner()->GetCh(), 0u);
  rows.m_port[2].SetCurSel(1);
  rows.ChoosePort(2);
  for (POSITION p = blocks.GetHeadPosition(); p;) EXPECT_EQ(blocks.GetNext(p)->GetOwner()->GetPort(), 1u);
  // Nine entries fit the rows: nothing to scroll. No list at all hides the rows.
  CKadelBlkList nine;
  for (int i = 0; i < 9; ++i) nine.AddTail(blocks.GetAt(blocks.FindIndex(i)));
  rows.ShowBlocks(&nine);
  EXPECT_FALSE(ArrowsOn(rows));
  rows.ShowBlocks(&blocks);
  ASSERT_TRUE(ArrowsOn(rows));
  rows.ShowBlocks(nullptr);
  EXPECT_FALSE(ArrowsOn(rows));
  EXPECT_FALSE(Shown(rows.m_label[0]));
  rows.DestroyWindow();
}

}  // namespace
