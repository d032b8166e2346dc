// The block property page of every editor: renames the current block, moves its start and end,
// and for an audio block narrows the region of its wave file.
#pragma once

#include <memory>

#include "framework/ui/TimeEdit.h"
#include "platform/afx/ui/Dialog.h"

inline constexpr UINT IDD_BLOCK_PAGE = 1063, IDS_SEQUENCE_BLOCK = 1010, IDS_LINK_BLOCK = 1011,
                      IDS_RESIZE_BLOCK = 1012;
// Posted by the page to itself after a spin of the From (wParam 0) or Thru (1) position.
inline constexpr UINT WM_BLOCKPAGE_POSITION = 0x497;

class CBlkPropPage : public CPropertyPage {
  DECLARE_DYNCREATE(CBlkPropPage)
 public:
  CBlkPropPage();
  // A host with its own numbers: the template, the two block-type texts and the undo name.
  CBlkPropPage(UINT templateId, UINT sequenceText, UINT linkText, UINT undoName);
  ~CBlkPropPage() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg LRESULT OnPositionSpun(WPARAM wParam, LPARAM lParam);

  CPlugSysDoc* m_pDoc = nullptr;
  BOOL m_bAudio = FALSE;
  POSITION m_track = nullptr;
  POSITION m_block = nullptr;
  POSITION m_audioEvent = nullptr;
  _MPBLOCKINFO m_record{};
  int m_start = 0;
  int m_end = 0;
  int64_t m_regionFrom = 0;
  int64_t m_regionThru = 0;
  // The wave file's length in 100-ns units; 1 and not measured until the file was read.
  int64_t m_waveLength = 1;
  BOOL m_waveMeasured = FALSE;
  std::unique_ptr<CTimeEditGroup> m_times;
  BOOL m_bLink = FALSE;
  DWORD m_trackType = 0;
  // The staff's form: no audio part (an audio block keeps its Thru editable and no region) and
  // Thru follows From on every track.
  BOOL m_staffForm = FALSE;
  UINT m_sequenceText = IDS_SEQUENCE_BLOCK, m_linkText = IDS_LINK_BLOCK, m_undoName = IDS_RESIZE_BLOCK;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  int64_t ReadNumber(UINT id);
  void ShowNumber(UINT id, int64_t value);
};
