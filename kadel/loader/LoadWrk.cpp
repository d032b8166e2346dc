// The work-text reader of the loader: track, block and event lines into the work data.
#include <cstdint>
#include <cstring>

#include "kadel/loader/KadelLoadMgr.h"

#include "kadel/loader/KadelDat.h"
#include "kadel/expr/KadelExp.h"
#include "kadel/loader/LoaderTexts.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {
// Turns lines of text into the tracks, blocks and events of the work data. LoadWrk empties the
// work and hands each line to the four-argument LoadWrkEvnt, which keeps the current track and
// block in its caller's variables, so a TRK line has to come before its BLK lines and a BLK line
// before its w lines. The fields after an event's status go to the second LoadWrkEvnt, which picks
// the note, beat or meter reader. The archive path, LoadDat, leaves the reading to CKadelDat, work
// first and expressions second. The loaders return 0 for success and non-zero for failure.
const char* const kFields = ":,(){}";

// A whole decimal number (optional sign, at least one digit, nothing else).
bool WholeDecimal(const CString& text, long long* value) {
  const char* s = text;
  size_t i = 0;
  const size_t n = std::strlen(s);
  bool minus = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
  // An empty text or a lone sign ends here; on failure *value is left untouched.
  if (i == n) return false;
  long long v = 0;
  for (; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    // Once v reaches 2^40 further digits are checked but no longer added, so v cannot overflow.
    // Fourteen nines stop at 9999999999999, still far above any 32-bit limit a caller compares
    // with.
    if (v < (1LL << 40)) v = v * 10 + (s[i] - '0');
  }
  *value = minus ? -v : v;
  return true;
}

bool StartsWith(const CString& text, const char* head) {
  return std::strncmp(static_cast<const char*>(text), head, std::strlen(head)) == 0;
}

// The table entry, made when missing (grown by pairs of entries as the block's own table grows).
CKadelPos* Entry(CKadelPosArray* positions, DWORD index) {
  // An empty table asked for index 5 grows to 0 + 4 + 2 = 6 entries; one of 2 asked for index 2
  // grows to 4. The new slots are set to null because the test below and ClearPosArray both rely
  // on it.
  const int i = static_cast<int>(index);
  if (positions->GetSize() < i + 1) {
    const int old = positions->GetSize();
    positions->SetSize(old + ((i - old) / 2) * 2 + 2);
    for (int k = old; k < positions->GetSize(); ++k) positions->SetAt(k, nullptr);
  }
  CKadelPos*& p = positions->ElementAt(i);
  if (!p) p = new CKadelPos;
  return p;
}

// "posTrk<i>=0x<hex>" and "posBlk<i>=0x<hex>": the index and the value, or false.
bool PosToken(const CString& token, DWORD* index, POSITION* value) {
  // The prefix has six characters and the caller has already matched it, so '=' at 7 or later
  // leaves room for at least one index digit. "posTrk3=0x1A" gives index 3 and value 26.
  const int eq = token.Find('=');
  if (eq < 7) return false;
  long long i = 0;
  // The upper limit also bounds how far Entry can be made to grow the table.
  if (!WholeDecimal(token.Mid(6, eq - 6), &i) || i < 0 || i > 0xFFFF) return false;
  const CString hex = token.Mid(eq + 1);
  // "0x" with no digits is refused, and the x must be lower case, though the digits may be either.
  if (hex.GetLength() <= 2 || !StartsWith(hex, "0x")) return false;
  uintptr_t v = 0;
  for (int k = 2; k < hex.GetLength(); ++k) {
    const char c = hex[k];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * 16 + static_cast<uintptr_t>(d);
  }
  *index = static_cast<DWORD>(i);
  *value = reinterpret_cast<POSITION>(v);
  return true;
}
}  // namespace

// Null pointers are accepted here; the loads test the ones they need when they are called.
CKadelLoadMgr::CKadelLoadMgr(CKadelWrk* work, CKadelExp* expressions, CKadelRul* rules, CKadelExpBlk* block,
                             CKadelPasn* assignment, CKadelWrk* secondWork)
    : m_wrk(work), m_exp(expressions), m_rul(rules), m_expBlk(block), m_pasn(assignment), m_wrk2(secondWork) {}

void CKadelLoadMgr::Get(CKadelWrk** work, CKadelExp** expressions, CKadelRul** rules) const {
  if (work) *work = m_wrk;
  if (expressions) *expressions = m_exp;
  if (rules) *rules = m_rul;
}

// A null argument keeps the present pointer, so this can replace a part but not remove one.
void CKadelLoadMgr::Set(CKadelWrk* work, CKadelExp* expressions, CKadelRul* rules) {
  if (work) m_wrk = work;
  if (expressions) m_exp = expressions;
  if (rules) m_rul = rules;
}

int CKadelLoadMgr::CopyWrk() {
  if (!m_wrk || !m_wrk2) return 1;
  *m_wrk2 = *m_wrk;
  return 0;
}

// Empties the work before reading, so nothing of an earlier load is mixed with the new data.
int CKadelLoadMgr::LoadDatWrk(CArchive* archive, CKadelDat* dat) {
  if (!archive || !dat || !m_wrk) return 1;
  m_wrk->Clear();
  m_wrk->ChangeEvntNo(0);
  return dat->LoadWrk(archive, m_wrk);
}

int CKadelLoadMgr::LoadDat(CArchive* archive) {
  if (!archive) return 1;
  CKadelDat dat;
  // The expressions are read even when the work failed; either failure makes the result 1.
  const int work = LoadDatWrk(archive, &dat);
  const int expressions = LoadDatExp(archive, &dat);
  return work || expressions ? 1 : 0;
}

int CKadelLoadMgr::LoadDatExp(CArchive* archive, CKadelDat* dat) {
  if (!archive || !dat || !m_exp || !m_wrk) return 1;
  // The expressions are loaded against m_wrk, so its event positions are reset first. The rules
  // are optional: without them only their count is left alone.
  m_wrk->ResetAllEvntPos();
  if (m_rul) m_rul->SetEvntCount(0);
  m_exp->Clear();
  return dat->LoadExp(archive, m_wrk, m_exp);
}

int CKadelLoadMgr::AssignWrk() { return m_wrk2 ? m_wrk2->AssignWrk() : 1; }

// A bad line is reported and skipped and the rest are still read; the result is the code of the
// last bad line. An empty list returns 1, but only after the work has been cleared.
int CKadelLoadMgr::LoadWrk(CStringList& lines) {
  if (!m_wrk) return 1;
  m_wrk->Clear();
  m_wrk->ChangeEvntNo(0);
  if (lines.IsEmpty()) return 1;
  // Counts the tracks other than track 0, from -1: the first such track makes it 0, the third 2.
  int lineState = -1;
  CKadelWrkTrk* track = nullptr;
  CKadelWrkBlk* block = nullptr;
  int code = 0;
  for (POSITION p = lines.GetHeadPosition(); p;) {
    CExString line = lines.GetNext(p);
    // Keywords are compared exactly, so spaces must go first; quoted block names keep theirs.
    line.EraseSpaceOutsideQuotes();
    if (const int r = LoadWrkEvnt(line, lineState, &track, &block)) {
      DispErrMsg(zep::kadel::text::kLoadWrkTitle, zep::kadel::text::kLoadWrkBadEvent, "LoadWrk", line, 1);
      code = r;
    }
  }
  return code;
}

// Reads one line by its head: TRK, BLK, w with a number, or a note starting with ";". An empty
// line or an unknown head returns 1.
int CKadelLoadMgr::LoadWrkEvnt(CExString& line, int& lineState, CKadelWrkTrk** track, CKadelWrkBlk** block) {
  if (line.IsEmpty()) return 1;
  CExString rest;
  // The rest still begins with the delimiter that ended the token; the tests of rest[0] depend on
  // this.
  const CExString head = line.GetToken(&rest, kFields);
  // Tested before the colon, since a note line need not have one.
  if (StartsWith(head, ";")) return 0;
  if (rest.IsEmpty() || rest[0] != ':') return 1;

  if (head == "TRK") {
    const CExString number = rest.GetToken(&rest, kFields);
    DWORD trkNo = 0;
    if (CKadelUtil::LimitULong(number.ToLong(nullptr, 10), &trkNo)) return 1;
    // These values stand when the line names no channel or port.
    DWORD ch = 0xFFFFFFFE, port = 0xFFFFFFFF;
    CExString token;
    if (LoadTrkParam(rest, token, ch, port)) return 1;
    // Made only after the parameters are accepted, so a refused line adds no track. The current
    // block is then reset, so an event cannot join a block of the previous track.
    auto* t = new CKadelWrkTrk(m_wrk, trkNo, ch, port);
    m_wrk->AddTail(t);
    *track = t;
    *block = nullptr;
    if (trkNo != 0) ++lineState;
    return 0;
  }

  if (head == "BLK") {
    const CExString number = rest.GetToken(&rest, kFields);
    if (number.IsEmpty()) return 1;
    CString after;
    const long blkNo = number.ToLong(&after, 10);
    if (blkNo < 0) return 1;
    // True when nothing follows the digits of the number.
    const bool wholeNumber = after.IsEmpty() && after.GetLength() < number.GetLength();
    BYTE partMode = 0;
    CString name;
    CKadelPosArray positions;
    CExString token;
    int tokens = 0;
    LoadBlkParam(rest, token, partMode, name, &positions, &tokens);
    // A refused line takes the same way out as an accepted one, so the position entries are freed
    // in both cases.
    int result = 1;
    // A number with trailing text is accepted only if at least one parameter follows it; a current
    // track is needed either way.
    if ((wholeNumber || tokens > 0) && *track) {
      auto* b = new CKadelWrkBlk(*track, static_cast<DWORD>(blkNo));
      *block = b;
      b->SetPartMode(partMode);
      b->SetBlkName(name);
      for (int i = 0; i < positions.GetSize(); ++i)
        if (const CKadelPos* e = positions.GetAt(i)) b->SetPos(static_cast<DWORD>(i), e->GetTrk(), e->GetBlk());
      (*track)->AddTail(b);
      // The first block 0 of a track 0 becomes the measure block; a later one does not replace it.
      if ((*track)->GetTrkNo() == 0 && b->GetBlkNo() == 0 && !m_wrk->GetMeasBlk()) m_wrk->SetMeasBlk(b);
      result = 0;
    }
    ClearPosArray(&positions);
    return result;
  }

  if (head[0] == 'w') {
    // Comparing with the whole tail refuses a second "w", as in "w1w2". Signs are refused
    // separately because WholeDecimal would take them.
    const CExString digits = head.GetToken(nullptr, "w");
    long long no = 0;
    if (digits != head.Mid(1) || !WholeDecimal(digits, &no) || digits[0] == '-' || digits[0] == '+' ||
        no > KADEL_MAX_EVNT_NO)
      return 1;
    if (!*track || !*block) return 1;
    // The event joins its block only once every field has been read, so a bad line leaves
    // nothing behind, in the measure block as in any other.
    auto* e = new CKadelWrkEvnt(*block, static_cast<DWORD>(no));
    // Every refusal from here on must go through this, because the event belongs to no block yet.
    auto fail = [e] {
      delete e;
      return 1;
    };
    const CExString pos = rest.GetToken(&rest, kFields);
    if (pos.IsEmpty() || rest.IsEmpty()) return fail();
    // Only a comma makes the first field a position, so "3/2/120," sets measure 3, beat 2, tick
    // 120. Before another delimiter the field is passed over.
    if (rest[0] == ',') {
      DWORD m = 1, b = 1, t = 0;
      CExString token = pos;
      if (GetMeas(token, &m, &b, &t)) return fail();
      e->SetMeas(m, b, t);
    }
    CExString statusName = rest.GetToken(&rest, kFields);
    if (statusName.IsEmpty() || rest.IsEmpty()) return fail();
    BYTE status = 0, data = 0;
    // Without the comma the status stays 0, which the field reader below refuses.
    if (rest[0] == ',') {
      if (GetWrkStatus(statusName, &status, &data)) return fail();
      e->SetStatus(status);
    }
    if (LoadWrkEvnt(rest, status, data, e)) return fail();
    // Events read before any track other than 0 get no finger information.
    if (lineState >= 0) e->SetFngrInfo(0, static_cast<BYTE>(lineState), 0, 0);
    (*block)->AddTail(e, 1);
    return 0;
  }
  return 1;
}

// Reads at most two fields, in either order. An unknown field is skipped but uses up one of the
// two rounds.
int CKadelLoadMgr::LoadTrkParam(CExString& rest, CExString& token, DWORD& channel, DWORD& port) {
  for (int round = 0; round < 2 && !rest.IsEmpty(); ++round) {
    token = rest.GetToken(&rest, kFields);
    if (StartsWith(token, "ch")) {
      const long v = CExString(token.Mid(2)).ToLong(nullptr, 10);
      if (v <= 0) return 1;
      // Channels count from 1 in the text and from 0 in the work: "ch10" is stored as 9, and "ch0"
      // is refused.
      channel = static_cast<DWORD>(v - 1);
    } else if (StartsWith(token, "port")) {
      // Port numbers are not negative; -1 stands for none and is never read.
      const long v = CExString(token.Mid(4)).ToLong(nullptr, 10);
      if (v < 0) return 1;
      port = static_cast<DWORD>(v);
    }
  }
  return 0;
}

// Unknown or malformed fields are ignored and the result is 0 in every case; the caller judges the
// line by the token count, which includes the ignored ones.
int CKadelLoadMgr::LoadBlkParam(CExString& rest, CExString& token, BYTE& partMode, CString& name,
                                CKadelPosArray* positions, int* tokens) {
  // The place in this table is the stored mode, Drum being 1 and DrumS4 being 5, so the order must
  // not change and the loop limit must match the length.
  static const char* const kModes[] = {"Normal", "Drum", "DrumS1", "DrumS2", "DrumS3", "DrumS4"};
  while (!rest.IsEmpty()) {
    token = rest.GetToken(&rest, kFields);
    if (token.IsEmpty()) continue;
    if (tokens) ++*tokens;
    bool done = false;
    for (BYTE m = 0; m < 6 && !done; ++m)
      if (token == kModes[m]) {
        partMode = m;
        done = true;
      }
    // The shortest useful name field, name="", has seven characters.
    if (!done && token.GetLength() > 6) {
      if (StartsWith(token, "name=")) {
        const CString v = token.Mid(5);
        // A value without both quotes gives an empty name.
        name = v.GetLength() >= 2 && v[0] == '"' && v[v.GetLength() - 1] == '"' ? v.Mid(1, v.GetLength() - 2) : CString();
        if (name.Find('"') >= 0) name.Empty();  // a quote inside could not be written back
      } else if (StartsWith(token, "posTrk") || StartsWith(token, "posBlk")) {
        DWORD index = 0;
        POSITION value = nullptr;
        if (PosToken(token, &index, &value)) {
          if (token[3] == 'T') SetPosTrk(positions, index, value);
          else SetPosBlk(positions, index, value);
        }
      }
    }
    token.Empty();
  }
  return 0;
}

// A null value makes no entry. Set writes all three parts, so the other two are read back and
// passed again; posTrk and posBlk of one index can therefore come in either order.
void CKadelLoadMgr::SetPosTrk(CKadelPosArray* positions, DWORD index, POSITION value) {
  if (!positions || !value) return;
  CKadelPos* p = Entry(positions, index);
  p->Set(value, p->GetBlk(), p->GetEvnt());
}

void CKadelLoadMgr::SetPosBlk(CKadelPosArray* positions, DWORD index, POSITION value) {
  if (!positions || !value) return;
  CKadelPos* p = Entry(positions, index);
  p->Set(p->GetTrk(), value, p->GetEvnt());
}

// Deletes the entries made by Entry; empty slots are harmless to delete, and the emptied array can
// be cleared again.
void CKadelLoadMgr::ClearPosArray(CKadelPosArray* positions) {
  if (!positions) return;
  for (int i = 0; i < positions->GetSize(); ++i) delete positions->GetAt(i);
  positions->RemoveAll();
}

int CKadelLoadMgr::GetMeas(CExString& token, DWORD* measure, DWORD* beat, DWORD* tick) {
  // Each part a whole decimal number; anything after a third "/" is ignored.
  CExString rest = token;
  DWORD* parts[3] = {measure, beat, tick};
  for (int i = 0; i < 3; ++i) {
    if (rest.IsEmpty()) return 1;
    // Drops the "/" that the previous GetToken left at the front.
    if (i > 0) rest = rest.Mid(1);
    const CExString part = rest.GetToken(&rest, "/");
    long long v = 0;
    if (part.IsEmpty() || !WholeDecimal(part, &v) || v < 0 || v > 0xFFFFFFFFLL) return 1;
    // Measure and beat must have something after them, so "3/2" is refused.
    if (i < 2 && rest.IsEmpty()) return 1;
    // Parts are stored as they are read, so a failure may leave the earlier ones changed. A null
    // target is still checked but not written.
    if (parts[i]) *parts[i] = static_cast<DWORD>(v);
  }
  return 0;
}

int CKadelLoadMgr::GetWrkStatus(CExString& token, BYTE* status, BYTE* data) {
  return CKadelWrkUtil::GetEvntStatus(token, status, data);
}

// Chooses the reader by exact status: 0x90 is a note, and the 0xFF meta events 0x58 and 0x59 are
// the time and key signature of standard MIDI files. Any other status is refused.
int CKadelLoadMgr::LoadWrkEvnt(CExString& rest, BYTE status, BYTE data, CKadelWrkEvnt* event) {
  if (status == 0x90) return LoadWrkNote(rest, event);
  if (status == 0xFF && data == 0x58) return LoadWrkBeat(rest, event);
  if (status == 0xFF && data == 0x59) return LoadWrkMeter(rest, event);
  return 1;
}

int CKadelLoadMgr::LoadWrkNote(CExString& rest, CKadelWrkEvnt* event) {
  CString note = rest.GetToken(&rest, kFields);
  int key = 0;
  if (note.IsEmpty() || !CKadelUtil::ConvNoteToValue(note, &key, 127, 0)) return 1;
  if (rest.IsEmpty()) return 1;
  long long gate = 0;
  // The gate time is written back as a 32-bit number, so no larger one is taken.
  if (!WholeDecimal(rest.GetToken(&rest, kFields), &gate) || gate < 0 || gate > INT32_MAX) return 1;
  // The event is changed only after both fields have passed.
  event->SetPost1(static_cast<BYTE>(key));
  event->SetGateTime(gate);
  // The line has no field for this value, so every note gets 64.
  event->SetPost2(64);
  return 0;
}

int CKadelLoadMgr::LoadWrkBeat(CExString& rest, CKadelWrkEvnt* event) {
  const CExString first = rest.GetToken(&rest, kFields);
  // A beat length must be followed by "," and the numerator; any other delimiter is refused.
  if (first.IsEmpty() || rest.IsEmpty() || rest[0] != ',') return 1;
  long long length = 0, numerator = 0;
  if (!WholeDecimal(first, &length) || length < 0 || length > 65535) return 1;
  if (!WholeDecimal(rest.GetToken(&rest, kFields), &numerator) || numerator < 0 || numerator > 255) return 1;
  BYTE buffer[4];
  // The text gives only length and numerator; the denominator is derived from the length.
  const BYTE denominator = CKadelUtil::GetBunbo(nullptr, static_cast<DWORD>(length));
  CKadelUtil::SetBeat(buffer, static_cast<BYTE>(numerator), denominator, static_cast<DWORD>(length));
  event->SetStatus(0xFF);
  event->SetMeta(0x58, buffer, 4);
  // No check follows, so the block is never handed an event that the caller then deletes.
  if (CKadelWrkBlk* b = event->GetOwner()) b->SetCondPos(event);
  return 0;
}

int CKadelLoadMgr::LoadWrkMeter(CExString& rest, CKadelWrkEvnt* event) {
  long long v = 0;
  // The value must fit a signed byte; the second argument of the pair is always passed as 0.
  if (!WholeDecimal(rest.GetToken(&rest, kFields), &v) || v < -128 || v > 127) return 1;
  BYTE buffer[2];
  CKadelUtil::SetMeter(buffer, static_cast<char>(v), 0);
  event->SetStatus(0xFF);
  event->SetMeta(0x59, buffer, 2);
  if (CKadelWrkBlk* b = event->GetOwner()) b->SetCondPos(event);
  return 0;
}
