/*
 * Offers 960 or 480 in a combo box and, when a song is active, stores the choice in both song and
 * application.
 */
#include "main/dialogs/midi/MidiTimebasePropPage.h"

#include "main/dialogs/SettingsApp.h"
#include "platform/afx/ui/ComboBox.h"

IMPLEMENT_DYNCREATE(CMidiTimebasePropPage, CPropertyPage)

CMidiTimebasePropPage::CMidiTimebasePropPage() : CPropertyPage(IDD) {}
CMidiTimebasePropPage::CMidiTimebasePropPage(ISettingsApp* app) : CPropertyPage(IDD), m_app(app) {}

BOOL CMidiTimebasePropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  auto* combo = static_cast<CComboBox*>(GetDlgItem(kResolution));
  if (!combo) return TRUE;
  combo->ResetContent();
  combo->AddString("960");
  combo->AddString("480");
  // Index 0 stands for 960; any other stored resolution shows as 480.
  combo->SetCurSel(m_app && m_app->GetDisplayResolution() != 960 ? 1 : 0);
  return TRUE;
}

void CMidiTimebasePropPage::OnOK() {
  if (!m_app) return;
  if (m_app->HasActiveSong()) {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kResolution));
    // A missing combo box or no selection counts as 480.
    const int ticks = combo && combo->GetCurSel() == 0 ? 960 : 480;
    m_app->SongSetDisplayResolution(ticks);
    m_app->SetDisplayResolution(ticks);
  }
  // Reached without an active song too.
  m_app->RedrawBars();
}
