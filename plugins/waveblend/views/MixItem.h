// The mixer strips' windowless controls: each knows its rectangle in the owner view's scrolled
// content, its value and range, draws itself into a device context and reacts to the input the
// view's item group routes to it; every change goes to the owner view as WM_NOTIFY or one of the
// private messages below. Knob, fader and meter are in MixDrawnItems.h.
#pragma once

#include <vector>

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/RectTracker.h"
#include "platform/afx/ui/Static.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/model/MixerTypes.h"

namespace zep::mixview {

// Messages between the controls and their owner view.
inline constexpr UINT WM_MIX_ITEMSTATUS = WM_USER + 73;
inline constexpr UINT WM_MIX_GETCURSORITEM = WM_USER + 74;
inline constexpr UINT WM_MIX_FINDITEM = WM_USER + 75;
inline constexpr UINT WM_MIX_ITEMRELEASED = WM_USER + 76;
inline constexpr UINT WM_MIX_ITEMMENU = WM_USER + 77;
// The edit box closed without committing.
inline constexpr UINT MIXEDIT_END = 0x200;
// Every in-place name edit box.
inline constexpr UINT kNameEditId = 27045;
// Keys typed into a name are the name's alone: no shortcut takes them.
inline bool NameEditHasFocus() {
  const CWnd* focus = CWnd::GetFocus();
  return focus && focus->GetDlgCtrlID() == kNameEditId;
}
// The key messages the host's main window can take as its shortcut keys.
inline bool IsHostKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= 0x0108; }
// The step commands every control takes.
inline constexpr UINT kCmdAdd1 = 27214, kCmdSubtract1 = 27215, kCmdAdd10 = 27216, kCmdSubtract10 = 27217,
                      kCmdOpenMenu = 27218;

class CMixItem;
class CMixItemGroup;

// Copies a band of a bitmap (from sx, sy) to (x, y) of a device context; nothing without one.
void BlitBitmap(CDC* dc, int x, int y, int w, int h, CBitmap* bitmap, int sx, int sy);

struct MixItemNotify {
  NMHDR hdr;
  CMixItem* item;
};

// Which strip holds a control and which of its parameters the control shows.
struct MixItemKey {
  int kind = 16, unit = 0, index = 0, param = 0;
  bool operator==(const MixItemKey&) const = default;
};

// A strip of a view: its address, its rectangle in content coordinates and its controls.
struct MixStrip {
  virtual ~MixStrip() = default;
  mixer::MixerUnitAddress address{};
  CRect rect;
  std::vector<CMixItem*> items;
};

class CMixItem : public CRectTracker {
 public:
  ~CMixItem() override = default;
  virtual void OnLButtonUp(UINT flags, int x, int y);
  virtual void OnLButtonDown(UINT flags, int x, int y);
  virtual void OnMouseMove(UINT flags, int x, int y) {}
  virtual void OnLButtonDblClk(UINT flags, int x, int y) {}
  virtual void OnRButtonUp(UINT flags, int x, int y);
  virtual void OnKeyUp(UINT ch, UINT repeat, UINT flags) {}
  virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags) {}
  virtual BOOL OnMouseWheel(UINT flags, short delta, int x, int y) { return FALSE; }
  virtual void OnCommand(UINT id);
  virtual void Draw(CDC* dc) {}

  void Init(const CRect& rect, CWnd* owner, int changeParam, BOOL sendChange);
  void SetValue(int v);
  int GetValue() const { return m_value; }
  void SetRange(int min, int max, BOOL redraw);
  int GetMin() const { return m_min; }
  int GetMax() const { return m_max; }
  void ClampValue();
  void CommitValue();
  void StepValue(int delta);
  void SetText(const CString& text);
  const CString& GetText() const { return m_text; }
  void SendChangeMessage();
  void TakeFocus();
  void SetEnabled(BOOL on) { m_enabled = on; }
  BOOL IsEnabled() const { return m_enabled; }
  void EnableTooltip() { m_tooltip = TRUE; }
  BOOL HasTooltip() const { return m_tooltip; }
  void SetVisible(BOOL shown);
  BOOL IsVisible() const { return m_visibility != 0; }
  void SetOffset(int dx, int dy);
  CPoint GetOffset() const { return m_offset; }
  CRect GetRect() const { return m_rect; }
  CMixItem* GetFocusedItem() const;
  bool IsFocused() const { return GetFocusedItem() == this; }
  void Redraw();
  void DrawClipped(CDC* dc, const CRect& clip);
  BOOL IsOutsideDeadZone(int x, int y) const;
  // The owner's scroll positions and the control's corner on its client area.
  CPoint Scroll() const;
  CPoint ScreenCorner() const { return m_rect.TopLeft() - Scroll(); }
  void Notify(UINT code);
  CWnd* Owner() const { return m_owner; }

  MixItemKey m_key;
  // The string naming the control's parameter in the status text (0: none).
  UINT m_nameId = 0;
  CMixItemGroup* m_group = nullptr;
  CFont* m_font = nullptr;
  int m_changeParam = 0;

 protected:
  CWnd* m_owner = nullptr;
  int m_value = 0, m_min = 0, m_max = 127, m_previous = 0;
  BOOL m_enabled = TRUE;
  CString m_text;
  int m_pressX = 0, m_pressY = 0;
  BOOL m_sendChange = FALSE;
  int m_dragState = 2;
  CMixItem* m_pressed = nullptr;
  BOOL m_tooltip = FALSE;
  int m_visibility = 5;
  CRect m_layout;
  CPoint m_offset{0, 0};
};

class CMixItemEdit;

class CMixTxtItem : public CMixItem {
 public:
  ~CMixTxtItem() override;
  void Setup(const CRect& rect, CWnd* owner, int changeParam, CBitmap* background, CFont* font, BOOL sendChange);
  void SetEditable(BOOL on) { m_editable = on; }
  void SetTextColor(COLORREF colour);
  COLORREF TextColor() const { return m_textColour; }
  CMixItemEdit* BeginEdit();
  void EndEdit();
  CString GetEditText() const;
  CMixItemEdit* Edit() const { return m_edit; }

  void OnLButtonDblClk(UINT flags, int x, int y) override;
  void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
  void OnCommand(UINT id) override;
  void Draw(CDC* dc) override;

 private:
  CBitmap* m_background = nullptr;
  CMixItemEdit* m_edit = nullptr;
  BOOL m_editable = FALSE;
  int m_originX = 0, m_originY = 2;
  COLORREF m_textColour = RGB(255, 128, 64), m_focusColour = RGB(0, 255, 0);
};

// An in-place edit box of the mixer in colours of its own: once set, they are what it answers
// when its parent passes on the edit's colour query.
class CColouredEdit : public CEdit {
 public:
  void SetColours(COLORREF text, COLORREF background);
  // The background brush with the colours put into the context; null before they are set.
  HBRUSH CtlColor(CDC* dc);
  // The parent's colour query for this box answered (true, the brush in *result).
  bool AnswersColour(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 private:
  bool m_coloured = false;
  COLORREF m_text = 0, m_background = 0;
  CBrush m_brush;
};

// The edit box of a text box, white on black: Enter sends NM_RETURN, Escape and the loss of
// focus MIXEDIT_END.
inline constexpr COLORREF kItemEditText = RGB(255, 255, 255), kItemEditBackground = RGB(0, 0, 0);
class CMixItemEdit : public CColouredEdit {
 public:
  CMixItemEdit(CWnd* owner, CMixTxtItem* item) : m_ownerView(owner), m_item(item) {}
  BOOL PreTranslateMessage(MSG* msg) override;
  CMixTxtItem* Item() const { return m_item; }

 protected:
  afx_msg void OnKillFocus(CWnd* next);
  DECLARE_MESSAGE_MAP()

 private:
  void Send(UINT code);
  CWnd* m_ownerView;
  CMixTxtItem* m_item;
};

// Button styles.
inline constexpr int kBtnMomentary = 0x001, kBtnRadio = 0x002, kBtnToggle = 0x004, kBtnMultiState = 0x008,
                     kBtnAlternate = 0x010, kBtnFocusFrame = 0x020, kBtnHotArea = 0x040, kBtnOnPress = 0x100;

class CMixBtnItem : public CMixItem {
 public:
  void Setup(const CRect& rect, CWnd* owner, int changeParam, int style, CBitmap* off, CBitmap* pressed, CBitmap* on,
             CFont* captionFont, BOOL sendChange);
  void SetCaptionColors(COLORREF on, COLORREF off) {
    m_onColour = on;
    m_offColour = off;
  }
  void SetAlternateBitmaps(CBitmap* off, CBitmap* pressed, CBitmap* on);
  void UseAlternateBitmaps(BOOL on) { m_useAlternate = on; }
  void SetHotArea(const CRect& r) { m_hot = r; }
  void SetCaptionRect(const CRect& r) { m_caption = r; }
  void SetStateBitmaps(std::vector<CBitmap*> bitmaps) { m_states = std::move(bitmaps); }
  int Style() const { return m_style; }
  BOOL PressedLook() const { return m_pressedLook; }
  // The bitmap Draw copies.
  CBitmap* CurrentBitmap() const;

  void OnLButtonDown(UINT flags, int x, int y) override;
  void OnLButtonUp(UINT flags, int x, int y) override;
  void OnLButtonDblClk(UINT flags, int x, int y) override;
  void OnCommand(UINT id) override;
  void Draw(CDC* dc) override;

 private:
  int m_style = 0;
  BOOL m_pressedLook = FALSE, m_pressedInHot = FALSE, m_useAlternate = FALSE;
  CBitmap *m_off = nullptr, *m_pressedBmp = nullptr, *m_on = nullptr;
  CBitmap *m_altOff = nullptr, *m_altPressed = nullptr, *m_altOn = nullptr;
  std::vector<CBitmap*> m_states;
  COLORREF m_onColour = RGB(0, 0, 0), m_offColour = RGB(0, 0, 0);
  CRect m_hot, m_caption;
};

// A view's controls: finds the one under the pointer and hands it the mouse and keyboard.
class CMixItemGroup {
 public:
  ~CMixItemGroup();
  void Init(CWnd* owner, UINT controlId, std::vector<MixStrip*>* strips, BOOL withTooltip);
  void Add(CMixItem* item);
  CMixItem* GetAt(size_t i) const { return i < m_items.size() ? m_items[i] : nullptr; }
  size_t GetCount() const { return m_items.size(); }
  // Always FALSE: the owner's own handling follows.
  BOOL HandleMessage(const MSG* msg);
  CMixItem* HitTest(int x, int y) const;
  MixStrip* FindStrip(int x, int y, int* index) const;
  CMixItem* FindItem(const MixItemKey& key) const;
  void UpdateTooltip(CMixItem* item);
  LRESULT ForwardMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  CWnd* Owner() const { return m_owner; }
  UINT ControlId() const { return m_id; }
  CMixItem* Pressed() const { return m_pressed; }
  const CToolTipCtrl* Tooltip() const { return m_tip; }

 private:
  void CreateTooltip();
  CPoint ItemPoint(const CMixItem* item, int x, int y) const;
  CWnd* m_owner = nullptr;
  std::vector<CMixItem*> m_items;
  CMixItem* m_pressed = nullptr;
  CStatic m_idWindow;
  UINT m_id = 0;
  CToolTipCtrl* m_tip = nullptr;
  CString m_tipText;
  CRect m_tipRect;
  std::vector<MixStrip*>* m_strips = nullptr;
};

}  // namespace zep::mixview
