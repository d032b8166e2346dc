/*
 * Fills three lists from one table of values and turns the selected entries back into settings.
 * The number itself is each entry's item data, so the text is not parsed again. OnOK applies the
 * choices between closing and reopening the ports.
 */
#include "main/dialogs/midi/MidiSysExPropPage.h"

#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "platform/afx/ui/ListBox.h"

using namespace zep::dialogs;

namespace {
struct Choices {
  UINT list;
  std::initializer_list<int> values;
};
const Choices kChoices[] = {
    {CMidiSysExPropPage::kReceiveList, {8192, 16384, 32768, 65536, 131072, 262144}},
    {CMidiSysExPropPage::kTransmitList, {512, 1024, 2048, 4096, 8192}},
    {CMidiSysExPropPage::kIntervalList, {100, 200, 400, 800, 1000, 2000, 4000, 8000}},
};
// Maps a list to its setting; an id other than the two buffer lists yields the interval.
int* Field(SysExSettings& s, UINT list) {
  return list == CMidiSysExPropPage::kReceiveList ? &s.inBuffer : list == CMidiSysExPropPage::kTransmitList ? &s.outBuffer : &s.interval;
}
}  // namespace

IMPLEMENT_DYNCREATE(CMidiSysExPropPage, CPropertyPage)

CMidiSysExPropPage::CMidiSysExPropPage() : CPropertyPage(IDD) {}
CMidiSysExPropPage::CMidiSysExPropPage(ISettingsApp* app) : CPropertyPage(IDD), m_app(app) {}

BOOL CMidiSysExPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SysExSettings current = m_app ? m_app->GetSysExSettings() : SysExSettings{};
  for (const Choices& c : kChoices) {
    auto* list = static_cast<CListBox*>(GetDlgItem(static_cast<int>(c.list)));
    if (!list) continue;
    for (int value : c.values) {
      CString text;
      text.Format("%d", value);
      const int at = list->AddString(text);
      if (at < 0) break;
      list->SetItemData(at, static_cast<DWORD_PTR>(value));
      // A current value outside the table, such as 3000, leaves the list without a selection, and
      // ApplySettings then keeps that value.
      if (value == *Field(current, c.list)) list->SetCurSel(at);
    }
  }
  return TRUE;
}

void CMidiSysExPropPage::ApplySettings() {
  if (!m_app || !m_app->HasActiveSong()) return;
  SysExSettings s = m_app->GetSysExSettings();
  for (const Choices& c : kChoices) {
    auto* list = static_cast<CListBox*>(GetDlgItem(static_cast<int>(c.list)));
    const int at = list ? list->GetCurSel() : LB_ERR;
    if (at >= 0) *Field(s, c.list) = static_cast<int>(list->GetItemData(at));
  }
  // A song that refuses (it plays) keeps its values, and so does the application.
  if (m_app->SongSetSysExSettings(s)) m_app->SetSysExSettings(s);
}

// The device page's window exists once it was shown; in that case this page leaves the work to it.
void CMidiSysExPropPage::OnOK() {
  if (!m_app || !m_app->HasActiveSong() || !SongIsStopped(m_app)) return;
  // The device page, applied first, has set these while its devices were closed.
  if (m_devicePage && m_devicePage->m_hWnd) return;
  if (!m_app->GetEngineCore()) return;
  // The order matters: the ports close first, the new sizes are stored and sent, and only then do
  // the ports open again.
  CloseOpenPorts(m_app);
  ApplySettings();
  SendSysExBuffers(m_app);
  if (m_devicePage) m_devicePage->ReopenDevices();
}
