// The audio half of the playback schedule: for each audio track and stretch of song time, the
// part of each block's wave file the audio stream client plays and at which offset, the block's
// fades as 1 ms volume steps, its own volume and pan events, and the audio metronome.
#include <algorithm>

#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"

using namespace zep::transport;

namespace {

// Step between two volume points of a fade; at 10000 a 20 ms fade gives up to 21 points, both ends
// included.
constexpr int64_t kFadeStep = 10000;  // 1 ms
constexpr int64_t kClickLength[2] = {370068, 392063};

// Binds one block's keys so that the fades and events below need only an offset from the start of
// the stretch.
struct Sender {
  AudioStreamClient* client;
  POSITION track;
  POSITION block;
  void operator()(int64_t offset, BYTE controller, BYTE value) const {
    client->SubmitControlPoint(track, block, offset, controller, value);
  }
};

// Keeps levels within 0 to 127, so a lastLevel of 128 or more can only mean that no level has been
// set yet.
BYTE Level(BYTE v) { return v >= 128 ? 127 : v; }

}  // namespace

namespace zep::transport {

// The clicks of [fromTick, toTick) as segments of the click set (key 0).
void ScheduleAudioClicks(CBrevanoDoc* doc, int fromTick, int toTick, int64_t fromTime) {
  DocTransport& rt = doc->Transport();
  AudioStreamClient* client = rt.audio;
  if (!client || doc->Settings().click.audioClick != 1 || !doc->IsClickActive()) return;
  auto meter = doc->GetMeterMap();
  MusicalPosition pos;
  MeterEntry entry;
  MeterMapTickToMeasure(*meter, fromTick, &pos, &entry);
  // A stretch starting inside a beat begins with the next one, as the beat before fromTick
  // belonged to the earlier stretch: with 120 ticks per beat, tick 250 is 10 past a beat, so t is
  // 360.
  int t = pos.tick ? fromTick - pos.tick + entry.ticksPerBeat : fromTick;
  while (t < toTick) {
    MeterMapTickToMeasure(*meter, t, &pos, &entry);
    const int which = pos.beat == 1 ? 0 : 1;
    AudioSourceRequest r;
    r.key = nullptr;
    // A new id for each click keeps it a source of its own, even while an earlier click of the
    // same file still sounds.
    r.sourceId = reinterpret_cast<POSITION>(static_cast<uintptr_t>(++rt.tb.clickSerial));
    r.path = rt.tb.clickNames[which];
    r.delay = std::max<int64_t>(0, doc->TickToTime(t) - fromTime);
    r.fileEnd = kClickLength[which];
    r.channelCount = 2;
    client->SubmitSource(r);
    // Without a positive beat length t would not move on and the loop would not end.
    if (entry.ticksPerBeat <= 0) break;
    t += entry.ticksPerBeat;
  }
}

}  // namespace zep::transport

// Each block's cursor carries the file position, levels and next event from one stretch to the
// next, so stretches must follow each other without a gap. A block first sends its source, then
// fade-in, own events and fade-out or a holding level.
void CBrevanoDoc::ScheduleAudioBlocks(int trackNumber, CTrack* track, POSITION trackPosition, int fromTick, int toTick,
                                      int64_t fromTime, int64_t toTime) {
  AudioStreamClient* client = m_rt->audio;
  if (!client || !track) return;
  MixerChannelRecord channel{};
  const bool playable = track->m_data.port == 1 && GetMixerChannel(1, track->m_data.channel, &channel);
  const UINT channels = playable && channel.words[3] == 1 ? 2 : 1;
  int64_t offset = track->m_data.playOffset;
  // Mixer latency is taken off the offset, so the file is read further ahead: 441 frames at 44100
  // Hz are 100000 units, or 10 ms.
  if (m_ts.latencyAdjust == 1 && GetSampleRate()) {
    const auto it = m_rt->mixerLatency.find(track->m_data.channel);
    if (it != m_rt->mixerLatency.end() && it->second > 0)
      offset -= static_cast<int64_t>(static_cast<double>(it->second) * 10000000.0 / GetSampleRate());
  }
  const int64_t w = toTime - fromTime;
  // Events are looked up in the stretch shifted back by the offset, because they move together
  // with the audio.
  int rangeFrom = fromTick, rangeTo = toTick;
  if (offset) {
    rangeFrom = TimeToTick(std::max<int64_t>(0, fromTime - offset));
    rangeTo = TimeToTick(std::max<int64_t>(0, toTime - offset));
  }
  for (POSITION bp = track->Blocks().GetHeadPosition(); bp;) {
    const POSITION blockPosition = bp;
    CBlock* block = SongList<CBlock>::GetNext(bp);
    BlockCursor& c = block->m_cursor;
    if (!c.audioEvent) continue;
    // A muted block sends nothing; its cursor moves on with the song.
    const bool sounding = playable && block->m_data.recordState != kBlockMuted;
    // p and q are the file positions at the ends of the stretch. With regionStart 0, p -300000 and
    // q 200000, the source waits 300000 and then plays 0 to 200000.
    const int64_t p = c.filePosition - offset, q = p + w;
    if (q < c.regionStart || p >= c.regionEnd) {
      c.filePosition += w;
      continue;
    }
    const int64_t delay = std::max<int64_t>(0, c.regionStart - p);
    const int64_t s = std::max(p, c.regionStart);
    int64_t e = q, overrun = 0;
    // What lies past the region's end goes to the source as its tail, not as file audio.
    if (q > c.regionEnd) {
      e = c.regionEnd;
      overrun = q - c.regionEnd;
    }
    if (sounding) {
      AudioSourceRequest r;
      r.trackNumber = trackNumber;
      r.mixerChannel = track->m_data.channel;
      r.key = trackPosition;
      r.sourceId = blockPosition;
      r.path = c.wavePath;
      r.delay = delay;
      r.fileStart = s;
      r.fileEnd = e;
      r.tail = overrun;
      r.channelCount = channels;
      client->SubmitSource(r);
    }
    c.filePosition += w;
    const Sender send{client, trackPosition, blockPosition};
    const BYTE level = Level(c.startVolume);
    if (c.lastLevel >= 128) c.lastLevel = level;
    const int64_t fadeInStart = c.playFrom, fadeInEnd = c.fadeInEnd;
    const int64_t fadeOutStart = c.fadeOutStart, fadeOutEnd = c.playTo;
    if (sounding) {
      if (c.pan < 128) send(0, 10, c.pan);
      if (q >= fadeInStart && s < fadeInEnd && fadeInEnd > fadeInStart) {
        // Level 100 with a 10 ms fade gives 30 at 3 ms. lastLevel follows each step, so a later
        // fade-out starts from the level reached.
        for (int64_t x = std::max(fadeInStart, s); x <= fadeInEnd && x <= q; x += kFadeStep) {
          const BYTE v = static_cast<BYTE>(level * (x - fadeInStart) / (fadeInEnd - fadeInStart));
          c.lastOffset = delay + x - s;
          send(c.lastOffset, 7, v);
          c.lastLevel = v;
        }
      }
    }
    // The block's own volume and pan events in the stretch.
    const SongList<CSongEvent>* list = block->PlayedEvents();
    POSITION ep = c.nextEvent;
    while (list && ep) {
      const POSITION here = ep;
      const CSongEvent* ev = SongList<CSongEvent>::GetNext(ep);
      const int at = block->m_data.start + ev->m_data.time;
      // The first event past the stretch stays in the cursor for the next call; this relies on the
      // list being in time order.
      if (at >= rangeTo) {
        ep = here;
        break;
      }
      if (at < rangeFrom) continue;
      const EventFields& d = ev->m_data;
      if (d.kind != EVK_CONTROL || (d.bytes[0] != 7 && d.bytes[0] != 10) || !sounding) continue;
      const int64_t t = std::clamp(TickToTime(at) + offset, fromTime, toTime);
      if (d.bytes[0] == 10) {
        send(t - fromTime, 10, d.bytes[1]);
        c.pan = d.bytes[1];
      } else {
        // Song position of the event in the file's terms.
        const int64_t fx = c.filePosition - w + (t - fromTime);
        // A volume event inside a fade is not sent, as it would break the ramp, but its value is
        // kept for the levels that follow.
        const bool inFade = (fx >= fadeInStart && fx <= fadeInEnd) || (fx >= fadeOutStart && fx <= fadeOutEnd);
        if (!inFade) send(t - fromTime, 7, d.bytes[1]);
        c.lastLevel = Level(d.bytes[1]);
        c.startVolume = d.bytes[1];
      }
    }
    c.nextEvent = ep;
    if (!sounding) continue;
    // Outside the fade-out one point holds the level. delay + (q - s) equals w, so it normally
    // falls 5 ms before the stretch ends.
    if (q < fadeOutStart || s >= fadeOutEnd) {
      send(std::max<int64_t>({c.lastOffset, delay + (q - s) - 50000, 0}), 7, c.lastLevel);
    } else if (fadeOutEnd > fadeOutStart) {
      // The faded values are not written back to lastLevel; otherwise the next stretch would scale
      // an already lowered level again.
      const BYTE last = c.lastLevel;
      for (int64_t x = std::max(fadeOutStart, s); x <= fadeOutEnd && x <= q; x += kFadeStep) {
        const BYTE v = static_cast<BYTE>(last * (fadeOutEnd - x) / (fadeOutEnd - fadeOutStart));
        send(delay + x - s, 7, v);
      }
    }
  }
}

// Sources and control points go in before the client's AdvanceSchedule, because the client places
// them relative to the end of what was scheduled so far. The clock moves on even without a client.
void CBrevanoDoc::AdvanceAudioSchedule(int64_t delta) {
  TransportBlock& tb = m_rt->tb;
  AudioStreamClient* client = m_rt->audio;
  const int64_t a = tb.clockAudioScheduleTime, v = a + delta;
  const int b = tb.clockAudioTick, e = TimeToTick(v);
  if (client) {
    std::lock_guard<DocLock> g(m_lock);
    ScheduleAudioClicks(this, b, e, a);
    for (POSITION p = m_tracks.GetHeadPosition(); p;) {
      const POSITION here = p;
      CTrack* t = SongList<CTrack>::GetNext(p);
      WORD number = 0;
      if (t->m_data.type == TRACK_AUDIO && LookupPointerWord(here, &number))
        ScheduleAudioBlocks(number, t, here, b, e, a, v);
    }
    client->AdvanceSchedule(a, v, TRUE);
  }
  tb.clockAudioScheduleTime = v;
  tb.clockAudioTick = e;
  tb.clockAudioTime += delta;
}
