// The "MIDI" property sheet: devices, the out, in and thru filters, system exclusive, the
// display resolution and the default soft synthesizers, without an Apply button. OK applies the pages that were shown, the device
// page first; Cancel reopens the devices that were open.
#pragma once

#include "main/dialogs/midi/DefaultSoftSynthPage.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "main/dialogs/midi/MidiFilterPropPage.h"
#include "main/dialogs/midi/MidiSysExPropPage.h"
#include "main/dialogs/midi/MidiTimebasePropPage.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CMidiPropSheet : public CPropertySheet {
 public:
  // Page indexes, the command's page shown first.
  enum Page { kDevice = 0, kOutFilter, kInFilter, kThruFilter, kSysEx, kTimebase, kSoftSynth, kPageCount };
  CMidiPropSheet(ISettingsApp* app, CWnd* parent, int startPage);
  CMidiDevPropPage m_device;
  CMidiOutFilterPropPage m_outFilter;
  CMidiInFilterPropPage m_inFilter;
  CMidiThruFilterPropPage m_thruFilter;
  CMidiSysExPropPage m_sysEx;
  CMidiTimebasePropPage m_timebase;
  CDefaultSoftSynthPage m_softSynth;
};

// Runs the sheet modally with this library's resources first; IDOK or IDCANCEL.
INT_PTR RunMidiPropSheet(ISettingsApp* app, CWnd* parent, int startPage);
ZEP_PUBLIC_END(zep_dialogs)
