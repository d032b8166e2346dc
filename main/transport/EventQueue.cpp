/*
 * Holds engine records and hands them on in the order they came. Append gives a long record bytes
 * of its own; FlushTo sends from the head and removes a record only once the engine took it, so a
 * refused one is tried again at the next flush.
 */
#include "main/transport/EventQueue.h"

namespace zep::transport {

bool IsLongStatus(BYTE status) { return status == 0xF0 || status == 0xF7 || status == 0xFF; }

void EventQueue::Append(const MidiEventRecord& record) {
  Node n{record, {}};
  if (IsLongStatus(record.status) && record.data && record.length > 0) {
    n.bytes.assign(record.data, record.data + record.length);
  }
  m_records.push_back(std::move(n));
  Node& back = m_records.back();
  // Set once the node is in the deque, so the pointer leads to the queue's copy and not to the
  // caller's bytes.
  if (!back.bytes.empty()) back.record.data = back.bytes.data();
}

bool EventQueue::Send(IEngineCore* engine, MidiEventRecord& r) const {
  const bool isLong = IsLongStatus(r.status);
  HRESULT hr;
  if (m_kind == kScheduled)
    hr = isLong ? engine->QueueLongEvent(&r) : engine->QueueShortEvent(&r);
  else
    hr = isLong ? engine->SendLongEvent(&r) : engine->SendShortEvent(&r);
  return SUCCEEDED(hr);
}

int EventQueue::FlushTo(IEngineCore* engine) {
  if (!engine) return 0;
  while (!m_records.empty()) {
    Node& n = m_records.front();
    if (!n.bytes.empty()) n.record.data = n.bytes.data();
    if (!Send(engine, n.record)) return 0;
    m_records.pop_front();
  }
  return 1;
}

void EventQueue::RemoveAll() { m_records.clear(); }

}  // namespace zep::transport
