/*
 * Opens one undo step per take in the overdub Start and layers the block work of the other kinds
 * on it. Replace and punch call that Start first, so their block changes come after the step is
 * opened. Events still end in RecordRealtime; punch only filters them or moves their tick.
 */
#include "main/host/record/RealtimeRecorders.h"

#include "main/song/BrevanoDoc.h"

CRealtimeOverdub::CRealtimeOverdub(CBrevanoDoc* doc) : CMidiRecorder(doc) {}

void CRealtimeOverdub::Start() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  const auto loop = m_doc->GetLocatorRange();
  if (loop.on) {
    m_loopStart = loop.start;
    m_loopEnd = loop.end;
  }
  // The whole take is one undo step.
  m_undoOpen = m_doc->BeginUndo(kRecordStep);
}

// ---- Replace ----

void CRealtimeReplace::Start() {
  CRealtimeOverdub::Start();
  SwitchBlocks();
}

void CRealtimeReplace::SetCurrentTrack(POSITION track) { SwitchToTrack(track); }

// Must run before the base destructor, which clears the targets and closes the undo step.
CRealtimeReplace::~CRealtimeReplace() { EndReplaceTake(); }

// ---- Punch In/Out ----

CRealtimePunch::CRealtimePunch(CBrevanoDoc* doc)
    : CRealtimeOverdub(doc), m_punchIn(doc->GetRecordSettings().punchIn), m_punchOut(doc->GetRecordSettings().punchOut) {}

void CRealtimePunch::Start() {
  CRealtimeOverdub::Start();
  CutOnTargets(m_punchIn, m_punchOut);
}

void CRealtimePunch::BeforeCreateBlock(RecordTarget& target, bool current) {
  // Also covers a track that became current after Start made its cut.
  if (current) CutRange(target.track, m_punchIn, m_punchOut, false);
}

BOOL CRealtimePunch::Punch(const tagMPEVENT* event, bool port) {
  if (!event) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  const int tick = Tick(*event);
  // With punch-out at 3840, a release at 4000 is recorded as 3839, so a held note ends inside the
  // range.
  if (IsNoteOff(*event) && tick >= m_punchOut) return RecordRealtime(*event, m_punchOut - 1, port);
  if (tick < m_punchIn || tick >= m_punchOut) return TRUE;
  return RecordRealtime(*event, tick, port);
}

BOOL CRealtimePunch::RecordEvent(const tagMPEVENT* event) { return Punch(event, false); }
BOOL CRealtimePunch::RecordPortEvent(const tagMPEVENT* event) { return Punch(event, true); }
