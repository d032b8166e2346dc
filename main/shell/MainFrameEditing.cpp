// The editing dialogs as the main frame opens them on its song: the measure dialog, History and
// Move Block.
#include "main/dialogs/editing/HistoryDlg.h"
#include "main/dialogs/editing/MeasureDlg.h"
#include "main/dialogs/editing/MoveBlockDlg.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongEdit.h"
#include "main/shell/SongEditingLink.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/BlockCommands.h"
#include "platform/afx/ui/App.h"

void CMainFrame::OnMeasureDialog(UINT id) {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CSongEditingLink link(song);
  RunMeasureDlg(&link, id == 32805, this);
}

void CMainFrame::OnHistory() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CSongEditingLink link(song);
  RunHistoryDlg(&link, this);
}

void CMainFrame::OnUpdateHistory(CCmdUI* ui) {
  CBrevanoDoc* song = GetSong();
  BOOL enable = FALSE;
  if (song) {
    CSongEdit read(song, 0);
    enable = read.IsOpen() && song->GetUndoStepCount() > 0 && !(song->GetTransportFlags() & MPTRANSPORT_RECORD);
  }
  ui->Enable(enable);
}

void CMainFrame::OnMoveBlock() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CSongEditingLink link(song);
  int mode = 0, value = 0;
  if (RunMoveBlockDlg(&link, this, &mode, &value) != IDOK) return;
  CWaitCursor wait;
  CBlockCommand(song).MoveBlocks(mode == 1, value, song->GetTimebase());
}
