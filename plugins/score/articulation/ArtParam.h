// The packed records that hold the articulation settings of a score object: a format byte (16)
// followed by big-endian fields whose places depend on the record's shape, told by its length.
// CArtParam reads and writes each field by name; CArtCurve holds the byte codec it uses.
#pragma once

#include <type_traits>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"

namespace zep::score {

// The four bytes of a value, most significant first, zero bytes kept.
CString PackDword(DWORD value);

class CPos1;
class CPosList1;

// A new entry at the list's tail with its time, kind and first two data bytes; null on a
// memory failure.
CPos1* NewEntry(CPosList1* list, LONG time, DWORD kind, BYTE b0, BYTE b1);

class CArtCurve : public CObject {
 public:
  // The curve engine: values moved from a start to an end over `m_steps` positions, shaped by
  // the curve (-16 .. 16; 0 a straight line, positive slow at the start).
  static int Shape(int position, LONG curve);
  static int StepPosition(LONG time, LONG start, LONG end);
  LONG Interpolate(LONG start, LONG end, LONG step);
  BYTE InterpolateByte(BYTE start, BYTE end, LONG step, LONG curve);
  // Tempos compared and moved as unsigned numbers.
  DWORD InterpolateTempo(DWORD start, DWORD end, LONG step, LONG curve);
  // Controller 11 from the start to the end value, one entry per interval and the end value
  // at the end time; a new list the caller deletes.
  CPosList1* MakeExpressionRamp(BYTE startValue, LONG startTime, BYTE endValue, LONG endTime, LONG interval);
  // Tempo meta entries (microseconds per quarter in the duration) from the start to the end
  // tempo in beats per minute.
  CPosList1* MakeTempoRamp(LONG startTempo, LONG startTime, LONG endTempo, LONG endTime, LONG interval);
  // Pitch-bend entries (the value in the duration field, as interpolated) from the start to the
  // end value.
  CPosList1* MakeBendRamp(LONG startValue, LONG startTime, LONG endValue, LONG endTime, LONG interval);
  // Pitch-bend entries with their value in the two data bytes, none before `firstEmitted` but
  // the end's own; the fifth argument is not read.
  CPosList1* MakePitchBendRamp(LONG startValue, LONG startTime, LONG endValue, LONG endTime, LONG unused,
                               LONG firstEmitted, LONG interval);
  // Whether the span holds 128 data intervals or more: finer steps would change nothing.
  static bool IsFineEnough(LONG start, LONG end, LONG interval);
  // A bend value into an entry's two data bytes, kept to 0 .. 16383.
  static void SetBendBytes(LONG value, CPos1* entry);
  static LONG Join14(BYTE low, BYTE high);
  static bool Split14(LONG value, BYTE* low, BYTE* high);
  static BOOL GetLevelExpression(BYTE symbol, BYTE* out);
  LONG m_steps = 127;
  LONG m_curve = 0;

  static CString ByteString(LONG value);
  static CString WordString(LONG value);
  static LONG ToNumber(const CString& s);
  static CString FillString(int count);
  // An empty string when the range does not lie inside `s`.
  static CString Mid(const CString& s, int start, int count);
  static LONG SignExtend8(LONG v) { return v >= 128 && v <= 255 ? v - 256 : v; }
  static LONG SignExtend16(LONG v) { return v >= 32768 && v <= 65535 ? v - 65536 : v; }
  static LONG ParseDecimal(const CString& s);
};

// name, record size, section start, offset within the section, width, read as signed
#define ZEP_ART_NOTE_FIELDS(X)          \
  X(OrnamentKind, 21, 1, 0, 1, false)   \
  X(OrnamentTemplate, 21, 1, 1, 1, false) \
  X(OrnamentHumanize, 21, 1, 2, 2, false) \
  X(StaccatoKind, 21, 5, 0, 1, false)   \
  X(StaccatoRate, 21, 5, 1, 2, false)   \
  X(AccentKind, 21, 8, 0, 1, false)     \
  X(AccentAmount, 21, 8, 1, 1, false)   \
  X(AccentEndAmount, 21, 8, 2, 1, false) \
  X(SpanKind, 21, 14, 0, 1, false)      \
  X(SpanTemplate, 21, 14, 1, 1, false)  \
  X(SpanMode, 21, 14, 2, 1, false)      \
  X(SpanCurve, 21, 14, 3, 1, true)      \
  X(SpanLength, 21, 14, 4, 2, false)    \
  X(SpanMark, 21, 14, 6, 1, false)
#define ZEP_ART_DYN_FIELDS(X)       \
  X(DynKind, 7, 1, 0, 1, false)     \
  X(DynStart, 7, 1, 1, 1, false)    \
  X(DynEnd, 7, 1, 2, 1, false)      \
  X(DynCurve, 7, 1, 3, 1, true)     \
  X(DynInterval, 7, 1, 4, 2, false)
#define ZEP_ART_TEMPO_FIELDS(X)          \
  X(TempoKind, 20, 1, 0, 1, false)       \
  X(TempoCurve, 20, 1, 3, 1, true)       \
  X(TempoInterval, 20, 1, 4, 2, false)   \
  X(TempoStart, 20, 1, 6, 2, false)      \
  X(TempoEnd, 20, 1, 8, 2, false)        \
  X(TempoStartTime, 20, 1, 10, 4, false) \
  X(TempoEndTime, 20, 1, 14, 4, false)   \
  X(TempoType, 20, 1, 18, 1, false)
#define ZEP_ART_TECHNIQUE_FIELDS(X)          \
  X(BendKind, 32, 1, 0, 1, false)            \
  X(BendUpCurve, 32, 1, 1, 1, true)          \
  X(BendInterval, 32, 1, 2, 2, false)        \
  X(BendSpeed, 32, 1, 4, 2, false)           \
  X(BendStartDelay, 32, 1, 6, 2, false)      \
  X(BendEndAdvance, 32, 1, 8, 2, true)       \
  X(BendResetDelay, 32, 1, 10, 2, false)     \
  X(BendDownCurve, 32, 1, 12, 1, true)       \
  X(BendDepth, 32, 1, 13, 2, false)          \
  X(BendStartDelayOn, 32, 1, 15, 1, false)   \
  X(BendEndAdvanceOn, 32, 1, 16, 1, false)   \
  X(BendResetDelayOn, 32, 1, 17, 1, false)   \
  X(LinkKind, 32, 19, 0, 1, false)           \
  X(LinkCurve, 32, 19, 1, 1, true)           \
  X(LinkInterval, 32, 19, 2, 2, false)       \
  X(LinkStartDelay, 32, 19, 4, 2, false)     \
  X(LinkEndAdvance, 32, 19, 6, 2, true)      \
  X(LinkResetDelay, 32, 19, 8, 2, false)     \
  X(LinkStartDelayOn, 32, 19, 10, 1, false)  \
  X(LinkEndAdvanceOn, 32, 19, 11, 1, false)  \
  X(LinkResetDelayOn, 32, 19, 12, 1, false)
#define ZEP_ART_FIELDS(X) \
  ZEP_ART_NOTE_FIELDS(X) ZEP_ART_DYN_FIELDS(X) ZEP_ART_TEMPO_FIELDS(X) ZEP_ART_TECHNIQUE_FIELDS(X)

// The type a getter delivers: unsigned one-byte fields a byte, every other field 32 bits.
template <int Width, bool Signed>
using ArtFieldType = std::conditional_t<Width == 1 && !Signed, BYTE, LONG>;

class CArtParam : public CObject {
 public:
  static constexpr BYTE kFormat = 16;

  CArtParam() = default;

  // Byte 0 of the record; FALSE for an empty record.
  BOOL GetFormat(const CString& record, BYTE* out) const;

  BOOL GetNoteRecordSize(BYTE* out) const { return Query(21, out); }
  BOOL GetDynRecordSize(BYTE* out) const { return Query(7, out); }
  BOOL GetTempoRecordSize(BYTE* out) const { return Query(20, out); }
  BOOL GetTechniqueRecordSize(BYTE* out) const { return Query(32, out); }

#define ZEP_ART_ACCESSORS(name, size, start, offset, width, sign)                                  \
  BOOL Get##name(const CString& record, ArtFieldType<width, sign>* out) const {                    \
    LONG v = 0;                                                                                    \
    if (!Read(record, size, start, offset, width, sign, &v)) return FALSE;                         \
    *out = static_cast<ArtFieldType<width, sign>>(v);                                              \
    return TRUE;                                                                                   \
  }                                                                                                \
  CString Set##name(const CString& record, LONG value) const {                                     \
    return Write(record, size, start, offset, width, value);                                       \
  }
  ZEP_ART_FIELDS(ZEP_ART_ACCESSORS)
#undef ZEP_ART_ACCESSORS
  // Written, never read.
  CString SetTempoReserved(const CString& record, LONG value) const { return Write(record, 20, 1, 1, 2, value); }

  BYTE m_version = kFormat;

 private:
  BOOL Query(BYTE value, BYTE* out) const {
    if (m_version != kFormat) return FALSE;
    *out = value;
    return TRUE;
  }
  // The field's place in a record of the shape; FALSE when the record is not one.
  BOOL Place(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, int* position) const;
  BOOL Read(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, bool sign, LONG* out) const;
  CString Write(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, LONG value) const;
};

}  // namespace zep::score
