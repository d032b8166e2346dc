// CKadelUtil: static helpers shared by the whole engine: the rules' random numbers, range
// checks of parsed numbers, note names and key stepping, packing of time signature, key
// signature, tempo, meta and system-exclusive data, default controller values, the library
// folder and small text helpers. Functions returning int give 0 for success and 1 for failure
// unless their comment says otherwise.
#pragma once

#include "interfaces/MPTypes.h"
#include "kadel/loader/ExString.h"
#include "platform/afx/List.h"

class CKadelUtil {
 public:
  CKadelUtil() = default;

  // The engine's own 15-bit generator (next = next * 1103515245 + 12345, value
  // (next / 65536) mod 32768), the same on every machine, so that a seed replays a run.
  static void InitRand();            // seeds with the time of day in seconds
  static void InitRand(DWORD seed);  // a fixed seed, for repeatable runs
  static double Rand1();             // [-1, 1]
  static double Rand2();             // [0, 1)
  static double Rand3(double low, double high);

  // Store the value and give 0 when it fits the target type, else 1 with the target untouched.
  static int LimitULong(LONG value, DWORD* out);
  static int LimitShort(LONG value, short* out);
  static int LimitWord(LONG value, WORD* out);
  static int LimitChar(LONG value, char* out);
  static int LimitByte(LONG value, BYTE* out);
  static int LimitDWORD(LONG value, DWORD* out);

  // "C3" (short form) or "C3(060)"; empty for a note outside 0 to 131.
  static CString ConvValueToNote(int note, int shortForm);
  // A number (clamped to [min, max]) or a note name such as "C#-1", "G8"; 1 when read.
  static int ConvNoteToValue(CString& text, int* out, int max, int min);

  // Key stepping: 1 found, 0 none (wrong colour or outside 0 to 127).
  static int IsWhiteNote(BYTE note);
  static int GetPrevWhiteNote(BYTE note, BYTE* out);
  static int GetNextWhiteNote(BYTE note, BYTE* out);
  static int GetPrevBlackNote(BYTE note, BYTE* out);
  static int GetNextBlackNote(BYTE note, BYTE* out);
  static int GetPrevWhiteNoteByBlackNote(BYTE note, BYTE* out);
  static int GetNextWhiteNoteByBlackNote(BYTE note, BYTE* out);
  static int GetPrevBlackNoteByWhiteNote(BYTE note, BYTE* out);
  static int GetNextBlackNoteByWhiteNote(BYTE note, BYTE* out);
  // The scale neighbours of a note in a key (sharps positive); 1 found, 0 none.
  static int GetDia1Note(BYTE note, char key, char accidental, char upperOffset, char lowerOffset,
                         BYTE* upper, BYTE* lower);

  // Time signature ("beat") data, 4 bytes.
  static int SetBeat(BYTE* buffer, BYTE numerator, BYTE denominator, DWORD clickTicks);
  static void GetBeat(const BYTE* data, BYTE* numerator, BYTE* denominator, DWORD* clickTicks);
  static BYTE GetBunbo(const BYTE* data, DWORD beatTicks);
  // Key signature ("meter") data, 2 bytes.
  static int SetMeter(BYTE* buffer, char sharpsOrFlats, BYTE minor);
  static void GetMeter(const BYTE* data, char* sharpsOrFlats, BYTE* minor);
  static void GetDefaultMeter(BYTE* sharpsOrFlats, BYTE* minor);
  // Tempo data, 3 bytes big-endian microseconds per quarter. The beats-per-minute forms give
  // 0 (SetTempo) or 1 (GetTempo) for a zero divisor and write nothing; GetTempo gives 1 for no data.
  static int SetTempo(BYTE* buffer, DWORD microseconds);
  static int SetTempo(BYTE* buffer, WORD beatTicks, WORD bpm);
  static int GetTempo(const BYTE* data, DWORD* microseconds);
  static int GetTempo(const BYTE* data, WORD beatTicks, WORD* bpm);
  static DWORD GetDefaultTempo();
  static void GetDefaultTempo(WORD* beatTicks, WORD* bpm);

  // Gives a host event record its own task-memory data (the typed form puts the meta type first).
  static int SetMeta(tagMPEVENT* event, DWORD length, const BYTE* data);
  static int SetMeta(tagMPEVENT* event, BYTE metaType, DWORD length, const BYTE* data);

  // "measure/beat/tick"; 0 when all three are non-negative numbers.
  static int GetMeas(CExString& text, DWORD* measure, DWORD* beat, DWORD* tick);

  static BYTE GetDefaultContVal(BYTE controller);
  static BYTE GetDefaultPackedVal(BYTE status, BYTE msb, BYTE lsb);

  // ZV system parameters: a new[] buffer of the message after its 0xF0, its length as the
  // result (0: nothing made); *status becomes 0xF0.
  static int SetSysExParam(BYTE** out, BYTE* status, BYTE high, BYTE mid, BYTE low, LONG value);
  static int SetSysExParam(BYTE** out, BYTE* status, CString model, CString address, CString data);
  static void GetSysExParam(const BYTE* data, DWORD length, BYTE* high, BYTE* mid, BYTE* low, LONG* value);

  static CString GetLibPath();
  static void SetLibPath(CString* path);
  static CString GetLibFullPath(CString name);

  // Lines of a text file; 1 when it does not exist.
  static int LoadStrFile(CString path, CStringList& out);
  static int AddTailStr(CStringList& from, CStringList& to, int clearFirst);
  static int EraseDQ(CExString& text);
  static int AddDQ(CExString& text);
  static CString GetMultiByteString(const WCHAR* wide);
  static void SetMultiByteString(CString text, WCHAR* out260);
};
