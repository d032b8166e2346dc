// The event list's document: the framework's persisted editor document plus the list's three
// settings, the data-entry database it made itself, and the faces through which the host finds
// its pages and the frame finds the document.
#pragma once

#include <utility>
#include <vector>

#include "framework/doc/EntryDatabase.h"
#include "framework/doc/PlugDoc.h"
#include "framework/doc/ZWLookup.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/ToneMap.h"
#include "platform/com/PropertyPage.h"

class CListVw;
class CWinApp;

// One of the list's settings stored, only when it differs from the stored one: each write saves
// the whole settings file again, and closing a list window stores about 160 of them.
void WriteListSetting(CWinApp* app, LPCTSTR section, LPCTSTR entry, int value);
void WriteListSetting(CWinApp* app, LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes);

struct IListDocPointer : public IUnknown {
  STDMETHOD(GetDocument)(void** out) = 0;
};

class CListDoc : public CPersistDoc {
 public:
  CListDoc();
  ~CListDoc() override;

  // Profile "Settings": location as minutes:seconds:milliseconds, note 60 named C3, the voice
  // list's click monitor. Written back when the document goes.
  BOOL m_timeDisplay = FALSE;
  BOOL m_middleC3 = TRUE;
  int m_clickMonitor = 0;
  CListVw* m_activeView = nullptr;

  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override;
  void OnDisconnect() override;
  HRESULT Disconnect() override;
  void Serialize(CArchive& ar) override;
  DWORD GetSizeMax() override;
  void GetClassID(CLSID* clsid) override;

  // The data-entry database with a reference added; null when none can be had.
  IDatabaseManager* GetEntryDatabase();
  // The ZW database component with a reference added (the caller releases it); made on first
  // demand and kept. FALSE when none can be made (asked again next time).
  BOOL GetZWDatabase(IZWDatabase** out);
  // The tone generator (16 bytes) on a port's channel: the host's answer, else the channel's
  // record in the document's own port map; FALSE when unknown.
  BOOL GetPortChannelInfo(int port, UINT channel, BYTE out[16]);
  // The same for a track's port, on the track's channel or, for a track on any channel, the one given.
  BOOL GetTrackPortChannelInfo(POSITION track, UINT channel, BYTE out[16]);

  // The ports of the port map with their keys, by ascending host identifier (equal ones in key
  // order).
  std::vector<std::pair<list::CListPort*, WORD>> ListPortsById() const;
  list::CMidiPortMap& GetPortMap() { return m_portMap; }
  // The port map made again from the host's list of the song's ports, the tone map applied.
  void RebuildPortMap();
  // The tone generators the data-entry database offers (only one the document made itself).
  void ReadToneGenerators();
  // TGMap.stg of the settings folder (else the module folder's copy); missing or damaged, the
  // tone map is built from the song's ports. Saving writes the settings folder's file; a file
  // that could not be read is kept unless the tone map changed since.
  void LoadToneMap();
  BOOL SaveToneMap();
  // The folder of the list's settings files (List2.stg, TGMap.stg): the user's settings folder,
  // else the module's.
  static CString SettingsFolder();
  // The tone map file in the settings folder, and the module folder's copy.
  static CString ToneMapPath();
  static CString ShippedToneMapPath();
  // Held when the host has no second services face: the document then keeps the tone map.
  IMPClientServices* PortServices() const { return m_portServices; }

  list::CToneMap m_toneMap;
  std::vector<list::ToneGeneratorEntry> m_toneGenerators;
  // Set when the tone map dialog's OK changed the map.
  BOOL m_toneMapChanged = FALSE;

  // The module's documents; the one whose COM identity an object is.
  static CListDoc* FromObject(IUnknown* object);

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override;
  };
  class PointerPart final : public Part<IListDocPointer> {
   public:
    using Part::Part;
    STDMETHODIMP GetDocument(void** out) override;
  };
  PagesPart m_pages{this};
  PointerPart m_pointer{this};
  IDatabaseManager* m_ownDatabase = nullptr;
  IZWDatabase* m_zwDatabase = nullptr;
  IMPClientServices* m_portServices = nullptr;
  list::CMidiPortMap m_portMap;
  // TGMap.stg was there but could not be read: it is not written over unless the map changes.
  BOOL m_toneMapUnread = FALSE;
};
