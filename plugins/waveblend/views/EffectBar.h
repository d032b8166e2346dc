// The bar across the top of the mixer's effect editors: the on/off button at the left, the
// program field in the middle (its arrow lists the programs, Ctrl+Up/Down step through them, a
// double click renames the current one in place) and the list button to its right, all drawn
// from the mixer's bitmaps. Every choice goes to the bar's notify window as WM_NOTIFY from the
// panel (control kPanelId): code kProgramChanged and NM_RETURN (a new name) from the field,
// NM_CLICK with a CEffectBarNotify for the buttons.
#pragma once

#include <vector>

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/views/MixItem.h"
#include "plugins/waveblend/views/StripArt.h"

namespace zep::mixview {

inline constexpr UINT kProgramChanged = 1, kProgramEditEnd = 512;
inline constexpr UINT kRenameEditId = 27045, kPanelId = 10242, kSelectorId = 10290;
// The field's step commands: previous, next, the list.
inline constexpr UINT kCmdProgramUp = 27214, kCmdProgramDown = 27215, kCmdProgramList = 27218;

// The editor bars' and remote dialog's font from string 32894: "size in tenths of a point,face".
void CreateBarFont(CFont* font);
// The window icons of the effect editors' frames (the module loads each once).
inline constexpr UINT kIconDmoEditor = 10291, kIconVstEditor = 10292, kIconInstrumentEditor = 10293;
void SetEditorIcon(CWnd* frame, UINT iconId);

// The field's rename box: Enter sends NM_RETURN, Escape and the loss of the focus 512, to its
// parent as WM_NOTIFY from kRenameEditId. Its colours, once set, are what it answers when its
// parent passes on the edit's colour query.
inline constexpr COLORREF kRenameText = RGB(255, 255, 255), kRenameBackground = RGB(9, 7, 28);

class CProgramNameEdit : public CColouredEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;
  // Made as a child of `parent` over `rect`, white on the rename background with no margins.
  BOOL CreateRenameBox(DWORD style, const CRect& rect, CWnd* parent, UINT id);

 protected:
  afx_msg void OnKillFocus(CWnd* next);
  DECLARE_MESSAGE_MAP()

 private:
  void Send(UINT code);
  bool m_ended = false;
};

class CProgramSelector : public CWnd {
 public:
  ~CProgramSelector() override;
  BOOL Create(CWnd* parent, const CRect& rect, UINT id, CStripArt* art);
  void SetNames(std::vector<CString> names) { m_names = std::move(names); }
  const std::vector<CString>& Names() const { return m_names; }
  // The entry shown (out of range: nothing changes; no notification).
  void SelectIndex(int i);
  bool SelectByName(const CString& name);
  bool GetName(int i, CString* out) const;
  int CurrentIndex() const { return m_current; }
  const CString& CurrentText() const { return m_text; }
  void SetFont(CFont* font) { m_font = font; }
  // Where the notifications go instead of the parent (then sent as from the parent).
  void SetNotifyTarget(CWnd* target) { m_target = target; }
  // The popup list at the field's lower left; a choice selects and notifies.
  void ShowList();
  // kCmdProgramUp/Down: the previous/next entry, notified (nothing at the ends); kCmdProgramList:
  // the list.
  void Step(UINT command);
  void BeginRename();
  void EndRename();
  CProgramNameEdit* RenameEdit() const { return m_edit; }
  // The tip over the name, showing the whole current name.
  CToolTipCtrl& ToolTip() { return m_tip; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnMouseMove(UINT flags, CPoint at);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint at);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint at);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnCloseRename(WPARAM, LPARAM);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  static constexpr UINT kCloseRename = WM_USER + 79;
  void Notify(UINT code);
  // The box hidden at once and destroyed once its own handling has returned.
  void CloseRenameLater();
  CRect ArrowRect() const;
  std::vector<CString> m_names;
  CString m_text;
  CFont* m_font = nullptr;
  CStripArt* m_art = nullptr;
  int m_current = 0;
  CProgramNameEdit* m_edit = nullptr;
  CProgramNameEdit* m_closing = nullptr;
  bool m_arrowPressed = false;
  CWnd* m_target = nullptr;
  CToolTipCtrl m_tip;
  CString m_tipText;
};

// What a button of the bar reports: which (1 the list button, 2 on/off) and the state (1 for
// the list button, the new on state for on/off).
struct CEffectBarNotify {
  NMHDR hdr;
  void* panel;
  int which;
  int state;
};

class CEffectBarPanel : public CWnd {
 public:
  // The selector's width and the end of the field (f) for a panel this wide.
  static int SelectorWidth(int panelWidth);
  static int FieldEnd(int panelWidth);
  BOOL Create(CWnd* bar, CWnd* notify, CStripArt* art);
  CProgramSelector& Selector() { return m_selector; }
  void SetOn(bool on);
  bool IsOn() const { return m_on; }
  void SetDimmed(bool dimmed);
  CRect ListButtonRect() const;
  CRect OnOffRect() const { return CRect(9, 4, 31, 26); }
  // Ctrl+Left is the list button; Ctrl+Up, Right and Down step the field.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint at);
  afx_msg void OnLButtonUp(UINT flags, CPoint at);
  DECLARE_MESSAGE_MAP()

 private:
  void Send(int which, int state);
  CProgramSelector m_selector;
  CFont m_font;
  CStripArt* m_art = nullptr;
  CWnd* m_notify = nullptr;
  bool m_listPressed = false, m_onPressed = false, m_on = false, m_dimmed = false;
};

// The bar itself: 32 pixels high across its frame, the panel 2 pixels narrower.
class CEffectBar : public CWnd {
 public:
  static constexpr int kHeight = 32;
  // notify: the window the panel reports to (the frame when null).
  BOOL Create(CWnd* frame, int width, CWnd* notify = nullptr);
  CEffectBarPanel& Panel() { return m_panel; }
  CProgramSelector& Selector() { return m_panel.Selector(); }
  // The list button in screen coordinates.
  CRect GetListButtonRect() const;
  void PostNcDestroy() override {}

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CEffectBarPanel m_panel;
  CStripArt m_art;
};

}  // namespace zep::mixview
