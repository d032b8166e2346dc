// A window plug-in as host of other plug-ins: the catalogue of MIDI plug-ins read from the
// registry, the instances it creates and connects, and the host those instances see (the main
// host's song interfaces through the window's document, site requests forwarded to the main
// host, and connection points for notifications and positions).
#pragma once

#include "framework/doc/PlugSysDoc.h"
#include "interfaces/MPClient.h"
#include "platform/afx/String.h"
#include "platform/com/ConnectionPoint.h"

struct IStream;

// One plug-in: a catalogue entry, or once created a running instance.
class CMidiPluginInfo : public CObject {
 public:
  CMidiPluginInfo() = default;
  ~CMidiPluginInfo() override;
  CMidiPluginInfo(const CMidiPluginInfo&) = delete;
  CMidiPluginInfo& operator=(const CMidiPluginInfo&) = delete;
  // Creates the plug-in, connects it and agrees a mode with it; on failure what was made stays
  // here and goes with the info.
  BOOL CreateAndConnect(IUnknown* host, IMPClientSite* site, DWORD context, int mode);

  CString m_clsidText;
  CString m_displayName;
  CString m_folder;
  int m_index = 0;
  DWORD m_type = 2;
  IMPClient* m_client = nullptr;
  IMPClientMode* m_modeInterface = nullptr;
  IStream* m_savedState = nullptr;
  int m_mode = 2;
  DWORD m_hostFlags = 0;
};

// Owns its infos.
class CMidiPluginTable : public CObject {
 public:
  CMidiPluginTable() = default;
  ~CMidiPluginTable() override { RemoveAll(); }
  CMidiPluginTable(const CMidiPluginTable&) = delete;
  CMidiPluginTable& operator=(const CMidiPluginTable&) = delete;
  POSITION Add(CMidiPluginInfo* info);
  void Remove(CMidiPluginInfo* info);
  void RemoveAll();
  int GetCount() const { return static_cast<int>(m_list.GetCount()); }
  POSITION GetHeadPosition() const { return m_list.GetHeadPosition(); }
  CMidiPluginInfo* GetNext(POSITION& pos) const { return m_list.GetNext(pos); }

 private:
  CCriticalSection m_lock;  // a barrier only: every user runs on the window's thread
  CList<CMidiPluginInfo*, CMidiPluginInfo*> m_list{10};
};

class CMidiPluginList : public IMPClientSite, public IConnectionPointContainer {
 public:
  explicit CMidiPluginList(CPlugSysDoc* document);
  virtual ~CMidiPluginList();
  CMidiPluginList(const CMidiPluginList&) = delete;
  CMidiPluginList& operator=(const CMidiPluginList&) = delete;

  // One catalogue entry per subkey of HKEY_LOCAL_MACHINE\<key>; subkeys whose class has no
  // name or no server folder are left out.
  void AddFromRegistry(LPCSTR key);
  CMidiPluginInfo* CreateInstance(CMidiPluginInfo* entry, DWORD context, int mode);
  CMidiPluginInfo* FindByClsid(LPCTSTR clsidText, int mode);
  BOOL SaveInstanceState(CMidiPluginInfo* instance);
  void FireNotify(const tagMPNOTIFY* record);
  void FireEvent(int position);

  CMidiPluginTable m_catalogue;
  CMidiPluginTable m_instances;
  CPlugSysDoc* m_document;

  // IUnknown of the object: the document's host interfaces first, then its own.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return m_refs > 0 ? --m_refs : 0; }
  // IMPClientSite
  STDMETHODIMP Request(const tagMPEVENT* event, DWORD what) override;
  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override { return m_points.Enum(out); }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override { return m_points.Find(iid, out); }

 protected:
  // Further interfaces of derived sites.
  virtual void* FindInterface(REFIID) { return nullptr; }

 private:
  ULONG m_refs = 0;
  zep::com::ConnectionPoint m_notify{this, IID_IMPNotifySink};
  zep::com::ConnectionPoint m_position{this, IID_IMPPositionSink};
  zep::com::ConnectionPointList m_points{&m_notify, &m_position};
};
