// The kind readers of expression text: each reads the fields of its kind in order, builds the
// kind and appends it to the block. 0 taken (also when a left-out position makes no object),
// 1 refused with the block unchanged.
#include <memory>
#include <tuple>
#include <type_traits>

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpCont.h"
#include "kadel/expr/KadelExpDebug.h"
#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpFile.h"
#include "kadel/expr/KadelExpFileNote.h"
#include "kadel/expr/KadelExpGtr.h"
#include "kadel/expr/KadelExpInit.h"
#include "kadel/expr/KadelExpKey.h"
#include "kadel/expr/KadelExpLayer.h"
#include "kadel/expr/KadelExpOrn.h"
#include "kadel/expr/KadelExpPack.h"
#include "kadel/expr/KadelExpPitch.h"
#include "kadel/expr/KadelExpSlur.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/expr/KadelExpTempo.h"
#include "kadel/expr/KadelExpTime.h"
#include "kadel/loader/ExpFields.h"
#include "kadel/loader/KadelLoadMgr.h"

namespace {
using F = CKadelExpFields;

// The readers call this only after their last field has been accepted, and that is what keeps the
// block unchanged on a refusal. The raw pointer is handed over to the block's list: no reader
// keeps it or deletes it afterwards. The constant 0 lets a reader end with `return Append(...)`.
int Append(CKadelExpBlk* blk, CKadelExpEvnt* e) {
  blk->AddTail(e);
  return 0;
}

// A place read by CKadelExpFields::At: the kind is made at the position or at the time, or not
// at all when the comma rule left the place out.
struct Place {
  // Holds the place only when isPos is true. Otherwise the place is in time and this member keeps
  // its default.
  CKadelMeas pos;
  int64_t time = 0;
  // given is separate from the result of Read: a left-out place can still be a successful read. A
  // reader that tests only the result would go on to build an object from the defaults.
  bool isPos = false, given = false;
  // A false result means the place could not be read, and the reader answers 1. A true result with
  // given still false is the left-out case, which Put turns into 0 without an object. The end tag
  // is passed through because the place is the last field in some kinds and a middle field in
  // others.
  bool Read(F& f, F::End end) { return f.At(&pos, &time, &isPos, &given, end); }
  // make is called with either a const CKadelMeas* or an int64_t, so a generic lambda passed here
  // is compiled for both. A kind that goes through Put therefore needs a constructor that fits
  // each of them, or a lambda that converts the argument itself. The pointer refers to this Place,
  // a local of the reader, and is valid only until the reader returns.
  template <typename Make>
  int Put(CKadelExpBlk* blk, Make make) {
    // This comes before make is called, so nothing is allocated for a left-out place and nothing
    // has to be freed.
    if (!given) return 0;
    // With isPos true the object is made from the address of pos; with isPos false and time 480 it
    // is made from the int64_t 480. Both calls have to yield the same pointer type for the
    // conditional expression to compile.
    return Append(blk, isPos ? make(static_cast<const CKadelMeas*>(&pos)) : make(time));
  }
};
}  // namespace

// ---- initial settings ----

int CKadelLoadMgr::LoadExpInitPrmChange(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // f is the only thing that carries state from one field to the next, so a reader uses a single f
  // for the whole text and asks it for the fields in text order.
  F f(this, text);
  Place at;
  CString model, adrs, data;
  // The || chain fixes the order of the fields and stops at the first one that fails. A left-out
  // place does not stop it: model, address and data must still read, so a bad data field gives 1
  // even when no object would have been made. Nothing is allocated until the chain has passed, so
  // the early return has nothing to clean up.
  if (f.Empty() || !at.Read(f, F::Comma) || !f.Quoted(&model, 2, F::Comma) || !f.Quoted(&adrs, 6, F::Comma) ||
      !f.Quoted(&data, 0, F::Last))
    return 1;
  // Capturing by reference is enough because Put calls the lambda before it returns, while the
  // locals are still alive.
  return at.Put(blk, [&](auto a) { return new CKadelExpInitPrmChange(blk, no, a, model, adrs, data); });
}

// Same tail as LoadExpInitPrmChange, with two numbers in front of the place. blkNo is a field of
// the text and is not related to blk, the block that receives the object.
int CKadelLoadMgr::LoadExpInitPrmChange2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  WORD trk = 0, blkNo = 0;
  Place at;
  CString model, adrs, data;
  if (f.Empty() || !f.Num(&trk, F::Comma) || !f.Num(&blkNo, F::Comma) || !at.Read(f, F::Comma) ||
      !f.Quoted(&model, 2, F::Comma) || !f.Quoted(&adrs, 6, F::Comma) || !f.Quoted(&data, 0, F::Last))
    return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitPrmChange2(blk, no, trk, blkNo, a, model, adrs, data); });
}

// The form with a target list: the time is a plain LONG and not a Place, so it cannot be left out.
// The reader therefore either appends an object or answers 1; there is no third outcome here.
int CKadelLoadMgr::LoadExpInitPrmChange3(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  LONG time = 0;
  CString model, adrs, data;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&time, F::Comma) || !f.Quoted(&model, 2, F::Comma) ||
      !f.Quoted(&adrs, 6, F::Comma) || !f.Quoted(&data, 0, F::Last))
    return 1;
  // TargetsPtr gives the list that the earlier Targets call read, so it may be used only after
  // that call has succeeded. This reader does not release the list; only a list fetched with
  // TakeTargets, as in LoadExpFileSmfNoteTrml2, is released by hand.
  return Append(blk, new CKadelExpInitPrmChange3(blk, no, f.TargetsPtr(), time, model, adrs, data));
}

// The fields of LoadExpInitPrmChange without the model. The address is asked for with the same
// argument, 6, as in the kinds that carry a model.
int CKadelLoadMgr::LoadExpInitPrmChangeZv(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  Place at;
  CString adrs, data;
  if (f.Empty() || !at.Read(f, F::Comma) || !f.Quoted(&adrs, 6, F::Comma) || !f.Quoted(&data, 0, F::Last)) return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitPrmChangeZv(blk, no, a, adrs, data); });
}

// Track and block number come first as in LoadExpInitPrmChange2, but the address follows the place
// directly because this kind has no model field.
int CKadelLoadMgr::LoadExpInitPrmChangeZv2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  WORD trk = 0, blkNo = 0;
  Place at;
  CString adrs, data;
  if (f.Empty() || !f.Num(&trk, F::Comma) || !f.Num(&blkNo, F::Comma) || !at.Read(f, F::Comma) ||
      !f.Quoted(&adrs, 6, F::Comma) || !f.Quoted(&data, 0, F::Last))
    return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitPrmChangeZv2(blk, no, trk, blkNo, a, adrs, data); });
}

// The target-list form of the two readers above: a fixed LONG time replaces the place, so no
// accepted text ends without an object.
int CKadelLoadMgr::LoadExpInitPrmChangeZv3(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  LONG time = 0;
  CString adrs, data;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&time, F::Comma) || !f.Quoted(&adrs, 6, F::Comma) ||
      !f.Quoted(&data, 0, F::Last))
    return 1;
  return Append(blk, new CKadelExpInitPrmChangeZv3(blk, no, f.TargetsPtr(), time, adrs, data));
}

// The place is the whole text of this kind, so it is read with F::Last. The end tag belongs to the
// position of a field, not to its type: a field added after the place would have to take F::Last
// over and leave F::Comma here.
int CKadelLoadMgr::LoadExpInitZvinit(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  Place at;
  if (f.Empty() || !at.Read(f, F::Last)) return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitZvinit(blk, no, a); });
}

// The two numbers are read before the place, so they must be valid even if the place then turns
// out to be left out and no object is made.
int CKadelLoadMgr::LoadExpInitZvinit2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  WORD trk = 0, blkNo = 0;
  Place at;
  if (f.Empty() || !f.Num(&trk, F::Comma) || !f.Num(&blkNo, F::Comma) || !at.Read(f, F::Last)) return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitZvinit2(blk, no, trk, blkNo, a); });
}

// The text gives MSB, LSB and program in that order after the place, and the constructor takes
// them in the same order. All three are BYTE, so the compiler would not notice if two of them were
// swapped.
int CKadelLoadMgr::LoadExpInitPro(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  Place at;
  BYTE msb = 0, lsb = 0, program = 0;
  if (f.Empty() || !at.Read(f, F::Comma) || !f.Num(&msb, F::Comma) || !f.Num(&lsb, F::Comma) ||
      !f.Num(&program, F::Last))
    return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitPro(blk, no, a, msb, lsb, program); });
}

// trk and blkNo are WORD and the three values after the place are BYTE. Each variable has the type
// its field is read as, so a changed declaration also changes what Num is asked to fill.
int CKadelLoadMgr::LoadExpInitPro2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  WORD trk = 0, blkNo = 0;
  Place at;
  BYTE msb = 0, lsb = 0, program = 0;
  if (f.Empty() || !f.Num(&trk, F::Comma) || !f.Num(&blkNo, F::Comma) || !at.Read(f, F::Comma) ||
      !f.Num(&msb, F::Comma) || !f.Num(&lsb, F::Comma) || !f.Num(&program, F::Last))
    return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitPro2(blk, no, trk, blkNo, a, msb, lsb, program); });
}

// Here the time follows the targets directly, and the three program values close the text as they
// do in the forms with a place.
int CKadelLoadMgr::LoadExpInitPro3(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  LONG time = 0;
  BYTE msb = 0, lsb = 0, program = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&time, F::Comma) || !f.Num(&msb, F::Comma) ||
      !f.Num(&lsb, F::Comma) || !f.Num(&program, F::Last))
    return 1;
  return Append(blk, new CKadelExpInitPro3(blk, no, f.TargetsPtr(), time, msb, lsb, program));
}

// Unlike the other initial settings so far, a type field stands before the place, and the range
// after it closes the text.
int CKadelLoadMgr::LoadExpInitPbRange(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, range = 0;
  Place at;
  if (f.Empty() || !f.Num(&type, F::Comma) || !at.Read(f, F::Comma) || !f.Num(&range, F::Last)) return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitPbRange(blk, no, type, a, range); });
}

// The type stays in front of the track and block numbers, both in the text and in the constructor
// call.
int CKadelLoadMgr::LoadExpInitPbRange2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, range = 0;
  WORD trk = 0, blkNo = 0;
  Place at;
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Num(&trk, F::Comma) || !f.Num(&blkNo, F::Comma) ||
      !at.Read(f, F::Comma) || !f.Num(&range, F::Last))
    return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpInitPbRange2(blk, no, type, trk, blkNo, a, range); });
}

// The target-list form has no type field: the text goes from the targets straight to the time and
// the range. A reader copied from one of the two above would take the time for a type.
int CKadelLoadMgr::LoadExpInitPbRange3(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  LONG time = 0;
  BYTE range = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&time, F::Comma) || !f.Num(&range, F::Last)) return 1;
  return Append(blk, new CKadelExpInitPbRange3(blk, no, f.TargetsPtr(), time, range));
}

// ---- velocity ----

int CKadelLoadMgr::LoadExpStresVeloNoteAbs(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // The targets come first and the velocity closes the text. The only two outcomes are an appended
  // object and 1, since neither field has a left-out form here.
  F f(this, text);
  BYTE velo = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&velo, F::Last)) return 1;
  return Append(blk, new CKadelExpStresVeloNoteAbs(blk, no, f.TargetsPtr(), velo));
}

int CKadelLoadMgr::LoadExpStresVeloNoteRel(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  // An addend and not a velocity, hence char where the absolute kind uses BYTE: where char is
  // signed, as it is by default on Windows, the value can be below zero, for example -10 to soften
  // a note.
  char add = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&add, F::Last)) return 1;
  return Append(blk, new CKadelExpStresVeloNoteRel(blk, no, f.TargetsPtr(), add));
}

// The place is read with Pos and not with Place::Read, so this kind knows a measure position only;
// there is no tick form and no constructor call with a time.
int CKadelLoadMgr::LoadExpStresVeloTimeAbs(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, velo = 0;
  CKadelMeas at;
  bool given = false;
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Pos(&at, &given, F::Comma) || !f.Num(&velo, F::Last)) return 1;
  // The test stands after the whole chain, so a left-out position counts as taken only if the type
  // and the velocity were readable too.
  return given ? Append(blk, new CKadelExpStresVeloTimeAbs(blk, no, type, &at, velo)) : 0;
}

// The same shape as LoadExpStresVeloTimeAbs with a signed addend in place of the velocity.
int CKadelLoadMgr::LoadExpStresVeloTimeRel(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0;
  char add = 0;
  CKadelMeas at;
  bool given = false;
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Pos(&at, &given, F::Comma) || !f.Num(&add, F::Last)) return 1;
  return given ? Append(blk, new CKadelExpStresVeloTimeRel(blk, no, type, &at, add)) : 0;
}

// The type comes before the targets here, while most readers with targets start with them. The
// text and the constructor both follow that order.
int CKadelLoadMgr::LoadExpStresVeloTimeRelCrv(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0;
  char startAdd = 0, endAdd = 0, curve = 0;
  CKadelMeas start, end;
  DWORD width = 0;
  bool startGiven = false, endGiven = false, endIsPos = false;
  // AreaEnd fills one of two results: the end position, with endIsPos set, or the width of the
  // area. endIsPos must therefore be looked at before either of them is used.
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Targets(nullptr) || !f.Pos(&start, &startGiven, F::Comma) ||
      !f.AreaEnd(&end, &width, &endIsPos, &endGiven, F::Comma) || !f.Num(&startAdd, F::Comma) ||
      !f.Num(&endAdd, F::Comma) || !f.Num(&curve, F::Last))
    return 1;
  // An area needs both of its edges. If either is left out the text is accepted, but there is
  // nothing to build.
  if (!startGiven || !endGiven) return 0;
  // The two calls choose different constructors by the type of one argument, a CKadelMeas pointer
  // or a DWORD. With endIsPos false and a width of 960, the second call passes 960 and end is not
  // used.
  if (endIsPos)
    return Append(blk, new CKadelExpStresVeloTimeRelCrv(blk, no, type, f.TargetsPtr(), &start, &end, startAdd, endAdd,
                                                        curve));
  return Append(blk,
                new CKadelExpStresVeloTimeRelCrv(blk, no, type, f.TargetsPtr(), &start, width, startAdd, endAdd, curve));
}

// ---- duration and key ----

int CKadelLoadMgr::LoadExpDurRel(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // The duration and key kinds close their last number with F::Strict, where the velocity kinds
  // above use F::Last. The tag is part of how a kind is read, so a reader copied from another
  // group has to get the tag of its own group.
  F f(this, text);
  WORD mag = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&mag, F::Strict)) return 1;
  return Append(blk, new CKadelExpDurRel(blk, no, f.TargetsPtr(), mag));
}

// The plain LONG of this kind is added to a duration, while LoadExpDurRel passes on a WORD called
// mag. The two constructors take different classes' values, so the texts are not interchangeable.
int CKadelLoadMgr::LoadExpDurRel2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  LONG add = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&add, F::Strict)) return 1;
  return Append(blk, new CKadelExpDurRel2(blk, no, f.TargetsPtr(), add));
}

// The duration is an unsigned DWORD, in contrast to the LONG of LoadExpDurRel2.
int CKadelLoadMgr::LoadExpDurAbs(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  DWORD dur = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&dur, F::Strict)) return 1;
  return Append(blk, new CKadelExpDurAbs(blk, no, f.TargetsPtr(), dur));
}

// beatUnit is read with F::More, not with the F::Comma that separates the fields in the other
// readers, LoadExpDurAll included. Keep that difference when the two are edited together.
int CKadelLoadMgr::LoadExpDurBp(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  DWORD beatUnit = 0;
  WORD mag = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&beatUnit, F::More) || !f.Num(&mag, F::Strict)) return 1;
  return Append(blk, new CKadelExpDurBp(blk, no, f.TargetsPtr(), beatUnit, mag));
}

// This kind has no targets; the two positions say what it covers. They are independent of each
// other, and each has its own given flag.
int CKadelLoadMgr::LoadExpDurAll(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  CKadelMeas start, end;
  bool startGiven = false, endGiven = false;
  DWORD beatUnit = 0;
  WORD mag = 0;
  if (f.Empty() || !f.Pos(&start, &startGiven, F::Comma) || !f.Pos(&end, &endGiven, F::Comma) ||
      !f.Num(&beatUnit, F::Comma) || !f.Num(&mag, F::Strict))
    return 1;
  // A left-out position does not drop the object here, as it does in the velocity and controller
  // kinds; it is passed on as a null pointer. For example, with the start left out and the end
  // given, the constructor receives nullptr and &end. It has to accept null for either one.
  return Append(blk, new CKadelExpDurAll(blk, no, startGiven ? &start : nullptr, endGiven ? &end : nullptr, beatUnit, mag));
}

// The shift is a char so that, with a signed char, it can go down as well as up.
int CKadelLoadMgr::LoadExpKeySft(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  char shift = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&shift, F::Strict)) return 1;
  return Append(blk, new CKadelExpKeySft(blk, no, f.TargetsPtr(), shift));
}

// ---- controller stress ----

int CKadelLoadMgr::LoadExpStresContCcTimeAbs(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0, value = 0;
  CKadelMeas at;
  bool given = false;
  // The position is read before the controller number, and the result depends on it only after the
  // value has been read as well. A missing value is thus refused whether or not the position was
  // given.
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Pos(&at, &given, F::Comma) || !f.Num(&cc, F::Comma) ||
      !f.Num(&value, F::Last))
    return 1;
  return given ? Append(blk, new CKadelExpStresContCcTimeAbs(blk, no, type, &at, cc, value)) : 0;
}

// The addend ends with F::Strict, although the absolute kind above and the area kind below end
// with F::Last.
int CKadelLoadMgr::LoadExpStresContCcTimeRelFix(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0;
  char add = 0;
  CKadelMeas at;
  bool given = false;
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Pos(&at, &given, F::Comma) || !f.Num(&cc, F::Comma) ||
      !f.Num(&add, F::Strict))
    return 1;
  return given ? Append(blk, new CKadelExpStresContCcTimeRelFix(blk, no, type, &at, cc, add)) : 0;
}

// Reads an area with two changes to the value, mag and then add. They differ in type, WORD and
// char, and the constructor expects them in this order after cc.
int CKadelLoadMgr::LoadExpStresContCcTimeRelAreaFix(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0;
  WORD mag = 0;
  char add = 0;
  CKadelMeas start, end;
  DWORD width = 0;
  bool startGiven = false, endGiven = false, endIsPos = false;
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Pos(&start, &startGiven, F::Comma) ||
      !f.AreaEnd(&end, &width, &endIsPos, &endGiven, F::Comma) || !f.Num(&cc, F::Comma) || !f.Num(&mag, F::Comma) ||
      !f.Num(&add, F::Last))
    return 1;
  if (!startGiven || !endGiven) return 0;
  // The width is passed only when the end was not a position. Both calls have the same arguments
  // apart from that one.
  if (endIsPos) return Append(blk, new CKadelExpStresContCcTimeRelAreaFix(blk, no, type, &start, &end, cc, mag, add));
  return Append(blk, new CKadelExpStresContCcTimeRelAreaFix(blk, no, type, &start, width, cc, mag, add));
}

// A curve over an area, with an addend for each edge. The last field must not be zero.
int CKadelLoadMgr::LoadExpStresContCcTimeRelCrv(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0;
  char startAdd = 0, endAdd = 0, curve = 0;
  WORD devide = 0;
  CKadelMeas start, end;
  DWORD width = 0;
  bool startGiven = false, endGiven = false, endIsPos = false;
  // The zero test stands at the end of the chain, after Num has filled devide; placed any earlier
  // it would see the initial 0 and refuse every text. It also comes before the left-out test
  // below, so a text with devide 0 and no start position gives 1 and not 0.
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Pos(&start, &startGiven, F::Comma) ||
      !f.AreaEnd(&end, &width, &endIsPos, &endGiven, F::Comma) || !f.Num(&cc, F::Comma) ||
      !f.Num(&startAdd, F::Comma) || !f.Num(&endAdd, F::Comma) || !f.Num(&curve, F::Comma) ||
      !f.Num(&devide, F::Last) || devide == 0)
    return 1;
  if (!startGiven || !endGiven) return 0;
  if (endIsPos)
    return Append(blk, new CKadelExpStresContCcTimeRelCrv(blk, no, type, &start, &end, cc, startAdd, endAdd, curve, devide));
  return Append(blk, new CKadelExpStresContCcTimeRelCrv(blk, no, type, &start, width, cc, startAdd, endAdd, curve, devide));
}

// The curve along the target notes. Start and end are LONG times and not positions, so no edge can
// be left out and an accepted text always appends. The two addends are short here, wider than the
// char of the curve at measure positions.
int CKadelLoadMgr::LoadExpStresContCcNoteCrv(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0;
  LONG start = 0, end = 0;
  short startAdd = 0, endAdd = 0;
  char curve = 0;
  WORD devide = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&cc, F::Comma) ||
      !f.Num(&start, F::Comma) || !f.Num(&end, F::Comma) || !f.Num(&startAdd, F::Comma) ||
      !f.Num(&endAdd, F::Comma) || !f.Num(&curve, F::Comma) || !f.Num(&devide, F::Last))
    return 1;
  return Append(blk, new CKadelExpStresContCcNoteCrv(blk, no, f.TargetsPtr(), type, cc, start, end, startAdd, endAdd,
                                                      curve, devide));
}

// The targets come first, and the time stands between the controller number and the value. type,
// cc and value are all BYTE, so their order in the constructor call has to be checked by eye.
int CKadelLoadMgr::LoadExpStresContCcNoteCreAbs(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0, value = 0;
  LONG time = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&cc, F::Comma) ||
      !f.Num(&time, F::Comma) || !f.Num(&value, F::Last))
    return 1;
  return Append(blk, new CKadelExpStresContCcNoteCreAbs(blk, no, f.TargetsPtr(), type, cc, time, value));
}

// Adds a second time, timeR, between the time and the value. Both times are LONG, so swapping them
// would compile.
int CKadelLoadMgr::LoadExpStresContCcNoteCreAbs2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0, value = 0;
  LONG time = 0, timeR = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&cc, F::Comma) ||
      !f.Num(&time, F::Comma) || !f.Num(&timeR, F::Comma) || !f.Num(&value, F::Last))
    return 1;
  return Append(blk, new CKadelExpStresContCcNoteCreAbs2(blk, no, f.TargetsPtr(), type, cc, time, timeR, value));
}

// The relative counterpart of LoadExpStresContCcNoteCreAbs: only the last field differs, a char
// addend instead of a BYTE value.
int CKadelLoadMgr::LoadExpStresContCcNoteCreRel(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0;
  LONG time = 0;
  char add = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&cc, F::Comma) ||
      !f.Num(&time, F::Comma) || !f.Num(&add, F::Last))
    return 1;
  return Append(blk, new CKadelExpStresContCcNoteCreRel(blk, no, f.TargetsPtr(), type, cc, time, add));
}

// Combines the second time of LoadExpStresContCcNoteCreAbs2 with the char addend of
// LoadExpStresContCcNoteCreRel.
int CKadelLoadMgr::LoadExpStresContCcNoteCreRel2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, cc = 0;
  LONG time = 0, timeR = 0;
  char add = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&cc, F::Comma) ||
      !f.Num(&time, F::Comma) || !f.Num(&timeR, F::Comma) || !f.Num(&add, F::Last))
    return 1;
  return Append(blk, new CKadelExpStresContCcNoteCreRel2(blk, no, f.TargetsPtr(), type, cc, time, timeR, add));
}

// ---- timing ----

int CKadelLoadMgr::LoadExpTimeSft(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  // LONG, so the shift can be negative and move the targets earlier as well as later.
  LONG time = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&time, F::Last)) return 1;
  return Append(blk, new CKadelExpTimeSft(blk, no, f.TargetsPtr(), time));
}

// The variables are grouped by type, not by place in the text. The order of the text is the order
// of the chain: type, group time, devNum, point, point time.
int CKadelLoadMgr::LoadExpTimeSwing(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, devNum = 0, point = 0;
  DWORD groupTime = 0, pointTime = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&groupTime, F::Comma) ||
      !f.Num(&devNum, F::Comma) || !f.Num(&point, F::Comma) || !f.Num(&pointTime, F::Last))
    return 1;
  return Append(blk, new CKadelExpTimeSwing(blk, no, f.TargetsPtr(), type, groupTime, devNum, point, pointTime));
}

// Like LoadExpTimeSwing, but with two points. Each point is followed directly by its own time, so
// the BYTE and DWORD fields alternate; reading both points first would take the first time for a
// point.
int CKadelLoadMgr::LoadExpTimeWaltz(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, devNum = 0, point1 = 0, point2 = 0;
  DWORD groupTime = 0, point1Time = 0, point2Time = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&groupTime, F::Comma) ||
      !f.Num(&devNum, F::Comma) || !f.Num(&point1, F::Comma) || !f.Num(&point1Time, F::Comma) ||
      !f.Num(&point2, F::Comma) || !f.Num(&point2Time, F::Last))
    return 1;
  return Append(blk, new CKadelExpTimeWaltz(blk, no, f.TargetsPtr(), type, groupTime, devNum, point1, point1Time,
                                            point2, point2Time));
}

// ---- debug ----

int CKadelLoadMgr::LoadExpDebug_i(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  LONG value = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&value, F::Last)) return 1;
  return Append(blk, new CKadelExpDebug_i(blk, no, f.TargetsPtr(), value));
}

// Name is called without an end tag, unlike Num, so there is no tag to adjust if the name is
// moved. The name stands between the targets and the number.
int CKadelLoadMgr::LoadExpDebug_i2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  CString info;
  LONG value = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Name(&info) || !f.Num(&value, F::Last)) return 1;
  return Append(blk, new CKadelExpDebug_i2(blk, no, f.TargetsPtr(), info, value));
}

// The number is read with Real into a double, since the Num calls in these readers fill integer
// types.
int CKadelLoadMgr::LoadExpDebug_d(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  double value = 0.0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Real(&value, F::Last)) return 1;
  return Append(blk, new CKadelExpDebug_d(blk, no, f.TargetsPtr(), value));
}

// ---- tempo ----

int CKadelLoadMgr::LoadExpTempoAbs(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // The type is read first, then the place, which may be a measure position or a tick time, then
  // the ticks per beat and the tempo.
  F f(this, text);
  BYTE type = 0;
  Place at;
  WORD tickPerBeat = 0, tempo = 0;
  if (f.Empty() || !f.Num(&type, F::Comma) || !at.Read(f, F::Comma) || !f.Num(&tickPerBeat, F::Comma) ||
      !f.Num(&tempo, F::Last))
    return 1;
  return at.Put(blk, [&](auto a) {
    // The choice has to be made at compile time. The lambda is compiled once with a pointer and
    // once with an int64_t, and with a plain if the cast to DWORD would also be compiled for the
    // pointer, which is an error. The cast keeps the low 32 bits, so a time from 0 to 4294967295
    // passes unchanged.
    if constexpr (std::is_pointer_v<decltype(a)>) return new CKadelExpTempoAbs(blk, no, type, a, tickPerBeat, tempo);
    else return new CKadelExpTempoAbs(blk, no, type, static_cast<DWORD>(a), tickPerBeat, tempo);
  });
}

// This kind takes the time as it comes from Place, so the lambda needs no cast and one expression
// serves both forms.
int CKadelLoadMgr::LoadExpTempoAbsRel(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0;
  Place at;
  if (f.Empty() || !f.Num(&type, F::Comma) || !at.Read(f, F::Last)) return 1;
  return at.Put(blk, [&](auto a) { return new CKadelExpTempoAbsRel(blk, no, type, a); });
}

int CKadelLoadMgr::LoadExpTempoRelFix(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0;
  Place at;
  WORD mag = 0;
  if (f.Empty() || !f.Num(&type, F::Comma) || !at.Read(f, F::Comma) || !f.Num(&mag, F::Last)) return 1;
  return at.Put(blk, [&](auto a) {
    // The same split as in LoadExpTempoAbs: the pointer goes in as it is and the time is converted
    // to DWORD.
    if constexpr (std::is_pointer_v<decltype(a)>) return new CKadelExpTempoRelFix(blk, no, type, a, mag);
    else return new CKadelExpTempoRelFix(blk, no, type, static_cast<DWORD>(a), mag);
  });
}

// Start and end each have two forms. Position to position, position with width and time with width
// are built; a time with an end position is refused. The start uses Place only for reading, not
// Put, because the choice of constructor depends on both edges.
int CKadelLoadMgr::LoadExpTempoRelCrv(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0;
  Place start;
  CKadelMeas end;
  DWORD width = 0;
  bool endGiven = false, endIsPos = false;
  WORD startMag = 0, endMag = 0, devide = 0;
  char curve = 0;
  // devide is tested for zero after it has been read, as in LoadExpStresContCcTimeRelCrv, and
  // before the edges are looked at. Zero is therefore refused even when an edge was left out.
  if (f.Empty() || !f.Num(&type, F::Comma) || !start.Read(f, F::Comma) ||
      !f.AreaEnd(&end, &width, &endIsPos, &endGiven, F::Comma) || !f.Num(&startMag, F::Comma) ||
      !f.Num(&endMag, F::Comma) || !f.Num(&curve, F::Comma) || !f.Num(&devide, F::Last) || devide == 0)
    return 1;
  // This must come before the test for the mixed form: with a tick start and a left-out end the
  // text is taken without an object, and only a given end position makes it a refusal.
  if (!start.given || !endGiven) return 0;
  // A tick start with a measure end has no form of its own.
  if (!start.isPos && endIsPos) return 1;
  // From here on a tick start has a width for its end, because the mixed form has already
  // returned. start.time stays an int64_t and the width a DWORD.
  if (!start.isPos)
    return Append(blk, new CKadelExpTempoRelCrv(blk, no, type, start.time, width, startMag, endMag, curve, devide));
  if (endIsPos)
    return Append(blk, new CKadelExpTempoRelCrv(blk, no, type, &start.pos, &end, startMag, endMag, curve, devide));
  // After a start position the width is passed as int64_t, while after a start time it goes in as
  // DWORD. The braces only widen, so a width of 960 stays 960.
  return Append(blk, new CKadelExpTempoRelCrv(blk, no, type, &start.pos, int64_t{width}, startMag, endMag, curve,
                                              devide));
}

namespace {
// Fermata and breath: type, targets (the opening brace may be left out), ratio and hold time.
template <class T>
int LoadTempoHold(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // One body serves both kinds because their constructors take the same arguments in the same
  // order. If one of them gets a further field, it needs a reader of its own.
  F f(loader, text);
  BYTE type = 0;
  WORD mag = 0;
  DWORD time = 0;
  // The type is read before the targets, the reverse of most readers with targets. The second
  // argument, false, is what allows the opening brace to be missing, and it is passed only here.
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Targets(nullptr, false) || !f.Num(&mag, F::Comma) ||
      !f.Num(&time, F::Last))
    return 1;
  return Append(blk, new T(blk, no, type, f.TargetsPtr(), mag, time));
}
}  // namespace

// The loader is handed on as `this` because the template is a free function; CKadelExpFields needs
// it for its constructor.
int CKadelLoadMgr::LoadExpTempoFermata(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadTempoHold<CKadelExpTempoFermata>(this, text, no, blk);
}

int CKadelLoadMgr::LoadExpTempoBreath(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadTempoHold<CKadelExpTempoBreath>(this, text, no, blk);
}

// ---- packed parameters ----

namespace {
// Targets, type, MSB, LSB, time and the last value (a value or an addend of type V).
template <class T, typename V>
int LoadPack(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // Four kinds share this body. They differ in the class T and in V, the type of the last value.
  F f(loader, text);
  BYTE type = 0, msb = 0, lsb = 0;
  LONG time = 0;
  // V decides how the last field is read as well as which argument type the constructor gets: BYTE
  // for the absolute kinds and char for the relative ones.
  V last = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&msb, F::Comma) ||
      !f.Num(&lsb, F::Comma) || !f.Num(&time, F::Comma) || !f.Num(&last, F::Last))
    return 1;
  return Append(blk, new T(blk, no, f.TargetsPtr(), type, msb, lsb, time, last));
}
}  // namespace

int CKadelLoadMgr::LoadExpPackNrpnNoteCreAbs(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPack<CKadelExpPackNrpnNoteCreAbs, BYTE>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpPackRpnNoteCreAbs(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPack<CKadelExpPackRpnNoteCreAbs, BYTE>(this, text, no, blk);
}
// char is the signed addend here, where the two absolute kinds above pass BYTE. Choosing the wrong
// one would still compile if the constructor converts it, but would change how the field is read.
int CKadelLoadMgr::LoadExpPackNrpnNoteCreRel(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPack<CKadelExpPackNrpnNoteCreRel, char>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpPackRpnNoteCreRel(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPack<CKadelExpPackRpnNoteCreRel, char>(this, text, no, blk);
}

// ---- layers and note creation ----

int CKadelLoadMgr::LoadExpLayerBow1(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // The targets, then the type, then the size. LoadExpLayerBow2 below has one field more, in the
  // middle and not at the end.
  F f(this, text);
  BYTE type = 0;
  WORD devSize = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&devSize, F::Last)) return 1;
  return Append(blk, new CKadelExpLayerBow1(blk, no, f.TargetsPtr(), type, devSize));
}

// The layer number stands between type and devSize, so a text of LoadExpLayerBow1 does not fit
// here: its size would be taken for the layer.
int CKadelLoadMgr::LoadExpLayerBow2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, layer = 0;
  WORD devSize = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&layer, F::Comma) ||
      !f.Num(&devSize, F::Last))
    return 1;
  return Append(blk, new CKadelExpLayerBow2(blk, no, f.TargetsPtr(), type, layer, devSize));
}

namespace {
// The nine fields of a layered note after its targets; the last one ends as `last` says.
struct LayerNote {
  // The members are grouped by type; the order of the text is set by Read alone. Reordering them
  // here has no effect on what is accepted.
  BYTE type = 0, layer = 0, key = 0, velo = 0, msb = 0, lsb = 0, program = 0;
  LONG time = 0;
  DWORD dur = 0;
  // The caller chooses the final tag because program ends the text in LoadExpLayerNote1, while in
  // LoadExpLayerNote2 the list of created notes follows it.
  bool Read(F& f, F::End last) {
    // && stops at the first field that fails and leaves the members after it at 0. The callers
    // then return 1 without using the struct.
    return f.Num(&type, F::Comma) && f.Num(&layer, F::Comma) && f.Num(&time, F::Comma) && f.Num(&dur, F::Comma) &&
           f.Num(&key, F::Comma) && f.Num(&velo, F::Comma) && f.Num(&msb, F::Comma) && f.Num(&lsb, F::Comma) &&
           f.Num(&program, last);
  }
};
}  // namespace

int CKadelLoadMgr::LoadExpLayerNote1(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  LayerNote n;
  if (f.Empty() || !f.Targets(nullptr) || !n.Read(f, F::Last)) return 1;
  return Append(blk, new CKadelExpLayerNote1(blk, no, f.TargetsPtr(), n.type, n.layer, n.time, n.dur, n.key, n.velo,
                                             n.msb, n.lsb, n.program));
}

// The fields of LoadExpLayerNote1 followed by a list of created notes, which this reader has to
// release itself.
int CKadelLoadMgr::LoadExpLayerNote2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  LayerNote n;
  CKadelEvntList* created = nullptr;
  // Created is the last test in the chain, so no later field can fail and return while the list is
  // still held.
  if (f.Empty() || !f.Targets(nullptr) || !n.Read(f, F::Comma) || !f.Created(&created)) return 1;
  // The result is kept so that the list can be released before the return. The kind is given the
  // list only for its constructor: by the time the caller gets the result the list is gone, and a
  // pointer to it held in the object would dangle.
  const int rc = Append(blk, new CKadelExpLayerNote2(blk, no, f.TargetsPtr(), n.type, n.layer, n.time, n.dur, n.key,
                                                     n.velo, n.msb, n.lsb, n.program, created));
  // The list is emptied before it is deleted, in the same order as in the deleter of
  // LoadExpFileSmfNoteTrml2.
  created->RemoveAll();
  delete created;
  return rc;
}

// Like a layered note without the layer and the program values. The time and duration come before
// key and velocity in the text.
int CKadelLoadMgr::LoadExpCreNote(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0, key = 0, velo = 0;
  LONG time = 0;
  DWORD dur = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&time, F::Comma) ||
      !f.Num(&dur, F::Comma) || !f.Num(&key, F::Comma) || !f.Num(&velo, F::Last))
    return 1;
  return Append(blk, new CKadelExpCreNote(blk, no, f.TargetsPtr(), type, time, dur, key, velo));
}

// ---- ornament arrays ----

namespace {
// Slurs by pitch bend and ties: the targets and one type.
template <class T>
int LoadArrayType(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // T needs a constructor that takes the block, the number, the targets and one BYTE.
  // LoadExpArraySlurDur has a second value and so does not use this template.
  F f(loader, text);
  BYTE type = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Last)) return 1;
  return Append(blk, new T(blk, no, f.TargetsPtr(), type));
}

// The turns: the targets, a type and three (Turn1 to Turn3: two) signed offsets.
template <class T, int kOffsets>
int LoadArrayTurn(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(loader, text);
  BYTE type = 0;
  // Room for the larger form. With two offsets v[2] is neither read nor passed on.
  char v[3] = {0, 0, 0};
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma)) return 1;
  // The last offset ends the text and the others end at a comma. With kOffsets 2, i = 0 gives 1 <
  // 2 and F::Comma, and i = 1 gives 2 < 2, which is false, and F::Last. With kOffsets 3 the change
  // comes at i = 2.
  for (int i = 0; i < kOffsets; ++i)
    if (!f.Num(&v[i], i + 1 < kOffsets ? F::Comma : F::Last)) return 1;
  // if constexpr drops the call with the other number of arguments before it is compiled. A plain
  // if would require T to have a constructor for two offsets and one for three.
  if constexpr (kOffsets == 2) return Append(blk, new T(blk, no, f.TargetsPtr(), type, v[0], v[1]));
  else return Append(blk, new T(blk, no, f.TargetsPtr(), type, v[0], v[1], v[2]));
}

// The trills: the targets, the trill time, two (Trill2: three) signed values, then the front
// and back notes with their times.
template <class T, int kValues>
int LoadArrayTrill(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // Both trill forms share the fields in front of and behind the signed values; only the number of
  // those values, kValues, varies.
  F f(loader, text);
  DWORD trillTime = 0, frontTime = 0, backTime = 0;
  char v[3] = {0, 0, 0};
  BYTE front = 0, back = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&trillTime, F::Comma)) return 1;
  // Unlike in LoadArrayTurn, the last value of the loop also ends at a comma, because the front
  // and back notes still follow.
  for (int i = 0; i < kValues; ++i)
    if (!f.Num(&v[i], F::Comma)) return 1;
  // Each note is followed by its own time: front note, front time, back note, back time. The
  // constructor takes the four in the same order.
  if (!f.Num(&front, F::Comma) || !f.Num(&frontTime, F::Comma) || !f.Num(&back, F::Comma) ||
      !f.Num(&backTime, F::Last))
    return 1;
  // As in LoadArrayTurn, only the constructor call that matches the count is compiled for T.
  if constexpr (kValues == 2)
    return Append(blk, new T(blk, no, f.TargetsPtr(), trillTime, v[0], v[1], front, frontTime, back, backTime));
  else
    return Append(blk, new T(blk, no, f.TargetsPtr(), trillTime, v[0], v[1], v[2], front, frontTime, back, backTime));
}
}  // namespace

int CKadelLoadMgr::LoadExpArraySlurPb(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayType<CKadelExpArraySlurPb>(this, text, no, blk);
}

int CKadelLoadMgr::LoadExpArrayTie(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayType<CKadelExpArrayTie>(this, text, no, blk);
}

// Reads a LONG gap after the type, which LoadArrayType has no place for. Being signed, the gap can
// be below zero.
int CKadelLoadMgr::LoadExpArraySlurDur(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  BYTE type = 0;
  LONG gap = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&gap, F::Last)) return 1;
  return Append(blk, new CKadelExpArraySlurDur(blk, no, f.TargetsPtr(), type, gap));
}

// The number passed to the template is the number of offsets in the text: 2 for the first three
// turns, 3 for the other three. It has to agree with the constructor of the class, or the call in
// the template does not compile.
int CKadelLoadMgr::LoadExpArrayTurn1(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayTurn<CKadelExpArrayTurn1, 2>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpArrayTurn2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayTurn<CKadelExpArrayTurn2, 2>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpArrayTurn3(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayTurn<CKadelExpArrayTurn3, 2>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpArrayTurn4(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayTurn<CKadelExpArrayTurn4, 3>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpArrayTurn5(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayTurn<CKadelExpArrayTurn5, 3>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpArrayTurn6(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayTurn<CKadelExpArrayTurn6, 3>(this, text, no, blk);
}

int CKadelLoadMgr::LoadExpArrayTrill1(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayTrill<CKadelExpArrayTrill1, 2>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpArrayTrill2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadArrayTrill<CKadelExpArrayTrill2, 3>(this, text, no, blk);
}

// direction is a signed kind of field, a char, while the two times after it are unsigned DWORDs.
int CKadelLoadMgr::LoadExpArrayStop(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  char direction = 0;
  DWORD directionTime = 0, allowableTime = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&direction, F::Comma) || !f.Num(&directionTime, F::Comma) ||
      !f.Num(&allowableTime, F::Last))
    return 1;
  return Append(blk, new CKadelExpArrayStop(blk, no, f.TargetsPtr(), direction, directionTime, allowableTime));
}

// A stop with a label and explicit positions. Both positions are required here, which sets it
// apart from the velocity and controller kinds.
int CKadelLoadMgr::LoadExpArrayUsrStop(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  CString label;
  BYTE dummy = 0;
  CKadelMeas pos, end;
  bool posGiven = false, endGiven = false;
  char direction = 0;
  DWORD directionTime = 0, allowableTime = 0;
  // The two given flags are tested inside the refusing chain, so a left-out position gives 1 and
  // not 0 without an object. They stand at its end because they are filled only by the Pos calls
  // before them. dummy must be present in the text as well, since it is read like any other field
  // and passed on.
  if (f.Empty() || !f.Targets(nullptr) || !f.Name(&label) || !f.Num(&dummy, F::Comma) ||
      !f.Pos(&pos, &posGiven, F::Comma) || !f.Pos(&end, &endGiven, F::Comma) || !f.Num(&direction, F::Comma) ||
      !f.Num(&directionTime, F::Comma) || !f.Num(&allowableTime, F::Last) || !posGiven || !endGiven)
    return 1;
  return Append(blk, new CKadelExpArrayUsrStop(blk, no, f.TargetsPtr(), label, dummy, &pos, &end, direction,
                                               directionTime, allowableTime));
}

// ---- pitch ----

int CKadelLoadMgr::LoadExpPitchCrv(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // The area may end at a position or be a width, and the addends are short, as in the pitch kinds
  // below that follow the notes.
  F f(this, text);
  BYTE type = 0;
  CKadelMeas start, end;
  DWORD width = 0;
  bool startGiven = false, endGiven = false, endIsPos = false;
  short startAdd = 0, endAdd = 0;
  char curve = 0;
  WORD devide = 0;
  if (f.Empty() || !f.Num(&type, F::Comma) || !f.Pos(&start, &startGiven, F::Comma) ||
      !f.AreaEnd(&end, &width, &endIsPos, &endGiven, F::Comma) || !f.Num(&startAdd, F::Comma) ||
      !f.Num(&endAdd, F::Comma) || !f.Num(&curve, F::Comma) || !f.Num(&devide, F::Last))
    return 1;
  // Runs after the whole text has been read, so an area with a missing edge is taken quietly only
  // if the remaining fields are well formed.
  if (!startGiven || !endGiven) return 0;
  // The pointer or the DWORD in the sixth argument selects the constructor; width has no meaning
  // when endIsPos is true.
  if (endIsPos) return Append(blk, new CKadelExpPitchCrv(blk, no, type, &start, &end, startAdd, endAdd, curve, devide));
  return Append(blk, new CKadelExpPitchCrv(blk, no, type, &start, width, startAdd, endAdd, curve, devide));
}

namespace {
// The per-note pitch kinds: targets, type, start and end times, two addends, curve and step.
template <class T>
int LoadPitchNote(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // The edges are times and not positions, so they cannot be left out, and the reader needs
  // neither given flags nor two constructor calls.
  F f(loader, text);
  BYTE type = 0;
  LONG start = 0, end = 0;
  short startAdd = 0, endAdd = 0;
  char curve = 0;
  WORD devide = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&start, F::Comma) ||
      !f.Num(&end, F::Comma) || !f.Num(&startAdd, F::Comma) || !f.Num(&endAdd, F::Comma) ||
      !f.Num(&curve, F::Comma) || !f.Num(&devide, F::Last))
    return 1;
  return Append(blk, new T(blk, no, f.TargetsPtr(), type, start, end, startAdd, endAdd, curve, devide));
}

// The guitar kinds: targets, type, start and end times, the up and down curves and the step.
template <class T>
int LoadPitchGtr(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // In contrast to LoadPitchNote there are no addends; two char curves, up and then down, stand
  // where the addends and the single curve stand there.
  F f(loader, text);
  BYTE type = 0;
  LONG start = 0, end = 0;
  char up = 0, down = 0;
  WORD devide = 0;
  if (f.Empty() || !f.Targets(nullptr) || !f.Num(&type, F::Comma) || !f.Num(&start, F::Comma) ||
      !f.Num(&end, F::Comma) || !f.Num(&up, F::Comma) || !f.Num(&down, F::Comma) || !f.Num(&devide, F::Last))
    return 1;
  return Append(blk, new T(blk, no, f.TargetsPtr(), type, start, end, up, down, devide));
}
}  // namespace

// The three kinds using LoadPitchNote are told apart only by the class that is built: their texts
// have the same fields, so a text under the wrong name would still be accepted.
int CKadelLoadMgr::LoadExpPitchCrv2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPitchNote<CKadelExpPitchCrv2>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpPitchSlide(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPitchNote<CKadelExpPitchSlide>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpPitchSlide2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPitchNote<CKadelExpPitchSlide2>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpPitchGtrBend(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPitchGtr<CKadelExpPitchGtrBend>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpPitchGtrSlide(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadPitchGtr<CKadelExpPitchGtrSlide>(this, text, no, blk);
}

// ---- library files ----

namespace {
// Numeric fields read in order, each under the comma rule but the last.
template <typename... V>
bool Fields(F& f, std::tuple<V...>& values) {
  // The number of values decides which of them is the last, so a kind states its format only as a
  // list of types and never writes the end tags.
  constexpr size_t n = sizeof...(V);
  // apply hands over the tuple's own elements by reference, so Num writes straight into the
  // caller's tuple.
  return std::apply(
      [&](auto&... v) {
        // Counts the fields already started. It is local to the call, so each call begins at the
        // first value again.
        size_t i = 0;
        // The fold over && goes from left to right and stops at the first failure. For three
        // values i becomes 1 and 2, both below 3, giving F::Comma twice, and then 3, giving
        // F::Last. A single value gets F::Last at once, since 1 < 1 is false.
        return (... && f.Num(&v, ++i < n ? F::Comma : F::Last));
      },
      values);
}

// Curves at measure positions: targets, file, type, start, end position or width, then the
// kind's values.
template <class T, typename... V>
int LoadFilePlaced(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // The type list V after T is both the format of the end of the text and the list of the last
  // constructor arguments.
  F f(loader, text);
  CString name;
  BYTE type = 0;
  CKadelMeas start, end;
  DWORD width = 0;
  bool startGiven = false, endGiven = false, endIsPos = false;
  // The tuple's default constructor sets these numbers to 0, so they are defined even if reading
  // stops early.
  std::tuple<V...> values;
  if (f.Empty() || !f.Targets(nullptr) || !f.Name(&name) || !f.Num(&type, F::Comma) ||
      !f.Pos(&start, &startGiven, F::Comma) || !f.AreaEnd(&end, &width, &endIsPos, &endGiven, F::Comma) ||
      !Fields(f, values))
    return 1;
  // Left until after Fields, so that broken values are refused even when an edge is missing.
  if (!startGiven || !endGiven) return 0;
  return std::apply(
      [&](auto... v) {
        // v... puts the values behind the fixed arguments in tuple order. For
        // CKadelExpFileSmfContCc that is a BYTE and then a WORD after the end position or the
        // width.
        if (endIsPos) return Append(blk, new T(blk, no, f.TargetsPtr(), name, type, &start, &end, v...));
        return Append(blk, new T(blk, no, f.TargetsPtr(), name, type, &start, width, v...));
      },
      values);
}

// Curves around the target notes: targets, file, type, start and end times, then the values.
template <class T, typename... V>
int LoadFileAround(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // With times instead of positions there is nothing that can be left out, so an accepted text
  // always makes an object.
  F f(loader, text);
  CString name;
  // Type, start and end are put in front of the kind's own values, so one Fields call reads them
  // all. For CKadelExpFileSmfContCc2 that makes five fields, BYTE, LONG, LONG, BYTE, WORD, and
  // only the final WORD is read with F::Last.
  std::tuple<BYTE, LONG, LONG, V...> values;
  if (f.Empty() || !f.Targets(nullptr) || !f.Name(&name) || !Fields(f, values)) return 1;
  return std::apply([&](auto... v) { return Append(blk, new T(blk, no, f.TargetsPtr(), name, v...)); }, values);
}

// Ornament notes from one file: targets, file, then the values.
template <class T, typename... V>
int LoadFileNote(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  // Has no type or edges of its own. If a kind needs a type, it has to be part of V.
  F f(loader, text);
  CString name;
  std::tuple<V...> values;
  if (f.Empty() || !f.Targets(nullptr) || !f.Name(&name) || !Fields(f, values)) return 1;
  return std::apply([&](auto... v) { return Append(blk, new T(blk, no, f.TargetsPtr(), name, v...)); }, values);
}

// Trills from three files: targets, front, main and back file, then the values.
template <class T, typename... V>
int LoadFileTril(CKadelLoadMgr* loader, CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(loader, text);
  CString front, name, back;
  std::tuple<V...> values;
  // Empty is asked a second time after the three names, so a text for which it holds at that point
  // is refused before any value is read. The file names come in the order front, main, back, and
  // the constructor takes them in that order.
  if (f.Empty() || !f.Targets(nullptr) || !f.Name(&front) || !f.Name(&name) || !f.Name(&back) || f.Empty() ||
      !Fields(f, values))
    return 1;
  return std::apply(
      [&](auto... v) { return Append(blk, new T(blk, no, f.TargetsPtr(), front, name, back, v...)); }, values);
}

using S8 = char;
}  // namespace

// The types after the class are the fields behind the area, in text order. Adding, removing or
// reordering one changes the accepted text and the constructor that is looked for at the same
// time.
int CKadelLoadMgr::LoadExpFileSmfContCc(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFilePlaced<CKadelExpFileSmfContCc, BYTE, WORD>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfContPb(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFilePlaced<CKadelExpFileSmfContPb, WORD>(this, text, no, blk);
}
// The types listed here come after the BYTE and the two LONGs that LoadFileAround adds itself;
// they must not be repeated in the list.
int CKadelLoadMgr::LoadExpFileSmfContCc2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileAround<CKadelExpFileSmfContCc2, BYTE, WORD>(this, text, no, blk);
}
// One WORD more than LoadExpFileSmfContCc2. The pitch bend kinds below grow in the same way, from
// one WORD to three.
int CKadelLoadMgr::LoadExpFileSmfContCc3(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileAround<CKadelExpFileSmfContCc3, BYTE, WORD, WORD>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfContPb2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileAround<CKadelExpFileSmfContPb2, WORD>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfContPb3(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileAround<CKadelExpFileSmfContPb3, WORD, WORD>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfContPb4(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileAround<CKadelExpFileSmfContPb4, WORD, WORD, WORD>(this, text, no, blk);
}
// Two DWORDs stand between the first WORD and the last two. The second form below adds a further
// WORD at the end.
int CKadelLoadMgr::LoadExpFileSmfContPbEg(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileAround<CKadelExpFileSmfContPbEg, WORD, DWORD, DWORD, WORD, WORD>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfContPbEg2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileAround<CKadelExpFileSmfContPbEg2, WORD, DWORD, DWORD, WORD, WORD, WORD>(this, text, no, blk);
}

int CKadelLoadMgr::LoadExpFileSmfFree(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  CString name;
  CKadelMeas pos;
  bool given = false;
  // No targets, only a file name and a position. The position is the whole point of the text, so a
  // left-out one is refused here instead of being taken without an object.
  if (f.Empty() || !f.Name(&name) || !f.Pos(&pos, &given, F::Last) || !given) return 1;
  return Append(blk, new CKadelExpFileSmfFree(blk, no, name, &pos));
}

// Nine values follow the three file names: three DWORDs, three BYTEs and three signed chars.
// LoadExpFileSmfNoteTril3 has no BYTEs and so reads six.
int CKadelLoadMgr::LoadExpFileSmfNoteTril2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileTril<CKadelExpFileSmfNoteTril2, DWORD, DWORD, DWORD, BYTE, BYTE, BYTE, S8, S8, S8>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfNoteTril3(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileTril<CKadelExpFileSmfNoteTril3, DWORD, DWORD, DWORD, S8, S8, S8>(this, text, no, blk);
}
// The BYTE after the DWORD is the only difference from the format of the next reader. Without it
// the three signed values move up by one field.
int CKadelLoadMgr::LoadExpFileSmfNoteTurn(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileNote<CKadelExpFileSmfNoteTurn, DWORD, BYTE, S8, S8, S8>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfNoteTurn2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileNote<CKadelExpFileSmfNoteTurn2, DWORD, S8, S8, S8>(this, text, no, blk);
}
// The same list of types as LoadExpFileSmfNoteTurn2; only the class that is built differs.
int CKadelLoadMgr::LoadExpFileSmfNoteMord2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileNote<CKadelExpFileSmfNoteMord2, DWORD, S8, S8, S8>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfNoteTrml1(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileNote<CKadelExpFileSmfNoteTrml1, DWORD, BYTE, BYTE, BYTE>(this, text, no, blk);
}
// A single value, so Fields reads it directly with F::Last, and the constructor gets one DWORD
// after the name.
int CKadelLoadMgr::LoadExpFileSmfNoteGlis1(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileNote<CKadelExpFileSmfNoteGlis1, DWORD>(this, text, no, blk);
}
int CKadelLoadMgr::LoadExpFileSmfNoteArpg(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  return LoadFileNote<CKadelExpFileSmfNoteArpg, DWORD>(this, text, no, blk);
}

// The one reader with two target lists. Since f gives out its current list through TargetsPtr, the
// first list has to be taken out before the second is read.
int CKadelLoadMgr::LoadExpFileSmfNoteTrml2(CExString& text, unsigned long no, CKadelExpBlk* blk) {
  F f(this, text);
  if (f.Empty() || !f.Targets(nullptr)) return 1;
  // Empties the list before deleting it. It is used as the deleter of the pointer below, so it
  // runs on each way out of the function, but not for a null pointer.
  auto drop = [](CKadelEvntList* l) {
    l->RemoveAll();
    delete l;
  };
  // TakeTargets hands the first list to this function, which from then on has to release it.
  // Holding it in a unique_ptr covers the refusal below as well as the normal end.
  std::unique_ptr<CKadelEvntList, decltype(drop)> first(f.TakeTargets(), drop);
  CString name;
  std::tuple<DWORD, BYTE, BYTE, BYTE, S8, S8> v;
  // This Targets call reads the second list. If it, the name or a value fails, first releases the
  // list already taken and the block has not been touched.
  if (!f.Targets(nullptr) || !f.Name(&name) || !Fields(f, v)) return 1;
  // first.get() only lends the list: it is released when this function returns, right after the
  // object has been appended. The object must therefore be done with that pointer when its
  // constructor ends. The first list goes before the second, in the order of the text.
  return Append(blk, new CKadelExpFileSmfNoteTrml2(blk, no, first.get(), f.TargetsPtr(), name, std::get<0>(v),
                                                   std::get<1>(v), std::get<2>(v), std::get<3>(v), std::get<4>(v),
                                                   std::get<5>(v)));
}

// ---- dispatch ----

namespace {
using Reader = int (CKadelLoadMgr::*)(CExString&, unsigned long, CKadelExpBlk*);
// One row ties the name of a kind to its reader. A reader that has no row in the table cannot be
// reached through LoadExpKind, so a new kind needs both.
struct Kind {
  const char* name;
  // A pointer to a member function, so it needs a loader object to be called on; LoadExpKind uses
  // its own.
  Reader read;
};
// The kinds this engine builds, compared exactly in this order.
const Kind kKinds[] = {
    {"CKadelExpInitPrmChange", &CKadelLoadMgr::LoadExpInitPrmChange},
    {"CKadelExpInitPrmChange2", &CKadelLoadMgr::LoadExpInitPrmChange2},
    {"CKadelExpInitPrmChange3", &CKadelLoadMgr::LoadExpInitPrmChange3},
    {"CKadelExpInitPrmChangeZv", &CKadelLoadMgr::LoadExpInitPrmChangeZv},
    {"CKadelExpInitPrmChangeZv2", &CKadelLoadMgr::LoadExpInitPrmChangeZv2},
    {"CKadelExpInitPrmChangeZv3", &CKadelLoadMgr::LoadExpInitPrmChangeZv3},
    {"CKadelExpInitZvinit", &CKadelLoadMgr::LoadExpInitZvinit},
    {"CKadelExpInitZvinit2", &CKadelLoadMgr::LoadExpInitZvinit2},
    {"CKadelExpInitPro", &CKadelLoadMgr::LoadExpInitPro},
    {"CKadelExpInitPro2", &CKadelLoadMgr::LoadExpInitPro2},
    {"CKadelExpInitPro3", &CKadelLoadMgr::LoadExpInitPro3},
    {"CKadelExpInitPbRange", &CKadelLoadMgr::LoadExpInitPbRange},
    {"CKadelExpInitPbRange2", &CKadelLoadMgr::LoadExpInitPbRange2},
    {"CKadelExpInitPbRange3", &CKadelLoadMgr::LoadExpInitPbRange3},
    {"CKadelExpStresVeloNoteAbs", &CKadelLoadMgr::LoadExpStresVeloNoteAbs},
    {"CKadelExpStresVeloNoteRel", &CKadelLoadMgr::LoadExpStresVeloNoteRel},
    {"CKadelExpStresVeloTimeAbs", &CKadelLoadMgr::LoadExpStresVeloTimeAbs},
    {"CKadelExpStresVeloTimeRel", &CKadelLoadMgr::LoadExpStresVeloTimeRel},
    {"CKadelExpStresVeloTimeRelCrv", &CKadelLoadMgr::LoadExpStresVeloTimeRelCrv},
    {"CKadelExpDurRel", &CKadelLoadMgr::LoadExpDurRel},
    {"CKadelExpDurRel2", &CKadelLoadMgr::LoadExpDurRel2},
    {"CKadelExpDurAbs", &CKadelLoadMgr::LoadExpDurAbs},
    {"CKadelExpDurBp", &CKadelLoadMgr::LoadExpDurBp},
    {"CKadelExpDurAll", &CKadelLoadMgr::LoadExpDurAll},
    {"CKadelExpKeySft", &CKadelLoadMgr::LoadExpKeySft},
    {"CKadelExpStresContCcTimeAbs", &CKadelLoadMgr::LoadExpStresContCcTimeAbs},
    {"CKadelExpStresContCcTimeRelFix", &CKadelLoadMgr::LoadExpStresContCcTimeRelFix},
    {"CKadelExpStresContCcTimeRelAreaFix", &CKadelLoadMgr::LoadExpStresContCcTimeRelAreaFix},
    {"CKadelExpStresContCcTimeRelCrv", &CKadelLoadMgr::LoadExpStresContCcTimeRelCrv},
    {"CKadelExpStresContCcNoteCrv", &CKadelLoadMgr::LoadExpStresContCcNoteCrv},
    {"CKadelExpStresContCcNoteCreAbs", &CKadelLoadMgr::LoadExpStresContCcNoteCreAbs},
    {"CKadelExpStresContCcNoteCreAbs2", &CKadelLoadMgr::LoadExpStresContCcNoteCreAbs2},
    {"CKadelExpStresContCcNoteCreRel", &CKadelLoadMgr::LoadExpStresContCcNoteCreRel},
    {"CKadelExpStresContCcNoteCreRel2", &CKadelLoadMgr::LoadExpStresContCcNoteCreRel2},
    {"CKadelExpTimeSft", &CKadelLoadMgr::LoadExpTimeSft},
    {"CKadelExpTimeSwing", &CKadelLoadMgr::LoadExpTimeSwing},
    {"CKadelExpTimeWaltz", &CKadelLoadMgr::LoadExpTimeWaltz},
    {"CKadelExpTempoAbs", &CKadelLoadMgr::LoadExpTempoAbs},
    {"CKadelExpTempoAbsRel", &CKadelLoadMgr::LoadExpTempoAbsRel},
    {"CKadelExpTempoRelFix", &CKadelLoadMgr::LoadExpTempoRelFix},
    {"CKadelExpTempoRelCrv", &CKadelLoadMgr::LoadExpTempoRelCrv},
    {"CKadelExpTempoFermata", &CKadelLoadMgr::LoadExpTempoFermata},
    {"CKadelExpTempoBreath", &CKadelLoadMgr::LoadExpTempoBreath},
    {"CKadelExpPackNrpnNoteCreAbs", &CKadelLoadMgr::LoadExpPackNrpnNoteCreAbs},
    {"CKadelExpPackNrpnNoteCreRel", &CKadelLoadMgr::LoadExpPackNrpnNoteCreRel},
    {"CKadelExpPackRpnNoteCreAbs", &CKadelLoadMgr::LoadExpPackRpnNoteCreAbs},
    {"CKadelExpPackRpnNoteCreRel", &CKadelLoadMgr::LoadExpPackRpnNoteCreRel},
    {"CKadelExpLayerBow1", &CKadelLoadMgr::LoadExpLayerBow1},
    {"CKadelExpLayerBow2", &CKadelLoadMgr::LoadExpLayerBow2},
    {"CKadelExpLayerNote1", &CKadelLoadMgr::LoadExpLayerNote1},
    {"CKadelExpLayerNote2", &CKadelLoadMgr::LoadExpLayerNote2},
    {"CKadelExpCreNote", &CKadelLoadMgr::LoadExpCreNote},
    {"CKadelExpArraySlurPb", &CKadelLoadMgr::LoadExpArraySlurPb},
    {"CKadelExpArraySlurDur", &CKadelLoadMgr::LoadExpArraySlurDur},
    {"CKadelExpArrayTie", &CKadelLoadMgr::LoadExpArrayTie},
    {"CKadelExpArrayTurn1", &CKadelLoadMgr::LoadExpArrayTurn1},
    {"CKadelExpArrayTurn2", &CKadelLoadMgr::LoadExpArrayTurn2},
    {"CKadelExpArrayTurn3", &CKadelLoadMgr::LoadExpArrayTurn3},
    {"CKadelExpArrayTurn4", &CKadelLoadMgr::LoadExpArrayTurn4},
    {"CKadelExpArrayTurn5", &CKadelLoadMgr::LoadExpArrayTurn5},
    {"CKadelExpArrayTurn6", &CKadelLoadMgr::LoadExpArrayTurn6},
    {"CKadelExpArrayTrill1", &CKadelLoadMgr::LoadExpArrayTrill1},
    {"CKadelExpArrayTrill2", &CKadelLoadMgr::LoadExpArrayTrill2},
    {"CKadelExpArrayStop", &CKadelLoadMgr::LoadExpArrayStop},
    {"CKadelExpArrayUsrStop", &CKadelLoadMgr::LoadExpArrayUsrStop},
    {"CKadelExpPitchCrv", &CKadelLoadMgr::LoadExpPitchCrv},
    {"CKadelExpPitchCrv2", &CKadelLoadMgr::LoadExpPitchCrv2},
    {"CKadelExpPitchSlide", &CKadelLoadMgr::LoadExpPitchSlide},
    {"CKadelExpPitchSlide2", &CKadelLoadMgr::LoadExpPitchSlide2},
    {"CKadelExpPitchGtrBend", &CKadelLoadMgr::LoadExpPitchGtrBend},
    {"CKadelExpPitchGtrSlide", &CKadelLoadMgr::LoadExpPitchGtrSlide},
    {"CKadelExpFileSmfContCc", &CKadelLoadMgr::LoadExpFileSmfContCc},
    {"CKadelExpFileSmfContCc2", &CKadelLoadMgr::LoadExpFileSmfContCc2},
    {"CKadelExpFileSmfContCc3", &CKadelLoadMgr::LoadExpFileSmfContCc3},
    {"CKadelExpFileSmfContPb", &CKadelLoadMgr::LoadExpFileSmfContPb},
    {"CKadelExpFileSmfContPb2", &CKadelLoadMgr::LoadExpFileSmfContPb2},
    {"CKadelExpFileSmfContPb3", &CKadelLoadMgr::LoadExpFileSmfContPb3},
    {"CKadelExpFileSmfContPb4", &CKadelLoadMgr::LoadExpFileSmfContPb4},
    {"CKadelExpFileSmfContPbEg", &CKadelLoadMgr::LoadExpFileSmfContPbEg},
    {"CKadelExpFileSmfContPbEg2", &CKadelLoadMgr::LoadExpFileSmfContPbEg2},
    {"CKadelExpFileSmfFree", &CKadelLoadMgr::LoadExpFileSmfFree},
    {"CKadelExpFileSmfNoteTril2", &CKadelLoadMgr::LoadExpFileSmfNoteTril2},
    {"CKadelExpFileSmfNoteTril3", &CKadelLoadMgr::LoadExpFileSmfNoteTril3},
    {"CKadelExpFileSmfNoteTurn", &CKadelLoadMgr::LoadExpFileSmfNoteTurn},
    {"CKadelExpFileSmfNoteTurn2", &CKadelLoadMgr::LoadExpFileSmfNoteTurn2},
    {"CKadelExpFileSmfNoteMord2", &CKadelLoadMgr::LoadExpFileSmfNoteMord2},
    {"CKadelExpFileSmfNoteTrml1", &CKadelLoadMgr::LoadExpFileSmfNoteTrml1},
    {"CKadelExpFileSmfNoteTrml2", &CKadelLoadMgr::LoadExpFileSmfNoteTrml2},
    {"CKadelExpFileSmfNoteGlis1", &CKadelLoadMgr::LoadExpFileSmfNoteGlis1},
    {"CKadelExpFileSmfNoteArpg", &CKadelLoadMgr::LoadExpFileSmfNoteArpg},
    {"CKadelExpDebug_i", &CKadelLoadMgr::LoadExpDebug_i},
    {"CKadelExpDebug_i2", &CKadelLoadMgr::LoadExpDebug_i2},
    {"CKadelExpDebug_d", &CKadelLoadMgr::LoadExpDebug_d},
};
}  // namespace

// Finds the reader for a name and runs it on the parameters. It has three results: 0 and 1 as the
// readers give them, and -1 when no row has the name, in which case parameters and blk have not
// been touched.
int CKadelLoadMgr::LoadExpKind(const CString& name, CExString& parameters, unsigned long no, CKadelExpBlk* blk) {
  // Whole names are compared, so "CKadelExpInitPro2" passes over the row of "CKadelExpInitPro" and
  // finds its own. The first match returns at once, and a refusal by its reader does not lead to a
  // try with another row.
  for (const Kind& k : kKinds)
    if (name == k.name) return (this->*k.read)(parameters, no, blk) ? 1 : 0;
  // Kept apart from 1 so that the caller can tell an unknown kind from a known kind whose text was
  // refused.
  return -1;
}
