// Packed parameter expressions: an NRPN (status 0x10) or RPN (0x20) parameter set at each
// target note, to a given value (Abs) or the value in force plus an add (Rel), lasting until
// just before the block's next note (temporary) or staying (permanent). Type bits, each when
// clear: bit 0 temporary, bit 1 the parameter's other events in the span deleted, bit 2 (Rel)
// those kept events shifted by the add too.
#pragma once

#include "kadel/expr/KadelExpStres.h"

// Holds the type, the parameter's msb and lsb, and the edit pass shared by the four kinds. The
// status, the start offset and the add come from the classes built by the macros below, whose
// ConvToWrk hands them to Convert. The fields are read when the pass runs, so a setter call counts
// from the next conversion and does not alter events already made.
class CKadelExpPack : public CKadelExpStres {
  DECLARE_DYNAMIC(CKadelExpPack)

 public:
  // The owner matters at conversion time: Change returns 1 when GetOwnerBlk gives null, before it
  // touches the block.
  CKadelExpPack(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, BYTE msb, BYTE lsb,
                BYTE value)
      : CKadelExpStres(owner, evntNo, targets), m_type(type), m_msb(msb), m_lsb(lsb), m_value(value) {}
  virtual BYTE GetType() const { return m_type; }
  virtual BYTE GetMSB() const { return m_msb; }
  virtual BYTE GetLSB() const { return m_lsb; }
  virtual BYTE GetVal() const { return m_value; }
  virtual void SetType(BYTE v) { m_type = v; }
  // Msb and lsb, together with the status, select the events that are read, deleted, shifted and
  // written. After a change of either one, the next pass works on the new pair and leaves events
  // made for the former pair where they are.
  virtual void SetMSB(BYTE v) { m_msb = v; }
  virtual void SetLSB(BYTE v) { m_lsb = v; }
  virtual void SetVal(BYTE v) { m_value = v; }
  // Copies the base part and then the four bytes. The start offset and the add live in the derived
  // classes, whose own CopyFrom calls this one first. It is not declared virtual here, so a call
  // through this type leaves those two out.
  void CopyFrom(const CKadelExpPack& other);

 protected:
  // The change for every target from the head (the block form per target); 1 when none was
  // handled. `start64` forms the start time in 64 bits instead of from the low 32 bits.
  int Walk(BYTE status, LONG offset, bool relative, char add, BYTE temporary, BYTE clear, BYTE shift, bool start64);
  // The change for one target in its block.
  int Change(CKadelWrkBlk* blk, int64_t start, int64_t noteTime, BYTE status, bool relative, char add,
             BYTE temporary, BYTE clear, BYTE shift);
  // The pass: flags from the type, the walk, the report.
  int Convert(BYTE status, LONG offset, bool relative, char add, bool start64);

 private:
  // Worked values: 0 is temporary with the other events deleted, 1 is permanent with the same
  // deletes, 2 is temporary with the others kept and, for Rel, shifted, and 6 is like 2 without
  // the shift. While bit 1 is clear, bit 2 makes no difference, because deleting takes the place
  // of shifting. The pass ignores the higher bits.
  BYTE m_type;
  BYTE m_msb;
  BYTE m_lsb;
  // An Abs kind writes this as it stands. A Rel kind starts it at 0 and replaces it with the
  // clamped sum for each target, so SetVal has no effect on what Rel writes.
  BYTE m_value;
};

// Makes an Abs class, with Cre naming two overloads. The block form uses the start it is handed,
// without adding m_time or raising a negative start to 0; the other form walks the targets and
// does both. Their flags are 1 for on, the reverse of the type bits, and m_type is not consulted.
// Neither overload reports a failure; ConvToWrk does, through Convert. Type bit 2 changes nothing
// here, since a shift needs the relative form.
#define KADEL_EXP_PACK_ABS(Name, Cre, Status, Start64)                                                          \
  class Name : public CKadelExpPack {                                                                          \
    DECLARE_DYNAMIC(Name)                                                                                      \
                                                                                                               \
   public:                                                                                                     \
    Name(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, BYTE msb, BYTE lsb,    \
         LONG time, BYTE value)                                                                                \
        : CKadelExpPack(owner, evntNo, targets, type, msb, lsb, value), m_time(time) {}                       \
    virtual LONG GetTime() const { return m_time; }                                                           \
    virtual void SetTime(LONG t) { m_time = t; }                                                              \
    virtual int Cre(CKadelWrkBlk* blk, int64_t start, int64_t noteTime, BYTE temporary, BYTE clear) {          \
      return Change(blk, start, noteTime, Status, false, 0, temporary, clear, 0);                              \
    }                                                                                                          \
    virtual int Cre(BYTE temporary, BYTE clear) {                                                              \
      return Walk(Status, m_time, false, 0, temporary, clear, 0, Start64);                                     \
    }                                                                                                          \
    void CopyFrom(const Name& other) {                                                                         \
      CKadelExpPack::CopyFrom(other);                                                                          \
      m_time = other.m_time;                                                                                   \
    }                                                                                                          \
    int ConvToWrk() override { return Convert(Status, m_time, false, 0, Start64); }                            \
                                                                                                               \
   private:                                                                                                    \
    LONG m_time;                                                                                               \
  };

// Makes a Rel class, whose value is read afresh from the work data for each target, so an earlier
// target in the same block can alter what a later one builds on. Example with type 2 and add 10:
// 60 is in force at start, a kept event of 50 lies in the span, and the next note is at 960. 70 is
// written at start, the kept event is shifted by 10, and the unshifted 50 is written back at 955.
#define KADEL_EXP_PACK_REL(Name, Cre, Status)                                                                   \
  class Name : public CKadelExpPack {                                                                          \
    DECLARE_DYNAMIC(Name)                                                                                      \
                                                                                                               \
   public:                                                                                                     \
    Name(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, BYTE msb, BYTE lsb,    \
         LONG time, char add)                                                                                  \
        : CKadelExpPack(owner, evntNo, targets, type, msb, lsb, 0), m_time(time), m_add(add) {}               \
    virtual LONG GetTime() const { return m_time; }                                                           \
    virtual char GetAdd() const { return m_add; }                                                             \
    virtual void SetTime(LONG t) { m_time = t; }                                                              \
    virtual void SetAdd(char a) { m_add = a; }                                                                \
    virtual int Cre(CKadelWrkBlk* blk, int64_t start, int64_t noteTime, BYTE temporary, BYTE clear,            \
                    BYTE shift) {                                                                              \
      return Change(blk, start, noteTime, Status, true, m_add, temporary, clear, shift);                       \
    }                                                                                                          \
    virtual int Cre(BYTE temporary, BYTE clear, BYTE shift) {                                                  \
      return Walk(Status, m_time, true, m_add, temporary, clear, shift, false);                                \
    }                                                                                                          \
    void CopyFrom(const Name& other) {                                                                         \
      CKadelExpPack::CopyFrom(other);                                                                          \
      m_time = other.m_time;                                                                                   \
      m_add = other.m_add;                                                                                     \
    }                                                                                                          \
    int ConvToWrk() override { return Convert(Status, m_time, true, m_add, false); }                           \
                                                                                                               \
   private:                                                                                                    \
    LONG m_time;                                                                                               \
    char m_add;                                                                                                \
  };

// The status has to be 0x10 or 0x20, as Convert reports anything but 0x10 with the RPN texts. Of
// the four kinds, just the RPN Abs one forms its start in 64 bits. A further kind also needs its
// IMPLEMENT_DYNAMIC entry in the source file. The macro bodies end with their own semicolon, so
// these lines carry none.
KADEL_EXP_PACK_ABS(CKadelExpPackNrpnNoteCreAbs, CreWrkPackNrpn, 0x10, false)
KADEL_EXP_PACK_ABS(CKadelExpPackRpnNoteCreAbs, CreWrkPackRpn, 0x20, true)
KADEL_EXP_PACK_REL(CKadelExpPackNrpnNoteCreRel, CreWrkPackNrpn, 0x10)
KADEL_EXP_PACK_REL(CKadelExpPackRpnNoteCreRel, CreWrkPackRpn, 0x20)
#undef KADEL_EXP_PACK_ABS
#undef KADEL_EXP_PACK_REL
