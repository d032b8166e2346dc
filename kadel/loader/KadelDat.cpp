#include "kadel/loader/KadelDat.h"

#include <algorithm>
#include <cstring>

#include "kadel/loader/LoaderTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {
constexpr DWORD kNoPort = 0xFFFFFFFF;
constexpr DWORD kNoCh = 0xFFFFFFFE;
constexpr WORD kTimeUnit = 0x01E0;
// No time in a file lies beyond this; larger deltas come only from damaged bytes.
constexpr int64_t kMaxTime = int64_t{1} << 56;

void Put16(std::vector<BYTE>& b, WORD v) { b.insert(b.end(), {BYTE(v >> 8), BYTE(v)}); }
void Put32(std::vector<BYTE>& b, DWORD v) { b.insert(b.end(), {BYTE(v >> 24), BYTE(v >> 16), BYTE(v >> 8), BYTE(v)}); }
void PutTag(std::vector<BYTE>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

void Write(CArchive* ar, const std::vector<BYTE>& b) {
  if (!b.empty()) ar->Write(b.data(), static_cast<UINT>(b.size()));
}

// Whole reads only: a short read at the end of the file is a failure.
bool Read(CArchive* ar, void* out, UINT n) { return n == 0 || ar->Read(out, n) == n; }
bool Read16(CArchive* ar, WORD* v) {
  BYTE b[2];
  if (!Read(ar, b, 2)) return false;
  *v = static_cast<WORD>((b[0] << 8) | b[1]);
  return true;
}
bool Read32(CArchive* ar, DWORD* v) {
  BYTE b[4];
  if (!Read(ar, b, 4)) return false;
  *v = (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | b[3];
  return true;
}
bool ReadTag(CArchive* ar, char* tag) {
  tag[4] = 0;
  return Read(ar, tag, 4);
}

// Until a byte with bit 7 clear, at most ten bytes; `next` gives one byte (false: none left).
// Made where it is called, so that `next` is a load and no call.
template <class Next>
[[gnu::always_inline]] inline bool ReadVarLenFrom(Next next, int64_t* value, DWORD* count) {
  uint64_t v = 0;
  for (DWORD i = 0; i < 10; ++i) {
    BYTE b;
    if (!next(&b)) return false;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = static_cast<int64_t>(v);
      *count += i + 1;
      return true;
    }
  }
  *value = static_cast<int64_t>(v);
  *count += 10;
  return true;
}

// The record most blocks are made of: a note whose number takes at most three bytes and whose
// delta and gate time take one each.
struct PlainNote {
  int64_t no;
  int64_t delta;
  BYTE status, key, velocity, gate, gen;
};

// A note's fields after its status.
inline void SetNote(CKadelWrkEvnt* e, BYTE key, BYTE velocity, int64_t gate, BYTE gen) {
  e->SetPost1(key);
  e->SetPost2(velocity);
  e->SetGateTime(gate);
  if (CKadelFngrInfo* f = e->GetFngrInfo()) f->SetGen(gen);
  else e->SetFngrInfo(0, gen, 0, 0);
}

// The fields of a record read straight from the archive.
class ArchiveIn {
 public:
  explicit ArchiveIn(CArchive* ar) : m_ar(ar) {}
  bool Bytes(BYTE* out, UINT n) { return Read(m_ar, out, n); }
  bool VarLen(int64_t* value, DWORD* count) {
    return ReadVarLenFrom([this](BYTE* b) { return Read(m_ar, b, 1); }, value, count);
  }
  bool Data(std::vector<BYTE>* out, size_t n) { return KadelReadBytes(m_ar, out, n); }
  // Nothing is ever at hand: every field is read on its own.
  const BYTE* AtHand(size_t) const { return nullptr; }
  void Skip(size_t) {}

 private:
  CArchive* m_ar;
};

// The bytes of one block taken from the archive a window at a time, so that its records are
// read from memory. The window never takes more than the block's length; a quantity running
// past the block's end takes its bytes one at a time, as a read straight from the archive
// would. A record that fails gives the bytes it left unread back to the file (GiveBack), so the
// archive stands where a reader of single fields would have stopped.
class BlockIn {
 public:
  BlockIn(CArchive* ar, DWORD length) : m_ar(ar), m_left(length) {}
  BlockIn(const BlockIn&) = delete;
  BlockIn& operator=(const BlockIn&) = delete;

  bool Bytes(BYTE* out, UINT n) {
    if (!Have(n)) return false;
    std::memcpy(out, m_cur, n);
    m_cur += n;
    return true;
  }
  bool Byte(BYTE* out) {
    if (m_cur == m_end && !Have(1)) return false;
    *out = *m_cur++;
    return true;
  }
  // Made where it is called: every record starts with two quantities.
  [[gnu::always_inline]] bool VarLen(int64_t* value, DWORD* count) {
    // Most quantities (deltas, gate times) are one byte.
    if (m_cur != m_end && !(*m_cur & 0x80)) {
      *value = *m_cur++;
      *count += 1;
      return true;
    }
    if (m_end - m_cur < 10) [[unlikely]]
      return VarLenNearEnd(value, count);
    // The longest quantity is at hand: no byte needs a check of the window.
    return ReadVarLenFrom(
        [this](BYTE* b) {
          *b = *m_cur++;
          return true;
        },
        value, count);
  }
  bool Data(std::vector<BYTE>* out, size_t n) {
    const size_t here = std::min(n, static_cast<size_t>(m_end - m_cur));
    out->assign(m_cur, m_cur + here);
    m_cur += here;
    if (here == n) return true;
    // The rest comes from the archive itself, within the block's length.
    std::vector<BYTE> rest;
    const size_t more = n - here;
    const bool whole = KadelReadBytes(m_ar, &rest, more);
    m_left -= static_cast<DWORD>(std::min<size_t>(rest.size(), m_left));
    out->insert(out->end(), rest.begin(), rest.end());
    return whole;
  }
  // The next record when it is a plain note lying whole in the window and within `limit`
  // bytes, with a delta of at most `most`: taken, and its length returned. Else 0, and nothing
  // is taken, so that a record the general steps refuse stops where they stop.
  DWORD TakePlainNote(DWORD limit, int64_t most, PlainNote* out) {
    constexpr ptrdiff_t kLongest = 3 + 6;
    if (m_end - m_cur < kLongest) return 0;
    const BYTE* p = m_cur;
    DWORD no = p[0] & 0x7F;
    DWORD n = 1;
    if (p[0] & 0x80) {
      no = (no << 7) | (p[1] & 0x7F);
      n = 2;
      if (p[1] & 0x80) {
        if (p[2] & 0x80) return 0;
        no = (no << 7) | p[2];
        n = 3;
      }
    }
    const BYTE* r = p + n;
    if (((r[0] | r[4]) & 0x80) || (r[1] & 0xF0) != 0x90 || n + 6 > limit || r[0] > most) return 0;
    *out = {no, r[0], r[1], r[2], r[3], r[4], r[5]};
    m_cur += n + 6;
    return n + 6;
  }
  // The next `n` bytes when the window holds them (then Skip takes them), else null.
  const BYTE* AtHand(size_t n) const { return static_cast<size_t>(m_end - m_cur) >= n ? m_cur : nullptr; }
  void Skip(size_t n) { m_cur += n; }
  void GiveBack() {
    const auto unread = static_cast<LONGLONG>(m_end - m_cur);
    m_cur = m_end;
    if (!unread) return;
    m_ar->Flush();
    if (CFile* file = m_ar->GetFile()) file->Seek(-unread, CFile::current);
  }

 private:
  // A quantity that may run past the window: its bytes are taken one at a time.
  [[gnu::noinline]] bool VarLenNearEnd(int64_t* value, DWORD* count) {
    return ReadVarLenFrom([this](BYTE* b) { return Byte(b); }, value, count);
  }
  // At least `n` bytes at hand; false only when the file ends first, and then, as a short
  // read of the archive would, every byte up to that end is taken.
  bool Have(size_t n) {
    const size_t have = static_cast<size_t>(m_end - m_cur);
    if (have >= n) return true;
    std::memmove(m_buf, m_cur, have);
    m_cur = m_buf;
    m_end = m_buf + have;
    const size_t want = m_left ? std::min<size_t>(sizeof m_buf - have, m_left) : n - have;
    const UINT got = m_ar->Read(m_end, static_cast<UINT>(want));
    m_end += got;
    m_left -= std::min<DWORD>(got, m_left);
    if (static_cast<size_t>(m_end - m_cur) >= n) return true;
    m_cur = m_end;
    return false;
  }

  CArchive* m_ar;
  DWORD m_left;
  BYTE m_buf[4096];
  BYTE* m_cur = m_buf;
  BYTE* m_end = m_buf;
};

CString EventDetail(DWORD no, BYTE status) {
  CString d;
  d.Format("%s%d%s%02x", zep::kadel::text::kDatEventIs, static_cast<int>(no), zep::kadel::text::kDatStatusIs, status);
  return d;
}

// The record kind of a status: the high four bits for channel and work kinds, the whole byte
// for meta and system exclusive; 0 for none.
inline BYTE KindOf(BYTE status) {
  if (status == 0xFF || status == 0xF0) return status;
  const BYTE high = status & 0xF0;
  // One bit per high nibble: 0x10, 0x20, 0x30 and 0x90 to 0xE0.
  constexpr unsigned kKinds = 0x7E0E;
  return (kKinds >> (high >> 4)) & 1 ? high : 0;
}

// The most records a block of `length` bytes can hold (number, delta, status and one data byte
// each), as room asked ahead of its event numbers; a damaged length asks for no more than a
// block of a million records would.
size_t MostRecords(DWORD length) {
  constexpr size_t kLeastRecord = 4;
  constexpr size_t kMostAhead = size_t{1} << 20;
  return std::min<size_t>(length / kLeastRecord, kMostAhead);
}

// Data bytes of the fixed-size kinds.
int FixedBytes(BYTE kind) {
  switch (kind) {
    case 0x10: case 0x20: return 4;
    case 0x30: return 3;
    case 0xA0: case 0xB0: case 0xE0: return 2;
    case 0xC0: case 0xD0: return 1;
    default: return 0;
  }
}
}  // namespace

void KadelPutVarLen32(std::vector<BYTE>& out, DWORD value) {
  KadelPutVarLen64(out, static_cast<int64_t>(value));
}

void KadelPutVarLen64(std::vector<BYTE>& out, int64_t value) {
  // Groups by arithmetic shifts of 63, 56, ..., 7, 0: a negative value keeps its sign copies
  // in the first group and so takes all ten bytes.
  BYTE groups[10];
  for (int i = 0; i < 10; ++i) groups[i] = static_cast<BYTE>((value >> (63 - 7 * i)) & 0x7F);
  int first = 0;
  while (first < 9 && groups[first] == 0) ++first;
  for (int i = first; i < 10; ++i) out.push_back(static_cast<BYTE>(groups[i] | (i < 9 ? 0x80 : 0)));
}

bool KadelReadBytes(CArchive* ar, std::vector<BYTE>* out, size_t n) {
  constexpr size_t kPiece = 64 * 1024;
  out->clear();
  while (out->size() < n) {
    const size_t have = out->size();
    const size_t piece = std::min(kPiece, n - have);
    out->resize(have + piece);
    if (!Read(ar, out->data() + have, static_cast<UINT>(piece))) return false;
  }
  return true;
}

// ---- event records ----

int CKadelDatWrkEvnt::IsChPref(DWORD* port, DWORD* ch) const {
  if (port) *port = kNoPort;
  if (ch) *ch = kNoCh;
  if (!m_evnt || m_evnt->GetStatus() != 0xFF) return 0;
  BYTE type = 0;
  BYTE* data = nullptr;
  const DWORD n = m_evnt->GetMeta(&type, &data);
  if (type != 0x20 || n < 1 || !data) return 0;
  if (port) *port = data[0] >> 4;
  if (ch) *ch = data[0] & 0x0F;
  return 1;
}

int64_t CKadelDatWrkEvnt::GetFrontTime(CKadelWrkEvnt* e) const {
  CKadelWrkBlk* b = e ? e->GetOwner() : nullptr;
  POSITION p = e ? e->GetPosEvnt() : nullptr;
  if (!b || !p) return 0;
  b->GetEvntList()->GetPrev(p);
  return p ? b->GetEvntList()->GetAt(p)->GetTime() : 0;
}

int CKadelDatWrkEvnt::SetWrkEvnt(CKadelWrkEvnt* e, int64_t front) {
  if (!e) {
    m_evnt = nullptr;
    return 1;
  }
  ClearBuffer();
  m_evnt = e;
  const BYTE status = e->GetStatus();
  const BYTE kind = KindOf(status);
  if (!kind) {
    DispErrMsg(zep::kadel::text::kDatSaveTitle, zep::kadel::text::kDatUnknownEvent, "CKadelDatWrkEvnt::SetWrkEvnt",
               EventDetail(e->GetEvntNo(), status), 1);
    return 1;
  }
  SetVarLenQnt(static_cast<int64_t>(e->GetEvntNo()));
  SetVarLenQnt(e->GetTime() > front ? e->GetTime() - front : int64_t{0});
  m_buf.push_back(kind);
  const BYTE post[4] = {e->GetPost1(), e->GetPost2(), e->GetPost3(), e->GetPost4()};
  if (kind == 0x90) {
    m_buf.insert(m_buf.end(), {post[0], post[1]});
    SetVarLenQnt(e->GetGateTime());
    m_buf.push_back(e->GetFngrInfo() ? e->GetFngrInfo()->GetGen() : 0);
  } else if (kind == 0xFF || kind == 0xF0) {
    BYTE type = 0;
    BYTE* data = nullptr;
    const DWORD n = e->GetMeta(&type, &data);
    if (kind == 0xFF) m_buf.push_back(type);
    SetVarLenQnt(n);
    if (n && data) WriteBuffer(data, n);
  } else {
    m_buf.insert(m_buf.end(), post, post + FixedBytes(kind));
  }
  return 0;
}

int CKadelDatWrkEvnt::Save(CArchive* ar) {
  if (!ar || m_buf.empty()) return 1;
  Write(ar, m_buf);
  return 0;
}

int CKadelDatWrkEvnt::Load(CArchive* ar, CKadelWrkEvnt* e, DWORD* count, DWORD limit) {
  if (!ar) return 1;
  ArchiveIn in(ar);
  return LoadFrom(in, e, count, limit);
}

template <class In>
int CKadelDatWrkEvnt::LoadFrom(In& in, CKadelWrkEvnt* e, DWORD* count, DWORD limit) {
  if (!e || !count) return 1;
  *count = 0;
  m_evnt = e;
  BYTE status = 0;
  if (limit < 1 || !in.Bytes(&status, 1)) return 1;
  *count = 1;
  e->SetStatus(status);
  const BYTE kind = KindOf(status);
  if (!kind) {
    DispErrMsg(zep::kadel::text::kDatLoadTitle, zep::kadel::text::kDatUnknownEvent, "CKadelDatWrkEvnt::Load",
               EventDetail(e->GetEvntNo(), status), 1);
    return 1;
  }
  auto fits = [&](int64_t n) { return n >= 0 && n <= static_cast<int64_t>(limit) - static_cast<int64_t>(*count); };
  if (kind == 0x90) {
    BYTE kv[2];
    int64_t gate = 0;
    BYTE gen = 0;
    // Most notes have a one-byte gate time: key, velocity, gate and string read as one.
    const BYTE* at = in.AtHand(4);
    if (at && !(at[2] & 0x80) && fits(4)) {
      kv[0] = at[0];
      kv[1] = at[1];
      gate = at[2];
      gen = at[3];
      in.Skip(4);
      *count += 4;
    } else {
      if (!fits(2) || !in.Bytes(kv, 2)) return 1;
      *count += 2;
      // A negative gate time is stored in ten bytes and read back as it was.
      if (!in.VarLen(&gate, count) || !fits(1)) return 1;
      if (!in.Bytes(&gen, 1)) return 1;
      *count += 1;
    }
    SetNote(e, kv[0], kv[1], gate, gen);
    return 0;
  }
  if (kind == 0xFF || kind == 0xF0) {
    BYTE type = 0;
    if (kind == 0xFF) {
      if (!fits(1) || !in.Bytes(&type, 1)) return 1;
      *count += 1;
    }
    int64_t n = 0;
    if (!in.VarLen(&n, count) || !fits(n)) return 1;
    std::vector<BYTE> data;
    if (!in.Data(&data, static_cast<size_t>(n))) return 1;
    *count += static_cast<DWORD>(n);
    if (kind == 0xFF || n) e->SetMeta(type, data.data(), static_cast<DWORD>(n));
    return 0;
  }
  const int n = FixedBytes(kind);
  BYTE post[4] = {};
  if (!fits(n) || !in.Bytes(post, static_cast<UINT>(n))) return 1;
  *count += static_cast<DWORD>(n);
  e->SetPost1(post[0]);
  if (n > 1) e->SetPost2(post[1]);
  if (n > 2) e->SetPost3(post[2]);
  if (n > 3) e->SetPost4(post[3]);
  return 0;
}

// ---- block records ----

DWORD CKadelDatWrkBlk::GetLen() const {
  DWORD n = 0;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) n += static_cast<DWORD>(m_evnts.GetNext(p)->GetLen());
  return n;
}

void CKadelDatWrkBlk::ClearEvntList() {
  while (!m_evnts.IsEmpty()) delete m_evnts.RemoveHead();
}

CKadelWrkEvnt* CKadelDatWrkBlk::MakeChPrefEvnt(CKadelWrkBlk* blk) {
  CKadelWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
  CKadelWrk* wrk = trk ? trk->GetOwner() : nullptr;
  if (!wrk || trk->GetPort() == kNoPort || trk->GetCh() == kNoCh) return nullptr;
  // Never part of the block: it is encoded and deleted at once.
  auto* e = new CKadelWrkEvnt;
  e->SetEvntNo(wrk->GetFreeEvntNo());
  const BYTE b = static_cast<BYTE>((trk->GetPort() & 0x0F) * 16 + (trk->GetCh() & 0x0F));
  e->SetStatus(0xFF);
  e->SetTime(0, 0);
  e->SetMeta(0x20, &b, 1);
  return e;
}

int CKadelDatWrkBlk::SetWrkBlk(CKadelWrkBlk* blk) {
  ClearEvntList();
  if (!blk) return 1;
  m_blk = blk;
  int64_t front = 0;
  if (CKadelWrkEvnt* pref = MakeChPrefEvnt(blk)) {
    auto* r = new CKadelDatWrkEvnt;
    r->SetOwner(this);
    r->SetWrkEvnt(pref, 0);
    m_evnts.AddTail(r);
    // The record keeps its bytes and forgets the event.
    delete pref;
    r->SetWrkEvnt(nullptr, 0);
  }
  // Records in time order, so that no delta is ever negative.
  std::vector<CKadelWrkEvnt*> events;
  for (POSITION p = blk->GetHeadPos(); p;) events.push_back(blk->GetNext(p));
  std::stable_sort(events.begin(), events.end(),
                   [](const CKadelWrkEvnt* a, const CKadelWrkEvnt* b) { return a->GetTime() < b->GetTime(); });
  for (CKadelWrkEvnt* e : events) {
    auto* r = new CKadelDatWrkEvnt;
    r->SetOwner(this);
    r->SetWrkEvnt(e, front);
    front = std::max(front, e->GetTime());
    m_evnts.AddTail(r);
  }
  return 0;
}

int CKadelDatWrkBlk::Save(CArchive* ar) {
  if (!ar) return 1;
  std::vector<BYTE> head;
  PutTag(head, "WBlk");
  Put32(head, GetLen());
  Write(ar, head);
  for (POSITION p = m_evnts.GetHeadPosition(); p;) m_evnts.GetNext(p)->Save(ar);
  return 0;
}

int CKadelDatWrkBlk::Load(CArchive* ar, CKadelWrkBlk* blk) {
  if (!ar || !blk) return 1;
  m_blk = blk;
  CKadelWrk* wrk = blk->GetWrk();
  char tag[5];
  DWORD length = 0;
  if (!ReadTag(ar, tag) || std::strcmp(tag, "WBlk") != 0 || !Read32(ar, &length)) return 1;
  DWORD consumed = 0;
  int64_t time = 0;
  // One record reads every event in turn; the events themselves belong to the work data.
  CKadelDatWrkEvnt r;
  r.SetOwner(this);
  const bool measure = wrk && wrk->GetMeasBlk() == blk;
  // Another block's events leave the measure block as it is: its beats are read once.
  const bool beatsFollow = wrk && wrk->GetMeasBlk() && !measure;
  const CKadelMeasHold beats(beatsFollow ? wrk : nullptr);
  if (wrk) wrk->ExpectEvntNos(MostRecords(length));
  // The track and block positions every entry of the block's events records.
  CKadelWrkTrk* trk = blk->GetOwner();
  const POSITION trkPos = trk ? trk->GetPosTrk() : nullptr;
  const POSITION blkPos = blk->GetPosBlk();
  // CKadelWrkBlk::AddTail with the list reached once and the registration given the positions,
  // made at both places it is called.
  CKadelEvntList* list = blk->GetEvntList();
  auto addTail = [&](CKadelWrkEvnt* e) __attribute__((always_inline)) {
    e->SetPosEvnt(list->AddTail(e));
    if (wrk) wrk->SetEvntPos(e, trkPos, blkPos);
  };
  BlockIn in(ar, length);
  auto fail = [&in] {
    in.GiveBack();
    return 1;
  };
  while (consumed < length) {
    // A plain note is read whole and set at once; the measure block's events take the steps of
    // any record.
    PlainNote note{};
    const DWORD plain = measure ? 0 : in.TakePlainNote(length - consumed, kMaxTime - time, &note);
    int64_t no = 0, delta = 0;
    if (plain) {
      no = note.no;
      delta = note.delta;
    } else if (!in.VarLen(&no, &consumed) || !in.VarLen(&delta, &consumed)) {
      return fail();
    }
    if (consumed > length || no < 0 || no > KADEL_MAX_EVNT_NO || delta < 0 || delta > kMaxTime - time) return fail();
    auto* e = new CKadelWrkEvnt(blk, static_cast<DWORD>(no));
    time += delta;
    e->SetTime(time, 0);
    const int maxNo = wrk ? wrk->GetMaxEvntNo() : 0;
    if (measure) addTail(e);
    if (beatsFollow) {
      // The measure position follows the time read, which stays as it is.
      DWORD m, b, t;
      if (beats.GetEvntMeas(time, &m, &b, &t) == 0) e->StoreMeas(m, b, t);
    } else {
      DWORD m = 1, b = 1, t = 0;
      if (wrk) wrk->GetEvntMeas(time, &m, &b, &t);
      e->SetMeas(m, b, t);
    }
    if (plain) {
      e->SetStatus(note.status);
      SetNote(e, note.key, note.velocity, note.gate, note.gen);
      addTail(e);
      consumed += plain;
      continue;
    }
    DWORD count = 0;
    const int failed = r.LoadFrom(in, e, &count, length - consumed);
    DWORD port = 0, ch = 0;
    const bool prefix = !failed && e->GetStatus() == 0xFF && r.IsChPref(&port, &ch);
    r.SetWrkEvnt(nullptr, 0);
    if (failed || prefix) {
      if (measure) {
        blk->Remove(e, nullptr);
        // The channel prefix is the track's, never an event: its number is handed out afresh
        // by every save, so it must neither stay taken nor push the numbers made later.
        CKadelWrkEvnt* linked = nullptr;
        if (wrk->GetEvntPos(e->GetEvntNo(), &linked) == 0 && linked == e) wrk->DeleteEvntPos(e);
        wrk->RestoreMaxEvntNo(maxNo);
      }
      delete e;
      if (failed) return fail();
      if (CKadelWrkTrk* trk = blk->GetOwner()) {
        trk->SetPort(port);
        trk->SetCh(ch);
        trk->SetOrigPort(port);
        trk->SetOrigCh(ch);
      }
    } else if (!measure) {
      addTail(e);
    }
    consumed += count;
  }
  return 0;
}

// ---- track records ----

void CKadelDatWrkTrk::ClearBlkList() {
  while (!m_blks.IsEmpty()) delete m_blks.RemoveHead();
}

int CKadelDatWrkTrk::SetWrkTrk(CKadelWrkTrk* trk) {
  ClearBlkList();
  if (!trk) return 1;
  m_trk = trk;
  for (POSITION p = trk->GetHeadPos(); p;) {
    auto* r = new CKadelDatWrkBlk;
    r->SetOwner(this);
    r->SetWrkBlk(trk->GetNext(p));
    m_blks.AddTail(r);
  }
  return 0;
}

int CKadelDatWrkTrk::Save(CArchive* ar) {
  if (!ar) return 1;
  std::vector<BYTE> head;
  PutTag(head, "WTrk");
  Put32(head, GetLen());
  Put16(head, static_cast<WORD>(m_blks.GetCount()));
  Write(ar, head);
  for (POSITION p = m_blks.GetHeadPosition(); p;) m_blks.GetNext(p)->Save(ar);
  return 0;
}

int CKadelDatWrkTrk::Load(CArchive* ar, CKadelWrkTrk* trk) {
  if (!ar || !trk) return 1;
  m_trk = trk;
  CKadelWrk* wrk = trk->GetOwner();
  char tag[5];
  DWORD length = 0;
  WORD blocks = 0;
  if (!ReadTag(ar, tag) || std::strcmp(tag, "WTrk") != 0 || !Read32(ar, &length) || length != 2 ||
      !Read16(ar, &blocks))
    return 1;
  for (WORD i = 0; i < blocks; ++i) {
    auto* blk = new CKadelWrkBlk(trk, i);
    trk->AddTail(blk);
    if (trk->GetTrkNo() == 0 && i == 0 && wrk && !wrk->GetMeasBlk()) wrk->SetMeasBlk(blk);
    auto* r = new CKadelDatWrkBlk;
    r->SetOwner(this);
    if (r->Load(ar, blk)) {
      delete r;
      return 1;
    }
    m_blks.AddTail(r);
  }
  return 0;
}

// ---- the root ----

void CKadelDat::Clear() {
  ClearTrkList();
  m_expChunk.Clear();
  m_format = 1;
  m_wrk = nullptr;
}

int CKadelDat::GetWrk(CKadelWrk** out) const {
  if (out) *out = m_wrk;
  return m_wrk ? 0 : 1;
}

void CKadelDat::ClearTrkList() {
  while (!m_trks.IsEmpty()) delete m_trks.RemoveHead();
}

int CKadelDat::SetWrk(CKadelWrk* wrk) {
  ClearTrkList();
  if (!wrk) return 1;
  m_wrk = wrk;
  for (POSITION p = wrk->GetHeadPos(); p;) {
    auto* r = new CKadelDatWrkTrk;
    r->SetWrkTrk(wrk->GetNext(p));
    m_trks.AddTail(r);
  }
  return 0;
}

int CKadelDat::SaveWrk(CArchive* ar) {
  if (!ar) return 1;
  std::vector<BYTE> head;
  PutTag(head, "WHad");
  Put32(head, 1);
  Put32(head, GetLen());
  Put16(head, m_format);
  Put16(head, static_cast<WORD>(m_trks.GetCount()));
  Put16(head, kTimeUnit);
  Write(ar, head);
  for (POSITION p = m_trks.GetHeadPosition(); p;) m_trks.GetNext(p)->Save(ar);
  return 0;
}

int CKadelDat::LoadWrk(CArchive* ar, CKadelWrk* wrk) {
  if (!ar || !wrk) return 1;
  m_wrk = wrk;
  namespace t = zep::kadel::text;
  char tag[5];
  DWORD version = 0, length = 0;
  WORD format = 0, tracks = 0, unit = 0;
  CString detail;
  auto fail = [&](const char* content) {
    DispErrMsg(t::kLoadWrkTitle, content, "LoadWrk", detail, 1);
    return 1;
  };
  if (!ReadTag(ar, tag)) return 1;
  if (std::strcmp(tag, "WHad") != 0) {
    detail = CString(t::kDatChunkTypeIs) + tag;
    return fail(t::kDatChunkType);
  }
  if (!Read32(ar, &version)) return 1;
  if (version != 1) {
    detail.Format("%s%d", t::kDatVersionIs, static_cast<int>(version));
    return fail(t::kDatVersion);
  }
  if (!Read32(ar, &length)) return 1;
  if (length != 6) {
    detail.Format("%s%d", t::kDatLengthIs, static_cast<int>(length));
    return fail(t::kDatLength);
  }
  if (!Read16(ar, &format)) return 1;
  m_format = format;
  if (format != 1) {
    detail.Format("%s%d", t::kDatFormatIs, format);
    return fail(t::kDatFormat);
  }
  if (!Read16(ar, &tracks) || !Read16(ar, &unit)) return 1;
  if (unit != kTimeUnit) {
    detail.Format("%s%04x", t::kDatTimeUnitIs, unit);
    return fail(t::kDatTimeUnit);
  }
  for (WORD i = 0; i < tracks; ++i) {
    auto* trk = new CKadelWrkTrk(wrk, i, kNoCh, kNoPort);
    wrk->AddTail(trk);
    auto* r = new CKadelDatWrkTrk;
    if (r->Load(ar, trk)) {
      delete r;
      return 1;
    }
    m_trks.AddTail(r);
  }
  return 0;
}
