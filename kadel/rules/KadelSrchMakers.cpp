// Enters the maker of every search-function class into the factory when the library loads.
// A maker hands the class its rule set, its number and the call's arguments in rule-text order
// (inputs, then outputs); arguments the call did not give are null.
#include <cstddef>
#include <type_traits>
#include <utility>

#include "kadel/rules/KadelSrchUtil.h"
#include "kadel/rules/search/KadelSrchArea.h"
#include "kadel/rules/search/KadelSrchCalc.h"
#include "kadel/rules/search/KadelSrchChord.h"
#include "kadel/rules/search/KadelSrchControl.h"
#include "kadel/rules/search/KadelSrchFirstLast.h"
#include "kadel/rules/search/KadelSrchGlobal.h"
#include "kadel/rules/search/KadelSrchMeas.h"
#include "kadel/rules/search/KadelSrchNeighbour.h"
#include "kadel/rules/search/KadelSrchNoteCmp.h"
#include "kadel/rules/search/KadelSrchNoteInfo.h"
#include "kadel/rules/search/KadelSrchProb.h"
#include "kadel/rules/search/KadelSrchSearched.h"
#include "kadel/rules/search/KadelSrchSwing.h"

namespace {

constexpr int kArgs = CKadelSrchUtil::kMaxIn + CKadelSrchUtil::kMaxOut;

template <class T, size_t... I>
constexpr bool Takes(std::index_sequence<I...>) {
  return std::is_constructible_v<T, CKadelRulSet*, int, decltype((void)I, static_cast<const CKadelRulElm*>(nullptr))...>;
}

// The constructor with the most element parameters, up to the factory's argument count.
template <class T, size_t N>
CKadelSrchEvnt* Make(CKadelRulSet* set, unsigned long number, CKadelRulElm* const* args) {
  if constexpr (N == 0 || Takes<T>(std::make_index_sequence<N>{})) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
      return new T(set, static_cast<int>(number), args[I]...);
    }(std::make_index_sequence<N>{});
  } else {
    return Make<T, N - 1>(set, number, args);
  }
}

struct Row {
  const char* name;
  CKadelSrchUtil::Maker maker;
};

template <class T>
constexpr Row Entry(const char* name) {
  return {name, &Make<T, kArgs>};
}

struct Entered {
  Entered() {
    static const Row rows[] = {
    Entry<CKadelSrchAddArrayEvntNoteInfo>("CKadelSrchAddArrayEvntNoteInfo"),
    Entry<CKadelSrchAreaType>("CKadelSrchAreaType"),
    Entry<CKadelSrchAreaTypeWrk>("CKadelSrchAreaTypeWrk"),
    Entry<CKadelSrchBreak>("CKadelSrchBreak"),
    Entry<CKadelSrchCopy>("CKadelSrchCopy"),
    Entry<CKadelSrchDurCmp>("CKadelSrchDurCmp"),
    Entry<CKadelSrchDurCont>("CKadelSrchDurCont"),
    Entry<CKadelSrchDurLess>("CKadelSrchDurLess"),
    Entry<CKadelSrchDurMore>("CKadelSrchDurMore"),
    Entry<CKadelSrchFirstEvnt>("CKadelSrchFirstEvnt"),
    Entry<CKadelSrchFirstEvntMeas>("CKadelSrchFirstEvntMeas"),
    Entry<CKadelSrchFirstEvntMeas2>("CKadelSrchFirstEvntMeas2"),
    Entry<CKadelSrchFirstEvntMeas3>("CKadelSrchFirstEvntMeas3"),
    Entry<CKadelSrchFrac>("CKadelSrchFrac"),
    Entry<CKadelSrchGetBit>("CKadelSrchGetBit"),
    Entry<CKadelSrchGetGen>("CKadelSrchGetGen"),
    Entry<CKadelSrchGetGlobal>("CKadelSrchGetGlobal"),
    Entry<CKadelSrchGetNoteInfo>("CKadelSrchGetNoteInfo"),
    Entry<CKadelSrchGetNoteInfoBit>("CKadelSrchGetNoteInfoBit"),
    Entry<CKadelSrchGetNoteInfoBitType>("CKadelSrchGetNoteInfoBitType"),
    Entry<CKadelSrchGetNoteInfoType>("CKadelSrchGetNoteInfoType"),
    Entry<CKadelSrchGetPos>("CKadelSrchGetPos"),
    Entry<CKadelSrchGetSmfSize>("CKadelSrchGetSmfSize"),
    Entry<CKadelSrchHarmoNext>("CKadelSrchHarmoNext"),
    Entry<CKadelSrchHarmoPre>("CKadelSrchHarmoPre"),
    Entry<CKadelSrchHarmoWrkNext>("CKadelSrchHarmoWrkNext"),
    Entry<CKadelSrchHarmoWrkPre>("CKadelSrchHarmoWrkPre"),
    Entry<CKadelSrchInt>("CKadelSrchInt"),
    Entry<CKadelSrchIsChord>("CKadelSrchIsChord"),
    Entry<CKadelSrchIsEvnt>("CKadelSrchIsEvnt"),
    Entry<CKadelSrchIsNext>("CKadelSrchIsNext"),
    Entry<CKadelSrchIsPre>("CKadelSrchIsPre"),
    Entry<CKadelSrchIsSameEvnt>("CKadelSrchIsSameEvnt"),
    Entry<CKadelSrchIsWrkNext>("CKadelSrchIsWrkNext"),
    Entry<CKadelSrchIsWrkPre>("CKadelSrchIsWrkPre"),
    Entry<CKadelSrchKeyCmp>("CKadelSrchKeyCmp"),
    Entry<CKadelSrchKeyLess>("CKadelSrchKeyLess"),
    Entry<CKadelSrchKeyMore>("CKadelSrchKeyMore"),
    Entry<CKadelSrchKeySummit>("CKadelSrchKeySummit"),
    Entry<CKadelSrchLastEvnt>("CKadelSrchLastEvnt"),
    Entry<CKadelSrchLastEvntMeas>("CKadelSrchLastEvntMeas"),
    Entry<CKadelSrchLastEvntMeas2>("CKadelSrchLastEvntMeas2"),
    Entry<CKadelSrchLastEvntMeas3>("CKadelSrchLastEvntMeas3"),
    Entry<CKadelSrchLim>("CKadelSrchLim"),
    Entry<CKadelSrchMeasToBeat>("CKadelSrchMeasToBeat"),
    Entry<CKadelSrchMeasToMeas>("CKadelSrchMeasToMeas"),
    Entry<CKadelSrchMeasToTick>("CKadelSrchMeasToTick"),
    Entry<CKadelSrchMstrChord>("CKadelSrchMstrChord"),
    Entry<CKadelSrchMstrGetTimeFromMeter>("CKadelSrchMstrGetTimeFromMeter"),
    Entry<CKadelSrchMstrKey>("CKadelSrchMstrKey"),
    Entry<CKadelSrchMstrMeter>("CKadelSrchMstrMeter"),
    Entry<CKadelSrchMstrTempo>("CKadelSrchMstrTempo"),
    Entry<CKadelSrchMstrTempo2>("CKadelSrchMstrTempo2"),
    Entry<CKadelSrchNextNum>("CKadelSrchNextNum"),
    Entry<CKadelSrchNonChord>("CKadelSrchNonChord"),
    Entry<CKadelSrchNoteInfoSwapDur>("CKadelSrchNoteInfoSwapDur"),
    Entry<CKadelSrchNoteInfoSwapKey>("CKadelSrchNoteInfoSwapKey"),
    Entry<CKadelSrchNoteInfoSwapOnTime>("CKadelSrchNoteInfoSwapOnTime"),
    Entry<CKadelSrchNoteInfoSwapVelo>("CKadelSrchNoteInfoSwapVelo"),
    Entry<CKadelSrchNoteInfoSwing>("CKadelSrchNoteInfoSwing"),
    Entry<CKadelSrchNoteInfoTimeFromMeas>("CKadelSrchNoteInfoTimeFromMeas"),
    Entry<CKadelSrchNoteInfoValCmp>("CKadelSrchNoteInfoValCmp"),
    Entry<CKadelSrchNoteInfoValLess>("CKadelSrchNoteInfoValLess"),
    Entry<CKadelSrchNoteInfoValMore>("CKadelSrchNoteInfoValMore"),
    Entry<CKadelSrchOffTimeCmp>("CKadelSrchOffTimeCmp"),
    Entry<CKadelSrchOffTimeLess>("CKadelSrchOffTimeLess"),
    Entry<CKadelSrchOffTimeMore>("CKadelSrchOffTimeMore"),
    Entry<CKadelSrchOnTimeCmp>("CKadelSrchOnTimeCmp"),
    Entry<CKadelSrchOnTimeLess>("CKadelSrchOnTimeLess"),
    Entry<CKadelSrchOnTimeMore>("CKadelSrchOnTimeMore"),
    Entry<CKadelSrchPow>("CKadelSrchPow"),
    Entry<CKadelSrchPreNum>("CKadelSrchPreNum"),
    Entry<CKadelSrchPreRest>("CKadelSrchPreRest"),
    Entry<CKadelSrchProbNext>("CKadelSrchProbNext"),
    Entry<CKadelSrchProbNext2>("CKadelSrchProbNext2"),
    Entry<CKadelSrchProbPre>("CKadelSrchProbPre"),
    Entry<CKadelSrchProbPre2>("CKadelSrchProbPre2"),
    Entry<CKadelSrchProbWrkNext>("CKadelSrchProbWrkNext"),
    Entry<CKadelSrchProbWrkNext2>("CKadelSrchProbWrkNext2"),
    Entry<CKadelSrchProbWrkPre>("CKadelSrchProbWrkPre"),
    Entry<CKadelSrchProbWrkPre2>("CKadelSrchProbWrkPre2"),
    Entry<CKadelSrchProcArea>("CKadelSrchProcArea"),
    Entry<CKadelSrchPutBit>("CKadelSrchPutBit"),
    Entry<CKadelSrchPutGen>("CKadelSrchPutGen"),
    Entry<CKadelSrchPutGenType>("CKadelSrchPutGenType"),
    Entry<CKadelSrchPutGlobal>("CKadelSrchPutGlobal"),
    Entry<CKadelSrchPutNoteInfo>("CKadelSrchPutNoteInfo"),
    Entry<CKadelSrchPutNoteInfoBit>("CKadelSrchPutNoteInfoBit"),
    Entry<CKadelSrchPutNoteInfoBitType>("CKadelSrchPutNoteInfoBitType"),
    Entry<CKadelSrchPutNoteInfoType>("CKadelSrchPutNoteInfoType"),
    Entry<CKadelSrchPutPos>("CKadelSrchPutPos"),
    Entry<CKadelSrchPutPosType>("CKadelSrchPutPosType"),
    Entry<CKadelSrchRem>("CKadelSrchRem"),
    Entry<CKadelSrchRnd>("CKadelSrchRnd"),
    Entry<CKadelSrchSelEvntSw>("CKadelSrchSelEvntSw"),
    Entry<CKadelSrchSelSw>("CKadelSrchSelSw"),
    Entry<CKadelSrchSelTrk>("CKadelSrchSelTrk"),
    Entry<CKadelSrchSelType>("CKadelSrchSelType"),
    Entry<CKadelSrchSetSearched>("CKadelSrchSetSearched"),
    Entry<CKadelSrchSetSearchedArea>("CKadelSrchSetSearchedArea"),
    Entry<CKadelSrchSetSearchedAreaThis>("CKadelSrchSetSearchedAreaThis"),
    Entry<CKadelSrchSetSearchedThis>("CKadelSrchSetSearchedThis"),
    Entry<CKadelSrchSwapArrayEvntNoteInfo>("CKadelSrchSwapArrayEvntNoteInfo"),
    Entry<CKadelSrchSwing>("CKadelSrchSwing"),
    Entry<CKadelSrchTime>("CKadelSrchTime"),
    Entry<CKadelSrchTimeFromMeas>("CKadelSrchTimeFromMeas"),
    Entry<CKadelSrchTimeToMeas>("CKadelSrchTimeToMeas"),
    Entry<CKadelSrchValCmp>("CKadelSrchValCmp"),
    Entry<CKadelSrchValLess>("CKadelSrchValLess"),
    Entry<CKadelSrchValMore>("CKadelSrchValMore"),
    Entry<CKadelSrchValToHexStr>("CKadelSrchValToHexStr"),
    Entry<CKadelSrchVeloCmp>("CKadelSrchVeloCmp"),
    Entry<CKadelSrchVeloLess>("CKadelSrchVeloLess"),
    Entry<CKadelSrchVeloMore>("CKadelSrchVeloMore"),
    Entry<CKadelSrchWrkFirstEvnt>("CKadelSrchWrkFirstEvnt"),
    Entry<CKadelSrchWrkFirstEvntMeas>("CKadelSrchWrkFirstEvntMeas"),
    Entry<CKadelSrchWrkFirstEvntMeas2>("CKadelSrchWrkFirstEvntMeas2"),
    Entry<CKadelSrchWrkFirstEvntMeas3>("CKadelSrchWrkFirstEvntMeas3"),
    Entry<CKadelSrchWrkLastEvnt>("CKadelSrchWrkLastEvnt"),
    Entry<CKadelSrchWrkLastEvntMeas>("CKadelSrchWrkLastEvntMeas"),
    Entry<CKadelSrchWrkLastEvntMeas2>("CKadelSrchWrkLastEvntMeas2"),
    Entry<CKadelSrchWrkLastEvntMeas3>("CKadelSrchWrkLastEvntMeas3"),
    Entry<CKadelSrchWrkNextNum>("CKadelSrchWrkNextNum"),
    Entry<CKadelSrchWrkNonChord>("CKadelSrchWrkNonChord"),
    Entry<CKadelSrchWrkPreNum>("CKadelSrchWrkPreNum"),
    Entry<CKadelSrchWrkPreRest>("CKadelSrchWrkPreRest"),
    Entry<CKadelSrchWrkTime>("CKadelSrchWrkTime"),
    };
    for (const Row& r : rows) CKadelSrchUtil::Enter(r.name, r.maker);
  }
} g_entered;

}  // namespace
