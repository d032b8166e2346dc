// Row items: the editable copy of one event of the current block, one class per kind. The grid
// asks an item which columns it edits, hands it typed text and step amounts, and writes its
// record back to the song. Times are absolute (the block's start added).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interfaces/MPTypes.h"
#include "platform/afx/String.h"

class CListDoc;
class CWnd;

// A typed amount: "+n" and "-n" are relative, anything else sets the value (a C-library
// integer conversion, 0 without digits).
struct ParsedAmount {
  int64_t amount;
  bool relative;
};
ParsedAmount ParseRelative(const char* text);
// A note name with octave ("C#3"), or a number; held to 0..127.
int ParseNoteName(const char* text, BOOL middleC3);
// The name of a note with its octave and number, "C3 [60]".
CString NoteName(int note, BOOL middleC3);
// The same written at `at` (at most 16 characters); the end of what was written.
char* WriteNoteName(char* at, int note, BOOL middleC3);
// A number as printf's "%0Nd" (pad '0') or "%Nd" (pad ' ') writes it, without its format
// parsing: every row of the list formats several.
CString PaddedNumber(int64_t value, int width, char pad);
// The same written into `out`, whose buffer is reused.
void SetPaddedNumber(CString& out, int64_t value, int width, char pad);
// The same written at `at`, which has room for 37 characters (the most it writes, and it may
// use that room); the end of what was written.
char* WriteNumber(char* at, int64_t value, int width, char pad);
// The data of a system exclusive message as typed (SysExTextToBytes); a text without data
// gives F7 alone.
std::vector<BYTE> SysexTextToBytes(const char* text);
// The meta event type's name, "Meta Event" for a type without one.
const char* MetaTypeName(int type);
// The value a meta event's data stand for, as its first value column shows it: the text of a
// text type, the tempo in beats per minute, the time signature as a fraction, the key by name,
// the time code of an offset, a repeat mark's text; empty for other types.
CString MetaValueText(const BYTE* data, DWORD length);
// A meta event's data (the type byte first) from a text typed for its value, as the list's value
// editor reads it; false when the type has no value editor or the text is refused.
bool MetaDataFromText(BYTE type, const char* text, std::vector<BYTE>* out);
// A meta event's data stepped by amount as the value editor steps them; false when they cannot be.
bool StepMetaData(const std::vector<BYTE>& data, int64_t amount, std::vector<BYTE>* out);
// The texts the ZW database component gives a meta event it formats: its value and, when type
// is given, its type's name, in the ANSI code page. False without the component or when it
// cannot format the event.
bool ZWMetaTexts(CListDoc* doc, const tagMPEVENT& record, CString* value, CString* type);
// The length of the sound of a WAVE file in 100-nanosecond units; false when it cannot be read.
bool WaveFileLength(const char* path, int64_t* length);
// True for a note carrying trailing exclusive data.
bool HoldsTrailingNote(const tagMPEVENT& record);

class CRowItem {
 public:
  CRowItem(CListDoc* doc, const tagMPEVENT& record, POSITION event);
  virtual ~CRowItem();
  CRowItem(const CRowItem&) = delete;
  CRowItem& operator=(const CRowItem&) = delete;

  virtual int GetEditMode(int column);
  virtual BOOL IsSameKind(const tagMPEVENT& record);
  void GetRecord(tagMPEVENT* out) const { *out = m_record; }
  virtual BOOL StepValue(int column, int64_t amount, bool relative);
  virtual BOOL SetValueText(int column, const char* text);
  virtual CString GetValueText(int column);
  virtual BOOL RunDialog(CWnd* parent, int column, BOOL* changed) { return FALSE; }

  // Frees what the item holds and takes the record's data (copied with copy).
  BOOL Load(const tagMPEVENT& record, BOOL copy);
  BOOL SetLocationText(int part, const char* text);
  BOOL StepLocation(int part, int64_t amount);
  BOOL SetChannel(int value, bool relative);
  // Location and channel texts of every kind.
  CString GetLocationText(int column);

  POSITION m_event;
  tagMPEVENT m_record{};
  CListDoc* m_doc;
  int m_min[4] = {0, 0, 0, 0};
  int m_max[4] = {127, 127, 127, 127};

 protected:
  void FreeData();
  BOOL ReplaceData(const std::vector<BYTE>& bytes, DWORD kind);
};

// The item for a record's kind; null for a kind the list does not edit.
std::unique_ptr<CRowItem> MakeRowItemFor(CListDoc* doc, const tagMPEVENT& record, POSITION event);
// The location of a time: measure, beat and tick, or (with the document's time display)
// minutes, seconds and milliseconds; 0s when the host cannot convert it.
void LocationParts(CListDoc* doc, int64_t time, int parts[3]);
// The gate of a note as quarters and clocks, "%02d:%03d".
CString GateText(CListDoc* doc, int64_t gate, int resolution);
// The same written at `at` (at most 80 characters) with the ticks of one clock (ClockUnit)
// already asked; the end of what was written.
char* WriteGate(char* at, int64_t gate, int resolution, int64_t unit);
// The ticks of one clock: those of the position measure 1, beat 1, tick 1; 1 when the host
// gives none.
int64_t ClockUnit(CListDoc* doc);
