/*
 * Lays out a message dialog around its text at start-up. The constructor loads the text, the data
 * exchange binds the controls and hands them that text, and OnInitDialog then picks the icon,
 * measures the text, resizes the window and moves OK below. Each step uses sizes left by the one
 * before, so their order matters.
 */
#include "main/files/ui/NoticeDialog.h"

#include <algorithm>

#include "platform/afx/ui/DC.h"

namespace {

// The whole style value is compared, so an icon combined with other bits, such as 0x31, gives no
// icon.
LPCSTR StandardIcon(UINT style) {
  switch (style) {
    case 0x10: return IDI_HAND;
    case 0x20: return IDI_QUESTION;
    case 0x30: return IDI_EXCLAMATION;
    case 0x40: return IDI_ASTERISK;
    default: return nullptr;
  }
}

// A child's rectangle in its parent's client coordinates.
CRect ChildRect(CWnd* parent, CWnd& child) {
  CRect r;
  child.GetWindowRect(&r);
  parent->ScreenToClient(&r);
  return r;
}

}  // namespace

CNoticeDialog::CNoticeDialog(UINT textId, CWnd* parent, UINT style) : CDialog(IDD, parent), m_style(style) {
  m_text.LoadString(textId);
}

void CNoticeDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kTextId, m_textStatic);
  DDX_Text(pDX, kTextId, m_text);
  DDX_Control(pDX, IDOK, m_ok);
  DDX_Control(pDX, kIconId, m_icon);
}

BOOL CNoticeDialog::OnInitDialog() {
  // Runs DoDataExchange, which attaches m_icon, m_ok and m_textStatic; they cannot be used before
  // this call.
  CDialog::OnInitDialog();
  CString title;
  title.LoadString(kTitleString);
  SetWindowText(title);

  int iconWidth = 0;
  if (LPCSTR name = StandardIcon(m_style)) {
    if (HICON icon = ::LoadIcon(nullptr, name)) {
      m_icon.SetIcon(icon);
      m_icon.ShowWindow(SW_SHOWNA);
      iconWidth = ChildRect(this, m_icon).Width();
    }
  }

  // The text's size in the dialog's font, measured from an empty rectangle.
  CRect text(0, 0, 0, 0);
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    // DT_CALCRECT only grows the rectangle and draws nothing. The dialog's font must be selected,
    // or the size would be that of another font.
    dc.DrawText(m_text, &text, DT_CALCRECT);
    dc.SelectObject(old);
  }

  CRect client, window;
  GetClientRect(&client);
  GetWindowRect(&window);
  const CRect ok = ChildRect(this, m_ok);
  const int frameWidth = window.Width() - client.Width(), frameHeight = window.Height() - client.Height();
  // With a 32 px icon, 200 px text and 6 px frame this is 268; without icon and with 20 px text it
  // is 56, so a 75 px OK sets 95.
  const int width = std::max(iconWidth + text.Width() + 30 + frameWidth, ok.Width() + 20);
  const int height = client.Height() + text.Height() + frameHeight;
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  const CRect at = ChildRect(this, m_textStatic);
  m_textStatic.SetWindowPos(nullptr, at.left, at.top, text.Width(), text.Height(), SWP_NOZORDER | SWP_NOACTIVATE);

  // Read again because the window has changed size since the first reading.
  GetClientRect(&client);
  const CRect icon = ChildRect(this, m_icon);
  const int left = std::max(0, client.Width() / 2 - ok.Width() / 2);
  // Text at 10 and 40 high puts OK at 10 + 60 = 70, unless the icon reaches below 65.
  const int top = std::max(at.top + text.Height() * 3 / 2, icon.bottom + 5);
  m_ok.SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}
