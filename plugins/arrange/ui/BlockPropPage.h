// "Style Block Information": one style block's style, its part mutes and its start and end
// points, shown in the "Style Block Properties" sheet.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "plugins/arrange/ui/ArrangeTimeEdit.h"

class CEditor;
class CStyleBlk;

class CStyleTrkBlkPropPage : public CPropertyPage {
 public:
  static constexpr UINT IDD = 2095;
  static constexpr UINT IDC_FILE = 2831, IDC_STYLE = 2832, IDC_SECTION = 2833, IDC_METER = 2834, IDC_MEASURES = 2835,
                        IDC_TEMPO = 2836, IDC_MUTE_FIRST = 2823, IDC_START = 12000, IDC_END = 12006;
  static constexpr UINT IDS_SHEET_CAPTION = 2952;

  CStyleTrkBlkPropPage() : CPropertyPage(IDD) {}
  void SetBlock(CEditor* editor, CStyleBlk* block, CWnd* redraw) {
    m_editor = editor;
    m_block = block;
    m_redraw = redraw;
  }
  // The block's file as its category folder and name.
  static CString ShortFileName(const CString& path);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnApply() override;

 protected:
  LRESULT OnTimeChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CEditor* m_editor = nullptr;
  CStyleBlk* m_block = nullptr;
  CWnd* m_redraw = nullptr;
  CTimeRangeFields m_times;
  BOOL m_timesChanged = FALSE;
  bool m_opening = false;
};

// The sheet of one page that lets the page see Enter and Escape first.
class CArrangeSheet : public CPropertySheet {
 public:
  using CPropertySheet::CPropertySheet;
  BOOL PreTranslateMessage(MSG* msg) override;
};
