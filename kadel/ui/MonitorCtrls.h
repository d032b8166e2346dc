// The controls of the monitor windows: the text list that marks lines in a second colour (by
// the event tag an error line shares, or by a line's item data) and offers copy and select all,
// and the three navigation trees that answer which part, voice, rule section or rule set is
// selected as indexes.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/TreeCtrl.h"

namespace zep::kadel::ui {

class CKadelMonListBox : public CListBox {
 public:
  static constexpr UINT kPopupMenu = 30225, kCmdCopy = 30227, kCmdSelectAll = 30230;
  static constexpr int kLineHeight = 14, kPixelsPerByte = 6;

  CKadelMonListBox() = default;

  virtual int AddLine(const char* text);
  virtual int InsertLine(int index, const char* text);
  virtual void ClearLines();
  virtual void SetTextColor(COLORREF color, BOOL redraw);
  // Keeps copies of the error lines that begin with "w" or "e".
  virtual void SetMarkList(const CStringList& errors, BOOL redraw);
  virtual void SetMarkColor(COLORREF color) { m_markColor = color; }
  virtual COLORREF GetMarkColor() const { return m_markColor; }
  virtual void SetMarkByTag(int byTag) { m_markByTag = byTag; }
  virtual int IsMarkByTag() const { return m_markByTag; }

  COLORREF GetTextColor() const { return m_textColor; }
  const CStringList& GetMarkList() const { return m_markList; }
  // The colour line `index` is drawn in when it is not selected.
  COLORREF LineColor(int index) const;
  // The selected lines in order, each ended by CR LF.
  CString SelectedText() const;

  // The event tag of a line: "w" or "e", a decimal number, then ':' (e.g. "w12: ..."); false
  // when the line has none.
  static bool ParseTag(const CString& line, long* number, char* letter);

  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateExtent(const char* text);
  void Repaint();
  void CopySelection();
  COLORREF TagColor(const CString& line) const;

  COLORREF m_textColor = 0;
  COLORREF m_markColor = 255;
  CStringList m_markList{10};
  int m_markByTag = 1;
};

// What the three trees share: their pictures (16 x 16, from icons of the module), a root, and
// the open or closed folder of an item as it expands or collapses.
class CKadelMonTree : public CTreeCtrl {
 public:
  ~CKadelMonTree() override;
  virtual void DeleteAll();
  void LoadImages();
  void InsertRoot(LPCTSTR text);
  void SelectRoot();
  HTREEITEM Root() const { return m_root; }
  // The monitor hands the tree's TVN_ITEMEXPANDED here; the result is 0.
  void OnItemExpanded(const NMTREEVIEW* nm, LRESULT* result);

 protected:
  CKadelMonTree(const UINT* icons, int count) : m_icons(icons), m_iconCount(count) {}
  HTREEITEM Insert(LPCTSTR text, int image, HTREEITEM parent) { return InsertItem(text, image, image, parent, TVI_LAST); }
  // The place of `item` among `parent`'s children, from 0; -1 when it is none of them.
  int ChildIndex(HTREEITEM parent, HTREEITEM item) const;
  HTREEITEM m_root = nullptr;

 private:
  const UINT* m_icons;
  int m_iconCount;
  CImageList m_images;
  BOOL m_imagesLoaded = FALSE;
};

// The parts and voices of the note or expression data.
class CKadelPartTree : public CKadelMonTree {
 public:
  CKadelPartTree();
  void AddPart(LPCTSTR text);
  // Under the first part whose text is `part`; nothing when none is.
  void AddVoice(LPCTSTR part, LPCTSTR voice);
  // (-1, -1) the root, (k, -1) the k-th part, (k, j) its j-th voice.
  BOOL GetSelPartVoice(int* part, int* voice) const;
};

// The sections of a rule text: two init sections, the "Sub" and "Set" groups and their items.
class CKadelRulTree : public CKadelMonTree {
 public:
  CKadelRulTree();
  void DeleteAll() override;
  void AddInit(int index, LPCTSTR text);
  void AddSubGroup();
  void AddSub(LPCTSTR text);
  void AddSetGroup();
  void AddSet(LPCTSTR text);
  // -5 the root, -4 and -3 the init items, -2 the Set group, n its n-th set.
  BOOL GetSelInitSet(int* code) const;
  // -1 the Sub group, n its n-th subroutine.
  BOOL GetSelSub(int* code) const;

 private:
  HTREEITEM m_init[2] = {};
  HTREEITEM m_setGroup = nullptr;
  HTREEITEM m_subGroup = nullptr;
};

// The rule sets of a rule text under one root.
class CKadelRulSetTree : public CKadelMonTree {
 public:
  CKadelRulSetTree();
  void AddSet(LPCTSTR text);
  // -1 the root, n the n-th set.
  BOOL GetSelSet(int* index) const;
};

// ---- reading rule texts, line by line

// The first token of a line with the rule text's separators.
CString RuleLineToken(const CString& line);
// How many lines head init sections, subroutines and rule sets (0 without a text).
int CountInitHeaders(const CStringList* text);
int CountSubHeaders(const CStringList* text);
int CountSetHeaders(const CStringList* text);
// The lines of rule set (sub false) or subroutine (sub true) n, from its header line on.
void CutRuleSection(const CStringList* text, bool sub, int n, CStringList* out);
// The lines of init section k (its header, a bare "#init" for 0, also for 2).
void CutInitSection(const CStringList* text, int k, CStringList* out);
// A probability line's outcome: ", out = 1" or ", out = 0" ending a line longer than nine bytes
// is cut off and gives 1 or 0; any other line is shown whole with 0.
int SplitOutcome(const CString& line, CString* shown);

}  // namespace zep::kadel::ui
