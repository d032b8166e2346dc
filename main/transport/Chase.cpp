// Event chase on locate: the controllers, pressures, bends, programs and system-exclusive
// messages of the MIDI tracks before the new position are sent at once, only the last value of
// each controller per port and channel.
#include <algorithm>
#include <map>

#include "main/song/PortMap.h"
#include "main/transport/DocTransport.h"

using namespace zep::transport;

namespace {

constexpr DWORD kChased = EVK_NRPN | EVK_RPN | EVK_VOICE | EVK_POLYAT | EVK_CONTROL | EVK_PROGRAM | EVK_CHANAT |
                          EVK_PITCHBEND | EVK_SYSEX;

// (kind << 8 | number) -> (low byte, high byte).
using ChannelState = std::map<int, std::pair<BYTE, BYTE>>;
constexpr int Key(DWORD kind, int number) { return static_cast<int>(kind << 8) | number; }

class ChaseState {
 public:
  explicit ChaseState(CBrevanoDoc* doc) : m_doc(doc) {}

  // Overwriting the entry is what reduces a run of values to its last: volume 90, 70, 100 on one
  // channel leaves only 100.
  void Store(WORD port, BYTE ch, int key, BYTE lo, BYTE hi) { m_ports[port][ch][key] = {lo, hi}; }

  // Sends a stored value once and forgets it, so a later flush sends nothing for that key until
  // Store fills it again. The value is copied out first, since erase ends the iterator.
  void FlushKey(WORD port, BYTE ch, int key) {
    auto& state = m_ports[port][ch];
    auto it = state.find(key);
    if (it == state.end()) return;
    const auto v = it->second;
    state.erase(it);
    SongEventData e{};
    e.kind = static_cast<DWORD>(key >> 8);
    e.channel = ch;
    // A controller's number comes from the key, which is why the RPN and NRPN cases can store 0 as
    // the low byte; the other kinds send the stored one.
    e.bytes[0] = e.kind == EVK_CONTROL ? static_cast<BYTE>(key & 0xFF) : v.first;
    e.bytes[1] = v.second;
    m_doc->SendMidiEvent(port, &e, 0);
  }
  void FlushControllers(WORD port, BYTE ch, std::initializer_list<int> numbers) {
    for (int n : numbers) FlushKey(port, ch, Key(EVK_CONTROL, n));
  }
  void FlushChannel(WORD port, BYTE ch) {
    for (int n = 0; n < 128; ++n)
      if (n != 6 && n != 38 && (n < 98 || n > 101)) FlushKey(port, ch, Key(EVK_CONTROL, n));
    // Controllers in number order, except the parameter numbers (99/98, 101/100) and data entry
    // (6/38): those go last, number before data and most significant part first, so that a
    // chased RPN or NRPN selects its parameter again before its value arrives. Plain number
    // order would send 6 and 38 before the number they belong to.
    FlushControllers(port, ch, {99, 98, 101, 100, 6, 38});
    FlushKey(port, ch, Key(EVK_PITCHBEND, 0));
    FlushKey(port, ch, Key(EVK_POLYAT, 0));
    FlushKey(port, ch, Key(EVK_CHANAT, 0));
  }
  void FlushAll() {
    for (auto& [port, channels] : m_ports)
      for (BYTE ch = 0; ch < 16; ++ch)
        if (channels.count(ch)) FlushChannel(port, ch);
  }

 private:
  CBrevanoDoc* m_doc;
  std::map<WORD, std::map<BYTE, ChannelState>> m_ports;
};

}  // namespace

void CBrevanoDoc::Chase(int tick) {
  if (!m_ts.recordPlayback.eventChase) return;
  std::vector<ScheduledEvent> list;
  if (!CollectChaseEvents(tick, &list)) return;
  SendChaseEvents(list);
}

int CBrevanoDoc::CollectChaseEvents(int tick, std::vector<ScheduledEvent>* list) {
  if (!m_outPorts || !list) return 1;
  try {
    // The song is read under its lock: the user-interface thread may free events meanwhile.
    std::lock_guard<DocLock> g(m_lock);
    for (POSITION p = m_tracks.GetHeadPosition(); p;) {
      const CTrack* t = SongList<CTrack>::GetNext(p);
      if (t == m_tracks.GetHead() || t->m_data.type != TRACK_MIDI) continue;
      const CMidiPort* port = m_outPorts->Lookup(static_cast<WORD>(t->m_data.port));
      if (!port || !(port->m_data.type == PORT_DEVICE || port->m_data.type == PORT_INSTRUMENT) ||
          !port->m_data.present)
        continue;
      for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
        const CBlock* b = SongList<CBlock>::GetNext(bp);
        // Blocks and events are taken to be in time order, so the first at or past the position
        // ends its loop. An event at the position itself is left out: a block at 960 with an event
        // at 480 gives 1440, which a locate to 1440 does not chase.
        if (b->m_data.start >= tick) break;
        const SongList<CSongEvent>* events = b->PlayedEvents();
        if (!events) continue;
        for (POSITION ep = events->GetHeadPosition(); ep;) {
          const CSongEvent* ev = SongList<CSongEvent>::GetNext(ep);
          const int abs = b->m_data.start + ev->m_data.time;
          if (abs >= tick) break;
          if (!(ev->m_data.kind & kChased)) continue;
          ScheduledEvent e;
          e.tick = abs;
          e.port = static_cast<WORD>(t->m_data.port);
          e.channel = t->m_data.channel < 16 ? t->m_data.channel : (ev->m_data.channel & 0x0F);
          e.event = ev->Record();
          // The copied record still points into the song, whose event may be freed once the lock
          // is gone; the bytes travel in e.bytes instead.
          e.event.data = nullptr;
          if (ev->m_data.data && ev->m_data.size) e.bytes.assign(ev->m_data.data, ev->m_data.data + ev->m_data.size);
          list->push_back(std::move(e));
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // A half-filled list could end in stale values, so it is emptied and the caller sends nothing.
    list->clear();
    return 0;
  }
  // Events were gathered track by track. A stable sort keeps those of one tick in that order, so a
  // bank select stored ahead of a program change stays ahead of it.
  std::stable_sort(list->begin(), list->end(),
                   [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.tick < b.tick; });
  return 1;
}

void CBrevanoDoc::SendChaseEvents(const std::vector<ScheduledEvent>& list) {
  ChaseState state(this);
  for (const ScheduledEvent& e : list) {
    const WORD port = e.port;
    const BYTE ch = static_cast<BYTE>(e.channel & 0x0F);
    const BYTE* b = e.event.bytes;
    SongEventData now = e.event;
    now.channel = ch;
    now.data = e.bytes.empty() ? nullptr : const_cast<BYTE*>(e.bytes.data());
    switch (e.event.kind) {
      case EVK_NRPN:
      case EVK_RPN: {
        // Sends the previous parameter with its data before the new one overwrites it: RPN 0/0
        // with data 2, then RPN 0/1 with data 64, go out as two complete settings.
        state.FlushControllers(port, ch, {99, 98, 101, 100, 6, 38});
        const bool n = e.event.kind == EVK_NRPN;
        state.Store(port, ch, Key(EVK_CONTROL, n ? 99 : 101), 0, b[0]);
        state.Store(port, ch, Key(EVK_CONTROL, n ? 98 : 100), 0, b[1]);
        state.Store(port, ch, Key(EVK_CONTROL, 6), 0, b[2]);
        state.Store(port, ch, Key(EVK_CONTROL, 38), 0, b[3]);
        break;
      }
      case EVK_VOICE:
      case EVK_PROGRAM:
        // Programs are sent, not stored. What was stored before goes first, because a bank select
        // takes effect only with a program change that follows it.
        state.FlushChannel(port, ch);
        SendMidiEvent(port, &now, 0);
        break;
      case EVK_POLYAT:
      case EVK_CHANAT:
      case EVK_PITCHBEND:
        state.Store(port, ch, Key(e.event.kind, 0), b[0], b[1]);
        break;
      case EVK_CONTROL:
        // Controllers 96 and 97 step a value up or down, so the last one cannot stand for those
        // before it; each is sent.
        if (b[0] == 96 || b[0] == 97) {
          state.FlushControllers(port, ch, {101, 100});
          SendMidiEvent(port, &now, 0);
        } else if (b[0] >= 98 && b[0] <= 101) {
          // A new parameter number closes the previous group, so data entry stored for the old
          // number is not sent under the new one.
          state.FlushControllers(port, ch, {99, 98, 101, 100, 6, 38});
          state.Store(port, ch, Key(EVK_CONTROL, b[0]), b[0], b[1]);
        } else {
          state.Store(port, ch, Key(EVK_CONTROL, b[0]), b[0], b[1]);
        }
        break;
      case EVK_SYSEX:
        // A system-exclusive message is not bound to one channel, so the stored state of all ports
        // goes out ahead of it and later values stay behind it.
        state.FlushAll();
        SendMidiEvent(port, &now, 0);
        break;
      default: break;
    }
  }
  state.FlushAll();
}
