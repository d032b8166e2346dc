// The kind menu with the data-entry database of the track's voice set: controller names
// replacing the numbered items or gathered in "Ctrl", the RPN and NRPN parameters with their
// definitions, which the lane factory builds parameter lanes from, and a database that fails
// leaving the fixed kinds only.
#include <string>
#include <vector>

#include "platform/com/Object.h"
#include "plugins/controllane/tests/SectionFixture.h"
#include "testing/DatabaseStub.h"
#include "platform/win32/CodePage.h"

namespace ctrllane::test {
namespace {

using zep::com::Implements;

// A parameter's definition object with fixed answers: its limits, its default and whether it uses
// the fine data byte.
class Range : public Implements<IParameterRangeInfo> {
 public:
  Range(short lo, short hi, short def, BYTE fine) : m_lo(lo), m_hi(hi), m_def(def), m_fine(fine) {}
  STDMETHODIMP GetRange(short* lo, short* hi, short* def) override {
    *lo = m_lo;
    *hi = m_hi;
    *def = m_def;
    return S_OK;
  }
  STDMETHODIMP GetUseDataLsb(BYTE* fine) override {
    *fine = m_fine;
    return S_OK;
  }

 private:
  short m_lo, m_hi, m_def;
  BYTE m_fine;
};

// One record the fake database hands out, written as a row so that a test can list its records in
// a table.
struct Definition {
  DWORD kind;
  BYTE b0, b1;
  std::u16string name;
  // Whether the record carries a definition object; without one its attach field stays null.
  bool range;
};

// Walks a private copy of the records forward only. A POSITION is the record's index plus one, so
// null can mean the end: two records give 1, then 2, then null.
class Records : public Implements<IDatabaseRecordEnum> {
 public:
  explicit Records(std::vector<Definition> defs) : m_defs(std::move(defs)) {}
  STDMETHODIMP GetHeadPosition(POSITION* out) override {
    *out = m_defs.empty() ? nullptr : reinterpret_cast<POSITION>(1);
    return S_OK;
  }
  STDMETHODIMP GetNext(POSITION* pos, DatabaseRequest* out) override {
    // The position must be one that GetHeadPosition or GetNext gave out: null would wrap around to
    // a huge index.
    const size_t i = reinterpret_cast<size_t>(*pos) - 1;
    const Definition& d = m_defs[i];
    *out = DatabaseRequest{};
    out->event.kind = d.kind;
    out->event.bytes[0] = d.b0;
    out->event.bytes[1] = d.b1;
    // The name points into this object's own copy, so it is valid only as long as the enumerator
    // lives.
    out->name = const_cast<WCHAR*>(d.name.c_str());
    if (d.range) {
      // A first byte of 0 gives a 14-bit parameter, 0..16383 with the fine byte; another first
      // byte gives 0..127 without it.
      auto* range = new Range(0, static_cast<short>(d.b0 == 0 ? 16383 : 127), 8192, d.b0 == 0 ? 1 : 0);
      // This reference leaves with the request; the enumerator keeps none.
      range->AddRef();
      out->event.attach = range->Identity();
    }
    *pos = i + 1 < m_defs.size() ? reinterpret_cast<POSITION>(i + 2) : nullptr;
    return S_OK;
  }
  STDMETHODIMP GetPrev(POSITION*, DatabaseRequest*) override { return E_NOTIMPL; }
  STDMETHODIMP GetAt(POSITION, DatabaseRequest*) override { return E_NOTIMPL; }

 private:
  std::vector<Definition> m_defs;
};

class Database : public zep::testing::DatabaseStub<Implements<IDatabaseManager>> {
 public:
  STDMETHODIMP EnumControllers(DatabaseRequest* request, IDatabaseRecordEnum** out) override {
    // Noted before the failure check, so a refused request is recorded too.
    kinds.push_back(request->flags);
    if (fail) return E_FAIL;
    auto* records = new Records(defs);
    records->AddRef();
    *out = records;
    return S_OK;
  }
  std::vector<Definition> defs;
  std::vector<DWORD> kinds;
  bool fail = false;
};

class KindMenuTest : public SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    // Set before a test asks for the kinds, so tests only fill defs or set fail and then call
    // Kinds().
    database = new Database;
    database->AddRef();
    database->AddRef();  // one for the document's cache
    doc->m_entryDatabase = database;
  }
  void TearDown() override {
    // The base goes first, while the fixture's own reference still keeps the database alive for
    // whatever the section does as it closes.
    SectionTest::TearDown();
    database->Release();
  }
  // The ids and texts of the kind list, in menu order.
  std::vector<std::pair<int, std::string>> Kinds() {
    int count = 0;
    void* list = nullptr;
    // EXPECT, since ASSERT cannot be used in a function that returns a value; on failure the count
    // of 0 and the null list pass harmlessly through the code below.
    EXPECT_EQ(section->GetLaneKinds(&count, &list), S_OK);
    std::vector<std::pair<int, std::string>> out;
    auto* entries = static_cast<LaneKindEntry*>(list);
    for (int i = 0; i < count; ++i) {
      out.emplace_back(entries[i].id, zep::FromUtf16(std::u16string_view(entries[i].name)));
      // Each name is its own allocation, apart from the array, and is freed once its text is
      // copied.
      CoTaskMemFree(entries[i].name);
    }
    CoTaskMemFree(entries);
    return out;
  }
  Database* database = nullptr;
};

TEST_F(KindMenuTest, DatabaseNamesAndParametersJoinTheMenu) {
  database->defs = {{MPEVENT_CONTROL, 7, 0, u"Volume", false},
                    {MPEVENT_CONTROL, 200, 0, u"Beyond", false},  // an id the menu lacks: into "Ctrl"
                    {MPEVENT_RPN, 0, 1, u"Fine Tune", true},
                    {MPEVENT_RPN, 9, 9, u"No range", false},  // skipped: no definition object
                    {MPEVENT_NRPN, 1, 255, u"Cutoff", true}};
  const auto kinds = Kinds();
  ASSERT_FALSE(database->kinds.empty());
  EXPECT_EQ(database->kinds.back(), DBREQ_CONTROLLER);
  auto find = [&](int id) {
    for (const auto& k : kinds)
      if (k.first == id) return k.second;
    return std::string("(none)");
  };
  // A controller's identifier is its number plus one: 7 is found at 8, and 200 at 201.
  EXPECT_EQ(find(8), "Volume");
  EXPECT_EQ(find(9), "No. 8");
  EXPECT_EQ(find(201), "Beyond");
  EXPECT_EQ(find(kKindRpnFirst), "Fine Tune");
  // The skipped record leaves no gap and uses up no identifier.
  EXPECT_EQ(find(kKindRpnFirst + 1), "(none)");
  EXPECT_EQ(find(kKindNrpnFirst), "Cutoff");
  // The 137 fixed kinds, then "Beyond", "Fine Tune" and "Cutoff"; "Volume" only renames an item.
  EXPECT_EQ(kinds.size(), 1u + 128 + 8 + 1 + 1 + 1);

  CLaneHeader* header = view->m_slots[0]->m_header;
  ASSERT_EQ(header->m_rpnDefinitions.size(), 1u);
  EXPECT_EQ(header->m_rpnDefinitions[0].max, 16383);
  EXPECT_EQ(header->m_rpnDefinitions[0].fine, 1);
  // The definitions kept make the parameter lanes.
  ASSERT_EQ(section->SetLaneKind(0, kKindRpnFirst), S_OK);
  auto* rpn = dynamic_cast<CRpnLane*>(view->LaneAt(0));
  ASSERT_NE(rpn, nullptr);
  EXPECT_EQ(rpn->m_fine, 1);
  EXPECT_EQ(header->m_name, CString("Fine Tune"));
  ASSERT_EQ(section->SetLaneKind(0, kKindNrpnFirst), S_OK);
  auto* nrpn = dynamic_cast<CNrpnLane*>(view->LaneAt(0));
  ASSERT_NE(nrpn, nullptr);
  EXPECT_EQ(header->m_subMax, 127);
}

TEST_F(KindMenuTest, ThreeHundredRpnsGiveTheFirstTwoHundredFiftySevenItems) {
  // The number is split into two 7-bit halves to keep the pairs distinct: 299 becomes 2 and 43.
  for (int i = 0; i < 300; ++i)
    database->defs.push_back({MPEVENT_RPN, static_cast<BYTE>(i / 128), static_cast<BYTE>(i % 128), u"P", true});
  const auto kinds = Kinds();
  int rpns = 0;
  for (const auto& k : kinds)
    if (k.first >= kKindRpnFirst && k.first <= kKindRpnLast) ++rpns;
  // RPN identifiers run from 147 up to the first NRPN's 404, which leaves room for 257.
  EXPECT_EQ(rpns, 257);
  // The limit holds for the menu's items only; the header keeps every definition.
  EXPECT_EQ(view->m_slots[0]->m_header->m_rpnDefinitions.size(), 300u);
}

TEST_F(KindMenuTest, AFailingDatabaseLeavesTheFixedKinds) {
  database->fail = true;
  EXPECT_EQ(Kinds().size(), 1u + 128 + 8);
  // With no definition to build from, the parameter kind is refused and the row keeps its velocity
  // lane.
  EXPECT_EQ(section->SetLaneKind(0, kKindRpnFirst), E_FAIL);
  EXPECT_NE(dynamic_cast<CVeloLane*>(view->LaneAt(0)), nullptr);
}

}  // namespace
}  // namespace ctrllane::test
