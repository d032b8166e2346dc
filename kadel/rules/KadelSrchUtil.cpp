#include "kadel/rules/KadelSrchUtil.h"

#include <cstring>
#include <sstream>
#include <string>

#include "kadel/rules/KadelRulArg.h"
#include "kadel/rules/KadelRulUtil.h"

namespace {

struct Signature {
  const char* name;
  const char* inputs;   // V VS S E A, blank separated
  const char* outputs;  // oV oS oE oA
};

const Signature kSignatures[] = {
      {"CKadelSrchClrAllArrayEvnt", "", ""},
      {"CKadelSrchGetDupArrayEvnt", "", "oA oV"},
      {"CKadelSrchGetArrayEvntAry", "", "oA oV"},
      {"CKadelSrchWrkFirstEvnt", "", "oE"},
      {"CKadelSrchWrkLastEvnt", "", "oE"},
      {"CKadelSrchSelTrk", "", "oV"},
      {"CKadelSrchClrDupArrayEvnt", "", "oV"},
      {"CKadelSrchSortArrayEvntFwdKey", "", "oV"},
      {"CKadelSrchSortArrayEvntRvsKey", "", "oV"},
      {"CKadelSrchSortArrayEvntFwdTime", "", "oV"},
      {"CKadelSrchSortArrayEvntRvsTime", "", "oV"},
      {"CKadelSrchProcArea", "", "oV oV"},
      {"CKadelSrchPutArrayEvntAry", "A", "oV"},
      {"CKadelSrchClrExvArrayEvnt", "A", "oV"},
      {"CKadelSrchGetHarmoArrayEvntAry", "E", "oA oV"},
      {"CKadelSrchFirstEvnt", "E", "oE"},
      {"CKadelSrchLastEvnt", "E", "oE"},
      {"CKadelSrchFirstEvntMeas", "E", "oE"},
      {"CKadelSrchLastEvntMeas", "E", "oE"},
      {"CKadelSrchWrkFirstEvntMeas", "E", "oE"},
      {"CKadelSrchWrkLastEvntMeas", "E", "oE"},
      {"CKadelSrchTimeFromMeas", "E", "oV"},
      {"CKadelSrchKeySummit", "E", "oV"},
      {"CKadelSrchIsPre", "E", "oV"},
      {"CKadelSrchIsNext", "E", "oV"},
      {"CKadelSrchIsWrkPre", "E", "oV"},
      {"CKadelSrchIsWrkNext", "E", "oV"},
      {"CKadelSrchIsEvnt", "E", "oV"},
      {"CKadelSrchMstrGetTimeFromMeter", "E", "oV"},
      {"CKadelSrchPutArrayEvntMeas", "E", "oV"},
      {"CKadelSrchPutArrayEvntMeasWrk", "E", "oV"},
      {"CKadelSrchGetGen", "E", "oV"},
      {"CKadelSrchGetPos", "E", "oV"},
      {"CKadelSrchProNum", "E", "oV oV oV"},
      {"CKadelSrchMeasToMeas", "S", "oV"},
      {"CKadelSrchMeasToBeat", "S", "oV"},
      {"CKadelSrchMeasToTick", "S", "oV"},
      {"CKadelSrchGetSmfSize", "S", "oV"},
      {"CKadelSrchClrArrayEvnt", "V", ""},
      {"CKadelSrchClrAllArrayEvntType", "V", ""},
      {"CKadelSrchBreak", "V", ""},
      {"CKadelSrchFirstEvntMeas2", "V", "oE"},
      {"CKadelSrchLastEvntMeas2", "V", "oE"},
      {"CKadelSrchWrkFirstEvntMeas2", "V", "oE"},
      {"CKadelSrchWrkLastEvntMeas2", "V", "oE"},
      {"CKadelSrchGetArrayEvnt", "V", "oE"},
      {"CKadelSrchProbPre", "V", "oE oV"},
      {"CKadelSrchProbNext", "V", "oE oV"},
      {"CKadelSrchProbWrkPre", "V", "oE oV"},
      {"CKadelSrchProbWrkNext", "V", "oE oV"},
      {"CKadelSrchTimeToMeas", "V", "oS"},
      {"CKadelSrchRnd", "V", "oV"},
      {"CKadelSrchInt", "V", "oV"},
      {"CKadelSrchFrac", "V", "oV"},
      {"CKadelSrchCopy", "V", "oV"},
      {"CKadelSrchMstrTempo", "V", "oV"},
      {"CKadelSrchGetGlobal", "V", "oV"},
      {"CKadelSrchEvaArrayEvntArp", "V", "oV"},
      {"CKadelSrchEvaArrayEvntRng", "V", "oV"},
      {"CKadelSrchSortArrayEvntType", "V", "oV"},
      {"CKadelSrchRmvArrayEvntTimeCmp", "V", "oV"},
      {"CKadelSrchMstrMeter", "V", "oV oV"},
      {"CKadelSrchMstrTempo2", "V", "oV oV"},
      {"CKadelSrchMstrKey", "V", "oV oV"},
      {"CKadelSrchMstrChord", "V", "oV oV oV oV"},
      {"CKadelSrchGetDupAry", "A A", "oA oV"},
      {"CKadelSrchGetExvAry", "A A", "oA oV"},
      {"CKadelSrchCmpAry", "A A", "oV"},
      {"CKadelSrchIsSameEvnt", "E E", "oV"},
      {"CKadelSrchPutArrayEvntAreaEvnt", "E E", "oV"},
      {"CKadelSrchPutGen", "E V", ""},
      {"CKadelSrchPutPos", "E V", ""},
      {"CKadelSrchNonChord", "E V", "oE"},
      {"CKadelSrchWrkNonChord", "E V", "oE"},
      {"CKadelSrchPreNum", "E V", "oE"},
      {"CKadelSrchNextNum", "E V", "oE"},
      {"CKadelSrchWrkPreNum", "E V", "oE"},
      {"CKadelSrchWrkNextNum", "E V", "oE"},
      {"CKadelSrchDurMore", "E V", "oV"},
      {"CKadelSrchDurLess", "E V", "oV"},
      {"CKadelSrchKeyCmp", "E V", "oV"},
      {"CKadelSrchKeyMore", "E V", "oV"},
      {"CKadelSrchKeyLess", "E V", "oV"},
      {"CKadelSrchVeloMore", "E V", "oV"},
      {"CKadelSrchVeloLess", "E V", "oV"},
      {"CKadelSrchHarmoPre", "E V", "oV"},
      {"CKadelSrchHarmoNext", "E V", "oV"},
      {"CKadelSrchHarmoWrkPre", "E V", "oV"},
      {"CKadelSrchHarmoWrkNext", "E V", "oV"},
      {"CKadelSrchPreRest", "E V", "oV"},
      {"CKadelSrchWrkPreRest", "E V", "oV"},
      {"CKadelSrchPutArrayEvntNumNext", "E V", "oV"},
      {"CKadelSrchPutArrayEvntNumPre", "E V", "oV"},
      {"CKadelSrchPutArrayEvntNumWrkNext", "E V", "oV"},
      {"CKadelSrchPutArrayEvntNumWrkPre", "E V", "oV"},
      {"CKadelSrchPutArrayEvntChord", "E V", "oV"},
      {"CKadelSrchPutArrayEvntHarmo", "E V", "oV"},
      {"CKadelSrchGetNoteInfo", "E V", "oV"},
      {"CKadelSrchNoteInfoTimeFromMeas", "E V", "oV"},
      {"CKadelSrchNoteInfoSwapOnTime", "E V", "oV"},
      {"CKadelSrchNoteInfoSwapDur", "E V", "oV"},
      {"CKadelSrchNoteInfoSwapKey", "E V", "oV"},
      {"CKadelSrchNoteInfoSwapVelo", "E V", "oV"},
      {"CKadelSrchOnTimeMore", "E VS", "oV"},
      {"CKadelSrchOnTimeLess", "E VS", "oV"},
      {"CKadelSrchOffTimeMore", "E VS", "oV"},
      {"CKadelSrchOffTimeLess", "E VS", "oV"},
      {"CKadelSrchPutArrayEvnt", "V E", ""},
      {"CKadelSrchSetSearchedThis", "V E", ""},
      {"CKadelSrchProbPre2", "V E", "oE oV"},
      {"CKadelSrchProbNext2", "V E", "oE oV"},
      {"CKadelSrchProbWrkPre2", "V E", "oE oV"},
      {"CKadelSrchProbWrkNext2", "V E", "oE oV"},
      {"CKadelSrchPutGlobal", "V V", ""},
      {"CKadelSrchAddArrayEvntNoteInfo", "V V", ""},
      {"CKadelSrchFirstEvntMeas3", "V V", "oE"},
      {"CKadelSrchLastEvntMeas3", "V V", "oE"},
      {"CKadelSrchWrkFirstEvntMeas3", "V V", "oE"},
      {"CKadelSrchWrkLastEvntMeas3", "V V", "oE"},
      {"CKadelSrchGetArrayEvntType", "V V", "oE"},
      {"CKadelSrchValToHexStr", "V V", "oS"},
      {"CKadelSrchValMore", "V V", "oV"},
      {"CKadelSrchValLess", "V V", "oV"},
      {"CKadelSrchWrkTime", "V V", "oV"},
      {"CKadelSrchRem", "V V", "oV"},
      {"CKadelSrchPow", "V V", "oV"},
      {"CKadelSrchGetBit", "V V", "oV"},
      {"CKadelSrchEvaArrayEvntType", "V V", "oV"},
      {"CKadelSrchPutArrayEvntArea", "V V", "oV"},
      {"CKadelSrchPutArrayEvntAreaWrk", "V V", "oV"},
      {"CKadelSrchClrNumArrayEvnt", "V V", "oV"},
      {"CKadelSrchSortArrayEvntNoteInfoType", "V V", "oV"},
      {"CKadelSrchRmvArrayEvntChord", "V V", "oV"},
      {"CKadelSrchRmvArrayEvntProb", "V V", "oV"},
      {"CKadelSrchRmvArrayEvntType", "V V", "oV"},
      {"CKadelSrchSwapArrayEvntNoteInfo", "V V", "oV"},
      {"CKadelSrchIsChord", "E E V", "oV"},
      {"CKadelSrchPutNoteInfo", "E V V", ""},
      {"CKadelSrchDurCmp", "E V V", "oV"},
      {"CKadelSrchVeloCmp", "E V V", "oV"},
      {"CKadelSrchTime", "E V V", "oV"},
      {"CKadelSrchGetNoteInfoBit", "E V V", "oV"},
      {"CKadelSrchNoteInfoValMore", "E V V", "oV"},
      {"CKadelSrchNoteInfoValLess", "E V V", "oV"},
      {"CKadelSrchOnTimeCmp", "E VS V", "oV"},
      {"CKadelSrchOffTimeCmp", "E VS V", "oV"},
      {"CKadelSrchSetSearchedAreaThis", "V E E", ""},
      {"CKadelSrchSelEvntSw", "V E E", "oE"},
      {"CKadelSrchSetSearched", "V E V", ""},
      {"CKadelSrchPutGenType", "V E V", ""},
      {"CKadelSrchPutPosType", "V E V", ""},
      {"CKadelSrchGetNoteInfoType", "V E V", "oV"},
      {"CKadelSrchPutArrayEvntType", "V V E", ""},
      {"CKadelSrchLim", "V V V", "oV"},
      {"CKadelSrchValCmp", "V V V", "oV"},
      {"CKadelSrchPutBit", "V V V", "oV"},
      {"CKadelSrchSelType", "V V V", "oV"},
      {"CKadelSrchSelSw", "V V V", "oV"},
      {"CKadelSrchRmvArrayEvntNoteInfoType", "V V V", "oV"},
      {"CKadelSrchPutNoteInfoBit", "E V V V", ""},
      {"CKadelSrchDurCont", "E V V V", "oV"},
      {"CKadelSrchNoteInfoValCmp", "E V V V", "oV"},
      {"CKadelSrchSetSearchedArea", "V E E V", ""},
      {"CKadelSrchPutNoteInfoType", "V E V V", ""},
      {"CKadelSrchGetNoteInfoBitType", "V E V V", "oV"},
      {"CKadelSrchPutNoteInfoBitType", "V E V V V", ""},
      {"CKadelSrchAreaType", "V E V V V", "oE oV"},
      {"CKadelSrchAreaTypeWrk", "V E V V V", "oE oV"},
      {"CKadelSrchSwing", "V E V V V V", "oV oV"},
      {"CKadelSrchNoteInfoSwing", "V E V V V V V V", "oV oV"},
};

CKadelSrchUtil::Maker& MakerOf(size_t index) {
  static CKadelSrchUtil::Maker makers[sizeof(kSignatures) / sizeof(kSignatures[0])] = {};
  return makers[index];
}

int Find(const CString& name) {
  for (size_t i = 0; i < sizeof(kSignatures) / sizeof(kSignatures[0]); ++i)
    if (std::strcmp(kSignatures[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

int MaskOf(const std::string& form) {
  if (form == "V") return ARGMASK_VALUE;
  if (form == "VS") return ARGMASK_VALUE_OR_STRING;
  if (form == "S") return ARGMASK_STRING;
  if (form == "E") return ARGTYPE_EVNT;
  if (form == "A") return ARGTYPE_ARY;
  if (form == "oV") return ARGTYPE_VAL_OUT;
  if (form == "oS") return ARGTYPE_STRVAR_OUT;
  if (form == "oE") return ARGTYPE_EVNT_OUT;
  if (form == "oA") return ARGTYPE_ARY_OUT;
  return 0;
}

int Masks(const char* forms, int* masks) {
  std::istringstream in(forms);
  std::string form;
  int n = 0;
  while (in >> form) {
    if (masks) masks[n] = MaskOf(form);
    ++n;
  }
  return n;
}

}  // namespace

int CKadelSrchUtil::GetArgmentInfo(CExString& name, int* inCount, int* inMasks, int* outCount, int* outMasks) {
  const int i = Find(name);
  if (i < 0) return 1;
  const int in = Masks(kSignatures[i].inputs, inMasks);
  const int out = Masks(kSignatures[i].outputs, outMasks);
  if (inCount) *inCount = in;
  if (outCount) *outCount = out;
  return 0;
}

int CKadelSrchUtil::MakeEvnt(CKadelRulSet* set, CExString& name, unsigned long number, CKadelRulElmList* args,
                             CKadelSrchEvnt** out) {
  if (out) *out = nullptr;
  const int i = Find(name);
  if (i < 0 || !MakerOf(static_cast<size_t>(i))) return 1;
  const int k = Masks(kSignatures[i].inputs, nullptr) + Masks(kSignatures[i].outputs, nullptr);
  CKadelRulElm* elms[kMaxIn + kMaxOut] = {};
  for (int a = 0; a < k; ++a) elms[a] = CKadelRulUtil::GetRulElm(args, a);
  CKadelSrchEvnt* made = MakerOf(static_cast<size_t>(i))(set, number, elms);
  if (!made) return 1;
  if (out) *out = made;
  else delete made;
  return 0;
}

int CKadelSrchUtil::Enter(const char* name, Maker maker) {
  const int i = Find(name);
  if (i < 0) return 0;
  MakerOf(static_cast<size_t>(i)) = maker;
  return 1;
}

int CKadelSrchUtil::GetNames(CStringList& names) {
  for (const Signature& s : kSignatures) names.AddTail(CString(s.name));
  return static_cast<int>(sizeof(kSignatures) / sizeof(kSignatures[0]));
}
