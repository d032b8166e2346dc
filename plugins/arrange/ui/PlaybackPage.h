// "Style Playback Setup": the style track's output port, the song track that plays each style
// part (and the setup channel), each part track's mute, solo and transposition.
#pragma once

#include "platform/afx/ui/Dialog.h"

class CArrangeDoc;

class CStyleTrkPropPage : public CPropertyPage {
 public:
  static constexpr UINT IDD = 2094;
  static constexpr UINT IDC_PORT = 2469, IDC_TRACK_FIRST = 2010, IDC_TRANSPOSE_FIRST = 2477, IDC_SPIN_FIRST = 2523,
                        IDC_SOLO_FIRST = 2485, IDC_MUTE_FIRST = 2515, IDC_SETUP_OFF = 2467, IDC_SETUP_ON = 2532;
  static constexpr UINT IDS_SHEET_CAPTION = 2951;
  // Rows 1-8 are the style parts 8 to 15, row 9 the setup part 0.
  static constexpr int kRows = 8, kLists = 9;
  static int PartOfRow(int row) { return row < kRows ? 8 + row : 0; }

  CStyleTrkPropPage() : CPropertyPage(IDD) {}
  void SetDocument(CArrangeDoc* doc) { m_doc = doc; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnApply() override;
  // A transposition's text after one spin step (delta < 0 up); FALSE when the page stays unchanged.
  static BOOL StepTranspose(const CString& text, int delta, CString* out);

 private:
  void Fill();

  CArrangeDoc* m_doc = nullptr;
  bool m_filling = false;
};
