// The parameter file and the rule text of the parameter groups, each beside its peer in the
// same run: loading a parameter file of the current version against reading its bytes with
// the archive's typed reads alone, and writing the whole rule text with every set of the real
// groups on against loading that text through the rule loader.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/params/KadelRulPrm.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/shell/KadelProc5Rules.h"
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
    benchmark::DoNotOptimize(set.Exchange(ar));
    ar.Close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PrmLoad);

void BM_PrmTypedReads(benchmark::State& state) {
  std::vector<BYTE> bytes = CurrentFile();
  const std::string types = FileTypes();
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
    benchmark::DoNotOptimize(sum);
    ar.Close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PrmTypedReads);

// Every switch and page of the real groups on.
void AllOn(CKadelProc5Rules& doc) {
  CKadelRulPrmVelo& v = doc.Params().velocity;
  for (int32_t* on : {&v.stressPageOn, &v.harmonyPageOn, &v.creDimPageOn, &v.creDim2PageOn, &v.creAreaPageOn,
                      &v.strongBeatStressOn, &v.onOffBeatStressOn, &v.bibiriOn})
    *on = 1;
}

std::string RuleText() {
  CKadelProc5Rules doc;
  AllOn(doc);
  CString text;
  doc.BuildRuleText(text);
  return text.str();
}

void BM_BuildRuleText(benchmark::State& state) {
  CKadelProc5Rules doc;
  AllOn(doc);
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

}  // namespace

BENCHMARK_MAIN();
