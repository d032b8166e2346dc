/*
 * Walks the engine through its numbered steps on the job's own thread, in an order that must stay
 * fixed because later steps build on the results of earlier ones. SetJob has to come before the
 * thread starts, since Run returns at once, posting nothing, without a document, dialog or engine.
 * RunStep reports through two channels: its return value tells whether the step could run, and r
 * carries the verdict of a check.
 */
#include "plugins/arrange/analysis/SwJob.h"

#include "platform/afx/ui/Wnd.h"
#include "platform/win32/MessageBoxIds.h"
#include "plugins/arrange/analysis/SwEngine.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/SongGuards.h"

void CSWJob::SetJob(HWND dialog, CArrangeDoc* doc, CSwEngine* engine, void* canvas, int replaceChords) {
  m_dialog = dialog;
  m_doc = doc;
  m_engine = engine;
  m_canvas = canvas;
  m_replace = replaceChords;
}

// A fresh job starts uncancelled; a cancel asked before the thread ran is kept, so that the
// run ends at once with IDOK.
BOOL CSWJob::InitInstance() { return TRUE; }

BOOL CSWJob::RunStep(int i, int* r) {
  CSwEngine& e = *m_engine;
  // The guard lasts for one step, so the document is free again between steps.
  auto bracketed = [&](auto step) {
    CDocReadGuard read(m_doc);
    if (!read.IsOpen()) return FALSE;
    step();
    return TRUE;
  };
  switch (i) {
    case 0: *r = e.CheckScoreNG(); break;
    case 1: e.DoStyleRead(); break;
    case 2: return bracketed([&] { e.DoKeySignatureRead(); });
    case 3: e.MessageForKeySignature(); break;
    case 4: return bracketed([&] { e.DoKeySSA(); });
    case 5: *r = e.CheckKeyNG(); break;
    case 6: return bracketed([&] { e.DoSceneSSA(); });
    case 7: *r = e.CheckSceneNG(); break;
    case 8: e.DoChdRhythmNoteDetect(); break;
    case 9: *r = e.CheckRhythmNoteNG(); break;
    case 10: e.DoChdDetect(); break;
    case 11: *r = e.CheckChdDetectNG(); break;
    case 12: e.DoAutoAssign(); break;
    case 13: e.CopyInfomation(); break;
    default: break;
  }
  return TRUE;
}

int CSWJob::Run() {
  if (!m_doc || !m_dialog || !m_engine) return 0;
  const HWND bar = ::GetDlgItem(m_dialog, kProgressBar);
  // Steps that are no checks leave r alone; a 1 ends the loop, so no stale 1 is carried over.
  int r = 0;
  for (int i = 0; i < kSteps && !m_cancel.load(); ++i) {
    if (bar) ::SendMessage(bar, kSetPos, static_cast<WPARAM>(i), 0);
    m_steps.push_back(i);
    const BOOL ran = RunStep(i, &r);
    if (!ran || r == 1) {
      ::PostMessage(m_dialog, WM_COMMAND, IDCANCEL, 0);
      break;
    }
  }
  ::PostMessage(m_dialog, WM_COMMAND, IDOK, 0);
  return 0;
}
