// The skinned controls of the articulation window's pages. Each draws bitmaps of the module,
// handles the mouse itself and tells the panel of a change by a message with lParam 0; the
// panel then reads the control's value:
// - the slider group: a number box (wheel and an in-place edit for typing), two step arrows that
//   repeat while held, and a slider, all kept on one integer value that the box shows times a
//   real step;
// - the pattern editor: a row of on/off cells over a grid with a start and an end handle;
// - the on/off switch and the note-value selector;
// - the pictures: a plain or bitmap picture drawn off screen once per change, the curve panel the
//   panel paints, the swing picture and the level bar;
// - the caption of a page tab, which leaves the hit testing of its tab to the panel.
#pragma once

#include <array>
#include <memory>

#include "kadel/ui/MenuBtn.h"
#include "platform/afx/ui/ComboBoxEx.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Static.h"

namespace zep::kadel::ui {

inline constexpr UINT WM_KADEL_PATTERN_CELL = WM_USER + 101, WM_KADEL_NOTE_PICKED = WM_USER + 103,
                      WM_KADEL_VALUE_SHOWN = WM_USER + 202, WM_KADEL_SWITCHED = WM_USER + 203,
                      WM_KADEL_NOTE_SHOWN = WM_USER + 205, WM_KADEL_PATTERN_START = WM_USER + 210,
                      WM_KADEL_PATTERN_END = WM_USER + 211, WM_KADEL_VALUE_SET = WM_USER + 1001;
inline constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeyUp = 38, kKeyDown = 40;

// A bitmap of the module copied at its own size at (x, y); its size, empty when it is missing.
CSize DrawModuleBitmap(CDC* dc, UINT id, int x, int y);
CSize ModuleBitmapSize(UINT id);
// The module's cursor `id`, or the standard arrow for 0; nothing when the module lacks it.
void ShowModuleCursor(UINT id);

// The number of a typed text in steps: times 10 for a step of 0.1, times 100 for 0.01, worked out
// on the digits and cut toward zero; `leading` reads any other step as the integer the text
// begins with, else as the number over the step (0 for a step of 0).
int TypedSteps(const CString& text, double step, bool leading);
// The value times the step as the number box shows it.
CString FormatSteps(int value, double step, int minValue);

class CSliderGroup;
class CKadelValueBox;

class CKadelValueEdit : public CEdit {
 public:
  CKadelValueEdit();
  ~CKadelValueEdit() override { m_backBrush.DeleteObject(); }
  int LastKey() const { return m_lastKey; }
  void SetBox(CKadelValueBox* box) { m_box = box; }
  // Its colours, orange on black, as its box answers the edit's question for them.
  HBRUSH CtlColor(CDC* dc);

 protected:
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  static bool EditKey(UINT key) { return key == kKeyEnter || key == kKeyEscape || key == kKeyUp || key == kKeyDown; }
  int m_lastKey = kKeyEscape;
  COLORREF m_textColor = RGB(255, 106, 0), m_backColor = 0;
  CBrush m_backBrush;
  CKadelValueBox* m_box = nullptr;
};

class CKadelValueBox : public CWnd {
 public:
  static constexpr UINT kEditId = 2001;

  ~CKadelValueBox() override;
  BOOL Create(CSliderGroup* owner, CWnd* parent, const RECT& rect, UINT id, COLORREF back, COLORREF text,
              CFont* displayFont, CFont* editFont, int bitmapId);
  void SetRange(int minValue, int maxValue, double step);
  virtual void Step(int delta) { SetValue(m_value + delta); }
  virtual void SetValue(int v);
  virtual void BeginEdit();
  // Ends the in-place edit as its focus loss or Return does.
  void EndEdit();
  int GetValue() const { return m_value; }
  double GetStep() const { return m_step; }
  int GetMin() const { return m_minValue; }
  int GetMax() const { return m_maxValue; }
  CString FormatValue() const { return FormatSteps(m_value, m_step, m_minValue); }
  CKadelValueEdit& Edit() { return m_edit; }
  // The font the value is drawn in: the display font, narrowed once where the longest value of
  // the range would not fit the box (the faces the pages name may fall back to wider ones).
  CFont* ShownFont(CDC* dc);

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  afx_msg int OnMouseActivate(CWnd* top, UINT hit, UINT message);
  afx_msg void OnEditDone(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnCtlColorEdit(WPARAM dc, LPARAM edit);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCursorAt(CPoint point);

  CKadelValueEdit m_edit;
  CSliderGroup* m_owner = nullptr;
  UINT m_controlId = 0;
  int m_pressed = 0;
  CPoint m_last;
  BYTE m_dragMode = 0;
  int m_maxValue = 0, m_minValue = 0;
  COLORREF m_backColor = 0, m_textColor = RGB(255, 255, 255);
  CFont* m_displayFont = nullptr;
  CFont m_narrowFont;
  bool m_fitted = false;
  CFont* m_editFont = nullptr;
  int m_bitmapId = 0;
  double m_step = 1.0;
  int m_value = 0;
};

// The base of the page controls that take the focus: an owner-drawn button that never clicks.
class CKadelCtrlButton : public CButton {
 public:
  BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id);
  virtual void Show(int on);
  int IsActive() const { return m_active; }
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  virtual void Draw(CDC*) {}

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
  void Notify(int code);
  void TakeFocus();

  CWnd* m_notify = nullptr;
  CRect m_rect;
  UINT m_controlId = 0;
  int m_active = 0;
};

// A bitmap control of a slider group: its owner and its four pictures (normal, pressed, ...).
class CKadelGroupCtrl : public CKadelCtrlButton {
 public:
  BOOL CreateWithBitmaps(CSliderGroup* owner, int left, int top, int right, int bottom, CWnd* parent, UINT id,
                         int normal, int pressed, int third, int fourth);
  void SetAutoRepeat(int on) { m_autoRepeat = on; }
  int IsPressed() const { return m_pressed; }

 protected:
  CSliderGroup* m_owner = nullptr;
  BYTE m_bitmapMode = 0;
  std::array<int, 4> m_bitmapIds = {};
  int m_autoRepeat = 0;
  int m_pressed = 0;
};

class CKadelStepButton : public CKadelGroupCtrl {
 public:
  static constexpr UINT_PTR kRepeatTimer = 1;
  static constexpr UINT kRepeatPeriod = 25;
  void SetDirection(BYTE direction) { m_direction = direction; }
  int RepeatCount() const { return m_repeatCount; }
  void Draw(CDC* dc) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void StepOnce();
  BYTE m_direction = 0;
  UINT_PTR m_timerId = 0;
  int m_repeatCount = -16;
};

class CKadelSlider : public CKadelGroupCtrl {
 public:
  void SetRange(int minValue, int maxValue);
  void SetValue(int v);
  void SetGeometry(int thumbX, int trackStart, int trackHeight, int trackLength);
  void SetThumbStyle(int style) { m_thumbStyle = style; }
  // Where the pointer's x puts the thumb; stores that value and tells the group.
  void MoveTo(int x);
  int GetValue() const { return m_value; }
  int GetMin() const { return m_minValue; }
  int GetMax() const { return m_maxValue; }
  int ThumbX() const { return m_thumbX; }
  int TrackStart() const { return m_trackStart; }
  int TrackLength() const { return m_trackLength; }
  CRect ThumbRect() const { return CRect(m_thumbLeft, m_thumbTop, m_thumbLeft + m_thumbWidth, m_thumbTop + m_thumbHeight); }
  void Draw(CDC* dc) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The arrow keys' steps; true when the key is the slider's.
  bool Key(UINT key);

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CPoint m_last;
  int m_thumbLeft = 0, m_thumbTop = 0, m_thumbX = 7, m_thumbHeight = 0, m_thumbWidth = 0;
  int m_trackStart = 7, m_trackHeight = 5, m_trackLength = 90;
  int m_value = 0, m_maxValue = 0, m_minValue = 0;
  int m_thumbStyle = 0;
};

// The number box, its two arrows and the slider, kept on one value.
class CSliderGroup : public CObject {
 public:
  static constexpr UINT kUpId = 2002, kDownId = 2003;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id, COLORREF back, COLORREF text, CFont* displayFont,
              CFont* editFont, int bitmapId, int gap, int style);
  void SetRange(int minValue, int maxValue, double step);
  double GetRealValue() const { return m_valueBox.GetValue() * m_valueBox.GetStep(); }
  double GetValue() const { return GetRealValue(); }
  int GetIntValue() const { return m_valueBox.GetValue(); }
  void SetRealValue(double v);
  void SetValue(int n);
  void Step(int d);
  void Hide() { Show(0); }
  void Show(int on);
  bool Exists() { return m_valueBox.GetSafeHwnd() != nullptr; }
  int GetStyle() const { return m_style; }

  CKadelValueBox m_valueBox;
  CKadelStepButton m_upButton, m_downButton;
  CKadelSlider m_slider;

 private:
  int m_style = 0;
  int m_gap = 0;
};

class CKadelPatternEdit : public CKadelCtrlButton {
 public:
  static constexpr int kTrackStart = 40, kTrackLength = 482;
  BOOL Create(CWnd* parent, int left, int top, int right, int bottom, UINT id, int back, int leftTop, int leftLower,
              int rightTop, int rightLower);
  void SetMode(int mode);
  int GetMode() const { return m_mode; }
  int GetCell(int index) const;
  void SetCell(int index, int on);
  int GetStart() const { return m_startValue; }
  int GetEnd() const { return m_endValue; }
  void SetStart(int v);
  void SetEnd(int v);
  int LeftPos() const { return m_leftPos; }
  int RightPos() const { return m_rightPos; }
  CRect LeftRect() const { return m_leftRect; }
  CRect RightRect() const { return m_rightRect; }
  void Draw(CDC* dc) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  int Cells() const { return m_mode == 1 ? 16 : 24; }
  int* CellStates() { return m_mode == 1 ? m_cells16 : m_cells24; }
  CPoint CellPoint(int i) const { return m_mode == 1 ? CPoint(50 + 30 * i, 27) : CPoint(45 + 20 * i, 27); }
  int PosOf(int v) const;
  void PlaceHandles();
  int ValueOf(int pixels) const;

  BYTE m_drawEnabled = 0;
  int m_backId = 0, m_leftLowerId = 0, m_leftTopId = 0, m_rightLowerId = 0, m_rightTopId = 0;
  int m_draggingLeft = 0, m_draggingRight = 0;
  CPoint m_last;
  int m_cells24[24] = {};
  int m_cells16[16] = {};
  CRect m_leftRect, m_rightRect;
  CSize m_leftTopSize, m_rightTopSize;
  int m_leftPos = 40, m_rightPos = 522;
  int m_backHeight = 5;
  int m_mode = 0;
  double m_rangeMax = 24.0, m_rangeMin = 0.0;
  int m_startValue = 0, m_endValue = 24;
};

class CKadelSwitch : public CButton {
 public:
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, int style);
  int GetState() const { return m_state; }
  void SetState(int state) { m_state = state; }
  int IsPressed() const { return m_pressed; }
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  int m_state = 1, m_pressed = 0, m_style = 0;
};

class CKadelNoteSelector;

// The drop-down list of a selector: one note picture per note value of the selector's kind, from
// the kind's list strip. A choice hides the list and tells the selector.
class CKadelNoteCombo : public CComboBoxEx {
 public:
  ~CKadelNoteCombo() override;
  BOOL Create(CKadelNoteSelector* owner, const RECT& rect, CWnd* parent, UINT id, int kind);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  CImageList& Images() { return m_imageList; }

 private:
  CImageList m_imageList;
  CKadelNoteSelector* m_owner = nullptr;
  int m_kind = 1;
};

// The list strip and the face strip of a selector kind (pictures 27 pixels apart), 0 for none.
UINT NoteListBitmap(int kind);
UINT NoteFaceBitmap(int kind);

// A note value chosen from a drop-down list of the kind's note values.
class CKadelNoteSelector : public CButton {
 public:
  static constexpr UINT kListId = 500;
  // The drop-down arrow at the selector's right: x 35 to 49, y 0 to 19.
  static bool InArrow(CPoint p) { return p.x >= 35 && p.x <= 49 && p.y >= 0 && p.y <= 19; }
  ~CKadelNoteSelector() override;
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, int kind);
  void SetCurSel(int index);
  int GetCurSel() const { return m_selection < 0 ? 0 : m_selection; }
  int LargestIndex() const;
  // The list's pick, as its selection change reports it.
  void Pick(int index);
  // The drop-down list, made on the first press of the arrow; null before.
  CKadelNoteCombo* List() const { return m_list.get(); }
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg LRESULT OnListPicked(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void BuildList();
  CWnd* m_parent = nullptr;
  CRect m_place;
  int m_selection = -1;
  int m_kind = 1;
  int m_arrowPressed = 0;
  std::unique_ptr<CKadelNoteCombo> m_list;
};

// The note values (ticks at 480 to the quarter) and names of a selector kind.
int NoteKindCount(int kind);
int NoteKindTicks(int kind, int index);
const char* NoteKindName(int kind, int index);
// The index of `ticks` in the kind's list, -1 when it holds no such entry.
int NoteKindIndex(int kind, int ticks);

// Who paints a curve panel.
class CKadelCurveDrawer {
 public:
  virtual ~CKadelCurveDrawer() = default;
  virtual void DrawGraph(CDC* dc, const CRect& rect, int type, int kind, int a, int b) = 0;
};

class CKadelPicture : public CWnd {
 public:
  explicit CKadelPicture(int bitmapId = 0) : m_bitmapId(bitmapId) {}
  ~CKadelPicture() override;
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  virtual void SetBitmap(int id, int redraw);
  void SetBackColor(COLORREF color) { m_backColor = color; }
  int IsDirty() const { return m_dirty; }
  // Draws the picture afresh into `dc` (the off-screen copy when it is painted).
  virtual void Render(CDC* dc);
  CDC* OffScreen() const { return m_memDC; }

 protected:
  virtual void DrawBitmap(CDC* dc);
  virtual void DrawPlain(CDC* dc);
  virtual void DrawOverlay(CDC*) {}
  void RedrawNow();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  CDC* m_memDC = nullptr;
  CBitmap* m_memBitmap = nullptr;
  CGdiObject* m_oldBitmap = nullptr;
  COLORREF m_backColor = RGB(255, 255, 255);
  int m_bitmapId = 0;
  CRect m_clientRect, m_blitRect;
  int m_dirty = 1;
};

class CKadelGraphPanel : public CKadelPicture {
 public:
  void SetDrawer(CKadelCurveDrawer* drawer, int type, int kind) {
    m_drawer = drawer;
    m_curveType = type;
    m_curveKind = kind;
  }
  void SetArgs(int a, int b) {
    m_argA = a;
    m_argB = b;
  }
  void Redraw() {
    m_dirty = 1;
    RedrawNow();
  }

 protected:
  void DrawPlain(CDC* dc) override;

 private:
  CKadelCurveDrawer* m_drawer = nullptr;
  int m_curveType = -1, m_curveKind = 0, m_argA = 0, m_argB = 0;
};

class CKadelSwingPicture : public CKadelPicture {
 public:
  explicit CKadelSwingPicture(int bitmapId = 194) : CKadelPicture(bitmapId) {}
  void SetValue(int v);
  int GetValue() const { return m_value; }
  // Where the second note of each pair stands after the first and how wide its beam is; false
  // for a value outside 0 to 100.
  static bool SecondNote(int value, int* offset, int* beam);

 protected:
  void DrawBitmap(CDC* dc) override;

 private:
  int m_value = 50;
};

class CKadelLevelBar : public CKadelPicture {
 public:
  explicit CKadelLevelBar(int bitmapId) : CKadelPicture(bitmapId) {}
  void SetRange(int minValue, int maxValue);
  void SetDirection(int direction);
  void SetValue(int v);
  int GetValue() const { return m_value; }
  // The covered part of a client rectangle: the part beyond the value.
  CRect Cover(const CRect& client) const;

 protected:
  void DrawBitmap(CDC* dc) override;

 private:
  int m_min = 0, m_max = 100, m_value = 0, m_direction = 0, m_rangeDirty = 0;
};

// The caption of a page tab: its text raised when its tab is the selected one, grey otherwise, in
// the font the module's strings name. Presses, releases and moves go to the parent as WM_NOTIFY
// with codes 1, 0 and 2; the parent asks for the event's keys and point in its own coordinates.
class CKadelCaptionLabel : public CStatic {
 public:
  enum { kButtonUp = 0, kButtonDown = 1, kMouseMove = 2 };
  CKadelCaptionLabel();
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  void SetText(const CString& text) { SetWindowText(text); }
  void SetSelected(int selected) { m_selected = selected; }
  int IsSelected() const { return m_selected; }
  void GetMouse(UINT* flags, int* x, int* y) const;
  // The face of the tab under the caption, which the caption's background takes.
  void SetFaceColors(COLORREF selected, COLORREF normal) {
    m_selectedFace = selected;
    m_normalFace = normal;
  }
  CFont& Font() { return m_font; }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point) { Forward(kButtonDown, flags, point); }
  afx_msg void OnLButtonUp(UINT flags, CPoint point) { Forward(kButtonUp, flags, point); }
  afx_msg void OnMouseMove(UINT flags, CPoint point) { Forward(kMouseMove, flags, point); }
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  void Forward(UINT code, UINT flags, CPoint point);
  CFont m_font;
  int m_selected = 0;
  UINT m_flags = 0;
  int m_x = 0, m_y = 0;
  COLORREF m_selectedFace = RGB(200, 205, 215), m_normalFace = RGB(70, 76, 88);
};

}  // namespace zep::kadel::ui
