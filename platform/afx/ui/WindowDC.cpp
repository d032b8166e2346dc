// Paint, client and window DCs, and CWnd's DC functions.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScreen>
#include <QStyle>

#include <cmath>
#include <memory>
#include <mutex>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

// ---------------------------------------------------------------- window DCs

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
  // Let go of the handle first: outside a toolkit paint event EndPaint frees the DC it names.
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
  ::ReleaseDC(m_hWnd, Detach());
}

CDC* CWnd::GetDC() {
  HDC h = ::GetDC(m_hWnd);
  return CDC::FromHandle(h);
}
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
CDC* CWnd::DCFromHandle(WPARAM h) { return CDC::FromHandle(reinterpret_cast<HDC>(h)); }
