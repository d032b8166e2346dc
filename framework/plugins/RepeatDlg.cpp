#include "framework/plugins/RepeatDlg.h"

#include <new>

#include "framework/plugins/PluginJob.h"

namespace {
// The edit and spin ids of From, To and Insert Location.
constexpr UINT kTimeIds[3][6] = {{13021, 13022, 13023, 13024, 13025, 13026},
                                 {13027, 13028, 13029, 13030, 13031, 13032},
                                 {13033, 13034, 13035, 13036, 13037, 13038}};
constexpr DWORD kMaxRepeats = 9999;

// 0 for a spin of From, 1 for one of To, -1 otherwise.
int SpunTime(UINT id) {
  for (int row = 0; row < 2; ++row)
    for (int i = 1; i < 6; i += 2)
      if (kTimeIds[row][i] == id) return row;
  return -1;
}
}  // namespace

BEGIN_MESSAGE_MAP(CRepeatDlg, CDialog)
  ON_MESSAGE(WM_REPEAT_ORDER, &CRepeatDlg::OnOrderTimes)
END_MESSAGE_MAP()

CRepeatDlg::CRepeatDlg(CPlugSysDoc* document, LPCTSTR title, BYTE mode, CWnd* parent)
    : CDialog(IDD_REPEAT, parent),
      m_timeFields(new (std::nothrow) CTimeEditGroup(document)),
      m_pDoc(document),
      m_title(title ? title : ""),
      m_mode(mode) {}

CRepeatDlg::~CRepeatDlg() = default;

BOOL CRepeatDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_timeFields)
    for (int row = 0; row < 3; ++row) m_timeFields->Attach(this, row, kTimeIds[row]);
  if (m_countSpin.SubclassDlgItem(IDC_REPEAT_COUNT_SPIN, this)) m_countSpin.SetRange32(1, static_cast<int>(kMaxRepeats));
  // The template's link check box belongs to the copying dialog; the event editors have none.
  if (CWnd* link = GetDlgItem(1060)) link->ShowWindow(SW_HIDE);
  return TRUE;
}

void CRepeatDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_REPEAT_COUNT, m_repeatCount);
  DDV_MinMaxDWord(pDX, m_repeatCount, 1, kMaxRepeats);
}

void CRepeatDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  int result = E_FAIL;
  if (m_pDoc && m_timeFields) {
    const int start = m_timeFields->GetTicks(0), end = m_timeFields->GetTicks(1), insert = m_timeFields->GetTicks(2);
    result = m_mode ? RepeatAlternate(start, end, insert) : RepeatEvents(start, end, insert);
  }
  if (result > 0) return;
  if (result < 0) ShowCommandFailure();
  EndDialog(IDOK);
}

BOOL CRepeatDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const int which = header ? SpunTime(static_cast<UINT>(header->idFrom)) : -1;
  if (which >= 0) PostMessage(WM_REPEAT_ORDER, static_cast<WPARAM>(which), 0);
  return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CRepeatDlg::OnOrderTimes(WPARAM which, LPARAM) {
  if (!m_timeFields || which > 1) return 0;
  const int from = m_timeFields->GetTicks(0), to = m_timeFields->GetTicks(1);
  int compared = 0;
  if (which == 0) {
    if (to < from) m_timeFields->SetTicks(1, from);
    compared = from;
  } else {
    if (from > to) m_timeFields->SetTicks(0, to);
    compared = to;
  }
  if (m_timeFields->GetTicks(2) < compared) m_timeFields->SetTicks(2, compared);
  return 0;
}
