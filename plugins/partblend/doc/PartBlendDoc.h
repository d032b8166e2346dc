// The MIDI mixer's document: a window plug-in document and a real-time MIDI plug-in in one. It
// keeps the mixer state of every port of the song, its options and assignable sets from the
// user's ini files and the tone generators' defaults from the shipped one, sends every change
// as MIDI through the host, writes mute and solo into the song's tracks, follows the song and
// the events being played, and serves its window side through IPartBlendDoc.
#pragma once

#include <vector>

#include "framework/doc/PlugDoc.h"
#include "interfaces/Database.h"
#include "interfaces/MPClient.h"
#include "platform/com/PropertyPage.h"
#include "plugins/partblend/controls/ParamNameList.h"
#include "plugins/partblend/doc/DeviceDefaults.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"
#include "plugins/partblend/doc/MixerSettings.h"
#include "plugins/partblend/doc/MixerState.h"
#include "plugins/partblend/doc/ParamSets.h"

class CPartBlendDoc : public CPlugDoc {
 public:
  CPartBlendDoc();
  ~CPartBlendDoc() override;

  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override;
  void OnDisconnect() override;
  void OnHostNotify(const tagMPNOTIFY* record) override;

  // ---- files and folders ----
  CString GetModuleFilePath(LPCSTR name) const;
  CString GetDataFilePath(LPCSTR name) const;
  void CopyFilesToDataFolder();
  BOOL LoadSettings();
  void SaveSettings();
  void SaveParamSetsFile();

  // ---- ports ----
  void RefreshPortList();
  // The song's ports as the host lists them now, then "---" with identifier 0.
  void ReadPortList(std::vector<CString>& names, std::vector<DWORD>& ids) const;
  int PortIndexOfId(DWORD id) const;
  CString PortNameOfId(DWORD id) const;
  DWORD PortIdByName(LPCSTR name) const;
  void SelectPort(DWORD id);
  void OnPortsChanged();
  DWORD GetCurrentPortId() const { return m_currentPortId; }
  int GetCurrentPortIndex() const { return m_currentPortIndex; }
  const std::vector<CString>& PortNames() const { return m_portNames; }
  const std::vector<DWORD>& PortIds() const { return m_portIds; }

  // ---- state through the lock ----
  void ApplyParameter(DWORD word);
  MIXSTRIP GetStrip(int channel);
  MIXMASTER GetMaster();
  void ReadMuteSoloFromTracks(WORD* changed, BOOL* masterChanged);
  void GetChannelsInUse(BOOL withPort, WORD* maskA, WORD* maskB);

  // ---- assignable sets ----
  MIXPARAMSET CopyCurrentSet();
  void SelectParamSet(int index);
  // FALSE, nothing kept, for a set whose names the sets file cannot hold.
  BOOL SaveParamSet(int mode, const MIXPARAMSET& set);
  void KeepParamSets(const std::vector<CString>& names);
  const CParamSetList& ParamSets() const { return m_sets; }

  // ---- MIDI out ----
  void SendEvent(DWORD port, int channel, DWORD kind, int d1, int d2, int d3, int d4);
  void SendMasterVolume(int value);
  void SendKnob(int channel, int knob);
  void ChangeParameter(DWORD word);
  void MuteSoloToTracks(int parameter, int on, int channel);
  void TransmitParameters();

  // ---- writing the values into the song ----
  // The order indices the Insert Parameter dialog offers: the empty tracks and those of the
  // current port on a channel, then the index for a new track at the end.
  void BuildInsertTrackList(CParamNameList& list);
  POSITION FindInsertTrack(int channel, int trackNumber);
  int IntervalTicks(int n);
  // FALSE when a track, block or event could not be written: what was written stays, as one
  // undo step.
  BOOL InsertParameters(int trackNumber, int time);

  // ---- following the song ----
  void GetParameters(BOOL allPorts);
  void ScanSong(int to, BOOL allPorts);
  HRESULT FollowPlayedEvents(IMPEventListLocal* list);

  // ---- options ----
  MIXSETTINGS GetSettings();
  void SetSettings(const MIXSETTINGS& s);
  BOOL GetAutomation(int which);
  void SetAutomation(int which, BOOL on);
  int GetTicksPerQuarter() const { return m_ticksPerQuarter; }
  const CMixerOptions& Options() const { return m_options; }

  void InitialiseDocument();
  void RegisterViewWindow(int which, HWND window);
  int IsCommandAvailable(int bits) const { return bits & m_commandBits; }
  DWORD CapabilityFlags() const { return m_capabilities; }
  BOOL IsInitialised() const { return m_initialised; }
  IMPClientServices* Services() const { return m_pServices; }
  // The data-entry database with a reference for the caller (the host's, else one this document
  // made and keeps until it goes); null without one.
  IDatabaseManager* EntryDatabase();

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override;
  };
  class ModePart final : public Part<IMPClientMode> {
   public:
    using Part::Part;
    STDMETHODIMP ProcessEvents(IMPEventListLocal* events, EventRange* range) override;
    STDMETHODIMP GetModes(int* first, int* current, int* supported) override;
    STDMETHODIMP SetMode(int mode) override;
  };
  class MixerPart;

  void PostToView(int which, UINT message, WPARAM wParam);
  void ReadTicksPerQuarter();
  BOOL DefaultsFileExists() const;
  // A song event as the scan keeps it until its batch is applied: the kind, the channel kinds'
  // bytes (a system-exclusive message as RecogniseSysex's answer and value), the track's slot
  // and the event's channel, at song time `h`.
  struct ScannedEvent {
    int32_t h;
    DWORD kind;
    int slot;
    int channel;
    BYTE bytes[3];
  };
  // Strip values of a batch of scanned events, in order, under one hold of the lock.
  void ApplyScanned(const ScannedEvent* events, size_t count);
  // A recognised system-exclusive message: 1 universal master volume, 2 ZV master volume,
  // 3 ZV System On, 4 GM System On, 0 none; the volume in *value.
  static int RecogniseSysex(const tagMPEVENT& e, BYTE* value);
  // Walks the song's tracks (by the filter; MIDI tracks) after the conductor track under a read bracket (or the open
  // edit); FALSE when the bracket, a track read or `each` fails.
  template <class F>
  BOOL WalkMidiTracks(F each, DWORD filter = 2);

  IMPClientServices* m_pServices = nullptr;
  std::vector<CString> m_portNames;
  std::vector<DWORD> m_portIds;
  int m_currentPortIndex = 0;
  DWORD m_currentPortId = 0;
  CString m_currentPortName;
  CMixerOptions m_options;
  CMixerState m_state;
  CParamSetList m_sets;
  CDeviceDefaultsList m_devices;
  HWND m_masterView = nullptr;
  HWND m_channelView = nullptr;
  int m_clientMode = 2;
  DWORD m_capabilities = 0;
  int m_commandBits = 0;
  int m_ticksPerQuarter = 960;
  BOOL m_initialised = FALSE;
  // What was read at the first initialisation, so that only that is written back.
  BOOL m_settingsLoaded = FALSE;
  PagesPart m_pages{this};
  ModePart m_mode{this};
  MixerPart* m_mixer;
  IDatabaseManager* m_entryDatabase = nullptr;
};
