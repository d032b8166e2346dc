// The analysis engine on csvmidi-made melodies of known progressions, read through the editor
// in the program's host, and the engine job's steps, checks and cancel.
#include <map>
#include <sstream>

#include "plugins/arrange/analysis/SwEngine.h"
#include "plugins/arrange/analysis/SwJob.h"
#include "plugins/arrange/chord/ChordTones.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "main/files/SongFile.h"
#include "plugins/arrange/tests/ArrangeFixture.h"

// Builds small songs as MIDI text, runs the analysis engine on one track of them and compares the
// keys, chords, scenes and chord boxes it reports with the ones the song was made from. MelodyCsv
// turns a chord list into a song, Engine::Run takes the engine through its steps in order, and
// Chosen reduces the result to plain lists that can be compared. The second half drives the job
// thread with a scripted engine, so that only step order, check answers, cancelling and the posted
// commands are under test. The fixtures share one song and one connected document, and a test with
// several cases has to replace both between them.
CWinApp theApp("ZepArrangeEngineTest");

namespace arrangetest {
namespace {

// The root is a pitch class from 0 (C) to 11 and the type is the index ChordMember takes; in the
// tables below 0 is major, 8 minor and 19 the seventh chord. The defaulted comparison is what lets
// whole nested lists be compared in one expectation.
struct Chd {
  int root, type;
  bool operator==(const Chd&) const = default;
};

// A melody of the chords' tones, quarter notes at 480 a quarter (root, third, fifth, root an
// octave up), one chord a measure or, with `halves`, two (root and third, each with the fifth).
std::string MelodyCsv(const std::vector<Chd>& chords, bool halves = false, int keySig = 99, int minor = 0) {
  std::ostringstream csv;
  // A time signature's second number is a power of two, so 4, 2 means 4/4, and 480 ticks a quarter
  // make a measure 1920 ticks.
  csv << "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n";
  // 99 lies outside the -7 to 7 of a key signature and so stands for writing none at all.
  if (keySig != 99) csv << "1, 0, Key_signature, " << keySig << ", \"" << (minor ? "minor" : "major") << "\"\n";
  csv << "1, 0, End_track\n2, 0, Start_track\n";
  int t = 0;
  const int per = halves ? 2 : 4;
  for (const Chd& c : chords) {
    // A negative fourth member means the chord has only three tones, and the root an octave up
    // takes its place; a seventh chord plays its seventh there.
    const int tones[4] = {chord::ChordMember(c.type, 0), chord::ChordMember(c.type, 1), chord::ChordMember(c.type, 2),
                          chord::ChordMember(c.type, 3) >= 0 ? chord::ChordMember(c.type, 3) : 12};
    for (int i = 0; i < per; ++i) {
      // Roots above 6 go down an octave, which keeps all twelve keys in about the same range: A
      // minor (root 9) gives 57, 60, 64, 69 instead of starting at 69.
      const int shift = c.root > 6 ? 12 : 0;
      std::vector<int> keys = {60 + c.root + tones[halves ? (i == 0 ? 0 : 1) : i] - shift};
      // With two chords a measure the fifth sounds beside each of the half's two notes.
      if (halves) keys.push_back(60 + c.root + tones[2] - shift);
      for (int key : keys) csv << "2, " << t << ", Note_on_c, 0, " << key << ", 90\n";
      // Each note ends ten ticks before the next begins, so a key that is struck twice in a row,
      // as the fifth is with two chords a measure, never overlaps itself.
      for (int key : keys) csv << "2, " << t + 470 << ", Note_off_c, 0, " << key << ", 0\n";
      // Four steps of 480 fill the 1920 ticks of a measure; with two chords a measure each chord
      // takes two steps, 960 ticks.
      t += 480;
    }
  }
  csv << "2, " << t << ", End_track\n0, 0, End_of_file\n";
  return csv.str();
}

class Engine : public ArrangeTest {
 protected:
  // The engine run through its steps on the melody track, the conductor's keys followed when asked.
  std::unique_ptr<CSwEngine> Analyse(const std::string& csv, DWORD keyFromConductor = 0) {
    LoadCsv(csv);
    return Run(1, keyFromConductor);
  }
  // The engine over the first block of the song's track `track` (the conductor is 0).
  std::unique_ptr<CSwEngine> Run(size_t track, DWORD keyFromConductor = 0) {
    // A document is connected for every run, so the song has to be loaded before this call and a
    // later case needs FreshSong first.
    m_doc = Connect();
    EXPECT_NE(m_doc, nullptr);
    CEditor* ed = m_doc->GetEditor();
    const POSITION melody = Tracks()[track];
    // The engine is given its notes through the editor's block selection, so this has to be in
    // place before DoReadBlockData.
    ed->GetSelBlockList().AddTail({melody, m_song->GetFirstBlockPosition(melody)});
    // The info is a member of the fixture because its address goes to the engine, which is
    // returned and used after this function has ended.
    m_info = SW_INFO{0, 0, keyFromConductor, 0, 0, 0, 0, 2};
    auto engine = std::make_unique<CSwEngine>(ed, &m_info);
    EXPECT_EQ(engine->CheckEditorNG(), 0);
    EXPECT_TRUE(m_doc->BeginRead());
    engine->DoReadBlockData();
    m_doc->EndRead();
    int r = 0;
    // The numbers are those the job uses for the same calls. Steps 1, 3 and 13 (style reading, the
    // key signature message and the copying of the information) are left out here.
    for (int step : {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
      // The guard lives for one pass of the loop, so every step gets a read bracket of its own,
      // closed before the next step opens another.
      CDocReadGuard read(m_doc);
      switch (step) {
        case 0: r |= engine->CheckScoreNG(); break;
        case 2: engine->DoKeySignatureRead(); break;
        case 4: engine->DoKeySSA(); break;
        case 5: r |= engine->CheckKeyNG(); break;
        case 6: engine->DoSceneSSA(); break;
        case 7: r |= engine->CheckSceneNG(); break;
        case 8: engine->DoChdRhythmNoteDetect(); break;
        case 9: r |= engine->CheckRhythmNoteNG(); break;
        case 10: engine->DoChdDetect(); break;
        case 11: r |= engine->CheckChdDetectNG(); break;
        case 12: engine->DoAutoAssign(); break;
      }
    }
    // The check answers are joined by or, so one that is not 0 shows here, though the steps after
    // it have still been run.
    EXPECT_EQ(r, 0);
    return engine;
  }
  // The next case on a song of its own.
  void FreshSong() {
    // The document connected to the old song goes before the song does. The new song starts with
    // no links, so song and window are introduced to each other again. m_doc gets its next value
    // from Run or Connect.
    Release(m_doc);
    m_docs.clear();
    delete m_song;
    m_song = new CBrevanoDoc;
    m_song->SetMainWindow(&m_window);
    m_window.SetDocument(m_song);
  }
  // The outer list has one entry a measure and the inner one an entry for each chord in it: a
  // measure of C alone is {{0, 0}}, one of G then D is {{7, 0}, {2, 0}}.
  static std::vector<std::vector<Chd>> Chosen(const CSwEngine& e) {
    std::vector<std::vector<Chd>> out;
    for (const auto& slots : e.ChosenChords()) {
      std::vector<Chd> m;
      for (const SwChord& c : slots) m.push_back({c.root, c.type});
      out.push_back(m);
    }
    return out;
  }
  CArrangeDoc* m_doc = nullptr;
  SW_INFO m_info{};
};

struct Progression {
  const char* name;
  std::vector<Chd> chords;
  int tonic;
  bool minor;
};

// Tests below pick entries by position (0, 1 and 2), so a new progression belongs at the end.
const Progression kProgressions[] = {
    {"I-vi-IV-V in C", {{0, 0}, {9, 8}, {5, 0}, {7, 0}}, 0, false},
    {"ii-V-I in Bb", {{0, 10}, {5, 19}, {10, 2}, {10, 2}}, 10, false},
    {"i-iv-V7-i in A minor", {{9, 8}, {2, 8}, {4, 19}, {9, 8}}, 9, true},
    {"12-bar blues in F",
     {{5, 19}, {10, 19}, {5, 19}, {5, 19}, {10, 19}, {10, 19}, {5, 19}, {5, 19}, {0, 19}, {10, 19}, {5, 19}, {0, 19}},
     5,
     false},
};

TEST_F(Engine, KnownProgressionsGiveTheirKeyAndEveryChord) {
  for (const Progression& p : kProgressions) {
    SCOPED_TRACE(p.name);
    auto e = Analyse(MelodyCsv(p.chords));
    // This has to stop the test when it fails, since the lines below index the first region.
    ASSERT_EQ(e->KeyRegions().size(), 1u);
    EXPECT_EQ(e->KeyRegions()[0].tonic, p.tonic);
    EXPECT_EQ(e->KeyRegions()[0].minor, p.minor);
    std::vector<std::vector<Chd>> expected;
    for (const Chd& c : p.chords) expected.push_back({c});
    EXPECT_EQ(Chosen(*e), expected);
    EXPECT_EQ(e->GetStartMeasure(), 1u);
    // Measures count from 1 and the end is the last measure itself, so the twelve chords of the
    // blues give 1 and 12.
    EXPECT_EQ(e->GetEndMeasure(), static_cast<unsigned>(p.chords.size()));
    FreshSong();
  }
}

// I-vi-IV-V and i-iv-V7-i in all twelve transpositions: 24 keys.
TEST_F(Engine, TwentyFourKeysMoveTheKeyAndTheChordsAlong) {
  for (const Progression* p : {&kProgressions[0], &kProgressions[2]}) {
    for (int shift = 0; shift < 12; ++shift) {
      SCOPED_TRACE(std::string(p->name) + " moved by " + std::to_string(shift));
      std::vector<Chd> chords;
      // The root wraps within the octave while the type stays: A minor (9) moved by 5 is 14 % 12 =
      // 2, D minor.
      for (const Chd& c : p->chords) chords.push_back({(c.root + shift) % 12, c.type});
      auto e = Analyse(MelodyCsv(chords));
      ASSERT_FALSE(e->KeyRegions().empty());
      EXPECT_EQ(e->KeyRegions()[0].tonic, (p->tonic + shift) % 12);
      EXPECT_EQ(e->KeyRegions()[0].minor, p->minor);
      std::vector<std::vector<Chd>> expected;
      for (const Chd& c : chords) expected.push_back({c});
      EXPECT_EQ(Chosen(*e), expected);
      FreshSong();
    }
  }
}

// A blues leans towards the key a fifth below in its fourth chord and back; a tune that moves
// a major third up for good is in two keys.
TEST_F(Engine, AModulationThatStaysMakesASecondKey) {
  std::vector<Chd> chords;
  // Four passes of four chords make 16 measures, eight in C and eight in E; the A minor of the
  // last two passes becomes (9 + 4) % 12 = 1, C sharp minor.
  for (int shift : {0, 0, 4, 4})
    for (const Chd& c : kProgressions[0].chords) chords.push_back({(c.root + shift) % 12, c.type});
  auto e = Analyse(MelodyCsv(chords));
  ASSERT_EQ(e->KeyRegions().size(), 2u);
  EXPECT_EQ(e->KeyRegions()[0].tonic, 0);
  EXPECT_EQ(e->KeyRegions()[1].tonic, 4);
  EXPECT_FALSE(e->KeyRegions()[1].minor);
  // Only the end of the second region is pinned, at the song's last measure; the measure where the
  // key changes is left open.
  EXPECT_EQ(e->KeyRegions()[1].endMeasure, 16);
}

TEST_F(Engine, TwoChordsAMeasureSplitTheMeasure) {
  // G D | C G | Em C | D G, two chords a measure in G.
  const std::vector<Chd> chords = {{7, 0}, {2, 0}, {0, 0}, {7, 0}, {4, 8}, {0, 0}, {2, 0}, {7, 0}};
  auto e = Analyse(MelodyCsv(chords, true));
  ASSERT_FALSE(e->KeyRegions().empty());
  EXPECT_EQ(e->KeyRegions()[0].tonic, 7);
  EXPECT_FALSE(e->KeyRegions()[0].minor);
  std::vector<std::vector<Chd>> expected;
  // Chords are taken in pairs, so the eight of them become four measures of two slots, the first
  // being G and D.
  for (size_t i = 0; i < chords.size(); i += 2) expected.push_back({chords[i], chords[i + 1]});
  EXPECT_EQ(Chosen(*e), expected);
}

TEST_F(Engine, TheConductorsKeySignatureIsFollowedWhenAsked) {
  // Three flats, major: E flat; the melody alone would say otherwise.
  auto e = Analyse(MelodyCsv(kProgressions[0].chords, false, -3, 0), 1);
  ASSERT_EQ(e->KeyRegions().size(), 1u);
  EXPECT_EQ(e->KeyRegions()[0].Tonic(), "Eb");
  EXPECT_EQ(e->KeyRegions()[0].Mode(), "major");
}

TEST_F(Engine, ScenesAreFourMeasurePhrasesWithRepeatsKeepingTheirVariation) {
  std::vector<Chd> chords;
  // Phrase 1 takes the A minor progression at position 2 of the table, so B differs from A in both
  // key and chords.
  for (int phrase : {0, 1, 0})  // A B A
    for (const Chd& c : kProgressions[phrase == 0 ? 0 : 2].chords) chords.push_back(c);
  auto e = Analyse(MelodyCsv(chords));
  CObList* scenes = nullptr;
  ASSERT_TRUE(e->GetScenePtrList(&scenes));
  std::vector<std::tuple<int, int, int, bool>> seen;
  for (POSITION p = scenes->GetHeadPosition(); p;) {
    const auto* s = static_cast<CSwScene*>(scenes->GetNext(p));
    // BOOL is an integer type, so the fill is compared with FALSE to get a plain bool for the
    // tuple.
    seen.emplace_back(s->startMeasure, s->variation, s->repeatOf, s->fill != FALSE);
  }
  // Each tuple is start measure, variation, the index of the scene repeated (-1 for none) and
  // fill. The third phrase refers back to scene 0 and takes its variation 0; the last scene has no
  // fill.
  EXPECT_EQ(seen, (std::vector<std::tuple<int, int, int, bool>>{{1, 0, -1, true}, {5, 1, -1, true}, {9, 0, 0, false}}));
  // Boxes of 1, 2 and 4 measures, 1-based, no zero denominator.
  CObList* boxes = nullptr;
  ASSERT_TRUE(e->GetCurChdBoxList(&boxes));
  std::map<int, int> sizes;
  for (POSITION p = boxes->GetHeadPosition(); p;) {
    const auto* b = static_cast<CSwChdBox*>(boxes->GetNext(p));
    ++sizes[b->measures];
    EXPECT_GE(b->start.GetNumerator(), 1);
    EXPECT_NE(b->start.GetDenominator(), 0);
    EXPECT_LE(b->rows.size(), 4u);
  }
  // The twelve measures are covered once at every size: 12 boxes of one, 12 / 2 = 6 of two and 12
  // / 4 = 3 of four.
  EXPECT_EQ(sizes, (std::map<int, int>{{1, 12}, {2, 6}, {4, 3}}));
}

TEST_F(Engine, SameSongSameListsAndNoEditReachesTheHost) {
  const std::string csv = MelodyCsv(kProgressions[1].chords);
  auto first = Analyse(csv);
  const auto a = Chosen(*first);
  std::string undoBefore, undoAfter;
  // The name is taken between the two analyses, so the comparison at the end covers the second
  // one.
  m_song->GetUndoName(&undoBefore);
  // The second engine works on the editor as Run left it, with the melody block still selected, so
  // nothing is loaded or selected again.
  auto second = std::make_unique<CSwEngine>(m_doc->GetEditor(), &m_info);
  ASSERT_TRUE(m_doc->BeginRead());
  second->DoReadBlockData();
  m_doc->EndRead();
  for (auto step : {&CSwEngine::DoKeySSA, &CSwEngine::DoSceneSSA, &CSwEngine::DoChdRhythmNoteDetect,
                    &CSwEngine::DoChdDetect, &CSwEngine::DoAutoAssign})
    ((*second).*step)();
  EXPECT_EQ(Chosen(*second), a);
  m_song->GetUndoName(&undoAfter);
  EXPECT_EQ(undoAfter, undoBefore);
}


// ABC tunes of our own with chord symbols, made MIDI by abc2midi: the melody on track 1, the
// chord channel abc2midi plays from the symbols on track 2.
struct Tune {
  const char* name;
  const char* abc;
  int tonic;
  bool minor;
  std::vector<Chd> chords;
};
const Tune kTunes[] = {
    {"G major", "X:1\nT:Walk\nM:4/4\nL:1/4\nQ:1/4=120\nK:G\n\"G\"G B d B|\"C\"c e g e|\"D\"d f a f|\"G\"g d B G|\n", 7,
     false, {{7, 0}, {0, 0}, {2, 0}, {7, 0}}},
    {"D minor", "X:2\nT:Lament\nM:4/4\nL:1/4\nQ:1/4=100\nK:Dm\n\"Dm\"D F A F|\"Gm\"G B d B|\"A7\"A ^c e g|\"Dm\"d A F D|\n", 2,
     true, {{2, 8}, {7, 8}, {9, 19}, {2, 8}}},
};

class Tunes : public Engine {
 protected:
  std::string Midi(const Tune& t) {
    const std::string abc = (m_dir / "tune.abc").string(), mid = (m_dir / "tune.mid").string();
    // The stream is a temporary and closes at the end of this statement, so the whole tune is on
    // disk before abc2midi opens it.
    std::ofstream(abc) << t.abc;
    EXPECT_EQ(std::system(("abc2midi '" + abc + "' -o '" + mid + "' > /dev/null 2>&1").c_str()), 0);
    return mid;
  }
  void Load(const std::string& mid) {
    FreshSong();
    SongFileState state;
    ASSERT_TRUE(OpenSongFile(*m_song, mid.c_str(), &state));
    m_song->ClearUndoHistory();
  }
};

TEST_F(Tunes, TheChordChannelGivesTheChordsAndTheMelodyItsKeyAndMostChords) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("abc2midi"), "abc2midi (package abcmidi)");
  LoadCsv(kTwoTracks);  // a first song for FreshSong to replace
  // FreshSong releases m_doc, so a document has to be connected before the first Load.
  m_doc = Connect();
  for (const Tune& t : kTunes) {
    SCOPED_TRACE(t.name);
    const std::string mid = Midi(t);
    Load(mid);
    auto chords = Run(2);
    std::vector<std::vector<Chd>> expected;
    for (const Chd& c : t.chords) expected.push_back({c});
    EXPECT_EQ(Chosen(*chords), expected);

    // The song is loaded again because Run connects another document and selects another track's
    // block; the melody is then analysed from a clean start.
    Load(mid);
    auto melody = Run(1);
    ASSERT_FALSE(melody->KeyRegions().empty());
    EXPECT_EQ(melody->KeyRegions()[0].tonic, t.tonic);
    EXPECT_EQ(melody->KeyRegions()[0].minor, t.minor);
    const auto chosen = Chosen(*melody);
    ASSERT_EQ(chosen.size(), 4u);
    int hits = 0;
    CObList* boxes = nullptr;
    ASSERT_TRUE(melody->GetCurChdBoxList(&boxes));
    for (int m = 0; m < 4; ++m) {
      // Whole slot lists are compared, so a measure the engine split into two chords is no hit
      // even if one of them is right.
      if (chosen[static_cast<size_t>(m)] == std::vector<Chd>{t.chords[static_cast<size_t>(m)]}) ++hits;
      bool listed = false;
      for (POSITION p = boxes->GetHeadPosition(); p;) {
        const auto* b = static_cast<CSwChdBox*>(boxes->GetNext(p));
        // Only boxes of a single measure that start in this one count; start is 1-based while m
        // counts from 0.
        if (b->measures != 1 || b->start.GetNumerator() != m + 1) continue;
        for (const CSwChdRow* r : b->rows)
          if (r->chords.size() == 1 && r->chords[0].root == t.chords[static_cast<size_t>(m)].root &&
              r->chords[0].type == t.chords[static_cast<size_t>(m)].type)
            listed = true;
      }
      EXPECT_TRUE(listed) << "measure " << m + 1;
    }
    // One measure in four may be given another chord, as a melody alone can fit several, but the
    // written chord must still be among the rows offered for every measure.
    EXPECT_GE(hits, 3);
  }
}

TEST(SwFrac, ClearingGivesNoughtOverOneAndANoughtDenominatorDividesToNought) {
  CSwFrac f(7, 2);
  // 7 / 2 is cut to 3, not rounded to 4.
  EXPECT_EQ(f.ToInt(), 3u);
  f.Clear();
  EXPECT_EQ(f.GetNumerator(), 0);
  EXPECT_EQ(f.GetDenominator(), 1);
  f.Set(5, 0);
  EXPECT_EQ(f.ToInt(), 0u);
}

// ---- The job ----

// An engine whose checks answer as told, logging the steps called.
class ScriptedEngine : public CSwEngine {
 public:
  ScriptedEngine() : CSwEngine(nullptr, nullptr) {}
  std::map<int, int> answers;  // step -> check answer
  std::vector<int> called;
  int CheckScoreNG() override { return Answer(0); }
  void DoStyleRead() override { called.push_back(1); }
  void DoKeySignatureRead() override { called.push_back(2); }
  int MessageForKeySignature() override { return Answer(3); }
  void DoKeySSA() override { called.push_back(4); }
  int CheckKeyNG() override { return Answer(5); }
  void DoSceneSSA() override { called.push_back(6); }
  int CheckSceneNG() override { return Answer(7); }
  void DoChdRhythmNoteDetect() override { called.push_back(8); }
  int CheckRhythmNoteNG() override { return Answer(9); }
  void DoChdDetect() override { called.push_back(10); }
  int CheckChdDetectNG() override { return Answer(11); }
  void DoAutoAssign() override { called.push_back(12); }
  void CopyInfomation() override { called.push_back(13); }

 private:
  int Answer(int step) {
    called.push_back(step);
    return answers.count(step) ? answers[step] : 0;
  }
};

// The run dialog's side: the commands the job posts.
class Receiver : public CDialog {
 public:
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_COMMAND) {
      commands.push_back(w);
      // Returning here keeps OK and Cancel from the dialog's own handling, so the window stays in
      // place and both commands of a run are recorded.
      return 0;
    }
    return CDialog::WindowProc(message, w, l);
  }
};

class Job : public ArrangeTest {
 protected:
  void SetUp() override {
    ArrangeTest::SetUp();
    // A failed assertion in the base SetUp only returns from that function, so it has to be asked
    // for here before the song is used.
    if (HasFatalFailure()) return;
    LoadCsv(kTwoTracks);
    m_doc = Connect();
    ASSERT_TRUE(m_receiver.Create(arrange::IDD_NOTIFY_WINDOW, CWnd::GetDesktopWindow()));
  }
  void TearDown() override {
    m_receiver.DestroyWindow();
    ArrangeTest::TearDown();
  }
  // Runs the job to its end; the steps it ran.
  std::vector<int> RunJob(bool cancelFirst = false) {
    CSWJob job;
    // The job lives on the stack. With auto delete on, the thread object would delete itself at
    // its end, and the handle and step list read below would go with it.
    job.m_bAutoDelete = FALSE;
    job.SetJob(m_receiver.GetSafeHwnd(), m_doc, &m_engine, nullptr, 0);
    // Starting suspended leaves room to request the cancel before the first step can run, so that
    // test doesn't depend on timing.
    EXPECT_TRUE(job.CreateThread(CREATE_SUSPENDED));
    if (cancelFirst) job.RequestCancel();
    job.ResumeThread();
    WaitForSingleObject(job.m_hThread, 10000);
    // The commands are posted from the job's thread and wait in this thread's queue, so the
    // receiver's list is read only after this.
    Settle();
    return job.StepsRun();
  }
  CArrangeDoc* m_doc = nullptr;
  ScriptedEngine m_engine;
  Receiver m_receiver;
};

TEST_F(Job, AllFourteenStepsRunInOrderAndTheEndIsPosted) {
  m_engine.answers[5] = 2;  // an answer other than 1 goes on
  const std::vector<int> steps = RunJob();
  EXPECT_EQ(steps.size(), 14u);
  EXPECT_EQ(m_engine.called, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(m_receiver.commands, (std::vector<WPARAM>{IDOK}));
}

TEST_F(Job, AFailedCheckCancelsThenEnds) {
  m_engine.answers[7] = 1;
  const std::vector<int> steps = RunJob();
  EXPECT_EQ(steps.back(), 7);
  EXPECT_EQ(m_engine.called.back(), 7);
  // A check answering 1 stops the run at once: nothing after step 7 is called, and the cancel
  // command comes before the closing OK.
  EXPECT_EQ(m_receiver.commands, (std::vector<WPARAM>{IDCANCEL, IDOK}));
}

TEST_F(Job, ACancelBeforeTheStartRunsNothingButEnds) {
  EXPECT_TRUE(RunJob(true).empty());
  EXPECT_TRUE(m_engine.called.empty());
  // Unlike a failed check, a cancel that was requested posts no cancel command of its own, only
  // the end.
  EXPECT_EQ(m_receiver.commands, (std::vector<WPARAM>{IDOK}));
}

TEST_F(Job, AStepWithoutAReadBracketEndsTheRun) {
  // A document the host never connected can open no bracket: step 2 ends the run.
  IUnknown* unk = nullptr;
  ASSERT_EQ(CreateArrangeDocument(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
  IArrangeDoc* face = nullptr;
  unk->QueryInterface(arrange::kIIDArrangeDoc, reinterpret_cast<void**>(&face));
  CArrangeDoc* unconnected = nullptr;
  face->GetDocument(&unconnected);
  // The extra interface reference can go at once, since unk still holds the object; the plain
  // pointer is good until unk is released.
  face->Release();
  CArrangeDoc* connected = m_doc;
  m_doc = unconnected;
  const std::vector<int> steps = RunJob();
  // The fixture's own document goes back before the other one is released, so TearDown never meets
  // a pointer to it.
  m_doc = connected;
  unk->Release();
  // Step 2 counts as run although its bracket could not be opened; steps 0 and 1 get by without
  // one.
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m_receiver.commands, (std::vector<WPARAM>{IDCANCEL, IDOK}));
}

}  // namespace
}  // namespace arrangetest
