// Host interfaces: served by the plug-in manager of a song, used by every plug-in.
#pragma once

#include "interfaces/MPTypes.h"

ZEP_IID(IMPTimeInfo, 0x0958ECA2, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPEventListLocal, 0x0958ECA5, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPClientSite, 0x0958ECA7, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPEventList, 0x0958ECA8, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPClientServices, 0x0958ECA9, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPClientInfo, 0x0958ECAA, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPClientServices2, 0x9F60D4C1, 0x59DF, 0x11D5, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);
ZEP_IID(IMPScoreLink, 0xA60D38A1, 0x5F7E, 0x11D5, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);
ZEP_IID(IMPMixerHost, 0x5C316361, 0x3E3F, 0x11D5, 0x91, 0x62, 0x00, 0xE0, 0x29, 0x75, 0x91, 0xA6);
ZEP_IID(IMPAudioHost, 0xDE2B2C62, 0x694C, 0x11D5, 0x87, 0x6F, 0x00, 0xB0, 0xD0, 0x6F, 0xF8, 0xA4);
ZEP_IID(IMPScoreWalk, 0x69411198, 0x9933, 0x43D5, 0xA4, 0x5D, 0xC2, 0xF6, 0x0A, 0x14, 0xF9, 0x2A);

// Song data by track, block and event; `record` is _MPTRACKINFO, _MPBLOCKINFO or tagMPEVENT by level.
struct IMPEventList : public IUnknown {
  STDMETHOD(GetFirst)(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) = 0;
  STDMETHOD(GetNext)(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) = 0;
  STDMETHOD(GetPrev)(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) = 0;
  STDMETHOD(Get)(MPOBJECTID* ids, int level, void* record, DWORD filter) = 0;
  STDMETHOD(Set)(MPOBJECTID* ids, int level, const void* record, DWORD mask) = 0;
  // An event record's attachment reference passes to the host, whether or not the insert succeeds.
  STDMETHOD(Insert)(MPOBJECTID* ids, int level, const void* record) = 0;
  STDMETHOD(Move)(int level, MPOBJECTID* from, MPOBJECTID* to, int64_t time, _MPTIME_FORMAT format) = 0;
  STDMETHOD(Reserved10)() = 0;  // answers E_NOTIMPL
  STDMETHOD(Delete)(int level, MPOBJECTID* ids) = 0;
  STDMETHOD(BeginEdit)(int mode, const WCHAR* undoName) = 0;
  STDMETHOD(EndEdit)(BOOL commit) = 0;
  STDMETHOD(Select)(int level, int op, DWORD mask, MPOBJECTID* ids, DWORD r1, DWORD r2, DWORD r3,
                    DWORD r4, DWORD r5) = 0;
  STDMETHOD(GetUndoName)(WCHAR** name, BOOL redo) = 0;
  STDMETHOD(Undo)(BOOL redo) = 0;
};

// One event of a block and the first word of its score bytes (the number of the score group
// the event belongs to; -1 when the event was given none), as IMPScoreWalk hands them out.
struct MPSCOREWORD {
  POSITION event;
  LONG word;
};

// One event of a block as IMPScoreWalk::GetScoreEvents hands it out: the fields of its event
// record (its time in ticks from the block's start; no selection flag) and the score bytes the
// record's score attachment would hold. `whole` is 0 for an event of a kind whose record holds
// more than this (a data or audio kind): its record is read in full with IMPEventList::Get.
struct MPSCOREEVENT {
  POSITION event;
  DWORD kind;
  DWORD channel;
  int64_t time;
  DWORD duration;
  BYTE bytes[4];
  BYTE score[24];
  BOOL whole;
};

// A walk of a block's events that reads only the first word of each event's score bytes: no
// event record is made and nothing is allocated, for a plug-in that only joins the song's
// events to its own objects by that number (the score data after loading its archive). Asked
// for from the event list (IMPEventList::QueryInterface); read inside a read bracket or an edit,
// as the event list's walk is.
struct IMPScoreWalk : public IUnknown {
  // The events of the block `ids` names (track and block; the event is not read) whose kind
  // `filter` lets through (MPFILTER_ALLKINDS: all), from *cursor on (null: the block's first
  // event), into out[0 .. *count), at most `capacity` of them. *cursor then names the event the
  // next call goes on from, null after the block's last. A link block's events are those of its
  // source block. MP_E_POSITION for a track, block or cursor not in the song.
  STDMETHOD(GetScoreWords)(const MPOBJECTID* ids, POSITION* cursor, DWORD filter, MPSCOREWORD* out, UINT capacity,
                           UINT* count) = 0;
  // The same walk handing out each event's record fields and score bytes, for a plug-in that
  // reads a block's events in order and would otherwise be handed a score attachment with every
  // record.
  STDMETHOD(GetScoreEvents)(const MPOBJECTID* ids, POSITION* cursor, DWORD filter, MPSCOREEVENT* out, UINT capacity,
                            UINT* count) = 0;
};

struct IMPTimeInfo : public IUnknown {
  STDMETHOD(ConvertTime)(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out,
                         _MPTIME_FORMAT to, DWORD toExt) = 0;
  STDMETHOD(TimeToPosition)(int64_t time, _MPTIME_FORMAT format, DWORD ext, int* measure,
                            int* beat, UINT* tick) = 0;
  STDMETHOD(PositionToTime)(int measure, int beat, UINT tick, int64_t* out,
                            _MPTIME_FORMAT format, DWORD ext) = 0;
  STDMETHOD(GetTimeBase)(int kind, int* out) = 0;
};

struct IMPClientInfo : public IUnknown {
  STDMETHOD(GetHostInfo)(WCHAR** appName, DWORD* version) = 0;
  STDMETHOD(GetSongNames)(WCHAR** title, WCHAR** pathName) = 0;
  STDMETHOD(GetData)(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) = 0;
  STDMETHOD(SetData)(REFGUID key, int64_t time, DWORD size, const void* data) = 0;
};

struct IMPClientServices : public IUnknown {
  STDMETHOD(GetPortList)(BOOL songPorts, MPPORTLIST* out) = 0;
  STDMETHOD(RegisterPort)(int* portId, GUID* owner, WCHAR** name) = 0;
  STDMETHOD(RemovePort)(int portId) = 0;
  STDMETHOD(Reserved6)() = 0;  // answers E_NOTIMPL
};

struct IMPClientServices2 : public IUnknown {
  STDMETHOD(GetDatabaseManager)(IUnknown** out) = 0;
  STDMETHOD(GetPortChannelInfo)(int portId, UINT channel, void* out16) = 0;
};

struct IMPScoreLink : public IUnknown {
  STDMETHOD(GetScoreData)(IUnknown** out) = 0;  // no reference added
};

struct IMPMixerHost : public IUnknown {
  STDMETHOD(GetPrimaryAudioPorts)(void* out16) = 0;
  STDMETHOD(GetSecondaryAudioPorts)(void* out16) = 0;
  STDMETHOD(IsPrimaryAudioPortReady)(int portId, int* out) = 0;
  STDMETHOD(IsSecondaryAudioPortReady)(int portId, int* out) = 0;
  STDMETHOD(GetEffectCount)(UINT* out) = 0;
  STDMETHOD(GetEffectInfo)(int index, void* out24, DWORD flags) = 0;
  STDMETHOD(RequestAudioRestart)(int value) = 0;
  STDMETHOD(Reserved10)() = 0;  // answers E_FAIL
  STDMETHOD(Reserved11)() = 0;  // answers E_FAIL
  STDMETHOD(AudioEngineCommand)(int command, int index) = 0;
};

struct IMPAudioHost : public IUnknown {
  STDMETHOD(GetAudioPortInfo)(void* out8) = 0;
  STDMETHOD(AudioClientCommand)(int value) = 0;
};

// One per plug-in instance. Bit 0 of `what` plays the event at once, bit 1 hands it to the recorder.
struct IMPClientSite : public IUnknown {
  STDMETHOD(Request)(const tagMPEVENT* event, DWORD what) = 0;
};

// An event list lent to a plug-in for one call; AddRef and Release do not count.
struct IMPEventListLocal : public IUnknown {
  STDMETHOD(SetFilter)(const INTLIST* ports, const INTLIST* tracks) = 0;
  STDMETHOD(GetFirst)(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) = 0;
  STDMETHOD(GetNext)(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) = 0;
  STDMETHOD(GetPrev)(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) = 0;
  STDMETHOD(Get)(POSITION pos, tagMPEVENT* record, DWORD ignored) = 0;
  STDMETHOD(Set)(POSITION pos, const tagMPEVENT* record) = 0;
  STDMETHOD(Insert)(POSITION reference, const tagMPEVENT* record) = 0;
  STDMETHOD(Delete)(POSITION pos) = 0;
};
