/*
 * Fills a settings page from the application's audio values and, on apply, hands the edits to the
 * active song and back to the application. OnInitDialog loads the members before the base class
 * copies them into the controls, and afterwards fills the mixer and size lists, which the data
 * exchange does not cover. OnApply runs that exchange the other way and reads both lists itself.
 * Their item data holds the mixer id and the size in bytes, so shown text is never parsed back.
 */
#include "main/dialogs/settings/MixerSelectPropPage.h"

#include <strings.h>

#include <cstring>

#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/win32/File.h"

namespace {
constexpr UINT IDS_RESTART_FOR_FOLDER = 3062;
constexpr int kSmallestBuffer = 8192, kLargestBuffer = 65536, kBufferStep = 4096;
}  // namespace

using namespace zep::dialogs;

IMPLEMENT_DYNCREATE(CMixerSelectPropPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CMixerSelectPropPage, CPropertyPage)
  ON_BN_CLICKED(kBrowse, &CMixerSelectPropPage::OnBrowse)
END_MESSAGE_MAP()

CMixerSelectPropPage::CMixerSelectPropPage() : CPropertyPage(IDD) {}
CMixerSelectPropPage::CMixerSelectPropPage(ISettingsApp* app) : CPropertyPage(IDD), m_app(app) {}

void CMixerSelectPropPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, kBuffers, m_buffers);
  // On reading, a count outside 2 to 8 fails the exchange, so OnApply returns FALSE before it has
  // changed anything.
  DDV_MinMaxUInt(pDX, m_buffers, 2, 8);
  DDX_CBIndex(pDX, kConversion, m_conversion);
  DDX_Text(pDX, kFolder, m_folder);
}

BOOL CMixerSelectPropPage::OnInitDialog() {
  const AppAudioValues values = m_app ? m_app->GetAudioValues() : AppAudioValues{};
  m_buffers = static_cast<UINT>(values.diskBuffers);
  m_conversion = values.interpolation == 1 ? 1 : 0;
  m_folder = values.vstFolder.c_str();
  // The entries must exist before the base OnInitDialog runs, because DDX_CBIndex selects one by
  // index there. The count test avoids doubling entries the list already has.
  if (auto* conversion = static_cast<CComboBox*>(GetDlgItem(kConversion)); conversion && conversion->GetCount() == 0) {
    conversion->AddString("Low CPU Load");
    conversion->AddString("Quality");
  }
  CPropertyPage::OnInitDialog();
  if (auto* mixers = static_cast<CListBox*>(GetDlgItem(kMixers)); mixers && m_app) {
    bool selected = false;
    for (const AudioMixerEntry& m : m_app->GetAudioMixers()) {
      const int at = mixers->AddString(m.name.c_str());
      if (at < 0) break;
      mixers->SetItemData(at, m.id);
      // Class ids match without regard to letter case and the first match wins. Without a match
      // nothing is selected, and OnApply then keeps the stored mixer.
      if (!selected && strcasecmp(m.clsid.c_str(), values.defaultMixer.c_str()) == 0) {
        mixers->SetCurSel(at);
        selected = true;
      }
    }
  }
  if (auto* sizes = static_cast<CComboBox*>(GetDlgItem(kBufferSize))) {
    for (int size = kSmallestBuffer; size <= kLargestBuffer; size += kBufferStep) {
      CString text;
      text.Format("%dk", size / 1024);
      const int at = sizes->AddString(text);
      sizes->SetItemData(at, static_cast<DWORD_PTR>(size));
      if (size == values.diskSample) sizes->SetCurSel(at);
    }
    // A stored size off the 4096 grid, say 10000, matches no entry and falls back to the first,
    // 8192.
    if (sizes->GetCurSel() < 0) sizes->SetCurSel(0);
  }
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kBuffersSpin))) spin->SetRange32(2, 8);
  return TRUE;
}

void CMixerSelectPropPage::OnBrowse() {
  UpdateData(TRUE);
  BrowseForFolder(this, kFolder, &m_folder);
}

BOOL CMixerSelectPropPage::OnApply() {
  if (!UpdateData(TRUE)) return FALSE;
  if (!m_app || !m_app->HasActiveSong()) return TRUE;
  // Starting from the current values keeps the fields this page does not show when the whole set
  // is written back.
  AppAudioValues values = m_app->GetAudioValues();
  const std::string folder = static_cast<LPCTSTR>(m_folder);
  // Any change, letter case too: folders on this system tell case apart.
  if (folder != values.vstFolder) AfxMessageBox(IDS_RESTART_FOR_FOLDER, MB_OK | MB_ICONINFORMATION);
  values.vstFolder = folder;
  auto* sizes = static_cast<CComboBox*>(GetDlgItem(kBufferSize));
  if (const int at = sizes ? sizes->GetCurSel() : CB_ERR; at >= 0) {
    const int size = static_cast<int>(sizes->GetItemData(at));
    m_app->SongSetDiskSettings(size, static_cast<int>(m_buffers), m_conversion);
    values.diskSample = size;
    values.diskBuffers = static_cast<int>(m_buffers);
    values.interpolation = m_conversion;
  }
  auto* mixers = static_cast<CListBox*>(GetDlgItem(kMixers));
  if (const int at = mixers ? mixers->GetCurSel() : LB_ERR; at >= 0) {
    const DWORD id = static_cast<DWORD>(mixers->GetItemData(at));
    for (const AudioMixerEntry& m : m_app->GetAudioMixers())
      if (m.id == id) {
        values.defaultMixer = m.clsid;
        break;
      }
  }
  m_app->SetAudioValues(values);
  return TRUE;
}
