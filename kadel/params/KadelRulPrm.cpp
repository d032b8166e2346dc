#include "kadel/params/KadelRulPrm.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "kadel/params/PrmTexts.h"
#include "kadel/rules/search/KadelSrchEvnt.h"

std::vector<int> KadelNumbers(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> out;
  for (const auto& [first, last] : ranges)
    for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

int zep::kadel::prm::Scaled(double amount, double ratio) {
  const int64_t v = zep::kadel::srch::Trunc(amount * ratio);
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

const CKadelRulPrmBeat& CKadelRulPrm::Beat() const {
  static const CKadelRulPrmBeat defaults;
  return m_beat ? *m_beat : defaults;
}

bool CKadelRulPrm::OwnsSet(int number) const {
  return std::find(m_sets.begin(), m_sets.end(), number) != m_sets.end();
}

bool CKadelRulPrm::OwnsSub(int number) const {
  return std::find(m_subs.begin(), m_subs.end(), number) != m_subs.end();
}

void CKadelRulPrm::BuildHeading(const char* kind, int number) {
  char line[64], name[32];
  std::snprintf(line, sizeof line, "#%s:%d", kind, number);
  std::snprintf(name, sizeof name, "%s %d", kind, number);
  Begin(number, name);
  Lines({line});
}

bool CKadelRulPrm::BuildSet(int number) {
  if (!OwnsSet(number)) return false;
  BuildHeading("set", number);
  return true;
}

bool CKadelRulPrm::BuildSub(int number) {
  if (!OwnsSub(number)) return false;
  BuildHeading("sub", number);
  return true;
}

void CKadelRulPrm::Begin(int number, const char* name) {
  m_setNo = number;
  m_name = name;
  m_text = "\n\n";
}

void CKadelRulPrm::Line(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buffer) {
    m_text += buffer;
  } else {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    m_text += big.data();
  }
  m_text += "\n";
}

void CKadelRulPrm::Lines(std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    m_text += line;
    m_text += "\n";
  }
}

int CKadelRulPrmInit::MakeInit() {
  m_text.Empty();
  m_text += "#init:\n";
  m_text += ";\n";
  m_text += zep::kadel::prmtext::kInitHeading;
  m_text += "\n;\n";
  m_text += zep::kadel::prmtext::kProcNest;
  m_text += "\n;\n#trk1:\n#blk0:\n";
  return 1;
}

CKadelRulPrmAnalysis::CKadelRulPrmAnalysis()
    : CKadelRulPrm(KadelNumbers({{19, 24}, {26, 31}, {34, 36}, {38, 38}, {55, 58}, {64, 79}, {113, 114}, {119, 119},
                                 {121, 121}, {126, 126}, {139, 139}, {166, 171}, {175, 176}, {201, 201}}),
                   {10, 11}) {}

void CKadelRulPrmSet::InitGroups() {
  beat.SetDefault();
  for (CKadelRulPrm* g : std::initializer_list<CKadelRulPrm*>{&velocity, &groove, &hammer, &choking, &vibrato})
    g->SetBeatPrm(&beat);
  init.SetDefault();
  fretNoise.SetDefault();
  analysis.SetBeatPrm(&beat);
  stroke.SetBeatPrm(&beat);
  stroke.SetOwner(this);
  filterEg.SetDefault();
  fingering.SetBeatPrm(&beat);
  tempo.SetDefault();
  for (CKadelRulPrm* g : std::initializer_list<CKadelRulPrm*>{&pedal, &strumTime, &brass}) g->SetBeatPrm(&beat);
  instrumentCategory = 0;
  Link();
}

void CKadelRulPrmSet::Link() {
  vibrato.SetChoking(&choking);
  choking.SetVibrato(&vibrato);
  fretNoise.SetChoking(&choking);
}

CKadelRulPrm* CKadelRulPrmSet::SetOwner(int number) {
  CKadelRulPrm* groups[] = {&analysis, &velocity, &groove, &hammer, &choking, &vibrato, &stroke,
                            &fingering, &strumTime, &tempo, &filterEg, &pedal, &brass, &fretNoise};
  for (CKadelRulPrm* g : groups)
    if (g->OwnsSet(number)) return g;
  return nullptr;
}

CKadelRulPrm* CKadelRulPrmSet::SubOwner(int number) {
  CKadelRulPrm* groups[] = {&analysis, &velocity, &stroke, &fingering, &strumTime};
  for (CKadelRulPrm* g : groups)
    if (g->OwnsSub(number)) return g;
  return nullptr;
}
