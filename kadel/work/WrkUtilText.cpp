// Status names, parameter texts, pitch-bend and level packing, and fingering texts of the
// editing toolkit.
#include <cstdlib>
#include <cstring>

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/RegisteredExp.h"

namespace {

// Translates between event bytes and the texts and numbers the toolkit works with. The two name
// tables serve both GetEvntStatus overloads, and GetEvntParam picks the parameters to print by the
// name found there, so a renamed entry must be changed in its branches too. Further down, bend and
// level values are packed into the post bytes, note velocities are changed up to the next note
// condition, and fingering lines are parsed token by token. Functions with an int result return 0
// on success; unknown statuses are recorded through CKadelErr.
struct StatusName {
  BYTE status;
  BYTE meta;
  const char* name;
};

// Reading order of the names: the meta names first.
const StatusName kMetaNames[] = {
    {0xFF, 0x58, "Beat"},     {0xFF, 0x59, "Meter"},   {0xFF, 0x51, "Tempo"},     {0xFF, 0x2F, "End"},
    {0xFF, 0x01, "Text"},     {0xFF, 0x02, "Copyright"}, {0xFF, 0x03, "SeqName"}, {0xFF, 0x04, "InstName"},
    {0xFF, 0x05, "Lyric"},    {0xFF, 0x06, "Maker"},   {0xFF, 0x07, "CuePoint"},  {0xFF, 0x54, "SMPTEOffset"},
    {0xFF, 0x7F, "SysEx"},    {0xFF, 0x20, "ChPref"},
};
// Lookups compare the whole status byte, so a status with a channel in its low bits, such as 0x91,
// is not found. 0x10, 0x20 and 0x30 lie below the MIDI status range and mark events of the
// toolkit's own.
const StatusName kChannelNames[] = {
    {0x90, 0, "Note"}, {0xB0, 0, "Cc"},        {0xE0, 0, "Pb"},      {0x10, 0, "NRPN"},      {0x20, 0, "RPN"},
    {0x30, 0, "VCE"},  {0xA0, 0, "PolyAfter"}, {0xC0, 0, "PrgChng"}, {0xD0, 0, "AfterTouch"},
};

CString Num(long long v) {
  CString s;
  s.Format("%lld", v);
  return s;
}

bool WholeNonNegative(const CString& token, long* value) {
  // An empty token must be refused here, because strtol would read it as 0 and stop at the
  // terminator, which looks like success.
  if (token.IsEmpty()) return false;
  char* end = nullptr;
  *value = std::strtol(token, &end, 0);
  // The whole token has to be consumed, so "12a" fails. Base 0 also takes prefixes: "0x1F" is 31
  // and "010" is 8.
  return end && *end == '\0' && *value >= 0;
}

}  // namespace

CKadelExpEvnt* zep::kadel::g_registeredExp = nullptr;

// Stores the pointer without taking ownership; null unregisters, after which ReportErr shows
// nothing.
void CKadelWrkUtil::SetExpEvnt(CKadelExpEvnt* e) { zep::kadel::g_registeredExp = e; }
CKadelExpEvnt* CKadelWrkUtil::GetExpEvnt() { return zep::kadel::g_registeredExp; }

void CKadelWrkUtil::ReportErr(const char* title, const char* content, const char* member, const char* detail) {
  CKadelExpEvnt* e = zep::kadel::g_registeredExp;
  // The message is dropped when no object is registered or when its error kind is already nonzero.
  if (e && e->GetErrKind() == 0) e->DispErrMsg(title, content, member, detail);
}

int CKadelWrkUtil::GetEvntStatus(CString& name, BYTE* status, BYTE* metaType) {
  for (const auto& n : kMetaNames)
    if (name == n.name) {
      if (status) *status = n.status;
      if (metaType) *metaType = n.meta;
      return 0;
    }
  for (const auto& n : kChannelNames)
    if (name == n.name) {
      if (status) *status = n.status;
      if (metaType) *metaType = 0;
      return 0;
    }
  // Both outputs are still untouched when an unknown name gets here.
  CKadelErr::Set(zep::kadel::text::kUnknownStatus, "CKadelWrkUtil", "GetEvntStatus",
                 CString(zep::kadel::text::kStatusIs) + name);
  return 1;
}

int CKadelWrkUtil::GetEvntStatus(BYTE status, BYTE metaType, CString& name) {
  if (status == 0xFF && metaType != 0) {
    // Stays as the name of a meta type missing from the table, so this branch succeeds for each
    // nonzero type. The overload that takes a name does not know "META".
    name = "META";
    for (const auto& n : kMetaNames)
      if (n.status == 0xFF && n.meta == metaType) name = n.name;
    return 0;
  }
  // A system-exclusive event shares the name of the sequencer-specific meta event, which is what
  // the name reads back as.
  if (status == 0xF0 && metaType == 0) {
    name = "SysEx";
    return 0;
  }
  // A channel status combined with a nonzero meta type is an error, as is 0xFF with type 0.
  if (metaType == 0)
    for (const auto& n : kChannelNames)
      if (n.status == status) {
        name = n.name;
        return 0;
      }
  CString detail;
  detail.Format("%s0x%02x%s%02x", zep::kadel::text::kStatusIs, status, zep::kadel::text::kMetaTypeIs, metaType);
  CKadelErr::Set(zep::kadel::text::kUnknownStatus, "CKadelWrkUtil", "GetEvntStatus", detail);
  return 1;
}

int CKadelWrkUtil::GetEvntParam(CKadelWrkEvnt* e, CStringList& out) {
  // A null event counts as success and adds no parameters. Names without a branch below, such as
  // "End" or "SysEx", do the same.
  if (!e) return 0;
  _WRK_EVNT r;
  e->Get(r);
  CString name;
  if (int rc = GetEvntStatus(r.status, r.metaType, name)) return rc;
  const std::string& n = name.str();
  if (n == "Beat") {
    // These defaults remain when the data is too short to decode, so such an event prints as 4/4.
    BYTE num = 4, den = 4;
    if (r.data && r.length >= 4) CKadelUtil::GetBeat(r.data, &num, &den, nullptr);
    // The beat length comes before the count: a denominator of 4 prints 480, and 8 prints 240.
    out.AddTail(Num(static_cast<long long>(1920.0 / den + 0.5)));
    out.AddTail(Num(num));
  } else if (n == "Meter") {
    char sf = 0;
    if (r.data && r.length >= 2) CKadelUtil::GetMeter(r.data, &sf, nullptr);
    out.AddTail(Num(sf));
  } else if (n == "Tempo") {
    DWORD us = 0;
    if (r.data && r.length >= 3) CKadelUtil::GetTempo(r.data, &us);
    out.AddTail(Num(us));
  } else if (n == "Text" || n == "Copyright" || n == "SeqName" || n == "InstName" || n == "Lyric" || n == "Maker" ||
             n == "ChPref") {
    CString text;
    ConvMetaString(r, text);
    if (!text.IsEmpty()) out.AddTail(text);
  } else if (n == "Note") {
    out.AddTail(CKadelUtil::ConvValueToNote(r.post1, 1));
    // Prints the low 32 bits of the gate time as a signed number, so 0xFFFFFFFF appears as -1.
    out.AddTail(Num(static_cast<int32_t>(static_cast<uint32_t>(r.gateTime))));
    out.AddTail(Num(r.post2));
  } else if (n == "PolyAfter") {
    out.AddTail(CKadelUtil::ConvValueToNote(r.post1, 1));
    out.AddTail(Num(r.post2));
  } else if (n == "Cc") {
    out.AddTail(Num(r.post1));
    out.AddTail(Num(r.post2));
  } else if (n == "PrgChng" || n == "AfterTouch") {
    out.AddTail(Num(r.post1));
  } else if (n == "Pb") {
    out.AddTail(Num(GetPitchBend(r)));
  } else if (n == "NRPN" || n == "RPN") {
    out.AddTail(Num(r.post1));
    out.AddTail(Num(r.post2));
    out.AddTail(Num(r.post3));
    out.AddTail(Num(r.post4));
  } else if (n == "VCE") {
    out.AddTail(Num(r.post1));
    out.AddTail(Num(r.post2));
    out.AddTail(Num(r.post3));
  }
  return 0;
}

void CKadelWrkUtil::ConvMetaString(_WRK_EVNT& r, CString& text) {
  if (r.length == 0 || !r.data) return;
  // The length is passed explicitly because meta data need not end in a zero byte. Quotes inside
  // the text are not escaped. Empty data returns earlier and leaves the text as it was.
  text = CString("\"") + CString(reinterpret_cast<const char*>(r.data), static_cast<int>(r.length)) + "\"";
}

int CKadelWrkUtil::GetWrkEvntListParam(CKadelWrk* wrk, CKadelEvntList* list, CString& text) {
  if (!wrk || !list) return 1;
  text = Num(list->GetCount()) + "{";
  bool first = true;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    if (!first) text += ",";
    first = false;
    text += wrk->IsEvntPos(e) ? ":w" + Num(e->GetEvntNo()) : CString(":w??");
  }
  text += "}";
  return 0;
}

short CKadelWrkUtil::GetPitchBend(_WRK_EVNT r) {
  // Joins two 7-bit halves, the high one centred on 64: post2 64 with post1 0 is 0, 127 with 127
  // is 8191, and 0 with 0 is -8192.
  return static_cast<short>((static_cast<int>(r.post2) - 64) * 128 + (r.post1 & 0x7F));
}

void CKadelWrkUtil::SetPitchBend(_WRK_EVNT& r, short value) {
  // Expects -8192..8191. The masks below drop higher bits, so 8192 would wrap to 0 and 0 and read
  // back as -8192.
  const int v = value + 8192;
  r.post1 = static_cast<BYTE>(v & 0x7F);
  r.post2 = static_cast<BYTE>((v >> 7) & 0x7F);
}

namespace {
LONG Clamp14(long long v) { return static_cast<LONG>(v < -8192 ? -8192 : v > 8191 ? 8191 : v); }

// The pitch-bend offset of a number of semitones at a sensitivity (0 for none).
LONG SemitoneLevel(LONG sensitivity, int semitones) {
  if (semitones == 0 || sensitivity == 0) return 0;
  // The upward range is one step shorter than the downward one, hence 8191 and 8192. At
  // sensitivity 2, +2 semitones give 8191 and -2 give -8192. The 0.5 rounds away from zero.
  if (semitones > 0) return static_cast<LONG>(8191.0 / sensitivity * semitones + 0.5);
  return static_cast<LONG>(8192.0 / sensitivity * semitones - 0.5);
}

LONG Sensitivity(CKadelWrkBlk* blk, int64_t time) {
  _WRK_EVNT rpn;
  rpn.status = 0x20;
  LONG s = 2;
  // A failed lookup may have changed s, so the default of 2 is set again.
  if (blk->GetCondPos(rpn, time, &s, nullptr, nullptr)) s = 2;
  return s;
}
}  // namespace

LONG CKadelWrkUtil::CalcPbLevel(CKadelWrkBlk* blk, int64_t time, char semitones, short add) {
  if (!blk) return 0;
  const LONG level = SemitoneLevel(Sensitivity(blk, time), semitones);
  // Adds in 64 bits and then limits the sum: sensitivity 2, 2 semitones and an addition of 100
  // make 8291, returned as 8191.
  return Clamp14(static_cast<long long>(level) + add);
}

void CKadelWrkUtil::ClearEvntLevel(_WRK_EVNT& r) { r.post2 = r.post3 = 0; }

void CKadelWrkUtil::SetEvntLevel(_WRK_EVNT& r, short level) {
  // High byte first. A level of -1 becomes 0xFF and 0xFF, which GetEvntLevel joins to 65535 and
  // narrows back to -1.
  r.post2 = static_cast<BYTE>(level >> 8);
  r.post3 = static_cast<BYTE>(level & 0xFF);
}

short CKadelWrkUtil::GetEvntLevel(_WRK_EVNT r) { return static_cast<short>(r.post2 * 256 + r.post3); }

namespace {
// Every note of the block in [time, end of the next note condition).
template <class F>
int ForNotesFrom(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, F f) {
  if (!wrk || !blk || !blk->GetEvntList()) return 1;
  _WRK_EVNT note;
  note.status = 0x90;
  LONG v = 0, next = 0;
  const bool bounded = blk->GetNextCondPos(note, time, &v, &next) == 0;
  // The position comes back in a signed LONG and is widened as unsigned, so a late tick does not
  // turn negative. Without a later note condition, KADEL_NO_TIME is the end.
  const int64_t end = bounded ? static_cast<int64_t>(static_cast<uint32_t>(next)) : KADEL_NO_TIME;
  CKadelEvntList* list = blk->GetEvntList();
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if ((e->GetStatus() & 0xF0) == 0x90 && e->GetTime() >= time && e->GetTime() < end) f(e);
  }
  return 0;
}
}  // namespace

int CKadelWrkUtil::NoteVeloTimeAbs(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE velocity) {
  // Returning here also protects the use of blk below, since a null block is one of the failures
  // reported.
  if (ForNotesFrom(wrk, blk, time, [velocity](CKadelWrkEvnt* e) { e->SetPost2(velocity); })) return 1;
  CKadelWrkEvnt condition;
  condition.SetStatus(0x90);
  condition.SetTime(time, 0);
  condition.SetPost2(velocity);
  return blk->SetCondPos(&condition);
}

int CKadelWrkUtil::NoteVeloTimeRel(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, char change) {
  return ForNotesFrom(wrk, blk, time, [change](CKadelWrkEvnt* e) {
    // Computed as int so that it cannot wrap before the limits apply: 120 plus 20 gives 127, and 5
    // minus 10 gives 0. No note condition is written, unlike in NoteVeloTimeAbs.
    const int v = e->GetPost2() + change;
    e->SetPost2(static_cast<BYTE>(v < 0 ? 0 : v > 127 ? 127 : v));
  });
}

int CKadelWrkUtil::GetFngrEvntNo(CExString& text, int* no) {
  if (text.IsEmpty()) return 1;
  const CString token = text.GetToken(&text, ":[],");
  long value = 0;
  // Accepts "w12" as 12. A bare "w" fails because the remaining token is empty. The length is
  // tested before the first character is read.
  if (token.GetLength() < 1 || token[0] != 'w' || !WholeNonNegative(token.Mid(1), &value)) return 1;
  if (no) *no = static_cast<int>(value);
  return 0;
}

int CKadelWrkUtil::GetFngrParam(CExString& text, const char* key, int* value) {
  if (text.IsEmpty()) return 1;
  const CString token = text.GetToken(&text, ":[],");
  // Text left empty after the key means that its number is missing.
  if (token.IsEmpty() || token != key || text.IsEmpty()) return 1;
  const CString number = text.GetToken(&text, ":[],");
  long v = 0;
  if (!WholeNonNegative(number, &v)) return 1;
  if (value) *value = static_cast<int>(v);
  return 0;
}

// The fields must come in this fixed order, each helper taking its tokens off the front of the
// text. Outputs are written as soon as their field is parsed, so a line that fails late has
// already changed the earlier ones.
int CKadelWrkUtil::GetFngrInfo(CString line, DWORD* evntNo, int* pos, BYTE* gen, BYTE* fng, char* cho) {
  if (line.IsEmpty()) return 1;
  CExString text(line);
  int no = 0, p = 0, g = 0, f = 0, fret = 0, c = 0;
  if (GetFngrEvntNo(text, &no)) return 1;
  if (evntNo) *evntNo = static_cast<DWORD>(no);
  text.GetToken(&text, ":[],");  // the measure position
  if (GetFngrParam(text, "\xCE\xDF\xBC\xDE\xBC\xAE\xDD", &p)) return 1;  // ﾎﾟｼﾞｼｮﾝ
  if (pos) *pos = p;
  if (GetFngrParam(text, "\x8C\xB7", &g)) return 1;  // 弦
  if (gen) *gen = static_cast<BYTE>(g);
  if (GetFngrParam(text, "\x8E\x77", &f)) return 1;  // 指
  if (fng) *fng = static_cast<BYTE>(f);
  // The fret must be present and valid, but its value is not handed to the caller.
  if (GetFngrParam(text, "\xCC\xDA\xAF\xC4", &fret)) return 1;  // ﾌﾚｯﾄ
  if (GetFngrParam(text, "\xC1\xAE\xB0\xB7\xDD\xB8\xDE", &c)) return 1;  // ﾁｮｰｷﾝｸﾞ
  if (cho) *cho = static_cast<char>(c);
  return 0;
}
