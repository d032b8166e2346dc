/*
 * Runs a property page as a frame around one form view: the frame takes its document from the
 * objects it is given, creates the view under a document lock and keeps a dirty mark that it
 * reports to the page site. The position fields raise that mark through SetModified, except while
 * they are being filled. WriteEvent carries a finished record into the song and clears the record
 * whether or not the write succeeds. OnSetObjects has to supply the document before a window can
 * be created.
 */
#include "plugins/condtrack/EditPageBase.h"

#include <cstring>

#include "framework/doc/Lists.h"
#include "platform/com/Com.h"

IMPLEMENT_DYNAMIC(CDlgPropPage, CPlugSysPropPage)

namespace {
constexpr DWORD kExControlParent = 0x00010000;
}  // namespace

BOOL CDlgPropPage::PreCreateWindow(CREATESTRUCT& cs) {
  CPlugSysPropPage::PreCreateWindow(cs);
  // The control parent style lets dialog navigation such as Tab pass through this frame to the
  // controls of the view inside it.
  cs.dwExStyle = (cs.dwExStyle & ~WS_EX_CLIENTEDGE) | kExControlParent;
  return TRUE;
}

BOOL CDlgPropPage::FillPageInfo(PROPPAGEINFO* info) {
  info->cb = 28;
  info->pszTitle = condtrack::TaskText("");
  info->pszDocString = condtrack::TaskText("");
  info->pszHelpFile = condtrack::TaskText("");
  info->size = SIZE{100, 100};
  info->dwHelpContext = 0;
  return TRUE;
}

void CDlgPropPage::FillTitled(PROPPAGEINFO* info, UINT editTitle, UINT insertTitle, SIZE size) {
  // The qualified call reaches the base version even when a page's own FillPageInfo calls this
  // method; a virtual call would recurse without end.
  CDlgPropPage::FillPageInfo(info);
  CString title;
  title.LoadString(m_document && m_document->m_editEvent ? editTitle : insertTitle);
  // The base put a placeholder title in task memory; it is freed before the real title takes its
  // place, or it would leak.
  CoTaskMemFree(info->pszTitle);
  info->pszTitle = condtrack::TaskText(title);
  info->size = size;
}

BOOL CDlgPropPage::CreatePageWindow(HWND parent, const RECT* rect) {
  if (GetSafeHwnd() || !m_document) return FALSE;
  CCreateContext context;
  context.m_pNewViewClass = GetViewClass();
  context.m_pCurrentDoc = m_document;
  m_document->Lock();
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, 100, 100);
  const BOOL made = Create(nullptr, "", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, kExControlParent, &context);
  if (made) InitialUpdateFrame(m_document, TRUE);
  m_document->Unlock();
  return made;
}

BOOL CDlgPropPage::CreatePage(HWND parent, const RECT* rect) {
  if (!m_document) return FALSE;
  m_document->Lock();
  const BOOL made = CreatePageWindow(parent, rect);
  // The view's second initial update only refreshes what it shows.
  if (made) InitialUpdateFrame(m_document, TRUE);
  m_document->Unlock();
  return made;
}

BOOL CDlgPropPage::OnDeactivate() {
  if (m_document) m_document->Lock();
  if (GetSafeHwnd()) DestroyWindow();
  if (m_document) m_document->Unlock();
  return TRUE;
}

HRESULT CDlgPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  return condtrack::TakeDocument(count, objects, &m_document);
}

HRESULT CDlgPropPage::ApplyPage() {
  // A clean page reports success without writing. A failed ApplyChanges leaves the mark set, so
  // the next Apply tries again.
  if (!m_dirty) return S_OK;
  const HRESULT hr = ApplyChanges();
  if (SUCCEEDED(hr)) SetModified(FALSE);
  return hr;
}

HRESULT CDlgPropPage::OnTranslateAccelerator(MSG* msg) {
  // Only keyboard messages go further. The focused window is asked first, then the page site;
  // S_FALSE means nobody took the key.
  if (!msg || msg->message < WM_KEYDOWN || msg->message > 0x108) return S_FALSE;
  if (CWnd* focus = CWnd::GetFocus(); focus && focus->PreTranslateMessage(msg)) return S_OK;
  return m_pPageSite ? m_pPageSite->TranslateAccelerator(msg) : S_FALSE;
}

void CDlgPropPage::SetModified(BOOL dirty) {
  m_dirty = dirty;
  if (m_pPageSite) m_pPageSite->OnStatusChange(dirty ? PROPPAGESTATUS_DIRTY : 0);
}

// ---- the position fields

namespace {
class CPageField : public CTimeEditField {
 public:
  CPageField(int index, CPagePosition* owner) : CTimeEditField(index, owner), m_position(owner) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const BOOL taken = CTimeEditField::OnChildNotify(message, wParam, lParam, result);
    // EN_CHANGE also arrives when code sets the text, which is why Changed tests m_settingUp.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) m_position->Changed();
    return taken;
  }
  CPagePosition* m_position;
};
}  // namespace

CPagePosition::~CPagePosition() = default;

void CPagePosition::Bind(CWnd* view) {
  m_settingUp = TRUE;
  // The ids come in pairs, edit then spin: i = 1 binds 12001 and 12003. m_controls owns the
  // wrappers.
  for (int i = 0; i < 3; ++i) {
    auto field = std::make_unique<CPageField>(i, this);
    auto spin = std::make_unique<CTimeEditSpin>(i, this);
    field->SubclassDlgItem(kPositionIds[2 * i], view);
    spin->SubclassDlgItem(kPositionIds[2 * i + 1], view);
    SetField(field.get(), i);
    m_controls[2 * i] = std::move(field);
    m_controls[2 * i + 1] = std::move(spin);
  }
  UpdateFields();
  m_settingUp = FALSE;
}

void CPagePosition::UpdateFields() {
  // The old flag is put back, not cleared: inside Bind it stays TRUE and the closing Changed does
  // nothing, while a later call marks the page once, after all fields are written.
  const BOOL settingUp = m_settingUp;
  m_settingUp = TRUE;
  CTimeEdit::UpdateFields();
  m_settingUp = settingUp;
  Changed();
}

void CPagePosition::Changed() {
  if (!m_settingUp && m_page) m_page->SetModified(TRUE);
}

// ---- writing

BOOL MakeMetaRecord(tagMPEVENT* record, int time, DWORD length) {
  *record = tagMPEVENT{};
  record->kind = 0x100000;
  record->time = time;
  record->format = MPTIME_TICKS;
  record->length = length;
  // At least one byte is requested, so that a null pointer can only mean failure, even for length
  // 0.
  record->data = static_cast<BYTE*>(CoTaskMemAlloc(length ? length : 1));
  return record->data != nullptr;
}

BOOL CEventWriter::WriteEvent(CCondTrackDoc* doc, tagMPEVENT* record, POSITION* editEvent) {
  record->format = MPTIME_TICKS;
  if (record->attach) record->attach->Release();
  record->attach = nullptr;
  if (!doc) {
    ClearEventRecord(record);
    return FALSE;
  }
  const BOOL editing = editEvent && *editEvent;
  BOOL written = FALSE;
  {
    CDocEdit edit(doc, editing ? condtrack::kStrChangeEvent : condtrack::kStrInsertEvent);
    if (edit.IsOpen()) {
      if (editing) {
        // The write works on a copy of the handle, so a refused write leaves the caller's handle
        // as it was.
        POSITION handle = *editEvent;
        written = doc->SetEvent(doc->m_posCurTrack, doc->m_posCurBlock, &handle, record, 0xFFFF, FALSE);
        // A write that moved the event gave it a new handle: the old one names nothing now.
        if (written) *editEvent = handle;
      } else {
        written = doc->InsertEvent(doc->m_posCurTrack, doc->m_posCurBlock, record, nullptr, FALSE);
      }
    }
  }
  ClearEventRecord(record);
  return written;
}
