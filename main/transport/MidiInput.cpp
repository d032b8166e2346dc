// The MIDI input thread of a document with an engine attached: every 10 ms it takes the
// engine's input queue, lets song position, start, continue, stop, machine control and time
// code drive the transport, filters the rest and echoes it (thru) to the current track's port
// and channel through the direct queue.
#include <algorithm>
#include <cstring>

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

struct InputEvent {
  BYTE status;
  SongEventData event;
  std::vector<BYTE> bytes;
};

class InputPass {
 public:
  explicit InputPass(CBrevanoDoc* doc) : m_doc(doc), m_rt(doc->Transport()) {}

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
      int i = 5;
      bool queued = false;
      while (i + 1 < n && d[i] != 0xF7) {
        const BYTE id = d[i];
        const int count = d[i + 1];
        if (i + 2 + count > n) break;
        if (id == 0x4F) {
          std::lock_guard<std::mutex> g(m_rt.armingLock);
          m_rt.armingQueue.emplace_back(d + i + 2, d + i + 2 + count);
          queued = true;
        }
        i += 2 + count;
      }
      if (queued) m_doc->PostToMainWindow(WM_DOC_DEFERRED, 6, 0);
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

  void Take(const MidiEventRecord& r) {
    // The remote control hears every record first; what it takes goes no further (there are no
    // MIDI plug-in passes here for the device remote to share it with).
    if (RemoteHost* remote = m_rt.remote; remote && remote->Command(4, sizeof r, &r) == 1) return;
    if (r.status == 0xF1) return;
    if (RealTime(r) || MachineControl(r) || TimeCode(r)) return;
    if (CBrevanoDoc::IsMessageFiltered(r.status, m_doc->Settings().filters.in)) return;
    // Every accepted input goes to the MIDI recorder while one records (the thru pass has no
    // plug-ins here, so what it passes on is the input itself).
    if (r.status == 0xF0 || r.status == 0xF7 || (r.status >= 0x80 && r.status < 0xF0)) m_doc->RecordInputEvent(&r);
    const DWORD kind = KindOfStatus(r.status);
    if (!kind) return;
    InputEvent e{r.status, {}, {}};
    e.event.kind = kind;
    if (kind == EVK_SYSEX) {
      if (r.data && r.length > 0) e.bytes.assign(r.data, r.data + r.length);
      e.event.size = static_cast<DWORD>(e.bytes.size());
    } else {
      e.event.channel = r.status & 0x0F;
      e.event.bytes[0] = r.data1;
      e.event.bytes[1] = r.data2;
    }
    m_thru.push_back(std::move(e));
  }

  // The thru pass and the echo of the accepted input.
  void Echo() {
    const auto& thru = m_doc->GetMidiThruSettings();
    if (thru.mode != 1) return;
    const int filter = m_doc->Settings().filters.thru;
    for (InputEvent& e : m_thru) {
      if (e.status >= 0x80 && e.status <= 0xEF && (e.status & 0x0F) == static_cast<BYTE>(thru.value) && thru.value < 16)
        continue;
      if (CBrevanoDoc::IsMessageFiltered(e.status, filter)) continue;
      e.event.data = e.bytes.empty() ? nullptr : e.bytes.data();
      m_doc->SendMidiEvent(0, &e.event, 1);
      if (AudioStreamClient* audio = m_rt.audio) {
        const TransportSettings& ts = m_doc->Settings();
        const int channel = ts.thruChannel < 16 ? static_cast<int>(ts.thruChannel) : -1;
        audio->FeedSongEvent(e.event, ts.thruPort, m_doc->GetCurrentTrack(), channel, 0, FEED_IMMEDIATE);
      }
    }
  }

 private:
  CBrevanoDoc* m_doc;
  DocTransport& m_rt;
  std::vector<InputEvent> m_thru;
};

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
  PositionRecord now{1, 0, 0};
  engine->GetPosition2(&now);
  InputPass pass(this);
  MidiEventRecord r{};
  while (SUCCEEDED(engine->GetNextInputEvent(&r))) {
    // System-exclusive bytes are read from after the 0xF0; the bridge keeps it in front.
    if (r.status == 0xF0 && r.data && r.length > 0 && r.data[0] == 0xF0) {
      ++r.data;
      --r.length;
    }
    pass.Take(r);
    engine->RemoveInputEvent();
    r = MidiEventRecord{};
  }
  pass.Echo();
  if (now.tick > *lastTick + 30 || now.tick < *lastTick) *lastTick = now.tick;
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
