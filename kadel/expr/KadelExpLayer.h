// Layer expressions: notes on a second tone-generator part (a layer block in a new work track)
// added to the target notes. Bow1 and Bow2 play each target again cut into notes of the
// division size; Note1 adds one note of its own per target; Note2 rewrites a second list of
// events into those notes. A layer is private to its source block (type bit 0 clear) or shared
// by all (set); a voice event 5 ticks before a layered note switches the layer's voice when it
// differs. Every kind needs two parts (TgNeed 2); a division size of 0 is refused.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

class CKadelExpLayer : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpLayer)
  KADEL_EXP_TARGETS

 public:
  CKadelExpLayer(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets) {
    SetTgNeed(2);
  }
  virtual int GetWrkEvntList(CKadelEvntList** out) const {
    if (out) *out = m_targets.Get();
    return 1;
  }
  // The layer block at an index of the source block's port/channel entry.
  virtual CKadelWrkBlk* GetMidWrkBlk2Ptr(CKadelWrkBlk* src, unsigned long index) const;
  virtual CKadelWrkBlk* NewMidWrkBlk2(unsigned long index, BYTE partKind, CKadelWrkBlk* src);
  virtual void SetMidWrkBlk2(CKadelWrkBlk* src, unsigned long index, CKadelWrkBlk* blk);
  void CopyFrom(const CKadelExpLayer& other);

 protected:
  // The voice event for a note at `time` in the layer block when its voice differs.
  virtual int CreVoice(CKadelWrk* wrk, int64_t time, CKadelWrkBlk* src, CKadelWrkBlk* layer);
  // The voice the layer must play: the source block's (bow kinds) or the kind's own.
  virtual void WantedVoice(CKadelWrkBlk* src, int64_t time, BYTE* msb, BYTE* lsb, BYTE* program) const;
  // The note played again on the layer, cut into notes of `size`.
  int Bow(CKadelWrk* wrk, CKadelWrkBlk* src, CKadelWrkBlk* layer, CKadelWrkEvnt* note, WORD size);
  // The work data, source block and layer block of a target for a private or common layer.
  int LayerBlk(CKadelWrkEvnt* target, BYTE type, BYTE layer, CKadelWrk** wrk, CKadelWrkBlk** src,
               CKadelWrkBlk** blk);
  // Reports a failed layering.
  void ReportAdd(const char* where, CString value = "");
  static bool IsNote(const CKadelWrkEvnt* e) { return e && e->GetStatus() == 0x90; }
};

class CKadelExpLayerBow1 : public CKadelExpLayer {
  DECLARE_DYNAMIC(CKadelExpLayerBow1)

 public:
  CKadelExpLayerBow1(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, WORD devSize)
      : CKadelExpLayer(owner, evntNo, targets), m_type(type), m_devSize(devSize) {}
  virtual BYTE GetType() const { return m_type; }
  virtual WORD GetDevSize() const { return m_devSize; }
  virtual void SetType(BYTE v) { m_type = v; }
  virtual void SetDevSize(WORD v) { m_devSize = v; }
  virtual int CreLayerBow1(CKadelWrk* wrk, CKadelWrkBlk* src, CKadelWrkBlk* layer);
  void CopyFrom(const CKadelExpLayerBow1& other);
  int ConvToWrk() override;

 private:
  BYTE m_type;
  WORD m_devSize;
};

class CKadelExpLayerBow2 : public CKadelExpLayer {
  DECLARE_DYNAMIC(CKadelExpLayerBow2)

 public:
  CKadelExpLayerBow2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, BYTE layer,
                     WORD devSize)
      : CKadelExpLayer(owner, evntNo, targets), m_type(type), m_layer(layer), m_devSize(devSize) {}
  virtual BYTE GetType() const { return m_type; }
  virtual BYTE GetLayer() const { return m_layer; }
  virtual WORD GetDevSize() const { return m_devSize; }
  virtual void SetType(BYTE v) { m_type = v; }
  virtual void SetLayer(BYTE v) { m_layer = v; }
  virtual void SetDevSize(WORD v) { m_devSize = v; }
  virtual int GetLayerWrkBlk(CKadelWrkEvnt* target, CKadelWrk** wrk, CKadelWrkBlk** src, CKadelWrkBlk** blk) {
    return LayerBlk(target, m_type, m_layer, wrk, src, blk);
  }
  virtual int CreLayerBow2();
  void CopyFrom(const CKadelExpLayerBow2& other);
  int ConvToWrk() override;

 private:
  BYTE m_type;
  BYTE m_layer;
  WORD m_devSize;
};

class CKadelExpLayerNote1 : public CKadelExpLayer {
  DECLARE_DYNAMIC(CKadelExpLayerNote1)

 public:
  CKadelExpLayerNote1(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, BYTE layer,
                      LONG time, DWORD dur, BYTE key, BYTE velo, BYTE msb, BYTE lsb, BYTE program)
      : CKadelExpLayer(owner, evntNo, targets), m_type(type), m_layer(layer), m_time(time), m_dur(dur), m_key(key),
        m_velo(velo), m_msb(msb), m_lsb(lsb), m_program(program) {}
  virtual BYTE GetType() const { return m_type; }
  virtual BYTE GetLayer() const { return m_layer; }
  virtual LONG GetTime() const { return m_time; }
  virtual DWORD GetDur() const { return m_dur; }
  virtual BYTE GetKey() const { return m_key; }
  virtual BYTE GetVelo() const { return m_velo; }
  virtual BYTE GetBSelMSB() const { return m_msb; }
  virtual BYTE GetBSelLSB() const { return m_lsb; }
  virtual BYTE GetProNo() const { return m_program; }
  virtual void SetType(BYTE v) { m_type = v; }
  virtual void SetLayer(BYTE v) { m_layer = v; }
  virtual void SetTime(LONG v) { m_time = v; }
  virtual void SetDur(DWORD v) { m_dur = v; }
  virtual void SetKey(BYTE v) { m_key = v; }
  virtual void SetVelo(BYTE v) { m_velo = v; }
  virtual void SetBSelMSB(BYTE v) { m_msb = v; }
  virtual void SetBSelLSB(BYTE v) { m_lsb = v; }
  virtual void SetProNo(BYTE v) { m_program = v; }
  virtual int GetLayerWrkBlk(CKadelWrkEvnt* target, CKadelWrk** wrk, CKadelWrkBlk** src, CKadelWrkBlk** blk) {
    return LayerBlk(target, m_type, m_layer, wrk, src, blk);
  }
  virtual int CreLayerNote1();
  void CopyFrom(const CKadelExpLayerNote1& other);
  int ConvToWrk() override;

 protected:
  void WantedVoice(CKadelWrkBlk* src, int64_t time, BYTE* msb, BYTE* lsb, BYTE* program) const override;

 private:
  BYTE m_type;
  BYTE m_layer;
  LONG m_time;
  DWORD m_dur;
  BYTE m_key;
  BYTE m_velo;
  BYTE m_msb;
  BYTE m_lsb;
  BYTE m_program;
};

class CKadelExpLayerNote2 : public CKadelExpLayerNote1 {
  DECLARE_DYNAMIC(CKadelExpLayerNote2)

 public:
  CKadelExpLayerNote2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, BYTE layer,
                      LONG time, DWORD dur, BYTE key, BYTE velo, BYTE msb, BYTE lsb, BYTE program,
                      CKadelEvntList* second)
      : CKadelExpLayerNote1(owner, evntNo, targets, type, layer, time, dur, key, velo, msb, lsb, program),
        m_second(second) {}
  KADEL_EXP_SECOND_LIST(m_second)
  int ReLinkWrkEvntList2(CKadelWrk* wrk) override { return m_second.ReLink2(wrk); }
  virtual int CreLayerNote2();
  void CopyFrom(const CKadelExpLayerNote2& other);
  int ConvToWrk() override;

 private:
  CKadelExpTargets m_second;
};
