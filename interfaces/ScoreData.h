// The score-data object: the notation beside a song's events, created by the host for the
// staff window (IMPScoreLink::GetScoreData) and worked on through the interfaces below.
#pragma once

#include "interfaces/MPTypes.h"
#include "platform/com/Unknown.h"

DEFINE_GUID(CLSID_ScoreData, 0xFF727AC2, 0xF08B, 0x11D4, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);

ZEP_IID(IScoreDataObject, 0xFF727AC1, 0xF08B, 0x11D4, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
ZEP_IID(IScoreData, 0xCFD58581, 0xD05D, 0x11D4, 0x91, 0x61, 0x00, 0xE0, 0x29, 0x4F, 0x81, 0xC6);
ZEP_IID(IScoreData2, 0x849FE1CB, 0x771E, 0x494D, 0x9A, 0x70, 0x13, 0xD3, 0x9C, 0x15, 0x7A, 0x3C);
ZEP_IID(IScoreDataSink, 0x4FC858A1, 0x12DD, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
ZEP_IID(IScoreDataSink2, 0xBF263BD4, 0xC8C7, 0x4117, 0xBB, 0x06, 0xF8, 0x48, 0x96, 0x51, 0x5E, 0x50);

// Lets code inside the score module reach the object behind an interface pointer.
struct IScoreDataObject : public IUnknown {
  STDMETHOD(GetScoreDoc)(void** out) = 0;
};

// ---- Records between the staff window and the score data: byte-packed, little-endian, in
// field order; handles and strings are pointer-sized. Strings are zero-terminated task
// memory owned by the receiver. ----
#pragma pack(push, 1)

// One edit target's description.
struct NOTEDATA {
  BYTE mode;            // 0 note symbol, 1 line attached to a note, 2 mark
  DWORD requestFlags;
  LONG lineId;
  LONG timeDelta;
  LONG time;
  BYTE note;
  BYTE velocity;
  DWORD length;
  WORD voice;
  DWORD channel;
  LONG secondDelta;
  BYTE respell;
};

// The staff settings of a score track.
struct STAFFINFORECORD {
  BYTE staffByte1;
  BYTE staffByte2;
  WORD staffWord1;
  BYTE trackState;
  WORD staffWord2;
  BYTE staffByte3;
  BYTE splitNote;
  BYTE stringMap[6];
  BYTE staffByte4;
  BYTE tuning[6];
  BYTE stringCount;
  DWORD staffValue1;
  DWORD staffValue2;
  char* percNames[128];
  BYTE percGroup[128];
  BYTE percStyle[128];
  BYTE groupByte1[26];
  BYTE groupByte2[26];
  BYTE groupByte3[26];
  DWORD groupValue[26];
  char* instrumentType;
  BYTE reserved[3];
};

// A note or grace note.
struct SCOREITEMRECORD {
  LONG art;
  POSITION block;
  DWORD objectClass;  // 1 note, 2 grace note
  BYTE graceKind;
  DWORD channel;
  LONG timeOffset;
  DWORD length;
  BYTE pitch;
  BYTE velocity;
  DWORD accidental;
  BYTE noteByte12;
  BYTE accent;
  BYTE accent2;
  BYTE ornament;
  BYTE ornamentValue;
  BYTE ornament2;
  BYTE staccato;
  BYTE noteByte9;
  BYTE guitar;
  BYTE noteByte11;
  BYTE unused[2];
  BYTE code6;
  BYTE noteByte14;
  struct {
    BYTE code;
    LONG number;
  } lines[5];
  WORD voice;
  BYTE display0;
  BYTE attachByte5;
  BYTE display1;
  BYTE display2;
  DWORD attachWord12;
  BYTE attachByte8;
  DWORD attachWord16;
  DWORD attachWord20;
  DWORD recorded;
};

// A mark.
struct SCOREMARKRECORD {
  LONG art;
  POSITION block;
  BYTE kind;
  BYTE value1;
  BYTE value2;
  LONG time;  // offset from the group time out, song time in
  DWORD length;
  char* text;
  BYTE extra[60];
  BYTE markByte;
  DWORD markWord;
  DWORD recorded;
  DWORD channel;
  BYTE display1;
  BYTE display0;
};

// A grace note to add.
struct GRACEDATA {
  DWORD unused;
  BYTE graceKind;
  LONG time;
  DWORD length;
  BYTE pitch;
  BYTE velocity;
  DWORD channel;
  BYTE display2;
  BYTE display1;
  BYTE display0;
  DWORD recorded;
  BYTE reserved[2];
};

#pragma pack(pop)
