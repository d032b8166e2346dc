// The start-up picture: a borderless window centred on the screen showing bitmap 121 with one
// line of progress text in its lower left corner, from the start of start-up until the main
// frame is shown or a message box must be seen first.
#pragma once

#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Wnd.h"

inline constexpr UINT IDB_SPLASH = 121;

class CSplashWnd : public CWnd {
 public:
  static void EnableSplashScreen(BOOL enable);
  // Nothing when disabled or already shown.
  static void ShowSplashScreen(CWnd* parent);
  static void SetStatusText(LPCTSTR text);
  // FALSE when no splash was shown; harmless twice.
  static BOOL HideSplashScreen();
  static BOOL PreTranslateAppMessage(MSG*) { return FALSE; }
  static CSplashWnd* Current();
  const CRect& TextRect() const { return m_textRect; }

 protected:
  CSplashWnd() = default;
  BOOL Create(CWnd* parent);
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void DrawStatus(LPCTSTR text);
  CBitmap m_bitmap;
  CRect m_textRect{0, 0, 0, 0};
};
