// The list of processing time ranges inside the panel: five rows at a time, each with its start
// and end as measure/beat/tick text, its rule type and rule file, and buttons to add a range
// above or below, delete it and process it. Adding and deleting change the time manager at
// once; edits of a row wait in the dialog's copies until a range is processed.
#pragma once

#include <cstdint>

#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/ui/ColorCtrls.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"

namespace zep::kadel::ui {

class CProcDialog;

// A tick time as measure/beat/tick ("%d/%02d/%03d", measure and beat from 1) by the work data's
// meter; empty without work data.
CString FormatRangeTime(const CKadelWrk* wrk, int64_t time);
// Measure, beat and tick of "m/b/t", each part all decimal digits; false otherwise, and for a
// part beyond 32 bits.
bool ParseRangeTime(const CString& text, DWORD* measure, DWORD* beat, DWORD* tick);
// Whether two ranges of the list overlap, a later one taken against each earlier one.
bool RangesOverlap(const CKadelTimeDataList& ranges);

class CKadelTimeRangeDlg : public CDialog {
 public:
  static constexpr int kRows = 5;
  static constexpr UINT kTemplate = 30003;
  // Control ids by row; Add has a sixth below the last row.
  static constexpr UINT kAdd[kRows + 1] = {30009, 30011, 30029, 30039, 30049, 30059};
  static constexpr UINT kDel[kRows] = {30010, 30012, 30030, 30040, 30050};
  static constexpr UINT kNumber[kRows] = {30013, 30021, 30031, 30041, 30051};
  static constexpr UINT kStart[kRows] = {30014, 30022, 30032, 30042, 30052};
  static constexpr UINT kTilde[kRows] = {30016, 30023, 30033, 30043, 30053};
  static constexpr UINT kEnd[kRows] = {30015, 30024, 30034, 30044, 30054};
  static constexpr UINT kType[kRows] = {30017, 30025, 30035, 30045, 30055};
  static constexpr UINT kFile[kRows] = {30018, 30026, 30036, 30046, 30056};
  static constexpr UINT kGo[kRows] = {30020, 30027, 30037, 30047, 30057};
  static constexpr UINT kFrame[kRows] = {30019, 30028, 30038, 30048, 30058};

  CKadelTimeRangeDlg();
  ~CKadelTimeRangeDlg() override;

  virtual BOOL Create(CProcDialog* panel, CWnd* parent);
  void MakeRowFrames();
  void Reset();
  void SetTimeMgr(CKadelTimeMgr* manager);
  int GetSelected() const { return m_selected; }
  int GetTopIndex() const { return m_top; }
  int GetScrollMax() const { return m_scrollMax; }
  const CKadelTimeDataList* GetRangeList() const { return m_list; }

  // ---- the commands of a row (the range at top index + row)
  void AddBefore(int row);
  void AddAfter(int row);
  void Delete(int row);
  void CommitStart(int row);
  void CommitEnd(int row);
  void ChangeRuleType(int row, int type);
  int ChooseRuleFile(int row);
  void Go(int row);
  // False when the user declined to go on with overlapping ranges.
  bool RunAll();
  // Writes the copies' edits into the manager when they differ from it.
  void Commit();
  void Select(int index);
  void Deselect();
  void ScrollTo(int position);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DoDataExchange(CDataExchange* dx) override;

  CButton m_add[kRows + 1], m_del[kRows], m_file[kRows], m_go[kRows];
  CKadelColorLabel m_number[kRows], m_tilde[kRows];
  CEdit m_start[kRows], m_end[kRows];
  CComboBox m_type[kRows];
  CKadelColorPanel m_frame[kRows];

 protected:
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnRowClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CKadelTimeData* Copy(int index) const;
  CKadelWrk* Work() const { return m_manager ? m_manager->Wrk() : nullptr; }
  void ClearList();
  void Rebuild();
  void HideRows();
  void Refresh();
  void FillRow(int row, int index);
  void Add(int row, bool after);
  void Renumber(POSITION from, DWORD first);
  void SetSelected(int index);
  void Highlight(int row, bool on);
  bool Changed() const;
  // The overlap question and the commit; false when the user declines.
  bool PrepareRun();
  void Commit(int row, bool start);
  void MoveFocus(CWnd* from, bool back);

  CProcDialog* m_panel = nullptr;
  CKadelTimeMgr* m_manager = nullptr;
  CKadelTimeDataList* m_list;
  COLORREF m_text = 0, m_selText = 0xFFFFFF, m_back, m_selBack;
  int m_scrollMax = 0, m_top = 0, m_selected = -1;
  bool m_busy = false;
};

}  // namespace zep::kadel::ui
