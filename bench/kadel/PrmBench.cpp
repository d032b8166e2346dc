// The parameter file and the rule text of the parameter groups, each beside its peer in the
// same run: loading a parameter file of the current version (checked to load) against reading
// the whole file with the archive's reads alone (its first groups value by value, the rest as
// bytes); loading a 1.344 file (every group converted from its old
// layout) against a 2.104 file of the same groups; and writing the whole rule text with every
// switch on against loading that text through the rule loader, and against loading and running
// it over a strummed guitar part of 5,000 notes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/params/KadelRulPrm.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/shell/KadelProc5Rules.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/AllSwitches.h"
#include "platform/afx/File.h"

namespace {

std::vector<BYTE> CurrentFile() {
  CKadelRulPrmSet set;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    set.Serialize(ar);
    ar.Close();
  }
  const ULONGLONG n = file.GetLength();
  BYTE* p = file.Detach();
  std::vector<BYTE> out(p, p + n);
  free(p);
  return out;
}

// The records' values by type, in file order (i int32, h int16, b int8, B uint8, d double):
// the beat, velocity and choking records.
std::string FileTypes() {
  std::string t = "i";
  t += "i" + std::string(11, 'd') + "BBid";
  t += std::string(8, 'i') + "ih" + "ihhbbbhhih" + "iihbhiih" + "ihd" + "ihdb" + "iibbi" + "iibb" + "ibh" + "ibdd" +
       "ib" + "ibdbd" + "ibb" + "ibdbdb" + "i" + "ihd" + "ibhh" + "ib" + "ibbbb" + std::string(12, 'h') + "h" +
       "dddd" + "iiiii";
  t += std::string(16, 'i') + "iihhhdddhdd" + "iiihhddddhddddiiiiiihhhhhii" + "iihhhdddhdd" + "iihhhddddhdd" +
       "iihhhdddhdd" + "iihhddhdd" + "ihhhdd" + "ihhhddh" + "iihhddd" + "iihhddd" + std::string(15, 'd');
  return t;
}

void BM_PrmLoad(benchmark::State& state) {
  std::vector<BYTE> bytes = CurrentFile();
  CKadelRulPrmSet set;
  for (auto _ : state) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    if (set.Exchange(ar) != 1) state.SkipWithError("the file did not load");
    ar.Close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PrmLoad);

void BM_PrmTypedReads(benchmark::State& state) {
  std::vector<BYTE> bytes = CurrentFile();
  const std::string types = FileTypes();
  std::vector<BYTE> rest;
  for (auto _ : state) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CString version;
    ar >> version;
    double sum = 0;
    for (char t : types) {
      switch (t) {
        case 'i': { LONG v; ar >> v; sum += v; break; }
        case 'h': { short v; ar >> v; sum += v; break; }
        case 'b': { signed char v; ar >> v; sum += v; break; }
        case 'B': { BYTE v; ar >> v; sum += v; break; }
        default: { double v; ar >> v; sum += v; break; }
      }
    }
    // The groups after those, whose records hold texts, as bytes: the reads take the whole
    // file, as the load does.
    rest.resize(static_cast<size_t>(ar.GetBytesLeft()));
    if (!rest.empty() && ar.Read(rest.data(), static_cast<UINT>(rest.size())) != rest.size())
      state.SkipWithError("the file ended early");
    if (ar.GetBytesLeft() != 0) state.SkipWithError("the reads left bytes of the file");
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(rest.data());
    ar.Close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PrmTypedReads);

// A file of the version with every group's record as zeros of its layout's size.
std::vector<BYTE> ZeroFile(const char* version, std::initializer_list<size_t> records) {
  std::vector<BYTE> out(1, 5);
  for (const char* c = version; *c; ++c) out.push_back(static_cast<BYTE>(*c));
  out.resize(out.size() + std::accumulate(records.begin(), records.end(), size_t{0}), 0);
  return out;
}

void Load(benchmark::State& state, const std::vector<BYTE>& bytes) {
  CKadelRulPrmSet set;
  for (auto _ : state) {
    std::vector<BYTE> copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    if (set.Exchange(ar) != 1) state.SkipWithError("the file did not load");
    ar.Abort();
  }
}

// The category, then beat, velocity, groove, hammer, choking, vibrato (library names empty),
// fret noise, stroke, filter, free set, fingering, tempo, pedal, strings, free set, brass.
void BM_PrmLoad2104(benchmark::State& state) {
  Load(state, ZeroFile("2.104", {4, 106, 337, 328, 56, 712, 484, 34, 517, 12, 10, 15, 29, 37, 12, 10, 259}));
}
BENCHMARK(BM_PrmLoad2104);

// The same groups in the layouts of 1.344: velocity, groove, hammer, choking, vibrato, the
// choking group's second part, fret noise, stroke, filter, free set, fingering, beat, tempo.
void BM_PrmLoad1344(benchmark::State& state) {
  Load(state, ZeroFile("1.344", {165, 97, 76, 242, 356, 55, 34, 258, 12, 10, 14, 80, 4}));
}
BENCHMARK(BM_PrmLoad1344);

std::string RuleText() {
  CKadelProc5Rules doc;
  kadeltest::AllSwitchesOn(doc);
  CString text;
  doc.BuildRuleText(text);
  return text.str();
}

void BM_BuildRuleText(benchmark::State& state) {
  CKadelProc5Rules doc;
  kadeltest::AllSwitchesOn(doc);
  CString text;
  for (auto _ : state) {
    doc.BuildRuleText(text);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BuildRuleText);

void BM_LoadRulOfTheText(benchmark::State& state) {
  const std::string text = RuleText();
  CStringList lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.AddTail(CString(text.substr(start, end - start).c_str()));
  CKadelWrk wrk;
  for (auto _ : state) {
    CKadelExp exp;
    CKadelRul rul(&wrk, nullptr, nullptr, nullptr, nullptr);
    CKadelLoadMgr loader(&wrk, &exp, &rul, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(loader.LoadRul(lines));
  }
}
BENCHMARK(BM_LoadRulOfTheText);

// Six-string chords strummed 3 ticks apart, one each 480 ticks.
struct StrummedPart {
  CKadelWrk wrk;
  CKadelExp exp;
  explicit StrummedPart(int notes) {
    CKadelWrkTrk* cond = wrk.NewTrk(0);
    wrk.SetMeasBlk(cond->NewBlk());
    CKadelWrkTrk* trk = wrk.NewTrk(0);
    CKadelWrkBlk* blk = trk->NewBlk();
    const BYTE keys[6] = {40, 47, 52, 56, 59, 64};
    for (int i = 0; i < notes; ++i) {
      auto* e = new CKadelWrkEvnt(blk, static_cast<DWORD>(i));
      e->SetStatus(0x90);
      e->SetPost1(keys[i % 6]);
      e->SetPost2(static_cast<BYTE>(70 + (i * 13) % 40));
      e->SetGateTime(440);
      e->SetTime(static_cast<int64_t>(i / 6) * 480 + (i % 6) * 3, 0);
      blk->AddTail(e, 1);
    }
    for (DWORD no : {0u, trk->GetTrkNo()}) {
      auto* t = new CKadelExpTrk(&exp, no, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
      exp.AddTail(t);
      t->AddTail(new CKadelExpBlk(t, 0));
    }
    wrk.Renumber();
  }
};

void BM_LoadAndRunTheRuleText(benchmark::State& state) {
  CKadelProc5Rules doc;
  kadeltest::AllSwitchesOn(doc);
  CString text;
  doc.BuildRuleText(text);
  const std::string t = text.str();
  CStringList lines;
  for (size_t start = 0, end; (end = t.find('\n', start)) != std::string::npos; start = end + 1)
    lines.AddTail(CString(t.substr(start, end - start).c_str()));
  StrummedPart part(5000);
  for (auto _ : state) {
    CKadelRul rul(&part.wrk, nullptr, nullptr, nullptr, nullptr);
    CKadelLoadMgr loader(&part.wrk, &part.exp, &rul, nullptr, nullptr, nullptr);
    if (loader.LoadRul(lines) != 0) state.SkipWithError("the rule text did not load");
    CKadelCreExpMgr mgr(&part.wrk, &part.exp, &rul);
    CKadelUtil::InitRand(1);
    benchmark::DoNotOptimize(mgr.Create());
  }
}
BENCHMARK(BM_LoadAndRunTheRuleText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
