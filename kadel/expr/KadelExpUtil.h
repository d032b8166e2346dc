// CKadelExpUtil: the one place that knows every expression kind by its class name. It copies
// an expression of any kind (and whole trees) for another copy of the work data, gives a
// kind's parameter texts, and tells the rule compiler each kind's argument signature. Names
// are compared exactly; the first match wins. Results: 0 success, non-zero failure.
#pragma once

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/ExString.h"

// Pointers to these classes are used here and nothing more, so forward declarations are enough and
// a change to a kind's definition does not rebuild users of this header. They name no base class,
// though: a source file that converts between CKadelExpEvnt* and one of these types, or reads its
// members, must first include that kind's full definition.
class CKadelExpDurAbs;
class CKadelExpDurRel;
// To the compiler this is a type of its own, not a variant of CKadelExpDurRel, and the same goes
// for the other names below that differ by an ending digit. With only these declarations in view,
// passing a CKadelExpDurRel2* to GetExpDurRelParam does not compile.
class CKadelExpDurRel2;
class CKadelExpDurBp;
class CKadelExpDurAll;
class CKadelExpStresVeloNoteAbs;
class CKadelExpStresVeloNoteRel;
class CKadelExpStresVeloTimeAbs;
class CKadelExpStresVeloTimeRel;
class CKadelExpStresVeloTimeRelCrv;
class CKadelExpStresContCcNoteCreAbs;
class CKadelExpStresContCcNoteCreAbs2;
class CKadelExpStresContCcNoteCreRel;
class CKadelExpStresContCcNoteCreRel2;
class CKadelExpStresContCcNoteCrv;
class CKadelExpStresContCcTimeAbs;
class CKadelExpStresContCcTimeRelFix;
class CKadelExpStresContCcTimeRelAreaFix;
class CKadelExpStresContCcTimeRelCrv;
class CKadelExpKeySft;
class CKadelExpFileSmfNoteArpg;
class CKadelExpFileSmfNoteGlis1;
class CKadelExpFileSmfNoteMord2;
class CKadelExpFileSmfNoteTurn2;
class CKadelExpFileSmfNoteTurn;
class CKadelExpFileSmfNoteTril2;
class CKadelExpFileSmfNoteTril3;
class CKadelExpFileSmfNoteTrml1;
class CKadelExpFileSmfNoteTrml2;
class CKadelExpFileSmfContCc;
class CKadelExpFileSmfContPb;
class CKadelExpFileSmfContCc2;
class CKadelExpFileSmfContCc3;
class CKadelExpFileSmfContPb2;
class CKadelExpFileSmfContPb3;
class CKadelExpFileSmfContPb4;
class CKadelExpFileSmfContPbEg;
class CKadelExpFileSmfContPbEg2;
class CKadelExpFileSmfFree;
class CKadelExpPitchCrv;
class CKadelExpPitchCrv2;
class CKadelExpPitchSlide;
class CKadelExpPitchSlide2;
class CKadelExpPitchGtrBend;
class CKadelExpPitchGtrSlide;
class CKadelExpLayerBow1;
class CKadelExpLayerBow2;
class CKadelExpLayerNote1;
class CKadelExpLayerNote2;
class CKadelExpPackNrpnNoteCreAbs;
class CKadelExpPackRpnNoteCreAbs;
class CKadelExpPackNrpnNoteCreRel;
class CKadelExpPackRpnNoteCreRel;
class CKadelExpArrayTrill1;
class CKadelExpArrayTrill2;
// One class stands behind Turn1 to Turn6, so the C++ type alone does not tell which of the six an
// object is. This is why two parameter functions below take the same pointer type.
class CKadelExpArrayTurn;
class CKadelExpArraySlurDur;
class CKadelExpArrayTie;
class CKadelExpArraySlurPb;
class CKadelExpArrayStop;
class CKadelExpArrayUsrStop;
class CKadelExpTempoAbs;
class CKadelExpTempoAbsRel;
class CKadelExpTempoRelFix;
class CKadelExpTempoRelCrv;
class CKadelExpTempoFermata;
class CKadelExpTempoBreath;
// The order of this list has no effect. The names ending in 3 stand ahead of their plain forms
// here, but which kind a name matches first depends on the table, so reordering these lines
// changes nothing.
class CKadelExpInitPbRange3;
class CKadelExpInitPrmChange3;
class CKadelExpInitPrmChangeZv3;
class CKadelExpInitPro3;
class CKadelExpInitPbRange;
class CKadelExpInitPbRange2;
class CKadelExpInitPrmChange;
class CKadelExpInitPrmChange2;
class CKadelExpInitPrmChangeZv;
class CKadelExpInitPrmChangeZv2;
class CKadelExpInitPro;
class CKadelExpInitPro2;
class CKadelExpInitZvinit;
class CKadelExpInitZvinit2;
class CKadelExpTimeSft;
class CKadelExpTimeSwing;
class CKadelExpTimeWaltz;
class CKadelExpCreNote;
class CKadelExpDebug_d;
class CKadelExpDebug_i;
class CKadelExpDebug_i2;

// Has no data members, just static functions and a constant, so calls need no object and the class
// itself carries nothing from one call to the next. Inputs come in as arguments; results go out
// through the return value or the caller's pointers and references.
class CKadelExpUtil {
 public:
  // Room the caller gives GetArgmentInfo for masks.
  static constexpr int kMaxArgs = 13;

  // The return value is taken by the status, so the new object comes back through copy, which must
  // be the address of a pointer the caller holds; check for 0 before using it. Block, number and
  // work data are passed separately from src because the copy can belong to a different block and
  // a different set of work data than its source.
  static int CopyEvnt(CKadelExpEvnt* src, CKadelExpEvnt** copy, CKadelExpBlk* blk, unsigned long evntNo,
                      CKadelWrk* wrk);
  // Fills a dest that already exists: the plain pointer lets the function change the object but
  // not hand back a new one, unlike CopyEvnt with its pointer to a pointer. Check the result
  // before relying on dest.
  static int CopyExp(CKadelExp* src, CKadelExp* dest, CKadelWrk* wrk);
  // Gives no status, unlike the two copies above, so a caller cannot learn of a failure from the
  // return. Both lists must exist before the call, as the signature has no way to hand back a new
  // one.
  static void CopyEvntList(CKadelExpEvntList* src, CKadelExpEvntList* dest);
  // Finds a block by numbers instead of by address. A block pointer belongs to one tree, while the
  // same trkNo and blkNo can be looked up in a source tree and again in its copy.
  static CKadelExpBlk* GetExpBlk(CKadelExp* exp, unsigned long trkNo, unsigned long blkNo);
  // Takes the base type, so a caller needs no knowledge of the kind, while the GetExp...Param
  // functions each want one concrete class. The kind must be settled before the pointer is
  // converted: a static_cast to the wrong class compiles and then reads the object with the wrong
  // layout.
  static int GetEvntParam(CKadelExpEvnt* evnt, CStringList& params);
  // No length is passed for masks, so the function cannot tell how much room it has. Declare int
  // masks[CKadelExpUtil::kMaxArgs], which gives slots 0 to 12, even for a kind expected to take
  // one argument. A kind with 14 arguments would need the constant raised and each caller rebuilt,
  // since its value is compiled into their arrays.
  static int GetArgmentInfo(CExString& className, int* count, int* masks);
  // text is a non-const reference, so a temporary or a const string does not bind to it. The name
  // goes into the caller's fileName, leaving the return value free for the status.
  static int GetFileName(CExString& text, CString& fileName);
  // 1 when the name is one of the expression kinds.
  static int IsKind(const CString& className);
  // Every kind's name, in table order; the count.
  static int GetNames(CStringList& names);
  // A new expression of the kind with neutral values, owned by nobody; null for other names
  // and for kinds this build does not make.
  static CKadelExpEvnt* NewKind(const CString& className, CKadelExpBlk* blk, unsigned long evntNo);

  // From here on the functions share one shape: a pointer to the concrete kind, the caller's list
  // for the texts, and a status. The list belongs to the caller, so there is nothing to free
  // afterwards.
  static int GetExpDurAbsParam(CKadelExpDurAbs* e, CStringList& params);
  static int GetExpDurRelParam(CKadelExpDurRel* e, CStringList& params);
  static int GetExpDurRel2Param(CKadelExpDurRel2* e, CStringList& params);
  static int GetExpDurBpParam(CKadelExpDurBp* e, CStringList& params);
  static int GetExpDurAllParam(CKadelExpDurAll* e, CStringList& params);
  static int GetExpStresVeloNoteAbsParam(CKadelExpStresVeloNoteAbs* e, CStringList& params);
  static int GetExpStresVeloNoteRelParam(CKadelExpStresVeloNoteRel* e, CStringList& params);
  static int GetExpStresVeloTimeAbsParam(CKadelExpStresVeloTimeAbs* e, CStringList& params);
  static int GetExpStresVeloTimeRelParam(CKadelExpStresVeloTimeRel* e, CStringList& params);
  static int GetExpStresVeloTimeRelCrvParam(CKadelExpStresVeloTimeRelCrv* e, CStringList& params);
  static int GetExpStresContCcNoteCreAbsParam(CKadelExpStresContCcNoteCreAbs* e, CStringList& params);
  // Names follow the class: CKadel becomes Get and Param is added, with an ending digit kept in
  // front of it, so CKadelExpStresContCcNoteCreAbs2 gives GetExpStresContCcNoteCreAbs2Param. Keep
  // to this when adding a kind, so that its function can be found from the class name.
  static int GetExpStresContCcNoteCreAbs2Param(CKadelExpStresContCcNoteCreAbs2* e, CStringList& params);
  static int GetExpStresContCcNoteCreRelParam(CKadelExpStresContCcNoteCreRel* e, CStringList& params);
  static int GetExpStresContCcNoteCreRel2Param(CKadelExpStresContCcNoteCreRel2* e, CStringList& params);
  static int GetExpStresContCcNoteCrvParam(CKadelExpStresContCcNoteCrv* e, CStringList& params);
  static int GetExpStresContCcTimeAbsParam(CKadelExpStresContCcTimeAbs* e, CStringList& params);
  static int GetExpStresContCcTimeRelFixParam(CKadelExpStresContCcTimeRelFix* e, CStringList& params);
  static int GetExpStresContCcTimeRelAreaFixParam(CKadelExpStresContCcTimeRelAreaFix* e, CStringList& params);
  static int GetExpStresContCcTimeRelCrvParam(CKadelExpStresContCcTimeRelCrv* e, CStringList& params);
  static int GetExpKeySftParam(CKadelExpKeySft* e, CStringList& params);
  static int GetExpFileSmfNoteArpgParam(CKadelExpFileSmfNoteArpg* e, CStringList& params);
  static int GetExpFileSmfNoteGlis1Param(CKadelExpFileSmfNoteGlis1* e, CStringList& params);
  static int GetExpFileSmfNoteMord2Param(CKadelExpFileSmfNoteMord2* e, CStringList& params);
  static int GetExpFileSmfNoteTurn2Param(CKadelExpFileSmfNoteTurn2* e, CStringList& params);
  static int GetExpFileSmfNoteTurnParam(CKadelExpFileSmfNoteTurn* e, CStringList& params);
  static int GetExpFileSmfNoteTril2Param(CKadelExpFileSmfNoteTril2* e, CStringList& params);
  static int GetExpFileSmfNoteTril3Param(CKadelExpFileSmfNoteTril3* e, CStringList& params);
  static int GetExpFileSmfNoteTrml1Param(CKadelExpFileSmfNoteTrml1* e, CStringList& params);
  static int GetExpFileSmfNoteTrml2Param(CKadelExpFileSmfNoteTrml2* e, CStringList& params);
  static int GetExpFileSmfContCcParam(CKadelExpFileSmfContCc* e, CStringList& params);
  static int GetExpFileSmfContPbParam(CKadelExpFileSmfContPb* e, CStringList& params);
  static int GetExpFileSmfContCc2Param(CKadelExpFileSmfContCc2* e, CStringList& params);
  static int GetExpFileSmfContCc3Param(CKadelExpFileSmfContCc3* e, CStringList& params);
  static int GetExpFileSmfContPb2Param(CKadelExpFileSmfContPb2* e, CStringList& params);
  static int GetExpFileSmfContPb3Param(CKadelExpFileSmfContPb3* e, CStringList& params);
  static int GetExpFileSmfContPb4Param(CKadelExpFileSmfContPb4* e, CStringList& params);
  static int GetExpFileSmfContPbEgParam(CKadelExpFileSmfContPbEg* e, CStringList& params);
  static int GetExpFileSmfContPbEg2Param(CKadelExpFileSmfContPbEg2* e, CStringList& params);
  static int GetExpFileSmfFreeParam(CKadelExpFileSmfFree* e, CStringList& params);
  static int GetExpPitchCrvParam(CKadelExpPitchCrv* e, CStringList& params);
  static int GetExpPitchCrv2Param(CKadelExpPitchCrv2* e, CStringList& params);
  static int GetExpPitchSlideParam(CKadelExpPitchSlide* e, CStringList& params);
  static int GetExpPitchSlide2Param(CKadelExpPitchSlide2* e, CStringList& params);
  static int GetExpPitchGtrBendParam(CKadelExpPitchGtrBend* e, CStringList& params);
  static int GetExpPitchGtrSlideParam(CKadelExpPitchGtrSlide* e, CStringList& params);
  static int GetExpLayerBow1Param(CKadelExpLayerBow1* e, CStringList& params);
  static int GetExpLayerBow2Param(CKadelExpLayerBow2* e, CStringList& params);
  static int GetExpLayerNote1Param(CKadelExpLayerNote1* e, CStringList& params);
  static int GetExpLayerNote2Param(CKadelExpLayerNote2* e, CStringList& params);
  static int GetExpPackNrpnNoteCreAbsParam(CKadelExpPackNrpnNoteCreAbs* e, CStringList& params);
  static int GetExpPackRpnNoteCreAbsParam(CKadelExpPackRpnNoteCreAbs* e, CStringList& params);
  static int GetExpPackNrpnNoteCreRelParam(CKadelExpPackNrpnNoteCreRel* e, CStringList& params);
  static int GetExpPackRpnNoteCreRelParam(CKadelExpPackRpnNoteCreRel* e, CStringList& params);
  static int GetExpArrayTrill1Param(CKadelExpArrayTrill1* e, CStringList& params);
  static int GetExpArrayTrill2Param(CKadelExpArrayTrill2* e, CStringList& params);
  // Turn1 to Turn3, and Turn4 to Turn6.
  static int GetExpArrayTurn123Param(CKadelExpArrayTurn* e, CStringList& params);
  // Takes the same pointer type as GetExpArrayTurn123Param, so the compiler cannot catch a mix-up.
  // The choice has to come from the kind's name: Turn2 goes to the function above, Turn5 to this
  // one.
  static int GetExpArrayTurn456Param(CKadelExpArrayTurn* e, CStringList& params);
  static int GetExpArraySlurDurParam(CKadelExpArraySlurDur* e, CStringList& params);
  static int GetExpArrayTieParam(CKadelExpArrayTie* e, CStringList& params);
  static int GetExpArraySlurPbParam(CKadelExpArraySlurPb* e, CStringList& params);
  static int GetExpArrayStopParam(CKadelExpArrayStop* e, CStringList& params);
  static int GetExpArrayUsrStopParam(CKadelExpArrayUsrStop* e, CStringList& params);
  static int GetExpTempoAbsParam(CKadelExpTempoAbs* e, CStringList& params);
  static int GetExpTempoAbsRelParam(CKadelExpTempoAbsRel* e, CStringList& params);
  static int GetExpTempoRelFixParam(CKadelExpTempoRelFix* e, CStringList& params);
  static int GetExpTempoRelCrvParam(CKadelExpTempoRelCrv* e, CStringList& params);
  static int GetExpTempoFermataParam(CKadelExpTempoFermata* e, CStringList& params);
  static int GetExpTempoBreathParam(CKadelExpTempoBreath* e, CStringList& params);
  static int GetExpInitPbRange3Param(CKadelExpInitPbRange3* e, CStringList& params);
  static int GetExpInitPrmChange3Param(CKadelExpInitPrmChange3* e, CStringList& params);
  static int GetExpInitPrmChangeZv3Param(CKadelExpInitPrmChangeZv3* e, CStringList& params);
  static int GetExpInitPro3Param(CKadelExpInitPro3* e, CStringList& params);
  static int GetExpInitPbRangeParam(CKadelExpInitPbRange* e, CStringList& params);
  static int GetExpInitPbRange2Param(CKadelExpInitPbRange2* e, CStringList& params);
  static int GetExpInitPrmChangeParam(CKadelExpInitPrmChange* e, CStringList& params);
  static int GetExpInitPrmChange2Param(CKadelExpInitPrmChange2* e, CStringList& params);
  static int GetExpInitPrmChangeZvParam(CKadelExpInitPrmChangeZv* e, CStringList& params);
  static int GetExpInitPrmChangeZv2Param(CKadelExpInitPrmChangeZv2* e, CStringList& params);
  static int GetExpInitProParam(CKadelExpInitPro* e, CStringList& params);
  static int GetExpInitPro2Param(CKadelExpInitPro2* e, CStringList& params);
  static int GetExpInitZvinitParam(CKadelExpInitZvinit* e, CStringList& params);
  static int GetExpInitZvinit2Param(CKadelExpInitZvinit2* e, CStringList& params);
  static int GetExpTimeSftParam(CKadelExpTimeSft* e, CStringList& params);
  static int GetExpTimeSwingParam(CKadelExpTimeSwing* e, CStringList& params);
  static int GetExpTimeWaltzParam(CKadelExpTimeWaltz* e, CStringList& params);
  static int GetExpCreNoteParam(CKadelExpCreNote* e, CStringList& params);
  static int GetExpDebug_dParam(CKadelExpDebug_d* e, CStringList& params);
  static int GetExpDebug_iParam(CKadelExpDebug_i* e, CStringList& params);
  // Debug_i is the beginning of Debug_i2, which shows why names must be compared whole. With a
  // prefix comparison and the first match winning, Debug_i2 could be taken for Debug_i and its
  // object read as the wrong class.
  static int GetExpDebug_i2Param(CKadelExpDebug_i2* e, CStringList& params);
};
