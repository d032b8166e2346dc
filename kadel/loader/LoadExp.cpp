// The expression-text reader of the loader: track, block and expression lines into the
// expression data, each expression line handed to the reader of its kind; and the fields that
// the kind readers share.
#include <cstring>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelDat.h"
#include "kadel/loader/ExpFields.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/loader/LoaderTexts.h"
#include "kadel/rules/KadelRul.h"

namespace {
namespace text = zep::kadel::text;
const char* const kFields = ":,(){}";

// A whole decimal number (optional sign, at least one digit) saturated at the 32-bit limits.
bool Whole(const CExString& token, int64_t* value) {
  if (token.IsEmpty()) return false;
  const char c = token[0];
  if (c != '+' && c != '-' && (c < '0' || c > '9')) return false;
  // A sign needs a digit right after it, so "-" and "+x" are refused here instead of depending on
  // what the conversion makes of them.
  if ((c == '+' || c == '-') && (token.GetLength() < 2 || token[1] < '0' || token[1] > '9')) return false;
  CString rest;
  const int32_t v = token.ToLong(&rest, 10);
  // Characters left after the digits refuse the token, so "12a" is not taken as 12.
  if (!rest.IsEmpty()) return false;
  *value = v;
  return true;
}

bool Begins(const CString& s, const char* head) {
  return std::strncmp(static_cast<const char*>(s), head, std::strlen(head)) == 0;
}

// The leading digits of a text as a number not below 0 (0 when there are none); false for a
// negative number.
bool Leading(const CExString& token, DWORD* value) {
  CString rest;
  const int32_t v = token.ToLong(&rest, 10);
  if (v < 0) return false;
  *value = static_cast<DWORD>(v);
  return true;
}
}  // namespace

// ---- fields ----

CKadelExpFields::CKadelExpFields(CKadelLoadMgr* loader, const CExString& text) : m_loader(loader), m_text(text) {}

// Frees a target list nobody took. The events in it belong to the work data, so they are unlinked
// and not deleted.
CKadelExpFields::~CKadelExpFields() {
  if (m_list) {
    m_list->RemoveAll();
    delete m_list;
  }
}

// Passes ownership of the list to the caller; the destructor then has nothing to free. The result
// is null when no target list is held.
CKadelEvntList* CKadelExpFields::TakeTargets() {
  CKadelEvntList* list = m_list;
  m_list = nullptr;
  return list;
}

// Cuts the next field off the text, leaving the delimiter behind it at the front. With Comma,
// "5,6" gives "5" and `convert` true, while "5)6" gives "5" and `convert` false: the call
// succeeds, but the field counts as not given. Each reader then decides whether that refuses the
// line.
bool CKadelExpFields::Token(CExString* token, End end, bool* convert) {
  *token = m_text.GetToken(&m_text, kFields);
  *convert = true;
  switch (end) {
    case Comma:
      if (m_text.IsEmpty()) return false;
      *convert = m_text[0] == ',';
      return true;
    case More:
      return !m_text.IsEmpty();
    // Last ignores whatever follows the field, whereas Strict below demands that the text is used
    // up.
    case Last:
      return true;
    case Strict:
      return m_text.IsEmpty();
  }
  return false;
}

bool CKadelExpFields::Num(int64_t low, int64_t high, int64_t* value, End end) {
  CExString token;
  bool convert = false;
  if (!Token(&token, end, &convert)) return false;
  // A field that is not followed by its comma has no value: the line is refused.
  if (!convert) return false;
  // An empty closing field reads as 0, but only where the range admits it: with limits 1 to 127 it
  // is refused. An empty field elsewhere fails in Whole.
  if (token.IsEmpty() && (end == Last || end == Strict)) {
    *value = 0;
    return low <= 0 && 0 <= high;
  }
  int64_t v = 0;
  if (!Whole(token, &v) || v < low || v > high) return false;
  *value = v;
  return true;
}

bool CKadelExpFields::Real(double* value, End end) {
  CExString token;
  bool convert = false;
  if (!Token(&token, end, &convert) || !convert) return false;
  if (token.IsEmpty() && (end == Last || end == Strict)) {
    *value = 0.0;
    return true;
  }
  CString rest;
  const double v = token.ToDouble(&rest);
  if (token.IsEmpty() || !rest.IsEmpty()) return false;
  *value = v;
  return true;
}

bool CKadelExpFields::Pos(CKadelMeas* pos, bool* given, End end) {
  CExString token;
  bool convert = false;
  if (!Token(&token, end, &convert)) return false;
  *given = convert;
  // A position without its comma is a success with `given` false and `pos` untouched, so callers
  // must test `given` before using it.
  if (!convert) return true;
  DWORD m = 0, b = 0, t = 0;
  if (m_loader->GetMeas(token, &m, &b, &t)) return false;
  pos->Set(m, b, t);
  return true;
}

// Reads the end of an area either as a position or as a width. Text after a "/" makes it a
// position for GetMeas; a plain "480" sets `width` to 480. `isPos` tells which output was written
// and is itself set only when `given` is true.
bool CKadelExpFields::AreaEnd(CKadelMeas* pos, DWORD* width, bool* isPos, bool* given, End end) {
  CExString token;
  bool convert = false;
  if (!Token(&token, end, &convert)) return false;
  *given = convert;
  if (!convert) return true;
  CString after;
  token.GetToken(&after, "/");
  *isPos = !after.IsEmpty();
  if (*isPos) {
    DWORD m = 0, b = 0, t = 0;
    if (m_loader->GetMeas(token, &m, &b, &t)) return false;
    pos->Set(m, b, t);
    return true;
  }
  int64_t v = 0;
  if (!Whole(token, &v) || v < 0) return false;
  *width = static_cast<DWORD>(v);
  return true;
}

bool CKadelExpFields::At(CKadelMeas* pos, int64_t* time, bool* isPos, bool* given, End end) {
  CExString token;
  bool convert = false;
  if (!Token(&token, end, &convert)) return false;
  *given = convert;
  if (!convert) return true;
  *isPos = token.Find('/') > 0;
  // A "/" at the very start does not count as a position, so such a token goes on to Whole and is
  // refused.
  if (*isPos) {
    DWORD m = 0, b = 0, t = 0;
    if (m_loader->GetMeas(token, &m, &b, &t)) return false;
    pos->Set(m, b, t);
    return true;
  }
  int64_t v = 0;
  // Unlike AreaEnd, an empty closing field is accepted here and means time 0.
  if (token.IsEmpty() && (end == Last || end == Strict)) {
    *time = 0;
    return true;
  }
  if (!Whole(token, &v) || v < 0) return false;
  *time = v;
  return true;
}

bool CKadelExpFields::Quoted(CString* text, int length, End end) {
  CExString token;
  bool convert = false;
  if (!Token(&token, end, &convert)) return false;
  text->Empty();
  // A text left out by the comma rule would make an expression of texts it cannot hold.
  if (!convert) return false;
  const int n = token.GetLength();
  if (n < 2 || token[0] != '"' || token[n - 1] != '"') return false;
  *text = token.Mid(1, n - 2);
  if (text->Find('"') >= 0) return false;  // a quote inside could not be written back
  const int got = text->GetLength();
  // A positive `length` must match exactly. Otherwise the text must consist of pairs: "4060"
  // passes with four characters, "406" and an empty text do not.
  return length > 0 ? got == length : got >= 2 && got % 2 == 0;
}

bool CKadelExpFields::Name(CString* name) {
  // The delimiters leave out ":", so a colon stays part of the name, and the multi-byte tokenizer
  // is used because names may hold double-byte characters.
  const CString token = m_text.GetTokenMultiByte(&m_text, ",(){}");
  if (m_text.IsEmpty() || m_text[0] != ',') return false;
  CString out;
  const int n = token.GetLength();
  for (int i = 0; i < n; ++i) {
    // Bytes from 0x80 up would be negative in a signed char, so the value is made unsigned before
    // the lead-byte test.
    const auto b = static_cast<unsigned char>(token[i]);
    // Only a lead byte with a second byte makes a double-byte character: a single-byte
    // katakana or a broken character before the closing quote leaves the quote a quote.
    if (zep::kadel::IsSjisLead(b) && i + 1 < n && zep::kadel::IsSjisTrail(static_cast<unsigned char>(token[i + 1]))) {
      out += token[i];
      out += token[++i];
    } else if (b != '"') {
      out += token[i];
    }
  }
  *name = out;
  return true;
}

// Reads a count and its references, as in "2{:w5,:w6}", into a list this object keeps. The pointer
// handed out is only borrowed until TakeTargets is called, and another call to Targets deletes the
// earlier list.
bool CKadelExpFields::Targets(CKadelEvntList** list, bool brace) {
  CExString token = m_text.GetToken(&m_text, kFields);
  int64_t count = 0;
  if (!Whole(token, &count) || count < 0 || m_text.IsEmpty() || (brace && m_text[0] != '{')) return false;
  if (m_list) {
    m_list->RemoveAll();
    delete m_list;
  }
  m_list = new CKadelEvntList(10);
  // The member itself is passed, so a failure that deletes the list also nulls `m_list` and the
  // destructor cannot free it twice.
  if (m_loader->LoadWrkEvntList(m_text, static_cast<DWORD>(count), &m_list)) return false;  // the list is gone
  if (m_text.IsEmpty()) return false;
  if (list) *list = m_list;
  return true;
}

// Works like Targets but makes new events, and on success the list belongs to the caller at once;
// this object keeps no pointer to it.
bool CKadelExpFields::Created(CKadelEvntList** list) {
  *list = nullptr;
  CExString token = m_text.GetToken(&m_text, kFields);
  int64_t count = 0;
  if (!Whole(token, &count) || count < 0 || m_text.IsEmpty() || m_text[0] != '{') return false;
  auto* made = new CKadelEvntList(10);
  if (m_loader->LoadWrkEvntList2(m_text, static_cast<DWORD>(count), &made)) {
    if (made) {  // nothing was read: the list is still there
      made->RemoveAll();
      delete made;
    }
    return false;
  }
  *list = made;
  return true;
}

// ---- lines ----

int CKadelLoadMgr::LoadExp(CStringList& lines) {
  if (!m_exp || !m_wrk || !m_rul) return 1;
  m_wrk->ResetAllEvntPos();
  m_rul->SetEvntCount(0);
  m_exp->Clear();
  // The data has been cleared by this point, so an empty text returns 1 and also leaves the
  // expression data empty.
  if (lines.IsEmpty()) return 1;
  // These carry the context from line to line: a BLK line needs an earlier TRK line, and an
  // expression line needs both.
  CKadelExpTrk* track = nullptr;
  CKadelExpBlk* block = nullptr;
  int code = 0;
  for (POSITION p = lines.GetHeadPosition(); p;) {
    CExString line = lines.GetNext(p);
    // Spaces inside quotes must survive because they are part of names and texts.
    line.EraseSpaceOutsideQuotes();
    if (const int r = LoadExpEvnt(line, &track, &block)) {
      DispErrMsg(text::kLoadExpTitle, text::kLoadWrkBadEvent, "LoadExp", line, 1);
      code = r;
    }
  }
  return code;
}

int CKadelLoadMgr::LoadExpEvnt(CExString& line, CKadelExpTrk** track, CKadelExpBlk** block) {
  if (line.IsEmpty() || !track || !block) return 1;
  CExString rest;
  const CExString head = line.GetToken(&rest, kFields);
  // A line starting with ";" is skipped and counts as success.
  if (!head.IsEmpty() && head[0] == ';') return 0;
  // The head's ":" may be the last byte of the line ("BLK:"), which the tokenizer leaves out of
  // the rest.
  const bool colon = rest.IsEmpty() ? line[line.GetLength() - 1] == ':' : rest[0] == ':';
  if (!colon) return 1;

  if (head == "TRK") {
    const CExString noToken = rest.GetToken(&rest, kFields);
    DWORD no = 0;
    if (noToken.IsEmpty() || !Leading(noToken, &no)) return 1;
    // These defaults stay when a part is missing. Converted to unsigned they lie at the top of the
    // range, which no parsed number reaches because ToLong saturates at 2147483647.
    unsigned long ch = static_cast<unsigned long>(-2), port = static_cast<unsigned long>(-1);
    // At most two parts are read, in either order; an unknown part is ignored but still uses up a
    // turn.
    for (int i = 0; i < 2 && !rest.IsEmpty(); ++i) {
      const CExString part = rest.GetToken(&rest, kFields);
      DWORD v = 0;
      if (Begins(part, "ch")) {
        // Channels count from 1 in the text and from 0 in the data: "ch2" is stored as 1 and "ch0"
        // is refused.
        if (!Leading(CExString(part.Mid(2)), &v) || v == 0) return 1;
        ch = v - 1;
      } else if (Begins(part, "port")) {
        if (!Leading(CExString(part.Mid(4)), &v)) return 1;
        port = v;
      }
    }
    auto* t = new CKadelExpTrk(m_exp, no, ch, port);
    m_exp->AddTail(t);
    *track = t;
    *block = nullptr;
    // A track the work data lacks is created there, so the expression track has a work track to
    // refer to. The current block was reset above, so expressions need a new BLK line first.
    CKadelWrkTrk* wt = m_wrk->GetTrk(no);
    if (!wt) {
      wt = new CKadelWrkTrk(m_wrk, no, static_cast<DWORD>(ch), static_cast<DWORD>(port));
      m_wrk->AddTail(wt);
    }
    t->SetWrkTrk(wt);
    return 0;
  }

  if (head == "BLK") {
    const CExString noToken = rest.GetToken(&rest, kFields);
    int64_t no = 0;
    // Unlike a track, a block may leave its number out: "BLK:" gives block 0.
    if (!noToken.IsEmpty() && (!Whole(noToken, &no) || no < 0)) return 1;
    if (!*track) return 1;
    auto* b = new CKadelExpBlk(*track, static_cast<unsigned long>(no));
    (*track)->AddTail(b);
    *block = b;
    if (CKadelWrkTrk* wt = (*track)->GetWrkTrkPtr()) {
      CKadelWrkBlk* wb = wt->GetBlk(static_cast<DWORD>(no));
      if (!wb) {
        wb = new CKadelWrkBlk(wt, static_cast<DWORD>(no));
        wt->AddTail(wb);
      }
      b->SetWrkBlk(wb);
    }
    return 0;
  }

  // For "e12:" the number is 12. Whole accepts a sign, so "e+5" has to be refused by looking at
  // the second character.
  if (head[0] == 'e') {
    int64_t no = 0;
    // The number indexes the expression data's table: a damaged one must not make it huge.
    if (!Whole(CExString(head.Mid(1)), &no) || no < 0 || no > KADEL_MAX_EVNT_NO || head[1] == '+' || head[1] == '-')
      return 1;
    if (!*track || !*block) return 1;
    return LoadExpEvnt(rest, static_cast<unsigned long>(no), *track, *block) ? 1 : 0;
  }
  return 1;
}

// Splits the class name from its parameters and lets LoadExpKind pick the reader. Nothing is
// appended through `track`; the readers receive only the block.
int CKadelLoadMgr::LoadExpEvnt(CExString& parameters, unsigned long number, CKadelExpTrk* track,
                               CKadelExpBlk* block) {
  if (parameters.IsEmpty() || !block) return 1;
  (void)track;
  CExString params;
  const CString name = parameters.GetToken(&params, kFields);
  CString detail;
  // Format takes variable arguments, so the CString must be cast to a plain character pointer.
  detail.Format("%s%s   %s%lu", text::kLoadExpClassIs, static_cast<const char*>(name), text::kLoadExpEventIs, number);
  const int r = LoadExpKind(name, params, number, block);
  // An unknown kind (negative) and a refusal (positive) differ only in the message; both return 1.
  // LoadExp then reports the whole line as well, so one bad expression produces two messages.
  if (r < 0) {
    DispErrMsg(text::kLoadExpTitle, text::kLoadExpUnknown, "LoadExpEvnt", detail, 1);
    return 1;
  }
  if (r > 0) {
    DispErrMsg(text::kLoadExpTitle, text::kLoadExpKindFailed, "LoadExpEvnt", detail, 1);
    return 1;
  }
  return 0;
}
