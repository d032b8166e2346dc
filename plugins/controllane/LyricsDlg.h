// The Lyrics dialog: the position of one lyric of the block and its text, entered on the ZW
// database component's page embedded in the dialog; "Follow Note On" lays the text's syllables
// onto the notes from the position on.
#pragma once

#include <memory>

#include "framework/ui/TimeEdit.h"
#include "interfaces/ZWDatabase.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/com/PropertyPage.h"

class CCtrlDoc;
class CLyricsLane;

namespace ctrllane {
// The dialog, its position fields (edit and spin of measure, beat, tick), the check box and the
// hidden label whose rectangle is the page's place.
inline constexpr UINT kLyricsDialog = 101, kLyricsMeasure = 11003, kLyricsMeasureSpin = 11004, kLyricsBeat = 11005,
                      kLyricsBeatSpin = 11006, kLyricsTick = 11007, kLyricsTickSpin = 11008, kLyricsFollow = 11009,
                      kLyricsPagePlace = 11012;
}  // namespace ctrllane

class CLyricsDlg : public CDialog {
 public:
  // time: the lyric's position (ticks, absolute); event: the lyric of the block being edited,
  // null for a new one. The dialog holds its own reference to the database for its life.
  CLyricsDlg(CCtrlDoc* doc, POSITION track, POSITION block, int time, IZWDatabase* database, CLyricsLane* lane,
             POSITION event);
  ~CLyricsDlg() override;
  CLyricsDlg(const CLyricsDlg&) = delete;
  CLyricsDlg& operator=(const CLyricsDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  // The page's text written into the block as the options say; FALSE when nothing was written.
  BOOL ApplyLyric();

  int m_followNoteOn = 0;
  std::unique_ptr<CTimeEditGroup> m_position;
  IPropertyPage* m_page = nullptr;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CCtrlDoc* m_doc;
  POSITION m_track, m_block;
  int m_time;
  IZWDatabase* m_database;
  CLyricsLane* m_lane;
  POSITION m_event;
  IUnknown* m_pageObject = nullptr;
  // The component gave no page for the lyric, or could not take the edited one.
  bool m_pageFailed = false;
  // The last OK's page or component call failed.
  bool m_componentFailed = false;
};
