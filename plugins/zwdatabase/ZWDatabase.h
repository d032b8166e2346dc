// The ZW database component: chord records (kind 5) of the conductor track, their names, the
// page on which a chord is entered (root, accidental, type, bass) and the data object behind
// it that turns the entered chord into an event record; and the page of a lyric (kind 4), one
// line of text, with its data object.
#pragma once

#include "interfaces/ZWDatabase.h"
#include "platform/com/Unknown.h"

namespace zwdatabase {

inline constexpr CLSID kDatabase = {0x3B0E6A21, 0x5C7D, 0x4E2A, {0x9F, 0x1B, 0x6D, 0x30, 0x8C, 0x42, 0xA1, 0x57}};
inline constexpr CLSID kChordPage = {0x3B0E6A22, 0x5C7D, 0x4E2A, {0x9F, 0x1B, 0x6D, 0x30, 0x8C, 0x42, 0xA1, 0x57}};
inline constexpr CLSID kLyricPage = {0x3B0E6A24, 0x5C7D, 0x4E2A, {0x9F, 0x1B, 0x6D, 0x30, 0x8C, 0x42, 0xA1, 0x57}};

// The chord page's template and controls.
inline constexpr UINT kChordDialog = 3000, kRootCombo = 3001, kAccidentalCombo = 3002, kTypeCombo = 3003,
                      kBassRootCombo = 3004, kBassAccidentalCombo = 3005, kBassTypeCombo = 3006;
// The lyric page's template and its edit.
inline constexpr UINT kLyricDialog = 3010, kLyricEdit = 3011;

HRESULT CreateDatabase(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateChordPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateLyricPage(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace zwdatabase

ZEP_IID(IZWChordData, 0x3B0E6A23, 0x5C7D, 0x4E2A, 0x9F, 0x1B, 0x6D, 0x30, 0x8C, 0x42, 0xA1, 0x57);

// The data object the chord page edits: the four bytes after the record's marker.
struct IZWChordData : public IUnknown {
  STDMETHOD(GetChord)(BYTE bytes[4]) = 0;
  STDMETHOD(SetChord)(const BYTE bytes[4]) = 0;
};

ZEP_IID(IZWLyricData, 0x3B0E6A25, 0x5C7D, 0x4E2A, 0x9F, 0x1B, 0x6D, 0x30, 0x8C, 0x42, 0xA1, 0x57);

// The data object the lyric page edits: the lyric's text in the ANSI code page.
struct IZWLyricData : public IUnknown {
  // The text in task memory (the caller frees it), zero-terminated.
  STDMETHOD(GetLyric)(char** text) = 0;
  STDMETHOD(SetLyric)(const char* text, DWORD length) = 0;
};
