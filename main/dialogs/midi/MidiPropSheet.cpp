/*
 * Puts seven member pages into one sheet and runs it modally; the pages live as long as the sheet
 * object.
 */
#include "main/dialogs/midi/MidiPropSheet.h"

#include <algorithm>

#include "platform/afx/ui/ModuleState.h"

// Clamped to a real page: -1 opens page 0, and 9 opens page 6.
CMidiPropSheet::CMidiPropSheet(ISettingsApp* app, CWnd* parent, int startPage)
    : CPropertySheet("MIDI", parent, static_cast<UINT>(std::clamp(startPage, 0, kPageCount - 1))),
      m_device(app), m_outFilter(app), m_inFilter(app), m_thruFilter(app), m_sysEx(app), m_timebase(app), m_softSynth(app) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  EnableStackedTabs(TRUE);  // seven pages: the tabs wrap into rows instead of scrolling
  // Must follow the order of enum Page, since startPage is an index into it.
  for (CPropertyPage* page : {static_cast<CPropertyPage*>(&m_device), static_cast<CPropertyPage*>(&m_outFilter),
                              static_cast<CPropertyPage*>(&m_inFilter), static_cast<CPropertyPage*>(&m_thruFilter),
                              static_cast<CPropertyPage*>(&m_sysEx), static_cast<CPropertyPage*>(&m_timebase),
                              static_cast<CPropertyPage*>(&m_softSynth)})
    AddPage(page);
  // Linked both ways, so either page can reach the other.
  m_device.SetSysExPage(&m_sysEx);
  m_sysEx.SetDevicePage(&m_device);
}

INT_PTR RunMidiPropSheet(ISettingsApp* app, CWnd* parent, int startPage) {
  // Set before the sheet is built, so that resources come from this library.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMidiPropSheet sheet(app, parent, startPage);
  return sheet.DoModal();
}
