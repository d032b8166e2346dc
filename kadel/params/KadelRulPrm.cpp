#include "kadel/params/KadelRulPrm.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSwitchCount = 32;

}  // namespace

std::vector<int> KadelNumbers(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> out;
  for (const auto& [first, last] : ranges)
    for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

CKadelRulPrm::CKadelRulPrm(std::vector<int> sets, std::vector<int> subs)
    : m_sets(std::move(sets)), m_subs(std::move(subs)), m_switches(kSwitchCount, 0) {}

bool CKadelRulPrm::OwnsSet(int number) const {
  return std::find(m_sets.begin(), m_sets.end(), number) != m_sets.end();
}

bool CKadelRulPrm::OwnsSub(int number) const {
  return std::find(m_subs.begin(), m_subs.end(), number) != m_subs.end();
}

void CKadelRulPrm::Build(const char* kind, int number) {
  char text[64], name[32];
  std::snprintf(text, sizeof text, "\n\n#%s:%d\n", kind, number);
  std::snprintf(name, sizeof name, "%s %d", kind, number);
  m_text = text;
  m_setNo = number;
  m_name = name;
}

bool CKadelRulPrm::BuildSet(int number) {
  if (!OwnsSet(number)) return false;
  Build("set", number);
  return true;
}

bool CKadelRulPrm::BuildSub(int number) {
  if (!OwnsSub(number)) return false;
  Build("sub", number);
  return true;
}

int CKadelRulPrm::Get(int which) const {
  return which >= 0 && which < static_cast<int>(m_switches.size()) ? m_switches[static_cast<size_t>(which)] : 0;
}

void CKadelRulPrm::Set(int which, int value) {
  if (which >= 0 && which < static_cast<int>(m_switches.size())) m_switches[static_cast<size_t>(which)] = value;
}

CKadelRulPrmAnalysis::CKadelRulPrmAnalysis()
    : CKadelRulPrm(KadelNumbers({{19, 24}, {26, 31}, {34, 36}, {38, 38}, {55, 58}, {64, 79}, {113, 114}, {119, 119},
                                 {121, 121}, {126, 126}, {139, 139}, {166, 171}, {175, 176}}),
                   {10, 11}) {}

CKadelRulPrmBeat::CKadelRulPrmBeat() : CKadelRulPrm({}, {}) {}

CKadelRulPrmVelo::CKadelRulPrmVelo()
    : CKadelRulPrm(KadelNumbers({{40, 46}, {49, 51}, {59, 63}, {102, 104}, {108, 109}, {123, 124}, {129, 132},
                                 {142, 142}, {154, 154}, {158, 159}, {165, 165}, {172, 172}, {260, 260}, {270, 270}}),
                   {17}) {}

CKadelRulPrmGroove::CKadelRulPrmGroove()
    : CKadelRulPrm({1, 101, 150, 156, 157, 202, 203, 204, 218, 219, 222, 254}, {}) {}

CKadelRulPrmHammer::CKadelRulPrmHammer() : CKadelRulPrm({12, 17, 33, 53}, {}) {}

CKadelRulPrmChoking::CKadelRulPrmChoking()
    : CKadelRulPrm(KadelNumbers({{2, 5}, {7, 8}, {11, 11}, {14, 16}, {80, 92}, {100, 100}, {115, 118}, {200, 200},
                                 {263, 263}}),
                   {}) {}

CKadelRulPrmVibrato::CKadelRulPrmVibrato() : CKadelRulPrm({13, 105, 106, 112, 264}, {}) {}

CKadelRulPrmInit::CKadelRulPrmInit() : CKadelRulPrm({}, {}) {}

void CKadelRulPrmInit::BuildInit() {
  m_text = "";
  m_setNo = 0;
  m_name = "init";
}

CKadelRulPrmFretNoise::CKadelRulPrmFretNoise() : CKadelRulPrm({110, 111}, {}) {}

CKadelRulPrmStroke::CKadelRulPrmStroke()
    : CKadelRulPrm(KadelNumbers({{125, 125}, {127, 127}, {133, 136}, {138, 138}, {143, 149}, {153, 153}, {155, 155},
                                 {173, 174}, {280, 280}}),
                   {19, 20}) {}

CKadelRulPrmFilterEg::CKadelRulPrmFilterEg() : CKadelRulPrm({122}, {}) {}

CKadelRulPrmFreeSet::CKadelRulPrmFreeSet() : CKadelRulPrm({}, {}) {}

CKadelRulPrmFngr::CKadelRulPrmFngr()
    : CKadelRulPrm(KadelNumbers({{140, 141}, {151, 152}, {400, 409}, {412, 412}, {414, 417}, {420, 422}}),
                   KadelNumbers({{1, 8}})) {}

CKadelRulPrmTempo::CKadelRulPrmTempo() : CKadelRulPrm({160, 161}, {}) {}

CKadelRulPrmPedal::CKadelRulPrmPedal() : CKadelRulPrm(KadelNumbers({{180, 187}}), {}) {}

CKadelRulPrmStrumTime::CKadelRulPrmStrumTime() : CKadelRulPrm({107, 190, 191, 192}, KadelNumbers({{12, 15}})) {}

CKadelRulPrmBrass::CKadelRulPrmBrass() : CKadelRulPrm(KadelNumbers({{210, 216}}), {}) {}

CKadelRulPrm* CKadelRulPrmGroups::SetOwner(int number) {
  CKadelRulPrm* groups[] = {&analysis, &velo,   &groove,   &hammer, &choking,  &vibrato, &stroke,
                            &fngr,     &strumTime, &tempo, &filterEg, &pedal,   &brass,   &fretNoise};
  for (CKadelRulPrm* g : groups)
    if (g->OwnsSet(number)) return g;
  return nullptr;
}

CKadelRulPrm* CKadelRulPrmGroups::SubOwner(int number) {
  CKadelRulPrm* groups[] = {&analysis, &velo, &stroke, &fngr, &strumTime};
  for (CKadelRulPrm* g : groups)
    if (g->OwnsSub(number)) return g;
  return nullptr;
}
