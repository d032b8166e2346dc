// The notice dialog: a small modal message window the main frame shows instead of a message
// box while the song may be playing. It takes its text from a string resource, an optional
// standard icon from the icon part of a message-box style, and sizes itself to its text.
#pragma once

#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Static.h"

class CNoticeDialog : public CDialog {
 public:
  enum { IDD = 202 };
  static constexpr UINT kTextId = 1074;
  static constexpr UINT kIconId = 1075;
  static constexpr UINT kTitleString = 57344;

  // style: 0x10 hand, 0x20 question, 0x30 exclamation, 0x40 asterisk; anything else no icon.
  CNoticeDialog(UINT textId, CWnd* parent, UINT style);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_text;
  UINT m_style;
  CStatic m_textStatic;
  CButton m_ok;
  CStatic m_icon;
};
