/*
 * Runs a lyric dialog around a property page that the database component supplies. OnInitDialog
 * asks the database for the page's class and object, creates the page, hands it the object and,
 * for an existing lyric, loads the event into the database before the page is shown. OnOK goes
 * through ApplyLyric, which has the page store its edits, reads the event back from the database
 * and gives its text to the lane. OnDestroy detaches the page while the dialog's window still
 * exists.
 */
#include "plugins/controllane/LyricsDlg.h"

#include "framework/doc/PlugSysDoc.h"
#include "plugins/controllane/CtrlDoc.h"
#include "plugins/controllane/EventLanes.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Messages.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

using namespace ctrllane;

BEGIN_MESSAGE_MAP(CLyricsDlg, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CLyricsDlg::CLyricsDlg(CCtrlDoc* doc, POSITION track, POSITION block, int time, IZWDatabase* database,
                       CLyricsLane* lane, POSITION event)
    : CDialog(kLyricsDialog, lane),
      m_doc(doc),
      m_track(track),
      m_block(block),
      m_time(time),
      m_database(database),
      m_lane(lane),
      m_event(event) {
  if (m_database) m_database->AddRef();
}

// OnDestroy nulls the page pointers once it has released them, so the first two releases act only
// on what it did not handle.
CLyricsDlg::~CLyricsDlg() {
  if (m_page) m_page->Release();
  if (m_pageObject) m_pageObject->Release();
  if (m_database) m_database->Release();
}

BOOL CLyricsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_position.reset(new (std::nothrow) CTimeEditGroup(m_doc));
  static constexpr UINT kFields[6] = {kLyricsMeasure, kLyricsMeasureSpin, kLyricsBeat,
                                      kLyricsBeatSpin, kLyricsTick,       kLyricsTickSpin};
  if (m_position) m_position->Attach(this, m_time, kFields);
  // Without a database m_pageFailed stays false, so OK closes the dialog with nothing written.
  if (!m_database) return TRUE;
  // From here on a dialog without its page is the component's failure, which OK reports.
  m_pageFailed = true;
  CLSID clsid{};
  if (FAILED(m_database->GetEditPage(kZWKindLyric, &clsid, &m_pageObject)) || !m_pageObject) {
    m_pageObject = nullptr;
    return TRUE;
  }
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IPropertyPage, reinterpret_cast<void**>(&m_page))) ||
      !m_page) {
    m_page = nullptr;
    return TRUE;
  }
  IUnknown* object = m_pageObject;
  if (FAILED(m_page->SetObjects(1, &object))) {
    m_page->Release();
    m_page = nullptr;
    return TRUE;
  }
  if (m_event) {
    // A page that was not given the edited lyric would show another text and write it over
    // this one: without it the dialog has no page.
    CDocAccess access(m_doc);
    tagMPEVENT r{};
    // The checks stop at the first failure, and the record is freed before the result is looked
    // at, so both outcomes release it.
    const bool given = access.IsOpen() && m_doc->GetEventEx(m_track, m_block, m_event, &r, 0) &&
                       SUCCEEDED(m_database->SetEventData(kZWKindLyric, &r));
    FreeLaneRecord(&r);
    if (!given) {
      m_page->SetObjects(0, nullptr);
      m_page->Release();
      m_page = nullptr;
      return TRUE;
    }
  }
  m_pageFailed = false;
  CRect place(0, 0, 0, 0);
  if (CWnd* label = GetDlgItem(static_cast<int>(kLyricsPagePlace))) {
    label->GetWindowRect(&place);
    // Activate takes the page's rectangle in client coordinates of the parent window, while
    // GetWindowRect gives screen coordinates.
    ScreenToClient(&place);
  }
  m_page->Activate(GetSafeHwnd(), &place, TRUE);
  m_page->Show(SW_SHOW);
  return TRUE;
}

void CLyricsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, static_cast<int>(kLyricsFollow), m_followNoteOn);
}

BOOL CLyricsDlg::PreTranslateMessage(MSG* msg) {
  // Return and Escape are taken before the page is offered any key, so they close the dialog from
  // the page's controls too.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    OnOK();
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    OnCancel();
    return TRUE;
  }
  if (m_page && msg->message >= WM_KEYDOWN && msg->message <= 0x108 && m_page->TranslateAccelerator(msg) == S_OK)
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

void CLyricsDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_componentFailed = false;
  if (!ApplyLyric() && (m_pageFailed || m_componentFailed)) {
    // The song is unchanged and the page keeps what the user typed: the dialog stays open.
    CString text;
    text.LoadString(ctrllane::kStrLyricNotWritten);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(IDOK);
}

BOOL CLyricsDlg::ApplyLyric() {
  if (!m_page || !m_database || !m_lane) return FALSE;
  if (FAILED(m_page->Apply())) {
    m_componentFailed = true;
    return FALSE;
  }
  tagMPEVENT r{};
  // The event's data is task memory this method must free on each path; CoTaskMemFree accepts
  // null.
  if (FAILED(m_database->GetEventData(kZWKindLyric, &r)) || !r.data) {
    CoTaskMemFree(r.data);
    m_componentFailed = true;
    return FALSE;
  }
  // The text after the meta event's type byte.
  const CString text = r.length > 1 ? CString(reinterpret_cast<LPCSTR>(r.data + 1), static_cast<int>(r.length - 1))
                                    : CString();
  // The text is a copy by now: a length of 6 gave five bytes, a length of 1 or 0 an empty text.
  CoTaskMemFree(r.data);
  // m_position is null when its allocation failed; the time given at construction is used then.
  const int time = m_position ? m_position->GetTicks(0) : m_time;
  return m_lane->WriteLyric(text, time, m_event, m_followNoteOn != 0, GetACP());
}

void CLyricsDlg::OnDestroy() {
  if (m_page) {
    m_page->Deactivate();
    m_page->SetObjects(0, nullptr);
    m_page->Release();
    m_page = nullptr;
  }
  if (m_pageObject) {
    m_pageObject->Release();
    m_pageObject = nullptr;
  }
  CDialog::OnDestroy();
}
