#include "framework/section/FollowDoc.h"

#include <cstring>
#include <string>

#include "framework/doc/PlugModule.h"
#include "framework/doc/ZWLookup.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNAMIC(CFollowDoc, CPlugDoc)

CFollowDoc::~CFollowDoc() {
  if (m_site) m_site->Release();
  m_site = nullptr;
  if (m_database) m_database->Release();
  m_database = nullptr;
}

HRESULT CFollowDoc::OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) {
  CPlugDoc::OnConnect(host, mode, reserved, occasions);
  if (m_site) m_site->Release();
  m_site = nullptr;
  if (!host) return E_NOINTERFACE;
  const HRESULT hr = host->QueryInterface(IID_ISectionSite, reinterpret_cast<void**>(&m_site));
  if (FAILED(hr)) m_site = nullptr;
  return hr;
}

void CFollowDoc::OnDisconnect() {
  CPlugDoc::OnDisconnect();
  if (m_site) m_site->Release();
  m_site = nullptr;
}

int CFollowDoc::QueryViews1(int time) {
  int x = -1;
  if (!m_site || FAILED(m_site->TimeToX(static_cast<WPARAM>(time), &x))) return -1;
  return x;
}

int CFollowDoc::QueryViews2(int x) {
  int time = -1;
  if (!m_site || FAILED(m_site->XToTime(static_cast<WPARAM>(x), &time))) return -1;
  return time;
}

int CFollowDoc::QueryValue(int code) {
  int value = 0;
  if (!m_site || FAILED(m_site->QueryValue(code, &value))) return 0;
  return value;
}

BOOL CFollowDoc::NotifyViews(int code) { return m_site && SUCCEEDED(m_site->NotifyViews(code)); }

int CFollowDoc::SyncViewsScroll(int flags) {
  if (m_site) m_site->SyncScroll(static_cast<BYTE>(flags & 0xFF));
  return 0;
}

int CFollowDoc::InvalidateViewsRange(int a, int b, int c) {
  if (m_site) m_site->InvalidateRange(a, b, static_cast<BYTE>(c));
  return 0;
}

BOOL CFollowDoc::SetHostStatusText(DWORD pane, const char* text) {
  if (!m_site || !text) return FALSE;
  const std::u16string wide = zep::ToUtf16(text);
  auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!copy) return FALSE;
  std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return SUCCEEDED(m_site->SetStatusText(pane, copy));
}

BOOL CFollowDoc::GetDatabase(IZWDatabase** out) { return ::GetZWDatabase(&m_database, out); }
