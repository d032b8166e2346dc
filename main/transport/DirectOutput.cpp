// Immediate output: song events to MIDI bytes on the direct queue, the output and thru
// filters, the active-thru-note map and the splitting of long system-exclusive messages.
#include <algorithm>

#include "main/song/PortMap.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "main/transport/SoftSynthFeed.h"

using zep::transport::DocTransport;

// Only queues the message; nothing reaches the device until the direct queue is flushed. The lock
// is taken here because Append takes none itself.
int CBrevanoDoc::QueueShortMessage(DWORD device, BYTE status, BYTE data1, BYTE data2) {
  MidiEventRecord r{};
  r.device = static_cast<INT>(device);
  r.status = status;
  r.data1 = data1;
  r.data2 = data2;
  std::lock_guard<std::mutex> g(m_rt->direct.Lock());
  m_rt->direct.Append(r);
  return 1;
}

int CBrevanoDoc::QueueLongMessage(DWORD device, BYTE status, int length, const BYTE* data) {
  if (length < 0 || (length > 0 && !data)) return 0;
  MidiEventRecord r{};
  r.device = static_cast<INT>(device);
  r.status = status;
  r.length = length;
  r.data = const_cast<BYTE*>(data);
  std::lock_guard<std::mutex> g(m_rt->direct.Lock());
  m_rt->direct.Append(r);  // the queue keeps its own copy of the bytes
  return 1;
}

// Cuts a message that does not fit the output buffer. With max 256 and length 600 the pieces are
// 255, 255 and 90 bytes; the first has status 0xF0, the others 0xF7, which marks a continuation.
void CBrevanoDoc::QueueSysExSplit(DWORD device, int length, const BYTE* data) {
  const int max = m_ts.sysEx.outBuffer;
  if (length < max) {
    QueueLongMessage(device, 0xF0, length, data);
    return;
  }
  // With max 1 the pieces would be empty and offset would stand still, so the loop below would not
  // end.
  if (max <= 1) return;
  int offset = 0;
  BYTE status = 0xF0;
  while (length - offset > max) {
    QueueLongMessage(device, status, max - 1, data + offset);
    offset += max - 1;
    status = 0xF7;
  }
  if (length > offset) QueueLongMessage(device, status, length - offset, data + offset);
}

// Counts note-ons per channel and note, so a note started twice stays in the map until its second
// release. A note-on with velocity 0 is a release too, and a release without an entry is ignored.
void CBrevanoDoc::TrackActiveNote(BYTE status, BYTE note, BYTE velocity) {
  // SendMidiEvent runs on the user-interface, transport and MIDI input threads.
  std::lock_guard<std::mutex> g(m_rt->activeNotesLock);
  const int key = ((status & 0x0F) << 8) | note;
  auto it = m_rt->activeNotes.find(key);
  if ((status & 0xF0) == 0x80 || velocity == 0) {
    if (it == m_rt->activeNotes.end()) return;
    if (--it->second <= 0) m_rt->activeNotes.erase(it);
    return;
  }
  ++m_rt->activeNotes[key];
}

// Turns one event into queued messages. Bit 0 of flags redirects it to the thru target, bit 1
// skips the filters. S_OK does not mean that something was queued: a null or filtered event gives
// it too.
HRESULT CBrevanoDoc::SendMidiEvent(WORD port, const SongEventData* event, DWORD flags) {
  if (!m_rt->engine.load()) return E_FAIL;
  if (!event) return S_OK;
  const bool thru = flags & 1, unfiltered = flags & 2;
  DWORD channel = event->channel & 0x0F;
  if (thru) {
    const ThruTarget to = GetThruTarget();
    port = static_cast<WORD>(to.port);
    // A thru channel of 16 or more leaves the event's own channel in place.
    if (to.channel < 16) channel = to.channel;
  }
  const int filter = thru ? m_ts.filters.thru : m_ts.filters.out;
  if (!thru && !unfiltered) CollectSentEvent(port, event);
  DWORD device = 0;
  if (!GetOutputDeviceOfPort(port, &device)) {
    // A plug-in instrument: the soft synths play what neither the thru pass nor an unfiltered
    // send brings.
    if (!thru && !unfiltered)
      m_rt->WithAudio([&](zep::transport::AudioStreamClient& audio) {
        audio.FeedSongEvent(*event, port, nullptr, static_cast<int>(channel), 0, zep::transport::FEED_HELD);
      });
    // This return comes ahead of the filter tests, so those apply to device ports only.
    return S_OK;
  }
  auto filtered = [&](int bit) { return !unfiltered && (filter & bit); };
  const BYTE ch = static_cast<BYTE>(channel);
  const BYTE* b = event->bytes;
  switch (event->kind) {
    case EVK_NRPN:
    case EVK_RPN: {
      if (filtered(FILTER_CONTROL)) break;
      const BYTE msb = event->kind == EVK_NRPN ? 99 : 101, lsb = event->kind == EVK_NRPN ? 98 : 100;
      // The number goes out before the data, since a receiver applies data entry to the parameter
      // last selected.
      QueueShortMessage(device, 0xB0 | ch, msb, b[0]);
      QueueShortMessage(device, 0xB0 | ch, lsb, b[1]);
      QueueShortMessage(device, 0xB0 | ch, 6, b[2]);
      QueueShortMessage(device, 0xB0 | ch, 38, b[3]);
      break;
    }
    case EVK_VOICE:
      // The bank select falls under the controller filter and the program change under its own, so
      // one can pass without the other. The bank comes first, as it waits for the next program
      // change.
      if (!filtered(FILTER_CONTROL)) {
        QueueShortMessage(device, 0xB0 | ch, 0, b[0]);
        QueueShortMessage(device, 0xB0 | ch, 32, b[1]);
      }
      if (!filtered(FILTER_PROGRAM)) QueueShortMessage(device, 0xC0 | ch, b[2], 0);
      break;
    case EVK_NOTEOFF:
    case EVK_NOTE: {
      const BYTE status = (event->kind == EVK_NOTE ? 0x90 : 0x80) | ch;
      // Unfiltered notes bypass the active-note count, and notes held back by the filter are
      // neither queued nor counted.
      if (unfiltered) {
        QueueShortMessage(device, status, b[0], b[1]);
      } else if (!(filter & FILTER_NOTE)) {
        QueueShortMessage(device, status, b[0], b[1]);
        TrackActiveNote(status, b[0], b[1]);
      }
      break;
    }
    case EVK_POLYAT:
      // Key pressure has its own bit, as every other filter test of the program reads it.
      if (!filtered(FILTER_KEY_PRESSURE)) QueueShortMessage(device, 0xA0 | ch, b[0], b[1]);
      break;
    case EVK_CONTROL:
      if (!filtered(FILTER_CONTROL)) QueueShortMessage(device, 0xB0 | ch, b[0], b[1]);
      break;
    case EVK_PROGRAM:
      if (!filtered(FILTER_PROGRAM)) QueueShortMessage(device, 0xC0 | ch, b[0], 0);
      break;
    case EVK_CHANAT:
      if (!filtered(FILTER_CHANNEL_PRESSURE)) QueueShortMessage(device, 0xD0 | ch, b[0], 0);
      break;
    case EVK_PITCHBEND:
      if (!filtered(FILTER_PITCH_BEND)) QueueShortMessage(device, 0xE0 | ch, b[0], b[1]);
      break;
    case EVK_SYSEX:
      if (!filtered(FILTER_SYSEX) && event->data)
        QueueSysExSplit(device, static_cast<int>(event->size), event->data);
      break;
    default:
      break;
  }
  return S_OK;
}
