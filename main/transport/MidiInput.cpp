// The MIDI input thread of a document with an engine attached: every 10 ms it takes the
// engine's input queue, lets song position, start, continue, stop, machine control and time
// code drive the transport, filters the rest and echoes it (thru) to the current track's port
// and channel through the direct queue.
#include <algorithm>
#include <cstring>

#include "main/host/EventConversion.h"
#include "main/host/PluginManager.h"
#include "main/host/PluginSlice.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "main/transport/RemoteControl.h"
#include "main/transport/SoftSynthFeed.h"
#include "main/transport/WorkerThread.h"
#include "platform/win32/Kernel.h"

using namespace zep::transport;

namespace zep::transport {

int SmpteToTime(BYTE hoursByte, BYTE minutesByte, BYTE secondsByte, BYTE framesByte, BYTE subframesByte,
                int64_t* out) {
  if (!out) return 0;
  const int rate = (hoursByte >> 5) & 3;
  const int64_t hours = hoursByte & 0x1F, minutes = minutesByte & 0x3F;
  const int64_t seconds = (secondsByte & 0x40) ? 0 : (secondsByte & 0x3F);
  const int64_t subframes = (framesByte & 0x20) ? 0 : (subframesByte & 0x1F);
  const int64_t frames = framesByte & 0x1F;
  *out = TimeCodeToTime(hours, minutes, seconds, frames, subframes, rate);
  return 1;
}

bool HasPluginInstances(CPluginManager* manager) {
  if (!manager) return false;
  CPluginList& instances = manager->Instances();
  std::lock_guard<std::recursive_mutex> g(instances.Section());
  return !instances.IsEmpty();
}

int RunPluginPass(CPluginManager* manager, CHostEventList* list, int64_t from, int64_t to, DWORD occasion,
                  DWORD value, int64_t lead) {
  if (!HasPluginInstances(manager) || !list) return 0;
  return RunManagerSlice(manager, list, from, to, MPTIME_TICKS, 1, occasion, value, lead);
}

}  // namespace zep::transport

namespace {

DWORD MidiInputThreadProc(LPVOID arg) {
  auto* doc = static_cast<CBrevanoDoc*>(arg);
  HANDLE quit = doc->Transport().inputQuit;
  int lastTick = 0;
  while (WaitForSingleObject(quit, 10) != WAIT_OBJECT_0) doc->PollMidiInput(&lastTick);
  return 0;
}

// The song event kind of an input status; 0 for what is not a channel message or system
// exclusive.
DWORD KindOfStatus(BYTE status) {
  const DWORD kind = StatusToEventKind(status);
  return kind == EVK_OTHER || kind == EVK_SYSEXCONT ? 0 : kind;
}

class InputPass {
 public:
  InputPass(CBrevanoDoc* doc, int now)
      : m_doc(doc), m_rt(doc->Transport()), m_now(now), m_thruMode(doc->GetMidiThruSettings().mode) {}

  // True when the record drove the transport (not passed on).
  bool RealTime(const MidiEventRecord& r) {
    const int sync = m_doc->Settings().sync.words[0];
    switch (r.status) {
      case 0xF2:
        m_rt.tb.locateTarget = ((((r.data2 << 7) & 0x3FFF) | (r.data1 & 0x7F)) * 240);
        m_doc->SetTransportEvent(EV_LOCATE);
        return true;
      case 0xFA:
        if (sync == 0) {
          m_rt.tb.locateTarget = 0;
          m_doc->SetTransportEvent(EV_LOCATE);
          m_doc->SetTransportEvent(EV_START);
        } else if (sync == 1) {
          m_doc->SetTransportEvent(EV_WAIT_TIMECODE);
        } else if (sync == 2) {
          m_rt.tb.startTarget = 0;
          m_doc->SetTransportEvent(EV_START_CLOCK);
        }
        return true;
      case 0xFB:
        if (sync == 0) {
          m_doc->SetTransportEvent(EV_START);
        } else if (sync == 1) {
          m_doc->SetTransportEvent(EV_WAIT_TIMECODE);
        } else if (sync == 2) {
          m_rt.tb.startTarget = r.position;
          m_doc->SetTransportEvent(EV_START_CLOCK);
        }
        return true;
      case 0xFC:
        m_doc->PostToMainWindow(WM_DOC_DEFERRED, 2, 0);
        return true;
      default: return false;
    }
  }

  bool MachineControl(const MidiEventRecord& r) {
    if (r.status != 0xF0 || r.length <= 4 || !r.data) return false;
    const BYTE* d = r.data;
    if (d[0] != 0x7F || d[2] != 0x06) return false;
    if (r.device != m_doc->Settings().sync.words[1]) return true;
    const int sync = m_doc->Settings().sync.words[0];
    const int n = r.length;
    if (n == 5 && d[4] == 0xF7) {
      const DWORD flags = m_doc->GetTransportFlags();
      switch (d[3]) {
        case 1: m_doc->PostToMainWindow(WM_DOC_DEFERRED, 2, 0); break;
        case 2:
        case 3:
          if (sync == 0) {
            m_doc->SetTransportEvent(EV_START);
          } else if (sync == 1) {
            m_doc->SetTransportEvent(EV_WAIT_TIMECODE);
          } else if (sync == 2) {
            const int pos = m_doc->GetSongPosition();
            m_rt.tb.locateTarget = pos;
            m_rt.tb.startTarget = pos;
            m_doc->SetTransportEvent(EV_LOCATE);
            m_doc->SetTransportEvent(EV_CONTINUE_CLOCK);
          }
          break;
        case 4:
          m_rt.tb.locateTarget = m_doc->GetSongEndTick();
          m_doc->SetTransportEvent(EV_LOCATE);
          break;
        case 5:
          m_rt.tb.locateTarget = 0;
          m_doc->SetTransportEvent(EV_LOCATE);
          break;
        case 6:
          if (!(flags & MPTRANSPORT_RECORD)) m_doc->PostToMainWindow(WM_DOC_DEFERRED, 2, flags | 2);
          break;
        case 7:
          if (flags & MPTRANSPORT_RECORD) m_doc->PostToMainWindow(WM_DOC_DEFERRED, 2, flags & ~DWORD(2));
          break;
        default: break;
      }
      return true;
    }
    if (d[3] == 0x40 && n >= 8) {
      // Items are read only as far as the message holds them.
      // Each record-ready item is one arming state, and the window applies one state a message.
      int i = 5;
      while (i + 1 < n && d[i] != 0xF7) {
        const BYTE id = d[i];
        const int count = d[i + 1];
        if (i + 2 + count > n) break;
        if (id == 0x4F) {
          {
            std::lock_guard<std::mutex> g(m_rt.armingLock);
            m_rt.armingQueue.emplace_back(d + i + 2, d + i + 2 + count);
          }
          m_doc->PostToMainWindow(WM_DOC_DEFERRED, 6, 0);
        }
        i += 2 + count;
      }
      return true;
    }
    if (d[3] == 0x44 && n == 12 && d[4] == 6 && d[5] == 1 && d[11] == 0xF7) {
      int64_t time = 0;
      if (SmpteToTime(d[6], d[7], d[8], d[9], d[10], &time)) {
        m_rt.tb.locateTarget = m_doc->TimeToTick(time);
        m_doc->SetTransportEvent(EV_LOCATE);
      }
    }
    return true;
  }

  bool TimeCode(const MidiEventRecord& r) {
    const int sync = m_doc->Settings().sync.words[0];
    if (r.status == 0x10 || r.status == 0x11) {
      if (sync != 1) return true;
      if (r.status == 0x11) {
        m_doc->SetTransportEvent(EV_TIMECODE_LOST);
        return true;
      }
      const uint32_t packed = static_cast<uint32_t>(r.length);
      int64_t time = 0;
      SmpteToTime(static_cast<BYTE>(packed >> 24), static_cast<BYTE>(packed >> 16), static_cast<BYTE>(packed >> 8),
                  static_cast<BYTE>(packed), 0, &time);
      m_rt.tb.startTarget = m_doc->TimeToTick(time);
      m_doc->SetTransportEvent(EV_START_TIMECODE);
      return true;
    }
    if (r.status != 0xF0 || r.length != 9 || !r.data) return false;
    const BYTE* d = r.data;
    if (d[0] != 0x7F || d[2] != 0x01 || d[3] != 0x01 || d[8] != 0xF7) return false;
    if (r.device != m_doc->Settings().sync.words[1] || sync != 1) return true;
    int64_t time = 0;
    SmpteToTime(d[4], d[5], d[6], d[7], 0, &time);
    if (m_doc->GetTransportFlags() & MPTRANSPORT_PLAY) m_doc->SetTransportEvent(EV_STOP);
    m_rt.tb.locateTarget = m_doc->TimeToTick(time);
    m_doc->SetTransportEvent(EV_LOCATE);
    return true;
  }

  // The lists the record went into: bit 0 the master plug-ins' input, bit 1 the thru list.
  DWORD Take(const MidiEventRecord& r) {
    // The remote control hears every record first; what it takes goes no further, except that
    // the surface's messages are the MIDI plug-ins' input as well.
    if (RemoteHost* remote = m_rt.remote; remote && remote->Command(4, sizeof r, &r) == 1)
      return remote->GetKind() == REMOTE_DEVICE ? Queue(m_rt.pluginInput.get(), r, 1) : 0;
    if (r.status == 0xF1) return 0;
    if (RealTime(r) || MachineControl(r) || TimeCode(r)) return 0;
    if (CBrevanoDoc::IsMessageFiltered(r.status, m_doc->Settings().filters.in)) return 0;
    const bool recordable = r.status == 0xF0 || r.status == 0xF7 || (r.status >= 0x80 && r.status < 0xF0);
    // With the program's own echo the recorder takes the thru list after the plug-ins; what
    // that list cannot carry (the pieces after a system-exclusive start) is recorded as it came.
    if (recordable && (m_thruMode != 1 || !KindOfStatus(r.status))) m_doc->RecordInputEvent(&r);
    return Queue(m_rt.pluginInput.get(), r, 1) | Queue(m_rt.thruList.get(), r, 2);
  }

 private:
  // The record as the event of its status at the pass's tick, from the song input port of its
  // device; the tag, 0 when it is not an event or cannot be stored.
  DWORD Queue(CHostEventList* list, const MidiEventRecord& r, DWORD tag) {
    const DWORD kind = KindOfStatus(r.status);
    if (!list || !kind) return 0;
    SongEventData d{};
    d.kind = kind;
    if (kind == EVK_SYSEX) {
      if (!r.data || r.length <= 0) return 0;
      d.data = const_cast<BYTE*>(r.data);
      d.size = static_cast<DWORD>(r.length);
    } else {
      d.channel = r.status & 0x0F;
      d.bytes[0] = r.data1;
      d.bytes[1] = r.data2;
    }
    HostEventEntry e;
    if (!e.SetFromSong(d, m_doc->GetInputPortOfDevice(static_cast<DWORD>(r.device)), nullptr,
                       static_cast<int>(d.channel), m_now))
      return 0;
    std::lock_guard<std::recursive_mutex> g(list->Lock());
    if (!list->Append(e)) {
      e.FreeData();
      return 0;
    }
    return tag;
  }

  CBrevanoDoc* m_doc;
  DocTransport& m_rt;
  int m_now;
  DWORD m_thruMode;
};

bool IsRemoved(const HostEventEntry& e) { return e.state == ENTRY_DELETED || (e.flags & ENTRY_REMOVED); }

// Removes and frees the entries `drop` chooses, in list order.
template <class Drop>
void DropEntries(CHostEventList& list, Drop drop) {
  for (POSITION p = list.GetHeadPosition(); p;) {
    const POSITION here = p;
    p = list.GetNextPosition(p);
    HostEventEntry* e = list.EntryAt(here);
    if (!e || !drop(*e)) continue;
    HostEventEntry gone;
    if (list.Remove(here, &gone)) gone.FreeData();
  }
}

// The master plug-ins see the thru list; in thru mode 1 the recorder takes it as they left it;
// then what is not echoed goes and the rest is addressed to the current track.
void ThruPass(CBrevanoDoc* doc, DocTransport& rt, int last, int now, int playTick, DWORD flags) {
  CHostEventList& thru = *rt.thruList;
  RunPluginPass(doc->GetMasterPluginManager(), &thru, last, now, flags | 0x20);
  const auto mode = doc->GetMidiThruSettings();
  const TransportSettings& ts = doc->Settings();
  const CBrevanoDoc::ThruTarget to = doc->GetThruTarget();
  std::lock_guard<std::recursive_mutex> g(thru.Lock());
  DropEntries(thru, IsRemoved);
  if (mode.mode == 1) doc->RecordThruList(playTick, &thru);
  DropEntries(thru, [&](HostEventEntry& e) {
    if (mode.mode == 0) return true;
    const BYTE status = static_cast<BYTE>(EventKindToStatus(e.event.kind) | (e.event.channel & 0x0F));
    if (status >= 0x80 && status <= 0xEF && mode.value < 16 && (status & 0x0F) == mode.value) return true;
    if (CBrevanoDoc::IsMessageFiltered(status, ts.filters.thru)) return true;
    e.event.port = to.port;
    if (to.channel < 16) e.event.channel = to.channel;
    return false;
  });
}

// The monitoring side: the first monitor list follows what sounds, the current track's input
// plug-ins and the master plug-ins that monitor see the thru list and the played stream, and
// the thru list moves on to wait for its tick.
void EchoPass(CBrevanoDoc* doc, DocTransport& rt, IEngineCore* engine, int last, int now, DWORD flags) {
  CHostEventList& shown = *rt.monitors[0];
  CHostEventList& played = *rt.monitors[1];
  CHostEventList& echoed = *rt.monitors[2];
  CHostEventList& out = *rt.thruOutput;
  CHostEventList& thru = *rt.thruList;
  {
    std::scoped_lock g(shown.Lock(), echoed.Lock(), played.Lock());
    shown.AdvanceHeldNotes(now - last);
    PositionRecord at{1, 0, 0};
    if (SUCCEEDED(engine->GetPosition1(&at))) {
      INT state = 0;
      if (SUCCEEDED(engine->GetTransportState(&state)) && (state & 0x7FFFFFFF) == 17)
        shown.TakeDueEvents(&played, at.tick);
      shown.AppendAll(&echoed);
    }
  }
  const POSITION current = doc->GetCurrentTrack();
  CPluginManager* trackPlugins = nullptr;
  if (current) {
    // The track is found in the list the user-interface thread edits: under the song's lock,
    // with no list lock held.
    std::lock_guard<DocLock> g(doc->Lock());
    trackPlugins = doc->GetTrackPluginManager(current);
  }
  if (doc->GetMidiThruSettings().mode == 1 && trackPlugins && HasPluginInstances(trackPlugins)) {
    CHostEventList own(doc, 1);
    own.SetOwnPortAndTrack(doc->GetThruTarget().port, current);
    {
      std::lock_guard<std::recursive_mutex> g(thru.Lock());
      own.MergeFrom(thru);
    }
    RunPluginPass(trackPlugins, &own, last, now, flags | 0x10);
    DropEntries(own, IsRemoved);
    std::lock_guard<std::recursive_mutex> g(out.Lock());
    out.MergeFrom(own);
  }
  CPluginManager* master = doc->GetMasterPluginManager();
  RunPluginPass(master, &thru, last, now, flags | 0x10);
  RunPluginPass(master, &shown, last, now, flags | 0x10);
  {
    std::scoped_lock g(out.Lock(), thru.Lock());
    DropEntries(thru, IsRemoved);
    out.MergeFrom(thru);
  }
  // What was sent directly since is the monitoring plug-ins' next look.
  std::lock_guard<std::recursive_mutex> g(shown.Lock());
  for (POSITION p = shown.GetHeadPosition(); p;) {
    const POSITION here = p;
    p = shown.GetNextPosition(p);
    HostEventEntry gone;
    if (shown.Remove(here, &gone)) gone.FreeData();
  }
  for (auto& [port, event] : doc->TakeCollectedEvents()) {
    HostEventEntry e;
    if (e.SetFromSong(event, port, nullptr, -1, now) && !shown.Append(e)) e.FreeData();
  }
}

// The echoes whose tick has come: out through the thru destination, to the soft synths, and
// into the monitor list of what was echoed.
void EchoDue(CBrevanoDoc* doc, DocTransport& rt, int now) {
  CHostEventList& out = *rt.thruOutput;
  CHostEventList& echoed = *rt.monitors[2];
  std::scoped_lock g(out.Lock(), echoed.Lock());
  const auto thru = doc->GetMidiThruSettings();
  const CBrevanoDoc::ThruTarget to = doc->GetThruTarget();
  const POSITION current = doc->GetCurrentTrack();
  for (POSITION p = out.GetHeadPosition(); p; p = out.GetHeadPosition()) {
    const HostEventEntry* head = out.EntryAt(p);
    if (!head || head->event.time > now) break;
    HostEventEntry e;
    out.Remove(p, &e);
    SongEventData d{};
    if (SUCCEEDED(e.ToSong(&d))) {
      if (thru.mode == 1) doc->SendMidiEvent(0, &d, 1);
      rt.WithAudio([&](AudioStreamClient& audio) {
        const int channel = to.channel < 16 ? static_cast<int>(to.channel) : -1;
        audio.FeedSongEvent(d, to.port, current, channel, 0, FEED_IMMEDIATE);
      });
      FreeSongEventData(&d);
    }
    if (!echoed.Append(e)) e.FreeData();
  }
}

}  // namespace

int CBrevanoDoc::StartMidiInputThread() {
  DocTransport& rt = *m_rt;
  if (rt.inputThread) return 1;
  rt.inputQuit = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  rt.inputThread = CreateThread(nullptr, 0, MidiInputThreadProc, this, 0, nullptr);
  return rt.inputThread != nullptr;
}

int CBrevanoDoc::StopMidiInputThread() {
  DocTransport& rt = *m_rt;
  if (!rt.inputThread) return 1;
  StopWorkerThread(&rt.inputThread, rt.inputQuit);
  CloseHandle(rt.inputQuit);
  rt.inputQuit = nullptr;
  return 1;
}

void CBrevanoDoc::PollMidiInput(int* lastTick) {
  IEngineCore* engine = m_rt->engine.load();
  if (!engine || !lastTick) return;
  PositionRecord now{1, 0, 0}, play{1, 0, 0};
  engine->GetPosition2(&now);
  engine->GetPosition0(&play);
  InputPass pass(this, now.tick);
  DWORD flags = 0;
  MidiEventRecord r{};
  while (SUCCEEDED(engine->GetNextInputEvent(&r))) {
    // System-exclusive bytes are read from after the 0xF0; the bridge keeps it in front.
    if (r.status == 0xF0 && r.data && r.length > 0 && r.data[0] == 0xF0) {
      ++r.data;
      --r.length;
    }
    flags |= pass.Take(r);
    engine->RemoveInputEvent();
    r = MidiEventRecord{};
  }
  const int last = *lastTick;
  if (flags & 3) {
    CHostEventList& input = *m_rt->pluginInput;
    RunPluginPass(GetMasterPluginManager(), &input, last, now.tick, 0x80000 | 0x40);
    {
      std::lock_guard<std::recursive_mutex> g(input.Lock());
      input.FreePluginEventList();
    }
    ThruPass(this, *m_rt, last, now.tick, play.tick, 0x80000);
    EchoPass(this, *m_rt, engine, last, now.tick, 0x80000);
    *lastTick = now.tick + 1;
  } else if (now.tick > last + 30) {
    EchoPass(this, *m_rt, engine, last, now.tick, 0x80000);
    *lastTick = now.tick + 1;
  } else if (now.tick < last) {
    *lastTick = now.tick;
  }
  EchoDue(this, *m_rt, now.tick);
  std::lock_guard<std::mutex> g(m_rt->direct.Lock());
  m_rt->direct.FlushTo(engine);
}

void CBrevanoDoc::ReleaseThruNotes(DWORD port, DWORD) {
  if (AudioStreamClient* audio = m_rt->audio) audio->FeedFlush(FEED_IMMEDIATE);
  IEngineCore* engine = m_rt->engine.load();
  DWORD device = 0;
  if (!GetOutputDeviceOfPort(static_cast<WORD>(port), &device)) return;  // the map stays
  std::map<int, int> notes;
  {
    std::lock_guard<std::mutex> g(m_rt->activeNotesLock);
    notes.swap(m_rt->activeNotes);
  }
  for (const auto& [key, count] : notes)
    for (int i = 0; i < count; ++i)
      QueueShortMessage(device, static_cast<BYTE>(0x90 | ((key >> 8) & 0x0F)), static_cast<BYTE>(key & 0x7F), 0);
  if (engine) {
    std::lock_guard<std::mutex> g(m_rt->direct.Lock());
    m_rt->direct.FlushTo(engine);
  }
}

void CBrevanoDoc::ApplyRemoteTrackArming() {
  std::vector<BYTE> bits;
  {
    std::lock_guard<std::mutex> g(m_rt->armingLock);
    if (m_rt->armingQueue.empty()) return;
    bits = std::move(m_rt->armingQueue.front());
    m_rt->armingQueue.pop_front();
  }
  BeginUndo("Record Ready");
  int i = 0;
  for (POSITION p = m_tracks.GetHeadPosition(); p; ++i) {
    POSITION here = p;
    CTrack* t = SongList<CTrack>::GetNext(p);
    if (i == 0) continue;  // the conductor track
    TrackData td = t->m_data;
    DWORD ready = 0;
    if (!bits.empty()) {
      const int byte = i <= 2 ? 0 : (i - 3) / 7 + 1;
      const int bit = i <= 2 ? i + 4 : (i - 3) % 7;
      ready = byte < static_cast<int>(bits.size()) && (bits[byte] >> bit) & 1;
    } else if (!td.record) {
      continue;
    }
    if ((td.record != 0) == (ready != 0)) continue;
    td.record = ready;
    SetTrackData(here, &td, TRUE);
  }
  EndUndo(TRUE);
}
