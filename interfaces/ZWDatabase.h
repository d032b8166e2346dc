// The ZW database component: which events are its records (by a kind number), their display
// texts, the page that edits a kind and the data object behind it, and the event that object
// makes. Found as the first class under HKEY_LOCAL_MACHINE kZWDatabaseKey.
#pragma once

#include "interfaces/MPTypes.h"
#include "platform/com/Unknown.h"

ZEP_IID(IZWDatabase, 0x6C14283A, 0xFC9F, 0x493F, 0x81, 0xEE, 0xC3, 0x68, 0x78, 0x01, 0x62, 0xE6);

inline constexpr const char* kZWDatabaseKey = "Software\\Veltra\\ZWDatabase";

// The kinds of lyric records (type-5 meta events) and chord records; kZWKindAny asks IsKind
// which of its kinds an event is.
inline constexpr int kZWKindLyric = 4, kZWKindChord = 5, kZWKindAny = 0xFFFF;

// One kind of record the component serves.
struct ZWKindInfo {
  int kind;
  BOOL conductorOnly;  // its records belong in the conductor track
  WCHAR* name;         // task memory; the caller frees it
};

struct IZWDatabase : public IUnknown {
  // S_OK exactly when the event is a record of *kind, or with *kind kZWKindAny, of any kind
  // it serves: *kind then receives that kind.
  STDMETHOD(IsKind)(const tagMPEVENT* event, int* kind) = 0;
  // The record's value text and, when type is given, its type's name, each in task memory
  // (the caller frees them).
  STDMETHOD(GetText)(const tagMPEVENT* event, WCHAR** value, WCHAR** type) = 0;
  // The page that edits records of kind and the data object to give it (one reference).
  STDMETHOD(GetEditPage)(int kind, CLSID* page, IUnknown** object) = 0;
  // Loads an event of kind into the data object.
  STDMETHOD(SetEventData)(int kind, const tagMPEVENT* event) = 0;
  // The data object's record as an event (kind and task-memory data); failure: nothing to write.
  STDMETHOD(GetEventData)(int kind, tagMPEVENT* event) = 0;
  // The kinds it serves as a task-memory array of *count entries; the caller frees each name and
  // the array.
  STDMETHOD(GetKinds)(ZWKindInfo** kinds, int* count) = 0;
};
