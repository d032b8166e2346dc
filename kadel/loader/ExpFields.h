// The fields of an expression line's parameter text, read in order by the kind readers of the
// loader. Every read returns false when the line is refused; after a refusal nothing else is
// read. The reader owns the target list and the positions it made until the caller takes them.
#pragma once

#include <cstdint>
#include <limits>

#include "kadel/loader/ExString.h"
#include "kadel/shell/KadelPos.h"
#include "kadel/work/KadelWrk.h"

class CKadelLoadMgr;

class CKadelExpFields {
 public:
  // How a field ends:
  //   Comma  more text must follow; a field not followed by "," is left unconverted (a numeric
  //          field then refuses the line, a position is left out)
  //   More   more text must follow, whatever delimiter begins it
  //   Last   nothing after it is looked at; only delimiters left give 0
  //   Strict as Last, but nothing may follow it
  enum End { Comma, More, Last, Strict };

  CKadelExpFields(CKadelLoadMgr* loader, const CExString& text);
  CKadelExpFields(const CKadelExpFields&) = delete;
  ~CKadelExpFields();

  bool Empty() const { return m_text.IsEmpty(); }

  // A whole decimal number within [low, high]; a larger written number saturates at the 32-bit
  // limits before the range is checked.
  bool Num(int64_t low, int64_t high, int64_t* value, End end);
  template <typename T>
  bool Num(T* value, End end);
  bool Real(double* value, End end);
  // A measure position "m/b/t". *given is false when the comma rule left it out.
  bool Pos(CKadelMeas* pos, bool* given, End end);
  // The end of an area: a position, or a width in ticks. *isPos tells which.
  bool AreaEnd(CKadelMeas* pos, DWORD* width, bool* isPos, bool* given, End end);
  // A position, or a tick time (an unsigned long) for a token without "/" or starting with "/".
  bool At(CKadelMeas* pos, int64_t* time, bool* isPos, bool* given, End end);
  // A text between double quotes, exactly `length` bytes long (0: an even length of at least
  // 2). A text the comma rule would leave out refuses the line.
  bool Quoted(CString* text, int length, End end);
  // A name, with or without double quotes; a "," must follow it.
  bool Name(CString* name);
  // A count and its braced list of work-event references. More text must follow the list.
  // Without `brace` the list may also follow the count without its opening "{".
  bool Targets(CKadelEvntList** list, bool brace = true);
  // A count and its braced list of work events to create, the last field of the line; the
  // caller deletes the list made. False with nothing made when the line is refused.
  bool Created(CKadelEvntList** list);

  // The target list read, handed over to the caller (who must delete it).
  CKadelEvntList* TakeTargets();
  CKadelEvntList* TargetsPtr() const { return m_list; }

 private:
  bool Token(CExString* token, End end, bool* convert);

  CKadelLoadMgr* m_loader;
  CExString m_text;
  CKadelEvntList* m_list = nullptr;
};

namespace zep::kadel {
// The range of a numeric field of type T; unsigned long fields stop at the 32-bit signed limit.
template <typename T>
struct FieldRange {
  static constexpr int64_t low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
};
template <>
struct FieldRange<DWORD> {
  static constexpr int64_t low = 0, high = 2147483647;
};
}  // namespace zep::kadel

template <typename T>
bool CKadelExpFields::Num(T* value, End end) {
  int64_t v = 0;
  if (!Num(zep::kadel::FieldRange<T>::low, zep::kadel::FieldRange<T>::high, &v, end)) return false;
  *value = static_cast<T>(v);
  return true;
}
