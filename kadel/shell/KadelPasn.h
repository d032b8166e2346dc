// The port and channel assignment of layered blocks: for each source block the group of work
// blocks that sound together (the source first, its layers after it), and a common group of
// shared blocks with the blocks that use each of them. The resets give the layers' tracks a
// port and channel: all the same, successive free pairs, or a channel already playing the
// block's voice. Channel 9 (the drums) is never handed out. The layer list is what the channel
// dialog shows and edits of that assignment.
#pragma once

#include <vector>

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/work/KadelWrk.h"

class CKadelPasn;
class CKadelPrefSep;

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
  // The block array becomes the first `count` pointers of `blocks` (the blocks stay theirs).
  virtual void CopyWrkBlkArray(DWORD count, CKadelWrkBlk* const* blocks);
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
  // The groups become new groups holding the same blocks at the same places as `groups`
  // (null slots stay null); the common group is left as it is.
  virtual void CopyPasnDataArray(DWORD count, CKadelPasnData* const* groups);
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

// One output entry the channel dialog lists: a work block with its layer number. The port and
// channel are those of the block's track; the voice lookups read the song's channel scan.
class CKadelLayerInfoData : public CObject {
  DECLARE_DYNAMIC(CKadelLayerInfoData)

 public:
  CKadelLayerInfoData(CKadelPrefSep* sep, DWORD layerNo, CKadelWrkBlk* blk)
      : m_sep(sep), m_blk(blk), m_layerNo(layerNo) {}

  virtual void Clear() {
    m_layerNo = 0xFFFFFFFF;
    m_blk = nullptr;
  }
  virtual DWORD GetLayerNo() const { return m_layerNo; }
  virtual void SetLayerNo(DWORD no) { m_layerNo = no; }
  virtual int GetWrkBlk(CKadelWrkBlk** out) const;
  virtual CKadelWrkBlk* GetWrkBlkPtr() const { return m_blk; }
  virtual void SetWrkBlk(CKadelWrkBlk* blk) { m_blk = blk; }
  // Port index and 0-based channel of the block's track: 0 without preference, block or track.
  virtual int GetInfo(DWORD* port, DWORD* ch) const;
  virtual int SetInfo(DWORD port, DWORD ch);
  virtual int GetPort(DWORD* port) const;
  virtual int SetPort(DWORD port);
  // The channel needs only the block and its track.
  virtual int GetCh(DWORD* ch) const;
  virtual int SetCh(DWORD ch);
  virtual void SetClientCh(CKadelArrayCh* client) { m_client = client; }
  // The voice the song plays on key port x 256 + channel; 0 (and 0 out) without it.
  virtual int GetProNo(DWORD key, BYTE* out) const { return Voice(key, &CKadelChInfo::m_proNo, out); }
  virtual int GetBSelMsb(DWORD key, BYTE* out) const { return Voice(key, &CKadelChInfo::m_bselMsb, out); }
  virtual int GetBSelLsb(DWORD key, BYTE* out) const { return Voice(key, &CKadelChInfo::m_bselLsb, out); }

 private:
  CKadelWrkTrk* Track(bool needSep) const;
  int Voice(DWORD key, BYTE CKadelChInfo::*field, BYTE* out) const;

  CKadelPrefSep* m_sep;
  CKadelWrkBlk* m_blk;
  DWORD m_layerNo;
  CKadelArrayCh* m_client = nullptr;
};

using CKadelLayerInfoDataList = CTypedPtrList<CObList, CKadelLayerInfoData*>;

// The entries the channel dialog shows, owned.
class CKadelLayerInfo : public CObject {
  DECLARE_DYNAMIC(CKadelLayerInfo)

 public:
  explicit CKadelLayerInfo(CKadelPrefSep* sep) : m_sep(sep), m_list(new CKadelLayerInfoDataList(10)) {}
  CKadelLayerInfo(const CKadelLayerInfo&) = delete;
  ~CKadelLayerInfo() override { DeleteLayerInfoDataList(); }

  virtual void ClearLayerInfoDataList();
  // New entries for the other list's layer numbers and blocks (not its channel scan).
  virtual void CopyLayerInfoDataList(const CKadelLayerInfoDataList* list);
  virtual void DeleteLayerInfoDataList();
  virtual void Clear() { ClearLayerInfoDataList(); }
  virtual int GetCount() const { return m_list ? static_cast<int>(m_list->GetCount()) : 0; }
  virtual POSITION GetPos(int index) const;
  virtual int Get(int index, CKadelLayerInfoData** out) const;
  virtual int Get(POSITION& pos, CKadelLayerInfoData** out) const;
  virtual CKadelLayerInfoData* GetLayerInfoData(int index) const;
  virtual CKadelLayerInfoData* GetLayerInfoData(POSITION pos) const;
  // Takes ownership.
  virtual void AddTail(CKadelLayerInfoData* data);
  CKadelLayerInfoDataList* GetList() const { return m_list; }

 private:
  CKadelPrefSep* m_sep;
  CKadelLayerInfoDataList* m_list;
};
