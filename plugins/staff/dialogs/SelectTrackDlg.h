// "Select Track": the song's MIDI tracks that have a normal or link block, each with a tick box;
// the caller puts the tracks the staff window shows in the list, runs the dialog and on OK reads
// the ticked tracks back in song order.
#pragma once

#include <list>

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/TreeCtrl.h"

inline constexpr UINT IDD_SELECT_TRACK = 1034, IDC_SELECT_TRACK_TREE = 1098, IDC_SELECT_TRACK_ALL = 7044,
                      IDC_SELECT_TRACK_NONE = 13006;

class CSelectTrackDlg : public CDialog {
 public:
  CSelectTrackDlg(CPlugSysDoc* document, CWnd* parent);
  ~CSelectTrackDlg() override;
  CSelectTrackDlg(const CSelectTrackDlg&) = delete;
  CSelectTrackDlg& operator=(const CSelectTrackDlg&) = delete;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void ToggleItem(HTREEITEM item);
  void SetAllChecks(int state);

  CTreeCtrl m_tree;
  // In: the tracks shown now. Out (OK): the ticked tracks.
  std::list<POSITION> m_tracks;
  CImageList m_images;
  CPlugSysDoc* m_pDoc;

 protected:
  // Adds the track when it has a normal or link block; FALSE when the listing must stop.
  BOOL AddTrack(POSITION track, const CString& name);
  afx_msg void OnSelectAll() { SetAllChecks(1); }
  afx_msg void OnClearAll() { SetAllChecks(0); }
  DECLARE_MESSAGE_MAP()
};
