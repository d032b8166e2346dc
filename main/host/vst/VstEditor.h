// The two faces of a VST 2 effect in its dialog: CVstView, the child window the plug-in's own
// editor opens in, and CVstBasicWnd, the generic panel of one row per parameter (name, value
// text, unit label and a slider) for plug-ins without an editor.
#pragma once

#include <vector>

#include "main/host/vst/ParamCtrl.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/vst/Aeffect.h"

class CVstPlugin;

// The three texts of one parameter.
struct CParamText {
  CString name;
  CString display;
  CString label;
};
using CParamTextTable = std::vector<CParamText>;

class CVstBasicWnd : public CWnd {
  DECLARE_DYNCREATE(CVstBasicWnd)

 public:
  static constexpr int kRowHeight = 26;
  static constexpr UINT kHostId = 99;
  static constexpr UINT kFirstSliderId = 100;
  static constexpr COLORREF kBackground = RGB(105, 105, 130);
  static constexpr COLORREF kValueColour = RGB(255, 106, 0);
  static constexpr COLORREF kTextColour = RGB(79, 81, 105);

  CVstBasicWnd();
  ~CVstBasicWnd() override;

  // Keeps the plug-in (not owned) and creates the visible child window.
  BOOL CreatePanel(CVstPlugin* plugin, const RECT& rect, CWnd* parent, UINT id);
  // The rectangle the effect dialog gives the panel for a plug-in of that many parameters.
  static CRect PanelRect(int numParams);
  void SetPlugin(CVstPlugin* plugin) { m_plugin = plugin; }
  // Every slider and text read again from the plug-in; the window is redrawn.
  void RefreshAll();

  static CRect RowRect(int row);
  static CRect NameRect(int row);
  static CRect DisplayRect(int row);
  static CRect LabelRect(int row);
  static CRect SliderRect(int row);

  int GetSelectedRow() const { return m_selectedRow; }
  CParamSlider* GetSlider(int row) const;
  const CParamTextTable& GetTexts() const { return m_texts; }
  CParamCtrlHost& GetHost() { return m_host; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void ReadTexts(int row);
  void Select(int row, CParamSlider* slider);
  void DrawRow(CDC& dc, int row, const CRect& clip);
  void FreeSliders();

  CVstPlugin* m_plugin = nullptr;
  CBitmap m_back, m_backSelected, m_thumb, m_thumbFocused, m_row, m_rowSelected;
  CFont m_font;
  CParamCtrlHost m_host;
  std::vector<CParamSlider*> m_sliders;
  CParamTextTable m_texts;
  int m_selectedRow = -1;
  CParamSlider* m_selectedSlider = nullptr;
};

class CVstView : public CView {
  DECLARE_DYNCREATE(CVstView)

 public:
  // Where the effect dialog puts the view for an editor rectangle: below the 32-pixel strip
  // of program controls, the editor's size plus the border's edges.
  static CRect ViewRect(const zep::vst::ERect& editor);
  // Creates a view of that class as a bordered child of the window hosting the editor.
  static CVstView* CreateFor(const zep::vst::ERect& editor, CWnd* parent, UINT id);
  // Opens the plug-in's editor in the view's native window; E_FAIL where there is none (the
  // offscreen platform), the plug-in untouched.
  HRESULT OpenEditor(CVstPlugin* plugin);

  void OnDraw(CDC* dc) override;

 protected:
  afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
