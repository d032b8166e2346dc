/*
 * Turns a SysEx message into text, steps its value in place, writes a typed text back into it and
 * lists the texts it can take. Messages are held without the leading F0, so byte 0 is the
 * manufacturer or universal id. Classify picks the path: parameter changes and bulk dumps are
 * looked up by address in the device's table, universal messages in the fixed rows of the GM
 * level. What an effect parameter means depends on the effect type in force, which is searched for
 * backwards in the song. Describing, stepping and listing a parameter share FormatValue.
 */
#include "plugins/entrybank/data/SysexDescriber.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interfaces/MPHost.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/UniversalTexts.h"

namespace entrybank {
namespace {

std::vector<UnivSpec> Fixed(std::initializer_list<int> values) {
  std::vector<UnivSpec> out;
  for (int v : values) out.push_back({static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v)});
  return out;
}

std::vector<UnivSpec> Join(std::initializer_list<std::vector<UnivSpec>> parts) {
  std::vector<UnivSpec> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const UnivSpec kAny{0x00, 0x7F, 0x00}, kAnyMid{0x00, 0x7F, 0x40};

// Ten bytes: the parameter numbers 1 to 5, each followed by its value. Number 0 and its value,
// which has a narrower range, stand in the rows themselves.
std::vector<UnivSpec> DestPairs() {
  return Join({Fixed({1}), {kAnyMid}, Fixed({2}), {kAnyMid}, Fixed({3}), {kAny}, Fixed({4}), {kAny}, Fixed({5}), {kAny}});
}

const std::vector<UnivRow>& Level1() {
  static const std::vector<UnivRow> rows = {
      {0x7F, 0x04, 0x01, {{0, 0, 0}, {0, 0x7F, 0x7F}}, "Master Volume"},
      {0x7E, 0x09, 0x01, {}, "General MIDI System On"},
      {0x7E, 0x09, 0x02, {}, "GM System Off"},
  };
  return rows;
}

// The reverb and chorus rows share the ids 7F, 04 and 05 and differ in length: 9 specs make a
// 14-byte message, 15 specs a 20-byte one. FindRow tells them apart by that, so adding or dropping
// a spec changes which messages match.
const std::vector<UnivRow>& Level2() {
  static const std::vector<UnivRow> rows = {
      {0x7F, 0x04, 0x01, {{0, 0, 0}, {0, 0x7F, 0x7F}}, "Master Volume"},
      {0x7F, 0x04, 0x03, {{0, 0x7F, 0}, {0, 0x7F, 0x40}}, "Master Fine Tuning"},
      {0x7F, 0x04, 0x04, {{0, 0, 0}, {0, 0x7F, 0x40}}, "Master Coarse Tuning"},
      {0x7F, 0x04, 0x05, Join({Fixed({1, 1, 1, 1, 1}), {{0, 0, 0}, {0, 8, 0}}, Fixed({1}), {kAny}}), "Global Prm Ctrl Rev"},
      {0x7F, 0x04, 0x05,
       Join({Fixed({1, 1, 1, 1}), Fixed({2}), {{0, 0, 0}, {0, 5, 0}}, Fixed({1}), {kAny}, Fixed({2}), {kAny},
             Fixed({3}), {kAny}, Fixed({4}), {kAny}}),
       "Global Prm Ctrl Cho"},
      {0x7F, 0x09, 0x01, Join({{{0, 0x0F, 0}, {0, 0, 0}, {0x28, 0x58, 0x40}}, DestPairs()}), "Ctrl Dest Set After Touch"},
      {0x7F, 0x09, 0x03, Join({{{0, 0x0F, 0}, {0, 0x5F, 1}, {0, 0, 0}, {0x28, 0x58, 0x40}}, DestPairs()}),
       "Ctrl Dest Set Control Change"},
      {0x7F, 0x0A, 0x01,
       Join({{{0, 0x0F, 0}, kAny}, Fixed({7}), {kAnyMid}, Fixed({0x0A}), {kAnyMid}, Fixed({0x5B}), {kAny},
             Fixed({0x5D}), {kAny}}),
       "Key-Based Inst Ctrl"},
      {0x7E, 0x09, 0x01, {}, "General MIDI System On"},
      {0x7E, 0x09, 0x02, {}, "GM System Off"},
      {0x7E, 0x09, 0x03, {}, "GM2 System On"},
      {0x7E, 0x08, 0x08,
       Join({{{0, 3, 3}, {0, 0x7F, 0x7F}, {0, 0x7F, 0x7F}}, std::vector<UnivSpec>(12, kAnyMid)}), "Scale Octave Tuning"},
  };
  return rows;
}

enum Master { kNotMaster, kVolume, kFine, kCoarse };

// The 7F 04 05 rows are no masters: their bytes are separate settings, not one number that can be
// stepped.
Master MasterOf(const UnivRow& row) {
  if (row.id != 0x7F || row.sub1 != 0x04) return kNotMaster;
  return row.sub2 == 0x01 ? kVolume : row.sub2 == 0x03 ? kFine : row.sub2 == 0x04 ? kCoarse : kNotMaster;
}

std::string Printf(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
std::string Int(long v) { return std::to_string(v); }

// Names are compared in this form, so Display Letter and DISPLAYLETTER are one name. The unsigned
// char keeps bytes above 7F within what toupper accepts.
std::string Squeeze(const std::string& s) {
  std::string t;
  for (unsigned char c : s)
    if (c != ' ' && c != '\t') t += static_cast<char>(std::toupper(c));
  return t;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string Trim(std::string s) {
  s = TrimRight(std::move(s));
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// The value of a master row from its two data bytes, and the bytes of a value.
long MasterValue(Master m, BYTE b, BYTE c) { return m == kFine ? c * 128L + b : b * 128L + c; }
// Fine tuning sends its low byte first, the others their high byte: 8192 becomes 00 40 for fine
// tuning, and volume 100 becomes 00 64.
void SetMaster(Master m, BYTE* b, BYTE* c, long v) {
  if (m == kFine) {
    *b = static_cast<BYTE>(v & 0x7F);
    *c = static_cast<BYTE>(v >> 7);
  } else {
    *b = static_cast<BYTE>(v >> 7);
    *c = static_cast<BYTE>(v & 0x7F);
  }
}

// Coarse 64 and fine 8192 are the centre, 0 cents; coarse 52 is -1200 cents. A fine step is
// smaller than a cent, so 8192 and 8193 both read 0 cents.
std::string MasterText(Master m, long v) {
  if (m == kVolume) return Int(v);
  if (m == kCoarse) return Int(v * 100 - 6400) + " cents";
  return Int((v * 100 - 819200) / 8192) + " cents";  // C++ division truncates toward zero
}

// The name, scale and unit of such a value come from the effect type in force, through
// EffectParameter.
bool IsEffectType(const tagPARAMDEF& d) { return d.valueType == 4 || d.display == 7; }

// Ties each value type to its byte count. FormatValue and SetParameterFromText index the bytes by
// type without further tests, so this check has to come before their switch.
bool IsValid(const tagPARAMDEF& d) {
  if (d.valueType > 5) return false;
  switch (d.valueType) {
    case 0: return d.size == 1 && ((d.display >= 1 && d.display <= 5) || d.display == 7);
    case 3: return d.size == 4;
    case 5: return d.size == 3;
    default: return d.size == 2;
  }
}

// For a name list, factor is the number of names. The result is never null, so callers can test
// its first character; an index outside the list and a null entry both give an empty name.
const char* NameAt(const tagPARAMDEF& d, int index) {
  if (d.display != 2 || !d.table.names || index < 0 || static_cast<DWORD>(index) >= d.factor) return "";
  const char* n = d.table.names[index];
  return n ? n : "";
}

// The number an effect parameter's name gives it ("... PARAMETER 3", "PARAM 3"); 0 for none.
int EffectParameterNumber(const char* raw) {
  std::string n;
  for (const char* p = raw ? raw : ""; *p; ++p) n += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  // Removed wherever it stands, because the number is read from the front of the rest: PARAMETER
  // MSB 3 would otherwise give 0.
  for (size_t at; (at = n.find("MSB")) != std::string::npos;) n.erase(at, 3);
  std::string rest;
  if (const size_t at = n.find("PARAMETER"); at != std::string::npos) rest = n.substr(at + 9);
  else if (const size_t at2 = n.find("PARAM"); at2 != std::string::npos) rest = at2 + 6 <= n.size() ? n.substr(at2 + 6) : "";
  else return 0;
  return std::atoi(Trim(rest).c_str());
}

// The range of byte k of a value: the definition at its position, else the value's own.
struct ByteRange {
  BYTE minimum, maximum;
};
ByteRange RangeOf(const tagPARAMDEF* defs, int count, int i, int k) {
  // Definitions follow the low addresses, so a value's later bytes have theirs at i + 1 and on.
  // Past the end of the group the first byte's range serves. The maximum is raised to the minimum
  // if it lies below.
  const tagPARAMDEF& r = i + k < count ? defs[i + k] : defs[i];
  return {r.minimum, std::max(r.minimum, r.maximum)};
}

// One step of a value of several bytes, the last byte lowest: it counts within its range and
// carries into the bytes before it, which restart at their minimum (upwards) or maximum.
void StepBytes(const tagPARAMDEF* defs, int count, int i, BYTE* b, int size, bool up) {
  // With both bytes running from 0 to 127, 3 127 steps up to 4 0, and 4 0 steps down to 3 127.
  // When no byte can move, nothing changes, which ListParameterValues takes as the end.
  for (int k = size - 1; k >= 0; --k) {
    const ByteRange r = RangeOf(defs, count, i, k);
    if (up ? b[k] < r.maximum : b[k] > r.minimum) {
      b[k] = static_cast<BYTE>(up ? b[k] + 1 : b[k] - 1);
      for (int j = k + 1; j < size; ++j) {
        const ByteRange rj = RangeOf(defs, count, i, j);
        b[j] = up ? rj.minimum : rj.maximum;
      }
      return;
    }
  }
}

// The next index from `from` in the direction whose name is not empty; -1 for none.
int NamedIndex(const tagPARAMDEF& d, int from, int limit, bool up) {
  for (int v = from; up ? v <= limit : v >= limit; v += up ? 1 : -1)
    if (*NameAt(d, v)) return v;
  return -1;
}

// Frees what a record read from the song owns.
void FreeRecord(tagMPEVENT& e) {
  // The kind tells which pointer is owned, so it is read before the record is cleared. Clearing
  // leaves no pointer that a second call could free again.
  if (e.kind == MPEVENT_AUDIO) CoTaskMemFree(e.path);
  else if (e.kind & 0x3F0000) CoTaskMemFree(e.data);
  if (e.attach) e.attach->Release();
  e = tagMPEVENT{};
}

// The value a typed text means for an effect parameter, held within its range.
long ParseWide(const tagEFFECTPARAM& e, const std::string& raw) {
  std::string text = raw;
  if (e.unit && *e.unit)
    if (const size_t at = text.find(e.unit); at != std::string::npos) text.erase(at, std::strlen(e.unit));
  text = Trim(text);
  const long number = std::strtol(text.c_str(), nullptr, 10);
  const double real = std::strtod(text.c_str(), nullptr);
  const long offset = static_cast<long>(e.table);
  const long factor = e.factor ? static_cast<long>(e.factor) : 1;
  // By value: the record is packed.
  const long lo = e.minimum, hi = std::max(lo, static_cast<long>(e.maximum));
  long v = lo;
  // Undoes the scaling of FormatWide. With offset 0, factor 10 under display 4 turns 12.5 into 125
  // and 12 into 120; factor 5 under display 5 turns 23 into 4 by whole division.
  switch (e.display) {
    case 1: v = number; break;
    // A full name match goes first, then a name that starts with the typed number, and last the
    // number itself as an index. The list comes without a count, so it must have an entry for each
    // index up to the maximum.
    case 2: {
      v = number;
      const auto* names = reinterpret_cast<const char* const*>(e.table);
      bool found = false;
      for (long k = std::max(lo, 0L); names && k <= hi && !found; ++k)
        if (names[k] && !Squeeze(text).empty() && Squeeze(names[k]) == Squeeze(text)) v = k, found = true;
      for (long k = std::max(lo, 0L); names && k <= hi && !found && !text.empty(); ++k)
        if (names[k] && *names[k] && std::strtol(names[k], nullptr, 10) == number) v = k, found = true;
      break;
    }
    case 3: v = number - offset; break;
    case 4: v = text.find('.') != std::string::npos ? static_cast<long>(real * factor) - offset : number * factor - offset; break;
    case 5: v = number / factor - offset; break;
    default: break;
  }
  return std::clamp(v, lo, hi);
}

// Part number of a parameter change, shown before the first ':'.
std::string AddPartNumber(const BYTE* data, size_t length, std::string text) {
  // Six bytes hold no value yet. Parts are counted from 1: high byte 8 with middle byte 0 is part
  // 1, and high byte 32 hex is part 3. A text without a colon stays as it is.
  if (length <= 6) return text;
  const BYTE high = data[3];
  int part = 0;
  if (high == 8 || high == 9 || high == 10 || high == 16) part = (data[4] & 0x7F) + 1;
  else if (high >= 0x30 && high <= 0x3F) part = (high & 0x0F) + 1;
  const size_t colon = text.find(':');
  if (part && colon != std::string::npos) text.insert(colon, " " + Int(part));
  return text;
}

}  // namespace

// Other levels get an empty list, so no universal message matches. The rows are static, which lets
// FindRow hand out pointers to them.
const std::vector<UnivRow>& UniversalRows(BYTE gmLevel) {
  static const std::vector<UnivRow> none;
  return gmLevel == 1 ? Level1() : gmLevel == 2 ? Level2() : none;
}

CSysexDescriber::Kind CSysexDescriber::Classify(const BYTE* data, size_t length) {
  if (!data || length < 3 || data[0] == 0) return kOther;
  if (data[0] == 0x7E || data[0] == 0x7F) return kUniversal;
  // The high half of byte 1 tells a parameter change from a bulk dump, and the low half is
  // ignored: 43 10 4C and 43 15 4C are both parameter changes, 43 00 4C is a bulk dump.
  if (data[0] == 0x43 && data[2] == 0x4C && (data[1] >> 4) == 0x1) return kParameter;
  if (data[0] == 0x43 && data[2] == 0x4C && (data[1] >> 4) == 0x0) return kBulk;
  return kOther;
}

// The length must fit exactly: four header bytes, one byte per spec and the closing F7, so Master
// Volume with two specs has 7 bytes. A matched master row therefore has its data[4] and data[5].
// The ranges in the specs are not compared here.
const UnivRow* CSysexDescriber::FindRow(const BYTE* data, size_t length) const {
  if (Classify(data, length) != kUniversal || length < 4) return nullptr;
  for (const UnivRow& row : UniversalRows(m_gmLevel))
    if (row.id == data[0] && row.sub1 == data[2] && row.sub2 == data[3] && length == row.specs.size() + 5) return &row;
  return nullptr;
}

std::string CSysexDescriber::DescribeUniversal(BYTE* data, size_t length, DWORD flags) {
  const UnivRow* row = FindRow(data, length);
  if (!row) return {};
  const Master m = MasterOf(*row);
  if (std::string(row->name) == "Scale Octave Tuning") {
    // The twelve offsets in cents, each followed by a slash.
    std::string summary;
    // Bytes 7 to 18 hold the offsets around 64, so 74 shows as 10 and 54 as -10.
    for (size_t k = 7; length >= 20 && k < 19; ++k) summary += Int(data[k] - 64) + "/";
    return std::string(row->name) + ":" + summary;
  }
  const std::string name = row->name;
  if (name.rfind("Global Prm Ctrl", 0) == 0) return name + ":" + GlobalSummary(data, length);
  if (name.rfind("Ctrl Dest Set", 0) == 0) return name + ":" + DestinationSummary(data, length);
  if (name == "Key-Based Inst Ctrl") return name + ":" + KeyBasedSummary(data, length);
  if (m == kNotMaster) return name + ":";
  // Only the master rows get this far. Their bytes are rewritten when a step is asked for; without
  // one, the value is held in range for the text alone.
  BYTE& b = data[4];
  BYTE& c = data[5];
  // Both bytes of fine tuning run from 0 to 127, so its reversed byte order makes no difference to
  // these bounds.
  const long lo = row->specs[0].minimum * 128L + row->specs[1].minimum;
  const long hi = row->specs[0].maximum * 128L + row->specs[1].maximum;
  long v = MasterValue(m, b, c);
  if ((flags & kStepUp) && v < hi) ++v;
  else if ((flags & kStepDown) && v > lo) --v;
  v = std::clamp(v, lo, hi);
  if (flags & (kStepUp | kStepDown)) SetMaster(m, &b, &c, v);
  return std::string(row->name) + ":" + MasterText(m, v);
}

// Every failure comes out as null with a count of 0. Methods that have found a parameter ask again
// and index the result unchecked, so the table has to give the same groups on each call.
const tagPARAMGROUP* CSysexDescriber::Groups(int* count) const {
  const tagPARAMGROUP* groups = nullptr;
  *count = 0;
  if (!m_table || FAILED(m_table->GetParamGroups(&groups, count)) || !groups || *count < 0) {
    *count = 0;
    return nullptr;
  }
  return groups;
}

// The result points into the table's own list and is good only while the table keeps that list.
std::vector<const tagTYPEPARAMS*> CSysexDescriber::TypeList(INT_PTR key) const {
  std::vector<const tagTYPEPARAMS*> out;
  const tagTYPEPARAMS* list = nullptr;
  int count = 0;
  if (!m_table || FAILED(m_table->GetTypeParams(key, &list, &count)) || !list) return out;
  for (int i = 0; i < count; ++i) out.push_back(&list[i]);
  return out;
}

bool CSysexDescriber::CurrentEffectType(int group, int index, BYTE* msb, BYTE* lsb) const {
  int count = 0;
  const tagPARAMGROUP* groups = Groups(&count);
  if (!groups || group >= count) return false;
  // The type parameter: the nearest two-byte value list at or before the parameter, else the
  // last one of the groups before.
  int tg = -1, ti = -1;
  // A size of 0 marks a position without a value of its own, such as the second byte of a pair,
  // and is passed over.
  for (int i = index; i >= 0 && tg < 0; --i)
    if (groups[group].defs[i].valueType == 2 && groups[group].defs[i].size) tg = group, ti = i;
  for (int g = group - 1; g >= 0 && tg < 0; --g)
    for (int i = groups[g].count - 1; i >= 0 && tg < 0; --i)
      if (groups[g].defs && groups[g].defs[i].valueType == 2 && groups[g].defs[i].size) tg = g, ti = i;
  if (tg < 0) return false;
  const tagPARAMGROUP& t = groups[tg];
  // The address by which a change of the type is recognised in the song. Until one is found the
  // defaults of its two bytes stand, and the method still returns true.
  const BYTE high = t.lowHigh, middle = t.lowMiddle, low = static_cast<BYTE>(t.lowLow + ti);
  *msb = t.defs[ti].defaultValue;
  *lsb = ti + 1 < t.count ? t.defs[ti + 1].defaultValue : 0;
  IMPEventList* list = nullptr;
  if (!m_song || !m_id.event || FAILED(m_song->QueryInterface(IID_IMPEventList, reinterpret_cast<void**>(&list))) ||
      !list)
    return true;
  if (SUCCEEDED(list->BeginEdit(0, nullptr))) {
    // Back from the message through its block's data events to the last change of the type.
    MPOBJECTID ids = m_id;
    POSITION pos = m_id.event;
    while (pos) {
      tagMPEVENT e{};
      if (FAILED(list->GetPrev(&ids, 3, &e, &pos, 0x3F0000)) || !ids.event) break;
      // Nine bytes are the shortest full type change: three of header, three of address, two of
      // type and F7. The first match going back is the latest change before the message, so the
      // walk ends there.
      const bool found = e.kind == MPEVENT_SYSEX && e.data && e.length >= 9 &&
                         Classify(e.data, e.length) == kParameter && e.data[3] == high && e.data[4] == middle &&
                         e.data[5] == low;
      // Copied out before FreeRecord gives the data back.
      if (found) *msb = e.data[6], *lsb = e.data[7];
      FreeRecord(e);
      if (found) break;
    }
    list->EndEdit(TRUE);
  }
  list->Release();
  return true;
}

const tagEFFECTPARAM* CSysexDescriber::EffectParameter(int group, int index, int* number) const {
  int count = 0;
  const tagPARAMGROUP* groups = Groups(&count);
  if (!groups || group >= count || index >= groups[group].count) return nullptr;
  const tagPARAMDEF& d = groups[group].defs[index];
  if (!IsValid(d) || !IsEffectType(d)) return nullptr;
  // A name with PARAMETER 3 leads to params[2] of the type in force. The number is handed out even
  // when that type has no such parameter.
  const int n = EffectParameterNumber(d.name);
  if (number) *number = n;
  BYTE msb = 0, lsb = 0;
  if (n < 1 || !CurrentEffectType(group, index, &msb, &lsb)) return nullptr;
  for (const tagTYPEPARAMS* t : TypeList(d.table.value))
    if (t->msb == msb && t->lsb == lsb && t->params && t->count > n - 1) return &t->params[n - 1];
  return nullptr;
}

bool CSysexDescriber::FindParameter(const BYTE* data, size_t length, int* group, int* index) const {
  if (!m_table || length < 6) return false;
  int count = 0;
  const tagPARAMGROUP* groups = Groups(&count);
  if (!groups) return false;
  // The low byte gives the index: a group that starts at 10 hex with 8 definitions answers for 10
  // to 17, and 13 gives index 3. The first fitting group wins, so the order of overlapping groups
  // matters.
  const BYTE h = data[3], m = data[4], l = data[5];
  for (int g = 0; g < count; ++g) {
    const tagPARAMGROUP& pg = groups[g];
    if (h < pg.lowHigh || h > pg.highHigh || m < pg.lowMiddle || m > pg.highMiddle) continue;
    if (l < pg.lowLow || l >= pg.lowLow + pg.count || !pg.defs) continue;
    *group = g;
    *index = l - pg.lowLow;
    return true;
  }
  return false;
}

std::string CSysexDescriber::GroupText(int group, int index) const {
  const tagPARAMGROUP* groups = nullptr;
  int count = 0;
  if (!m_table || FAILED(m_table->GetParamGroups(&groups, &count)) || !groups || group >= count) return {};
  const tagPARAMGROUP& g = groups[group];
  if (index >= g.count) return {};
  // The asked parameter decides if it is an effect value itself, else the first effect value in
  // its group does. A table value of -1 stands for no block and leads on to the group's own name.
  const tagPARAMDEF* effect = IsEffectType(g.defs[index]) ? &g.defs[index] : nullptr;
  for (int i = 0; !effect && i < g.count; ++i)
    if (IsEffectType(g.defs[i])) effect = &g.defs[i];
  if (effect && effect->table.value != -1) {
    static const char* const blocks[] = {"REVERB", "CHORUS", "VARIATION", "INSERTION", "EQ"};
    return effect->table.value >= 0 && effect->table.value < 5 ? blocks[effect->table.value] : "";
  }
  WCHAR* name = nullptr;
  if (FAILED(m_table->GetParamGroupName(group, &name)) || !name) return {};
  std::string text = zep::FromUtf16(name);
  CoTaskMemFree(name);
  return text;
}

// Also leaves the effect parameter's name in m_effectName for DescribeParameter. With offset 0 and
// factor 10, 25 under display 4 reads 2.5. Display 0 gives an empty text; the others end in a
// blank and the unit, if there is one.
std::string CSysexDescriber::FormatWide(const tagEFFECTPARAM& e, long value) {
  // By value: the record is packed.
  const long lo = e.minimum, hi = std::max(lo, static_cast<long>(e.maximum));
  const long v = std::clamp(value, lo, hi);
  const long offset = static_cast<long>(e.table);
  const double factor = e.factor ? static_cast<double>(e.factor) : 1.0;
  std::string text;
  switch (e.display) {
    case 1: text = Int(v); break;
    case 2: {
      const auto* names = reinterpret_cast<const char* const*>(e.table);
      if (names && v >= 0 && names[v]) text = names[v];
      break;
    }
    case 3: text = Int(v + offset); break;
    case 4: text = Printf("%.1f", (v + offset) / factor); break;
    case 5: text = Int(static_cast<long>((v + offset) * factor)); break;
    default: break;
  }
  if (e.display != 0) {
    text += " ";
    if (e.unit) text += e.unit;
  }
  m_effectName = e.name ? e.name : "";
  return text;
}

// Steps first, then holds the value in range, then makes the text. The held bytes are written back
// even without a step flag, so b must be writable and have d.size bytes. The group and i must come
// from FindParameter.
std::string CSysexDescriber::FormatValue(int group, int i, BYTE* b, DWORD flags) {
  int groupCount = 0;
  const tagPARAMGROUP* groups = Groups(&groupCount);
  const tagPARAMDEF* defs = groups[group].defs;
  const int count = groups[group].count;
  const tagPARAMDEF& d = defs[i];
  // A long text field, shown up to its first zero byte. It is caught here because IsValid refuses
  // sizes above 4.
  if (d.size > 4 && d.display == 1) {
    std::string text;
    for (int k = 0; k < d.size && b[k]; ++k) text += static_cast<char>(b[k]);
    return text;
  }
  if (!IsValid(d)) return {};
  const tagEFFECTPARAM* e = nullptr;
  if (IsEffectType(d) && !(e = EffectParameter(group, i))) return {};
  const bool up = (flags & kStepUp) != 0, down = !up && (flags & kStepDown) != 0;
  // Kept for the type list below, where a step that finds no entry is undone. Up wins if both
  // flags are set.
  const BYTE before[4] = {b[0], d.size > 1 ? b[1] : BYTE{0}, d.size > 2 ? b[2] : BYTE{0}, d.size > 3 ? b[3] : BYTE{0}};
  if (up || down) {
    switch (d.valueType) {
      case 0:
        if (d.display == 2) {
          // Entries without a name are stepped over: with names at 0 and 2 alone, 0 goes to 2. At
          // the maximum the search starts on the value itself, which then stays.
          const int from = up ? std::min<int>(b[0] + 1, d.maximum) : std::max<int>(b[0] - 1, d.minimum);
          const int found = NamedIndex(d, from, up ? static_cast<int>(d.factor) - 1 : 0, up);
          if (found >= 0) b[0] = static_cast<BYTE>(found);
        } else if (d.display == 7) {
          b[0] = static_cast<BYTE>(up ? std::min<long>(b[0] + 1L, e->maximum) : std::max<long>(b[0] - 1L, e->minimum));
        } else {
          b[0] = static_cast<BYTE>(up ? std::min<int>(b[0] + 1, d.maximum) : std::max<int>(b[0] - 1, d.minimum));
        }
        break;
      // The third byte is the inner counter. At its end the first byte moves to the next named
      // entry and the third restarts, so with a range of 0 to 127, 127 steps up to 0 of the next
      // name. Without a further name nothing changes.
      case 5: {
        const ByteRange r = RangeOf(defs, count, i, 2);
        if (up ? b[2] < r.maximum : b[2] > r.minimum) {
          b[2] = static_cast<BYTE>(up ? b[2] + 1 : b[2] - 1);
        } else if (const int found = NamedIndex(d, up ? b[0] + 1 : b[0] - 1, up ? d.maximum : d.minimum, up);
                   found >= 0) {
          b[0] = static_cast<BYTE>(found);
          b[1] = 0;
          b[2] = up ? r.minimum : r.maximum;
        }
        break;
      }
      default:  // 1, 2, 3 and 4: the bytes count with carries
        StepBytes(defs, count, i, b, d.size, up);
        break;
    }
  }
  std::string text;
  const long offset = static_cast<long>(d.table.value);
  const double factor = d.factor ? static_cast<double>(d.factor) : 1.0;
  switch (d.valueType) {
    case 0: {
      b[0] = std::clamp(b[0], d.minimum, std::max(d.minimum, d.maximum));
      const long v = b[0];
      switch (d.display) {
        case 1: text = Int(v); break;
        case 2: text = NameAt(d, static_cast<int>(v)); break;
        case 3: text = Int(v + offset); break;
        case 4: text = Printf("%.1f", (v + offset) / factor); break;
        case 5: text = Int(static_cast<long>((v + offset) * factor)); break;
        case 7: return FormatWide(*e, v);
        default: break;
      }
      break;
    }
    // Two half-bytes make a value around 128 in tenths: 12 and 8 give 200, shown as 7.2. The range
    // is -12.8 to 12.7.
    case 1: {
      const int mval = std::min(16 * b[0] + b[1], 255);
      b[0] = static_cast<BYTE>(mval >> 4);
      b[1] = static_cast<BYTE>(mval & 15);
      text = Printf("%.1f", (mval - 128) * 0.1);
      break;
    }
    case 2: {
      // An effect type: a (type MSB, type LSB) entry of the value list.
      const std::vector<const tagTYPEPARAMS*> types = TypeList(d.table.value);
      const tagTYPEPARAMS* chosen = nullptr;
      auto key = [](const tagTYPEPARAMS* t) { return t->msb << 8 | t->lsb; };
      if (up || down) {
        // The nearest entry in the step's direction: first within the MSB, then beyond it.
        auto pick = [&](auto&& accept) {
          const tagTYPEPARAMS* best = nullptr;
          for (const tagTYPEPARAMS* t : types)
            if (accept(t) && (!best || (up ? key(t) < key(best) : key(t) > key(best)))) best = t;
          return best;
        };
        // StepBytes has already moved the pair, so an entry equal to it counts too. With 1/0, 1/1
        // and 3/0 listed and bytes up to 127, up from 1/1 looks from 1/2, finds nothing more under
        // MSB 1 and takes 3/0; down from there leads back to 1/1.
        chosen = pick([&](const tagTYPEPARAMS* t) { return t->msb == b[0] && (up ? t->lsb >= b[1] : t->lsb <= b[1]); });
        if (!chosen) chosen = pick([&](const tagTYPEPARAMS* t) { return up ? t->msb > b[0] : t->msb < b[0]; });
      }
      if (chosen) {
        b[0] = chosen->msb;
        b[1] = chosen->lsb;
      } else {
        // Without a step, or with nothing further that way, the old pair is put back and looked up
        // as it stands. A pair that is not listed gives an empty name.
        b[0] = before[0];
        b[1] = before[1];
        for (const tagTYPEPARAMS* t : types)
          if (!chosen && t->msb == b[0] && t->lsb == b[1]) chosen = t;
      }
      if (chosen && chosen->name) text = chosen->name;
      break;
    }
    // Four half-bytes, highest first, around 1024 in tenths: 0 4 0 0 is 0.0 and 0 7 15 15 is
    // 102.3. If the first has its bit 8 set, the value counts as 0; 2047 is the cap.
    case 3: {
      int n = (b[0] & 8) ? 0 : ((b[0] & 15) << 12 | (b[1] & 15) << 8 | (b[2] & 15) << 4 | (b[3] & 15));
      n = std::min(n, 2047);
      b[0] = static_cast<BYTE>(n >> 12 & 15), b[1] = static_cast<BYTE>(n >> 8 & 15);
      b[2] = static_cast<BYTE>(n >> 4 & 15), b[3] = static_cast<BYTE>(n & 15);
      text = Printf("%.1f", (n - 1024) * 0.1);
      break;
    }
    // Seven bits a byte, so 1 and 72 make 200. e is set here: type 4 is an effect value, and a
    // missing effect parameter has already returned.
    case 4: {
      const long lo = e->minimum, hi = std::max(lo, static_cast<long>(e->maximum));
      const long v = std::clamp((b[0] & 0x7F) * 128L + (b[1] & 0x7F), lo, hi);
      b[0] = static_cast<BYTE>(v >> 7 & 0x7F);
      b[1] = static_cast<BYTE>(v & 0x7F);
      return FormatWide(*e, v);
    }
    // The number is stored from 0 and shown from 1, after the name and two semicolons: the name
    // Hall with a third byte of 4 reads Hall;;5.
    case 5: {
      b[0] = std::clamp(b[0], d.minimum, std::max(d.minimum, d.maximum));
      b[1] = 0;
      if (i + 2 < count) b[2] = std::clamp(b[2], defs[i + 2].minimum, std::max(defs[i + 2].minimum, defs[i + 2].maximum));
      text = std::string(NameAt(d, b[0])) + ";;" + Int(b[2] + 1);
      break;
    }
    default:
      return {};
  }
  text += " ";
  if (d.unit) text += d.unit;
  return text;
}

std::string CSysexDescriber::DescribeParameter(BYTE* data, size_t length, DWORD flags) {
  int group = 0, index = 0;
  if (!FindParameter(data, length, &group, &index)) return {};
  int count = 0;
  const tagPARAMGROUP& g = Groups(&count)[group];
  const tagPARAMDEF& d = g.defs[index];
  const std::string name = d.name ? d.name : "";
  const std::string n = Squeeze(name);
  // The closing F7 is counted in, so a complete value needs more than d.size bytes here.
  const size_t after = length - 6;  // bytes after the address
  // The plain form drops a closing Data1 from the name; the other adds the index counted from 1,
  // so index 4 gives Data5.
  auto partText = [&](bool plain) {
    std::string base = name;
    if (base.size() >= 5 && base.compare(base.size() - 5, 5, "Data1") == 0) base.resize(base.size() - 5);
    base = Trim(base);
    return plain ? base : base + " Data" + Int(index + 1);
  };
  if (n.find("DISPLAYBITMAP") != std::string::npos || n.find("BITMAPWINDOW") != std::string::npos)
    return GroupText(group, index) + ":" + partText(d.size != 0 && after > d.size) + ": ";
  if (n.find("DISPLAYLETTER") != std::string::npos || n.find("MESSAGEWINDOW") != std::string::npos) {
    std::string letters;
    for (size_t k = 6; k + 1 < length; ++k) letters += static_cast<char>(data[k]);
    return GroupText(group, index) + ":" + partText(data[5] == g.lowLow) + ":" + letters + " ";
  }
  if (d.size != 0 && after > d.size && data[length - 1] == 0xF7) {
    // Only an effect value fills this, so a name left from an earlier message has to go first.
    m_effectName.clear();
    const std::string value = FormatValue(group, index, data + 6, flags);
    std::string shown = IsEffectType(d) && !m_effectName.empty() ? m_effectName : name;
    // The bytes are shown as one value, so the tag of the first byte is taken out of the name.
    if (d.size > 1 && index + 1 < g.count && g.defs[index + 1].size == 0) {
      for (const char* w : {"MSB", "Msb", "Data1"})
        for (size_t at; (at = shown.find(w)) != std::string::npos;) shown.erase(at, std::string(w).size());
      shown = Trim(shown);
    }
    return GroupText(group, index) + ":" + shown + ":" + value;
  }
  return name;
}

std::string CSysexDescriber::DescribeBulk(const BYTE* data, size_t length) const {
  if (!m_table || length < 8) return {};
  // The count has 14 bits over two bytes: 1 and 16 make 144. Eight bytes stand before the data and
  // two after it, so that dump must be 154 bytes long.
  const size_t count = static_cast<size_t>(data[3] & 0x7F) << 7 | (data[4] & 0x7F);
  if (length != count + 10) return {};
  const BYTE high = data[5], middle = data[6], low = data[7];
  const tagBULKBLOCK* blocks = nullptr;
  int blockCount = 0;
  if (FAILED(m_table->GetBulkBlocks(&blocks, &blockCount)) || !blocks) return {};
  for (int b = 0; b < blockCount; ++b) {
    const tagBULKBLOCK& e = blocks[b];
    bool holds = false;
    for (int i = 0; !holds && e.addresses && i < e.count; ++i) {
      const DWORD a = e.addresses[i];
      const int aLow = a & 0xFF, aMiddle = a >> 8 & 0xFF, aHigh = a >> 16 & 0xFF;
      holds = aHigh <= high && high < aHigh + e.highCount && aMiddle <= middle && middle < aMiddle + e.middleCount &&
              aLow == low;
    }
    if (holds) continue;
    const tagPARAMGROUP* groups = nullptr;
    int groupCount = 0;
    if (FAILED(m_table->GetParamGroups(&groups, &groupCount)) || !groups) return {};
    for (int g = 0; g < groupCount; ++g) {
      const tagPARAMGROUP& pg = groups[g];
      if (high < pg.lowHigh || high > pg.highHigh || middle < pg.lowMiddle || middle > pg.highMiddle || low != pg.lowLow)
        continue;
      WCHAR* name = nullptr;
      std::string text = "Bulk Dump:";
      if (SUCCEEDED(m_table->GetParamGroupName(g, &name)) && name) {
        text += zep::FromUtf16(name);
        CoTaskMemFree(name);
      }
      // The place within the group's span is counted from 0 and added only where the span has more
      // than one address.
      if (pg.highHigh > pg.lowHigh) text += " " + Int(high - pg.lowHigh);
      if (pg.highMiddle > pg.lowMiddle) text += " " + Int(middle - pg.lowMiddle);
      text += ":";
      if (pg.defs && pg.count && pg.defs[0].name) text += pg.defs[0].name;
      return text;
    }
    return {};
  }
  return {};
}

std::string CSysexDescriber::Describe(BYTE* data, size_t length, DWORD flags) {
  switch (Classify(data, length)) {
    case kParameter: return AddPartNumber(data, length, DescribeParameter(data, length, flags));
    case kBulk: return DescribeBulk(data, length);
    case kUniversal: return DescribeUniversal(data, length, flags);
    default: return {};
  }
}

bool CSysexDescriber::SetParameterFromText(BYTE* data, size_t length, const std::string& raw) {
  int group = 0, index = 0;
  if (!FindParameter(data, length, &group, &index)) return false;
  int count = 0;
  const tagPARAMGROUP& g = Groups(&count)[group];
  const tagPARAMDEF& d = g.defs[index];
  std::string text = raw;
  if (d.unit && *d.unit)
    if (const size_t at = text.find(d.unit); at != std::string::npos) text.erase(at, std::strlen(d.unit));
  text = TrimRight(text);
  if (length < 8 || data[length - 1] != 0xF7) return false;
  const size_t room = length - 7;  // the bytes between the address and F7
  if (d.size > 4 && d.display == 1) {
    // A text longer than the field is cut, so F7 keeps its place.
    for (size_t k = 0; k < text.size() && k < room; ++k) data[6 + k] = static_cast<BYTE>(text[k]);
    return true;
  }
  if (!IsValid(d) || d.size > room) return false;
  const tagEFFECTPARAM* e = nullptr;
  if (IsEffectType(d) && !(e = EffectParameter(group, index))) return false;
  auto held = [&](long v, const tagPARAMDEF& r) {
    return static_cast<BYTE>(std::clamp<long>(v, r.minimum, std::max(r.minimum, r.maximum)));
  };
  const long number = std::strtol(text.c_str(), nullptr, 10);
  const double real = std::strtod(text.c_str(), nullptr);
  const long offset = static_cast<long>(d.table.value);
  const long factor = d.factor ? static_cast<long>(d.factor) : 1;
  // An empty text matches nothing; otherwise it would hit the first entry without a name.
  auto nameIndex = [&](const std::string& wanted, long* out) {
    for (long v = d.minimum; v <= d.maximum; ++v)
      if (Squeeze(NameAt(d, static_cast<int>(v))) == Squeeze(wanted) && !Squeeze(wanted).empty()) return *out = v, true;
    return false;
  };
  BYTE* b = data + 6;
  switch (d.valueType) {
    case 0: {
      long v = number;
      switch (d.display) {
        // The whole name goes first. Failing that, a typed 3 picks the entry whose name starts
        // with the number 3, and without one it is the index itself.
        case 2: {
          long found = 0;
          if (nameIndex(text, &found)) {
            v = found;
            break;
          }
          for (long k = d.minimum; k <= d.maximum; ++k) {
            const char* n = NameAt(d, static_cast<int>(k));
            if (*n && std::strtol(n, nullptr, 10) == number && !text.empty()) {
              v = k;
              break;
            }
          }
          break;
        }
        // The display adds the offset, so it is taken off here: with an offset of -64, a typed 10
        // is stored as 74.
        case 3: v = number - offset; break;
        case 4:
          v = text.find('.') != std::string::npos ? static_cast<long>(real * factor) - offset : number * factor - offset;
          break;
        case 5: v = number / factor - offset; break;
        // The raw text goes on because the unit to strip is the effect parameter's and not d's;
        // type 4 does the same.
        case 7: b[0] = static_cast<BYTE>(ParseWide(*e, raw)); return true;
        default: break;
      }
      b[0] = held(v, d);
      return true;
    }
    // A type can be set by name alone, and a name that is not listed changes nothing.
    case 2: {
      for (const tagTYPEPARAMS* t : TypeList(d.table.value))
        if (t->name && Squeeze(t->name) == Squeeze(text)) {
          b[0] = t->msb, b[1] = t->lsb;
          return true;
        }
      return false;
    }
    case 4: {
      const long v = ParseWide(*e, raw);
      b[0] = static_cast<BYTE>(v >> 7 & 0x7F), b[1] = static_cast<BYTE>(v & 0x7F);
      return true;
    }
    case 1: {
      const long e = std::clamp<long>(128 + static_cast<long>(real * 10), 0, 255);
      b[0] = static_cast<BYTE>(e >> 4), b[1] = static_cast<BYTE>(e & 15);
      return true;
    }
    case 3: {
      // 5.0 gives 1074, sent as 0 4 3 2.
      const long f = std::clamp<long>(1024 + static_cast<long>(real * 10), 0, 2047);
      for (int k = 0; k < 4; ++k) b[k] = static_cast<BYTE>(f >> (12 - 4 * k) & 15);
      return true;
    }
    // Takes Hall;;5 as FormatValue writes it, Hall 5, or a number alone for the first byte. The
    // second form splits at the first blank, so a name with blanks needs the semicolons. The typed
    // number counts from 1; without a second semicolon it is 1.
    case 5: {
      const tagPARAMDEF* third = index + 2 < g.count ? &g.defs[index + 2] : nullptr;
      auto finish = [&](long name, long number2) {
        b[0] = static_cast<BYTE>(name);
        b[1] = 0;
        b[2] = third ? held(number2 - 1, *third) : 0;
        return true;
      };
      long found = 0;
      const size_t semi = text.find(';');
      if (semi != std::string::npos && nameIndex(text.substr(0, semi), &found)) {
        const size_t second = text.find(';', semi + 1);
        return finish(found, second == std::string::npos ? 1 : std::strtol(text.c_str() + second + 1, nullptr, 10));
      }
      const size_t blank = text.find(' ');
      if (blank != std::string::npos && nameIndex(text.substr(0, blank), &found))
        return finish(found, std::strtol(text.c_str() + blank + 1, nullptr, 10));
      b[0] = held(number, d);
      b[1] = 0;
      b[2] = 0;
      return true;
    }
    default:
      return false;
  }
}

bool CSysexDescriber::SetFromText(BYTE* data, size_t length, const std::string& raw) {
  if (Classify(data, length) == kParameter) return SetParameterFromText(data, length, raw);
  const UnivRow* row = FindRow(data, length);
  if (!row) return false;
  const Master m = MasterOf(*row);
  if (m == kNotMaster) return false;
  std::string text = raw;
  if (const size_t at = text.find("cents"); at != std::string::npos) text.erase(at, 5);
  text = Trim(text);
  const long lo = row->specs[0].minimum * 128L + row->specs[1].minimum;
  const long hi = row->specs[0].maximum * 128L + row->specs[1].maximum;
  const long typed = std::strtol(text.c_str(), nullptr, 10);
  // Fine tuning goes one step past the exact value, away from the centre, because MasterText cuts
  // toward zero. 33 cents give 2703 + 8193 = 10896, which reads back as 33, while 10895 would read
  // 32. 100 cents are held at the maximum, 16383, and read 99.
  long v;
  if (m == kVolume) v = typed;
  else if (m == kCoarse) v = typed / 100 + 64;
  else v = static_cast<int16_t>(typed * 8192 / 100 + (typed > 0 ? 8193 : typed < 0 ? 8191 : 8192));
  SetMaster(m, &data[4], &data[5], std::clamp(v, lo, hi));
  return true;
}

std::vector<CSysexDescriber::Value> CSysexDescriber::ListParameterValues(const BYTE* data, size_t length) {
  std::vector<Value> out;
  int group = 0, index = 0;
  if (!FindParameter(data, length, &group, &index)) return out;
  int count = 0;
  const tagPARAMGROUP& g = Groups(&count)[group];
  const tagPARAMDEF& d = g.defs[index];
  if (d.size < 1 || d.size > 4 || length - 6 <= d.size || data[length - 1] != 0xF7) return out;
  // Listed on a copy, from every byte at its minimum up, step by step.
  std::vector<BYTE> copy(data, data + length);
  BYTE* b = copy.data() + 6;
  for (int k = 0; k < d.size; ++k) b[k] = RangeOf(g.defs, g.count, index, k).minimum;
  auto item = [&] {
    // The first byte is the lowest: 1 and 72 make 4801 hex.
    DWORD v = 0;
    for (int k = 0; k < d.size; ++k) v |= static_cast<DWORD>(b[k]) << (8 * k);
    return v;
  };
  // Formatted before the bytes are packed, as FormatValue may move them into range.
  std::string last = TrimRight(FormatValue(group, index, b, 0));
  if (!last.empty()) out.push_back({last, item()});
  // A value has at most four bytes; no list is longer than its byte patterns.
  for (size_t guard = 0; guard < 0x10000; ++guard) {
    const DWORD before = item();
    const std::string text = TrimRight(FormatValue(group, index, b, kStepUp));
    // A step that moves nothing has reached the end of the range. A text equal to the last one
    // listed also ends the list, while values without a text are passed over.
    if (item() == before) break;
    bool over = false;
    for (int k = 0; k < d.size; ++k) over = over || b[k] > RangeOf(g.defs, g.count, index, k).maximum;
    if (over || (!text.empty() && text == last)) break;
    if (text.empty()) continue;
    out.push_back({text, item()});
    last = text;
  }
  return out;
}

std::vector<CSysexDescriber::Value> CSysexDescriber::ListValues(BYTE* data, size_t length) {
  if (Classify(data, length) == kParameter) return ListParameterValues(data, length);
  std::vector<Value> out;
  const UnivRow* row = FindRow(data, length);
  if (!row) return out;
  const Master m = MasterOf(*row);
  if (m == kNotMaster) return out;
  // The number listed here is the combined value, not packed bytes as for a parameter. Volume
  // gives 128 entries and fine tuning 16384, many of them with the same text.
  const long lo = row->specs[0].minimum * 128L + row->specs[1].minimum;
  const long hi = row->specs[0].maximum * 128L + row->specs[1].maximum;
  // The value texts alone, as a typed value reads them back.
  for (long v = lo; v <= hi; ++v) out.push_back({MasterText(m, v), static_cast<DWORD>(v)});
  return out;
}

// For a parameter the tests go from special to general: letters and bitmaps by name, then values
// that cannot vary, then effect values not in use, which leaves 0 for an ordinary value. GM System
// On has 5 bytes and so leaves at the first test with 1.
int CSysexDescriber::PageKind(const BYTE* data, size_t length) {
  if (!data || length <= 6) return 1;
  switch (Classify(data, length)) {
    case kParameter: {
      int group = 0, index = 0;
      if (!FindParameter(data, length, &group, &index)) return 1;
      int count = 0;
      const tagPARAMDEF& d = Groups(&count)[group].defs[index];
      const std::string n = Squeeze(d.name ? d.name : "");
      if (n.find("DISPLAYLETTER") != std::string::npos || n.find("MESSAGEWINDOW") != std::string::npos) return 2;
      if (n.find("DISPLAYBITMAP") != std::string::npos || n.find("BITMAPWINDOW") != std::string::npos) return 3;
      if (d.size == 0 || (d.valueType == 0 && d.minimum == d.maximum)) return 1;
      if (IsEffectType(d)) {
        // Only a parameter the effect type in force uses; the insertion block's first ten
        // parameters say so by kind.
        int number = 0;
        const tagEFFECTPARAM* e = EffectParameter(group, index, &number);
        // A usage of 0 means not used. For table value 3 and numbers up to 10, usage 2 lets
        // through value type 4 alone and usage 1 the other types; a mismatch gives 1.
        bool used = e && e->usage != 0;
        if (e && (d.table.value & 0xFF) == 3 && number <= 10) used = e->usage == (d.valueType == 4 ? 2 : 1);
        if (!used) return 1;
      }
      return 0;
    }
    case kUniversal: {
      const UnivRow* row = FindRow(data, length);
      if (!row) return 0;
      const std::string name = row->name;
      if (MasterOf(*row) != kNotMaster) return 5;
      if (name.rfind("Global Prm Ctrl", 0) == 0) return 6;
      if (name.rfind("Ctrl Dest Set", 0) == 0) return 7;
      if (name == "Key-Based Inst Ctrl") return 8;
      if (name == "Scale Octave Tuning") return 4;
      return 1;
    }
    default:
      return 1;
  }
}

}  // namespace entrybank
