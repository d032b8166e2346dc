// The lower view of a scrolling editor's splitter: it draws nothing itself but embeds the
// control section (controller and velocity lanes) found in the registry, as its only child,
// and forwards the editor's settings, scrolling, selection commands, notifications and play
// position to it. Without a registered section the view is not created.
#pragma once

#include <vector>

#include "framework/view/SectionEmbed.h"
#include "interfaces/Sections.h"
#include "platform/afx/ui/Doc.h"

class CCtrlChngView : public CView, public CSectionEmbed<IControlSection, IControlSection2> {
  DECLARE_DYNCREATE(CCtrlChngView)
 public:
  CCtrlChngView() = default;
  ~CCtrlChngView() override = default;

  void OnDraw(CDC*) override {}
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  BOOL AddOrRemoveLane(BOOL add, int* height);
  BOOL SendSectionZoom(int ticksPerPixel);
  BOOL SendSectionScroll(int dx, int dy, int scrollValue);
  BOOL SendSectionBlock(POSITION track, POSITION block, int index);
  void SendSectionRange(int x, int y, int phase);
  void SetSectionFlag(int value);
  void SendSectionInterval(int interval, BYTE option);
  BOOL SendGridSetting(WORD grid);
  BOOL SendPlayScrollSetting(BYTE flag);
  BOOL SendScrollOffSetting(BYTE flag);
  BOOL SendViewSettings(const SectionViewSettings* settings);
  void SelectAllInSection(int code);
  BOOL SetLaneController(int lane, int controller);
  void SendSectionIndex(int index);
  BOOL ShowLaneMenu(int lane);
  BOOL QuerySection(int lane, int info[2]);
  // The 128 note colours of an editor that colours notes by key; the section owns the table
  // it is given.
  BOOL SendNoteColours(const std::vector<COLORREF>& colours);

  int m_scrollValue = 0;
  // The width of the section's header column, given to it once embedded: the editor's left
  // column (the piano roll's keyboard) so that the lanes start where the notes do.
  int m_headerWidth = 127;

 protected:
  BOOL EmbedPage(const CLSID& clsid);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  DECLARE_MESSAGE_MAP()
};
