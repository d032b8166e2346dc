#include "plugins/score/articulation/ArtParam.h"

namespace zep::score {

CString PackDword(DWORD v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  return CString(bytes, 4);
}

CString CArtCurve::ByteString(LONG value) {
  const char c = static_cast<char>(value & 0xFF);
  return CString(&c, 1);
}

CString CArtCurve::WordString(LONG value) {
  const char bytes[2] = {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
  return CString(bytes, 2);
}

LONG CArtCurve::ToNumber(const CString& s) {
  DWORD v = 0;
  for (int i = 0; i < s.GetLength(); ++i) v = v * 256 + static_cast<BYTE>(s.GetAt(i));
  return static_cast<LONG>(v);
}

CString CArtCurve::FillString(int count) { return CString('0', count & 0xFF); }

CString CArtCurve::Mid(const CString& s, int start, int count) {
  start &= 0xFF;
  count &= 0xFF;
  if (s.GetLength() == 0 || count == 0 || start + count - 1 >= s.GetLength()) return CString();
  CString out = FillString(count);
  for (int i = 0; i < count; ++i) out.SetAt(i, s.GetAt(start + i));
  return out;
}

LONG CArtCurve::ParseDecimal(const CString& s) {
  LONG v = 0;
  for (int i = 0; i < s.GetLength(); ++i) {
    const int c = static_cast<BYTE>(s.GetAt(i));
    v = v * 10 + (c >= '0' ? c - '0' : c);
  }
  return v;
}

BOOL CArtParam::GetFormat(const CString& record, BYTE* out) const {
  if (record.GetLength() == 0) return FALSE;
  *out = static_cast<BYTE>(record.GetAt(0));
  return TRUE;
}

BOOL CArtParam::Place(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, int* position) const {
  BYTE format = 0, shape = 0;
  if (!GetFormat(record, &format) || format != kFormat) return FALSE;
  if (!Query(size, &shape) || record.GetLength() != shape) return FALSE;
  if (m_version != kFormat) return FALSE;
  const int at = static_cast<BYTE>(start + offset);
  if (at + width - 1 >= record.GetLength()) return FALSE;
  *position = at;
  return TRUE;
}

BOOL CArtParam::Read(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, bool sign,
                     LONG* out) const {
  int at = 0;
  if (!Place(record, size, start, offset, width, &at)) return FALSE;
  LONG v = CArtCurve::ToNumber(CArtCurve::Mid(record, at, width));
  if (sign && width == 1 && v > 127) v = CArtCurve::SignExtend8(v);
  if (sign && width == 2 && v > 32767) v = CArtCurve::SignExtend16(v);
  *out = v;
  return TRUE;
}

CString CArtParam::Write(const CString& record, BYTE size, BYTE start, BYTE offset, BYTE width, LONG value) const {
  CString copy = record;
  int at = 0;
  if (!Place(record, size, start, offset, width, &at)) return copy;
  const CString bytes = width == 1   ? CArtCurve::ByteString(value)
                        : width == 2 ? CArtCurve::WordString(value)
                                     : PackDword(static_cast<DWORD>(value));
  for (int i = 0; i < width; ++i) copy.SetAt(at + i, bytes.GetAt(i));
  return copy;
}

}  // namespace zep::score
