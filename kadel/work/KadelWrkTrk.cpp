/*
 * Keeps one track's list of work blocks and answers for the track as a whole by walking that list:
 * text dump, event list, time span and event count. Blocks can be reached by number, index or list
 * position, and most of that access passes through shared list helpers. New blocks come from
 * NewBlk, which takes the lowest free number below 32, or from CopyBlkList, which keeps the
 * numbers of its source. Both append through AddTail, and ClearBlkList runs on destruction and
 * before an assignment refills the list.
 */
#include "kadel/work/KadelWrk.h"
#include "kadel/work/ListAccess.h"

using namespace zep::kadel;

CKadelWrkTrk::CKadelWrkTrk(CKadelWrk* owner, DWORD trkNo, DWORD ch, DWORD port)
    : m_owner(owner), m_blks(10), m_trkNo(trkNo), m_origTrkNo(trkNo), m_ch(ch), m_origCh(ch), m_port(port),
      m_origPort(port), m_midiTrkNo(trkNo) {}

CKadelWrkTrk::~CKadelWrkTrk() { ClearBlkList(); }

// Takes over name, channel, port and blocks, but keeps this track's own owner and track numbers,
// so the copied blocks belong to this track.
CKadelWrkTrk& CKadelWrkTrk::operator=(const CKadelWrkTrk& o) {
  // Without this check ClearBlkList would run on the very list that is to be copied.
  if (this == &o) return *this;
  m_name = o.m_name;
  m_ch = o.m_ch;
  m_origCh = o.m_origCh;
  m_port = o.m_port;
  m_origPort = o.m_origPort;
  ClearBlkList();
  CopyBlkList(&o.m_blks);
  return *this;
}

int CKadelWrkTrk::GetStrList(CStringList& out, DWORD index, int flag) {
  CString line;
  line.Format("TRK:%u", m_trkNo);
  // The two highest DWORD values print no channel. Others are stored from zero and shown from one,
  // so m_ch 9 reads "ch10"; the port is shown unshifted.
  if (m_ch != 0xFFFFFFFE && m_ch != 0xFFFFFFFF) {
    CString s;
    s.Format(", ch%u", m_ch + 1);
    line += s;
  }
  if (m_port != 0xFFFFFFFF) {
    CString s;
    s.Format(", port%u", m_port);
    line += s;
  }
  out.AddTail(line);
  int result = 0;
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    const int r = m_blks.GetNext(p)->GetStrList(out, index, flag);
    // Keeps the first nonzero result while still letting the later blocks add their lines.
    if (r && !result) result = r;
  }
  return result;
}

// Gives 1 for a track without blocks and 0 otherwise; the results of the single blocks are not
// passed on.
int CKadelWrkTrk::MakeWrkEvntList(CKadelEvntList* list, int copy) {
  if (m_blks.IsEmpty()) return 1;
  for (POSITION p = m_blks.GetHeadPosition(); p;) m_blks.GetNext(p)->MakeWrkEvntList(list, copy);
  return 0;
}

// Here 1 means success, and on failure `out` receives null.
int CKadelWrkTrk::NewBlk(CKadelWrkBlk** out) {
  CKadelWrkBlk* b = NewBlk();
  if (out) *out = b;
  return b ? 1 : 0;
}

CKadelWrkBlk* CKadelWrkTrk::NewBlk() {
  const DWORD no = GetFreeBlkNo();
  if (no >= 32) return nullptr;
  auto* b = new CKadelWrkBlk(this, no);
  AddTail(b);
  return b;
}

POSITION CKadelWrkTrk::GetPos(int index) const { return PosAt(m_blks, index); }

int CKadelWrkTrk::GetNext(POSITION& pos, CKadelWrkBlk** out) { return Step(m_blks, pos, out, true); }

CKadelWrkBlk* CKadelWrkTrk::GetNext(POSITION& pos) { return m_blks.IsEmpty() ? nullptr : m_blks.GetNext(pos); }

int CKadelWrkTrk::GetPrev(POSITION& pos, CKadelWrkBlk** out) { return Step(m_blks, pos, out, false); }

CKadelWrkBlk* CKadelWrkTrk::GetPrev(POSITION& pos) { return m_blks.IsEmpty() ? nullptr : m_blks.GetPrev(pos); }

int CKadelWrkTrk::Get(DWORD blkNo, CKadelWrkBlk** out) { return Yield(GetBlk(blkNo), out); }

int CKadelWrkTrk::Get(int index, CKadelWrkBlk** out) { return Yield(GetBlkAt(index), out); }

int CKadelWrkTrk::Get(POSITION& pos, CKadelWrkBlk** out) { return At(m_blks, pos, out); }

CKadelWrkBlk* CKadelWrkTrk::GetBlkAt(int index) {
  POSITION p = GetPos(index);
  return p ? m_blks.GetAt(p) : nullptr;
}

CKadelWrkBlk* CKadelWrkTrk::GetBlk(DWORD blkNo) {
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    CKadelWrkBlk* b = m_blks.GetNext(p);
    if (b->GetBlkNo() == blkNo) return b;
  }
  return nullptr;
}

CKadelWrkBlk* CKadelWrkTrk::Get(POSITION pos) { return pos ? m_blks.GetAt(pos) : nullptr; }

int CKadelWrkTrk::GetIndex(const CKadelWrkBlk* b) const { return IndexOf(m_blks, b); }

POSITION CKadelWrkTrk::AddHead(CKadelWrkBlk* b) { return Insert(m_blks, nullptr, true, b, &CKadelWrkBlk::SetPosBlk); }

POSITION CKadelWrkTrk::AddTail(CKadelWrkBlk* b) { return Insert(m_blks, nullptr, false, b, &CKadelWrkBlk::SetPosBlk); }

POSITION CKadelWrkTrk::InsertAfter(POSITION& pos, CKadelWrkBlk* b) { return Insert(m_blks, pos, true, b, &CKadelWrkBlk::SetPosBlk); }

POSITION CKadelWrkTrk::InsertBefore(POSITION& pos, CKadelWrkBlk* b) { return Insert(m_blks, pos, false, b, &CKadelWrkBlk::SetPosBlk); }

void CKadelWrkTrk::Remove(CKadelWrkBlk* b, POSITION start) { RemoveFrom(m_blks, b, start); }

void CKadelWrkTrk::Remove(POSITION& pos) { RemoveAt(m_blks, pos); }

// Hands out the live list, not a copy, so changes made through it change the track.
int CKadelWrkTrk::GetBlkList(CKadelBlkList** out) {
  if (out) *out = &m_blks;
  return 1;
}

int CKadelWrkTrk::GetOwner(CKadelWrk** out) const {
  if (out) *out = m_owner;
  return 1;
}

int64_t CKadelWrkTrk::GetStartTime() const {
  // A track without blocks returns this start value, whereas GetEndTime returns 0 for it.
  int64_t t = KADEL_NO_TIME;
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    const int64_t s = m_blks.GetNext(p)->GetStartTime();
    if (s < t) t = s;
  }
  return t;
}

int64_t CKadelWrkTrk::GetEndTime() const {
  int64_t t = 0;
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    const int64_t e = m_blks.GetNext(p)->GetEndTime();
    if (e > t) t = e;
  }
  return t;
}

int CKadelWrkTrk::GetEvntNum() const {
  int n = 0;
  for (POSITION p = m_blks.GetHeadPosition(); p;) n += m_blks.GetNext(p)->GetEvntNum();
  return n;
}

void CKadelWrkTrk::ClearBlkList() { DeleteAll(m_blks); }

// Appends to whatever the list already holds, so a caller wanting a replacement clears first, as
// operator= does.
void CKadelWrkTrk::CopyBlkList(const CKadelBlkList* src) {
  if (!src) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    const CKadelWrkBlk* s = src->GetNext(p);
    auto* b = new CKadelWrkBlk(this, s->GetBlkNo());
    AddTail(b);
    // The measure block must be known before the copied beat events place themselves.
    if (b->GetBlkNo() == 0 && m_trkNo == 0 && m_owner && !m_owner->GetMeasBlk()) m_owner->SetMeasBlk(b);
    *b = *s;
  }
}

// Finds the lowest unused number: with blocks 0, 1 and 3 it gives 2. The result 32 means all are
// taken, which NewBlk turns into null.
DWORD CKadelWrkTrk::GetFreeBlkNo() const {
  if (m_blks.IsEmpty()) return 0;
  bool used[32] = {};
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    const DWORD no = m_blks.GetNext(p)->GetBlkNo();
    // Larger numbers are possible in copied blocks and must not index past the array.
    if (no < 32) used[no] = true;
  }
  for (DWORD i = 0; i < 32; ++i)
    if (!used[i]) return i;
  return 32;
}
