// Writes the articulation window's data files into a folder: the preset trees Kadel_j.rtb
// (Japanese names) and Kadel_e.rtb (English names), the parameter file of every parameter
// type and the rule text of the rule-text type, with the engine's own classes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kadel/params/KadelPreset.h"
#include "kadel/shell/KadelProc5Rules.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/win32/CodePage.h"

namespace {

struct Type {
  const char* en;
  const char* ja;
  const char* file;
  char kind;  // 0 parameter file, 1 rule text
  int category;
  void (*setUp)(CKadelRulPrmSet&);
};
struct Genre {
  const char* en;
  const char* ja;
  std::vector<Type> types;
};
struct Instrument {
  const char* en;
  const char* ja;
  std::vector<Genre> genres;
};

void BendAndStress(CKadelRulPrmSet& set) {
  // The steps up are bent, not hammered on: the hammer-ons would take the same notes first.
  CKadelRulPrmHammer& h = set.hammer;
  h.m_HamGenSw = h.m_HamTrilSw = h.m_HamCromaSw = h.m_DoubleHamSw = 0;
  set.choking.sameUpOn = 1;
  set.choking.UpdatePageFlags();
  set.choking.UpdateDerivedValues();
  set.velocity.strongBeatStressOn = 1;
  set.velocity.UpdateOffered();
}
// The string bends are the guitar's: the other instruments go without them.
void NoBends(CKadelRulPrmSet& set) {
  CKadelRulPrmChoking& c = set.choking;
  for (auto off : {&CKadelRulPrmChoking::SetSameLongOn, &CKadelRulPrmChoking::SetJumpOn, &CKadelRulPrmChoking::SetOctUpOn,
                   &CKadelRulPrmChoking::SetFourthUpOn, &CKadelRulPrmChoking::SetLongOn,
                   &CKadelRulPrmChoking::SetSameSameOn, &CKadelRulPrmChoking::SetDoubleSlideOn,
                   &CKadelRulPrmChoking::SetStartSlideOn, &CKadelRulPrmChoking::SetStartBendOn})
    (c.*off)(0);
  c.quarterOn = 0;
  c.UpdatePageFlags();
  c.UpdateDerivedValues();
}
void Strum(CKadelRulPrmSet& set) {
  set.stroke.m_StrokeSw = 1;
  set.stroke.UpdateRefSw();
  set.stroke.UpdateRefValues();
  set.stroke.CopyRefToPage();
  // The stroke runs only with its page's switch on too.
  set.stroke.m_PageStrokeSw = 1;
}
void Vibrato(CKadelRulPrmSet& set) {
  set.vibrato.m_bVibrato = 1;
  set.vibrato.m_bVib1 = 1;
  set.vibrato.SetOffered();
  set.vibrato.CalcReferences();
  set.vibrato.ResetPageValues();
}
void Pedal(CKadelRulPrmSet& set) {
  NoBends(set);
  set.pedal.m_PedalSw = 1;
  // Notes cut short would lift the pedal at every chord (the pedal holds them instead).
  set.groove.m_bCutGate1 = set.groove.m_bCutGateAll = 0;
}
void Plain(CKadelRulPrmSet& set) { NoBends(set); }
void Shake(CKadelRulPrmSet& set) {
  NoBends(set);
  set.brass.m_bShake = 1;
}

// Velocities up by 20 and lengths halved, with no random part: what a run must show.
const char* const kAccentRules =
    "; The check type: every note 20 louder and half as long.\n"
    "#set:900\n#prob:1\n#exp1:CKadelExpStresVeloNoteRel( 1{_thisEvnt}, 20)\n"
    "#set:901\n#prob:1\n#exp1:CKadelExpDurRel( 1{_thisEvnt}, 50)\n";

const std::vector<Instrument>& Tree() {
  static const std::vector<Instrument> tree = {
      {"Guitar", "ギター",
       {{"Rock", "ロック",
         {{"Bend & Stress", "ベンド＆強勢", "Guitar_Bend.prm", 0, 0, BendAndStress},
          {"Strum", "ストローク", "Guitar_Strum.prm", 0, 0, Strum},
          {"Vibrato", "ビブラート", "Guitar_Vibrato.prm", 0, 0, Vibrato}}}}},
      {"Piano", "ピアノ", {{"Pop", "ポップス", {{"Pedal", "ペダル", "Piano_Pedal.prm", 0, 1, Pedal}}}}},
      {"Strings", "ストリングス", {{"Classic", "クラシック", {{"Legato", "レガート", "Strings_Legato.prm", 0, 2, Plain}}}}},
      {"Brass", "ブラス", {{"Jazz", "ジャズ", {{"Shake", "シェイク", "Brass_Shake.prm", 0, 3, Shake}}}}},
      {"Check", "チェック", {{"Check", "チェック", {{"Accent", "アクセント", "Check_Accent.rul", 1, 0, nullptr}}}}},
  };
  return tree;
}

bool WriteTree(const std::string& path, bool japanese) {
  CKadelPresetList<CKadelPresetInst> list;
  auto name = [japanese](const char* en, const char* ja) {
    return CString(japanese ? zep::Utf8ToAnsi(ja, 932).c_str() : en);
  };
  for (const Instrument& i : Tree()) {
    CKadelPresetInst& inst = list.Add();
    inst.name = name(i.en, i.ja);
    for (const Genre& g : i.genres) {
      CKadelPresetGenre& genre = inst.genres.Add();
      genre.name = name(g.en, g.ja);
      for (const Type& t : g.types) {
        CKadelPresetType& type = genre.types.Add();
        type.name = name(t.en, t.ja);
        type.fileName = t.file;
        type.fileKind = t.kind;
      }
    }
  }
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
  CArchive ar(&file, CArchive::store, 4096);
  list.Serialize(ar);
  ar.Close();
  file.Close();
  return true;
}

bool WriteType(const std::string& folder, const Type& t) {
  const std::string path = folder + "/" + t.file;
  if (t.kind) {
    std::ofstream out(path, std::ios::binary);
    out << kAccentRules;
    return static_cast<bool>(out);
  }
  CKadelProc5Rules rules;
  rules.Params().instrumentCategory = t.category;
  rules.SetCategory(t.category);
  t.setUp(rules.Params());
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
  CArchive ar(&file, CArchive::store, 4096);
  const int written = rules.Serialize(ar);
  ar.Close();
  file.Close();
  return written == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = WriteTree(folder + "/Kadel_j.rtb", true) && WriteTree(folder + "/Kadel_e.rtb", false);
  for (const Instrument& i : Tree())
    for (const Genre& g : i.genres)
      for (const Type& t : g.types) ok = ok && WriteType(folder, t);
  if (!ok) std::fprintf(stderr, "%s: could not write the data files into %s\n", argv[0], folder.c_str());
  return ok ? 0 : 1;
}
