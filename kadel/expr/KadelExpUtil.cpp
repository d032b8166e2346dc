/*
 * Keeps one table of expression kinds and uses it to answer questions that depend on a class name:
 * whether the name exists, which arguments it takes, and how to make, copy or describe such an
 * object. The public calls find the row through FindKind and then go through its function
 * pointers, so casts to the concrete class stay inside small templates. CopyExp builds on this to
 * duplicate a whole expression tree, track by track and block by block, linking the new objects to
 * the given work on the way.
 */
#include "kadel/expr/KadelExpUtil.h"

#include <cstring>
#include <type_traits>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpCont.h"
#include "kadel/expr/KadelExpDebug.h"
#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpFile.h"
#include "kadel/expr/KadelExpFileNote.h"
#include "kadel/expr/KadelExpGtr.h"
#include "kadel/expr/KadelExpInit.h"
#include "kadel/expr/KadelExpKey.h"
#include "kadel/expr/KadelExpSlur.h"
#include "kadel/expr/KadelExpLayer.h"
#include "kadel/expr/KadelExpOrn.h"
#include "kadel/expr/KadelExpPitch.h"
#include "kadel/expr/KadelExpPack.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/expr/KadelExpTempo.h"
#include "kadel/expr/KadelExpTime.h"
#include "kadel/rules/KadelRulArg.h"
#include "kadel/shell/KadelErr.h"

namespace et = zep::kadel::exptext;

namespace {

using Maker = CKadelExpEvnt* (*)(CKadelExpBlk*, unsigned long);
using Copier = void (*)(CKadelExpEvnt*, const CKadelExpEvnt*);
using Params = int (*)(CKadelExpEvnt*, CStringList&);

// One expression kind: its name, its rule-text signature (E events, V value, S string,
// s string variable, O written event-number array) and, where this build makes the kind, how
// to make, copy and describe it.
constexpr const CKadelMeas* kNoPos = nullptr;

// The three pointers are null by default, so a row may consist of just a name and a signature;
// NewKind, CopyEvnt and GetEvntParam test for that before calling. Rows that come from Built have
// all three set.
struct Kind {
  // Must equal what GetClassName returns for the class, letter for letter, since copying and
  // parameter listing find the row by that text.
  const char* name;
  // One letter for each argument in rule order, leaving out the block and the event number, so its
  // length is the argument count.
  const char* signature;
  Maker make = nullptr;
  Copier copy = nullptr;
  Params params = nullptr;
};

// The timing kinds overload CopyFrom by class instead of making it virtual, so the cast to T is
// what selects the full copy. The cast is unchecked; CopyEvnt keeps it valid by making the target
// from the same row that the source's name selected.
template <class T>
void CopyAs(CKadelExpEvnt* to, const CKadelExpEvnt* from) {
  static_cast<T*>(to)->CopyFrom(*static_cast<const T*>(from));
}

// P is a template argument and not a run-time value, so each instance is a plain function whose
// address fits Params, with the cast to T done inside it.
template <class T, int (*P)(T*, CStringList&)>
int ParamsAs(CKadelExpEvnt* e, CStringList& out) {
  return P(static_cast<T*>(e), out);
}

// T and P are given by the caller and M is deduced from the lambda. The unary plus turns the
// lambda into a plain function pointer, which works only while it captures nothing; one with a
// capture would not compile.
template <class T, int (*P)(T*, CStringList&), class M>
Kind Built(const char* name, const char* signature, M make) {
  return Kind{name, signature, +make, &CopyAs<T>, &ParamsAs<T, P>};
}

// ParamsAs needs a function taking exactly T*, so this gives Turn1, Turn2 and Turn3 each their own
// wrapper around the call they share.
template <class T>
int TurnParams123(T* e, CStringList& out) {
  return CKadelExpUtil::GetExpArrayTurn123Param(e, out);
}
template <class T>
int TurnParams456(T* e, CStringList& out) {
  return CKadelExpUtil::GetExpArrayTurn456Param(e, out);
}
// A turn kind, made neutral: type 0 over no notes.
template <class T, int (*P)(T*, CStringList&)>
Kind TurnKind(const char* name, const char* signature) {
  return Built<T, P>(name, signature, [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
    // Chooses by constructor shape at compile time: a type and three char values take four zeros,
    // otherwise three are passed. The branch not chosen is discarded because it depends on T, so a
    // class needs just one of the two constructors. The result has to agree with the row's
    // signature, EVVVV or EVVV.
    if constexpr (std::is_constructible_v<T, CKadelExpBlk*, unsigned long, CKadelEvntList*, BYTE, char, char, char>)
      return new T(b, n, nullptr, 0, 0, 0, 0);
    else
      return new T(b, n, nullptr, 0, 0, 0);
  });
}

// A per-note pitch kind, made neutral.
template <class T, int (*P)(T*, CStringList&)>
Kind PitchNoteKind(const char* name) {
  // The seven values are six zeros and a closing 10, so the classes built this way must share that
  // constructor order as well as the signature.
  return Built<T, P>(name, "EVVVVVVV", [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
    return new T(b, n, nullptr, 0, 0, 0, 0, 0, 0, 10);
  });
}

// The table is a local static, built on the first call and kept until the program ends, so callers
// may hold pointers into it and must not free them. GetNames lists the kinds in this order. A new
// row makes its kind known to all the lookups at once; only a kind with a second event list also
// needs a change in CopyEvnt.
const Kind* Kinds(int* count) {
  using U = CKadelExpUtil;
  // In a row three things have to agree in number and order: the signature letters, the
  // constructor arguments after b and n, and the texts the params function writes. The compiler
  // checks only the constructor call. The numbers are starting values: NewKind hands them out as
  // they are, while CopyEvnt runs CopyFrom over them.
  static const Kind kinds[] = {
      Built<CKadelExpDurAbs, &U::GetExpDurAbsParam>(
          "CKadelExpDurAbs", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpDurAbs(b, n, nullptr, 0); }),
      Built<CKadelExpDurAll, &U::GetExpDurAllParam>("CKadelExpDurAll", "SSVV",
                                                    [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                      // There is no E in SSVV: the two nulls fill the S
                                                      // arguments and 0 and 100 the values, so this kind
                                                      // is made without an event list.
                                                      return new CKadelExpDurAll(b, n, nullptr, nullptr, 0, 100);
                                                    }),
      Built<CKadelExpDurBp, &U::GetExpDurBpParam>(
          "CKadelExpDurBp", "EVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpDurBp(b, n, nullptr, 0, 100); }),
      Built<CKadelExpDurRel, &U::GetExpDurRelParam>(
          "CKadelExpDurRel", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpDurRel(b, n, nullptr, 100); }),
      Built<CKadelExpDurRel2, &U::GetExpDurRel2Param>(
          "CKadelExpDurRel2", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpDurRel2(b, n, nullptr, 0); }),
      Built<CKadelExpStresVeloNoteAbs, &U::GetExpStresVeloNoteAbsParam>(
          "CKadelExpStresVeloNoteAbs", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresVeloNoteAbs(b, n, nullptr, 0);
          }),
      Built<CKadelExpStresVeloNoteRel, &U::GetExpStresVeloNoteRelParam>(
          "CKadelExpStresVeloNoteRel", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresVeloNoteRel(b, n, nullptr, 0);
          }),
      Built<CKadelExpStresVeloTimeAbs, &U::GetExpStresVeloTimeAbsParam>(
          "CKadelExpStresVeloTimeAbs", "VSV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresVeloTimeAbs(b, n, 0, nullptr, 0);
          }),
      Built<CKadelExpStresVeloTimeRel, &U::GetExpStresVeloTimeRelParam>(
          "CKadelExpStresVeloTimeRel", "VSV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresVeloTimeRel(b, n, 0, nullptr, 0);
          }),
      Built<CKadelExpStresVeloTimeRelCrv, &U::GetExpStresVeloTimeRelCrvParam>(
          "CKadelExpStresVeloTimeRelCrv", "VESSVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            // The event list comes second here. Of the three nulls the first fills E and the other
            // two fill S, with one value before them and three after: VESSVVV.
            return new CKadelExpStresVeloTimeRelCrv(b, n, 0, nullptr, nullptr, nullptr, 0, 0, 0);
          }),
      Built<CKadelExpStresContCcNoteCreAbs, &U::GetExpStresContCcNoteCreAbsParam>(
          "CKadelExpStresContCcNoteCreAbs", "EVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresContCcNoteCreAbs(b, n, nullptr, 0, 0, 0, 0);
          }),
      Built<CKadelExpStresContCcNoteCreAbs2, &U::GetExpStresContCcNoteCreAbs2Param>(
          "CKadelExpStresContCcNoteCreAbs2", "EVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresContCcNoteCreAbs2(b, n, nullptr, 0, 0, 0, 0, 0);
          }),
      Built<CKadelExpStresContCcNoteCreRel, &U::GetExpStresContCcNoteCreRelParam>(
          "CKadelExpStresContCcNoteCreRel", "EVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresContCcNoteCreRel(b, n, nullptr, 0, 0, 0, 0);
          }),
      Built<CKadelExpStresContCcNoteCreRel2, &U::GetExpStresContCcNoteCreRel2Param>(
          "CKadelExpStresContCcNoteCreRel2", "EVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresContCcNoteCreRel2(b, n, nullptr, 0, 0, 0, 0, 0);
          }),
      Built<CKadelExpStresContCcNoteCrv, &U::GetExpStresContCcNoteCrvParam>(
          "CKadelExpStresContCcNoteCrv", "EVVVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresContCcNoteCrv(b, n, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
          }),
      Built<CKadelExpTempoAbs, &U::GetExpTempoAbsParam>("CKadelExpTempoAbs", "VSVV",
                                                        [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                          // kNoPos is a null of type CKadelMeas pointer, so it
                                                          // selects a constructor whose S argument accepts
                                                          // such a pointer; a bare nullptr would fit any
                                                          // pointer type.
                                                          return new CKadelExpTempoAbs(b, n, 0, kNoPos, 480, 120);
                                                        }),
      Built<CKadelExpTempoAbsRel, &U::GetExpTempoAbsRelParam>("CKadelExpTempoAbsRel", "VS",
                                                              [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                                return new CKadelExpTempoAbsRel(b, n, 0, kNoPos);
                                                              }),
      Built<CKadelExpTempoBreath, &U::GetExpTempoBreathParam>("CKadelExpTempoBreath", "VEVV",
                                                              [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                                // In VEVV the null is an event list and not a
                                                                // position, hence nullptr where the neighbouring
                                                                // tempo kinds pass kNoPos.
                                                                return new CKadelExpTempoBreath(b, n, 0, nullptr, 100, 0);
                                                              }),
      Built<CKadelExpTempoFermata, &U::GetExpTempoFermataParam>(
          "CKadelExpTempoFermata", "VEVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpTempoFermata(b, n, 0, nullptr, 100, 0);
          }),
      Built<CKadelExpTempoRelCrv, &U::GetExpTempoRelCrvParam>(
          "CKadelExpTempoRelCrv", "VSSVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpTempoRelCrv(b, n, 0, kNoPos, kNoPos, 100, 100, 0, 1);
          }),
      Built<CKadelExpTempoRelFix, &U::GetExpTempoRelFixParam>("CKadelExpTempoRelFix", "VSV",
                                                              [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                                return new CKadelExpTempoRelFix(b, n, 0, kNoPos, 100);
                                                              }),
      Built<CKadelExpTimeSft, &U::GetExpTimeSftParam>(
          "CKadelExpTimeSft", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpTimeSft(b, n, nullptr, 0); }),
      Built<CKadelExpTimeSwing, &U::GetExpTimeSwingParam>("CKadelExpTimeSwing", "EVVVVV",
                                                          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                            // The group length may not start at zero, since
                                                            // CreWrkSwingType01 refuses that. With 2 parts,
                                                            // point 1 lies at 480 / 2 = 240, which is also the
                                                            // time given for it, so the starting swing leaves
                                                            // the point where it is.
                                                            return new CKadelExpTimeSwing(b, n, nullptr, 0, 480, 2, 1,
                                                                                          240);
                                                          }),
      Built<CKadelExpTimeWaltz, &U::GetExpTimeWaltzParam>("CKadelExpTimeWaltz", "EVVVVVVV",
                                                          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                            // Three parts of 1440 put the points at 480 and 960,
                                                            // and those are the times given, so the starting
                                                            // waltz does not displace them either.
                                                            return new CKadelExpTimeWaltz(b, n, nullptr, 0, 1440, 3, 1,
                                                                                          480, 2, 960);
                                                          }),
      Built<CKadelExpArraySlurDur, &U::GetExpArraySlurDurParam>(
          "CKadelExpArraySlurDur", "EVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpArraySlurDur(b, n, nullptr, 0, 0);
          }),
      Built<CKadelExpArraySlurPb, &U::GetExpArraySlurPbParam>(
          "CKadelExpArraySlurPb", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpArraySlurPb(b, n, nullptr, 0); }),
      Built<CKadelExpArrayTie, &U::GetExpArrayTieParam>(
          "CKadelExpArrayTie", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpArrayTie(b, n, nullptr, 0); }),
      Built<CKadelExpArrayStop, &U::GetExpArrayStopParam>(
          "CKadelExpArrayStop", "EVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpArrayStop(b, n, nullptr, 0, 0, 0);
          }),
      Built<CKadelExpArrayUsrStop, &U::GetExpArrayUsrStopParam>(
          "CKadelExpArrayUsrStop", "ESVSSVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            // Positions sit in the middle of this list: ESVSSVVV takes two plain nulls for E and
            // the first S, one value, kNoPos twice for the next two S, then three values.
            return new CKadelExpArrayUsrStop(b, n, nullptr, nullptr, 0, kNoPos, kNoPos, 0, 0, 0);
          }),
      Built<CKadelExpArrayTrill1, &U::GetExpArrayTrill1Param>(
          "CKadelExpArrayTrill1", "EVVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpArrayTrill1(b, n, nullptr, 60, 2, 1, 0, 0, 0, 0);
          }),
      Built<CKadelExpArrayTrill2, &U::GetExpArrayTrill2Param>(
          "CKadelExpArrayTrill2", "EVVVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpArrayTrill2(b, n, nullptr, 60, 0, 0, 0, 0, 0, 0, 0);
          }),
      TurnKind<CKadelExpArrayTurn1, &TurnParams123<CKadelExpArrayTurn1>>("CKadelExpArrayTurn1", "EVVV"),
      TurnKind<CKadelExpArrayTurn2, &TurnParams123<CKadelExpArrayTurn2>>("CKadelExpArrayTurn2", "EVVV"),
      TurnKind<CKadelExpArrayTurn3, &TurnParams123<CKadelExpArrayTurn3>>("CKadelExpArrayTurn3", "EVVV"),
      TurnKind<CKadelExpArrayTurn4, &TurnParams456<CKadelExpArrayTurn4>>("CKadelExpArrayTurn4", "EVVVV"),
      TurnKind<CKadelExpArrayTurn5, &TurnParams456<CKadelExpArrayTurn5>>("CKadelExpArrayTurn5", "EVVVV"),
      TurnKind<CKadelExpArrayTurn6, &TurnParams456<CKadelExpArrayTurn6>>("CKadelExpArrayTurn6", "EVVVV"),
      Built<CKadelExpPitchCrv, &U::GetExpPitchCrvParam>("CKadelExpPitchCrv", "VSSVVVV",
                                                        [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                          // Unlike the kinds built by PitchNoteKind, this one
                                                          // takes a leading value and two positions instead of
                                                          // an event list, but it ends in the same 10.
                                                          return new CKadelExpPitchCrv(b, n, 0, kNoPos, kNoPos, 0, 0,
                                                                                       0, 10);
                                                        }),
      PitchNoteKind<CKadelExpPitchCrv2, &U::GetExpPitchCrv2Param>("CKadelExpPitchCrv2"),
      PitchNoteKind<CKadelExpPitchSlide, &U::GetExpPitchSlideParam>("CKadelExpPitchSlide"),
      PitchNoteKind<CKadelExpPitchSlide2, &U::GetExpPitchSlide2Param>("CKadelExpPitchSlide2"),
      Built<CKadelExpPitchGtrBend, &U::GetExpPitchGtrBendParam>(
          "CKadelExpPitchGtrBend", "EVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            // Six values, one fewer than PitchNoteKind passes, so this row cannot use that helper
            // and has its own factory.
            return new CKadelExpPitchGtrBend(b, n, nullptr, 0, 0, 0, 0, 0, 10);
          }),
      Built<CKadelExpPitchGtrSlide, &U::GetExpPitchGtrSlideParam>(
          "CKadelExpPitchGtrSlide", "EVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpPitchGtrSlide(b, n, nullptr, 0, 0, 0, 0, 0, 10);
          }),
      Built<CKadelExpFileSmfContCc, &U::GetExpFileSmfContCcParam>(
          "CKadelExpFileSmfContCc", "ESVssVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContCc(b, n, nullptr, nullptr, 0, kNoPos, kNoPos, 7, 100); }),
      Built<CKadelExpFileSmfContCc2, &U::GetExpFileSmfContCc2Param>(
          "CKadelExpFileSmfContCc2", "ESVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContCc2(b, n, nullptr, nullptr, 0, 0, 0, 7, 100); }),
      Built<CKadelExpFileSmfContCc3, &U::GetExpFileSmfContCc3Param>(
          "CKadelExpFileSmfContCc3", "ESVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContCc3(b, n, nullptr, nullptr, 0, 0, 0, 7, 100, 10); }),
      Built<CKadelExpFileSmfContPb, &U::GetExpFileSmfContPbParam>(
          "CKadelExpFileSmfContPb", "ESVssV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContPb(b, n, nullptr, nullptr, 0, kNoPos, kNoPos, 100); }),
      Built<CKadelExpFileSmfContPb2, &U::GetExpFileSmfContPb2Param>(
          "CKadelExpFileSmfContPb2", "ESVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContPb2(b, n, nullptr, nullptr, 0, 0, 0, 100); }),
      Built<CKadelExpFileSmfContPb3, &U::GetExpFileSmfContPb3Param>(
          "CKadelExpFileSmfContPb3", "ESVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContPb3(b, n, nullptr, nullptr, 0, 0, 0, 100, 10); }),
      Built<CKadelExpFileSmfContPb4, &U::GetExpFileSmfContPb4Param>(
          "CKadelExpFileSmfContPb4", "ESVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContPb4(b, n, nullptr, nullptr, 0, 0, 0, 100, 100, 10); }),
      Built<CKadelExpFileSmfContPbEg, &U::GetExpFileSmfContPbEgParam>(
          "CKadelExpFileSmfContPbEg", "ESVVVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContPbEg(b, n, nullptr, nullptr, 0, 0, 0, 100, 0, 0, 100, 10); }),
      Built<CKadelExpFileSmfContPbEg2, &U::GetExpFileSmfContPbEg2Param>(
          "CKadelExpFileSmfContPbEg2", "ESVVVVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfContPbEg2(b, n, nullptr, nullptr, 0, 0, 0, 100, 0, 0, 100, 0, 10); }),
      Built<CKadelExpFileSmfFree, &U::GetExpFileSmfFreeParam>(
          "CKadelExpFileSmfFree", "SS",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfFree(b, n, nullptr, kNoPos); }),
      Built<CKadelExpFileSmfNoteArpg, &U::GetExpFileSmfNoteArpgParam>(
          "CKadelExpFileSmfNoteArpg", "ESV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteArpg(b, n, nullptr, nullptr, 480); }),
      Built<CKadelExpFileSmfNoteGlis1, &U::GetExpFileSmfNoteGlis1Param>(
          "CKadelExpFileSmfNoteGlis1", "ESV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteGlis1(b, n, nullptr, nullptr, 480); }),
      Built<CKadelExpFileSmfNoteMord2, &U::GetExpFileSmfNoteMord2Param>(
          "CKadelExpFileSmfNoteMord2", "ESVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteMord2(b, n, nullptr, nullptr, 240, 0, 0, 0); }),
      Built<CKadelExpFileSmfNoteTril2, &U::GetExpFileSmfNoteTril2Param>(
          "CKadelExpFileSmfNoteTril2", "ESSSVVVVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteTril2(b, n, nullptr, nullptr, nullptr, nullptr, 480, 0, 0, 0, 0, 0, 0, 0, 0); }),
      Built<CKadelExpFileSmfNoteTril3, &U::GetExpFileSmfNoteTril3Param>(
          "CKadelExpFileSmfNoteTril3", "ESSSVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteTril3(b, n, nullptr, nullptr, nullptr, nullptr, 480, 0, 0, 0, 0, 0); }),
      Built<CKadelExpFileSmfNoteTrml1, &U::GetExpFileSmfNoteTrml1Param>(
          "CKadelExpFileSmfNoteTrml1", "ESVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteTrml1(b, n, nullptr, nullptr, 480, 4, 0, 0); }),
      Built<CKadelExpFileSmfNoteTrml2, &U::GetExpFileSmfNoteTrml2Param>(
          "CKadelExpFileSmfNoteTrml2", "EESVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteTrml2(b, n, nullptr, nullptr, nullptr, 480, 4, 0, 0, 0, 0); }),
      Built<CKadelExpFileSmfNoteTurn, &U::GetExpFileSmfNoteTurnParam>(
          "CKadelExpFileSmfNoteTurn", "ESVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteTurn(b, n, nullptr, nullptr, 480, 0, 0, 0, 0); }),
      Built<CKadelExpFileSmfNoteTurn2, &U::GetExpFileSmfNoteTurn2Param>(
          "CKadelExpFileSmfNoteTurn2", "ESVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpFileSmfNoteTurn2(b, n, nullptr, nullptr, 480, 0, 0, 0); }),
      Built<CKadelExpInitPbRange, &U::GetExpInitPbRangeParam>(
          "CKadelExpInitPbRange", "VSV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPbRange(b, n, 0, nullptr, 2); }),
      Built<CKadelExpInitPbRange2, &U::GetExpInitPbRange2Param>(
          "CKadelExpInitPbRange2", "VVVSV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPbRange2(b, n, 0, 0, 0, nullptr, 2); }),
      Built<CKadelExpInitPbRange3, &U::GetExpInitPbRange3Param>(
          "CKadelExpInitPbRange3", "EVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPbRange3(b, n, nullptr, 0, 2); }),
      Built<CKadelExpInitPrmChange, &U::GetExpInitPrmChangeParam>(
          "CKadelExpInitPrmChange", "SSSS",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPrmChange(b, n, nullptr, nullptr, nullptr, nullptr); }),
      Built<CKadelExpInitPrmChange2, &U::GetExpInitPrmChange2Param>(
          "CKadelExpInitPrmChange2", "VVSSSS",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPrmChange2(b, n, 0, 0, nullptr, nullptr, nullptr, nullptr); }),
      Built<CKadelExpInitPrmChange3, &U::GetExpInitPrmChange3Param>(
          "CKadelExpInitPrmChange3", "EVSSS",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPrmChange3(b, n, nullptr, 0, nullptr, nullptr, nullptr); }),
      Built<CKadelExpInitPrmChangeZv, &U::GetExpInitPrmChangeZvParam>(
          "CKadelExpInitPrmChangeZv", "SSS",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPrmChangeZv(b, n, nullptr, nullptr, nullptr); }),
      Built<CKadelExpInitPrmChangeZv2, &U::GetExpInitPrmChangeZv2Param>(
          "CKadelExpInitPrmChangeZv2", "VVSSS",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPrmChangeZv2(b, n, 0, 0, nullptr, nullptr, nullptr); }),
      Built<CKadelExpInitPrmChangeZv3, &U::GetExpInitPrmChangeZv3Param>(
          "CKadelExpInitPrmChangeZv3", "EVSS",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPrmChangeZv3(b, n, nullptr, 0, nullptr, nullptr); }),
      Built<CKadelExpInitPro, &U::GetExpInitProParam>(
          "CKadelExpInitPro", "SVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPro(b, n, nullptr, 0, 0, 0); }),
      Built<CKadelExpInitPro2, &U::GetExpInitPro2Param>(
          "CKadelExpInitPro2", "VVSVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPro2(b, n, 0, 0, nullptr, 0, 0, 0); }),
      Built<CKadelExpInitPro3, &U::GetExpInitPro3Param>(
          "CKadelExpInitPro3", "EVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitPro3(b, n, nullptr, 0, 0, 0, 0); }),
      Built<CKadelExpInitZvinit, &U::GetExpInitZvinitParam>(
          "CKadelExpInitZvinit", "S",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitZvinit(b, n, static_cast<const CKadelMeas*>(nullptr)); }),
      Built<CKadelExpInitZvinit2, &U::GetExpInitZvinit2Param>(
          "CKadelExpInitZvinit2", "VVS",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpInitZvinit2(b, n, 0, 0, static_cast<const CKadelMeas*>(nullptr)); }),
      Built<CKadelExpKeySft, &U::GetExpKeySftParam>(
          "CKadelExpKeySft", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpKeySft(b, n, nullptr, 0); }),
      Built<CKadelExpLayerBow1, &U::GetExpLayerBow1Param>(
          "CKadelExpLayerBow1", "EVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpLayerBow1(b, n, nullptr, 0, 120); }),
      Built<CKadelExpLayerBow2, &U::GetExpLayerBow2Param>(
          "CKadelExpLayerBow2", "EVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpLayerBow2(b, n, nullptr, 0, 0, 120);
          }),
      Built<CKadelExpLayerNote1, &U::GetExpLayerNote1Param>(
          "CKadelExpLayerNote1", "EVVVVVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpLayerNote1(b, n, nullptr, 0, 0, 0, 0, 60, 100, 0, 0, 0);
          }),
      Built<CKadelExpLayerNote2, &U::GetExpLayerNote2Param>(
          "CKadelExpLayerNote2", "EVVVVVVVVVO",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            // The last null is the O argument, the only one in the table. CopyEvnt names this
            // class when it relinks second event lists.
            return new CKadelExpLayerNote2(b, n, nullptr, 0, 0, 0, 0, 60, 100, 0, 0, 0, nullptr);
          }),
      Built<CKadelExpPackNrpnNoteCreAbs, &U::GetExpPackNrpnNoteCreAbsParam>(
          "CKadelExpPackNrpnNoteCreAbs", "EVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            // The four Nrpn and Rpn rows have the same shape and differ only in class. The
            // compiler ties T to its params function, but not to the name text or to the class the
            // lambda creates, so those two must be matched by hand.
            return new CKadelExpPackNrpnNoteCreAbs(b, n, nullptr, 0, 0, 0, 0, 0);
          }),
      Built<CKadelExpPackNrpnNoteCreRel, &U::GetExpPackNrpnNoteCreRelParam>(
          "CKadelExpPackNrpnNoteCreRel", "EVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpPackNrpnNoteCreRel(b, n, nullptr, 0, 0, 0, 0, 0);
          }),
      Built<CKadelExpPackRpnNoteCreAbs, &U::GetExpPackRpnNoteCreAbsParam>(
          "CKadelExpPackRpnNoteCreAbs", "EVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpPackRpnNoteCreAbs(b, n, nullptr, 0, 0, 0, 0, 0);
          }),
      Built<CKadelExpPackRpnNoteCreRel, &U::GetExpPackRpnNoteCreRelParam>(
          "CKadelExpPackRpnNoteCreRel", "EVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpPackRpnNoteCreRel(b, n, nullptr, 0, 0, 0, 0, 0);
          }),
      Built<CKadelExpCreNote, &U::GetExpCreNoteParam>("CKadelExpCreNote", "EVVVVV",
                                                      [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                        return new CKadelExpCreNote(b, n, nullptr, 0, 0, 0, 60, 100);
                                                      }),
      Built<CKadelExpDebug_d, &U::GetExpDebug_dParam>(
          "CKadelExpDebug_d", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpDebug_d(b, n, nullptr, 0); }),
      Built<CKadelExpDebug_i, &U::GetExpDebug_iParam>(
          "CKadelExpDebug_i", "EV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* { return new CKadelExpDebug_i(b, n, nullptr, 0); }),
      Built<CKadelExpDebug_i2, &U::GetExpDebug_i2Param>("CKadelExpDebug_i2", "ESV",
                                                        [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
                                                          return new CKadelExpDebug_i2(b, n, nullptr, nullptr, 0);
                                                        }),
      Built<CKadelExpStresContCcTimeAbs, &U::GetExpStresContCcTimeAbsParam>(
          "CKadelExpStresContCcTimeAbs", "VSVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresContCcTimeAbs(b, n, 0, nullptr, 0, 0);
          }),
      Built<CKadelExpStresContCcTimeRelAreaFix, &U::GetExpStresContCcTimeRelAreaFixParam>(
          "CKadelExpStresContCcTimeRelAreaFix", "VSSVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            // Only the second S is cast to a CKadelMeas pointer, which settles the constructor;
            // the first null converts to whatever pointer type that constructor takes there.
            return new CKadelExpStresContCcTimeRelAreaFix(b, n, 0, nullptr, static_cast<const CKadelMeas*>(nullptr),
                                                          0, 100, 0);
          }),
      Built<CKadelExpStresContCcTimeRelCrv, &U::GetExpStresContCcTimeRelCrvParam>(
          "CKadelExpStresContCcTimeRelCrv", "VSSVVVVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresContCcTimeRelCrv(b, n, 0, nullptr, static_cast<const CKadelMeas*>(nullptr), 0,
                                                      0, 0, 0, 0);
          }),
      Built<CKadelExpStresContCcTimeRelFix, &U::GetExpStresContCcTimeRelFixParam>(
          "CKadelExpStresContCcTimeRelFix", "VSVV",
          [](CKadelExpBlk* b, unsigned long n) -> CKadelExpEvnt* {
            return new CKadelExpStresContCcTimeRelFix(b, n, 0, nullptr, 0, 0);
          }),
  };
  *count = static_cast<int>(sizeof(kinds) / sizeof(kinds[0]));
  return kinds;
}

// Plain search from the top, exact and case-sensitive; if a name stood in the table twice, the
// first row would win. Passing name to strcmp depends on CString converting to a char string. An
// unknown name is not reported here, so each caller has to deal with the null.
const Kind* FindKind(const CString& name) {
  int count = 0;
  const Kind* kinds = Kinds(&count);
  for (int i = 0; i < count; ++i)
    if (std::strcmp(kinds[i].name, name) == 0) return &kinds[i];
  return nullptr;
}

// Case matters: S and s give different constants, as a string and a string variable are different
// arguments. A letter that is not listed gives 0, so a typing slip in a signature shows up as an
// empty mask and not as an error.
int MaskOf(char letter) {
  switch (letter) {
    case 'E': return ARGMASK_EVENTS;
    case 'V': return ARGMASK_VALUE;
    case 'S': return ARGMASK_STRING;
    case 's': return ARGTYPE_STRVAR;
    case 'O': return ARGTYPE_VARY_OUT;
    default: return 0;
  }
}

}  // namespace

// Here 1 means yes and 0 means no, the reverse of the functions below that return 0 for success.
int CKadelExpUtil::IsKind(const CString& className) { return FindKind(className) ? 1 : 0; }

// Names are appended, so whatever the list already holds stays in front. The return value is the
// number of kinds, not the length of the list.
int CKadelExpUtil::GetNames(CStringList& names) {
  int count = 0;
  const Kind* kinds = Kinds(&count);
  for (int i = 0; i < count; ++i) names.AddTail(CString(kinds[i].name));
  return count;
}

// Returns null without setting an error when the name is unknown. The new object is given blk but
// is not added to it by this function; the caller does that, as CopyExp does with the copies it
// gets.
CKadelExpEvnt* CKadelExpUtil::NewKind(const CString& className, CKadelExpBlk* blk, unsigned long evntNo) {
  const Kind* kind = FindKind(className);
  return kind && kind->make ? kind->make(blk, evntNo) : nullptr;
}

// The event number goes to the constructor, and CopyExp passes the source's own. A null src counts
// as success and leaves the output pointer untouched, so the caller must set it to null
// beforehand.
int CKadelExpUtil::CopyEvnt(CKadelExpEvnt* src, CKadelExpEvnt** copy, CKadelExpBlk* blk, unsigned long evntNo,
                            CKadelWrk* wrk) {
  if (!src) return 0;
  const CString name = src->GetClassName();
  const Kind* kind = FindKind(name);
  if (!kind || !kind->make) {
    CKadelErr::Set(et::kCannotCopy, "CKadelExpUtil", "CopyEvnt", CString(et::kClassIs) + name);
    return 1;
  }
  CKadelExpEvnt* made = kind->make(blk, evntNo);
  if (!made) return 1;
  // Copying has to come before relinking: in the timing kinds CopyFrom replaces the target list
  // with the source's, which would undo links already set to the new work. Without a work the copy
  // keeps what CopyFrom gave it.
  kind->copy(made, src);
  if (wrk) {
    made->ReLinkWrkBlk(wrk);
    made->ReLinkWrkEvntList(wrk);
    // These two kinds carry a second event list, seen in their signatures as a second E and as O,
    // and it needs a relink call of its own. A new kind with two lists has to be named here as
    // well.
    if (name == "CKadelExpFileSmfNoteTrml2" || name == "CKadelExpLayerNote2") made->ReLinkWrkEvntList2(wrk);
  }
  if (copy) *copy = made;
  return 0;
}

// Rebuilds the source tree in dest: the track and block with the same number are found or made,
// and then the events are copied into the block. Null arguments return 1 before dest is cleared,
// so in that case dest keeps its contents.
int CKadelExpUtil::CopyExp(CKadelExp* src, CKadelExp* dest, CKadelWrk* wrk) {
  if (!src || !dest || !wrk) return 1;
  dest->Clear();
  // The result is 1 when nothing was copied and stays non-zero once a copy failed, so that a
  // later success does not hide the failure.
  int result = 1;
  // Holds the last failing code apart from result, which each event overwrites. If one block gives
  // 1 and the events of the next give 0, result ends as 0 but failed is still 1, and 1 is
  // returned.
  int failed = 0;
  for (POSITION tp = src->GetHeadPos(); tp;) {
    CKadelExpTrk* st = src->GetNextPtr(tp);
    if (!st) continue;
    // Looking up by number means that two source tracks with the same number end up in one dest
    // track.
    CKadelExpTrk* dt = dest->GetPtrByNo(st->GetTrkNo());
    if (!dt) {
      dt = new CKadelExpTrk(dest, st->GetTrkNo(), static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
      dest->AddTail(dt);
      // The link to the work track has to be set before the block loop, which reads it through
      // GetWrkTrkPtr to find the matching work block.
      dt->SetWrkTrk(wrk->GetTrk(st->GetTrkNo()));
    }
    for (POSITION bp = st->GetHeadPos(); bp;) {
      CKadelExpBlk* sb = st->GetNextPtr(bp);
      if (!sb) continue;
      CKadelExpBlk* db = dt->GetPtrByNo(sb->GetBlkNo());
      if (!db) {
        db = new CKadelExpBlk(dt, sb->GetBlkNo());
        dt->AddTail(db);
        // If the track has no work track, the block is still made and filled, just without a link
        // to a work block.
        if (CKadelWrkTrk* wt = dt->GetWrkTrkPtr()) db->SetWrkBlk(wt->GetBlk(sb->GetBlkNo()));
      }
      for (POSITION ep = sb->GetHeadPos(); ep;) {
        CKadelExpEvnt* e = sb->GetNextPtr(ep);
        CKadelExpEvnt* made = nullptr;
        // A null entry counts as copied: CopyEvnt returns 0 and made stays null, so nothing is
        // added. The test on e is needed here because its number is read before the call.
        result = CopyEvnt(e, &made, db, e ? e->GetEvntNo() : 0, wrk);
        if (result) {
          failed = result;
          // Leaves only this block's event loop. Events already copied stay in dest, and the
          // remaining blocks and tracks are still processed, so a non-zero return can come with a
          // partly filled dest.
          break;
        }
        if (made) db->AddTail(made);
      }
    }
  }
  return failed ? failed : result;
}

// Copies pointers, not events: afterwards both lists refer to the same objects, so only one side
// may delete them. dest is not emptied first, and null entries are dropped.
void CKadelExpUtil::CopyEvntList(CKadelExpEvntList* src, CKadelExpEvntList* dest) {
  if (!src || !dest) return;
  for (POSITION p = src->GetHeadPosition(); p;)
    if (CKadelExpEvnt* e = src->GetNext(p)) dest->AddTail(e);
}

// Gives null alike for a null exp, an unknown track and an unknown block; nothing is created,
// unlike the lookups in CopyExp.
CKadelExpBlk* CKadelExpUtil::GetExpBlk(CKadelExp* exp, unsigned long trkNo, unsigned long blkNo) {
  CKadelExpTrk* trk = exp ? exp->GetPtrByNo(trkNo) : nullptr;
  return trk ? trk->GetPtrByNo(blkNo) : nullptr;
}

// A null event is accepted: the result is 0 and params stays as it was. A class without a row in
// the table is an error and returns 1.
int CKadelExpUtil::GetEvntParam(CKadelExpEvnt* evnt, CStringList& params) {
  if (!evnt) return 0;
  const CString name = evnt->GetClassName();
  const Kind* kind = FindKind(name);
  if (!kind || !kind->params) {
    CKadelErr::Set(et::kUnknownKind, "CKadelExpUtil", "GetEvntParam", CString(et::kClassIs) + name);
    return 1;
  }
  // The code from the params function is passed on unchanged, so callers can see values other than
  // 1. Texts it added before failing remain in params.
  if (int rc = kind->params(evnt, params)) {
    CKadelErr::Set(et::kParamFailed, "CKadelExpUtil", "GetEvntParam", CString(et::kClassIs) + name);
    return rc;
  }
  return 0;
}

// Both outputs are optional. masks must have room for the whole signature, and a first call with
// masks null gives the count needed. For CKadelExpTimeSft the signature EV gives count 2 and the
// masks ARGMASK_EVENTS and ARGMASK_VALUE.
int CKadelExpUtil::GetArgmentInfo(CExString& className, int* count, int* masks) {
  const Kind* kind = FindKind(className);
  if (!kind) return 1;
  const int n = static_cast<int>(std::strlen(kind->signature));
  if (count) *count = n;
  if (masks)
    for (int i = 0; i < n; ++i) masks[i] = MaskOf(kind->signature[i]);
  return 0;
}

// Takes a file name off the front of an argument text. From "a.mid",480) with its quote marks,
// fileName becomes a.mid and text is left as ,480) with the comma still in front for the caller to
// step over.
int CKadelExpUtil::GetFileName(CExString& text, CString& fileName) {
  if (text.IsEmpty()) return 1;
  CString rest;
  const CString token = text.GetTokenMultiByte(&rest, ",(){}");
  // text is cut before the check below, so it is shortened even when that check returns 1;
  // fileName changes only on success.
  text = rest;
  // The name must be followed by another argument, so a token ended by a bracket or by the end of
  // the text is refused.
  if (text.IsEmpty() || text[0] != ',') return 1;
  CString name;
  for (int i = 0; i < token.GetLength(); ++i) {
    // char may be signed, in which case a byte such as 0x83 would be negative and fail the test
    // against 0x80 without this cast.
    const auto c = static_cast<unsigned char>(token[i]);
    // A high byte is taken as the first half of a two-byte character and the next byte is copied
    // along with it untested, so that second byte is never dropped as a quote mark.
    if (c >= 0x80) {
      name += token[i];
      // The bound matters for a high byte at the very end of the token, which has no partner to
      // copy.
      if (i + 1 < token.GetLength()) name += token[++i];
    } else if (c != '"') {
      name += token[i];
    }
  }
  fileName = name;
  return 0;
}
