// The monitor windows over the engine's text dumps: the note data, expression data and errors of
// the whole run, and the expression rules, rule probabilities and expression hits of the
// selected time range. Each is modal, reads what it shows from the panel's processing facade
// when it opens and when another tree item is picked, scales its controls with its size and
// opens where the last window of its kind was closed.
#pragma once

#include <vector>

#include "kadel/ui/MonitorCtrls.h"
#include "platform/afx/ui/Dialog.h"

class CKadelProc;

namespace zep::kadel::ui {

class CProcDialog;

// Text colours of a monitor's list by colour kind: black, blue, red.
COLORREF MonitorTextColor(int kind, COLORREF unchanged);

class CKadelMonDlg : public CDialog {
 public:
  enum Kind { kWrk, kExp, kErr, kRul, kProb, kHit, kKinds };
  static constexpr UINT kTreeId = 30072, kListId = 30133, kErrListId = 30136, kSetTreeId = 30139, kIcon = 30218;

  BOOL OnInitDialog() override;
  BOOL DestroyWindow() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  int m_colorKind = 0;
  int GetInitWidth() const { return m_initWidth; }
  int GetInitHeight() const { return m_initHeight; }
  // Where the last window of a kind was closed (all zero before the first).
  static CRect& Remembered(Kind kind);

 protected:
  CKadelMonDlg(UINT templateId, CProcDialog* panel, Kind kind);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  // Fills what the window shows.
  virtual void Refresh() = 0;
  // The pictures of the trees and the list's colours, before the first refresh.
  virtual void Prepare() {}
  // A tree's selection moved (not while the window refills itself): the list is filled again.
  void OnTreeSelChanged();
  virtual CWnd* ListWindow() { return nullptr; }
  virtual void FillList() {}
  // Registers a child for measuring and scaling: `fixedLeft` keeps its left edge.
  void Scaled(CWnd& child, bool fixedLeft) { m_children.push_back({&child, {}, fixedLeft}); }
  void ApplyColorKind(CKadelMonListBox& list, bool markErrors);
  CKadelProc* Proc() const;
  void SetRangeCaption(const char* name, int index);

  CProcDialog* m_pPanel;
  BOOL m_filling = FALSE;

 private:
  struct Child {
    CWnd* wnd;
    CRect rect;
    bool fixedLeft;
  };
  Kind m_kind;
  std::vector<Child> m_children;
  int m_initWidth = 0, m_initHeight = 0;
  HICON m_hIcon = nullptr;
};

// The note data (work data) and expression data of the whole run: parts and voices on the left,
// the chosen one's lines on the right.
class CKadelDataMonDlg : public CKadelMonDlg {
 public:
  void DoDataExchange(CDataExchange* dx) override;
  CKadelPartTree m_tree;
  CKadelMonListBox m_list;

 protected:
  CKadelDataMonDlg(UINT templateId, CProcDialog* panel, Kind kind, bool expressions);
  void Prepare() override;
  void Refresh() override;
  CWnd* ListWindow() override { return &m_list; }
  void FillTree();
  void FillList() override;

 private:
  bool m_expressions;
};

class CKadelWrkMonDlg : public CKadelDataMonDlg {
 public:
  static constexpr UINT kTemplate = 30132;
  explicit CKadelWrkMonDlg(CProcDialog* panel) : CKadelDataMonDlg(kTemplate, panel, kWrk, false) {}
};

class CKadelExpMonDlg : public CKadelDataMonDlg {
 public:
  static constexpr UINT kTemplate = 30134;
  explicit CKadelExpMonDlg(CProcDialog* panel) : CKadelDataMonDlg(kTemplate, panel, kExp, true) {}
};

class CKadelErrMonDlg : public CKadelMonDlg {
 public:
  static constexpr UINT kTemplate = 30135;
  explicit CKadelErrMonDlg(CProcDialog* panel);
  void DoDataExchange(CDataExchange* dx) override;
  CKadelMonListBox m_list;

 protected:
  void Refresh() override;
};

// The sections of the selected time range's rule text and the lines of the chosen one.
class CKadelRulMonDlg : public CKadelMonDlg {
 public:
  static constexpr UINT kTemplate = 30137;
  CKadelRulMonDlg(CProcDialog* panel, int timeRange, CStringList* ruleText);
  void DoDataExchange(CDataExchange* dx) override;
  CKadelRulTree m_tree;
  CKadelMonListBox m_list;

 protected:
  void Prepare() override;
  void Refresh() override;
  CWnd* ListWindow() override { return &m_list; }
  void FillList() override;

 private:
  void ShowLines(const CStringList& lines);
  CStringList* m_ruleText;
  int m_timeRange;
};

// The selected time range's note data, each line with the chosen rule set's outcome; the notes
// the set fired on are marked.
class CKadelProbMonDlg : public CKadelMonDlg {
 public:
  static constexpr UINT kTemplate = 30138;
  static constexpr COLORREF kFiredColor = 0x808000;
  CKadelProbMonDlg(CProcDialog* panel, int timeRange, CStringList* ruleText);
  void DoDataExchange(CDataExchange* dx) override;
  CKadelRulSetTree m_setTree;
  CKadelPartTree m_tree;
  CKadelMonListBox m_list;

 protected:
  void Prepare() override;
  void Refresh() override;
  CWnd* ListWindow() override { return &m_list; }
  void FillPartTree();
  void FillSetTree();
  void FillList() override;

 private:
  CStringList* m_ruleText;
  CStringList m_noMarks{10};
  int m_timeRange;
};

// A list of texts, one top-level item each.
class CKadelHitMonDlg : public CKadelMonDlg {
 public:
  static constexpr UINT kTemplate = 30140;
  CKadelHitMonDlg(CProcDialog* panel, int captionIndex, CStringList* entries);
  void DoDataExchange(CDataExchange* dx) override;
  CKadelPartTree m_tree;

 protected:
  void Prepare() override { m_tree.LoadImages(); }
  void Refresh() override;

 private:
  CStringList* m_entries;
  int m_captionIndex;
};

}  // namespace zep::kadel::ui
