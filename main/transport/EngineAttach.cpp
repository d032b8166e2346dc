// Attaching and detaching the engine core, the disk buffer settings and the audio status
// messages of the song document (the audio stream client's life cycle is AudioLink.cpp).
#include "interfaces/MPGuids.h"
#include "main/host/PluginManager.h"
#include "main/song/PortMap.h"
#include "main/song/RepeatCursor.h"
#include "main/song/SongApp.h"
#include "main/host/StandInMixer.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "main/transport/RemoteControl.h"
#include "platform/com/Com.h"

using namespace zep::transport;

namespace zep::transport {

DocTransport* CreateDocTransport(CBrevanoDoc* doc) { return new DocTransport(doc); }

void DestroyDocTransport(DocTransport* transport) {
  if (!transport) return;
  delete transport->tb.repeat;
  delete transport->audio;
  delete transport->remote;
  for (auto* q : {&transport->recordInput, &transport->sysexParked, &transport->pluginEvents})
    for (tagMPEVENT& e : *q)
      if ((e.kind == 0x10000 || e.kind == 0x20000 || e.kind == 0x100000) && e.data) CoTaskMemFree(e.data);
  if (transport->standInMixer) transport->standInMixer->Release();
  delete transport;
}

}  // namespace zep::transport

namespace {

void NotifyKind(CBrevanoDoc* doc, const GUID& kind) {
  tagMPNOTIFY n;
  InitNotifyRecord(&n);
  n.kind = kind;
  doc->Notify(&n, FALSE);
}

void SendSync(CBrevanoDoc* doc, IEngineCore* engine) {
  SyncSettings s;
  const SyncWords& w = doc->Settings().sync;
  std::copy(std::begin(w.words), std::end(w.words), s.words);
  engine->SetSyncSettings(&s);
}

}  // namespace

void CBrevanoDoc::SetEngine(IEngineCore* engine) {
  if (IEngineCore* old = m_rt->engine.load()) {
    StopAndWait();
    StopMidiInputThread();
    StopTransportThread();
    ReleaseAudioClient(1);
    delete m_rt->remote;
    m_rt->remote = nullptr;
    old->ResetClient();
    SendSync(this, old);
    m_rt->engine = nullptr;
    NotifyKind(this, MPNOTIFY_ENGINE_RELEASE);
  }
  m_rt->engine = engine;
  if (!engine) return;
  LoadTransportSettings();
  SendSync(this, engine);
  engine->SetClockMode(0);
  const bool first = !m_rt->firstAttachDone;
  if (first) {
    m_rt->firstAttachDone = true;
    // A song read from a Tonaria file gets its score data and arranger on its first attachment.
    if ((GetLoadedFileType() == 4 || GetLoadedFileType() == 5) && m_masterPlugins) {
      // The score data is lent, not referenced: the song's plug-in list owns it.
      IUnknown* score = nullptr;
      m_masterPlugins->EnsureScoreData(&score);
      m_masterPlugins->EnsureLookAheadPlugin();
      ResetUndoHistory();
      m_songChanged = FALSE;
      m_modified = FALSE;
    }
  }
  RebuildOutputDeviceMap();
  RebuildInputDeviceMap();
  StartTransportThread();
  StartMidiInputThread();
  if (!CreateAudioClient()) {
    // Without audio the song still reaches its mixer, which keeps its channels and soft synths.
    ReleaseAudioClient(0);
    ConnectMixer();
  }
  if (first) {
    ISongApp* app = GetSongApp();
    BindImportedTrackPorts(app && !app->GetDefaultSoftSynths().empty());
  }
  engine->SetClientParameter(4, 1);
  PostToMainWindow(WM_DOC_NOTIFY, 4, 0);
  PostToMainWindow(WM_DOC_NOTIFY, 2, 0);
  SetLocatorRange(GetLocatorRange());
  ApplyClickState();
  PostToMainWindow(WM_DOC_NOTIFY, 1, 0);
  SetCurrentTrack(m_currentTrack);
  SetTranspose(GetSongTranspose());
  Locate(m_ts.savedPosition);
  PostToMainWindow(WM_DOC_NOTIFY, 0, 0);
  NotifyKind(this, MPNOTIFY_ENGINE);
}

BOOL CBrevanoDoc::BindImportedTrackPorts(bool softSynths) {
  // Song files (types 7 and 8) keep port numbers; every other file gives indexes.
  const int type = GetLoadedFileType();
  CMidiPortMap* map = GetOutputPortMap();
  if (type == 7 || type == 8 || !map) return TRUE;
  bool changed = false;
  {
    std::lock_guard<DocLock> g(Lock());
    POSITION p = Tracks().GetHeadPosition();
    if (p) SongList<CTrack>::GetNext(p);
    while (p) {
      CTrack* t = SongList<CTrack>::GetNext(p);
      if (t->m_data.type != TRACK_MIDI) continue;
      // A new song's track that has its port already keeps it.
      if (type == 0 && t->m_data.port) continue;
      WORD port = map->GetUsablePortKey(static_cast<int>(t->m_data.port), 1);
      if (!port && softSynths) {
        port = 1;
        while (map->Lookup(port)) ++port;
      }
      if (t->m_data.port != port) {
        t->m_data.port = port;
        changed = true;
      }
    }
  }
  if (changed) MarkSaved();
  return TRUE;
}

int CBrevanoDoc::SetDiskBufferSettings(const AudioBufferSettings* settings) {
  if (!settings || settings->chunk == 0 || settings->chunks == 0) return 0;
  m_ts.audioBuffers = *settings;
  if (AudioStreamClient* c = m_rt->audio) {
    int per = 0, ring = 0;
    GetRingGeometry(&per, &ring);
    c->SetRingGeometry(per, ring, settings->interpolation);
  }
  return 1;
}

int CBrevanoDoc::GetStatusMessage(int status, int* id) const {
  static const struct {
    unsigned status;
    int id;
  } kMessages[] = {
      {2, 0xF024},     {4, 3034},    {8, 0xF122},    {16, 4005},         {32, 4020},
      {64, 4020},      {128, 4013},  {256, 4014},    {512, 4015},        {1024, 0xF023},
      {2048, 4016},    {4096, 4017}, {8192, 4019},   {0x40000000u, 3039}, {0x80000000u, 3038},
  };
  for (const auto& m : kMessages)
    if (static_cast<unsigned>(status) == m.status) {
      if (id) *id = m.id;
      return 1;
    }
  return 0;
}
