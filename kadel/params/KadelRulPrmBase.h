// The base of every rule-parameter group: the text, number and name of the rule set or
// subroutine group built last, the link to the beat group, and the line writer the builders
// share. A group keeps the values of one page of the plug-in's window and writes the rule sets
// they feed; it stores itself in the parameter file through Serialize and reads each file layout
// through a reader of its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

class CKadelRulPrmBeat;
class CKadelRulPrmSet;

class CKadelRulPrm : public CObject {
 public:
  CKadelRulPrm() { Clear(); }
  ~CKadelRulPrm() override = default;

  // Stores nothing; the groups with values write their record here.
  void Serialize(CArchive&) override {}

  virtual const CString& GetText() const { return m_text; }
  virtual int GetSetNo() const { return m_setNo; }
  virtual const CString& GetName() const { return m_name; }
  // Puts the group's values back to their defaults; the base empties the text.
  virtual void SetDefault() { Clear(); }

  // Drops the owner link and the text; the number and name of the set built last stay.
  void Clear() {
    m_owner = nullptr;
    m_text.Empty();
  }
  // Stores the beat link, then resets the group (which may now derive its values from it).
  void SetBeatPrm(CKadelRulPrmBeat* beat) {
    m_beat = beat;
    SetDefault();
  }
  CKadelRulPrmBeat* GetBeatPrm() const { return m_beat; }
  // The linked beat group, or one with the defaults while the group is not linked.
  const CKadelRulPrmBeat& Beat() const;
  void SetOwner(CKadelRulPrmSet* owner) { m_owner = owner; }
  CKadelRulPrmSet* GetOwner() const { return m_owner; }

  // Builds rule set (or subroutine group) `number` through its builder; false when the group
  // has none.
  virtual bool BuildSet(int number);
  virtual bool BuildSub(int number);
  bool OwnsSet(int number) const;
  bool OwnsSub(int number) const;

 protected:
  // A copy takes the values and the text, never the links: the container copies groups between
  // two parameter sets, each linked to its own groups.
  CKadelRulPrm(const CKadelRulPrm& o)
      : CObject(), m_text(o.m_text), m_setNo(o.m_setNo), m_name(o.m_name), m_sets(o.m_sets), m_subs(o.m_subs) {}
  CKadelRulPrm& operator=(const CKadelRulPrm& o) {
    m_text = o.m_text;
    m_setNo = o.m_setNo;
    m_name = o.m_name;
    return *this;
  }
  CKadelRulPrm(std::vector<int> sets, std::vector<int> subs) : m_sets(std::move(sets)), m_subs(std::move(subs)) {
    Clear();
  }
  // A set this group owns whose text is not written yet: its heading line alone.
  void BuildHeading(const char* kind, int number);

  // Starts a set's text: number, name and the two empty lines every text begins with.
  void Begin(int number, const char* name);
  // Appends one line: the format is always a printf format ("%d" integers, "%5.2lf" reals).
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Appends lines that carry no value.
  void Lines(std::initializer_list<const char*> lines);
  // The text the two-voice sets (the double hammer-on and the double slide) share.
  void TwoVoiceChords(int keyRange, int stepTolerance, bool earlierHead);
  // The rhythm-position texts the beat-position groove rates and the measure stress share.
  void PositionCompares(const char* var, const int (&func)[12], const int (&out)[12]);
  void TwelvePositions();

  CKadelRulPrmBeat* m_beat = nullptr;
  CString m_text;
  int m_setNo = 0;
  CString m_name;

 private:
  CKadelRulPrmSet* m_owner = nullptr;
  std::vector<int> m_sets, m_subs;
};

// Ranges of set numbers a group owns, written as first..last pairs.
std::vector<int> KadelNumbers(std::initializer_list<std::pair<int, int>> ranges);

namespace zep::kadel::prm {

// The two directions of a record: a group lists its fields once, in file order, and hands the
// list a writer (Serialize) or a reader (its reader of that layout). Every value goes through the
// archive's typed value of its width, little-endian.
struct Writer {
  CArchive& ar;
  void operator()(int32_t v) const { ar << static_cast<LONG>(v); }
  void operator()(uint32_t v) const { ar << static_cast<DWORD>(v); }
  void operator()(int16_t v) const { ar << static_cast<short>(v); }
  void operator()(uint16_t v) const { ar << static_cast<WORD>(v); }
  void operator()(int8_t v) const { ar << static_cast<signed char>(v); }
  void operator()(uint8_t v) const { ar << static_cast<BYTE>(v); }
  void operator()(double v) const { ar << v; }
  void operator()(const CString& v) const { ar << v; }
  template <class T, size_t N>
  void operator()(const T (&a)[N]) const {
    for (const T& v : a) (*this)(v);
  }
  template <class... T>
  void All(const T&... v) const {
    ((*this)(v), ...);
  }
};
// Arrays and runs of fields, each field by the walk's own call: what a reader and a measure of a
// record share.
template <class Walk>
struct EachField {
  template <class T, size_t N>
  void operator()(T (&a)[N]) const {
    for (T& v : a) Self()(v);
  }
  template <class... T>
  void All(T&... v) const {
    (Self()(v), ...);
  }

 private:
  const Walk& Self() const { return static_cast<const Walk&>(*this); }
};
struct Reader : EachField<Reader> {
  explicit Reader(CArchive& archive) : ar(archive) {}
  CArchive& ar;
  using EachField<Reader>::operator();
  void operator()(int32_t& v) const { LONG x; ar >> x; v = x; }
  void operator()(uint32_t& v) const { DWORD x; ar >> x; v = x; }
  void operator()(int16_t& v) const { short x; ar >> x; v = x; }
  void operator()(uint16_t& v) const { WORD x; ar >> x; v = x; }
  void operator()(int8_t& v) const { signed char x; ar >> x; v = x; }
  void operator()(uint8_t& v) const { BYTE x; ar >> x; v = x; }
  void operator()(double& v) const { ar >> v; }
  void operator()(CString& v) const { ar >> v; }
};

// A reader's walk over the bytes still to be read that takes none of them: whether they hold
// the whole record, each text as long as its own length says, where Reader would take them. A
// load that knows its file holds every record can read straight into the set, since nothing in
// it can fail.
struct Measure : EachField<Measure> {
  struct Span {
    const BYTE* at;
    const BYTE* end;
    bool fits = true;
  };
  explicit Measure(Span& span) : s(span) {}
  Span& s;
  using EachField<Measure>::operator();
  void Take(size_t n) const {
    if (s.fits && static_cast<size_t>(s.end - s.at) >= n) s.at += n;
    else s.fits = false;
  }
  void operator()(int32_t&) const { Take(sizeof(LONG)); }
  void operator()(uint32_t&) const { Take(sizeof(DWORD)); }
  void operator()(int16_t&) const { Take(sizeof(short)); }
  void operator()(uint16_t&) const { Take(sizeof(WORD)); }
  void operator()(int8_t&) const { Take(1); }
  void operator()(uint8_t&) const { Take(1); }
  void operator()(double&) const { Take(sizeof(double)); }
  // The archive's text: its length, then its bytes (two a character for a UTF-16 text).
  void operator()(CString&) const;

 private:
  // A text's length field as the archive writes it, or the UTF-16 mark (`wide`, length 0).
  DWORD Length(bool* wide) const;
};

// A page value over its reference, 0 for a reference of exactly 0.
inline double Ratio(double value, double reference) { return reference == 0.0 ? 0.0 : value / reference; }
// An amount times a ratio, cut toward zero to an int (NaN 0, out of range the nearest limit).
int Scaled(double amount, double ratio);

}  // namespace zep::kadel::prm
