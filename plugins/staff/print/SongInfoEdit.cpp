// The title dialog of the preview: the song's title, composer and arranger written back into
// its song information text.
#include "plugins/staff/dialogs/SongInfoDlg.h"
#include "plugins/staff/print/StaffPrintWnd.h"

namespace zep::staff {

inline constexpr UINT IDS_NO_COLON = 5905;

BOOL CStaffPrintWnd::EditSongInfo(CWnd* parent) {
  CString title, composer, arranger;
  GetSongTitle(&title, TRUE);
  GetComposerArranger(&composer, &arranger);
  CSongInfoDlg dlg(parent);
  dlg.m_strTitle = title;
  dlg.m_strComposer = composer;
  dlg.m_strArranger = arranger;
  for (;;) {
    if (dlg.DoModal() != IDOK) return FALSE;
    // ':' separates the fields of the stored text: a field holding one would shift the others.
    if (dlg.m_strTitle.Find(':') < 0 && dlg.m_strComposer.Find(':') < 0 && dlg.m_strArranger.Find(':') < 0) break;
    CString text, caption;
    text.LoadString(IDS_NO_COLON);
    caption.LoadString(502);
    ::MessageBox(parent ? parent->GetSafeHwnd() : nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION);
  }
  return WriteSongInfo(dlg.m_strTitle, dlg.m_strComposer, dlg.m_strArranger);
}

}  // namespace zep::staff
