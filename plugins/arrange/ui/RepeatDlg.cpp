/*
 * Three time fields report their changes to the dialog by message, and OnTimeChanged copies each
 * value into its member and adjusts the fields that depend on it. Init has to come before the
 * dialog is shown, because OnInitDialog builds the fields from the stored values. The getters read
 * those members, so they stay usable once the window is gone.
 */
#include "plugins/arrange/ui/RepeatDlg.h"

#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/ui/UiText.h"

namespace zep::arranger {

BEGIN_MESSAGE_MAP(CRepeatDlg, CDialog)
  ON_MESSAGE(arrange::WM_TIME_CHANGED, &CRepeatDlg::OnTimeChanged)
END_MESSAGE_MAP()

CRepeatDlg::CRepeatDlg(CWnd* parent) : CDialog(IDD, parent) {}

CRepeatDlg::~CRepeatDlg() = default;

void CRepeatDlg::Init(CEditor* editor, int from, int to, int insert, int titleFlag) {
  m_editor = editor;
  m_from = from;
  m_to = to;
  m_insert = insert;
  m_titleFlag = titleFlag;
}

BOOL CRepeatDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without an editor or a document the time fields are not made; the other methods test them for
  // null.
  CArrangeDoc* doc = m_editor ? m_editor->GetDocument() : nullptr;
  if (doc) {
    m_fromEdit = std::make_unique<CArrangeTimeEdit>(doc, m_from, 1, this);
    m_toEdit = std::make_unique<CArrangeTimeEdit>(doc, m_to, 1, this);
    m_insertEdit = std::make_unique<CArrangeTimeEdit>(doc, m_insert, 1, this);
    // Each redisplay tells this dialog, so To takes its floor and Insert follows To from here on.
    m_fromEdit->Attach(this, IDC_FROM);
    m_fromEdit->Redisplay();
    m_toEdit->Attach(this, IDC_TO);
    // With a time base of 480 and From at 1920, To cannot go below 2400.
    m_toEdit->m_lower = m_from + m_editor->GetTimeBase();
    m_toEdit->Redisplay();
    m_insertEdit->Attach(this, IDC_INSERT);
    m_insertEdit->Redisplay();
  }
  UpdateData(FALSE);
  if (CWnd* item = GetDlgItem(IDC_REPEATS_SPIN)) {
    CSpinButtonCtrl spin;
    spin.Attach(item->GetSafeHwnd());
    spin.SetRange(1, 100);
    // The control belongs to the dialog. Still attached, the local object would destroy its window
    // on leaving the block.
    spin.Detach();
  }
  if (m_titleFlag) SetWindowText(arrange::LoadText(IDS_TITLE_BLOCKS, "Repeat Style Block"));
  return TRUE;
}

void CRepeatDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_REPEATS, m_repeats);
  // The check has to follow the exchange of the same control. A number outside 1 to 100 makes
  // UpdateData fail, so OK leaves the dialog open.
  DDV_MinMaxByte(dx, m_repeats, 1, 100);
}

// The sender is known by its pointer. With From going from 0 to 960, To at 1920 and a time base of
// 480, the floor becomes 1440 and To is moved by 960 to 2880; when To reports that, Insert is set
// there.
LRESULT CRepeatDlg::OnTimeChanged(WPARAM wParam, LPARAM lParam) {
  const int p = static_cast<int>(wParam);
  auto* e = reinterpret_cast<CArrangeTimeEdit*>(lParam);
  if (e && e == m_fromEdit.get()) {
    if (p != m_from && m_toEdit) {
      const int d = p - m_from;
      m_from = p;
      // The floor moves first: a stretch moved back keeps its length instead of meeting the old floor.
      m_toEdit->m_lower = p + m_editor->GetTimeBase();
      m_toEdit->MoveBy(d);
    }
    m_from = p;
    if (m_toEdit) m_toEdit->m_lower = p + m_editor->GetTimeBase();
  } else if (e && e == m_toEdit.get()) {
    m_to = p;
    if (m_insertEdit) m_insertEdit->SetPosition(p);
  } else if (e && e == m_insertEdit.get()) {
    m_insert = p;
  }
  return 0;
}

// From goes first because its report sets the floor that To is then held to.
void CRepeatDlg::RedisplayAll() {
  for (CArrangeTimeEdit* e : {m_fromEdit.get(), m_toEdit.get(), m_insertEdit.get()})
    if (e) e->Redisplay();
}

BOOL CRepeatDlg::PreTranslateMessage(MSG* msg) {
  // Enter and Escape tidy the typed fields within their bounds; they neither confirm nor cancel.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
      (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    RedisplayAll();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

}  // namespace zep::arranger
