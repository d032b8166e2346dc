// The section page's only view: the position ruler and the conductor lanes stacked above it,
// bound to the song's conductor block; it adds and removes lanes for the embedding editor,
// draws the measure and beat grid every lane shows, owns the lanes' context menu and its
// commands, and opens the edit pages of the conductor events modally.
#pragma once

#include <memory>

#include "framework/plugins/MidiPluginList.h"
#include "framework/section/MultiWndView.h"
#include "framework/ui/MenuEx.h"
#include "plugins/condtrack/CondTrackDoc.h"

class CCondTrackLane;
class CMarkerLane;

class CCondTrackView : public CMultiWndView {
  DECLARE_DYNCREATE(CCondTrackView)
 public:
  CCondTrackView() = default;
  ~CCondTrackView() override;

  CCondTrackDoc* GetDocument() const { return dynamic_cast<CCondTrackDoc*>(m_pDocument); }

  // The pixels the view grew by; 0 for an unknown type.
  int ShowLane(int type);
  // Minus the pixels the lane took; 0 when no lane of the type is shown.
  int HideLane(int type);
  void OpenEditPage(int index);
  HRESULT GetEditPage(int index, CLSID* page, IUnknown** object);
  void EditMarker(int time, POSITION event) { EditEvent(time, event, 0); }
  void EditTempo(int time, POSITION event) { EditEvent(time, event, 2); }
  void EditTimeSignature(int time, POSITION event) { EditEvent(time, event, 3); }
  void EditChord(int time, POSITION event) { EditEvent(time, event, 4); }
  void EditRepeat(int time, POSITION event) { EditEvent(time, event, 5); }
  HRESULT JumpToMarker(BOOL forward);
  void SetInternalDrag(BYTE flag);
  void DrawGrid(CDC* dc, const CRect& rect, BOOL labels);
  // The lanes' context menu at a screen point for the lane; the command chosen, 0 for none.
  UINT TrackContextMenu(CCondTrackLane* lane, CPoint screen);
  void LocateToMarker(int index);
  // Shows a modal page of clsid for object; the dialog the tests replace.
  virtual void RunPageDialog(const CLSID& page, IUnknown* object);

  int ApplyTrackAdded(const MPOBJECTID& id) override;
  void InvalidateRange(int a, int b, int c) override;

  int m_clickTime = 0;
  CMarkerLane* m_markerLane = nullptr;
  CMenuEx m_contextMenu;
  BOOL m_menuLoaded = FALSE;
  std::unique_ptr<CMidiPluginList> m_pluginList;

 protected:
  void EditEvent(int time, POSITION event, int page);
  CCondTrackLane* CreateLane(int type, int width);
  CString GridLabel(int time, int measure, int beat, BOOL withBeat);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnTool(UINT id);
  afx_msg void OnInsertMarker();
  afx_msg void OnMarkerList();
  afx_msg void OnInsertTempo() { EditTempo(m_clickTime, nullptr); }
  afx_msg void OnInsertTimeSig() { EditTimeSignature(m_clickTime, nullptr); }
  afx_msg void OnInsertChord() { EditChord(m_clickTime, nullptr); }
  afx_msg void OnInsertRepeat() { EditRepeat(m_clickTime, nullptr); }
  afx_msg void OnTimeDisplay();
  afx_msg void OnLoopStart();
  afx_msg void OnLoopEnd();
  afx_msg void OnJob(UINT id);
  afx_msg void OnOpenList();
  afx_msg void OnMarker(UINT id);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  DECLARE_MESSAGE_MAP()
};
