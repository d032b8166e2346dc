// What the three bar panels share: creation inside their page, painting the skin of the layout
// with the panel's indicators over it, moving the controls between the docked and the floating
// layout, switching their redrawing off and on, and dragging the bar by the panel's background.
#pragma once

#include <vector>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/playdeck/BarButton.h"
#include "plugins/playdeck/BarDoc.h"

class CBarPage;

// One button of a panel: its place in both layouts and its bitmaps.
struct BarButtonSpec {
  UINT id;
  int smallX, smallY, width, height, largeX, largeY;
  UINT normal, pressed, on, disabled;
  BOOL autoRepeat;
};

// A panel's skins and off-screen buffers per layout.
struct BarSkin {
  UINT large, small;
  SIZE largeBuffer, smallBuffer;
};

class CBarPanel : public CWnd {
 public:
  explicit CBarPanel(CBarDoc* doc) : m_doc(doc) {}

  // The panel as a visible child of the page at its creation rectangle.
  BOOL CreatePanel(CBarPage* page, const RECT& rect);
  virtual void Notify(const TransportBarNotify& notify) = 0;
  virtual void BeginEntry(int type) {}
  // Moves every control to its rectangle in the layout, without repainting.
  void SetLayout(BOOL large);
  BOOL IsLarge() const { return m_large; }
  // Off: WM_SETREDRAW FALSE to the panel and its controls; on: TRUE and repainted.
  void SetRedrawAll(BOOL on);
  CBarButton* Button(UINT id);
  // Every control of the panel: its buttons and fields.
  virtual std::vector<CWnd*> Controls();
  CBarDoc* Doc() const { return m_doc; }
  // The page's document went away: the panel goes on with no host.
  void ForgetDocument() { m_doc = nullptr; }
  // Disabled with its controls while a modal loop of its thread runs (what was disabled
  // already stays so afterwards).
  BOOL InModalState() const { return m_modalDepth > 0; }

 protected:
  ITransportHost* Host() const;
  const CTimeConverter* Converter() const;
  virtual BarSkin Skin() const = 0;
  virtual void DrawIndicators(CDC* dc) {}
  virtual void MoveFields(BOOL large) {}
  void CreateButtons(const BarButtonSpec* specs, size_t count);
  // The two display fonts, from the string table.
  void LoadFonts();
  // Plain notifications act at the release, auto-repeat ones while held.
  static BOOL ActsOn(const NMHDR* hdr);
  void InvalidateIndicator(const CRect& large, const CRect& small);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc) { return TRUE; }
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnEntryOwner(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CBarDoc* m_doc;
  CBarPage* m_page = nullptr;
  BOOL m_large = FALSE;
  std::vector<BarButtonSpec> m_specs;
  std::vector<CBarButton*> m_buttons;
  CFont m_editFont, m_valueFont;

 private:
  static void OnModalLoop(void* self, HWND modal, BOOL begin);
  void StopListening();
  bool m_listening = false;
  int m_modalDepth = 0;
  std::vector<HWND> m_modalDisabled;

 public:
  ~CBarPanel() override;
};
