// Debug expressions: a value a rule computed (a real, an integer, or a label with an integer)
// carried with a set of notes. They change nothing; they show in the expression text.
// Note creation: one new note per target note, at an offset from the target's start.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

// Base of the debug expressions: it holds the target list, and each subclass adds its value.
// GetValue is declared in the subclasses because its type differs, so code holding a pointer to
// this base must find the concrete class before reading a value.
class CKadelExpDebug : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpDebug)
  KADEL_EXP_TARGETS

 public:
  CKadelExpDebug(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets) {}
  // The result is 1 in both cases, so it does not tell whether out was filled; a null out is
  // accepted and skipped.
  virtual int GetWrkEvntList(CKadelEvntList** out) const {
    if (out) *out = m_targets.Get();
    return 1;
  }
  // Not virtual: each subclass hides it with its own version, so a call through a base reference
  // copies the targets but not the subclass's value.
  void CopyFrom(const CKadelExpDebug& other);
};

class CKadelExpDebug_d : public CKadelExpDebug {
  DECLARE_DYNAMIC(CKadelExpDebug_d)

 public:
  CKadelExpDebug_d(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, double value)
      : CKadelExpDebug(owner, evntNo, targets), m_value(value) {}
  virtual double GetValue() const { return m_value; }
  virtual void SetValue(double v) { m_value = v; }
  void CopyFrom(const CKadelExpDebug_d& other);

 private:
  double m_value;
};

class CKadelExpDebug_i : public CKadelExpDebug {
  DECLARE_DYNAMIC(CKadelExpDebug_i)

 public:
  CKadelExpDebug_i(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, LONG value)
      : CKadelExpDebug(owner, evntNo, targets), m_value(value) {}
  virtual LONG GetValue() const { return m_value; }
  virtual void SetValue(LONG v) { m_value = v; }
  void CopyFrom(const CKadelExpDebug_i& other);

 private:
  LONG m_value;
};

class CKadelExpDebug_i2 : public CKadelExpDebug {
  DECLARE_DYNAMIC(CKadelExpDebug_i2)

 public:
  // A null info is stored as an empty label, so GetInfo has a string to return in that case too.
  CKadelExpDebug_i2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* info, LONG value)
      : CKadelExpDebug(owner, evntNo, targets), m_info(info ? info : ""), m_value(value) {}
  virtual LONG GetValue() const { return m_value; }
  virtual CString GetInfo() const { return m_info; }
  virtual void SetValue(LONG v) { m_value = v; }
  virtual void SetInfo(const CString& info) { m_info = info; }
  // Takes plain character pointers and string literals directly, and turns null into an empty
  // label as the constructor does.
  virtual void SetInfo(const char* info) { m_info = info ? info : ""; }
  void CopyFrom(const CKadelExpDebug_i2& other);

 private:
  CString m_info;
  LONG m_value;
};

// Base for creation expressions: a target list plus a type byte. The type is kept, copied and
// written to the parameter text, but CreWrkNote does not consult it when it makes a note.
class CKadelExpCre : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpCre)
  KADEL_EXP_TARGETS

 public:
  CKadelExpCre(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets), m_type(type) {}
  virtual BYTE GetType() const { return m_type; }
  virtual void SetType(BYTE type) { m_type = type; }
  void CopyFrom(const CKadelExpCre& other);

 private:
  BYTE m_type;
};

// Here the targets serve as anchors: CreWrkNote reads a target's start and block and takes key,
// velocity and duration from this object, so the target itself is not modified by that method.
class CKadelExpCreNote : public CKadelExpCre {
  DECLARE_DYNAMIC(CKadelExpCreNote)

 public:
  CKadelExpCreNote(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, LONG time,
                   DWORD dur, BYTE key, BYTE velo)
      : CKadelExpCre(owner, evntNo, targets, type), m_time(time), m_dur(dur), m_key(key), m_velo(velo) {}
  virtual LONG GetTime() const { return m_time; }
  virtual DWORD GetDur() const { return m_dur; }
  virtual BYTE GetKey() const { return m_key; }
  virtual BYTE GetVelo() const { return m_velo; }
  virtual void SetTime(LONG v) { m_time = v; }
  virtual void SetDur(DWORD v) { m_dur = v; }
  virtual void SetKey(BYTE v) { m_key = v; }
  virtual void SetVelo(BYTE v) { m_velo = v; }
  // The new note for one target, in the target's block.
  virtual int CreWrkNote(CKadelWrkEvnt* target);
  void CopyFrom(const CKadelExpCreNote& other);
  // Returns the code of the walk over the targets; a nonzero code is reported once for the whole
  // walk, not per note.
  int ConvToWrk() override;

 private:
  // Signed offset added to the target's start. With a target at 960, -240 puts the new note at
  // 720; a sum below 0 becomes 0.
  LONG m_time;
  DWORD m_dur;
  BYTE m_key;
  BYTE m_velo;
};
