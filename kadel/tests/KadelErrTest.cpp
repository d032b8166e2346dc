#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/shell/KadelErr.h"

namespace {

// A window double: records what it was asked to show and ticks its box when told to.
struct Shown {
  unsigned int type;
  std::string text;
};
std::vector<Shown> g_shown;
bool g_tickBox = false;
// Windows alive now. SetUp does not reset it, so the exact counts in the last test rely on earlier
// tests having destroyed theirs.
int g_windows = 0;

class RecordingWindow : public CKadelErrWindow {
 public:
  RecordingWindow() { ++g_windows; }
  ~RecordingWindow() override { --g_windows; }
  void Set(unsigned int type, CString text, int disp) override {
    m_type = type;
    m_text = text;
    m_disp = disp;
  }
  INT_PTR DoModal() override {
    if (!m_disp) return 1;  // the user asked not to see it again
    g_shown.push_back({m_type, m_text.str()});
    if (g_tickBox) m_disp = 0;
    return 1;
  }
  int GetDisp() override { return m_disp; }

 private:
  unsigned int m_type = 48;
  CString m_text;
  int m_disp = 1;
};

class KadelErrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shown.clear();
    g_tickBox = false;
    CKadelErr::SetWindowFactory([]() -> CKadelErrWindow* { return new RecordingWindow; });
    CKadelErr::Clear();
  }
  void TearDown() override {
    CKadelErr::Delete();
    CKadelErr::SetWindowFactory(nullptr);
  }
};

TEST_F(KadelErrTest, KindsDecideWhatCountsAsError) {
  struct Case {
    std::vector<int> kinds;  // -1: the four-text Set (kind 3)
    // Kinds 1 and 2 alone are no error, while one record of kind 3 or 5 is enough: {1, 5} gives 1,
    // and so does {5, 4}, where the error is not the last record.
    int isError;
  } cases[] = {{{}, 0}, {{-1}, 1}, {{1, 1}, 0}, {{1, 5}, 1}, {{1, 2}, 0}, {{1, 3}, 1}, {{5, 4}, 1}};
  for (const auto& c : cases) {
    CKadelErr::Clear();
    for (int k : c.kinds) {
      if (k < 0) CKadelErr::Set("c", "k", "m", "d");
      else CKadelErr::Set(static_cast<unsigned char>(k), "c", "k", "m", "d");
    }
    EXPECT_EQ(CKadelErr::IsError(), c.isError) << c.kinds.size();
  }
}

TEST_F(KadelErrTest, LastRecordAndUserTexts) {
  CKadelErr::Set(1, "heading", "", "", "");
  CKadelErr::Set("first", "CKadelWrk", "Renumber", "d1");
  CKadelErr::Set(5, "dump line", "", "", "");
  CKadelErr::Set("second", "CKadelWrkUtil", "GetEvntStatus", "d2");
  unsigned char kind = 0;
  CString content, cls, member, detail;
  CKadelErr::Get(kind, content, cls, member, detail);
  // Get reads the newest record, and the four-text Set stored it as kind 3.
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(content, "second");
  EXPECT_EQ(cls, "CKadelWrkUtil");
  EXPECT_EQ(member, "GetEvntStatus");
  EXPECT_EQ(detail, "d2");
  CString text;
  CKadelErr::Get(text);
  EXPECT_EQ(text, "\r\x93\xE0\x97\x65 : second\r\xB8\xD7\xBD\x96\xBC : CKadelWrkUtil\r"
                  "\xD2\xDD\xCA\xDE\x8A\xD6\x90\x94\x96\xBC : GetEvntStatus\r\x8F\xDA\x8D\xD7\x8F\xEE\x95\xF1 : d2\r");
  CStringList list;
  list.AddTail(CString("stale"));
  // The target list is emptied first, so "stale" goes. Of the four records, the texts of kinds 1
  // and 5 come back in order and the two of kind 3 are left out.
  EXPECT_EQ(CKadelErr::GetMsgStrList(list), 0);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetHead(), "heading");
  EXPECT_EQ(list.GetTail(), "dump line");
}

TEST_F(KadelErrTest, WithoutListNothingIsRecorded) {
  CKadelErr::Delete();
  CKadelErr::Set("lost", "", "", "");
  EXPECT_EQ(CKadelErr::IsError(), 0);
  CStringList list;
  list.AddTail(CString("kept"));
  EXPECT_EQ(CKadelErr::GetMsgStrList(list), 1);
  EXPECT_EQ(list.GetCount(), 1);
  // Without a list Get must not write to its arguments.
  CString content("untouched"), cls, member, detail;
  CKadelErr::Get(content, cls, member, detail);
  EXPECT_EQ(content, "untouched");
  CKadelErr::DoModalErrDlg("nothing", 16);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(KadelErrTest, TickedBoxSilencesUntilDisplayIsOnAgain) {
  g_tickBox = true;
  CKadelErr::DoModalErrDlg("one", 16);
  EXPECT_EQ(CKadelErr::IsDispErrDlg(), 0);
  // Not recorded in g_shown, because the box ticked on "one" turned the display off.
  CKadelErr::DoModalErrDlg("two", 16);
  CKadelErr::DispErrDlg(1);
  g_tickBox = false;
  CKadelErr::DoModalErrDlg("three", 48);
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[0].text, "one");
  EXPECT_EQ(g_shown[0].type, 16u);
  EXPECT_EQ(g_shown[1].text, "three");
  // Clear turns the display on again too.
  g_tickBox = true;
  CKadelErr::DoModalErrDlg("four", 16);
  CKadelErr::Clear();
  EXPECT_EQ(CKadelErr::IsDispErrDlg(), 1);
}

TEST_F(KadelErrTest, LastFacadeTakesTheListAlong) {
  // Drops the list SetUp made, so that the list and window seen below come from Attach.
  CKadelErr::Delete();
  CKadelErr::Attach();  // first facade
  CKadelErr::Attach();  // second facade
  CKadelErr::Set("kept", "", "", "");
  CKadelErr::Detach();  // the first goes: the second still sees its record
  EXPECT_EQ(CKadelErr::IsError(), 1);
  // Two attachments share one window.
  EXPECT_EQ(g_windows, 1);
  CKadelErr::Detach();
  EXPECT_EQ(CKadelErr::IsError(), 0);
  EXPECT_EQ(g_windows, 0);
  CStringList list;
  EXPECT_EQ(CKadelErr::GetMsgStrList(list), 1);
}

}  // namespace
