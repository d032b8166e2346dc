// One plug-in entry: the registration read from the registry (PluginInfo) and, for an instance
// a song's manager created, the interfaces of its connection, its state stream and its window.
// CPluginList is the list of entries that the registry list and every manager keep.
#pragma once

#include <mutex>

#include "interfaces/MPClient.h"
#include "platform/afx/List.h"
#include "platform/afx/String.h"

class CPluginManager;
struct IStream;

inline constexpr int kPlacementSize = 44;  // a stored WINDOWPLACEMENT

// "NativeType" and "Type" bits the host acts on.
inline constexpr DWORD PLUGIN_TYPE_AUDIOSTREAM = 0x02;
inline constexpr DWORD PLUGIN_TYPE_WINDOWOWNED = 0x10;
inline constexpr DWORD PLUGIN_NATIVE_SINGLE = 0x80000000u;
inline constexpr DWORD PLUGIN_NATIVE_MIXER = 0x02;
inline constexpr DWORD PLUGIN_NATIVE_SCOREDATA = 0x04;
inline constexpr DWORD PLUGIN_NATIVE_LOOKAHEAD = 0x10;

struct PluginInfo {
  CString clsid;
  CString name;
  CString folder;
  DWORD type = 0;
  DWORD nativeType = 0;
  DWORD mode = 2;  // until connected
  IMPClient* client = nullptr;
  IMPClientMode* clientMode = nullptr;
  DWORD occasions = 0;
  IStream* state = nullptr;
  DWORD listIndex = 0;
  DWORD savedWord = 0;
  HWND window = nullptr;
  DWORD windowWord = 0;  // read from a song: the window was open when it was saved
  BYTE placement[kPlacementSize] = {};
  IMPMixerClient* mixerClient = nullptr;
  IUnknown* audioClient = nullptr;
  IMPMixerData* mixerData = nullptr;
  DWORD remoteType = 0;
};

class CPluginTable : public CObject {
  DECLARE_SERIAL(CPluginTable)

 public:
  CPluginTable();
  explicit CPluginTable(CPluginManager* manager);
  ~CPluginTable() override;
  CPluginTable(const CPluginTable&) = delete;
  CPluginTable& operator=(const CPluginTable&) = delete;

  // The registration fields of a registry entry: class, name, folder, both type words, the
  // list index and the remote type.
  void CopyRegistration(const PluginInfo& entry);

  CString GetName() const { return m_info.name; }
  CString GetClsid() const { return m_info.clsid; }
  CString GetFolder() const { return m_info.folder; }

  // Creation and handshake; a failure leaves what was kept for the destructor to take apart.
  BOOL Connect(DWORD classContext, DWORD mode);
  // Takes the connection apart in the protocol's order and releases the state stream.
  void Disconnect();
  HRESULT SaveState(IStream* target);
  HRESULT LoadState(IStream* source);
  // Loads the held state into the connected plug-in.
  void LoadHeldState();

  void Serialize(CArchive& ar) override;

  CPluginManager* Manager() const { return m_manager; }
  void SetManager(CPluginManager* manager) { m_manager = manager; }
  IMPClientSite* Site() { return &m_site; }

  PluginInfo m_info;

 private:
  class SiteImpl final : public IMPClientSite {
   public:
    explicit SiteImpl(CPluginTable* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP Request(const tagMPEVENT* event, DWORD what) override;

   private:
    CPluginTable* m_owner;
    ULONG m_refs = 1;
  };

  // An instance that could not be created writes back the state it was loaded with.
  HRESULT WriteHeldState(IStream* target);

  CPluginManager* m_manager = nullptr;
  SiteImpl m_site{this};
};

// The entries of the registry list or of a manager. The list owns its entries; its critical
// section is held by real-time walkers and by every insertion and removal.
class CPluginList : public CTypedPtrList<CObList, CPluginTable*> {
 public:
  CPluginList() = default;
  ~CPluginList() override;

  virtual POSITION AddHead(CPluginTable* entry);
  virtual POSITION AddTail(CPluginTable* entry);
  virtual POSITION InsertBefore(POSITION position, CPluginTable* entry);
  virtual POSITION InsertAfter(POSITION position, CPluginTable* entry);
  void RemoveAt(POSITION position);
  // Deletes every entry (a manager takes its windows down first).
  void RemoveAll();
  // Takes an entry out without deleting it.
  void Detach(POSITION position);

  POSITION FindByClsid(LPCTSTR clsid) const;
  POSITION FindByType(DWORD typeMask, DWORD nativeMask) const;
  // The first entry whose "NativeType" has any bit of the mask, whatever its "Type".
  POSITION FindByNativeType(DWORD nativeMask) const;
  // The position of an entry that is in this list, or null.
  POSITION PositionOf(const CPluginTable* entry) const;
  BOOL Contains(POSITION position) const;

  std::recursive_mutex& Section() const { return m_section; }

 private:
  template <class F>
  POSITION Insert(CPluginTable* entry, F&& insert);
  mutable std::recursive_mutex m_section;
};
