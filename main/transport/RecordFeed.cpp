// The record feed of the song document: MIDI input and plug-in events on their way to the MIDI
// recorder. The input thread queues records under the document lock (a system-exclusive message
// waits in the continuation list until its end arrives) and posts WM_DOC_DEFERRED code 0; the
// user-interface thread hands one record per message to the recorder. Plug-in events take the
// same way through their own queue and code 1.
#include <cstring>

#include "main/host/HostEventList.h"
#include "main/song/SongRecorder.h"
#include "main/transport/DocTransport.h"
#include "platform/com/Com.h"

using namespace zep::transport;

namespace {

// The event kind of an input status byte; 1 for what is not recorded.
DWORD RecordKind(BYTE s) {
  if (s == 0xF0) return 0x10000;
  if (s == 0xF7) return 0x20000;
  if (s >= 0xF1) return 1;
  switch (s & 0xF0) {
    case 0x80: return 32;
    case 0x90: return 64;
    case 0xA0: return 128;
    case 0xB0: return 256;
    case 0xC0: return 512;
    case 0xD0: return 1024;
    case 0xE0: return 2048;
    default: return 1;
  }
}

bool IsChannelKind(DWORD k) { return k >= 32 && k <= 2048; }
bool EndsExclusive(const tagMPEVENT& e) { return e.length > 0 && e.data && e.data[e.length - 1] == 0xF7; }

void FreeEvent(tagMPEVENT& e) {
  if ((e.kind == 0x10000 || e.kind == 0x20000 || e.kind == 0x100000) && e.data) CoTaskMemFree(e.data);
  e.data = nullptr;
}

}  // namespace

namespace zep::transport {

DWORD RecordKindOfStatus(BYTE status) { return RecordKind(status); }

}  // namespace zep::transport

void CBrevanoDoc::QueueRecordInput(const tagMPEVENT& e) {
  m_rt->recordInput.push_back(e);
  PostToMainWindow(WM_DOC_DEFERRED, 0, 0);
}

namespace {

enum class Fed { kRefused, kTaken, kParked, kJoined };

// Hands one record (owning its task memory) to the record input queue; a system-exclusive start
// without its end waits in the continuation list, and a continuation joins the message of its
// device parked the longest. Runs under the document lock.
Fed FeedRecorder(CBrevanoDoc* doc, DocTransport& rt, tagMPEVENT e) {
  if (IsChannelKind(e.kind)) {
    doc->QueueRecordInput(e);
    return Fed::kTaken;
  }
  if (e.kind != 0x10000 && e.kind != 0x20000) {
    FreeEvent(e);
    return Fed::kRefused;
  }
  if (e.length == 0 || !e.data) {
    FreeEvent(e);
    return Fed::kRefused;
  }
  auto& parked = rt.sysexParked;
  if (e.kind == 0x10000) {
    if (EndsExclusive(e)) {
      doc->QueueRecordInput(e);
      return Fed::kTaken;
    }
    parked.push_back(e);
    return Fed::kParked;
  }
  for (auto it = parked.begin(); it != parked.end(); ++it) {
    if (it->port != e.port) continue;
    tagMPEVENT joined = *it;
    auto* grown = static_cast<BYTE*>(CoTaskMemRealloc(joined.data, joined.length + e.length));
    if (!grown) break;
    parked.erase(it);
    std::memcpy(grown + joined.length, e.data, e.length);
    FreeEvent(e);
    joined.data = grown;
    joined.length += e.length;
    if (EndsExclusive(joined)) doc->QueueRecordInput(joined);
    else parked.push_front(joined);
    return Fed::kJoined;
  }
  FreeEvent(e);
  return Fed::kRefused;
}

}  // namespace

int CBrevanoDoc::RecordInputEvent(const MidiEventRecord* input) {
  std::lock_guard<DocLock> g(m_lock);
  if (!m_recorder) return 1;
  if (!input) return 0;
  tagMPEVENT e{};
  e.kind = RecordKind(static_cast<BYTE>(input->status));
  e.port = input->device;
  e.time = input->position;
  if (IsChannelKind(e.kind)) {
    e.channel = input->status & 0x0F;
    e.bytes[0] = static_cast<BYTE>(input->data1);
    e.bytes[1] = static_cast<BYTE>(input->data2);
  } else if (e.kind == 0x10000 || e.kind == 0x20000) {
    if (input->length <= 0 || !input->data) return 0;
    e.length = static_cast<DWORD>(input->length);
    e.data = static_cast<BYTE*>(CoTaskMemAlloc(e.length));
    if (!e.data) return 0;
    std::memcpy(e.data, input->data, e.length);
  } else {
    return 0;
  }
  return FeedRecorder(this, *m_rt, e) != Fed::kRefused;
}

int CBrevanoDoc::RecordThruList(int tick, CHostEventList* list) {
  std::lock_guard<DocLock> g(m_lock);
  if (!m_recorder) return 1;
  if (!list) return 0;
  std::lock_guard<std::recursive_mutex> own(list->Lock());
  for (POSITION p = list->GetHeadPosition(); p; p = list->GetNextPosition(p)) {
    const HostEventEntry* entry = list->EntryAt(p);
    tagMPEVENT e{};
    if (!entry || FAILED(entry->CopyOut(&e))) return 0;
    e.time = tick;
    switch (FeedRecorder(this, *m_rt, e)) {
      case Fed::kRefused: return 0;
      case Fed::kParked:
      case Fed::kJoined: return 1;
      case Fed::kTaken: break;
    }
  }
  return 1;
}

int CBrevanoDoc::RecordInjectedEvent(const tagMPEVENT* event) {
  if (!m_rt->engine.load()) return 0;
  if (!m_recorder) return 1;
  if (!event) return 0;
  tagMPEVENT e = *event;
  e.time = GetSongPosition();
  const DWORD k = e.kind;
  if (k == 0x10000 || k == 0x100000) {
    BYTE* copy = e.length ? static_cast<BYTE*>(CoTaskMemAlloc(e.length)) : nullptr;
    if (e.length && !copy) return 0;
    if (copy && event->data) std::memcpy(copy, event->data, e.length);
    e.data = copy;
    e.channel = 0;
  } else if (!(k == 2 || k == 4 || k == 8 || k == 16 || IsChannelKind(k))) {
    return 0;
  }
  m_rt->pluginEvents.push_back(e);
  PostToMainWindow(WM_DOC_DEFERRED, 1, 0);
  return 1;
}

void CBrevanoDoc::DeliverRecordInput() {
  std::lock_guard<DocLock> g(m_lock);
  auto& q = m_rt->recordInput;
  if (q.empty()) return;
  tagMPEVENT e = q.front();
  q.pop_front();
  if (m_recorder) m_recorder->RecordEvent(&e);
  FreeEvent(e);
}

void CBrevanoDoc::DeliverPluginEvent() {
  auto& q = m_rt->pluginEvents;
  if (q.empty()) return;
  tagMPEVENT e = q.front();
  q.pop_front();
  if (m_recorder) m_recorder->RecordPortEvent(&e);
  FreeEvent(e);
}

size_t CBrevanoDoc::PendingRecordInput() const { return m_rt->recordInput.size(); }
