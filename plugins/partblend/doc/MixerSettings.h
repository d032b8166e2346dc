// The mixer's options and the port and set it last showed, in the user's settings file.
#pragma once

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

// What the setting dialog reads and writes.
struct MIXSETTINGS {
  int zvSystemOn;
  int gmSystemOn;
  int insertDifferences;
  int differenceType;
  int eventInterval;
  int knobOperation;
  int transmitInterval;
  int windowSizeMode;
};

struct CMixerOptions {
  DWORD rcvZvSysOn = 1;
  DWORD rcvGmSysOn = 1;
  DWORD prmInsDiff = 1;
  BYTE prmInsDiffType = 0;
  DWORD prmInsEvntIntvl = 10;
  BYTE knob = 0;
  DWORD transmitIntvl = 10;
  DWORD automationRead = 1;
  DWORD automationWrite = 0;
  DWORD clickMonitor = 1;
  BYTE wndSizeMode = 0;

  // The "UserSysSet" options (defaults for what is missing).
  void Load(LPCSTR file);
  // "PortSetup" then "UserSysSet"; FALSE when a value could not be written.
  BOOL Save(LPCSTR file, LPCSTR portName, int setIndex) const;
  MIXSETTINGS Get() const;
  void Set(const MIXSETTINGS& s);
};

// "PortSetup": the last port's name ("NOT_FOUND" when none is kept) and set index (0).
CString ReadOutPort(LPCSTR file);
int ReadSendSet(LPCSTR file);
