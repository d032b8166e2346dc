// The text of a notation mark and the font it is drawn in: texts and rehearsal marks, expression
// marks, tempo changes, and tempo marks with their beat note and figure. Construct, seed with
// SetMarkFont and m_text when a mark is edited, CreatePreview, DoModal; after IDOK read m_text,
// GetMarkFont and (tempo) m_figure and m_flags. Each dialog remembers the last font chosen.
#pragma once

#include <memory>

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/ComboBox.h"

inline constexpr UINT IDD_TEXT_MARK = 32624, IDD_LIST_MARK = 32600, IDD_TEMPO_MARK = 32608;
inline constexpr UINT IDC_MARK_TEXT = 32601, IDC_MARK_LIST = 32602, IDC_MARK_FONT = 32603, IDC_MARK_SIZE = 32604,
                      IDC_MARK_BOLD = 32605, IDC_MARK_ITALIC = 32606, IDC_MARK_UNDERLINE = 32607,
                      IDC_TEMPO_NOTE = 32609,  // .. 32613: eighth, quarter, dotted quarter, half, dotted half
    IDC_TEMPO_FIGURE = 32614, IDC_TEMPO_SPIN = 32615, IDC_TEMPO_LIST = 32621, IDC_SPEED_TEXT = 32622,
                      IDC_SPEED = 32623, IDC_MARK_PREVIEW = 41000;
// The pictures of the style buttons and of the beat notes in their buttons' order.
inline constexpr UINT IDI_MARK_BOLD = 3016, IDI_MARK_ITALIC = 3017, IDI_MARK_UNDERLINE = 3018;
inline constexpr UINT kBeatNoteIcons[5] = {1023, 1021, 1022, 1019, 1020};
inline constexpr UINT IDS_TEXT_MARK = 59484, IDS_EXPRESSION_MARK = 59493, IDS_TEMPO_CHANGE_MARK = 59458,
                      IDS_MARK_FACE = 59440, IDS_MARK_SIZE = 59441;
// The stock texts, beside the module.
inline constexpr char kStockTextFile[] = "strset.ini";

// The mark's text in its font at the mark's place in the staff window while a dialog is open.
class CMarkPreviewEdit : public CEdit {
 public:
  // 1, or 0 when no font can be made of the record (the previous one stays). Each application
  // widens the box by 10 pixels unless the text is wider.
  int ApplyFont(const LOGFONT& font);
  CFont m_font;
  LOGFONT m_lastFont{};
  CRect m_created;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // The box widens to the text as it is typed.
  void OnChange();
};

class CMarkTextDlg : public CDialog {
 public:
  // The text mark's dialog.
  explicit CMarkTextDlg(CWnd* parent = nullptr) : CMarkTextDlg(IDD_TEXT_MARK, "Text Font", nullptr, IDS_TEXT_MARK, parent) {}
  ~CMarkTextDlg() override;

  // The mark's face as the font list has it, with its weight, italic, underline and height.
  void SetMarkFont(const LOGFONT& font);
  void GetMarkFont(LOGFONT* out) const { *out = m_font; }
  // The preview as a child of the window with its bottom-left corner at (x, y).
  BOOL CreatePreview(CWnd* window, int x, int y);

  BOOL OnInitDialog() override;
  void OnOK() override;

  LOGFONT m_font{};
  CString m_text;
  std::unique_ptr<CMarkPreviewEdit> m_preview;
  // The file the stock texts are read from; the module's strset.ini when empty.
  CString m_stockFile;

 protected:
  // A button shows a picture of the module's icons instead of its letter, when there is one.
  void ShowButtonIcon(UINT button, UINT icon);
  CMarkTextDlg(UINT templateId, const char* profileValue, const char* stockSection, UINT caption, CWnd* parent);
  // The part of a stock entry that goes into the text: up to its first tab, comma or colon.
  static CString StockToken(const CString& entry);
  void ShowText(const CString& text);
  void ApplyToPreview();
  afx_msg void OnDestroy();
  afx_msg void OnTextChange();
  afx_msg void OnStockPick();
  afx_msg void OnBold();
  afx_msg void OnItalic();
  afx_msg void OnUnderline();
  afx_msg void OnFacePick();
  afx_msg void OnSizePick();
  DECLARE_MESSAGE_MAP()

  const char* m_profileValue;
  const char* m_stockSection;  // none: no stock texts
  UINT m_caption;              // 0: the template's
  UINT m_listId = IDC_MARK_LIST;
  CComboBox m_faceBox, m_sizeBox;
  CListBox m_stockList;
  BOOL m_filling = FALSE;

 public:
  static CString StockTokenOf(const CString& entry) { return StockToken(entry); }
};

class CExpressionMarkDlg : public CMarkTextDlg {
 public:
  explicit CExpressionMarkDlg(CWnd* parent = nullptr)
      : CMarkTextDlg(IDD_LIST_MARK, "Exp Font", "EXPRESSION", IDS_EXPRESSION_MARK, parent) {}
};

class CTempoChangeMarkDlg : public CMarkTextDlg {
 public:
  explicit CTempoChangeMarkDlg(CWnd* parent = nullptr)
      : CMarkTextDlg(IDD_LIST_MARK, "TempoChng Font", "TEMPOCHANGE", IDS_TEMPO_CHANGE_MARK, parent) {}
};

class CTempoMarkDlg : public CMarkTextDlg {
 public:
  explicit CTempoMarkDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The beat note's length in eighths and the figures it allows.
  static int Eighths(int note);
  static bool FigureFits(int note, int figure);

  int m_figure = 120;
  int m_note = 1;
  // Bits 0-2 the beat note; 0x40 the figure without speed text, 0x80 both, neither the text alone.
  BYTE m_flags = 0x81;

 protected:
  afx_msg void OnNote(UINT id);
  int FigureInEdit() const;
  DECLARE_MESSAGE_MAP()
};
