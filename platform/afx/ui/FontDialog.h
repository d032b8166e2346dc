// The font dialog: a face, a size and a weight chosen from the system's fonts, in and out as a
// LOGFONT.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Gdi.h"

inline constexpr DWORD CF_SCREENFONTS = 0x1, CF_INITTOLOGFONTSTRUCT = 0x40, CF_EFFECTS = 0x100;

class CFontDialog : public CDialog {
  DECLARE_DYNAMIC(CFontDialog)
 public:
  // The dialog starts at *lplfInitial when given.
  explicit CFontDialog(const LOGFONT* lplfInitial = nullptr, DWORD dwFlags = CF_SCREENFONTS, CDC* pdcPrinter = nullptr,
                       CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
  CString GetFaceName() const { return m_lf.lfFaceName; }
  // Points times ten, at the screen's resolution.
  int GetSize() const;
  int GetWeight() const { return m_lf.lfWeight; }

  // The next DoModal answers without showing anything: OK with *font, or Cancel for null.
  static void SetAutoAnswer(const LOGFONT* font);

  struct {
    DWORD Flags;
    LPLOGFONT lpLogFont;
  } m_cf{0, nullptr};
  LOGFONT m_lf{};
};
