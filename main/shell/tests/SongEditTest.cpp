// The song edit guard over the track window's document brackets: nesting, refusals, undo names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "main/appstate/SongEdit.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/BrevanoDoc.h"
#include "platform/win32/CodePage.h"

namespace {

// Counts the brackets of a plug-in-side document and keeps the undo steps it committed.
class BracketDoc : public ISongEditDoc {
 public:
  BOOL IsAccessOpen() const override { return m_access; }
  BOOL IsEditOpen() const override { return m_edit; }
  // A second open is refused with 0 and not counted; otherwise the comma expression sets the flag,
  // counts the bracket and yields 1.
  int BeginAccess() override { return m_access ? 0 : (m_access = true, ++accessBegun, 1); }
  int EndAccess() override { return m_access ? (m_access = false, 1) : 0; }
  int BeginEdit(const std::u16string& name) override {
    if (m_edit) return 0;
    m_edit = true;
    m_name = name;
    return 1;
  }
  // The step is noted only here, under the name BeginEdit was given, so an empty steps list means
  // that no edit has been committed.
  int EndEdit() override {
    if (!m_edit) return 0;
    m_edit = false;
    steps.push_back(zep::FromUtf16(m_name));
    return 1;
  }
  int accessBegun = 0;
  std::vector<std::string> steps;

 private:
  bool m_access = false, m_edit = false;
  std::u16string m_name;
};

class SongEditTest : public ::testing::Test {
 protected:
  // The guards are given only the song and reach m_doc through this registry. It is shared by the
  // process, so the entry must go before the two members it points to are destroyed.
  void SetUp() override { registry().RegisterSongDoc(&m_song, &m_doc); }
  void TearDown() override { registry().UnregisterSongDoc(&m_song); }
  static CSongRegistry& registry() { return *CSongRegistry::Get(); }
  CBrevanoDoc m_song;
  BracketDoc m_doc;
};

// IsOpen tells whether the song may be worked on, Opened whether this guard opened the bracket
// itself. The inner read has the first without the second, so its Close returns 0 and leaves the
// edit to the outer guard.
TEST_F(SongEditTest, ReadInsideAnEditWorksInTheEditWhichTheOuterGuardCommits) {
  {
    CSongEdit edit(&m_song, 1, "Rename");
    ASSERT_TRUE(edit.Opened());
    {
      CSongEdit read(&m_song, 0);
      EXPECT_TRUE(read.IsOpen());
      EXPECT_FALSE(read.Opened());
      EXPECT_EQ(read.Close(), 0);
    }
    EXPECT_TRUE(m_doc.IsEditOpen());
    EXPECT_TRUE(m_doc.steps.empty());
  }
  EXPECT_EQ(m_doc.steps, std::vector<std::string>{"Rename"});
}

// The edit ends the read bracket before opening its own and does not reopen it afterwards, so the
// outer guard's Close finds nothing and returns 0.
TEST_F(SongEditTest, EditInsideAReadClosesTheReadForGood) {
  CSongEdit read(&m_song, 0);
  ASSERT_TRUE(read.Opened());
  {
    CSongEdit edit(&m_song, 1, "Insert");
    EXPECT_TRUE(edit.Opened());
    EXPECT_FALSE(m_doc.IsAccessOpen());
  }
  EXPECT_EQ(read.Close(), 0);  // nothing left to close
  EXPECT_EQ(m_doc.steps, std::vector<std::string>{"Insert"});
}

// The guards are destroyed in reverse order: inner goes first and must leave the edit open, then
// outer commits it under its own name, and "Inner" appears nowhere.
TEST_F(SongEditTest, NestedEditsMakeOneUndoStep) {
  {
    CSongEdit outer(&m_song, 1, "Outer");
    CSongEdit inner(&m_song, 1, "Inner");
    EXPECT_TRUE(inner.IsOpen());
    EXPECT_FALSE(inner.Opened());
  }
  EXPECT_EQ(m_doc.steps, std::vector<std::string>{"Outer"});
}

// Covers a song with no registered document in both modes, a null song, and a registered song with
// mode 2. The accessBegun count also rules out a bracket that was opened and closed again at once.
TEST_F(SongEditTest, RefusedWithoutATrackWindowOrForAnUnknownMode) {
  CBrevanoDoc unmapped;
  struct Case {
    CBrevanoDoc* song;
    int mode;
  } cases[] = {{&unmapped, 0}, {&unmapped, 1}, {nullptr, 1}, {&m_song, 2}};
  for (const Case& c : cases) {
    CSongEdit guard(c.song, c.mode, "x");
    EXPECT_FALSE(guard.IsOpen()) << c.mode;
    EXPECT_FALSE(guard.Opened()) << c.mode;
  }
  EXPECT_EQ(m_doc.accessBegun, 0);
  EXPECT_TRUE(m_doc.steps.empty());
}

TEST_F(SongEditTest, AStringNumberNamesTheUndoStep) {
  { CSongEdit edit(&m_song, 1, MakeUndoNameId(3028)); }
  EXPECT_EQ(m_doc.steps, std::vector<std::string>{"Default File"});
}

}  // namespace

namespace {

// Notes each hand-over of the engine core.
class AttachNotingRegistry : public CSongRegistry {
 public:
  std::vector<std::pair<CBrevanoDoc*, bool>> attaches;

 protected:
  // Only notes the call, so the test needs neither a running engine nor real frames.
  void AttachEngineToSong(CBrevanoDoc* song, bool attach) override { attaches.push_back({song, attach}); }
};

TEST(SongRegistryTest, ASongLeavingTheListStopsBeingTheActiveOne) {
  AttachNotingRegistry registry;
  CBrevanoDoc first, second;
  // The frames serve as distinct keys only; no object lies at 0x10 or 0x20, so the registry calls
  // made here must not dereference them.
  auto* frameA = reinterpret_cast<CMainFrame*>(uintptr_t{0x10});
  auto* frameB = reinterpret_cast<CMainFrame*>(uintptr_t{0x20});
  registry.AddSong(frameA, &first);
  registry.AddSong(frameB, &second);
  registry.SetActiveSong(&first);

  // Another song's frame going leaves the active song alone.
  registry.RemoveSong(frameB);
  EXPECT_EQ(registry.GetActiveSong(), &first);

  // The active song's own frame going takes the core from it while the song still exists.
  registry.RemoveSong(frameA);
  EXPECT_EQ(registry.GetActiveSong(), nullptr);
  using Attach = std::pair<CBrevanoDoc*, bool>;
  // Exactly two calls: SetActiveSong attaches first and removing frameA detaches it. Adding the
  // songs and removing frameB hand nothing over.
  EXPECT_EQ(registry.attaches, (std::vector<Attach>{{&first, true}, {&first, false}}));
}

}  // namespace
