// The port and channel assignment of layered blocks: for each source block the group of work
// blocks that sound together (the source first, its layers after it), and a common group of
// shared blocks with the blocks that use each of them. The resets give the layers' tracks a
// port and channel: all the same, successive free pairs, or a channel already playing the
// block's voice. Channel 9 (the drums) is never handed out.
#pragma once

#include <vector>

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/work/KadelWrk.h"

class CKadelPasn;

class CKadelPasnData : public CObject {
 public:
  explicit CKadelPasnData(CKadelPasn* owner = nullptr) : m_owner(owner), m_blks(16, nullptr) {}
  CKadelPasnData(const CKadelPasnData&) = delete;

  virtual void Clear();
  virtual int IsWrkBlk(CKadelWrkBlk* blk) const;
  // The first pair from (port, ch) that neither the work data nor the song uses; 1 found.
  virtual int GetEmptyPortCh(CKadelWrkTrk* trk, int portCount, DWORD* port, DWORD* ch);
  // The same, not counting muted song tracks as using a pair.
  virtual int GetEmptyPortCh2(CKadelWrkTrk* trk, int portCount, DWORD* port, DWORD* ch);
  // A channel whose voice (from `voices`) is the block's, not yet `taken`; else the first pair
  // on the port in neither `used` nor `taken`. The found key joins `taken`.
  virtual int GetEmptyPortCh(CKadelWrkTrk* trk, CKadelWrkBlk* blk, DWORD* port, DWORD* ch, CKadelArrayCh*,
                             CKadelArrayCh* voices, CKadelArrayCh* used, CKadelArrayCh* taken);
  // The same for a given voice; a matching channel is used only when not yet taken.
  virtual int GetEmptyPortChLayer(CKadelWrkTrk* trk, CKadelWrkBlk* blk, DWORD* port, DWORD* ch, CKadelArrayCh* voices,
                                  CKadelArrayCh* used, CKadelArrayCh* taken, BYTE bankMsb, BYTE bankLsb, BYTE program);
  virtual int ReLinkWrkBlk(CKadelWrk* wrk);
  virtual DWORD GetPortFromPortID(DWORD id) const;
  virtual CKadelPasn* GetPasn() const { return m_owner; }
  virtual void SetOwner(CKadelPasn* owner) { m_owner = owner; }
  virtual DWORD GetBlkNum() const { return m_count; }
  virtual void SetBlkNum(DWORD n) { m_count = n; }
  virtual int Get(DWORD index, CKadelWrkBlk** out) const;
  virtual CKadelWrkBlk* GetWrkBlkAt(int index) const;
  virtual void Set(DWORD index, CKadelWrkBlk* blk);
  virtual void AddTail(CKadelWrkBlk* blk) { Set(m_count, blk); }
  // Every layer (index 1 on, tracks other than the conductor) gets (port, ch).
  virtual int ResetAll(DWORD port, DWORD ch);
  // Successive free pairs from (port, ch); a layer for which none is free keeps (port, ch) and
  // the result is 1.
  virtual int ResetSeqAll(int portCount, DWORD port, DWORD ch);
  virtual int ResetSeqAll2(int portCount, DWORD port, DWORD ch);
  // By voice; a layer for which nothing is free gets (port, ch) and the result is 1.
  virtual int ResetSeqAll(DWORD port, DWORD ch, CKadelArrayCh* a, CKadelArrayCh* voices, CKadelArrayCh* used,
                          CKadelArrayCh* taken);
  // The source block's track: with `first` set, the port and channel of the song track it came
  // from; else (and without a song source) a free pair from (port, ch), or (port, ch) when none
  // is free. A track with a pair of its own and no song source keeps it. `first` is cleared.
  virtual int ResetSeqOrig(int portCount, DWORD port, DWORD ch, int& first);
  // The source block's track by voice: with `first` set a track that has its pair keeps it
  // (without a song source only when `taken` holds it already); else the voice search from
  // (port, ch), and (port, ch) with result 1 when it finds nothing. `first` is cleared.
  virtual int ResetSeqOrig(DWORD port, DWORD ch, int& first, CKadelArrayCh* a, CKadelArrayCh* voices,
                           CKadelArrayCh* used, CKadelArrayCh* taken);

 protected:
  // The layer blocks this group's resets touch.
  virtual bool IsResetTarget(DWORD index, CKadelWrkBlk* blk) const;
  // The voice search of the six-argument reset.
  virtual int SearchVoice(CKadelWrkTrk* trk, CKadelWrkBlk* blk, DWORD* port, DWORD* ch, CKadelArrayCh* a,
                          CKadelArrayCh* voices, CKadelArrayCh* used, CKadelArrayCh* taken);
  int ResetSeq(int portCount, DWORD port, DWORD ch, bool unmutedOnly);

 private:
  int EmptyPair(CKadelWrkTrk* trk, int portCount, DWORD* port, DWORD* ch, bool unmutedOnly);

  CKadelPasn* m_owner;
  DWORD m_count = 0;
  std::vector<CKadelWrkBlk*> m_blks;
};

class CKadelPasnCommon : public CKadelPasnData {
 public:
  explicit CKadelPasnCommon(CKadelPasn* owner = nullptr) : CKadelPasnData(owner) {}
  void Clear() override;
  // Stores the common block and enters its user.
  virtual void Set(DWORD index, CKadelWrkBlk* common, CKadelWrkBlk* user);
  using CKadelPasnData::Set;
  // Adds a user of the common block at `index`, once.
  virtual void Entry(DWORD index, CKadelWrkBlk* user);
  // Appends the common blocks that `blk` uses; the count grows by them. 1 when any.
  virtual int GetWrkBlkArray(CKadelWrkBlk* blk, int* count, CKadelWrkBlk** out);
 protected:
  bool IsResetTarget(DWORD index, CKadelWrkBlk* blk) const override;
  // Shared blocks sound program 120 on bank 0/0.
  int SearchVoice(CKadelWrkTrk* trk, CKadelWrkBlk* blk, DWORD* port, DWORD* ch, CKadelArrayCh* a,
                  CKadelArrayCh* voices, CKadelArrayCh* used, CKadelArrayCh* taken) override;

 private:
  std::vector<std::vector<CKadelWrkBlk*>> m_users;
};

class CKadelPasn : public CObject {
 public:
  CKadelPasn(IMPEventList* list, IMPClientServices* services);
  CKadelPasn(const CKadelPasn&) = delete;
  ~CKadelPasn() override;

  virtual void Clear();
  // 1 when some group has layers or the common group has a block.
  virtual int IsLayer() const;
  virtual int ReLinkWrkBlk(CKadelWrk* wrk);
  virtual DWORD GetPortFromPortID(DWORD id) const;
  virtual IMPEventList* GetCEditorPtr() const { return m_list; }
  virtual IMPClientServices* GetClientServicesPtr() const { return m_services; }
  virtual void SetCEditor(IMPEventList* list) { m_list = list; }
  virtual void SetClientServices(IMPClientServices* s) { m_services = s; }
  virtual DWORD GetDataNum() const { return m_count; }
  virtual int Get(DWORD index, CKadelPasnData** out) const;
  virtual int Get(CKadelWrkBlk* blk, CKadelPasnData** out) const;
  virtual CKadelPasnData* GetPasnData(int index) const;
  // Takes ownership.
  virtual void Set(DWORD index, CKadelPasnData* data);
  virtual void AddTail(CKadelPasnData* data) { Set(m_count, data); }
  virtual CKadelPasnCommon* GetCommonPtr() const { return m_common; }
  virtual int ResetAll(DWORD port, DWORD ch);
  virtual int ResetSeqAll(int portCount, DWORD port, DWORD ch);
  virtual int ResetSeqAll2(int portCount, DWORD port, DWORD ch);
  virtual int ResetSeqAll(DWORD port, DWORD ch, CKadelArrayCh* a, CKadelArrayCh* voices, CKadelArrayCh* used,
                          CKadelArrayCh* taken);
  // Each group's source block, with one `first` flag shared by all groups (the common group
  // takes no part); the port-count form stops at the first failure, the voice form (only with
  // `taken`) joins every group's result.
  virtual int ResetSeqOrig(int portCount, DWORD port, DWORD ch);
  virtual int ResetSeqOrig(DWORD port, DWORD ch, CKadelArrayCh* a, CKadelArrayCh* voices, CKadelArrayCh* used,
                           CKadelArrayCh* taken);
  // The group whose source is `blk` followed by the common blocks it uses; 1 when any.
  virtual int GetWrkBlkArray(CKadelWrkBlk* blk, int* count, CKadelWrkBlk** out);

 private:
  template <class F>
  int ForGroups(F f);

  IMPEventList* m_list;
  IMPClientServices* m_services;
  DWORD m_count = 0;
  std::vector<CKadelPasnData*> m_data;
  CKadelPasnCommon* m_common;
};
