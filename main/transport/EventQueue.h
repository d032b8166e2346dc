// A first-in first-out queue of engine event records that the engine could not take yet, with
// its own lock. The scheduled queue hands its records to the engine's scheduling calls, the
// direct queue to its immediate ones. A queued long record owns a copy of its bytes.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "interfaces/EngineCore.h"

namespace zep::transport {

bool IsLongStatus(BYTE status);

class EventQueue {
 public:
  enum Kind { kScheduled, kDirect };
  explicit EventQueue(Kind kind) : m_kind(kind) {}
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  std::mutex& Lock() { return m_lock; }
  // Appends at the tail (copying a long record's bytes); the caller holds the lock.
  void Append(const MidiEventRecord& record);
  // Sends from the head; 0 without an engine or when the engine refused a record (it and the
  // ones behind it stay queued, in order); 1 when the queue is empty afterwards. The caller
  // holds the lock.
  int FlushTo(IEngineCore* engine);
  void RemoveAll();
  size_t Size() const { return m_records.size(); }
  bool Empty() const { return m_records.empty(); }
  // Hands one record to the engine call of this queue's kind; true when taken.
  bool Send(IEngineCore* engine, MidiEventRecord& record) const;

 private:
  struct Node {
    MidiEventRecord record;
    std::vector<BYTE> bytes;
  };
  Kind m_kind;
  std::mutex m_lock;
  std::deque<Node> m_records;
};

}  // namespace zep::transport
