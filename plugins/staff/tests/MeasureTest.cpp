// The measure builder on a real song: the grids it refuses, quantised onsets, heads handed
// over and tied across bar lines, tablature frets, the accidentals a measure shows, and the
// attachment each event brings.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "framework/doc/Lists.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

// The song's event list with the attachments of notes of one key taken away, as a host that
// attaches nothing to them would hand them out.
class StrippingList final : public IMPEventList {
 public:
  // Keeps a plain pointer and takes no reference, so the wrapped list has to outlive this object.
  explicit StrippingList(IMPEventList* inner) : m_inner(inner) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    // Answering for the list and for IUnknown with itself keeps the client's later calls on this
    // wrapper. An interface handed out by the wrapped list instead would lead around Strip.
    if (riid == IID_IMPEventList || riid == IID_IUnknown) {
      *ppv = this;
      // The reference goes to the wrapped list, where Release also gives it back, so the two stay
      // balanced.
      AddRef();
      return S_OK;
    }
    return m_inner->QueryInterface(riid, ppv);
  }
  // No count is kept here and neither call deletes the wrapper. Its life is that of the
  // StrippingHost that holds it by value, however many references a client still has.
  STDMETHODIMP_(ULONG) AddRef() override { return m_inner->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_inner->Release(); }
  // The four reading calls, this one, GetNext, GetPrev and Get, make the real call first and then
  // let Strip edit the record it filled in. A new reading call has to go the same way, or the
  // attachment would show again through it.
  STDMETHODIMP GetFirst(MPOBJECTID* ids, int level, void* r, POSITION* next, DWORD f) override {
    return Strip(m_inner->GetFirst(ids, level, r, next, f), level, r);
  }
  STDMETHODIMP GetNext(MPOBJECTID* ids, int level, void* r, POSITION* next, DWORD f) override {
    return Strip(m_inner->GetNext(ids, level, r, next, f), level, r);
  }
  STDMETHODIMP GetPrev(MPOBJECTID* ids, int level, void* r, POSITION* next, DWORD f) override {
    return Strip(m_inner->GetPrev(ids, level, r, next, f), level, r);
  }
  STDMETHODIMP Get(MPOBJECTID* ids, int level, void* r, DWORD f) override {
    return Strip(m_inner->Get(ids, level, r, f), level, r);
  }
  // From here down the calls change or select rather than read events, so they pass through
  // untouched: the song itself keeps its attachments, and only what is read back differs.
  STDMETHODIMP Set(MPOBJECTID* ids, int level, const void* r, DWORD mask) override { return m_inner->Set(ids, level, r, mask); }
  STDMETHODIMP Insert(MPOBJECTID* ids, int level, const void* r) override { return m_inner->Insert(ids, level, r); }
  STDMETHODIMP Move(int level, MPOBJECTID* from, MPOBJECTID* to, int64_t t, _MPTIME_FORMAT f) override {
    return m_inner->Move(level, from, to, t, f);
  }
  STDMETHODIMP Reserved10() override { return m_inner->Reserved10(); }
  STDMETHODIMP Delete(int level, MPOBJECTID* ids) override { return m_inner->Delete(level, ids); }
  STDMETHODIMP BeginEdit(int mode, const WCHAR* name) override { return m_inner->BeginEdit(mode, name); }
  STDMETHODIMP EndEdit(BOOL commit) override { return m_inner->EndEdit(commit); }
  STDMETHODIMP Select(int level, int op, DWORD mask, MPOBJECTID* ids, DWORD a, DWORD b, DWORD c, DWORD d,
                      DWORD e) override {
    return m_inner->Select(level, op, mask, ids, a, b, c, d, e);
  }
  STDMETHODIMP GetUndoName(WCHAR** name, BOOL redo) override { return m_inner->GetUndoName(name, redo); }
  STDMETHODIMP Undo(BOOL redo) override { return m_inner->Undo(redo); }

  // No note has key -1, so nothing is stripped until a test sets a key. It is looked at on each
  // read, so it can be changed between builds.
  int m_strippedKey = -1;

 private:
  // Takes the attachment from a successfully read note of the chosen key and returns the call's
  // own result. The order of the conditions matters: the record is a tagMPEVENT only at event
  // level, and its fields mean something only after success, so both are checked before it is
  // touched.
  HRESULT Strip(HRESULT hr, int level, void* r) {
    auto* e = static_cast<tagMPEVENT*>(r);
    if (SUCCEEDED(hr) && level == MPLEVEL_EVENT && e->kind == MPEVENT_NOTE && e->bytes[0] == m_strippedKey &&
        e->attach) {
      // The record owns a reference to its attachment. It is given back here and the pointer
      // cleared, so a reader that later clears the record does not release it a second time.
      e->attach->Release();
      e->attach = nullptr;
    }
    return hr;
  }
  IMPEventList* m_inner;
};

// A host in front of the real one that swaps in the stripping list: a query for the event list is
// answered by m_list, all other queries by the real host. The plugin connected to it reads its
// events through Strip without knowing it.
class StrippingHost final : public IUnknown {
 public:
  StrippingHost(IUnknown* host, IMPEventList* inner) : m_list(inner), m_host(host) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    // This goes through the list's own QueryInterface, so the reference handed out is counted on
    // the wrapped list and not on the host.
    if (riid == IID_IMPEventList) return m_list.QueryInterface(riid, ppv);
    return m_host->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return m_host->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_host->Release(); }
  StrippingList m_list;

 private:
  IUnknown* m_host;
};

// Connects the staff through a StrippingHost and builds measures from one block of the MIDI track.
// The measures built through its helpers are owned by m_measures, and heads that run past a bar
// line travel from one build to the next in m_carry.
class MeasureBuilder : public StaffHostTest {
 protected:
  void SetUp() override {
    StaffHostTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // lines below would run on a host that was never set up.
    if (HasFatalFailure()) return;
    RegisterScoreData();
    // The wrapper has to exist before the staff connects, and it lives until the fixture is
    // destroyed, which is after TearDown has disconnected the staff.
    m_host = std::make_unique<StrippingHost>(Host(), Song().EventList());
    DWORD flags = 0;
    ASSERT_EQ(ConnectStaff(m_host.get(), &flags), S_OK);
    ASSERT_TRUE(m_staff->GetTimeValue(2, &m_q));
    // The tests write times as if a quarter were 480 and multiply by m_u: with a quarter of 960 it
    // is 2, and 240 * m_u is still an 8th. The division is whole, so this holds for time bases
    // that are multiples of 480.
    m_u = m_q / 480;
    // Room for eight 4/4 measures, each of four quarters.
    m_block = AddBlock(m_midi, 0, 8 * 4 * m_q);
    ASSERT_NE(m_block, nullptr);
    ASSERT_TRUE(m_font.SetupSize(0));
  }
  void TearDown() override {
    for (CStaffMeasure* m : m_measures) delete m;
    while (!m_carry.IsEmpty()) {
      auto* h = static_cast<CSymHead*>(m_carry.RemoveHead());
      if (!h->m_placed) delete h;
    }
    m_staff->Disconnect();
    StaffHostTest::TearDown();
  }
  void AddNotes(const std::vector<Note>& notes) { AddNotesTo(m_midi, m_block, notes); }
  // Gives the position at which a cursor starts, or null if the call sets none. The record is read
  // only to get at that position, so it is cleared at once to give back what it holds.
  POSITION FirstEvent() {
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF);
    ClearEventRecord(&e);
    return event;
  }
  // Measures 1..count built in turn with one event cursor and the heads each hands over.
  std::vector<CStaffMeasure*> BuildMeasures(int count, int quantize, int keySig = 7, int transposition = 0,
                                            const CStaffSetting* setting = nullptr, WORD clefs = 0,
                                            bool finish = true) {
    // The cursor moves on as measures are built, so they have to be built from 1 upwards. To look
    // at measure 3 a test builds 1 and 2 as well.
    StaffEventCursor cursor(FirstEvent());
    std::vector<CStaffMeasure*> built;
    for (int m = 1; m <= count; ++m) {
      auto* measure = new CStaffMeasure;
      // Each build gets an empty list for the heads it hands over while it reads those of earlier
      // measures from m_carry. They are joined only after the build, so a measure never meets its
      // own outgoing heads as incoming ones.
      CPtrList carryOut(10);
      const BYTE r = measure->Build(m_staff, m_midi, m_block, &cursor, m, &m_font, &m_carry, &carryOut, keySig,
                                    quantize, transposition, m_q, setting, clefs, 0);
      EXPECT_EQ(r, kBuildOk) << "measure " << m;
      // Without Finish the heads keep the onset and remaining length that Build gave them, which
      // lets a test look at the hand-over before note values are written and heads are split.
      if (finish) {
        EXPECT_EQ(measure->Finish(transposition), kBuildOk);
      }
      m_carry.AddTail(&carryOut);
      built.push_back(measure);
      // From here the fixture owns the measure. A test that deletes measures early has to empty
      // this list too, or TearDown would delete them again.
      m_measures.push_back(measure);
    }
    return built;
  }

  // The first measure of a new one-measure block holding the notes, built at the 16th grid
  // unless told; the measures built before are dropped.
  CStaffMeasure* BuildInNewBlock(const std::vector<Note>& notes, int keySig = 7, int transposition = 0,
                                 int quantize = 5, const CStaffSetting* setting = nullptr) {
    for (CStaffMeasure* m : m_measures) delete m;
    m_measures.clear();
    // AddNotes and BuildMeasures both work on m_block, so it points at the new block for the
    // length of this call and is then put back. The notes of earlier cases stay in their own
    // blocks and do not reach this measure.
    const POSITION block = m_block;
    m_block = AddBlock(m_midi, 0, 4 * m_q);
    AddNotes(notes);
    // BuildMeasures takes the grid before the key signature, the reverse of this function's order.
    // Both are ints, so a mix-up would compile. The measure returned belongs to m_measures and is
    // gone at the next call of this function.
    CStaffMeasure* built = BuildMeasures(1, quantize, keySig, transposition, setting)[0];
    m_block = block;
    return built;
  }

  std::unique_ptr<StrippingHost> m_host;
  CStaffFont m_font;
  int m_q = 480, m_u = 1;
  POSITION m_block = nullptr;
  CPtrList m_carry{10};
  std::vector<CStaffMeasure*> m_measures;
};

TEST_F(MeasureBuilder, GridsThatCannotShowTheMeasureAreRefused) {
  // 4/4, then 6/8 from measure 2, 5/16 from measure 3, 4/4 again from measure 4.
  AddMeta(4 * m_q, {0x58, 6, 3, 24, 8});
  // The 6/8 measure lasts three quarters, so 5/16 begins at 7 quarters. It lasts five 16ths, a
  // quarter and a quarter of one, which puts the next change at 8.25 quarters. The meter's second
  // byte is the power of two of its denominator: 3 stands for 8, 4 for 16.
  AddMeta(4 * m_q + 3 * m_q, {0x58, 5, 4, 24, 8});
  AddMeta(4 * m_q + 3 * m_q + 5 * m_q / 4, {0x58, 4, 2, 24, 8});
  struct Case {
    int measure, quantize;
    BYTE result;
  };
  // Grid 3 is the quarter, 4 the 8th, 5 the 16th and 7 the 64th. In these cases a grid coarser
  // than the meter's unit is refused: 4/4 refuses 2 and takes 3, 6/8 refuses 3 and takes 4, 5/16
  // refuses 4 and takes 5. Grid 0 is refused as well.
  const Case cases[] = {{1, 2, kBuildRefused}, {1, 3, kBuildOk}, {1, 7, kBuildOk}, {2, 3, kBuildRefused},
                        {2, 4, kBuildOk},      {3, 4, kBuildRefused}, {3, 5, kBuildOk}, {4, 0, kBuildRefused}};
  for (const Case& c : cases) {
    CStaffMeasure m;
    CPtrList carryOut(10);
    StaffEventCursor cursor;
    EXPECT_EQ(m.Build(m_staff, m_midi, m_block, &cursor, c.measure, &m_font, nullptr, &carryOut, 7, c.quantize, 0,
                      m_q, nullptr, 0, 0),
              c.result)
        << "measure " << c.measure << " at " << c.quantize;
  }
  // A measure the grid refuses is tried once more at the 64th grid, then left empty.
  std::vector<int> tried;
  // Measure 3 is the 5/16 one: grid 4 is refused, and the second try at 7 succeeds. The helper
  // reports the grid that worked, not the one asked for.
  const MeasureBuild five = BuildMeasure(4, [&](CStaffMeasure* m, int q) {
    tried.push_back(q);
    CPtrList carryOut(10);
    StaffEventCursor cursor;
    return m->Build(m_staff, m_midi, m_block, &cursor, 3, &m_font, nullptr, &carryOut, 7, q, 0, m_q, nullptr, 0, 0);
  });
  EXPECT_EQ(tried, (std::vector<int>{4, 7}));
  EXPECT_FALSE(five.empty);
  EXPECT_EQ(five.quantize, 7);
  // The caller owns the measure the helper returns. It was never put into m_measures, so TearDown
  // would not free it.
  delete five.measure;
  tried.clear();
  // The callback refuses every grid, so both tries fail. The result then carries no measure, and a
  // caller has to look at empty before using the pointer.
  const MeasureBuild never = BuildMeasure(6, [&](CStaffMeasure*, int q) {
    tried.push_back(q);
    return kBuildRefused;
  });
  EXPECT_EQ(tried, (std::vector<int>{6, 7})) << "no third try";
  EXPECT_TRUE(never.empty);
  EXPECT_EQ(never.measure, nullptr);
}

TEST_F(MeasureBuilder, MeasuresBuiltInTurnTakeTheirOwnMeterAcrossItsChanges) {
  // 4/4, then 3/4 from measure 2, 6/8 from measure 4 and 4/4 again from measure 5: a line's
  // measures built one after another on one cursor keep a meter only up to its next change.
  const int q = m_q;
  AddMeta(4 * q, {0x58, 3, 2, 24, 8});
  AddMeta(10 * q, {0x58, 6, 3, 24, 8});
  AddMeta(13 * q, {0x58, 4, 2, 24, 8});
  struct Meter {
    int start, length, beat, numerator, exponent;
  };
  // Measure 3 starts at 7 quarters with no meter event of its own and still has to be 3/4. The 6/8
  // measure after it is also three quarters long, so only its beat of half a quarter, its
  // numerator and its exponent tell the two apart.
  const Meter meters[] = {{0, 4 * q, q, 4, 2},      {4 * q, 3 * q, q, 3, 2},  {7 * q, 3 * q, q, 3, 2},
                          {10 * q, 3 * q, q / 2, 6, 3}, {13 * q, 4 * q, q, 4, 2}, {17 * q, 4 * q, q, 4, 2}};
  const std::vector<CStaffMeasure*> built = BuildMeasures(6, 5);
  ASSERT_EQ(built.size(), std::size(meters));
  for (size_t i = 0; i < built.size(); ++i) {
    const CStaffMeasure& m = *built[i];
    const Meter& want = meters[i];
    SCOPED_TRACE(::testing::Message() << "measure " << i + 1);
    EXPECT_EQ(m.m_measureStart, want.start);
    EXPECT_EQ(m.m_measureLength, want.length);
    EXPECT_EQ(m.m_beatLength, want.beat);
    EXPECT_EQ(m.m_numerator, want.numerator);
    EXPECT_EQ(m.m_denomExp, want.exponent);
  }
}

TEST_F(MeasureBuilder, OnsetsGoToTheNearerOfThePlainAndTripletGrids) {
  CStaffMeasure m;
  CPtrList carryOut(10);
  StaffEventCursor cursor;
  // At 480 to the quarter with a 16th grid: plain 120, triplet 80.
  ASSERT_EQ(m.Build(m_staff, m_midi, m_block, &cursor, 1, &m_font, nullptr, &carryOut, 7, 5, 0, 480, nullptr, 0, 0),
            kBuildOk);
  struct Case {
    unsigned t, expected;
  };
  // 100 is 20 away from both 80 and 120, and the plain grid wins the tie. 59 is 59 from the plain
  // 0 but 21 from the triplet 80, so it goes to 80. 150 is 30 from 120 and 10 from 160, so it goes
  // to 160.
  const Case cases[] = {{80, 80}, {100, 120}, {0, 0}, {59, 80}, {130, 120}, {150, 160}, {170, 160}};
  for (const Case& c : cases) EXPECT_EQ(m.QuantizeTime(c.t), c.expected) << c.t;
  // A measure built after it at another time base leaves it its own grid and tuplet steps (a
  // 16th of a quintuplet lasts 96 at 480 to the quarter, 192 at 960).
  {
    CStaffMeasure finer;
    StaffEventCursor other;
    ASSERT_EQ(finer.Build(m_staff, m_midi, m_block, &other, 1, &m_font, nullptr, &carryOut, 7, 5, 0, 960, nullptr, 0, 0),
              kBuildOk);
    // At 960 to the quarter the plain 16th is 240, so 100 is 100 from the plain 0 and 60 from the
    // triplet 160. The first measure, with its own grid, still sends 100 to 120.
    EXPECT_EQ(finer.QuantizeTime(100), 160u) << "its triplet 16ths are 160";
    EXPECT_EQ(finer.m_tuplet4to7[1][4], 192);
  }
  for (const Case& c : cases) EXPECT_EQ(m.QuantizeTime(c.t), c.expected) << c.t << " after another time base";
  EXPECT_EQ(m.m_tuplet4to7[1][4], 96);
  // RoundToGrid knows only the plain grid, so 59 falls to 0 here although QuantizeTime sends it to
  // the triplet 80. Exactly half a step, 60, rounds up.
  EXPECT_EQ(m.RoundToGrid(59), 0u);
  EXPECT_EQ(m.RoundToGrid(60), 120u);
  // 4/4 at a 16th grid: half, quarter, 8th, then the grid; 6/8: M/2, M/6, the fill from M/12
  // (which stores its first value even when that is the grid), then the grid. Measures built in
  // turn take their own meter's and grid's, whatever the one before took.
  AddMeta(4 * m_q, {0x58, 6, 3, 24, 8});
  struct Levels {
    int measure, quantize;
    std::vector<unsigned> levels;
  };
  const unsigned q = static_cast<unsigned>(m_q);
  // With a quarter of 480 the 4/4 levels are 960, 480, 240 and 120, and at the 8th grid the list
  // ends at 240. The 6/8 measure is 1440 long and gives 720, 240, 120 and then 120 again as the
  // grid. One row is repeated and the first returns at the end, so levels left over from another
  // build would show.
  const Levels levelCases[] = {{1, 5, {2 * q, q, q / 2, q / 4}},
                               {1, 4, {2 * q, q, q / 2}},
                               {2, 5, {3 * q / 2, q / 2, q / 4, q / 4}},
                               {2, 5, {3 * q / 2, q / 2, q / 4, q / 4}},
                               {1, 5, {2 * q, q, q / 2, q / 4}}};
  for (const Levels& c : levelCases) {
    CStaffMeasure grid;
    ASSERT_EQ(grid.Build(m_staff, m_midi, m_block, &cursor, c.measure, &m_font, nullptr, &carryOut, 7, c.quantize, 0,
                         m_q, nullptr, 0, 0),
              kBuildOk);
    EXPECT_EQ(std::vector<unsigned>(grid.m_beatLevels, grid.m_beatLevels + grid.m_levelCount), c.levels)
        << c.measure << " at " << c.quantize;
  }
}

TEST_F(MeasureBuilder, HeadsAreHandedOverAndTiedAcrossTheBarLine) {
  const int bar = 4 * m_q, u = m_u;
  // The second note starts 1860 into measure 2 at 480 to the quarter. The plain grid offers 1920,
  // 60 away, and the triplet grid 1840, 20 away, so it stands at 1840 with 80 left before the bar
  // line. It ends 420 into measure 3, which is the length of the tied head there.
  AddNotes({{bar - 10 * u, 64, 480 * u},       // quantised onto the bar line: shown in measure 2 only
            {2 * bar - 60 * u, 67, 480 * u},   // from 60 before bar 3: tied on into measure 3
            {u * 240, 60, 240 * u}});          // a plain 8th in measure 1
  // Before the written lengths: where each note stands and how much of it is left.
  const std::vector<CStaffMeasure*> built = BuildMeasures(3, 5, 7, 0, nullptr, 0, false);
  struct Shown {
    int measure, key, onset, length;
    BYTE ties;
    bool tiedFromPrevious;
  };
  std::vector<Shown> shown;
  for (size_t i = 0; i < built.size(); ++i)
    for (const CSymHead* h : built[i]->Work())
      shown.push_back({int(i) + 1, h->m_noteNumber, h->m_time, h->m_length, h->m_tieFlags, h->m_tiePartner != nullptr});
  // The note 10 before the bar line leaves no head in measure 1. In measure 2 it keeps 470 of its
  // 480, because its end stays where it was played while its onset moves to the line.
  const std::vector<Shown> expected = {
      {1, 60, 240 * u, 240 * u, 0, false},
      {2, 64, 0, 470 * u, 0, false},
      {2, 67, bar - 80 * u, 80 * u, kTieIntoNext, false},
      {3, 67, 0, 420 * u, kTieFromPrevious, true},
  };
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].measure, expected[i].measure);
    EXPECT_EQ(shown[i].key, expected[i].key);
    EXPECT_EQ(shown[i].onset, expected[i].onset);
    EXPECT_EQ(shown[i].length, expected[i].length);
    EXPECT_EQ(shown[i].ties, expected[i].ties);
    EXPECT_EQ(shown[i].tiedFromPrevious, expected[i].tiedFromPrevious);
  }
  // Middle C at position 35 on a treble stave, a bass clef moves G2 to 37.
  EXPECT_EQ(built[0]->Work()[0]->m_staffPos, 35);
  // A diatonic step is half a staff space and y grows downwards from position 0 at 37 spaces. With
  // a space of 10, position 35 gives 370 - 175 = 195. The product is halved as an integer, so for
  // an odd space the half pixel is dropped before the subtraction.
  EXPECT_EQ(built[0]->Work()[0]->m_y, m_font.m_staffSpace * 37 - (m_font.m_staffSpace * 35) / 2);
}

TEST_F(MeasureBuilder, EveryEventBringsItsOwnAttachment) {
  // Key 61 comes without an attachment: it is not shown, whatever the note before it carried.
  m_host->m_list.m_strippedKey = 61;
  AddNotes({{0, 60, 480 * m_u}, {480 * m_u, 61, 480 * m_u}, {960 * m_u, 62, 480 * m_u}});
  const std::vector<CStaffMeasure*> built = BuildMeasures(1, 5);
  std::vector<int> keys;
  for (const CSymHead* h : built[0]->Work()) keys.push_back(h->m_noteNumber);
  EXPECT_EQ(keys, (std::vector<int>{60, 62}));
}

TEST_F(MeasureBuilder, TablatureFretsAndClefsPlaceTheHeads) {
  CStaffSetting tab;
  tab.m_byte0 = 3;
  for (BYTE s = 0; s < 6; ++s) tab.m_group1[s] = s;  // string s on channel s
  // Only string 2 is given a value. Key 60 lies five semitones above 55 and shows glyph 36, while
  // key 50 lies below it and shows glyph 56 instead of being left out. Channel 9 matches none of
  // the six strings, so its note disappears.
  tab.m_group2[2] = 55;
  AddNotes({{0, 60, 240 * m_u, 2}, {240 * m_u, 50, 240 * m_u, 2}, {480 * m_u, 60, 240 * m_u, 9}});
  const std::vector<CStaffMeasure*> built = BuildMeasures(1, 5, 7, 0, &tab);
  ASSERT_EQ(built[0]->Work().size(), 2u) << "a channel of no string is not shown";
  EXPECT_EQ(built[0]->Work()[0]->m_tabGlyph, 36);
  EXPECT_EQ(built[0]->Work()[1]->m_tabGlyph, 56);
  // These measures were built with the tablature setting and are done with. The list is emptied
  // along with them so TearDown does not delete them twice.
  for (CStaffMeasure* m : m_measures) delete m;
  m_measures.clear();

  CStaffSetting plain;
  AddNotes({{4 * m_q, 43, 240 * m_u}});
  // The cursor starts at the block's first event, which lies in measure 1, while measure 2 is the
  // one built. The build has to pass over the earlier notes, and just one head may remain.
  StaffEventCursor cursor(FirstEvent());
  CStaffMeasure bass;
  CPtrList carryOut(10);
  ASSERT_EQ(bass.Build(m_staff, m_midi, m_block, &cursor, 2, &m_font, nullptr, &carryOut, 7, 5, 0, m_q, &plain, 1, 0),
            kBuildOk);
  ASSERT_EQ(bass.Work().size(), 1u);
  // Key 43 is ten diatonic steps below middle C, position 25 on the scale where middle C is 35.
  // The bass clef, clef word 1, adds twelve steps and gives 37.
  EXPECT_EQ(bass.Work()[0]->m_staffPos, 37);
}

TEST_F(MeasureBuilder, AccidentalsFollowTheKeyAndWhatTheMeasureHasWritten) {
  struct Case {
    const char* what;
    // Key signatures count from 7 for C major, up by one for each sharp and down by one for each
    // flat: 8 is G major and 6 is F major.
    int keySig;
    int transposition;
    std::vector<int> keys;
    std::vector<int> accidentals;  // 0 none, 1 sharp, 2 flat, 3 natural
  };
  // In F major the first 70 is covered by the signature, 71 needs a natural, and that natural
  // makes the next 70 write its flat again. Transposing 120 by 15 gives 135 and 3 by -12 gives -9,
  // both outside 0 to 127. No memory is kept for them, so the repeated note shows its flat a
  // second time.
  const Case cases[] = {
      {"C major: F# F# F", 7, 0, {66, 66, 65}, {1, 0, 3}},
      {"G major: F# F F#", 8, 0, {66, 65, 66}, {0, 3, 1}},
      {"octaves keep their own memory", 7, 0, {66, 78}, {1, 1}},
      {"F major: B flat, B natural, B flat", 6, 0, {70, 71, 70}, {0, 3, 2}},
      {"transposed up a tone: F#", 7, 2, {64, 64}, {1, 0}},
      {"keys beyond the memory take the key's table", 7, 15, {120, 120}, {2, 2}},
      {"keys below it too", 7, -12, {3, 3}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Note> notes;
    for (size_t i = 0; i < c.keys.size(); ++i) notes.push_back({int(i) * 240 * m_u, c.keys[i], 240 * m_u});
    const CStaffMeasure* built = BuildInNewBlock(notes, c.keySig, c.transposition);
    std::vector<int> shown;
    for (const CSymHead* h : built->Work()) shown.push_back(h->m_accidental);
    EXPECT_EQ(shown, c.accidentals);
  }
}

// A note's stave and the stave whose voices it joins. On an ordinary staff split by key a placed
// note joins the stave it is placed on; on staves chosen by channel it stays with its channel's
// voices wherever it is placed.
TEST(StaveAssignment, PlacementMovesTheStaveAndOnlyASplitStaffsVoices) {
  struct Case {
    const char* what;
    BYTE kind, secondStave;
    DWORD channel;
    int key;
    BYTE placement;
    // home is the stave whose voices the note joins, stave the one it is drawn on. The two differ
    // only where staves are chosen by channel and the note is placed elsewhere.
    BYTE home, stave;
  };
  // Placement 0 leaves the choice to key or channel, while 1, 2 and 3 name a stave from the top.
  // On a split staff of two staves both 2 and 3 mean the lower one. A single staff and a tablature
  // have no other stave to move to, so the placement changes nothing there.
  const Case cases[] = {
      {"split: below the split key", 0, 1, 0, 59, 0, 1, 1},
      {"split: at the split key", 0, 1, 0, 60, 0, 0, 0},
      {"split: placed up", 0, 1, 0, 40, 1, 0, 0},
      {"split: placed down", 0, 1, 0, 70, 2, 1, 1},
      {"split: placed down, 3", 0, 1, 0, 70, 3, 1, 1},
      {"single", 0, 0, 0, 40, 2, 0, 0},
      {"by channel: second channel", 1, 0, 2, 60, 0, 1, 1},
      {"by channel: second channel placed up", 1, 0, 2, 60, 1, 1, 0},
      {"by channel: first channel placed down", 1, 0, 1, 60, 2, 0, 1},
      {"tablature", 3, 0, 1, 60, 2, 0, 0},
      {"three staves: third channel", 4, 0, 3, 60, 0, 2, 2},
      {"three staves: third channel placed on the first", 4, 0, 3, 60, 1, 2, 0},
      {"three staves: first channel placed on the third", 4, 0, 1, 60, 3, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CStaffSetting s;
    s.m_byte0 = c.kind;
    s.m_byte1 = c.secondStave;
    s.m_byte8 = 60;
    s.m_group1[0] = 1;
    s.m_group1[1] = 2;
    s.m_group1[2] = 3;
    // 9 is no stave, so an output that AssignStave leaves unset fails the comparison instead of
    // passing by chance as 0.
    BYTE home = 9, stave = 9;
    AssignStave(s, c.placement, c.channel, c.key, &home, &stave);
    EXPECT_EQ(home, c.home);
    EXPECT_EQ(stave, c.stave);
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

TEST_F(MeasureBuilder, LengthsAreWrittenInNoteValuesAndTiedAtTheBeat) {
  const int u = m_u;
  struct Written {
    int onset, length, glyph;
    BYTE dotted, flags, ties;
  };
  struct Case {
    const char* what;
    std::vector<Note> notes;
    std::vector<Written> heads;  // of the first note and what it was split into
  };
  // A gate of 400 is written as the 480 up to the next note, but 300 with the next note at 960
  // becomes 360 and is not stretched over the gap. The 240 starting at 360 crosses the beat at 480
  // and is cut there into two 16ths, while 720 from the start of the measure needs no cut.
  const Case cases[] = {
      {"gate 400 before a note at the beat: a quarter", {{0, 60, 400 * u}, {480 * u, 62, 480 * u}},
       {{0, 480 * u, 4, 0, 0, 0}}},
      {"gate 300 before a note at the half: a dotted 8th", {{0, 60, 300 * u}, {960 * u, 62, 960 * u}},
       {{0, 360 * u, 4, 1, 1, 0}}},
      {"across the beat: two tied 16ths", {{360 * u, 60, 240 * u}},
       {{360 * u, 120 * u, 4, 0, 2, kTieIntoNext}, {480 * u, 120 * u, 4, 0, 2, kTieFromPrevious}}},
      {"720 alone: one dotted quarter", {{0, 60, 720 * u}}, {{0, 720 * u, 4, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CStaffMeasure* built = BuildInNewBlock(c.notes);
    std::vector<const CSymHead*> heads;
    for (const CSymHead* h : built->Work())
      if (h->m_noteNumber == 60) heads.push_back(h);
    ASSERT_EQ(heads.size(), c.heads.size());
    for (size_t i = 0; i < heads.size(); ++i) {
      EXPECT_EQ(heads[i]->m_time, c.heads[i].onset) << i;
      EXPECT_EQ(heads[i]->m_length, c.heads[i].length) << i;
      EXPECT_EQ(heads[i]->m_glyph, c.heads[i].glyph) << i;
      EXPECT_EQ(heads[i]->m_dotted, c.heads[i].dotted) << i;
      EXPECT_EQ(heads[i]->m_flagCount, c.heads[i].flags) << i;
      EXPECT_EQ(heads[i]->m_tieFlags, c.heads[i].ties) << i;
      // Each further piece points back at the piece directly before it, so a long note is a chain
      // rather than a set of pieces all tied to the first.
      if (i > 0) {
        EXPECT_EQ(heads[i]->m_tiePartner, heads[i - 1]);
      }
    }
  }
}

TEST_F(MeasureBuilder, TheBeatRuleSplitsALongNoteAfterAnOffbeatStart) {
  const int u = m_u;
  AddNotes({{240 * u, 60, 960 * u}});
  StaffEventCursor cursor(FirstEvent());
  CPtrList carryOut(10);
  auto measure = std::make_unique<CStaffMeasure>();
  CStaffMeasure* m = measure.get();
  ASSERT_EQ(m->Build(m_staff, m_midi, m_block, &cursor, 1, &m_font, nullptr, &carryOut, 7, 5, 0, m_q, nullptr, 0, 0),
            kBuildOk);
  ASSERT_EQ(m->Work().size(), 1u);
  CSymHead* h = m->Work()[0];
  // The length is set by hand so that SplitNote starts from a known value. Finish has not been
  // called, so the note is still one uncut head.
  h->m_length = 960 * u;
  // The head starts at 240, so its first piece ends at the beat at 480 after 240. The 720 left
  // over can then be written as one dotted quarter.
  ASSERT_EQ(m->SplitNote(h, 0, true, nullptr), kBuildOk);
  ASSERT_EQ(m->Work().size(), 2u);
  EXPECT_EQ(m->Work()[0]->m_length, 240 * u);
  EXPECT_EQ(m->Work()[1]->m_time, 480 * u);
  EXPECT_EQ(m->Work()[1]->m_length, 720 * u);
  EXPECT_EQ(m->Work()[1]->m_dotted, 1) << "a dotted quarter";
  // The original head is kept and shortened to the first piece; the new head is added after it and
  // tied back to it. Pointers to the original stay valid through the split.
  EXPECT_EQ(m->Work()[1]->m_tiePartner, h);
}

TEST_F(MeasureBuilder, ARestIsSplitAtTheMetricLevelsItCrosses) {
  const std::vector<CStaffMeasure*> built = BuildMeasures(1, 5);
  CStaffMeasure* m = built[0];
  const int u = m_u;
  std::vector<CSymRest*> rests;
  auto* rest = new CSymRest;
  rest->m_time = 120 * u;
  rest->m_length = 1800 * u;
  rests.push_back(rest);
  // The vector is passed by reference and grows as pieces are inserted after the rest at index 0.
  // The empty 4/4 measure only lends its metric levels and grid, and the pieces are not added to
  // it, which is why the test deletes them itself at the end.
  ASSERT_EQ(m->SplitRest(rest, rests, 0, 0), kBuildOk);
  struct Piece {
    int onset, length, glyph;
  };
  // The rest runs from 120 to the end of the measure at 1920. Each piece reaches to the next
  // stronger point, 240, 480, 960 and then the end, so the values double: 16th, 8th, quarter,
  // half. The glyph number goes down by one with each doubling.
  const std::vector<Piece> expected = {
      {120 * u, 120 * u, 18}, {240 * u, 240 * u, 17}, {480 * u, 480 * u, 16}, {960 * u, 960 * u, 15}};
  ASSERT_EQ(rests.size(), expected.size());
  for (size_t i = 0; i < rests.size(); ++i) {
    EXPECT_EQ(rests[i]->m_time, expected[i].onset) << i;
    EXPECT_EQ(rests[i]->m_length, expected[i].length) << i;
    EXPECT_EQ(rests[i]->m_glyph, expected[i].glyph) << i;
  }
  // The whole rest hangs from the second line: 16 spaces below the staff's top reference.
  EXPECT_EQ(rests[3]->m_y, static_cast<int>(16.5 * m_font.m_staffSpace + 0.5));
  // A rest that is not a multiple of the grid cannot be written.
  CSymRest odd;
  odd.m_time = 0;
  // The measure was built at the 16th grid, 120 at 480 to the quarter, and 100 is no multiple of
  // that. This rest lives on the stack and stays in its own vector, away from the deletion below.
  odd.m_length = 100 * u;
  std::vector<CSymRest*> alone = {&odd};
  EXPECT_EQ(m->SplitRest(&odd, alone, 0, 0), kBuildUnwritten);
  for (CSymRest* r : rests) delete r;
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

TEST_F(MeasureBuilder, NotesOnTheTripletGridFormGroupsOfThree) {
  const int u = m_u;
  struct Head {
    int onset, length;
    bool triplet;
    BYTE role;
    int key;  // group key, 0 for none
  };
  struct Case {
    const char* what;
    std::vector<Note> notes;
    std::vector<Head> heads;
    std::vector<int> restOnsets;  // triplet rests added
  };
  // A triplet 8th lasts 160 at 480 to the quarter. The lone head at 320 moves to the nearest plain
  // 16th, 360. In the refused case 160 falls back to 120, while 240 already lies on the plain grid
  // and stays. The long third member ends its triplet piece at 480 and goes on as an ordinary head
  // there.
  const Case cases[] = {
      {"three triplet 8ths",
       {{0, 60, 150 * u}, {160 * u, 62, 150 * u}, {320 * u, 64, 150 * u}},
       {{0, 160 * u, true, 0, 1}, {160 * u, 160 * u, true, 1, 1}, {320 * u, 160 * u, true, 2, 1}},
       {}},
      {"the first member missing: a rest in its place",
       {{160 * u, 62, 150 * u}, {320 * u, 64, 150 * u}},
       {{160 * u, 160 * u, true, 1, 1}, {320 * u, 160 * u, true, 2, 1}},
       {0}},
      {"a lone head off the plain grid is snapped onto it (and then tied over the beat)",
       {{320 * u, 64, 150 * u}},
       {{360 * u, 120 * u, false, 0, 0}, {480 * u, 120 * u, false, 0, 0}},
       {}},
      {"a first member whose written end meets a note is refused",
       {{0, 60, 150 * u}, {160 * u, 62, 150 * u}, {240 * u, 64, 240 * u}},
       {{0, 0, false, 0, 0}, {120 * u, 0, false, 0, 0}, {240 * u, 0, false, 0, 0}},
       {}},
      {"a long third member is split at the slot",
       {{0, 60, 150 * u}, {160 * u, 62, 150 * u}, {320 * u, 64, 300 * u}},
       {{0, 160 * u, true, 0, 1}, {160 * u, 160 * u, true, 1, 1}, {320 * u, 160 * u, true, 2, 1}, {480 * u, 0, false, 0, 0}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CStaffMeasure* built = BuildInNewBlock(c.notes);
    const std::vector<CSymHead*>& work = built->Work();
    ASSERT_EQ(work.size(), c.heads.size());
    for (size_t i = 0; i < work.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(work[i]->m_time, c.heads[i].onset);
      // A length of 0 in the table means that the length is not checked, not that the head has
      // none.
      if (c.heads[i].length) {
        EXPECT_EQ(work[i]->m_length, c.heads[i].length);
      }
      // Group keys start again at 1 in each newly built measure, so they tell groups apart only
      // within one measure. 0 marks a head outside any group.
      EXPECT_EQ(work[i]->m_tupletKey, c.heads[i].key);
      if (c.heads[i].triplet) {
        EXPECT_EQ(work[i]->m_tupletRole, c.heads[i].role);
        EXPECT_EQ(work[i]->m_flagCount, 1) << "a triplet 8th";
      }
    }
    std::vector<int> rests;
    for (const CSymRest* r : built->TripletRests()) {
      rests.push_back(r->m_time);
      EXPECT_EQ(r->m_glyph, 17);
      EXPECT_EQ(r->m_tupletKey, 1);
    }
    EXPECT_EQ(rests, c.restOnsets);
  }
}

// Heads of both staves of a staff split by key make one group; each stave fills the places it
// has no head at with rests of its own.
TEST_F(MeasureBuilder, ATripletAcrossTwoStavesFillsEachStavesEmptyPlaces) {
  const int u = m_u;
  CStaffSetting split;
  split.m_byte1 = 1;
  split.m_byte8 = 60;
  // The split key is 60, so 72 goes to the upper stave as the second member and 48 to the lower as
  // the third. No note stands at the first place.
  const CStaffMeasure* built = BuildInNewBlock({{160 * u, 72, 150 * u}, {320 * u, 48, 150 * u}}, 7, 0, 5, &split);
  const std::vector<CSymHead*>& work = built->Work();
  ASSERT_EQ(work.size(), 2u);
  std::vector<std::pair<int, int>> heads;  // home stave, role
  for (const CSymHead* h : work) {
    EXPECT_EQ(h->m_tupletKey, work[0]->m_tupletKey);
    heads.emplace_back(h->m_homeStave, h->m_tupletRole);
  }
  EXPECT_NE(work[0]->m_tupletKey, 0);
  EXPECT_EQ(heads, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
  std::vector<std::pair<int, int>> rests;  // stave, onset
  for (const CSymRest* r : built->TripletRests()) {
    EXPECT_EQ(r->m_tupletKey, work[0]->m_tupletKey);
    // Roles number the places of the group from 0: a rest at 320 with places of 160 has role 2.
    // Heads and rests share this numbering.
    EXPECT_EQ(r->m_tupletRole, r->m_time / (160 * u));
    rests.emplace_back(r->m_homeStave, r->m_time);
  }
  std::sort(rests.begin(), rests.end());
  // The upper stave has a head only at 160 and gets rests at 0 and 320; the lower has one only at
  // 320 and gets rests at 0 and 160. The rests are sorted first because the order in which the
  // staves are filled is not part of the rule.
  EXPECT_EQ(rests, (std::vector<std::pair<int, int>>{{0, 0}, {0, 320 * u}, {1, 0}, {1, 160 * u}}));
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

TEST_F(MeasureBuilder, PercussionNotesFollowTheirGroups) {
  CStaffSetting perc(m_midi, m_staff);
  ASSERT_EQ(perc.GroupCount(), kPercGroups);
  perc.m_byte0 = 2;  // percussion, one stave
  perc.m_byte1 = 0;
  struct Map {
    int key, group;
    BYTE position, stave, stem, head;
  };
  // Of these four, 38 and 36 are to be shown. Key 40's group has position 15, which hides it, and
  // key 42's group is on stave 1, which this one-stave setting does not have.
  for (const Map& m : {Map{38, 3, 7, 0, 0, 2}, Map{40, 4, 15, 0, 0, 0}, Map{42, 5, 4, 1, 0, 0}, Map{36, 6, 2, 0, 1, 1}}) {
    perc.Note(m.key)->m_group = static_cast<BYTE>(m.group);
    perc.Note(m.key)->m_head = m.head;
    perc.Group(m.group)->m_position = m.position;
    perc.Group(m.group)->m_stave = m.stave;
    perc.Group(m.group)->m_stem = m.stem;
  }
  perc.Note(44)->m_group = 30;  // no group
  const int u = m_u;
  AddNotes({{0, 38, 200 * u}, {0, 40, 200 * u}, {0, 42, 200 * u}, {0, 44, 200 * u}, {480 * u, 36, 900 * u}});
  const std::vector<CStaffMeasure*> built = BuildMeasures(1, 5, 7, 0, &perc);
  const std::vector<CSymHead*>& work = built[0]->Work();
  ASSERT_EQ(work.size(), 2u) << "a hidden group, a lower stave that is not shown and no group show nothing";
  EXPECT_EQ(work[0]->m_noteNumber, 38);
  // A group's position counts downwards from 49, so 7 gives 42 and a larger number would lie lower
  // on the staff.
  EXPECT_EQ(work[0]->m_staffPos, 49 - 7);
  EXPECT_EQ(work[0]->m_percHead, 23);
  // The group's stem value picks the voice: 0 gives voice 1 and 1 gives voice 2. Key 36 is
  // therefore in voice 2 with home stave 1, although its group's stave is 0 and only one stave is
  // shown. Home stave here separates voices, not places on the page.
  EXPECT_EQ(work[0]->m_voice, 1);
  EXPECT_EQ(work[1]->m_noteNumber, 36);
  EXPECT_EQ(work[1]->m_voice, 2);
  EXPECT_EQ(work[1]->m_homeStave, 1);
  EXPECT_EQ(work[1]->m_percHead, 22);
  // Key 36 is played from 480 to 1380, across several beats, where a pitched note could be cut and
  // tied.
  for (const CSymHead* h : work) EXPECT_EQ(h->m_tieFlags, 0) << "percussion notes are never tied";
}

TEST_F(MeasureBuilder, PercussionVoicesOfTheVoiceMaskWriteRestsApartWhenTheyShareAStave) {
  CStaffSetting perc(m_midi, m_staff);
  perc.m_byte0 = 2;
  // g is the stave distance turned into diatonic steps, less the four spaces' worth that the
  // formulas below already count. A distance of 4 gives g = 4 and puts voice 2's rest in the
  // two-stave case at 37 - 14 = 23 spaces.
  const int s = m_font.m_staffSpace, g = perc.m_value23 * 2 - 4;
  auto y = [&](double spaces) { return static_cast<int>(std::floor(spaces * s + 0.5)); };
  struct Case {
    const char* what;
    // Bit v of the mask lets voice v write rests: 0x03 is voices 0 and 1, 0x0D is voices 0, 2 and
    // 3. Voices 2 and 3 belong to the lower stave, so with one stave their bits count for nothing.
    BYTE staves, mask;
    std::vector<std::pair<int, int>> rests;  // voice, y of its whole-measure rest
    WORD lines = 0;                          // the single-line staves
  };
  // A voice alone on its stave has its rest at 16 spaces. Two voices on a five-line stave move
  // apart to 15 and 18, and on a single-line stave to 16 and 17.5. In the lines word, bit 0x01
  // makes the upper stave a single line and 0x10 the lower.
  const Case cases[] = {
      {"one stave, its first voice", 0, 0x01, {{0, y(16)}}},
      {"one stave, both voices: apart", 0, 0x03, {{0, y(15)}, {1, y(18)}}},
      {"one stave: the lower stave's voices do not write", 0, 0x0D, {{0, y(16)}}},
      {"two staves, the lower stave's two voices apart", 1, 0x0D,
       {{0, y(16)}, {2, y(37 - (32 - g) / 2.0)}, {3, y(37 - (26 - g) / 2.0)}}},
      {"a setting that marks no voice shows the first", 0, 0x00, {{0, y(16)}}},
      {"one single-line stave, its first voice alone", 0, 0x01, {{0, y(16)}}, 0x01},
      {"one single-line stave, both voices", 0, 0x03, {{0, y(16)}, {1, y(17.5)}}, 0x01},
      {"two staves, the lower a single line, its two voices", 1, 0x0D,
       {{0, y(16)}, {2, y(37 - (30 - g) / 2.0)}, {3, y(37 - (27 - g) / 2.0)}}, 0x10},
  };
  int measure = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    perc.m_byte1 = c.staves;
    perc.m_byte7 = c.mask;
    perc.m_word2 = c.lines;
    for (CStaffMeasure* m : m_measures) delete m;
    m_measures.clear();
    const CStaffMeasure& m = *BuildMeasures(measure, 5, 7, 0, &perc).back();
    std::vector<std::pair<int, int>> rests;
    // All four voices are searched, so a rest written by a voice that should stay silent makes the
    // comparison fail too. Only glyph 14, the whole-measure rest, is collected.
    for (int v = 0; v < 4; ++v)
      for (const CSymBase* sym : m.m_staves[v])
        if (const CSymRest* r = const_cast<CSymBase*>(sym)->AsRest(); r && r->m_glyph == 14) rests.emplace_back(v, r->m_y);
    EXPECT_EQ(rests, c.rests);
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// What one voice of a built measure holds: 'c' chord (with its head count), 'r' rest, 'w' a
// whole note standing alone, each at its onset.
struct VoiceItem {
  char kind;
  int onset, length, heads;
  bool operator==(const VoiceItem& o) const {
    return kind == o.kind && onset == o.onset && length == o.length && heads == o.heads;
  }
};
std::vector<VoiceItem> VoiceOf(const CStaffMeasure& m, int v) {
  std::vector<VoiceItem> items;
  for (CSymBase* s : m.m_staves[v]) {
    // The kinds are tried in turn: chord, rest, then a head without a chord. A symbol of any other
    // kind is left out of the result, so a comparison says nothing about it.
    if (auto* n = dynamic_cast<CSymNote*>(s)) items.push_back({'c', n->GetTime(), n->Length(), n->m_headCount});
    else if (auto* r = dynamic_cast<CSymRest*>(s)) items.push_back({'r', r->m_time, r->m_length, 0});
    else if (auto* h = dynamic_cast<CSymHead*>(s)) items.push_back({'w', h->m_time, h->m_length, 1});
  }
  return items;
}
// The beam groups of a voice as the onsets of their members. A chord that leaves its stem to a
// group is one of that group's members, and every head asks its chord's direction.
std::vector<std::vector<int>> BeamsOf(const CStaffMeasure& m, int v) {
  std::vector<std::vector<int>> groups;
  for (const auto& g : m.m_beamGroups[v]) {
    groups.emplace_back();
    for (const CSymNote* n : g->m_members) {
      groups.back().push_back(n->GetTime());
      // m_noStem holds the beam group that draws the chord's stem, and null means the chord draws
      // its own. This checks the link from group to member; the loop below checks it from chord to
      // group.
      EXPECT_EQ(n->m_noStem, g) << "a beamed chord leaves its stem to the group";
    }
  }
  for (CSymBase* s : m.m_staves[v])
    if (const CSymNote* n = s->Chord()) {
      // When one group takes over another's chords, a chord left behind could still point at the
      // group that is gone. Comparing onsets would not show that, so the pointer is looked up
      // among the groups the voice really holds.
      if (n->m_noStem) {
        const auto& listed = m.m_beamGroups[v];
        EXPECT_NE(std::find(listed.begin(), listed.end(), n->m_noStem), listed.end())
            << "the chord at " << n->GetTime() << " leaves its stem to a group the voice does not hold";
      }
      for (const CSymHead* h : n->m_heads) EXPECT_GE(CStaffMeasure::StemDirectionOf(h), 0);
    }
  return groups;
}

TEST_F(MeasureBuilder, VoicesJoinChordsFillGapsWithRestsAndBeamWithinTheBeatAndTheSpan) {
  const int u = m_u, q = 480 * u, e = 240 * u, s = 120 * u;
  struct Case {
    const char* what;
    std::vector<Note> notes;
    std::vector<VoiceItem> voice;
    std::vector<std::vector<int>> beams;
    int quantize = 5;
  };
  // A 32nd, needed by the one case that is built at grid 6 instead of 5.
  const int t = 60 * u;
  // Gaps are filled with rests cut at the metric levels: after one quarter's worth of notes come a
  // quarter rest and a half rest, not one dotted half. In the case at grid 6 two chords start at
  // 0, and the group of 0, t and e takes the 32nd, leaving the 8th with its own stem.
  const Case cases[] = {
      {"same onset and length: one chord", {{0, 60, q}, {0, 64, q}, {q, 62, q}, {2 * q, 62, 2 * q}},
       {{'c', 0, q, 2}, {'c', q, q, 1}, {'c', 2 * q, 2 * q, 1}}, {}},
      {"same onset, other lengths: two chords of the voice", {{0, 60, q}, {0, 64, 2 * q}, {2 * q, 62, 2 * q}},
       {{'c', 0, q, 1}, {'c', 0, 2 * q, 1}, {'c', 2 * q, 2 * q, 1}}, {}},
      {"four 8ths: pairs per beat joined over the half",
       {{0, 60, e}, {e, 62, e}, {2 * e, 64, e}, {3 * e, 65, e}, {2 * q, 67, 2 * q}},
       {{'c', 0, e, 1}, {'c', e, e, 1}, {'c', 2 * e, e, 1}, {'c', 3 * e, e, 1}, {'c', 2 * q, 2 * q, 1}},
       {{0, e, 2 * e, 3 * e}}},
      {"an 8th and two 16ths: one group over the beat", {{0, 60, e}, {e, 62, s}, {e + s, 64, s}},
       {{'c', 0, e, 1}, {'c', e, s, 1}, {'c', e + s, s, 1}, {'r', q, q, 0}, {'r', 2 * q, 2 * q, 0}},
       {{0, e, e + s}}},
      {"gaps before, between and after: rests", {{q, 60, q}, {3 * q, 62, e}},
       {{'r', 0, q, 0}, {'c', q, q, 1}, {'r', 2 * q, q, 0}, {'c', 3 * q, e, 1}, {'r', 3 * q + e, e, 0}}, {}},
      {"an 8th alone on the off-beat is not beamed", {{e, 60, e}, {q, 62, 3 * q}},
       {{'r', 0, e, 0}, {'c', e, e, 1}, {'c', q, 3 * q, 1}}, {}},
      {"a run back to the beat takes over a pair's group: the chord it passes over stands alone",
       {{0, 60, e}, {0, 64, t}, {t, 65, 3 * t}, {e, 67, e}},
       {{'c', 0, e, 1}, {'c', 0, t, 1}, {'c', t, 3 * t, 1}, {'c', e, e, 1}, {'r', q, q, 0}, {'r', 2 * q, 2 * q, 0}},
       {{0, t, e}},
       6},
      {"no notes: one whole-measure rest", {}, {{'r', 0, 4 * q, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CStaffMeasure& m = *BuildInNewBlock(c.notes, 7, 0, c.quantize);
    EXPECT_EQ(VoiceOf(m, 0), c.voice);
    EXPECT_EQ(BeamsOf(m, 0), c.beams);
    EXPECT_TRUE(m.m_staves[1].empty()) << "a single staff shows one voice";
  }
  // The empty measure's rest keeps the whole-rest glyph and hangs 16 spaces down.
  const CStaffMeasure& empty = *m_measures.back();
  // This relies on the case without notes being the last in the table, since each build drops the
  // measures before it. A case added after it would break the check.
  auto* whole = dynamic_cast<CSymRest*>(empty.m_staves[0].front());
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->m_glyph, 14);
  // The whole-measure rest hangs at exactly 16 spaces, half a space higher than the half rest of
  // the splitting test.
  EXPECT_EQ(whole->m_y, 16 * m_font.m_staffSpace);
}

TEST_F(MeasureBuilder, TheWholeMeasureRestFillsAnyMeter) {
  AddMeta(0, {0x58, 3, 2, 24, 8});
  for (CStaffMeasure* m : m_measures) delete m;
  m_measures.clear();
  const CStaffMeasure& m = *BuildMeasures(1, 5)[0];
  // The rest is one item of three quarters. As an ordinary rest that length would be cut at the
  // metric levels, but an empty measure gets a single rest whatever its meter.
  EXPECT_EQ(VoiceOf(m, 0), (std::vector<VoiceItem>{{'r', 0, 3 * m_q, 0}}));
}

TEST_F(MeasureBuilder, StemsPointAwayFromTheMiddleLineByClef) {
  // stave, highest and lowest position, clef word: up?
  struct Case {
    const char* what;
    int stave, hi, lo;
    WORD clefs;
    int up;
  };
  // The middle line is position 41, less 24 on a second stave with a gap of 12. Treble goes by the
  // lowest note: 47 over 40 points up because 40 is below 41. Bass goes by the highest: 45 over 38
  // points down because 45 is not below it. A chord exactly on the line points down in these
  // cases.
  const Case cases[] = {
      {"treble, below the middle line", 0, 39, 37, 0, 1},
      {"treble, on the middle line", 0, 41, 41, 0, 0},
      {"treble, lowest note below the middle", 0, 47, 40, 0, 1},
      {"bass, spanning the middle line", 0, 45, 38, 1, 0},
      {"bass, highest below the middle", 0, 40, 36, 1, 1},
      {"second stave, gap 12: middle at 17", 1, 16, 12, 0, 1},
      {"second stave, gap 12, on its middle", 1, 17, 17, 0, 0},
      {"a clef code from 4 up: always up", 0, 60, 50, 4, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CStaffMeasure::StemUp(c.stave, c.hi, c.lo, 12, c.clefs), c.up) << c.what;
  // Built in treble: F4-A4-C5 reaches below the middle line and points up, F5-A5 lies above it
  // and points down.
  const int q = 480 * m_u;
  // The first chord's lowest note, F4, is at position 38 and so below 41. The second chord's
  // lowest, F5, is at 45. Middle C at 35 is below again, which gives up, down, up.
  AddNotes({{0, 65, q}, {0, 69, q}, {0, 72, q}, {q, 77, q}, {q, 81, q}, {2 * q, 60, 2 * q}});
  const CStaffMeasure& m = *BuildMeasures(1, 5)[0];
  std::vector<int> stems;
  for (CSymBase* s : m.m_staves[0])
    if (auto* n = dynamic_cast<CSymNote*>(s)) stems.push_back(n->m_stemUp);
  EXPECT_EQ(stems, (std::vector<int>{1, 0, 1}));
  // Each head reaches its chord through m_noMarks, and the direction asked of a head has to be
  // that of its chord. No chord here is beamed, so no group has a say in it.
  for (const CSymHead* h : m.Work()) EXPECT_EQ(CStaffMeasure::StemDirectionOf(h), h->m_noMarks->m_stemUp);
}

}  // namespace
}  // namespace zep::staff::test
