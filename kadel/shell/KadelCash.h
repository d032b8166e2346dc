// Module-wide state beside the host bridge: the cache of library MIDI files read during a run
// (CKadelCash), the base of the rules' runtime values (CKadelData) and the list of port and
// channel pairs with the voice last seen on each (CKadelArrayCh).
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/loader/KadelSmfBuf.h"
#include "kadel/shell/KadelPos.h"
#include "platform/afx/Array.h"

using CKadelSmfBufList = CTypedPtrList<CObList, CKadelSmfBuf*>;
using CKadelPosList = CTypedPtrList<CObList, CKadelPos*>;

class CKadelCash : public CObject {
 public:
  CKadelCash() = default;
  // Each facade attaches while it lives; the cache goes with the last one.
  static void Attach();
  static void Detach();
  static void Clear();
  static void Delete();
  // The first buffer whose path equals `path` exactly (null when none); 0 only for a null out.
  static int IsSmfBuf(CString path, CKadelSmfBuf** out);
  static int GetSmfBufList(CKadelSmfBufList** out);

 protected:
  static void ClearSmfBufList();
  static void DeleteSmfBufList();
};

class CKadelData : public CObject {
 public:
  CKadelData() = default;
  explicit CKadelData(int v) : m_int(v) {}
  explicit CKadelData(double v) : m_double(v) {}
  virtual int GetIntData() const { return m_int; }
  virtual double GetDoubleData() const { return m_double; }
  virtual void SetIntData(int v) { m_int = v; }
  virtual void SetDoubleData(double v) { m_double = v; }

 private:
  int m_int = 0;
  double m_double = 0.0;
};

// One port and channel pair (port number x 256 + channel) with its voice.
class CKadelChInfo : public CObject {
 public:
  DWORD m_key = 0xFFFFFFFF;
  BYTE m_proNo = 0;
  BYTE m_bselMsb = 0;
  BYTE m_bselLsb = 0;
};

class CKadelArrayCh : public CObject {
 public:
  CKadelArrayCh() { InitOrigiCh(); }
  CKadelArrayCh(const CKadelArrayCh&) = delete;
  ~CKadelArrayCh() override { DeleteOrigiCh(); }

  virtual void InitOrigiCh();
  virtual void DeleteOrigiCh() { ClearOrigiCh(); }
  virtual void ClearOrigiCh();
  // Index of the key's entry, appended when new; -1 without array.
  virtual int UpdateOrigiCh(DWORD key);
  virtual int SearchOrigiCh(DWORD key) const;
  // The pairs of the tracks the positions name.
  virtual int ScanOrigiCh(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions, int* count);
  // The pairs the selected notes use.
  virtual int ScanUsedCh(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions, int* count);
  // The song's pairs with the voices in force before `time` (work ticks); mode 1 passes over
  // muted tracks.
  virtual int ScanClientCh(IMPEventList* list, IMPClientServices* services, int mode, int64_t time, int* count);
  virtual void SortOrigiCh();
  virtual int GetOrigiChNum() const;
  // The entry's index when it existed, else the new entry count.
  virtual int UpdateProNo(DWORD key, BYTE v);
  virtual int UpdateBSelMsb(DWORD key, BYTE v);
  virtual int UpdateBSelLsb(DWORD key, BYTE v);
  int GetOrigiCh(int index) const;
  CKadelChInfo* GetInfo(int index) const;

 private:
  int UpdateVoice(DWORD key, BYTE CKadelChInfo::*field, BYTE v);

  CArray<CKadelChInfo*, CKadelChInfo*>* m_entries = nullptr;
};
