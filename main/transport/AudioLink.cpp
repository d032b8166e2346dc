// The song document's audio: the audio stream client's life cycle and settings, the audio
// mixer link (the hosted mixer plug-in, else the program's stand-in mixer), mix capture, the
// audition forwarders and the plug-in audio input.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/MPGuids.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/host/StandInMixer.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/song/TaskMemory.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "platform/win32/Kernel.h"

using namespace zep::transport;

namespace {

void NotifyValue(CBrevanoDoc* doc, const GUID& kind, DWORD value) {
  tagMPNOTIFY n;
  InitNotifyRecord(&n);
  n.kind = kind;
  n.value = value;
  doc->Notify(&n, FALSE);
}

// A null object, or one without the interface, gives null, which the callers hand on as no plug-in
// input. The result is borrowed, so a caller must not release it.
IMPAudioClient* PluginInput(IUnknown* u) {
  if (!u) return nullptr;
  void* p = nullptr;
  if (FAILED(u->QueryInterface(IID_IMPAudioClient, &p)) || !p) return nullptr;
  // The plug-in entry keeps the object alive; the client holds no count of its own.
  static_cast<IMPAudioClient*>(p)->Release();
  return static_cast<IMPAudioClient*>(p);
}

// A run schedules its audio blocks into the song's client and feeds the soft synths through it,
// on the transport thread, at the song's sample rate: it ends before the client goes or comes,
// as the audio set-up changes the device and the rate with it. A start asked for meanwhile (a
// remote start from MIDI input, a Play) is refused, so the run cannot come back while the change
// waits for it to end.
class ClientChange {
 public:
  // The mutex is taken before the flags are read, so no start that respects it can slip in between
  // the test and the wait. It is not recursive: two ClientChange objects must not be alive at once
  // on one thread.
  explicit ClientChange(CBrevanoDoc* doc) : m_hold(doc->Transport().clientChange) {
    if (doc->GetTransportFlags() & (MPTRANSPORT_PLAY | MPTRANSPORT_RECORD)) doc->StopAndWait();
  }

 private:
  std::lock_guard<std::mutex> m_hold;
};

// The client (or none) given to the other threads, which use it through DocTransport::WithAudio
// and so never meet one being let go.
void PublishClient(DocTransport& rt, AudioStreamClient* client) {
  std::lock_guard<std::recursive_mutex> g(rt.AudioLock());
  rt.audio = client;
}

}  // namespace

// ---- Audio stream client ----

BOOL CBrevanoDoc::GetAudioClientInfo(DWORD out[3]) const {
  const AudioStreamClient* c = m_rt->audio;
  if (!c) return FALSE;
  INT input = 0, output = 0;
  c->GetLatency(&input, &output);
  // A negative latency is raised to 0 first, as the cast would turn -1 into 4294967295.
  out[0] = static_cast<DWORD>(std::max<INT>(input, 0));
  out[1] = static_cast<DWORD>(std::max<INT>(output, 0));
  out[2] = c->GetFramesPerBuffer();
  return TRUE;
}

// Builds the client in stages: publish, attach, open the device, set the ring, link the mixer,
// then start or stop the device according to the audio flags. An existing client counts as
// success. A failure after publishing leaves the client in place, and EnableAudioClient then
// releases it.
int CBrevanoDoc::CreateAudioClient() {
  if (m_rt->audio) return 1;
  const ClientChange change(this);
  auto* c = new (std::nothrow) AudioStreamClient(this, GetSampleRate(), 64);
  if (!c) return 0;
  // The client is published before it is set up because later steps, such as SendMixerHostInfo,
  // find it through m_rt->audio.
  PublishClient(*m_rt, c);
  ApplyClickState();
  if (!c->Attach(m_rt->engine.load()) || !c->OpenDevice()) return 0;
  m_ts.framesPerBuffer = static_cast<int>(c->GetFramesPerBuffer());
  int per = 0, ring = 0;
  GetRingGeometry(&per, &ring);
  c->SetRingGeometry(per, ring, m_ts.audioBuffers.interpolation);
  // The device is open by now, so the mixer is told the client's own buffer size. A failed link
  // does not stop the set-up; it only becomes the return value.
  const int result = ConnectMixer();
  c->SetMixer(m_rt->mixer, static_cast<UINT>(m_rt->mixerChannels.size()));
  c->SetAudioClient(PluginInput(m_audioClient));
  // The device runs only with bit 1 set and bit 2 clear: flags of 1 start it, while 0, 2 and 3
  // leave it stopped.
  if ((m_ts.audioFlags & 1) && !(m_ts.audioFlags & 2)) {
    c->StopDevice();
    if (!ConfigureAudioClient()) return 0;
  } else {
    c->StopDevice();
    c->DeviceQuery(5, nullptr, nullptr);
  }
  return result;
}

// Opens the device and repeats the settings that depend on it, then starts it. SetAudioFlags uses
// it to switch audio on with the client that is already there. Without a linked mixer
// SendMixerHostInfo fails, and so does this.
int CBrevanoDoc::ConfigureAudioClient() {
  AudioStreamClient* c = m_rt->audio;
  if (!c || !c->OpenDevice()) return 0;
  m_ts.framesPerBuffer = static_cast<int>(c->GetFramesPerBuffer());
  int per = 0, ring = 0;
  GetRingGeometry(&per, &ring);
  c->SetRingGeometry(per, ring, m_ts.audioBuffers.interpolation);
  if (!SendMixerHostInfo() || !ReadMixerChannels()) return 0;
  c->SetMixer(m_rt->mixer, static_cast<UINT>(m_rt->mixerChannels.size()));
  c->SetAudioClient(PluginInput(m_audioClient));
  // Starting comes last, so that the first buffer already finds the ring, the mixer and the
  // plug-in input in place.
  return c->StartDevice() ? 1 : 0;
}

// Succeeds when there is no client, so it can be called to clean up after a failed or partial
// creation.
int CBrevanoDoc::ReleaseAudioClient(int sendStop) {
  AudioStreamClient* c = m_rt->audio;
  if (!c) return 1;
  const ClientChange change(this);
  c->StopDevice();
  if (sendStop) c->DeviceQuery(5, nullptr, nullptr);
  c->Detach();
  // The other threads lose the pointer before the object is deleted; with the two steps swapped,
  // one of them could still pick up a deleted client.
  PublishClient(*m_rt, nullptr);
  delete c;
  return 1;
}

int CBrevanoDoc::EnableAudioClient(int enable) {
  if (!enable) return ReleaseAudioClient(0);
  if (CreateAudioClient()) return 1;
  // The ClientChange inside CreateAudioClient ended when that call returned, so the release can
  // take the same mutex.
  ReleaseAudioClient(0);
  return 0;
}

// The new flags are stored only after the change has worked, so a failed configuration leaves the
// old value, and the same request can be made again without being taken for unchanged.
int CBrevanoDoc::SetAudioFlags(int flags) {
  if (flags == m_ts.audioFlags) return 1;
  AudioStreamClient* c = m_rt->audio;
  if (!c) {
    if (flags & 1) return 0;  // audio cannot be switched on without a client
    m_ts.audioFlags = flags;
    return 1;
  }
  if ((flags & 1) && !(flags & 2)) {
    if (!ConfigureAudioClient()) return 0;
  } else {
    c->StopDevice();
    c->DeviceQuery(5, nullptr, nullptr);
  }
  m_ts.audioFlags = flags;
  return 1;
}

int CBrevanoDoc::GetAudioLatency(int* out) const {
  AudioStreamClient* c = m_rt->audio;
  if (!c || !out) return 0;
  c->GetLatency(&out[0], &out[1]);
  out[2] = static_cast<int>(c->GetFramesPerBuffer());
  return 1;
}

int CBrevanoDoc::GetAudioLoad() const { return m_rt->audio ? m_rt->audio->GetLoad() : 0; }

IUnknown* CBrevanoDoc::GetAudioStreamClient() const { return m_rt->audio; }

HRESULT CBrevanoDoc::SetAudioClient(IUnknown* client) {
  // The plug-in input is remembered even when there is no stream client; CreateAudioClient and
  // ConfigureAudioClient hand it over later.
  m_audioClient = client;
  if (m_rt && m_rt->audio) m_rt->audio->SetAudioClient(PluginInput(client));
  return S_OK;
}

HRESULT CBrevanoDoc::SetAudioClientMode(int mode) {
  AudioStreamClient* c = m_rt ? m_rt->audio : nullptr;
  return c && c->SetAudioClientMode(mode) ? S_OK : E_FAIL;
}

// ---- Audition ----

int CBrevanoDoc::IsAuditionPlaying() const { return m_rt->audio && (m_rt->audio->GetState() & ACS_AUDITION) ? 1 : 0; }
// Without a stream client the audition calls do nothing and return 0.
int CBrevanoDoc::CreateAuditionPlayer() { return m_rt->audio ? m_rt->audio->CreateStreamer() : 0; }
int CBrevanoDoc::AuditionAddStream(DWORD id, const char* path, int64_t start, int64_t fileStart, int64_t fileEnd,
                                   int64_t tail) {
  return m_rt->audio && path ? m_rt->audio->StreamerAddStream(id, path, start, fileStart, fileEnd, tail) : 0;
}
int CBrevanoDoc::AuditionAddControlPoint(DWORD id, int64_t time, BYTE controller, BYTE value) {
  return m_rt->audio ? m_rt->audio->StreamerAddControlPoint(id, time, controller, value) : 0;
}
int CBrevanoDoc::RunAuditionPlayer(int run) { return m_rt->audio ? m_rt->audio->StreamerRun(run) : 0; }

// ---- Mix capture ----

HRESULT CBrevanoDoc::StartMixCapture(const char* path) {
  AudioStreamClient* c = m_rt->audio;
  if (!c) return E_FAIL;
  if (!(m_ts.audioFlags & 1)) {
    PostToMainWindow(WM_DOC_COMMAND, 4017, 0);
    return E_FAIL;
  }
  int id = 0;
  // GetStatusMessage returning true means the status has a message to show, which is treated as a
  // failed start. The channels and listeners are then left alone.
  if (GetStatusMessage(static_cast<int>(c->StartMixCapture(path ? path : "")), &id)) {
    PostToMainWindow(WM_DOC_COMMAND, static_cast<WPARAM>(id), 0);
    return E_FAIL;
  }
  // Channels are changed only once the capture runs, so an early return has nothing to restore.
  SetMixCaptureChannels(FALSE);
  NotifyValue(this, MPNOTIFY_MIXDOWN, 1);
  return S_OK;
}

HRESULT CBrevanoDoc::StopMixCapture() {
  AudioStreamClient* c = m_rt->audio;
  if (!c) return E_FAIL;
  int id = 0;
  // The bit of value 2 is removed before the lookup, so a status of exactly 2 is looked up as 0. A
  // message does not cut the stop short: the channels are still restored and the listeners told.
  if (GetStatusMessage(static_cast<int>(c->StopMixCapture() & ~2u), &id))
    PostToMainWindow(WM_DOC_COMMAND, static_cast<WPARAM>(id), 0);
  SetMixCaptureChannels(TRUE);
  NotifyValue(this, MPNOTIFY_MIXDOWN, 0);
  return S_OK;
}

// ---- The audio mixer link ----

IMPMixerClient* CBrevanoDoc::GetMixerClient() const { return m_rt->mixer; }

// The latencies are keyed by channel index, so they mean nothing without the channel records and
// are emptied with them.
void CBrevanoDoc::ClearMixerData() {
  m_rt->mixerChannels.clear();
  m_rt->mixerLatency.clear();
}

namespace {

// Registry indexes of the mixer plug-ins to try: the one named first, then every other audio
// mixer in registry order.
std::vector<DWORD> MixerCandidates(CPluginEnumrater* registry, const std::string& name) {
  std::vector<DWORD> named, others;
  if (!registry) return named;
  std::lock_guard<std::recursive_mutex> g(registry->Section());
  for (POSITION p = registry->GetHeadPosition(); p;) {
    const CPluginTable* entry = registry->GetNext(p);
    if (!entry) continue;
    // The named plug-in is taken on its name alone, without the mixer flag. The else keeps it out
    // of the second list, so it is not tried twice.
    if (!name.empty() && entry->GetName() == name.c_str()) named.push_back(entry->m_info.listIndex);
    else if (entry->m_info.nativeType & PLUGIN_NATIVE_MIXER) others.push_back(entry->m_info.listIndex);
  }
  named.insert(named.end(), others.begin(), others.end());
  return named;
}

}  // namespace

BOOL CBrevanoDoc::FindMixer() {
  if (m_masterPlugins) {
    if (IMPMixerClient* hosted = m_masterPlugins->GetMixerClient()) {
      m_rt->mixer = hosted;
      return TRUE;
    }
    ISongApp* app = GetSongApp();
    for (DWORD index : MixerCandidates(GetPluginRegistry(), app ? app->GetDefaultAudioMixer() : std::string())) {
      const POSITION opened = m_masterPlugins->OpenPlugin(index, FALSE);
      if (!opened) continue;
      // OpenPlugin only tells that something was opened; whether it is a mixer shows when the
      // master list is asked again.
      if (IMPMixerClient* client = m_masterPlugins->GetMixerClient()) {
        m_rt->mixer = client;
        return TRUE;
      }
      // Opened, but no mixer: it does not stay.
      m_masterPlugins->ClosePlugin(opened);
    }
  }
  // No mixer plug-in: the program's own stand-in mixes.
  if (!m_rt->standInMixer) {
    m_rt->standInMixer = new zep::host::StandInMixer;
    m_rt->standInMixer->AddRef();
  }
  m_rt->mixer = m_rt->standInMixer;
  return TRUE;
}

BOOL CBrevanoDoc::SendMixerHostInfo() {
  IMPMixerClient* m = m_rt->mixer;
  if (!m) return FALSE;
  // The client knows the device's real buffer size; without a client the last size stored in the
  // settings is sent.
  const DWORD buffer = m_rt->audio ? m_rt->audio->GetFramesPerBuffer() : static_cast<DWORD>(m_ts.framesPerBuffer);
  MixerAudioFormat info{};
  info.flags = 31;
  info.sampleRate = GetSampleRate();
  info.bufferFrames = buffer;
  info.inputPorts = static_cast<DWORD>(m_audioB ? m_audioB->GetCount() : 0);
  info.outputPorts = static_cast<DWORD>(m_audioA ? m_audioA->GetCount() : 0);
  info.word10 = 2;
  return SUCCEEDED(m->SetHostInfo(&info));
}

// Rebuilds the cached channel records and latencies from the mixer. The cache is emptied first and
// the records are moved in only when every channel could be read, so after a failure mixerChannels
// is empty rather than half filled.
BOOL CBrevanoDoc::ReadMixerChannels() {
  ClearMixerData();
  IMPMixerClient* m = m_rt->mixer;
  if (!m) return FALSE;
  MixerBusSummary bus{};
  MixerChannelSummary summary{};
  if (FAILED(m->GetBusSummary(&bus))) return FALSE;
  // The block in each summary belongs to the caller and is not needed here, so it is freed at
  // once.
  CoTaskMemFree(bus.block);
  if (FAILED(m->GetChannelSummary(&summary))) return FALSE;
  CoTaskMemFree(summary.block);
  std::vector<MixerChannelRecord> records(summary.count);
  void* data = nullptr;
  IMPMixerData* mixerData = nullptr;
  // This interface is optional: a mixer without it still gives its channels, only with no
  // latencies.
  if (SUCCEEDED(m->QueryInterface(IID_IMPMixerData, &data)) && data) mixerData = static_cast<IMPMixerData*>(data);
  BOOL ok = TRUE;
  for (DWORD i = 0; i < summary.count; ++i) {
    if (FAILED(m->GetChannel(static_cast<int>(i), &records[i]))) {
      // Leaves the loop instead of returning, so that mixerData is still released below.
      ok = FALSE;
      break;
    }
    DWORD latency = 0;
    // Only latencies other than zero are stored, so a channel missing from the map has none.
    if (mixerData && SUCCEEDED(mixerData->GetMixerData(&MIXERDATA_LATENCY, i, 0, 4, &latency)) && latency)
      m_rt->mixerLatency[i] = latency;
  }
  if (mixerData) mixerData->Release();
  if (!ok) return FALSE;
  m_rt->mixerChannels = std::move(records);
  // The application's latency adjustment, or the song's own when no profile is kept.
  AppTransportProfile profile;
  ISongApp* app = GetSongApp();
  if (app && app->GetTransportProfile(&profile)) m_ts.latencyAdjust = profile.latencyAdjust;
  return TRUE;
}

// With a mixer already linked, only the port maps, host info and channels are brought up to date
// and the listeners told. Otherwise a mixer is found and given the host info before Start, and its
// channels are read after it. The outcome of the soft synth defaults does not decide the result.
BOOL CBrevanoDoc::ConnectMixer() {
  if (m_rt->mixer) {
    UpdateAudioPortMaps();
    if (!SendMixerHostInfo() || !ReadMixerChannels()) return FALSE;
    NotifyValue(this, MPNOTIFY_AUDIOPORTS, 0);
    return TRUE;
  }
  if (!FindMixer() || !SendMixerHostInfo() || FAILED(m_rt->mixer->Start())) return FALSE;
  if (!ReadMixerChannels() || !LinkStereoForImportedSong()) return FALSE;
  ApplyDefaultSoftSynths();
  return TRUE;
}

BOOL CBrevanoDoc::GetMixerChannel(int portType, unsigned channel, MixerChannelRecord* out) const {
  // Port type 1 is the only one with mixer channels. The record comes from the cache, so it is as
  // fresh as the last read or refresh.
  if (portType != 1 || channel >= m_rt->mixerChannels.size() || !out) return FALSE;
  *out = m_rt->mixerChannels[channel];
  return TRUE;
}

// For a capture, channels whose words[2] is 1 in the mixer are set to 0. The cached records are
// not updated for it, and that is how the restore knows the value to write back. The first refused
// channel ends the loop, with the earlier ones already changed.
BOOL CBrevanoDoc::SetMixCaptureChannels(BOOL restore) {
  IMPMixerClient* m = m_rt->mixer;
  if (!m || m_rt->mixerChannels.empty()) return FALSE;
  for (size_t i = 0; i < m_rt->mixerChannels.size(); ++i) {
    const int index = static_cast<int>(i);
    if (restore) {
      const DWORD r[2] = {m_rt->mixerChannels[i].words[2], 0};
      if (FAILED(m->SetChannel(index, MIXER_SET_WORD2, r))) return FALSE;
      continue;
    }
    MixerChannelRecord now{};
    // The mixer is asked for its present record, as the cache must keep the value from before the
    // capture.
    if (FAILED(m->GetChannel(index, &now))) return FALSE;
    const DWORD r[2] = {0, 0};
    if (now.words[2] == 1 && FAILED(m->SetChannel(index, MIXER_SET_WORD2, r))) return FALSE;
  }
  return TRUE;
}

namespace {

// Lies on the stack of JoinStereoChannel and is shared with the thread, so that function may read
// joined or return only after the thread has ended.
struct StereoJob {
  UINT channel;
  IMPMixerClient* mixer;
  bool joined;
};

// The mixer is asked on a thread of its own, as it may call the host back while the caller
// holds the song's lock.
DWORD MixerStereoThreadProc(LPVOID arg) {
  auto* job = static_cast<StereoJob*>(arg);
  MixerChannelRecord r{};
  // A channel already joined leaves joined false, so the callers skip a needless reread of the
  // channels.
  if (FAILED(job->mixer->GetChannel(static_cast<int>(job->channel), &r)) || r.words[3] == 1) return 0;
  const DWORD join[2] = {1, 4};
  // Clearing the lowest bit gives the first channel of the pair: channels 4 and 5 both ask for 4.
  job->joined = SUCCEEDED(job->mixer->SetChannel(static_cast<int>(job->channel & ~1u), MIXER_SET_JOIN, join));
  return 0;
}

// Joins the channel of a stereo wave's audio track to its pair; true when the mixer did.
bool JoinStereoChannel(CBrevanoDoc* doc, IMPMixerClient* mixer, POSITION track, const EventFields* event) {
  const WCHAR* wide = AudioPath(event);
  if (!wide || !*wide) return false;
  WaveFileReader probe;
  WaveFormat format{};
  // The file is opened only to learn its channel count; a mono or unreadable file needs no join.
  if (FAILED(probe.Open(WideToAnsi(wide).c_str(), &format)) || format.channels != 2) return false;
  TrackData t;
  if (!doc->GetTrackData(track, &t) || t.type != TRACK_AUDIO || t.port != 1) return false;
  StereoJob job{t.channel, mixer, false};
  HANDLE thread = CreateThread(nullptr, 0, MixerStereoThreadProc, &job, 0, nullptr);
  if (!thread) return false;
  DWORD code = STILL_ACTIVE;
  do {
    WaitForSingleObject(thread, 100);
    // The thread returns 0 on both of its paths, so its exit code cannot be mistaken for
    // STILL_ACTIVE.
    if (!GetExitCodeThread(thread, &code)) break;
  } while (code == STILL_ACTIVE);
  CloseHandle(thread);
  return job.joined;
}

}  // namespace

void CBrevanoDoc::OnAudioEventAdded(POSITION track, const EventFields* event) {
  IMPMixerClient* m = m_rt->mixer;
  if (!track || !event || !m || event->kind != EVK_AUDIO) return;
  // A join changes the mixer's records, so the cache is read again, but only when one took place.
  if (JoinStereoChannel(this, m, track, event)) ReadMixerChannels();
}

void CBrevanoDoc::OnAudioBlockAdded(POSITION track, const CBlock* block) {
  IMPMixerClient* m = m_rt->mixer;
  if (!track || !block || !m) return;
  const EventFields* audio = nullptr;
  const SongList<CSongEvent>* events = block->PlayedEvents();
  for (POSITION p = events ? events->GetHeadPosition() : nullptr; p;) {
    const EventFields& d = SongList<CSongEvent>::GetNext(p)->m_data;
    // Only an audio event at the block's start is considered, the same rule FindWaveEvent follows.
    if (d.time > 0) break;
    if (d.kind == EVK_AUDIO) {
      audio = &d;
      break;
    }
  }
  if (audio && JoinStereoChannel(this, m, track, audio)) ReadMixerChannels();
}

// Applies to loaded file types 4 and 5; for the rest it reports success without touching the
// mixer. Channels whose words[3] is already 1 are left out, and the cache is read again after the
// joins.
BOOL CBrevanoDoc::LinkStereoForImportedSong() {
  if (GetLoadedFileType() != 4 && GetLoadedFileType() != 5) return TRUE;
  IMPMixerClient* m = m_rt->mixer;
  if (!m) return FALSE;
  const DWORD join[2] = {1, 1};
  for (size_t i = 0; i < m_rt->mixerChannels.size(); ++i)
    if (m_rt->mixerChannels[i].words[3] != 1 && FAILED(m->SetChannel(static_cast<int>(i), MIXER_SET_JOIN, join)))
      return FALSE;
  ReadMixerChannels();
  return TRUE;
}

// ---- Choosing the mixer and following its changes ----

namespace {
constexpr UINT kTrackPaneMessage = 0x0400 + 109, kMixerLayoutMessage = 0x0400 + 107,
               kMixerChannelMessage = 0x0400 + 108;
}  // namespace

// Swaps the hosted mixer plug-in for the named one. The old one is closed before the new one is
// opened, so a FALSE after that point means that the old mixer is no longer linked.
BOOL CBrevanoDoc::SelectMixer(const char* name) {
  CPluginEnumrater* registry = GetPluginRegistry();
  if (!name || !*name || !m_masterPlugins || !registry) return FALSE;
  CPluginList& hosted = m_masterPlugins->Instances();
  POSITION current = nullptr;
  {
    // The section is held just for the lookup and is released before any plug-in is closed or
    // opened.
    std::lock_guard<std::recursive_mutex> g(hosted.Section());
    current = hosted.FindByNativeType(PLUGIN_NATIVE_MIXER);
    // The mixer chosen again: nothing changes and nobody hears of it.
    if (current && hosted.GetAt(current)->GetName() == name) return TRUE;
  }
  if (current) {
    NotifyValue(this, MPNOTIFY_MIXER, 0);
    // The stream client and the document let go of the mixer before the plug-in is closed, so
    // neither keeps a pointer to it.
    if (AudioStreamClient* c = m_rt->audio) c->SetMixer(nullptr, 0);
    m_rt->mixer = nullptr;
    ClearMixerData();
    if (!m_masterPlugins->ClosePlugin(current)) return FALSE;
  }
  DWORD index = 0;
  bool found = false;
  {
    std::lock_guard<std::recursive_mutex> g(registry->Section());
    for (POSITION p = registry->GetHeadPosition(); p && !found;) {
      CPluginTable* entry = registry->GetNext(p);
      if (entry && entry->GetName() == name) {
        index = entry->m_info.listIndex;
        found = true;
      }
    }
  }
  if (!found || !m_masterPlugins->OpenPlugin(index, FALSE)) return FALSE;
  IMPMixerClient* client = m_masterPlugins->GetMixerClient();
  if (!client) return FALSE;
  m_rt->mixer = client;
  if (!SendMixerHostInfo() || FAILED(client->Start()) || !ReadMixerChannels()) return FALSE;
  // The stream client gets the mixer only after it has started and its channel count is known.
  if (AudioStreamClient* c = m_rt->audio) c->SetMixer(client, static_cast<UINT>(m_rt->mixerChannels.size()));
  PostToMainWindow(kTrackPaneMessage, 0, 0);
  NotifyValue(this, MPNOTIFY_MIXER, 1);
  return TRUE;
}

// A value of 1 rereads all channels, as their number may differ, and 2 refreshes one channel, or
// all for -1. Other values are ignored, and the mixer gets S_OK in each case.
HRESULT CBrevanoDoc::OnMixerChanged(int what, int channel) {
  if (what == 1) {
    ReadMixerChannels();
    if (AudioStreamClient* c = m_rt->audio) c->SetChannelCount(static_cast<UINT>(m_rt->mixerChannels.size()));
    PostToMainWindow(kMixerLayoutMessage, static_cast<WPARAM>(-1), 0);
  } else if (what == 2) {
    RefreshMixerChannel(channel);
  }
  return S_OK;
}

HRESULT CBrevanoDoc::RefreshMixerChannel(int channel) {
  IMPMixerClient* m = m_rt->mixer;
  std::vector<MixerChannelRecord>& records = m_rt->mixerChannels;
  if (!m || records.empty()) return E_FAIL;
  if (channel == -1) {
    for (size_t i = 0; i < records.size(); ++i)
      if (FAILED(m->GetChannel(static_cast<int>(i), &records[i]))) return E_FAIL;
  } else {
    if (channel < 0 || static_cast<size_t>(channel) >= records.size()) return E_FAIL;
    // Read into a local first, so that a failed call leaves the cached record as it was.
    MixerChannelRecord r{};
    if (FAILED(m->GetChannel(channel, &r))) return E_FAIL;
    records[static_cast<size_t>(channel)] = r;
  }
  PostToMainWindow(kMixerChannelMessage, 1, static_cast<LPARAM>(channel));
  return S_OK;
}

BOOL CBrevanoDoc::ApplyDefaultSoftSynths() {
  if (GetLoadedFileType() == 7 || GetLoadedFileType() == 8) return TRUE;
  ISongApp* app = GetSongApp();
  static const char kSection[] = "MIDI Setup\\Default SoftSynth";
  // A run that ended inside the mixer's calls left the value set: this time it is only reset.
  if (app && app->GetProfileValue(kSection, "Invalid", 0) != 0) {
    app->WriteProfileValue(kSection, "Invalid", 0);
    return FALSE;
  }
  // The mark is set before the mixer is called and taken back after it. If the program dies in
  // between, the next call finds 1, resets it and skips the defaults, and the call after that
  // tries them again.
  if (app) app->WriteProfileValue(kSection, "Invalid", 1);
  IMPMixerClient* m = m_rt->mixer;
  void* raw = nullptr;
  if (!m || FAILED(m->QueryInterface(IID_IMPMixerData, &raw)) || !raw) return FALSE;
  auto* data = static_cast<IMPMixerData*>(raw);
  for (DWORD id : app ? app->GetDefaultSoftSynths() : std::vector<DWORD>{}) {
    DWORD record[2] = {0, id};
    data->SetMixerData(&MIXERDATA_SOFTSYNTH, 0, 0, sizeof record, record);
  }
  data->Release();
  if (app) app->WriteProfileValue(kSection, "Invalid", 0);
  return TRUE;
}
