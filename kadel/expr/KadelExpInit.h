// Initialisation expressions: set-up events written once into a work block: the pitch-bend
// range (RPN 0/0), a tone-generator parameter change or a ZV parameter change as a system-
// exclusive message, the ZV System On message, and a voice. The plain forms write into the
// expression's middle work block, the addressed forms ("...2") into the block a track and block
// number name; each at a measure position (event type 1) or a tick time (event type 2).
#pragma once

#include <memory>

#include "kadel/expr/KadelExpArray.h"
#include "kadel/expr/KadelExpEvnt.h"

// Common part of the position-based set-up expressions: it holds when the event happens and finds
// the block, while a derived class adds what to write and the ConvToWrk that writes it. The moment
// sits in one of two members, m_pos for a measure position or m_time for ticks. The block comes
// from the virtual TargetBlk, so an addressed form can redirect the write without a second
// conversion.
class CKadelExpInit : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpInit)
  KADEL_EXP_PASSES(CKadelExpInit)

 public:
  // A bare literal 0 as third argument does not compile, because it converts equally well to a
  // null position pointer here and to a tick time in the next constructor. Pass a typed value such
  // as int64_t{0}.
  CKadelExpInit(CKadelExpBlk* owner, unsigned long evntNo, const CKadelMeas* pos);
  CKadelExpInit(CKadelExpBlk* owner, unsigned long evntNo, int64_t time);
  // The unique_ptr member rules out an implicit copy, so copying goes through CopyFrom. It is not
  // virtual: a derived class that adds fields hides it with its own version, and the static type
  // at the call decides how much is copied.
  void CopyFrom(const CKadelExpInit& other);

  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const;
  // The stored time, or the position's time in the owner block's work data.
  virtual int64_t GetTime() const;
  virtual int GetMidWrkTrkBlk(DWORD trkNo, DWORD blkNo, CKadelWrkBlk** out) const;
  // The lookup behind the addressed forms' TargetBlk; the track number comes first, then the block
  // number.
  virtual CKadelWrkBlk* GetMidWrkTrkBlkPtr(DWORD trkNo, DWORD blkNo) const;
  virtual void SetMeas(DWORD m, DWORD b, DWORD t);
  // Changes the tick time alone. The measure position and the event type stay as they were, so
  // this does not turn a measure form into a tick form.
  virtual void SetTime(int64_t time) { m_time = time; }
  // The position as text ("3/1/0"), or the time's low 32 bits; empty for another event type.
  CString PositionText() const;

 protected:
  // The block the expression writes into; the addressed forms override it.
  virtual CKadelWrkBlk* TargetBlk() const { return GetMidWrkBlkPtr(0); }
  // 1 when the block was looked up by number and not found (for the reports).
  virtual bool Addressed() const { return false; }
  // Block, work data and time of the event to write; 1 when something is missing.
  int Where(CKadelWrkBlk** blk, CKadelWrk** wrk, int64_t* time, bool measByToolkit) const;
  // Writes the system-exclusive message `build` makes; a failure is reported with `value`.
  template <class Build>
  int WriteMessage(Build build, bool before, const CString& value);

 private:
  // Owned by the expression and freed with it.
  std::unique_ptr<CKadelMeas> m_pos;
  int64_t m_time = 0;
};

// The track and block number of an addressed form.
struct CKadelExpInitAddress {
  // Filled by position in the addressed constructors, m_address{trkNo, blkNo}. Both members are
  // WORD, so changing their order here would swap track and block without a compile error.
  WORD trkNo = 0, blkNo = 0;
};

// Gives a "...2" class its address and points TargetBlk at it. The address is not part of a shared
// base, because each addressed class already derives from its plain form to inherit the ConvToWrk
// there. The expansion ends in a private section, so the class must state its access again after
// using it.
#define KADEL_INIT_ADDRESSED                                                              \
 public:                                                                                  \
  virtual WORD GetTrkNo() const { return m_address.trkNo; }                               \
  virtual WORD GetBlkNo() const { return m_address.blkNo; }                               \
  virtual void SetTrkNo(WORD n) { m_address.trkNo = n; }                                  \
  virtual void SetBlkNo(WORD n) { m_address.blkNo = n; }                                  \
                                                                                          \
 protected:                                                                               \
  CKadelWrkBlk* TargetBlk() const override { return GetMidWrkTrkBlkPtr(GetTrkNo(), GetBlkNo()); } \
  bool Addressed() const override { return true; }                                        \
                                                                                          \
 private:                                                                                 \
  CKadelExpInitAddress m_address;

// The range and type are plain bytes, stored as given; the constructor and setters do not check
// them.
class CKadelExpInitPbRange : public CKadelExpInit {
  DECLARE_DYNAMIC(CKadelExpInitPbRange)
  KADEL_EXP_PASSES(CKadelExpInitPbRange)

 public:
  // At is deduced, so one constructor serves both kinds of position and the base initialiser picks
  // the overload. With 480 it becomes int and converts to the tick time; with a CKadelMeas pointer
  // the measure form is chosen. A literal 0 is accepted here and means tick 0, since the named
  // parameter is no longer a null pointer constant.
  template <class At>
  CKadelExpInitPbRange(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, At at, BYTE range)
      : CKadelExpInit(owner, evntNo, at), m_type(type), m_range(range) {}
  virtual BYTE GetType() const { return m_type; }
  virtual BYTE GetRange() const { return m_range; }
  virtual void SetType(BYTE t) { m_type = t; }
  virtual void SetRange(BYTE r) { m_range = r; }
  void CopyFrom(const CKadelExpInitPbRange& other);
  int ConvToWrk() override;

 protected:
  // Both creators end in the same Write and differ only in the nearest flag, false here and true
  // in the next. Being virtual, each can be replaced separately.
  virtual int CreWrkPbRangeType0() { return Write(false); }
  virtual int CreWrkPbRangeType1() { return Write(true); }

 private:
  int Write(bool nearest);
  BYTE m_type, m_range;
};

class CKadelExpInitPbRange2 : public CKadelExpInitPbRange {
  DECLARE_DYNAMIC(CKadelExpInitPbRange2)
  KADEL_EXP_PASSES(CKadelExpInitPbRange2)
  KADEL_INIT_ADDRESSED

 public:
  // The type comes before the track and block numbers here, whereas the other addressed forms take
  // the two numbers straight after evntNo. These are all integers, so a wrong order can still
  // compile.
  template <class At>
  CKadelExpInitPbRange2(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, WORD trkNo, WORD blkNo, At at, BYTE range)
      : CKadelExpInitPbRange(owner, evntNo, type, at, range), m_address{trkNo, blkNo} {}
  // Needed on top of the plain form's version because the address is a member of this class only.
  void CopyFrom(const CKadelExpInitPbRange2& other);
};

// Model, address and data are kept as text, and the parameter-change forms below share this
// class's ConvToWrk.
class CKadelExpInitPrm : public CKadelExpInit {
  DECLARE_DYNAMIC(CKadelExpInitPrm)
  KADEL_EXP_PASSES(CKadelExpInitPrm)

 public:
  // A null model, address or data pointer is stored as an empty string, so the getters have a
  // valid string to return.
  template <class At>
  CKadelExpInitPrm(CKadelExpBlk* owner, unsigned long evntNo, At at, const char* model, const char* adrs,
                   const char* data)
      : CKadelExpInit(owner, evntNo, at), m_model(model ? model : ""), m_adrs(adrs ? adrs : ""),
        m_data(data ? data : "") {}
  virtual CString GetModelID() const { return m_model; }
  virtual CString GetPrmAdrs() const { return m_adrs; }
  virtual CString GetPrmData() const { return m_data; }
  virtual void SetModelID(const CString& s) { m_model = s; }
  virtual void SetPrmAdrs(const CString& s) { m_adrs = s; }
  virtual void SetPrmData(const CString& s) { m_data = s; }
  void CopyFrom(const CKadelExpInitPrm& other);
  int ConvToWrk() override;

 private:
  CString m_model, m_adrs, m_data;
};

// Adds no state and inherits the constructors, including the deduced position. It is a runtime
// class of its own, so IsKindOf can tell it from the ZV form although both derive from
// CKadelExpInitPrm.
class CKadelExpInitPrmChange : public CKadelExpInitPrm {
  DECLARE_DYNAMIC(CKadelExpInitPrmChange)
  KADEL_EXP_PASSES(CKadelExpInitPrmChange)

 public:
  using CKadelExpInitPrm::CKadelExpInitPrm;
};

class CKadelExpInitPrmChange2 : public CKadelExpInitPrmChange {
  DECLARE_DYNAMIC(CKadelExpInitPrmChange2)
  KADEL_EXP_PASSES(CKadelExpInitPrmChange2)
  KADEL_INIT_ADDRESSED

 public:
  // The numbers stay in this class, and everything after them is passed on to the plain form in
  // the same order.
  template <class At>
  CKadelExpInitPrmChange2(CKadelExpBlk* owner, unsigned long evntNo, WORD trkNo, WORD blkNo, At at, const char* model,
                          const char* adrs, const char* data)
      : CKadelExpInitPrmChange(owner, evntNo, at, model, adrs, data), m_address{trkNo, blkNo} {}
  void CopyFrom(const CKadelExpInitPrmChange2& other);
};

// Differs from the general parameter change in that the constructor supplies the model text "4C"
// and callers give only address and data. The inherited SetModelID can still replace that text.
class CKadelExpInitPrmChangeZv : public CKadelExpInitPrm {
  DECLARE_DYNAMIC(CKadelExpInitPrmChangeZv)
  KADEL_EXP_PASSES(CKadelExpInitPrmChangeZv)

 public:
  template <class At>
  CKadelExpInitPrmChangeZv(CKadelExpBlk* owner, unsigned long evntNo, At at, const char* adrs, const char* data)
      : CKadelExpInitPrm(owner, evntNo, at, "4C", adrs, data) {}
};

class CKadelExpInitPrmChangeZv2 : public CKadelExpInitPrmChangeZv {
  DECLARE_DYNAMIC(CKadelExpInitPrmChangeZv2)
  KADEL_EXP_PASSES(CKadelExpInitPrmChangeZv2)
  KADEL_INIT_ADDRESSED

 public:
  template <class At>
  CKadelExpInitPrmChangeZv2(CKadelExpBlk* owner, unsigned long evntNo, WORD trkNo, WORD blkNo, At at,
                            const char* adrs, const char* data)
      : CKadelExpInitPrmChangeZv(owner, evntNo, at, adrs, data), m_address{trkNo, blkNo} {}
  void CopyFrom(const CKadelExpInitPrmChangeZv2& other);
};

// The voice is three bytes, msb, lsb and program, in that order in the constructors. They share
// one type, so swapped arguments compile silently.
class CKadelExpInitPro : public CKadelExpInit {
  DECLARE_DYNAMIC(CKadelExpInitPro)
  KADEL_EXP_PASSES(CKadelExpInitPro)

 public:
  template <class At>
  CKadelExpInitPro(CKadelExpBlk* owner, unsigned long evntNo, At at, BYTE msb, BYTE lsb, BYTE program)
      : CKadelExpInit(owner, evntNo, at), m_msb(msb), m_lsb(lsb), m_program(program) {}
  virtual BYTE GetBsMsb() const { return m_msb; }
  virtual BYTE GetBsLsb() const { return m_lsb; }
  virtual BYTE GetProgNo() const { return m_program; }
  virtual void SetBsMsb(BYTE v) { m_msb = v; }
  virtual void SetBsLsb(BYTE v) { m_lsb = v; }
  virtual void SetProgNo(BYTE v) { m_program = v; }
  void CopyFrom(const CKadelExpInitPro& other);
  int ConvToWrk() override;

 private:
  BYTE m_msb, m_lsb, m_program;
};

class CKadelExpInitPro2 : public CKadelExpInitPro {
  DECLARE_DYNAMIC(CKadelExpInitPro2)
  KADEL_EXP_PASSES(CKadelExpInitPro2)
  KADEL_INIT_ADDRESSED

 public:
  template <class At>
  CKadelExpInitPro2(CKadelExpBlk* owner, unsigned long evntNo, WORD trkNo, WORD blkNo, At at, BYTE msb, BYTE lsb,
                    BYTE program)
      : CKadelExpInitPro(owner, evntNo, at, msb, lsb, program), m_address{trkNo, blkNo} {}
  void CopyFrom(const CKadelExpInitPro2& other);
};

// The message takes no parameters, so the base constructors are inherited as they are, along with
// their refusal of a bare literal 0 as the time.
class CKadelExpInitZvinit : public CKadelExpInit {
  DECLARE_DYNAMIC(CKadelExpInitZvinit)
  KADEL_EXP_PASSES(CKadelExpInitZvinit)

 public:
  using CKadelExpInit::CKadelExpInit;
  int ConvToWrk() override;
};

class CKadelExpInitZvinit2 : public CKadelExpInitZvinit {
  DECLARE_DYNAMIC(CKadelExpInitZvinit2)
  KADEL_EXP_PASSES(CKadelExpInitZvinit2)
  KADEL_INIT_ADDRESSED

 public:
  // Here the position is deduced again, so a literal 0 is accepted as tick 0, unlike in the plain
  // form.
  template <class At>
  CKadelExpInitZvinit2(CKadelExpBlk* owner, unsigned long evntNo, WORD trkNo, WORD blkNo, At at)
      : CKadelExpInitZvinit(owner, evntNo, at), m_address{trkNo, blkNo} {}
  void CopyFrom(const CKadelExpInitZvinit2& other);
};

// ---- per-note forms: one event per target note, at its time plus a signed offset ----

class CKadelExpInitPbRange3 : public CKadelExpArray {
  DECLARE_DYNAMIC(CKadelExpInitPbRange3)
  KADEL_EXP_PASSES(CKadelExpInitPbRange3)

 public:
  // The per-note forms derive from CKadelExpArray, not CKadelExpInit: they have no measure
  // position or track and block address, only the target list and an offset. This one also has no
  // type byte, unlike CKadelExpInitPbRange.
  CKadelExpInitPbRange3(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, LONG offset, BYTE range)
      : CKadelExpArray(owner, evntNo, targets), m_offset(offset), m_range(range) {}
  // Returns the signed offset, not an absolute time as CKadelExpInit::GetTime does. For a note at
  // tick 1920, an offset of -10 means an event at 1910.
  virtual LONG GetTime() const { return m_offset; }
  virtual BYTE GetRange() const { return m_range; }
  virtual void SetTime(LONG offset) { m_offset = offset; }
  virtual void SetRange(BYTE range) { m_range = range; }
  void CopyFrom(const CKadelExpInitPbRange3& other);
  int ConvToWrk() override;

 protected:
  // Takes a single target note, so a derived class can change what is made per note without
  // replacing ConvToWrk.
  virtual int CreInitPbRange(CKadelWrkEvnt* e);

 private:
  LONG m_offset;
  BYTE m_range;
};

class CKadelExpInitPrmChange3 : public CKadelExpArray {
  DECLARE_DYNAMIC(CKadelExpInitPrmChange3)
  KADEL_EXP_PASSES(CKadelExpInitPrmChange3)

 public:
  // As in CKadelExpInitPrm, null text pointers become empty strings.
  CKadelExpInitPrmChange3(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, LONG offset,
                          const char* model, const char* adrs, const char* data)
      : CKadelExpArray(owner, evntNo, targets), m_offset(offset), m_model(model ? model : ""),
        m_adrs(adrs ? adrs : ""), m_data(data ? data : "") {}
  virtual LONG GetTime() const { return m_offset; }
  virtual CString GetModelID() const { return m_model; }
  virtual CString GetPrmAdrs() const { return m_adrs; }
  virtual CString GetPrmData() const { return m_data; }
  virtual void SetTime(LONG offset) { m_offset = offset; }
  virtual void SetModelID(const CString& s) { m_model = s; }
  virtual void SetPrmAdrs(const CString& s) { m_adrs = s; }
  virtual void SetPrmData(const CString& s) { m_data = s; }
  void CopyFrom(const CKadelExpInitPrmChange3& other);
  int ConvToWrk() override;

 protected:
  virtual int CreInitPrmChange(CKadelWrkEvnt* e);
  // The value text of a failure report.
  virtual CString FailValue() const;

 private:
  LONG m_offset;
  CString m_model, m_adrs, m_data;
};

// Reuses the general per-note form with the model text preset to "4C"; what it overrides here is
// the value text of a failure report.
class CKadelExpInitPrmChangeZv3 : public CKadelExpInitPrmChange3 {
  DECLARE_DYNAMIC(CKadelExpInitPrmChangeZv3)
  KADEL_EXP_PASSES(CKadelExpInitPrmChangeZv3)

 public:
  CKadelExpInitPrmChangeZv3(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, LONG offset,
                            const char* adrs, const char* data)
      : CKadelExpInitPrmChange3(owner, evntNo, targets, offset, "4C", adrs, data) {}

 protected:
  CString FailValue() const override;
};

class CKadelExpInitPro3 : public CKadelExpArray {
  DECLARE_DYNAMIC(CKadelExpInitPro3)
  KADEL_EXP_PASSES(CKadelExpInitPro3)

 public:
  CKadelExpInitPro3(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, LONG offset, BYTE msb,
                    BYTE lsb, BYTE program)
      : CKadelExpArray(owner, evntNo, targets), m_offset(offset), m_msb(msb), m_lsb(lsb), m_program(program) {}
  // Relative to each target note, as in the other per-note forms; negative values lie before the
  // note.
  virtual LONG GetTime() const { return m_offset; }
  virtual BYTE GetBsMsb() const { return m_msb; }
  virtual BYTE GetBsLsb() const { return m_lsb; }
  virtual BYTE GetProgNo() const { return m_program; }
  virtual void SetTime(LONG offset) { m_offset = offset; }
  virtual void SetBsMsb(BYTE v) { m_msb = v; }
  virtual void SetBsLsb(BYTE v) { m_lsb = v; }
  virtual void SetProgNo(BYTE v) { m_program = v; }
  void CopyFrom(const CKadelExpInitPro3& other);
  int ConvToWrk() override;

 protected:
  virtual int CreInitPro(CKadelWrkEvnt* e);

 private:
  LONG m_offset;
  BYTE m_msb, m_lsb, m_program;
};
