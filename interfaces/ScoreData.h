// The score-data object: the notation beside a song's events, created by the host for the
// staff window (IMPScoreLink::GetScoreData) and worked on through the interfaces below.
#pragma once

#include "interfaces/MPTypes.h"
#include "platform/com/StorageInterfaces.h"
#include "platform/com/Unknown.h"

DEFINE_GUID(CLSID_ScoreData, 0xFF727AC2, 0xF08B, 0x11D4, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);

ZEP_IID(IScoreDataObject, 0xFF727AC1, 0xF08B, 0x11D4, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
ZEP_IID(IScoreData, 0xCFD58581, 0xD05D, 0x11D4, 0x91, 0x61, 0x00, 0xE0, 0x29, 0x4F, 0x81, 0xC6);
ZEP_IID(IScoreData2, 0x849FE1CB, 0x771E, 0x494D, 0x9A, 0x70, 0x13, 0xD3, 0x9C, 0x15, 0x7A, 0x3C);
ZEP_IID(IScoreDataSink, 0x4FC858A1, 0x12DD, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
ZEP_IID(IScoreDataSink2, 0xBF263BD4, 0xC8C7, 0x4117, 0xBB, 0x06, 0xF8, 0x48, 0x96, 0x51, 0x5E, 0x50);

// ---- Events of the score data, fired to the sinks in advise order while the change is made.
// The record is valid during the call only. ----

// Kinds of IScoreDataSink.
DEFINE_GUID(SCORENOTIFY_ATTACH, 0x6AA37481, 0x63C2, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
DEFINE_GUID(SCORENOTIFY_ATTACH_HOST, 0x3E7DDAC3, 0x5B6C, 0x43D4, 0x9D, 0xA5, 0x8B, 0x0F, 0xA6, 0xCE, 0x4C, 0x8F);
DEFINE_GUID(SCORENOTIFY_DETACH, 0x6AA37482, 0x63C2, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
DEFINE_GUID(SCORENOTIFY_REPLACE, 0x7376F141, 0x722C, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
DEFINE_GUID(SCORENOTIFY_STAFFINFO, 0x6AA37483, 0x63C2, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
DEFINE_GUID(SCORENOTIFY_REBUILD, 0xFF14CC61, 0xB8A7, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
DEFINE_GUID(SCORENOTIFY_UNDO, 0x29D666E5, 0xA73C, 0x4212, 0xAA, 0x2A, 0xBF, 0x13, 0xED, 0x37, 0xF0, 0x57);
// Kinds of IScoreDataSink2.
DEFINE_GUID(SCORENOTIFY2_MARKED, 0x70454B44, 0x54BD, 0x401F, 0xBD, 0xA4, 0x6A, 0xA6, 0x22, 0x41, 0x5B, 0x7F);
DEFINE_GUID(SCORENOTIFY2_INDEX, 0xD0472F84, 0x1C46, 0x4F5C, 0x84, 0x5F, 0xAB, 0xE4, 0xBE, 0x29, 0x13, 0x15);

// The host notification record's shape; the art numbers sit in the event handles' places.
struct ScoreEventRecord {
  GUID kind;
  int64_t time;
  DWORD reserved[2];
  DWORD format;
  DWORD code;
  DWORD listFlag;  // 1: the group is a mark group
  DWORD level;
  POSITION track;
  POSITION block;
  INT_PTR art;
  POSITION newTrack;
  POSITION newBlock;
  INT_PTR newArt;
};

// One object of a group, before or after a change.
struct ScoreObjectRef {
  POSITION track;
  POSITION block;
  LONG art;
  LONG index;  // or a value
  LONG listFlag;
};

struct ScoreEventRecord2 {
  GUID kind;
  ScoreObjectRef from;
  ScoreObjectRef to;
};

struct IScoreDataSink : public IUnknown {
  STDMETHOD(OnScoreEvent)(const ScoreEventRecord* record) = 0;
};
struct IScoreDataSink2 : public IUnknown {
  STDMETHOD(OnScoreEvent2)(const ScoreEventRecord2* record) = 0;
};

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

// ---- The staff window's command interfaces. A command method works inside BeginEdit ..
// EndEdit on the targets added with AddEditTarget; S_OK or E_FAIL unless told otherwise. ----

struct IScoreData : public IUnknown {
  // The object's own IUnknown, without a reference, for advising IScoreDataSink.
  STDMETHOD(GetEventSource)(IUnknown** out) = 0;
  STDMETHOD(GetStaffInfo)(POSITION track, STAFFINFORECORD* out) = 0;
  STDMETHOD(SetStaffInfo)(POSITION track, STAFFINFORECORD record) = 0;
  STDMETHOD(SetTrackStaffByte)(POSITION track, BYTE value) = 0;
  STDMETHOD(GetBlockTime)(LONG art, int* out) = 0;
  STDMETHOD(GetGroupBlock)(LONG art, POSITION* out) = 0;
  STDMETHOD(GetGroupObjectCount)(LONG art, int* out) = 0;
  STDMETHOD(IsGroupLive)(LONG art) = 0;
  STDMETHOD(GetItemListHead)(POSITION track, POSITION* out) = 0;
  STDMETHOD(SkipListEntry)(POSITION track, POSITION* pos) = 0;
  STDMETHOD(GetListEntry)(POSITION track, POSITION pos, int* out) = 0;
  STDMETHOD(GetScoreItem)(LONG art, int index, SCOREITEMRECORD* out) = 0;
  STDMETHOD(GetMarkListHead)(POSITION track, POSITION* out) = 0;
  // The same operations as SkipListEntry and GetListEntry, in the mark list's slots.
  STDMETHOD(SkipMarkListEntry)(POSITION track, POSITION* pos) = 0;
  STDMETHOD(GetMarkListEntry)(POSITION track, POSITION pos, int* out) = 0;
  STDMETHOD(GetScoreMark)(LONG art, int index, SCOREMARKRECORD* out) = 0;
  STDMETHOD(BeginEdit)() = 0;
  STDMETHOD(EndEdit)() = 0;
  STDMETHOD(AddEditTarget)(POSITION track, POSITION block, POSITION event, LONG art, LONG index, NOTEDATA note) = 0;
  STDMETHOD(SetNoteAttribute)(BYTE kind, DWORD value, DWORD value2) = 0;
  STDMETHOD(MakeGroup)(BYTE slot, BYTE lineCode) = 0;
  STDMETHOD(AddGrace)(POSITION track, POSITION block, GRACEDATA grace) = 0;
  STDMETHOD(AddMark)(POSITION track, POSITION block, SCOREMARKRECORD mark, const BYTE* extra) = 0;
  STDMETHOD(SetMark)(POSITION track, POSITION block, LONG art, SCOREMARKRECORD mark, const BYTE* extra) = 0;
  STDMETHOD(MakeNotes)(POSITION track, POSITION block, BYTE lineCode, DWORD voice) = 0;
  STDMETHOD(ClearTargetObjects)() = 0;
  STDMETHOD(ReleaseGroup)(LONG art, POSITION track) = 0;
  STDMETHOD(Transpose)(LONG semitones) = 0;
  STDMETHOD(UpdateObjects)() = 0;
  STDMETHOD(MergeEventsToNote)(BYTE kind, DWORD value, DWORD value2) = 0;
  STDMETHOD(MakeGroupFromEvents)(BYTE slot, BYTE lineCode) = 0;
  STDMETHOD(MakeMarkFromEvents)(SCOREMARKRECORD mark, const BYTE* extra) = 0;
  // S_OK whether or not the articulation was applied.
  STDMETHOD(ScoreArticulation)(POSITION track, POSITION block, POSITION event, LONG art, LONG index, NOTEDATA note,
                               DWORD unused) = 0;
  STDMETHOD(SetObjectField)(BYTE selector, DWORD value) = 0;
  STDMETHOD(SetObjectChannels)() = 0;
  STDMETHOD(Dissolve)() = 0;
  STDMETHOD(WriteTransferStorage)(IStorage* parent, LONG baseTime, const char* name, DWORD header1, DWORD header2) = 0;
  STDMETHOD(HasTransferStorage)(IStorage* parent, const char* name) = 0;
  STDMETHOD(ReadTransferStorage)(IStorage* storage, POSITION track, POSITION block, LONG baseTime, const char* name,
                                 LONG targetPitch) = 0;
  STDMETHOD(WriteTransferStorageEx)(IStorage* parent, LONG baseTime, const char* name, DWORD header1,
                                    DWORD header2, LONG lengthOverride, LONG velocityOverride) = 0;
  STDMETHOD(MarkGroupEvents)(POSITION track, POSITION block, LONG art) = 0;
  STDMETHOD(UnmarkGroupEvents)(POSITION track, POSITION block, LONG art) = 0;
};

struct IScoreData2 : public IUnknown {
  // As IScoreData's, for advising IScoreDataSink2; the client then understands re-used events.
  STDMETHOD(GetEventSource)(IUnknown** out) = 0;
  STDMETHOD(IsMarkGroup)(LONG art, BYTE* out) = 0;
  STDMETHOD(MarkGroupEventsNotify)(POSITION track, POSITION block, LONG art, DWORD value) = 0;
  STDMETHOD(ReadTransferStorageUser)(IStorage* storage, POSITION track, POSITION block, LONG baseTime,
                                     const char* name, LONG targetPitch) = 0;
  STDMETHOD(GetNextArtNumber)(int* out) = 0;
};
