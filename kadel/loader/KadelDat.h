// The note-and-expression data file. Its work part: a "WHad" header, then per work track a
// "WTrk" chunk followed by its "WBlk" chunks of event records. Every integer is big-endian;
// times, numbers and lengths are variable-length quantities. The records mirror the work
// data's tracks, blocks and events: each level encodes its work object when it is set and
// makes work objects again when it loads. Only the archive's raw byte reads and writes are
// used. Operations return 0 for success and 1 for failure.
#pragma once

#include <vector>

#include "kadel/loader/KadelDatExp.h"
#include "kadel/work/KadelWrk.h"
#include "platform/afx/Archive.h"

// The highest event number a file or text may give: numbers index the work data's
// event-position array, so a damaged number must not make that array gigabytes long.
inline constexpr DWORD KADEL_MAX_EVNT_NO = 0x00FFFFFF;

class CKadelDatWrkBlk;
class CKadelDatWrkTrk;

// Appends variable-length quantities: 7-bit groups, most significant first, bit 7 on every
// byte but the last. The 64-bit form writes ten groups for a negative value.
void KadelPutVarLen32(std::vector<BYTE>& out, DWORD value);
void KadelPutVarLen64(std::vector<BYTE>& out, int64_t value);

// Reads `n` bytes into `out` (replacing what it held). A damaged length may claim far more than
// the file holds, so memory grows only with the bytes actually read. False on a short read.
bool KadelReadBytes(CArchive* ar, std::vector<BYTE>* out, size_t n);

class CKadelDatWrkEvnt : public CObject {
 public:
  CKadelDatWrkEvnt() = default;
  CKadelDatWrkEvnt(const CKadelDatWrkEvnt&) = delete;

  virtual void Clear() { ClearBuffer(); }
  // 1 with the port (high four bits) and channel (low four) when the event is a channel
  // prefix; else 0 with port -1 and channel -2.
  virtual int IsChPref(DWORD* port, DWORD* ch) const;
  virtual CKadelDatWrkBlk* GetOwner() const { return m_owner; }
  virtual CKadelWrkEvnt* GetWrkEvnt() const { return m_evnt; }
  virtual int GetSize() const { return static_cast<int>(m_buf.capacity()); }
  virtual int GetLen() const { return static_cast<int>(m_buf.size()); }
  virtual const BYTE* GetBuffer() const { return m_buf.data(); }
  virtual void SetOwner(CKadelDatWrkBlk* owner) { m_owner = owner; }
  // Encodes the event with its time counted from `front`; an event of no storable kind is
  // reported and leaves the record empty.
  virtual int SetWrkEvnt(CKadelWrkEvnt* e, int64_t front);
  virtual int SetWrkEvnt(CKadelWrkEvnt* e) { return SetWrkEvnt(e, GetFrontTime(e)); }
  virtual int Save(CArchive* ar);
  // Reads the status and data into the event; `count` receives the bytes read. No length in
  // the record may reach past `limit` bytes.
  virtual int Load(CArchive* ar, CKadelWrkEvnt* e, DWORD* count, DWORD limit);
  // The same over any reader of the file's bytes: the archive itself, or the bytes of a block
  // the block record holds at hand (KadelDat.cpp).
  template <class In>
  int LoadFrom(In& in, CKadelWrkEvnt* e, DWORD* count, DWORD limit);
  virtual void ClearBuffer() { m_buf.clear(); }
  virtual void CopyBuffer(const BYTE* bytes, DWORD n) { m_buf.assign(bytes, bytes + n); }
  virtual void WriteBuffer(const BYTE* bytes, DWORD n) { m_buf.insert(m_buf.end(), bytes, bytes + n); }
  virtual void DeleteBuffer() { std::vector<BYTE>().swap(m_buf); }
  virtual void SetVarLenQnt(DWORD v) { KadelPutVarLen32(m_buf, v); }
  virtual void SetVarLenQnt(int64_t v) { KadelPutVarLen64(m_buf, v); }
  // The time of the event before it in its block's list; 0 for the first.
  virtual int64_t GetFrontTime(CKadelWrkEvnt* e) const;
  virtual void DispErrMsg(CString heading, CString content, CString member, CString detail, int level) {}

 private:
  CKadelDatWrkBlk* m_owner = nullptr;
  CKadelWrkEvnt* m_evnt = nullptr;
  std::vector<BYTE> m_buf;
};

class CKadelDatWrkBlk : public CObject {
 public:
  CKadelDatWrkBlk() = default;
  CKadelDatWrkBlk(const CKadelDatWrkBlk&) = delete;
  ~CKadelDatWrkBlk() override { ClearEvntList(); }

  virtual void Clear() { ClearEvntList(); }
  virtual CKadelDatWrkTrk* GetOwner() const { return m_owner; }
  virtual CKadelWrkBlk* GetWrkBlk() const { return m_blk; }
  virtual CTypedPtrList<CObList, CKadelDatWrkEvnt*>* GetEvntList() { return &m_evnts; }
  // The bytes of the event records.
  virtual DWORD GetLen() const;
  virtual void SetOwner(CKadelDatWrkTrk* owner) { m_owner = owner; }
  // Encodes the block's events in time order (events of one time in list order), after a
  // channel prefix when the block's track has a port and a channel.
  virtual int SetWrkBlk(CKadelWrkBlk* blk);
  virtual int Save(CArchive* ar);
  virtual int Load(CArchive* ar, CKadelWrkBlk* blk);
  virtual void ClearEvntList();
  // The channel-prefix event of the block (the caller deletes it), or null.
  virtual CKadelWrkEvnt* MakeChPrefEvnt(CKadelWrkBlk* blk);

 private:
  CKadelDatWrkTrk* m_owner = nullptr;
  CKadelWrkBlk* m_blk = nullptr;
  CTypedPtrList<CObList, CKadelDatWrkEvnt*> m_evnts{10};
};

class CKadelDatWrkTrk : public CObject {
 public:
  CKadelDatWrkTrk() = default;
  CKadelDatWrkTrk(const CKadelDatWrkTrk&) = delete;
  ~CKadelDatWrkTrk() override { ClearBlkList(); }

  virtual void Clear() { ClearBlkList(); }
  virtual CKadelWrkTrk* GetWrkTrk() const { return m_trk; }
  virtual CTypedPtrList<CObList, CKadelDatWrkBlk*>* GetBlkList() { return &m_blks; }
  virtual DWORD GetLen() const { return 2; }
  virtual int SetWrkTrk(CKadelWrkTrk* trk);
  virtual int Save(CArchive* ar);
  virtual int Load(CArchive* ar, CKadelWrkTrk* trk);
  virtual void ClearBlkList();

 private:
  CKadelWrkTrk* m_trk = nullptr;
  CTypedPtrList<CObList, CKadelDatWrkBlk*> m_blks{10};
};

class CKadelDat : public CObject {
 public:
  CKadelDat() = default;
  CKadelDat(const CKadelDat&) = delete;
  ~CKadelDat() override { ClearTrkList(); }

  virtual void Clear();
  virtual int GetWrk(CKadelWrk** out) const;
  virtual CKadelWrk* GetWrk() const { return m_wrk; }
  virtual CTypedPtrList<CObList, CKadelDatWrkTrk*>* GetTrkList() { return &m_trks; }
  virtual WORD GetFormat() const { return m_format; }
  virtual void SetFormat(WORD f) { m_format = f; }
  virtual DWORD GetLen() const { return 6; }
  // Takes a snapshot of the work data's tracks; the work data must outlive the writing.
  virtual int SetWrk(CKadelWrk* wrk);
  virtual int SaveWrk(CArchive* ar);
  // Appends the tracks of the file to the (empty) work data.
  virtual int LoadWrk(CArchive* ar, CKadelWrk* wrk);
  // The expression chunk, after the work part (KadelDatExp.h).
  virtual int SetExp(CKadelExp* exp) { return m_expChunk.SetExp(exp); }
  virtual int SaveExp(CArchive* ar) { return m_expChunk.Save(ar); }
  virtual int LoadExp(CArchive* ar, CKadelWrk* wrk, CKadelExp* exp) { return m_expChunk.Load(ar, wrk, exp); }
  virtual CKadelDatExp* GetExpChunk() { return &m_expChunk; }
  virtual void ClearTrkList();
  virtual void DispErrMsg(CString heading, CString content, CString member, CString detail, int level) {}

 private:
  CKadelWrk* m_wrk = nullptr;
  CTypedPtrList<CObList, CKadelDatWrkTrk*> m_trks{10};
  WORD m_format = 1;
  CKadelDatExp m_expChunk{this};
};
