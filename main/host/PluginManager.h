// The plug-in manager of a song (track null) or of one track: its list of plug-in instances,
// their creation, windows and saved state, and the host interfaces its plug-ins call. The song
// model creates one per document and one per track and deletes it with them; COM references
// to it are counted but never delete it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "interfaces/MPClient.h"
#include "main/host/EditLock.h"
#include "main/host/PluginTable.h"
#include "main/host/SongValues.h"
#include "platform/com/ConnectionPoint.h"

class CBrevanoDoc;
struct IStorage;

class CPluginManager : public CObject, public zep::host::ISongValueHost {
 public:
  CPluginManager();
  CPluginManager(CBrevanoDoc* doc, int mode);
  ~CPluginManager() override;
  CPluginManager(const CPluginManager&) = delete;
  CPluginManager& operator=(const CPluginManager&) = delete;

  CBrevanoDoc* GetDocument() const { return m_pDoc; }
  POSITION GetTrack() const { return m_track; }
  void SetTrack(POSITION track) { m_track = track; }
  CPluginList& Instances() { return m_list; }
  // The IUnknown handed to plug-ins as the host.
  IUnknown* HostUnknown() { return &m_unknown; }

  // ---- Instances ----
  POSITION OpenPlugin(DWORD registryIndex, BOOL show);
  BOOL ShowPlugin(POSITION instance);
  BOOL ClosePlugin(POSITION instance);
  BOOL CloseWindowOnly(POSITION instance);
  void OnPluginWindowDestroyed(CPluginTable* instance);
  void RestoreWindows();
  HRESULT SaveStates(IStorage* storage, LPCTSTR prefix);
  HRESULT LoadStates(IStorage* storage, LPCTSTR prefix);
  void CreateLoadedPlugins();
  HRESULT EnsureScoreData(IUnknown** out);
  HRESULT EnsureLookAheadPlugin();
  IMPMixerClient* GetMixerClient() const;
  IMPMixerData* GetMixerData() const;
  // Whether the song's mixer holds changes the song has not saved (FALSE without a mixer), and
  // the mixer told to let them go.
  BOOL IsMixerModified() const;
  void ClearMixerModified() const;
  // The list archive: the element count, then each instance.
  void Serialize(CArchive& ar) override;

  // ---- Notifications ----
  void FireNotify(const tagMPNOTIFY* record);
  void FirePosition(int tick);
  // The song's manager: hands the record to every track manager of its song that has notify
  // sinks, in track order.
  void FireTrackNotify(const tagMPNOTIFY* record);

  // ---- Used by the instances ----
  BOOL HandOverAudioClient(IUnknown* client);
  void TakeBackAudioClient(IUnknown* client);
  HRESULT SiteRequest(const tagMPEVENT* event, DWORD what);

  // ---- What the song values need of the manager and the application ----
  HRESULT GetMixerData(IUnknown** out) override;
  HRESULT GetAudioPortInfo(void* out8) override { return m_audioHost.GetAudioPortInfo(out8); }
  HRESULT AudioClientCommand(int value) override { return m_audioHost.AudioClientCommand(value); }
  HRESULT WindowCommand(zep::host::SongValueWindow* record) override;
  BOOL TranslateKeyMessage(const zep::host::SongValueKeyMessage* msg) override;
  BOOL StoreThruProfile(const DWORD thru[3]) override;
  std::string GetApplicationName() override;
  std::string GetSongTitle() override;
  std::string GetSongPathName() override;

  // The host interfaces, for callers in the host itself.
  IMPEventList* EventList() { return &m_eventList; }
  IMPScoreWalk* ScoreWalk() { return &m_scoreWalk; }
  IMPTimeInfo* TimeInfo() { return &m_timeInfo; }
  IMPClientInfo* ClientInfo() { return &m_clientInfo; }
  IMPClientServices* ClientServices() { return &m_services; }
  IMPClientServices2* ClientServices2() { return &m_services2; }
  IMPScoreLink* ScoreLink() { return &m_scoreLink; }
  IMPMixerHost* MixerHost() { return &m_mixerHost; }
  IMPAudioHost* AudioHost() { return &m_audioHost; }
  IConnectionPointContainer* Container() { return &m_container; }
  ULONG References() const { return m_refs; }

  // Kept for the song model's code that reads them directly.
  CBrevanoDoc* m_pDoc = nullptr;
  int m_mode = 0;

 private:
  // Every host interface is a part of the manager that forwards IUnknown to it.
  template <class I>
  class Part : public I {
   public:
    explicit Part(CPluginManager* m) : m_mgr(m) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return m_mgr->QueryHost(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_mgr->m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_mgr->m_refs; }

   protected:
    CPluginManager* m_mgr;
  };
  class Unknown final : public Part<IUnknown> {
   public:
    using Part::Part;
  };

  class EventListPart final : public Part<IMPEventList> {
   public:
    using Part::Part;
    STDMETHODIMP GetFirst(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
    STDMETHODIMP GetNext(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
    STDMETHODIMP GetPrev(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override;
    STDMETHODIMP Get(MPOBJECTID* ids, int level, void* record, DWORD filter) override;
    STDMETHODIMP Set(MPOBJECTID* ids, int level, const void* record, DWORD mask) override;
    STDMETHODIMP Insert(MPOBJECTID* ids, int level, const void* record) override;
    STDMETHODIMP Move(int level, MPOBJECTID* from, MPOBJECTID* to, int64_t time, _MPTIME_FORMAT format) override;
    STDMETHODIMP Reserved10() override { return E_NOTIMPL; }
    STDMETHODIMP Delete(int level, MPOBJECTID* ids) override;
    STDMETHODIMP BeginEdit(int mode, const WCHAR* undoName) override;
    STDMETHODIMP EndEdit(BOOL commit) override;
    STDMETHODIMP Select(int level, int op, DWORD mask, MPOBJECTID* ids, DWORD, DWORD, DWORD, DWORD, DWORD) override;
    STDMETHODIMP GetUndoName(WCHAR** name, BOOL redo) override;
    STDMETHODIMP Undo(BOOL redo) override;

   private:
    HRESULT Walk(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter, bool forward, bool first);
    // Insert's work; clears *attach once the event record's attachment has been taken.
    HRESULT InsertRecord(MPOBJECTID* ids, int level, const void* record, IUnknown** attach);
    // Set's work; clears *attach once the track or block record's attachment has been taken.
    HRESULT SetRecord(MPOBJECTID* ids, int level, const void* record, DWORD mask, IUnknown** attach);
  };

  // The event list's walk by score group numbers, reached from any host interface.
  class ScoreWalkPart final : public Part<IMPScoreWalk> {
   public:
    using Part::Part;
    STDMETHODIMP GetScoreWords(const MPOBJECTID* ids, POSITION* cursor, DWORD filter, MPSCOREWORD* out,
                               UINT capacity, UINT* count) override;
    STDMETHODIMP GetScoreEvents(const MPOBJECTID* ids, POSITION* cursor, DWORD filter, MPSCOREEVENT* out,
                                UINT capacity, UINT* count) override;
  };

  class TimeInfoPart final : public Part<IMPTimeInfo> {
   public:
    using Part::Part;
    STDMETHODIMP ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to,
                             DWORD toExt) override {
      return m_mgr->Values().ConvertTime(time, from, fromExt, out, to, toExt);
    }
    STDMETHODIMP TimeToPosition(int64_t time, _MPTIME_FORMAT format, DWORD ext, int* measure, int* beat,
                                UINT* tick) override {
      return m_mgr->Values().TimeToPosition(time, format, ext, measure, beat, tick);
    }
    STDMETHODIMP PositionToTime(int measure, int beat, UINT tick, int64_t* out, _MPTIME_FORMAT format,
                                DWORD ext) override {
      return m_mgr->Values().PositionToTime(measure, beat, tick, out, format, ext);
    }
    STDMETHODIMP GetTimeBase(int kind, int* out) override { return m_mgr->Values().GetTimeBase(kind, out); }
  };
  class ClientInfoPart final : public Part<IMPClientInfo> {
   public:
    using Part::Part;
    STDMETHODIMP GetHostInfo(WCHAR** appName, DWORD* version) override {
      return m_mgr->Values().GetHostInfo(appName, version);
    }
    STDMETHODIMP GetSongNames(WCHAR** title, WCHAR** pathName) override {
      return m_mgr->Values().GetSongNames(title, pathName);
    }
    STDMETHODIMP GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) override {
      return m_mgr->Values().GetData(key, time, nextTime, size, data);
    }
    STDMETHODIMP SetData(REFGUID key, int64_t time, DWORD size, const void* data) override {
      return m_mgr->Values().SetData(key, time, size, data);
    }
  };
  class ServicesPart final : public Part<IMPClientServices> {
   public:
    using Part::Part;
    STDMETHODIMP GetPortList(BOOL songPorts, MPPORTLIST* out) override;
    STDMETHODIMP RegisterPort(int* portId, GUID* owner, WCHAR** name) override;
    STDMETHODIMP RemovePort(int portId) override;
    STDMETHODIMP Reserved6() override { return E_NOTIMPL; }
  };
  class Services2Part final : public Part<IMPClientServices2> {
   public:
    using Part::Part;
    STDMETHODIMP GetDatabaseManager(IUnknown** out) override;
    STDMETHODIMP GetPortChannelInfo(int portId, UINT channel, void* out16) override;
  };
  class ScoreLinkPart final : public Part<IMPScoreLink> {
   public:
    using Part::Part;
    STDMETHODIMP GetScoreData(IUnknown** out) override;
  };
  class MixerHostPart final : public Part<IMPMixerHost> {
   public:
    using Part::Part;
    STDMETHODIMP GetPrimaryAudioPorts(void* out16) override;
    STDMETHODIMP GetSecondaryAudioPorts(void* out16) override;
    STDMETHODIMP IsPrimaryAudioPortReady(int portId, int* out) override;
    STDMETHODIMP IsSecondaryAudioPortReady(int portId, int* out) override;
    STDMETHODIMP GetEffectCount(UINT* out) override;
    STDMETHODIMP GetEffectInfo(int index, void* out24, DWORD flags) override;
    STDMETHODIMP RequestAudioRestart(int value) override;
    STDMETHODIMP Reserved10() override { return E_FAIL; }
    STDMETHODIMP Reserved11() override { return E_FAIL; }
    STDMETHODIMP AudioEngineCommand(int command, int index) override;
  };
  class AudioHostPart final : public Part<IMPAudioHost> {
   public:
    using Part::Part;
    STDMETHODIMP GetAudioPortInfo(void* out8) override;
    STDMETHODIMP AudioClientCommand(int value) override;
  };
  class ContainerPart final : public Part<IConnectionPointContainer> {
   public:
    using Part::Part;
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;
  };

  HRESULT QueryHost(REFIID riid, void** ppv);
  zep::host::CSongValues Values() { return zep::host::CSongValues(m_pDoc, this); }
  // A new instance of a registry entry, connected in mode 1; null when that fails.
  CPluginTable* MakeConnected(const CPluginTable& entry);
  void DestroyWindowOf(CPluginTable* instance);
  POSITION Listed(POSITION instance) const { return m_list.Contains(instance) ? instance : nullptr; }
  BOOL TrySubstituteMixer(CPluginTable* instance);
  // What the song's list of track managers with notify sinks was found under: the song's
  // track list and every manager's notify sinks as they were.
  struct SinkStamp {
    uint64_t tracks = ~uint64_t{0};
    uint64_t sinks = ~uint64_t{0};
    bool operator==(const SinkStamp&) const = default;
  };
  SinkStamp CurrentSinkStamp() const;
  // The song's track managers that have notify sinks, in track order, and the stamp they hold
  // for; walked again only when the stamp has moved.
  std::vector<CPluginManager*> TrackSinkManagers(SinkStamp* stamp);

  POSITION m_track = nullptr;
  bool m_closing = false;
  CPluginList m_list;
  std::atomic<ULONG> m_refs{0};
  zep::host::EditLock m_lock;
  Unknown m_unknown{this};
  EventListPart m_eventList{this};
  ScoreWalkPart m_scoreWalk{this};
  TimeInfoPart m_timeInfo{this};
  ClientInfoPart m_clientInfo{this};
  ServicesPart m_services{this};
  Services2Part m_services2{this};
  ScoreLinkPart m_scoreLink{this};
  MixerHostPart m_mixerHost{this};
  AudioHostPart m_audioHost{this};
  ContainerPart m_container{this};
  zep::com::ConnectionPoint m_notifyPoint{&m_container, IID_IMPNotifySink};
  zep::com::ConnectionPoint m_positionPoint{&m_container, IID_IMPPositionSink};
  zep::com::ConnectionPointList m_points{&m_notifyPoint, &m_positionPoint};
  std::mutex m_trackSinksLock;
  SinkStamp m_trackSinksStamp;
  std::vector<CPluginManager*> m_trackSinks;
};

// Hands a song notification to the song's manager and to every track's manager.
void FireSongNotify(CBrevanoDoc* doc, const tagMPNOTIFY* record);
