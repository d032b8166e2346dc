/*
 * Gathers the notes of a chord while its keys are held and enters them at the step position once
 * the last key comes up, then moves that position on by one step. Input for the current track and
 * input from ports keep separate pending lists and held counts but share the position, so a chord
 * from either moves it for both. The replace kind finishes its cut on destruction; the punch kind
 * cuts its range at the start and keeps the position inside it.
 */
#include "main/host/record/StepRecorders.h"

#include <algorithm>

#include "main/song/BrevanoDoc.h"

CStepRecorder::CStepRecorder(CBrevanoDoc* doc, std::function<StepSettings()> steps)
    : CMidiRecorder(doc), m_steps(std::move(steps)) {}

void CStepRecorder::Start() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_position = m_doc->GetSongPosition();
  m_keyboardVelocity = m_doc->GetRecordSettings().keyboardVelocity;
}

void CStepRecorder::SetStepPosition(int tick) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_position = tick;
}

int CStepRecorder::GetStepPosition() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_position;
}

BOOL CStepRecorder::RecordEvent(const tagMPEVENT* event) {
  if (!event) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return Step(*event, false);
}

BOOL CStepRecorder::RecordPortEvent(const tagMPEVENT* event) {
  if (!event) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return Step(*event, true);
}

BOOL CStepRecorder::Step(const tagMPEVENT& e, bool port) {
  std::vector<Pending>& pending = port ? m_pendingArmed : m_pendingCurrent;
  int& held = port ? m_heldArmed : m_heldCurrent;
  if (IsNoteOn(e)) {
    pending.push_back({e, nullptr, true});
    ++held;
    return TRUE;
  }
  // Controllers and other kinds count as handled but leave the position alone.
  if (!IsNoteOff(e)) return TRUE;
  // A note off with no key held enters an empty chord: the step advances all the same.
  if (held <= 0) return EnterChord(port);
  // The release velocity arrives in byte 1 of the note off and is kept in byte 2 of the waiting
  // note.
  for (Pending& p : pending) {
    if (p.held && p.note.bytes[0] == e.bytes[0] && p.note.port == e.port && p.note.channel == e.channel) {
      p.held = false;
      p.note.bytes[2] = e.bytes[1];
    }
  }
  if (--held > 0) return TRUE;
  return EnterChord(port);
}

BOOL CStepRecorder::EnterChord(bool port) {
  std::vector<Pending>& pending = port ? m_pendingArmed : m_pendingCurrent;
  // Fetched for each chord, so a change of step or length applies from the next one.
  m_settings = Settings();
  if (!m_doc->BeginUndo(kRecordStep)) return FALSE;  // the notes wait for the next chord
  BOOL ok = TRUE;
  for (const Pending& p : pending) {
    RecordTarget* t = port ? FindArmed(p.note, m_position, true) : FindCurrent(m_position);
    BlockData bd;
    if (!t || !m_doc->GetBlockData(t->track, t->block, &bd)) {
      ok = FALSE;
      continue;
    }
    const BYTE velocity = m_keyboardVelocity ? p.note.bytes[1] : m_settings.velocity;
    const BYTE release = m_keyboardVelocity ? p.note.bytes[2] : m_settings.releaseVelocity;
    // A block that begins after the step position pulls the note to its own start; a length of 0
    // becomes 1.
    if (!InsertNote(*t, std::max(m_position, bd.start), p.note.channel, p.note.bytes[0], velocity, release,
                    std::max(1, m_settings.length)))
      ok = FALSE;
  }
  // Notes that failed are dropped too, and the step still advances; FALSE is the sole trace of
  // them.
  pending.clear();
  m_doc->EndUndo(TRUE);
  (port ? m_heldArmed : m_heldCurrent) = 0;
  m_position += m_settings.step;
  m_doc->SetPosition(m_position, FALSE);
  return ok;
}

// ---- Replace ----

void CStepReplace::Start() {
  CStepRecorder::Start();
  SwitchBlocks();
}

void CStepReplace::SetCurrentTrack(POSITION track) { SwitchToTrack(track); }

CStepReplace::~CStepReplace() {
  // Without its own undo step neither the cut nor the clearing happens.
  if (!m_doc->BeginUndo(kRecordStep)) return;
  EndReplaceTake();
  m_doc->EndUndo(TRUE);
}

// ---- Punch In/Out ----

CStepPunch::CStepPunch(CBrevanoDoc* doc, std::function<StepSettings()> steps)
    : CStepRecorder(doc, std::move(steps)),
      m_punchIn(doc->GetRecordSettings().punchIn),
      m_punchOut(doc->GetRecordSettings().punchOut) {}

void CStepPunch::Start() {
  CStepRecorder::Start();
  if (!m_doc->BeginUndo(kRecordStep)) return;
  CutOnTargets(m_punchIn, m_punchOut);
  m_doc->EndUndo(TRUE);
}

void CStepPunch::IntoPunchRange() {
  // The punch out is exclusive: with a range of 3840 to 5760, position 5760 goes back to 3840
  // while 5759 stays.
  if (m_position < m_punchIn || m_position >= m_punchOut) m_position = m_punchIn;
}

void CStepPunch::BeforeCreateBlock(RecordTarget& target, bool current) {
  // Armed targets pass through uncut here.
  if (current) CutRange(target.track, m_punchIn, m_punchOut, false);
}

BOOL CStepPunch::RecordEvent(const tagMPEVENT* event) {
  if (!event) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  IntoPunchRange();
  // Opened for every event, so the undo step of EnterChord falls inside this one.
  if (!m_doc->BeginUndo(kRecordStep)) return FALSE;
  const BOOL ok = Step(*event, false);
  m_doc->EndUndo(TRUE);
  return ok;
}

BOOL CStepPunch::RecordPortEvent(const tagMPEVENT* event) {
  if (!event) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  IntoPunchRange();
  return Step(*event, true);
}
