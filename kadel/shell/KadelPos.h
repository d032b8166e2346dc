// CKadelMeas, a musical position (measure and beat from 1, tick from 0), and CKadelPos, the
// address of a host object with the work events made from it and the plug-in's own copy of
// the host record. A CKadelPos record never points into the host's task memory: data-block
// kinds keep their bytes in the position's own global memory.
#pragma once

#include <cstdint>

#include "interfaces/MPTypes.h"
#include "platform/afx/Pool.h"
#include "platform/afx/Object.h"

class CKadelWrkEvnt;

class CKadelMeas final : public CObject {
 public:
  explicit CKadelMeas(DWORD measure = 1, DWORD beat = 1, DWORD tick = 0)
      : m_meas(measure), m_beat(beat), m_tick(tick) {}
  CKadelMeas(const CKadelMeas& o) : CObject(), m_meas(o.m_meas), m_beat(o.m_beat), m_tick(o.m_tick) {}
  CKadelMeas& operator=(const CKadelMeas& o) {
    m_meas = o.m_meas;
    m_beat = o.m_beat;
    m_tick = o.m_tick;
    return *this;
  }

  virtual void Get(DWORD* measure, DWORD* beat, DWORD* tick) const;
  virtual DWORD GetMeas() const { return m_meas; }
  virtual DWORD GetBeat() const { return m_beat; }
  virtual DWORD GetTick() const { return m_tick; }
  virtual void Set(DWORD measure, DWORD beat, DWORD tick) {
    m_meas = measure;
    m_beat = beat;
    m_tick = tick;
  }
  virtual void SetMeas(DWORD measure) { m_meas = measure; }
  virtual void SetBeat(DWORD beat) { m_beat = beat; }
  virtual void SetTick(DWORD tick) { m_tick = tick; }

 private:
  DWORD m_meas;
  DWORD m_beat;
  DWORD m_tick;
};

class CKadelPos final : public CObject {
  AFX_POOLED

 public:
  CKadelPos() = default;
  CKadelPos(POSITION track, POSITION block, POSITION event);
  CKadelPos(CKadelWrkEvnt* wrk, CKadelWrkEvnt* ref);
  CKadelPos(POSITION track, POSITION block, POSITION event, CKadelWrkEvnt* wrk, CKadelWrkEvnt* ref);
  // The entry of a work event that is its own reference, with `key` (its GetPosKey) as both keys.
  CKadelPos(POSITION track, POSITION block, POSITION event, CKadelWrkEvnt* wrk, BYTE key)
      : m_trk(track), m_blk(block), m_evnt(event), m_wrk(wrk), m_more(Packed(key, key, false)) {}
  CKadelPos(const CKadelPos&) = delete;
  ~CKadelPos() override;
  // Positions, links and keys; the record only when the source has one.
  CKadelPos& operator=(const CKadelPos& o);

  // The position's own record (null when none); the position keeps it.
  virtual void Get(tagMPEVENT** record);
  virtual void Get(POSITION* track, POSITION* block, POSITION* event, CKadelWrkEvnt** wrk, CKadelWrkEvnt** ref);
  virtual void Get(POSITION* track, POSITION* block, POSITION* event);
  virtual POSITION GetTrk() const { return m_trk; }
  virtual POSITION GetBlk() const { return m_blk; }
  virtual POSITION GetEvnt() const { return m_evnt; }
  virtual int GetWrkEvnt(CKadelWrkEvnt** wrk);
  virtual CKadelWrkEvnt* GetWrkEvntPtr() const { return m_wrk; }
  virtual int GetRefWrkEvnt(CKadelWrkEvnt** ref);
  virtual CKadelWrkEvnt* GetRefWrkEvntPtr() const {
    if (!IsPacked()) return More()->ref;
    return (m_more & kNoRef) ? nullptr : m_wrk;
  }
  virtual BYTE GetKeyHead() const { return IsPacked() ? static_cast<BYTE>(m_more >> 8) : More()->keyHead; }
  virtual BYTE GetKeyTail() const { return IsPacked() ? static_cast<BYTE>(m_more >> 16) : More()->keyTail; }
  // Copies the host record and its data into the position's own memory.
  virtual void Set(const tagMPEVENT* record);
  virtual void Set(POSITION track, POSITION block, POSITION event, CKadelWrkEvnt* wrk, CKadelWrkEvnt* ref);
  virtual void Set(POSITION track, POSITION block, POSITION event);
  virtual void SetTrk(POSITION p) { m_trk = p; }
  virtual void SetBlk(POSITION p) { m_blk = p; }
  virtual void SetEvnt(POSITION p) { m_evnt = p; }
  // Also takes the note number as both keys (255 for anything but a note).
  virtual void SetWrkEvnt(CKadelWrkEvnt* wrk);
  virtual void SetRefWrkEvnt(CKadelWrkEvnt* ref);
  // The work event and the reference both become `wrk`, with its note number as both keys.
  void SetOwnWrkEvnt(CKadelWrkEvnt* wrk);
  virtual void SetKeyHead(BYTE key);
  virtual void SetKeyTail(BYTE key);

 protected:
  virtual void CreateGmem(LONG bytes);
  virtual void CopyGmem(const BYTE* data, LONG length);
  virtual void DeleteGmem();
  virtual void CopyMPEvnt(const tagMPEVENT* source);

 private:
  // The own record with the global memory of its data, and the reference and keys of an entry
  // that has a record or a reference that is neither its work event nor none: made on first
  // need, one allocation for all of them.
  struct Extra : tagMPEVENT {
    HGLOBAL memory = nullptr;
    CKadelWrkEvnt* ref = nullptr;
    BYTE keyHead = 255;
    BYTE keyTail = 255;
    bool hasRecord = false;  // the tagMPEVENT part is the entry's record
  };
  // Most entries (those of work events) have their work event or none as reference and no
  // record: m_more then holds their keys and which of the two the reference is, marked by its
  // lowest bit, and the entry takes 48 bytes. Any other entry keeps these in an Extra, and
  // m_more is its address (an address from new, so the lowest bit is clear).
  static constexpr uintptr_t kPacked = 1;
  static constexpr uintptr_t kNoRef = 2;
  static constexpr uintptr_t Packed(BYTE keyHead, BYTE keyTail, bool noRef) {
    return kPacked | (noRef ? kNoRef : 0) | (uintptr_t{keyHead} << 8) | (uintptr_t{keyTail} << 16);
  }
  bool IsPacked() const { return m_more & kPacked; }
  Extra* More() const { return reinterpret_cast<Extra*>(m_more); }
  // The record, made on first use.
  Extra* OwnRecord();
  Extra* GetRecord() const { return IsPacked() || !More()->hasRecord ? nullptr : More(); }
  // Moves a packed entry's reference and keys into an Extra; packs them again once an Extra
  // holds no record and a reference a packed entry can name.
  void Unpack();
  void PackIfPlain();

  POSITION m_trk = nullptr;
  POSITION m_blk = nullptr;
  POSITION m_evnt = nullptr;
  CKadelWrkEvnt* m_wrk = nullptr;
  uintptr_t m_more = Packed(255, 255, true);
};
// A loaded event's entry fills three of the pool's 16-byte steps.
static_assert(sizeof(void*) != 8 || sizeof(CKadelPos) == 48);

namespace zep::kadel {
// Host event kinds whose record holds a data block (system exclusive and the meta kinds).
inline bool IsDataKind(DWORD kind) {
  return kind == MPEVENT_SYSEX || kind == MPEVENT_SYSEXCONT || kind == MPEVENT_MCI || kind == MPEVENT_SEQDATA ||
         kind == MPEVENT_META;
}
// Host event kinds of channel messages (value word and four data bytes).
inline bool IsChannelKind(DWORD kind) { return kind >= 2 && kind <= 2048 && (kind & (kind - 1)) == 0; }
}  // namespace zep::kadel
