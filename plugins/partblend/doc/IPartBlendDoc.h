// The mixer document's private face to its own window side: the page asks the document for
// everything through it. Strings and arrays the document returns are task memory the caller
// frees; those the caller passes in slots 32, 33, 38 and 44 are task memory the document frees.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/com/Unknown.h"
#include "plugins/partblend/doc/MixerSettings.h"
#include "plugins/partblend/doc/MixerState.h"

ZEP_IID(IPartBlendDoc, 0x4410C723, 0xBBD7, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);

// A task-memory wide copy of the text (null when memory runs out).
WCHAR* TaskWide(const CString& text);

// The window side's port selector, as the document refills it: the port names and their
// identifiers in list order, and the entry shown.
class IPortListTarget {
 public:
  virtual void SetPorts(const std::vector<CString>& names, const std::vector<DWORD>& ids, int selected) = 0;

 protected:
  ~IPortListTarget() = default;
};

struct MIXKNOBREC {
  WCHAR* typeText;
  BYTE kind;
  BYTE first;
  BYTE second;
  WCHAR* name;
};

struct MIXSETREC {
  WCHAR* name;
  WCHAR* deviceName;
  MIXKNOBREC knobs[5];
};

struct MIXTRACKENTRY {
  WCHAR* text;
  int trackNumber;
};

struct IPartBlendDoc : public IUnknown {
  STDMETHOD(GetCurrentPortId)(int* id) = 0;
  STDMETHOD(GetCurrentPort)(int* index) = 0;
  STDMETHOD(SelectPort)(int portId) = 0;
  STDMETHOD(TransmitParameters)() = 0;
  STDMETHOD(InsertParameters)(int trackNumber, int time) = 0;
  STDMETHOD(GetChannelsInUse)(short* maskA, short* maskB, int withPort) = 0;
  STDMETHOD(ReadMuteSoloFromTracks)(short* changedChannels, short* masterChanged) = 0;
  STDMETHOD(GetParameters)() = 0;
  STDMETHOD(SetViewWindow)(int which, HWND window) = 0;
  STDMETHOD(SetParameter)(int reserved, DWORD word) = 0;
  STDMETHOD(StopTransport)() = 0;
  STDMETHOD(ClearNoteLevel)(int portSlot, int channel) = 0;
  STDMETHOD(SendMidiMessage)(int port, int channel, int kind, int d1, int d2, int d3, int d4) = 0;
  STDMETHOD(GetKeepWindowSize)(int* mode) = 0;
  // which 1: the master record into the first fields of a strip-sized buffer.
  STDMETHOD(GetStrip)(int which, int channel, MIXSTRIP* out) = 0;
  STDMETHOD(GetChannelStrip)(int channel, MIXSTRIP* out) = 0;
  STDMETHOD(GetMaster)(MIXMASTER* out) = 0;
  STDMETHOD(SetChannelStrip)(int which, int channel, const void* record) = 0;
  STDMETHOD(GetKnobOperation)(int* mode) = 0;
  STDMETHOD(GetClickMonitor)(int* on) = 0;
  STDMETHOD(SetClickMonitor)(int on) = 0;
  STDMETHOD(GetCurrentParamSet)(MIXSETREC* out) = 0;
  STDMETHOD(LoadCurrentParamSet)() = 0;
  STDMETHOD(GetCurrentParamSetIndex)(int* index) = 0;
  STDMETHOD(SetAutomation)(int which, int on) = 0;
  STDMETHOD(GetAutomation)(int which, int* on) = 0;
  STDMETHOD(GetChannelDeviceId)(int port, int channel, BYTE id[16], int* found) = 0;
  STDMETHOD(GetTrackList)(MIXTRACKENTRY** array, int* count) = 0;
  STDMETHOD(GetParamSetNames)(WCHAR*** names, int* count) = 0;
  STDMETHOD(KeepParamSets)(WCHAR** names, int count) = 0;
  STDMETHOD(SaveParamSet)(int mode, MIXSETREC set) = 0;
  STDMETHOD(SelectParamSet)(int index) = 0;
  STDMETHOD(IsCommandAvailable)(int bits, int* result) = 0;
  STDMETHOD(SetSettings)(const MIXSETTINGS* settings) = 0;
  STDMETHOD(GetSettings)(MIXSETTINGS* out) = 0;
  STDMETHOD(ParamSetExists)(WCHAR* name, int* exists) = 0;
  STDMETHOD(GetEntryDatabase)(IUnknown** database, int* ok) = 0;
  STDMETHOD(RefillPortSelector)(HWND window) = 0;
  STDMETHOD(SetInsertTimeField)(int time, int value, int field, int* newTime) = 0;
  STDMETHOD(SpinInsertTime)(int time, int delta, int field, int* newTime) = 0;
  STDMETHOD(FormatInsertTime)(int time, WCHAR** measure, WCHAR** beat, WCHAR** tick) = 0;
  STDMETHOD(GetModuleFilePath)(WCHAR* name, WCHAR** path, int dataFolder) = 0;
  STDMETHOD(CheckConnection)() = 0;
};
