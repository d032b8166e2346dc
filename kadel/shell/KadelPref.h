// Preferences of one engine: general settings, fingering and separation (which port and
// channel each string of a separated part goes to), and CKadelFngrInfo, the fingering record
// a work event can carry. Memory only; nothing here is stored.
#pragma once

#include "platform/afx/Pool.h"
#include "platform/afx/List.h"
#include "platform/afx/Object.h"

class CKadelPref;

// A value with a virtual getter and setter named after it.
#define KADEL_PREF_VALUE(type, name, initial)      \
 public:                                           \
  virtual type Get##name() const { return m_##name; } \
  virtual void Set##name(type v) { m_##name = v; } \
                                                   \
 private:                                          \
  type m_##name = initial;

// Value record of four small fields, with its own copy constructor and assignment so that the base
// part is never copied.
class CKadelFngrInfo final : public CObject {
  AFX_POOLED

 public:
  CKadelFngrInfo(int pos = 0, BYTE gen = 0, BYTE fng = 0, char cho = 0) : m_Pos(pos), m_Gen(gen), m_Fng(fng), m_Cho(cho) {}
  CKadelFngrInfo(const CKadelFngrInfo& o) : CObject(), m_Pos(o.m_Pos), m_Gen(o.m_Gen), m_Fng(o.m_Fng), m_Cho(o.m_Cho) {}
  CKadelFngrInfo& operator=(const CKadelFngrInfo& o) {
    m_Pos = o.m_Pos;
    m_Gen = o.m_Gen;
    m_Fng = o.m_Fng;
    m_Cho = o.m_Cho;
    return *this;
  }
  KADEL_PREF_VALUE(int, Pos, 0)
  KADEL_PREF_VALUE(BYTE, Gen, 0)  // the string; the channel of events on tracks without one
  KADEL_PREF_VALUE(BYTE, Fng, 0)
  KADEL_PREF_VALUE(char, Cho, 0)
};

// Setters made by the macro only store; SetLibPath is the one setter that also acts outside the
// object.
class CKadelPrefSetting : public CObject {
  DECLARE_DYNAMIC(CKadelPrefSetting)

 public:
  // Initialize is virtual, but a call from a constructor runs this class's version, not an
  // override further down.
  explicit CKadelPrefSetting(CKadelPref* owner = nullptr) : m_owner(owner) { Initialize(); }
  virtual void Initialize();
  virtual int GetPref(CKadelPref** out) const;
  virtual CKadelPref* GetPref() const { return m_owner; }
  virtual void SetPref(CKadelPref* owner) { m_owner = owner; }
  // Also sets the library folder of the general utilities.
  virtual void SetLibPath(CString path);
  virtual CString GetLibPath() const { return m_LibPath; }

  // Initialize sets these same defaults again, so a changed default has to be changed in both
  // places.
  KADEL_PREF_VALUE(int, WrkReNum, 1)
  KADEL_PREF_VALUE(int, WrkMerge, 1)
  KADEL_PREF_VALUE(int, WrkMstr, 0)
  KADEL_PREF_VALUE(int, WrkTempo, 1)
  KADEL_PREF_VALUE(int, WrkMstrConv, 1)
  KADEL_PREF_VALUE(int, WrkVceOutput, 1)
  KADEL_PREF_VALUE(int, InitSep, 1)
  KADEL_PREF_VALUE(int, BlkEvntPriority, 0)
  KADEL_PREF_VALUE(int, ExiFile, 0)
  KADEL_PREF_VALUE(int, TAD, 0)
  KADEL_PREF_VALUE(int, VeloMusi, 0)
  KADEL_PREF_VALUE(int, VeloLimit, 0)
  KADEL_PREF_VALUE(int, Velo, 10)
  KADEL_PREF_VALUE(CString, DefBlkName, "Stringhand")
  KADEL_PREF_VALUE(CString, WrkPath, "")
  KADEL_PREF_VALUE(CString, ExiPath, "")
  KADEL_PREF_VALUE(CString, ExiFileName, "")
  KADEL_PREF_VALUE(CString, RulPath, "")

 private:
  // Back pointer only; this part does not delete its owner.
  CKadelPref* m_owner;
  CString m_LibPath;
};

class CKadelPrefFngr : public CObject {
  DECLARE_DYNAMIC(CKadelPrefFngr)

 public:
  explicit CKadelPrefFngr(CKadelPref* owner = nullptr) : m_owner(owner) { Initialize(); }
  virtual void Initialize();
  // Open-string notes of tuning type 0 to 3; other types change nothing.
  virtual void InitOpenKey(int type);
  // SetMode alone leaves the keys as they are; this call loads the ones for the new mode.
  virtual void InitOpenKey() { InitOpenKey(m_Mode); }
  virtual int GetPref(CKadelPref** out) const;
  virtual CKadelPref* GetPref() const { return m_owner; }
  virtual void SetPref(CKadelPref* owner) { m_owner = owner; }
  // Strings count from 0, and one outside the eight entries reads as 0.
  virtual BYTE GetKey(int string) const { return string >= 0 && string < 8 ? m_key[string] : 0; }
  virtual void SetKey(int string, BYTE note) {
    if (string >= 0 && string < 8) m_key[string] = note;
  }

  // Doubles as the tuning type that InitOpenKey() passes on.
  KADEL_PREF_VALUE(int, Mode, 1)
  KADEL_PREF_VALUE(int, HiPos, 10)
  KADEL_PREF_VALUE(int, Cord, 1)
  KADEL_PREF_VALUE(int, PhsLen, 230)
  KADEL_PREF_VALUE(int, Pile, 10)
  KADEL_PREF_VALUE(int, Chok, 1)

 private:
  CKadelPref* m_owner;
  // Tunings fill the first four or six entries; SetKey can reach all eight.
  BYTE m_key[8] = {};
};

// One port of the song as the separation sees it.
class CKadelPrefSepPort : public CObject {
 public:
  CString m_name;
  // Taken from the identifier array at the port's own position in the list, or 0 if that array is
  // shorter.
  DWORD m_portId = 0;
  // Ports whose names reduce to the same device key share this number.
  int m_device = 0;
  int m_address = 0;  // rank of the port within its device
};

// Links three lists by position: port names, port identifiers and the records built from them. For
// example, with identifiers 5 and 7, m_port[2] = 1 sends string 2 to identifier 7.
class CKadelPrefSep : public CObject {
  DECLARE_DYNAMIC(CKadelPrefSep)

 public:
  explicit CKadelPrefSep(CKadelPref* owner = nullptr);
  ~CKadelPrefSep() override;
  virtual void Initialize();
  virtual int UsedPortCh1(DWORD portIndex, DWORD ch) const;
  virtual int UsedPortCh2(DWORD portId, DWORD ch) const;
  virtual int GetPref(CKadelPref** out) const;
  virtual CKadelPref* GetPref() const { return m_owner; }
  virtual int GetPortList(CStringList** out) const;
  virtual CStringList* GetPortListPtr() const { return m_names; }
  // The records belong to this object and live until UpdatePortName or Initialize runs again.
  virtual CTypedPtrList<CObList, CKadelPrefSepPort*>* GetPortInfoList() { return &m_ports; }
  virtual int GetPortIDArray(DWORD** out) const;
  // Valid until the next SetPortIDArray or Initialize, which free the array.
  virtual DWORD* GetPortIDArrayPtr() const { return m_ids; }
  virtual int GetProcess() const { return m_process; }
  virtual BYTE GetGen() const { return m_gen; }
  // Index of a port identifier in the identifier array (the last when repeated), else 0.
  virtual DWORD GetPort(DWORD portId) const;
  // The argument's type picks the overload: a BYTE is a string, a DWORD an identifier. A plain int
  // fits both equally and does not compile, so callers need a cast.
  virtual DWORD GetPort(BYTE string) const { return string < 6 ? m_port[string] : 0; }
  virtual DWORD GetCh(BYTE string) const { return string < 6 ? m_ch[string] : 0; }
  virtual DWORD GetPortID(BYTE string) const;
  virtual DWORD GetOnlyPortID(DWORD index) const;
  virtual void SetPref(CKadelPref* owner) { m_owner = owner; }
  virtual void SetPortList(const CStringList* names);
  virtual void SetPortIDArray(const DWORD* ids, int count);
  virtual void SetProcess(int process) { m_process = process; }
  // Not limited here; UsedPortCh1 stops at six strings whatever the value.
  virtual void SetGen(BYTE gen) { m_gen = gen; }
  virtual void SetPort(BYTE string, DWORD index) {
    if (string < 6) m_port[string] = index;
  }
  virtual void SetCh(BYTE string, DWORD ch) {
    if (string < 6) m_ch[string] = ch;
  }
  virtual void SetPortID(BYTE string, DWORD portId);
  // To be called after the names or identifiers change; the names go first, since the device step
  // fills the records they create.
  void UpdatePortInfo();
  void UpdatePortName();
  void UpdatePortDevice();

 private:
  int FindId(DWORD portId) const;
  void ClearPorts();

  CKadelPref* m_owner;
  CStringList* m_names;
  CTypedPtrList<CObList, CKadelPrefSepPort*> m_ports;
  // Owned copy, null exactly when m_idCount is 0.
  DWORD* m_ids = nullptr;
  int m_idCount = 0;
  int m_process = 0;
  BYTE m_gen = 0;
  // Indexes into m_ids, not identifiers; GetPortID turns them into identifiers.
  DWORD m_port[6] = {};
  DWORD m_ch[6] = {};
};

class CKadelPref : public CObject {
  DECLARE_DYNAMIC(CKadelPref)

 public:
  CKadelPref();
  // A copy would share the three parts, and both destructors would delete them.
  CKadelPref(const CKadelPref&) = delete;
  ~CKadelPref() override;
  virtual void Initialize();
  virtual int GetSetting(CKadelPrefSetting** out) const;
  virtual CKadelPrefSetting* GetSetting() const { return m_setting; }
  virtual int GetFngr(CKadelPrefFngr** out) const;
  virtual CKadelPrefFngr* GetFngr() const { return m_fngr; }
  virtual int GetSep(CKadelPrefSep** out) const;
  virtual CKadelPrefSep* GetSep() const { return m_sep; }
  // The set takes the part and deletes the one it had.
  virtual void SetSetting(CKadelPrefSetting* setting);
  virtual void SetFngr(CKadelPrefFngr* fngr);
  virtual void SetSep(CKadelPrefSep* sep);

 private:
  // Can be null after a setter was given null, so users of the parts test first.
  CKadelPrefSetting* m_setting;
  CKadelPrefFngr* m_fngr;
  CKadelPrefSep* m_sep;
};
