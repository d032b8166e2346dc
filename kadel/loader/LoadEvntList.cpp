// Event references inside expression parameters.
#include <cstring>
#include <vector>

#include "kadel/loader/KadelDat.h"
#include "kadel/loader/KadelLoadMgr.h"

namespace {
// The position number of a reference "w<digits>"; a reference without digits (written "w??"
// for an event without a number) names no event.
bool RefNumber(const CExString& token, DWORD* no) {
  if (token.IsEmpty() || token[0] != 'w' || token.GetLength() < 2) return false;
  unsigned long long v = 0;
  for (int i = 1; i < token.GetLength(); ++i) {
    const char c = token[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Testing inside the loop keeps `v` small before the next multiplication, so a long run of
    // digits cannot wrap around into a valid number.
    if (v > KADEL_MAX_EVNT_NO) return false;
  }
  *no = static_cast<DWORD>(v);
  return true;
}
}  // namespace

int CKadelLoadMgr::LoadWrkEvntList(CExString& text, DWORD count, CKadelEvntList** list) {
  return ReadEvntList(text, count, list, false);
}

int CKadelLoadMgr::LoadWrkEvntList2(CExString& text, DWORD count, CKadelEvntList** list) {
  return ReadEvntList(text, count, list, true);
}

int CKadelLoadMgr::ReadEvntList(CExString& text, DWORD count, CKadelEvntList** list, bool create) {
  if (!list || !*list || !m_wrk) return 1;
  if (count == 0) return 0;
  std::vector<CKadelWrkEvnt*> made;
  // Only the events made by this call are deleted. Referenced events belong to the work data and
  // are merely unlinked from the list.
  auto fail = [&] {
    for (CKadelWrkEvnt* e : made) {
      m_wrk->DeleteEvntPos(e);
      delete e;
    }
    (*list)->RemoveAll();
    delete *list;
    *list = nullptr;
    return 1;
  };
  for (DWORD read = 0;;) {
    if (text.IsEmpty()) {
      if (create && read == 0) return 1;  // nothing read, the list untouched
      return fail();
    }
    const CExString token = text.GetToken(&text, ":,(){}");
    DWORD no = 0;
    if (!RefNumber(token, &no)) return fail();
    CKadelWrkEvnt* e = nullptr;
    const bool held = m_wrk->GetEvntPos(no, &e) == 0 && e;
    if (create) {
      // A number repeated within one list fails here too, because its first mention has already
      // been registered.
      if (held) return fail();
      e = new CKadelWrkEvnt;
      e->SetEvntNo(no);
      // Being registered under a different number counts as a failure, since later references look
      // the event up by `no`.
      if (m_wrk->SetEvntPos(e) || e->GetEvntNo() != no) {
        m_wrk->DeleteEvntPos(e);
        delete e;
        return fail();
      }
      made.push_back(e);
    } else if (!held) {
      return fail();
    }
    (*list)->AddTail(e);
    ++read;
    // A delimiter must follow even the last reference; text that breaks off after it is refused.
    if (text.IsEmpty()) return fail();
    // `count` is an upper limit: with count 3, "{:w12,:w13}" succeeds with two events. The "}"
    // stays in the text for the next field.
    if (text[0] == '}' || read >= count) return 0;
  }
}
