/*
 * Turns expressions into the records of the "Expn" chunk and back. On saving, CKadelDatExp walks
 * tracks, blocks and expressions, and a table row picked by class name encodes the fields through
 * Out into the record's body. On loading, the row picked by identifier reads the same fields
 * through In, and Placement finds or makes the block that takes the new expression. The work data
 * must be loaded first, since targets are stored as event numbers and looked up there. SetExp must
 * run before Save, and one record it fails to encode makes Save refuse the whole chunk.
 */
#include "kadel/loader/KadelDatExp.h"

#include <cstring>
#include <memory>
#include <type_traits>

#include "kadel/expr/KadelExpCont.h"
#include "kadel/expr/KadelExpDebug.h"
#include "kadel/expr/KadelExpFile.h"
#include "kadel/expr/KadelExpGtr.h"
#include "kadel/expr/KadelExpLayer.h"
#include "kadel/expr/KadelExpOrn.h"
#include "kadel/expr/KadelExpPack.h"
#include "kadel/expr/KadelExpPitch.h"
#include "kadel/expr/KadelExpSlur.h"
#include "kadel/expr/KadelExpTempo.h"
#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpInit.h"
#include "kadel/expr/KadelExpKey.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/expr/KadelExpTime.h"
#include "kadel/loader/KadelDat.h"
#include "kadel/loader/LoaderTexts.h"

namespace {
namespace text = zep::kadel::text;

// ---- body fields ----

// Appends the fields of one body; `bad` names what the layout cannot hold.
struct Out {
  std::vector<BYTE> b;
  // Null while the body is good. Writing goes on after it is set, so the caller must look at it
  // before using `b`, as SetExpEvnt does.
  const char* bad = nullptr;
  // Not one byte in the file: a value of 128 or more takes two, so 200 becomes 0x81 0x48. In::U8
  // therefore reads up to two groups.
  void U8(BYTE v) { KadelPutVarLen32(b, v); }
  void U16(WORD v) { KadelPutVarLen32(b, v); }
  void U32(DWORD v) { KadelPutVarLen32(b, v); }
  // Goes through the 64-bit form so that the sign survives: -1 becomes ten groups, and In::S32
  // keeps the low 32 bits, which are -1 again. A value of 0 or more takes at most five.
  void S32(LONG v) { KadelPutVarLen64(b, v); }
  // Stores the byte pattern, not a sign: -1 goes out as 255, in the two bytes 0x81 0x7F, and
  // In::S8 casts it back.
  void S8(char v) { U8(static_cast<BYTE>(v)); }
  // As with S8, the bit pattern is stored: -2 becomes 65534, written as 0x83 0xFF 0x7E.
  void S16(short v) { U16(static_cast<WORD>(v)); }
  void T64(int64_t v) { KadelPutVarLen64(b, v); }
  // The length is one plain byte, not a variable-length quantity. For a longer text it would keep
  // only the low eight bits, so 300 would become 44; `bad` keeps such a body out of the file.
  void Text(const CString& s) {
    if (s.GetLength() > 255) bad = "text";
    b.push_back(static_cast<BYTE>(s.GetLength()));
    b.insert(b.end(), static_cast<const char*>(s), static_cast<const char*>(s) + s.GetLength());
  }
  // A null list is written as a count of 0, the same as an empty one, so the two cannot be told
  // apart after loading. Only the numbers are stored; the events themselves must come from the
  // work data.
  void List(CKadelEvntList* list) {
    const int n = list ? list->GetCount() : 0;
    if (n > 255) bad = "targets";
    b.push_back(static_cast<BYTE>(n));
    if (list)
      for (POSITION p = list->GetHeadPosition(); p;) U32(list->GetNext(p)->GetEvntNo());
  }
};

// Reads the fields of one body, never past its end; a field past the end reads as 0 or empty.
// Lists are looked up in the work data; the block of the first event found decides where the
// expression goes.
class In {
 public:
  // Keeps a reference and a pointer only, so the body and the work data must outlive the reader.
  // With a null `wrk` the lists come back empty.
  In(const std::vector<BYTE>& body, CKadelWrk* wrk) : m_b(body), m_wrk(wrk) {}
  // The limits fit the widths Out writes: two groups hold 14 bits, enough for 8, and three hold
  // 21, enough for 16. A field whose last allowed byte still has bit 7 set is cut there, and the
  // next field starts at the byte after it.
  BYTE U8() { return static_cast<BYTE>(Vlq(2)); }
  WORD U16() { return static_cast<WORD>(Vlq(3)); }
  // Out::U32 writes at most five groups; the larger limit also takes a value in the 64-bit form
  // and keeps its low 32 bits.
  DWORD U32() { return static_cast<DWORD>(Vlq(10)); }
  LONG S32() { return static_cast<LONG>(Vlq(10)); }
  char S8() { return static_cast<char>(U8()); }
  short S16() { return static_cast<short>(U16()); }
  int64_t T64() { return static_cast<int64_t>(Vlq(10)); }
  // Reads the length byte and then that many characters, or as many as the body still has: a
  // length of 10 with 4 bytes left gives 4 characters and leaves the reader at the end.
  CString Text() {
    const size_t n = m_pos < m_b.size() ? m_b[m_pos++] : 0;
    CString s;
    for (size_t i = 0; i < n && m_pos < m_b.size(); ++i) s += static_cast<char>(m_b[m_pos++]);
    return s;
  }
  // The targets: numbers of events the work data holds; the others are skipped.
  CKadelEvntList* List() {
    // The list belongs to the reader and is freed with it, so the pointer is good only until then.
    // `this` is captured because finding a target also settles m_first.
    return Numbers([this](DWORD no) -> CKadelWrkEvnt* {
      CKadelWrkEvnt* e = nullptr;
      // A non-zero result and a null event both count as not found: a missing target shortens the
      // list and does not fail the record.
      if (m_wrk->GetEvntPos(no, &e) || !e) return nullptr;
      // Only the first event with a block counts. CreatedList leaves m_first alone, because the
      // events it gives have no block.
      if (!m_first && e->GetOwner()) m_first = e->GetOwner();
      return e;
    });
  }
  // A list of the work events an expression creates: numbers of events placed in a block are
  // skipped, a number already standing for a created event gives that event, any other number
  // a new event without a block, registered in the work data. Events made for a record that
  // does not load are taken out again (see Keep).
  CKadelEvntList* CreatedList() {
    return Numbers([this](DWORD no) -> CKadelWrkEvnt* {
      CKadelWrkEvnt* e = m_wrk->GetEvntOf(no, 0);
      // A number that comes twice in one record finds, the second time, the event made for the
      // first, so no second event is made for it.
      if (e) return e->GetOwner() ? nullptr : e;
      e = new CKadelWrkEvnt(nullptr, no);
      // Registration comes before m_made: an event the work data refuses is deleted here and must
      // not reach the destructor, which would unregister and delete it again.
      if (m_wrk->SetEvntPos(e)) {
        delete e;
        return nullptr;
      }
      m_made.push_back(e);
      return e;
    });
  }
  // The record loaded: the events made for it stay in the work data.
  void Keep() { m_made.clear(); }
  // The work block of the first target found, or null.
  CKadelWrkBlk* FirstBlk() const { return m_first; }
  // Also the way back for a record that fails after CreatedList: without Keep, the new events are
  // withdrawn. The lists are emptied first, so that none of them still names an event when it is
  // deleted.
  ~In() {
    for (auto& l : m_lists) l->RemoveAll();
    for (CKadelWrkEvnt* e : m_made) {
      // Unregistered before it is freed, or the work data would be left with a pointer to a
      // deleted event.
      m_wrk->DeleteEvntPos(e);
      delete e;
    }
  }

 private:
  // A count byte and as many event numbers; `take` gives the event of a number, or null to
  // leave it out.
  template <class Take>
  CKadelEvntList* Numbers(Take take) {
    // Each list is allocated by itself, so its address stays the same when m_lists grows for a
    // second list in one record, as CKadelExpLayerNote2 needs.
    m_lists.push_back(std::make_unique<CKadelEvntList>(10));
    CKadelEvntList* list = m_lists.back().get();
    // A count that claims more numbers than the body holds ends with the body; the list then has
    // what was found up to there.
    const size_t n = m_pos < m_b.size() ? m_b[m_pos++] : 0;
    for (size_t i = 0; i < n && m_pos < m_b.size(); ++i) {
      // The number is read before it is judged: a skipped one must still use up its bytes, or the
      // fields after the list would be read from the wrong place.
      const uint64_t no = Vlq(10);
      // Compared in 64 bits, before the cast to DWORD; otherwise 0x100000005 would be taken for
      // event 5.
      if (no > KADEL_MAX_EVNT_NO || !m_wrk) continue;
      if (CKadelWrkEvnt* e = take(static_cast<DWORD>(no))) list->AddTail(e);
    }
    return list;
  }
  // Stops at a byte without bit 7, after `most` bytes, or at the end of the body, where it returns
  // what it has so far, 0 if nothing. For 0x81 0x48, v is 1 and then 1 * 128 + 72 = 200. Ten
  // groups make 70 bits; the top six are shifted out, which restores a negative 64-bit value
  // exactly.
  uint64_t Vlq(int most) {
    uint64_t v = 0;
    for (int i = 0; i < most && m_pos < m_b.size(); ++i) {
      const BYTE c = m_b[m_pos++];
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) break;
    }
    return v;
  }
  const std::vector<BYTE>& m_b;
  size_t m_pos = 0;
  CKadelWrk* m_wrk;
  CKadelWrkBlk* m_first = nullptr;
  std::vector<std::unique_ptr<CKadelEvntList>> m_lists;
  std::vector<CKadelWrkEvnt*> m_made;
};

// ---- kinds ----

// Puts writes the kind's fields; Get reads them in the same order and makes the kind in the
// block `at` gives (null: the record has no place and fails).
template <class K>
struct Codec;

// PUT is a single macro argument because its commas stand in parentheses; as comma operators they
// also fix the order, left to right. Braces do not shield commas from the preprocessor, so the
// body of Get comes in as the variadic rest and is pasted back whole. `at` is a callable and not a
// ready block, because the block is known only once the targets are read.
#define KADEL_DAT_CODEC(Kind, PUT, ...)                                                       \
  template <>                                                                                 \
  struct Codec<Kind> {                                                                        \
    static void Put(Out& o, const Kind* e) { PUT; }                                           \
    template <class At>                                                                       \
    static CKadelExpEvnt* Get(In& i, unsigned long no, At at) __VA_ARGS__                     \
  };

// The pattern of the codecs below: fields are read into locals one after another, never inside the
// constructor call, where the order of evaluation is not fixed and fields could change places.
// `at(i)` comes last, when List has had the chance to find the first block. A field must stand at
// the same place in Put and Get; one appended at the end reads as 0 or empty from a record without
// it.
KADEL_DAT_CODEC(CKadelExpTimeSft, (o.List(e->GetWrkEvntListPtr()), o.S32(e->GetTime())), {
  auto* l = i.List();
  const LONG t = i.S32();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpTimeSft(b, no, l, t) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpTimeSwing,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.U32(e->GetGroupTime()), o.U8(e->GetDevNum()),
                 o.U8(e->GetPoint()), o.U32(e->GetPointTime())),
                {
                  auto* l = i.List();
                  const BYTE type = i.U8();
                  const DWORD group = i.U32();
                  const BYTE dev = i.U8(), point = i.U8();
                  const DWORD pointTime = i.U32();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpTimeSwing(b, no, l, type, group, dev, point, pointTime) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpDurAbs, (o.List(e->GetWrkEvntListPtr()), o.U32(e->GetDur())), {
  auto* l = i.List();
  const DWORD d = i.U32();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpDurAbs(b, no, l, d) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpDurRel, (o.List(e->GetWrkEvntListPtr()), o.U16(e->GetMag())), {
  auto* l = i.List();
  const WORD m = i.U16();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpDurRel(b, no, l, m) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpDurRel2, (o.List(e->GetWrkEvntListPtr()), o.S32(e->GetAdd())), {
  auto* l = i.List();
  const LONG a = i.S32();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpDurRel2(b, no, l, a) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpDurBp, (o.List(e->GetWrkEvntListPtr()), o.U32(e->GetBeatUnit()), o.U16(e->GetMag())), {
  auto* l = i.List();
  const DWORD unit = i.U32();
  const WORD m = i.U16();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpDurBp(b, no, l, unit, m) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpKeySft, (o.List(e->GetWrkEvntListPtr()), o.U8(static_cast<BYTE>(e->GetShift()))), {
  auto* l = i.List();
  const char s = static_cast<char>(i.U8());
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpKeySft(b, no, l, s) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpStresVeloNoteAbs, (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetVelo())), {
  auto* l = i.List();
  const BYTE v = i.U8();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpStresVeloNoteAbs(b, no, l, v) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpStresVeloNoteRel, (o.List(e->GetWrkEvntListPtr()), o.U8(static_cast<BYTE>(e->GetAdd()))), {
  auto* l = i.List();
  const char a = static_cast<char>(i.U8());
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpStresVeloNoteRel(b, no, l, a) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpStresContCcNoteCrv,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.U8(e->GetContNo()), o.S32(e->GetStart()),
                 o.S32(e->GetEnd()), o.U16(static_cast<WORD>(e->GetStartAdd())),
                 o.U16(static_cast<WORD>(e->GetEndAdd())), o.U8(e->GetCurve()), o.U16(e->GetDevide())),
                {
                  auto* l = i.List();
                  const BYTE type = i.U8(), cc = i.U8();
                  const LONG start = i.S32(), end = i.S32();
                  const auto startAdd = static_cast<short>(i.U16()), endAdd = static_cast<short>(i.U16());
                  const auto curve = static_cast<char>(i.U8());
                  const WORD devide = i.U16();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpStresContCcNoteCrv(b, no, l, type, cc, start, end, startAdd, endAdd, curve,
                                                             devide)
                           : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpStresContCcNoteCreAbs,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.U8(e->GetContNo()), o.S32(e->GetTime()),
                 o.U8(e->GetVal())),
                {
                  auto* l = i.List();
                  const BYTE type = i.U8(), cc = i.U8();
                  const LONG t = i.S32();
                  const BYTE v = i.U8();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpStresContCcNoteCreAbs(b, no, l, type, cc, t, v) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpStresContCcNoteCreRel,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.U8(e->GetContNo()), o.S32(e->GetTime()),
                 o.U8(static_cast<BYTE>(e->GetAdd()))),
                {
                  auto* l = i.List();
                  const BYTE type = i.U8(), cc = i.U8();
                  const LONG t = i.S32();
                  const auto a = static_cast<char>(i.U8());
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpStresContCcNoteCreRel(b, no, l, type, cc, t, a) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpStresContCcNoteCreAbs2,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.U8(e->GetContNo()), o.S32(e->GetTime()),
                 o.S32(e->GetTimeR()), o.U8(e->GetVal())),
                {
                  auto* l = i.List();
                  const BYTE type = i.U8(), cc = i.U8();
                  const LONG t = i.S32(), r = i.S32();
                  const BYTE v = i.U8();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpStresContCcNoteCreAbs2(b, no, l, type, cc, t, r, v) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpStresContCcNoteCreRel2,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.U8(e->GetContNo()), o.S32(e->GetTime()),
                 o.S32(e->GetTimeR()), o.U8(static_cast<BYTE>(e->GetAdd()))),
                {
                  auto* l = i.List();
                  const BYTE type = i.U8(), cc = i.U8();
                  const LONG t = i.S32(), r = i.S32();
                  const auto a = static_cast<char>(i.U8());
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpStresContCcNoteCreRel2(b, no, l, type, cc, t, r, a) : nullptr;
                })
// The addressed forms store the tick time of their place (a position is stored as its time).
KADEL_DAT_CODEC(CKadelExpInitZvinit2, (o.U16(e->GetTrkNo()), o.U16(e->GetBlkNo()), o.T64(e->GetTime())), {
  const WORD trk = i.U16(), blk = i.U16();
  const int64_t t = i.T64();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpInitZvinit2(b, no, trk, blk, t) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpInitPro2,
                (o.U16(e->GetTrkNo()), o.U16(e->GetBlkNo()), o.T64(e->GetTime()), o.U8(e->GetBsMsb()),
                 o.U8(e->GetBsLsb()), o.U8(e->GetProgNo())),
                {
                  const WORD trk = i.U16(), blk = i.U16();
                  const int64_t t = i.T64();
                  const BYTE msb = i.U8(), lsb = i.U8(), prog = i.U8();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpInitPro2(b, no, trk, blk, t, msb, lsb, prog) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpInitPro3,
                (o.List(e->GetWrkEvntListPtr()), o.S32(e->GetTime()), o.U8(e->GetBsMsb()), o.U8(e->GetBsLsb()),
                 o.U8(e->GetProgNo())),
                {
                  auto* l = i.List();
                  const LONG t = i.S32();
                  const BYTE msb = i.U8(), lsb = i.U8(), prog = i.U8();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpInitPro3(b, no, l, t, msb, lsb, prog) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpInitPbRange2,
                (o.U8(e->GetType()), o.U16(e->GetTrkNo()), o.U16(e->GetBlkNo()), o.T64(e->GetTime()),
                 o.U8(e->GetRange())),
                {
                  const BYTE type = i.U8();
                  const WORD trk = i.U16(), blk = i.U16();
                  const int64_t t = i.T64();
                  const BYTE range = i.U8();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpInitPbRange2(b, no, type, trk, blk, t, range) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpInitPbRange3, (o.List(e->GetWrkEvntListPtr()), o.S32(e->GetTime()), o.U8(e->GetRange())), {
  auto* l = i.List();
  const LONG t = i.S32();
  const BYTE range = i.U8();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpInitPbRange3(b, no, l, t, range) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpInitPrmChange2,
                (o.U16(e->GetTrkNo()), o.U16(e->GetBlkNo()), o.T64(e->GetTime()), o.Text(e->GetModelID()),
                 o.Text(e->GetPrmAdrs()), o.Text(e->GetPrmData())),
                {
                  const WORD trk = i.U16(), blk = i.U16();
                  const int64_t t = i.T64();
                  const CString model = i.Text(), adrs = i.Text(), data = i.Text();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpInitPrmChange2(b, no, trk, blk, t, model, adrs, data) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpInitPrmChangeZv2,
                (o.U16(e->GetTrkNo()), o.U16(e->GetBlkNo()), o.T64(e->GetTime()), o.Text(e->GetPrmAdrs()),
                 o.Text(e->GetPrmData())),
                {
                  const WORD trk = i.U16(), blk = i.U16();
                  const int64_t t = i.T64();
                  const CString adrs = i.Text(), data = i.Text();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpInitPrmChangeZv2(b, no, trk, blk, t, adrs, data) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpInitPrmChange3,
                (o.List(e->GetWrkEvntListPtr()), o.S32(e->GetTime()), o.Text(e->GetModelID()), o.Text(e->GetPrmAdrs()),
                 o.Text(e->GetPrmData())),
                {
                  auto* l = i.List();
                  const LONG t = i.S32();
                  const CString model = i.Text(), adrs = i.Text(), data = i.Text();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpInitPrmChange3(b, no, l, t, model, adrs, data) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpInitPrmChangeZv3,
                (o.List(e->GetWrkEvntListPtr()), o.S32(e->GetTime()), o.Text(e->GetPrmAdrs()), o.Text(e->GetPrmData())),
                {
                  auto* l = i.List();
                  const LONG t = i.S32();
                  const CString adrs = i.Text(), data = i.Text();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpInitPrmChangeZv3(b, no, l, t, adrs, data) : nullptr;
                })

// ---- the kinds of the families ----

KADEL_DAT_CODEC(CKadelExpArraySlurDur, (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.S32(e->GetGap())), {
  CKadelEvntList* l = i.List();
  const BYTE type = i.U8();
  const LONG gap = i.S32();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpArraySlurDur(b, no, l, type, gap) : nullptr;
})
KADEL_DAT_CODEC(CKadelExpArrayStop,
                (o.List(e->GetWrkEvntListPtr()), o.S8(e->GetDirection()), o.U32(e->GetDirectionTime()),
                 o.U32(e->GetAllowableTime())),
                {
                  CKadelEvntList* l = i.List();
                  const char dir = i.S8();
                  const DWORD dirTime = i.U32(), allow = i.U32();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpArrayStop(b, no, l, dir, dirTime, allow) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpCreNote,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.S32(e->GetTime()), o.U32(e->GetDur()),
                 o.U8(e->GetKey()), o.U8(e->GetVelo())),
                {
                  CKadelEvntList* l = i.List();
                  const BYTE type = i.U8();
                  const LONG t = i.S32();
                  const DWORD d = i.U32();
                  const BYTE key = i.U8(), velo = i.U8();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpCreNote(b, no, l, type, t, d, key, velo) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpLayerNote1,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.U8(e->GetLayer()), o.S32(e->GetTime()),
                 o.U32(e->GetDur()), o.U8(e->GetKey()), o.U8(e->GetVelo()), o.U8(e->GetBSelMSB()),
                 o.U8(e->GetBSelLSB()), o.U8(e->GetProNo())),
                {
                  CKadelEvntList* l = i.List();
                  const BYTE type = i.U8(), layer = i.U8();
                  const LONG t = i.S32();
                  const DWORD d = i.U32();
                  const BYTE key = i.U8(), velo = i.U8(), msb = i.U8(), lsb = i.U8(), prog = i.U8();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpLayerNote1(b, no, l, type, layer, t, d, key, velo, msb, lsb, prog) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpLayerNote2,
                (Codec<CKadelExpLayerNote1>::Put(o, e), o.List(e->GetWrkEvntList2Ptr())),
                {
                  CKadelEvntList* l = i.List();
                  const BYTE type = i.U8(), layer = i.U8();
                  const LONG t = i.S32();
                  const DWORD d = i.U32();
                  const BYTE key = i.U8(), velo = i.U8(), msb = i.U8(), lsb = i.U8(), prog = i.U8();
                  CKadelEvntList* made = i.CreatedList();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpLayerNote2(b, no, l, type, layer, t, d, key, velo, msb, lsb, prog, made)
                           : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpLayerBow2,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.U8(e->GetLayer()), o.U16(e->GetDevSize())),
                {
                  CKadelEvntList* l = i.List();
                  const BYTE type = i.U8(), layer = i.U8();
                  const WORD dev = i.U16();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpLayerBow2(b, no, l, type, layer, dev) : nullptr;
                })

// The packed kinds: the last field is the value (Abs) or the addend (Rel).
template <class K>
struct PackCodec {
  // Takes a third argument, so it is not the Put that Row calls. The Codec made by the macro below
  // calls it with `last`, which the packed kinds get from different members, GetVal or GetAdd.
  static void Put(Out& o, const K* e, BYTE last) {
    o.List(e->GetWrkEvntListPtr());
    o.U8(e->GetType());
    o.U8(e->GetMSB());
    o.U8(e->GetLSB());
    o.S32(e->GetTime());
    o.U8(last);
  }
  template <class At>
  static CKadelExpEvnt* Get(In& i, unsigned long no, At at) {
    CKadelEvntList* l = i.List();
    const BYTE type = i.U8(), msb = i.U8(), lsb = i.U8();
    const LONG t = i.S32();
    const BYTE last = i.U8();
    CKadelExpBlk* b = at(i);
    if (!b) return nullptr;
    // A BYTE converts to char without a cast, so the constructor test alone would also accept the
    // kinds with a plain value; the test for GetAdd tells the two apart. For the relative kinds
    // the stored byte 253 becomes -3, where a BYTE would pass on 253.
    if constexpr (std::is_constructible_v<K, CKadelExpBlk*, unsigned long, CKadelEvntList*, BYTE, BYTE, BYTE, LONG, char> &&
                  requires(const K* k) { k->GetAdd(); })
      return new K(b, no, l, type, msb, lsb, t, static_cast<char>(last));
    else
      return new K(b, no, l, type, msb, lsb, t, last);
  }
};
// Lays a two-argument Put over the inherited one and hands it LAST, an expression that uses `e`.
// Get is inherited unchanged.
#define KADEL_DAT_PACK(Kind, LAST)                                                      \
  template <>                                                                           \
  struct Codec<Kind> : PackCodec<Kind> {                                                \
    static void Put(Out& o, const Kind* e) { PackCodec<Kind>::Put(o, e, LAST); }        \
  };
// The relative kinds send their addend through BYTE, so -3 is stored as 253 and needs two bytes as
// a variable-length quantity.
KADEL_DAT_PACK(CKadelExpPackNrpnNoteCreAbs, e->GetVal())
KADEL_DAT_PACK(CKadelExpPackRpnNoteCreAbs, e->GetVal())
KADEL_DAT_PACK(CKadelExpPackNrpnNoteCreRel, static_cast<BYTE>(e->GetAdd()))
KADEL_DAT_PACK(CKadelExpPackRpnNoteCreRel, static_cast<BYTE>(e->GetAdd()))
#undef KADEL_DAT_PACK

// The per-note pitch curves.
template <class K>
struct PitchNoteCodec {
  // One field order serves both curve kinds bound to it below, so a change here changes the stored
  // form of both and must be made in Get as well.
  static void Put(Out& o, const K* e) {
    o.List(e->GetWrkEvntListPtr());
    o.U8(e->GetType());
    o.S32(e->GetStart());
    o.S32(e->GetEnd());
    o.S16(e->GetStartAdd());
    o.S16(e->GetEndAdd());
    o.S8(e->GetCurve());
    o.U16(e->GetDevide());
  }
  template <class At>
  static CKadelExpEvnt* Get(In& i, unsigned long no, At at) {
    CKadelEvntList* l = i.List();
    const BYTE type = i.U8();
    const LONG start = i.S32(), end = i.S32();
    // S16 turns the stored pattern back into a sign: 65534 becomes -2.
    const short startAdd = i.S16(), endAdd = i.S16();
    const char curve = i.S8();
    const WORD devide = i.U16();
    CKadelExpBlk* b = at(i);
    return b ? new K(b, no, l, type, start, end, startAdd, endAdd, curve, devide) : nullptr;
  }
};
// The kind is passed as the base's parameter, so that the inherited Get builds this very class.
template <>
struct Codec<CKadelExpPitchCrv2> : PitchNoteCodec<CKadelExpPitchCrv2> {};
template <>
struct Codec<CKadelExpPitchSlide2> : PitchNoteCodec<CKadelExpPitchSlide2> {};

// The guitar bend and slide.
template <class K>
struct GtrCodec {
  // Close to the per-note pitch record but not the same: two curve bytes stand where that one has
  // two addends and a single curve, so neither layout can read the other.
  static void Put(Out& o, const K* e) {
    o.List(e->GetWrkEvntListPtr());
    o.U8(e->GetType());
    o.S32(e->GetStartTime());
    o.S32(e->GetEndTime());
    o.S8(e->GetUpCurve());
    o.S8(e->GetDownCurve());
    o.U16(e->GetDevide());
  }
  template <class At>
  static CKadelExpEvnt* Get(In& i, unsigned long no, At at) {
    CKadelEvntList* l = i.List();
    const BYTE type = i.U8();
    const LONG start = i.S32(), end = i.S32();
    // Declarators in one declaration are evaluated from left to right, so `up` takes the value
    // stored first.
    const char up = i.S8(), down = i.S8();
    const WORD devide = i.U16();
    CKadelExpBlk* b = at(i);
    return b ? new K(b, no, l, type, start, end, up, down, devide) : nullptr;
  }
};
template <>
struct Codec<CKadelExpPitchGtrBend> : GtrCodec<CKadelExpPitchGtrBend> {};
template <>
struct Codec<CKadelExpPitchGtrSlide> : GtrCodec<CKadelExpPitchGtrSlide> {};

// Slur by pitch bend and tie: the targets and a type.
template <class K>
struct TypeCodec {
  // The shortest record with targets: one target with number 5 and type 1 gives the three bytes 01
  // 05 01, which are the count, the number and the type.
  static void Put(Out& o, const K* e) {
    o.List(e->GetWrkEvntListPtr());
    o.U8(e->GetType());
  }
  template <class At>
  static CKadelExpEvnt* Get(In& i, unsigned long no, At at) {
    CKadelEvntList* l = i.List();
    const BYTE type = i.U8();
    CKadelExpBlk* b = at(i);
    return b ? new K(b, no, l, type) : nullptr;
  }
};
template <>
struct Codec<CKadelExpArrayTie> : TypeCodec<CKadelExpArrayTie> {};
template <>
struct Codec<CKadelExpArraySlurPb> : TypeCodec<CKadelExpArraySlurPb> {};

// The turns: the six forms share one record. The fields name no form, so the form (1 to 6) follows
// them in a byte of its own; a record without it is read as the first form of its group, the
// scale neighbours' when its neighbours are the fixed 1 and 1 of that group.
int TurnForm(const CKadelExpArrayTurn* e) {
  // A turn that is none of the six classes gives 0, which MakeTurn handles like a record without
  // the form byte.
  if (dynamic_cast<const CKadelExpArrayTurn1*>(e)) return 1;
  if (dynamic_cast<const CKadelExpArrayTurn2*>(e)) return 2;
  if (dynamic_cast<const CKadelExpArrayTurn3*>(e)) return 3;
  if (dynamic_cast<const CKadelExpArrayTurn4*>(e)) return 4;
  if (dynamic_cast<const CKadelExpArrayTurn5*>(e)) return 5;
  if (dynamic_cast<const CKadelExpArrayTurn6*>(e)) return 6;
  return 0;
}

// Forms 1 to 3 use the neighbours `up` and `down`, forms 4 to 6 use `temp` and the two shifts; the
// values a form has no use for are dropped. The record holds them all, so its fields are the same
// for each form.
CKadelExpArrayTurn* MakeTurn(int form, CKadelExpBlk* b, unsigned long no, CKadelEvntList* l, BYTE type, char up,
                             char down, char temp, char upShift, char downShift) {
  switch (form) {
    case 1: return new CKadelExpArrayTurn1(b, no, l, type, up, down);
    case 2: return new CKadelExpArrayTurn2(b, no, l, type, up, down);
    case 3: return new CKadelExpArrayTurn3(b, no, l, type, up, down);
    case 4: return new CKadelExpArrayTurn4(b, no, l, type, temp, upShift, downShift);
    case 5: return new CKadelExpArrayTurn5(b, no, l, type, temp, upShift, downShift);
    case 6: return new CKadelExpArrayTurn6(b, no, l, type, temp, upShift, downShift);
    // Also taken for a form byte above 6. The call goes only one level deep, since it passes 4 or
    // 1: up 1 with down 1 gives form 4, up 2 with down 1 gives form 1.
    default: return MakeTurn(up == 1 && down == 1 ? 4 : 1, b, no, l, type, up, down, temp, upShift, downShift);
  }
}

// One codec serves the six classes, and Get returns whichever MakeTurn builds. The form stands
// last so that a body ending before it still gives the other fields correctly and reads the form
// as 0.
KADEL_DAT_CODEC(CKadelExpArrayTurn,
                (o.List(e->GetWrkEvntListPtr()), o.U8(e->GetType()), o.S8(e->GetUpNote()), o.S8(e->GetDownNote()),
                 o.S8(e->GetTemp()), o.S8(e->GetUpShift()), o.S8(e->GetDownShift()),
                 o.U8(static_cast<BYTE>(TurnForm(e)))),
                {
                  CKadelEvntList* l = i.List();
                  const BYTE type = i.U8();
                  const char up = i.S8(), down = i.S8(), temp = i.S8(), upShift = i.S8(), downShift = i.S8();
                  const int form = i.U8();
                  CKadelExpBlk* b = at(i);
                  return b ? MakeTurn(form, b, no, l, type, up, down, temp, upShift, downShift) : nullptr;
                })

KADEL_DAT_CODEC(CKadelExpArrayTrill2,
                (o.List(e->GetWrkEvntListPtr()), o.U32(e->GetTrillTime()), o.S8(e->GetTemp()), o.S8(e->GetUpShift()),
                 o.S8(e->GetDownShift()), o.U8(e->GetFront()), o.U32(e->GetFrontTime()), o.U8(e->GetBack()),
                 o.U32(e->GetBackTime())),
                {
                  CKadelEvntList* l = i.List();
                  const DWORD trill = i.U32();
                  const char temp = i.S8(), up = i.S8(), down = i.S8();
                  const BYTE front = i.U8();
                  const DWORD frontTime = i.U32();
                  const BYTE back = i.U8();
                  const DWORD backTime = i.U32();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpArrayTrill2(b, no, l, trill, temp, up, down, front, frontTime, back, backTime)
                           : nullptr;
                })

// Library curves around the notes: targets, file, type, start and end, then the values.
KADEL_DAT_CODEC(CKadelExpFileSmfContCc3,
                (o.List(e->GetWrkEvntListPtr()), o.Text(e->GetFileName()), o.U8(e->GetType()), o.S32(e->GetStart()),
                 o.S32(e->GetEnd()), o.U8(e->GetContNo()), o.U16(e->GetMag()), o.U16(e->GetReso())),
                {
                  CKadelEvntList* l = i.List();
                  const CString name = i.Text();
                  const BYTE type = i.U8();
                  const LONG start = i.S32(), end = i.S32();
                  const BYTE cc = i.U8();
                  const WORD mag = i.U16(), reso = i.U16();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpFileSmfContCc3(b, no, l, name, type, start, end, cc, mag, reso) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpFileSmfContPb4,
                (o.List(e->GetWrkEvntListPtr()), o.Text(e->GetFileName()), o.U8(e->GetType()), o.S32(e->GetStart()),
                 o.S32(e->GetEnd()), o.U16(e->GetMag()), o.U16(e->GetTimeMag()), o.U16(e->GetReso())),
                {
                  CKadelEvntList* l = i.List();
                  const CString name = i.Text();
                  const BYTE type = i.U8();
                  const LONG start = i.S32(), end = i.S32();
                  const WORD mag = i.U16(), timeMag = i.U16(), reso = i.U16();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpFileSmfContPb4(b, no, l, name, type, start, end, mag, timeMag, reso) : nullptr;
                })
// The envelope curves; the second form adds a random ratio before the resolution.
template <class K, bool kRand>
struct EnvelopeCodec {
  // Put and Get share kRand, so the ratio is written and read at the same place or not at all.
  static void Put(Out& o, const K* e) {
    o.List(e->GetWrkEvntListPtr());
    o.Text(e->GetFileName());
    o.U8(e->GetType());
    o.S32(e->GetStart());
    o.S32(e->GetEnd());
    o.U16(e->GetMag());
    o.U32(e->GetAtkTime());
    o.U32(e->GetRlsTime());
    o.U16(e->GetTimeMag());
    // The call is not compiled when kRand is false, so a kind without a random ratio needs no
    // GetRandMag.
    if constexpr (kRand) o.U16(e->GetRandMag());
    o.U16(e->GetReso());
  }
  template <class At>
  static CKadelExpEvnt* Get(In& i, unsigned long no, At at) {
    CKadelEvntList* l = i.List();
    const CString name = i.Text();
    const BYTE type = i.U8();
    const LONG start = i.S32(), end = i.S32();
    const WORD mag = i.U16();
    const DWORD atk = i.U32(), rls = i.U32();
    const WORD timeMag = i.U16();
    // Nothing is read when kRand is false. A call to U16 in that case would eat the resolution and
    // leave it at 0.
    const WORD randMag = kRand ? i.U16() : 0;
    const WORD reso = i.U16();
    CKadelExpBlk* b = at(i);
    if (!b) return nullptr;
    // The constructors differ by one argument, so the choice has to be made at compile time; a
    // plain `if` would need both of them for each kind.
    if constexpr (kRand) return new K(b, no, l, name, type, start, end, mag, atk, rls, timeMag, randMag, reso);
    else return new K(b, no, l, name, type, start, end, mag, atk, rls, timeMag, reso);
  }
};
template <>
struct Codec<CKadelExpFileSmfContPbEg> : EnvelopeCodec<CKadelExpFileSmfContPbEg, false> {};
template <>
struct Codec<CKadelExpFileSmfContPbEg2> : EnvelopeCodec<CKadelExpFileSmfContPbEg2, true> {};

// ---- tempo ----

// The tick time of a tempo kind's point: a position is stored as the time it stands for in
// the work data the expression belongs to, so that it does not come back at tick 0.
int64_t TickOf(const CKadelExpEvnt* e, const CKadelMeas& pos) {
  // Goes from the expression to its block, the work block and the work data. If a link is missing
  // the result is 0, so an expression must still be in a block tied to work data when it is
  // encoded.
  CKadelExpBlk* eb = e->GetOwnerBlk();
  CKadelWrkBlk* wb = eb ? eb->GetWrkBlkPtr() : nullptr;
  CKadelWrk* wrk = wb ? wb->GetWrk() : nullptr;
  int64_t t = 0;
  if (wrk) wrk->GetEvntTime(pos.GetMeas(), pos.GetBeat(), pos.GetTick(), &t);
  return t;
}
// Type 1 holds its point as a position; the other types hold a time already. The type itself is
// not written, so a loaded expression is built from a time whichever it was.
int64_t PointTime(const CKadelExpTempo* e) { return e->GetEvntType() == 1 ? TickOf(e, e->Pos()) : e->GetTime(); }

KADEL_DAT_CODEC(CKadelExpTempoAbs,
                (o.U8(e->GetType()), o.T64(PointTime(e)), o.U16(e->GetTickPerBeat()), o.U16(e->GetTempo())),
                {
                  const BYTE type = i.U8();
                  const auto t = static_cast<DWORD>(i.T64());
                  const WORD tpb = i.U16(), tempo = i.U16();
                  CKadelExpBlk* b = at(i);
                  return b ? new CKadelExpTempoAbs(b, no, type, t, tpb, tempo) : nullptr;
                })
KADEL_DAT_CODEC(CKadelExpTempoAbsRel, (o.U8(e->GetType()), o.T64(PointTime(e))), {
  const BYTE type = i.U8();
  const int64_t t = static_cast<DWORD>(i.T64());
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpTempoAbsRel(b, no, type, t) : nullptr;
})

// A curve is stored as its start time and its width, whatever its form.
void PutTempoCurve(Out& o, const CKadelExpTempoRelCrv* e) {
  // Type 3 holds its start as a time, the others as a position; type 1 holds its end as a
  // position, the others a width. With type 1, a start at tick 1920 and an end at tick 2880 are
  // stored as 1920 and 960. The start has to be worked out first, because the width is counted
  // from it.
  const int64_t start = e->GetEvntType() == 3 ? e->GetTime() : TickOf(e, e->Pos());
  const int64_t width = e->GetEvntType() == 1 ? TickOf(e, e->End()) - start : e->GetTimeW();
  o.U8(e->GetType());
  o.T64(start);
  o.T64(width);
  o.U16(e->GetStartMag());
  o.U16(e->GetEndMag());
  o.S8(e->GetCurve());
  o.U16(e->GetDevide());
}
KADEL_DAT_CODEC(CKadelExpTempoRelCrv, PutTempoCurve(o, e), {
  const BYTE type = i.U8();
  const int64_t start = i.T64();
  const int64_t width = static_cast<DWORD>(i.T64());
  const WORD startMag = i.U16(), endMag = i.U16();
  const char curve = i.S8();
  const WORD devide = i.U16();
  CKadelExpBlk* b = at(i);
  return b ? new CKadelExpTempoRelCrv(b, no, type, start, width, startMag, endMag, curve, devide) : nullptr;
})

// Fermata and breath: the type comes before the targets.
template <class K, DWORD (K::*Time)() const>
struct HoldCodec {
  // Most other records with targets begin with the list; here Get must read the type before it, or
  // the type would be taken for the count of targets.
  static void Put(Out& o, const K* e) {
    o.U8(e->GetType());
    o.List(e->GetWrkEvntListPtr());
    o.U16(e->GetMag());
    // The two kinds name this time differently, GetFermataTime and GetBreathTime; the member
    // pointer given as a template argument picks the right one.
    o.U32((e->*Time)());
  }
  template <class At>
  static CKadelExpEvnt* Get(In& i, unsigned long no, At at) {
    const BYTE type = i.U8();
    CKadelEvntList* l = i.List();
    const WORD mag = i.U16();
    const DWORD t = i.U32();
    CKadelExpBlk* b = at(i);
    return b ? new K(b, no, type, l, mag, t) : nullptr;
  }
};
template <>
struct Codec<CKadelExpTempoFermata> : HoldCodec<CKadelExpTempoFermata, &CKadelExpTempoFermata::GetFermataTime> {};
template <>
struct Codec<CKadelExpTempoBreath> : HoldCodec<CKadelExpTempoBreath, &CKadelExpTempoBreath::GetBreathTime> {};
#undef KADEL_DAT_CODEC

// Where a loaded record goes: the expression block of a work block, made when missing.
class Placement {
 public:
  Placement(CKadelWrk* wrk, CKadelExp* exp) : m_wrk(wrk), m_exp(exp) {}
  // Looks up by number first, so a second call for the same work block gives the same expression
  // block. A block without a track has no track number to look up and cannot be placed.
  CKadelExpBlk* For(CKadelWrkBlk* wb) const {
    if (!wb || !wb->GetOwner()) return nullptr;
    CKadelWrkTrk* wt = wb->GetOwner();
    CKadelExpTrk* et = m_exp->GetPtrByNo(wt->GetTrkNo());
    // The new track takes its number, channel and port from the work track and joins the end of
    // the list, so tracks made here stand in the order in which the records first need them.
    if (!et) {
      et = new CKadelExpTrk(m_exp, wt->GetTrkNo(), wt->GetCh(), wt->GetPort());
      et->SetWrkTrk(wt);
      m_exp->AddTail(et);
    }
    CKadelExpBlk* eb = et->GetPtrByNo(wb->GetBlkNo());
    if (!eb) {
      eb = new CKadelExpBlk(et, wb->GetBlkNo());
      // Ties the new block to its work block. TickOf follows this link when a tempo expression in
      // it is encoded again.
      eb->SetWrkBlk(wb);
      et->AddTail(eb);
    }
    return eb;
  }
  // The first target's block; without one the conductor's block, else track 1's first.
  CKadelExpBlk* For(const In& in) const {
    // FirstBlk stays null for kinds without a target list, such as CKadelExpInitPro2 and
    // CKadelExpTempoAbs, and for records whose targets were not found. Those go on to the loop
    // below, and their track and block numbers, if they have any, play no part in the choice.
    if (CKadelExpBlk* b = For(in.FirstBlk())) return b;
    for (DWORD no : {0u, 1u}) {
      CKadelWrkTrk* t = m_wrk->GetTrk(no);
      // For accepts a null block, so a missing track and a track without blocks both lead on to
      // the next number. If both fail, the null result fails the record.
      if (CKadelExpBlk* b = t ? For(t->GetBlk(0)) : nullptr) return b;
    }
    return nullptr;
  }

 private:
  CKadelWrk* m_wrk;
  CKadelExp* m_exp;
};

// Joins a class name, an identifier and a codec; saving looks rows up by name, loading by
// identifier. `put` returns false when the expression is not of the row's class, `get` returns
// null when it has no place.
struct KindRow {
  const char* name;
  // Each part must stay below 0x80, since bit 7 marks continuation in the file. No two rows may
  // share all three parts, because ById returns the first match.
  BYTE id[3];
  bool family;  // the row stores every kind derived from its class
  bool (*put)(const CKadelExpEvnt* e, Out& o);
  CKadelExpEvnt* (*get)(In& in, unsigned long no, const Placement& place);
};

// The outer lambdas capture nothing and so turn into plain function pointers; K lives on only
// inside them, which lets kinds of different classes stand in one table.
template <class K>
constexpr KindRow Row(const char* name, BYTE g, BYTE s, BYTE i, bool family = false) {
  return {name,
          {g, s, i},
          family,
          [](const CKadelExpEvnt* e, Out& o) {
            // The cast also succeeds for a class derived from K: a CKadelExpLayerNote2 passes as a
            // CKadelExpLayerNote1, and encoding it through that row would lose its second list.
            // The caller must therefore pick the row by name first.
            const K* k = dynamic_cast<const K*>(e);
            if (!k) return false;
            Codec<K>::Put(o, k);
            return true;
          },
          [](In& in, unsigned long no, const Placement& place) {
            // Wraps the overload of For that takes the reader. The block is thus chosen when the
            // codec calls it, after the targets are read.
            return Codec<K>::Get(in, no, [&place](In& i) { return place.For(i); });
          }};
}

// The stored kinds this engine builds, with their identifiers (group, subgroup, item).
const KindRow kRows[] = {
    Row<CKadelExpTimeSft>("CKadelExpTimeSft", 1, 1, 1),
    Row<CKadelExpTimeSwing>("CKadelExpTimeSwing", 1, 2, 1),
    Row<CKadelExpDurAbs>("CKadelExpDurAbs", 2, 1, 1),
    Row<CKadelExpDurRel>("CKadelExpDurRel", 2, 1, 2),
    Row<CKadelExpDurRel2>("CKadelExpDurRel2", 2, 1, 3),
    Row<CKadelExpDurBp>("CKadelExpDurBp", 2, 2, 2),
    Row<CKadelExpKeySft>("CKadelExpKeySft", 3, 1, 1),
    Row<CKadelExpStresVeloNoteAbs>("CKadelExpStresVeloNoteAbs", 4, 1, 1),
    Row<CKadelExpStresVeloNoteRel>("CKadelExpStresVeloNoteRel", 4, 1, 2),
    Row<CKadelExpStresContCcNoteCrv>("CKadelExpStresContCcNoteCrv", 7, 1, 1),
    Row<CKadelExpStresContCcNoteCreAbs>("CKadelExpStresContCcNoteCreAbs", 7, 1, 2),
    Row<CKadelExpStresContCcNoteCreRel>("CKadelExpStresContCcNoteCreRel", 7, 1, 3),
    Row<CKadelExpStresContCcNoteCreAbs2>("CKadelExpStresContCcNoteCreAbs2", 7, 1, 4),
    Row<CKadelExpStresContCcNoteCreRel2>("CKadelExpStresContCcNoteCreRel2", 7, 1, 5),
    Row<CKadelExpArraySlurDur>("CKadelExpArraySlurDur", 2, 2, 3),
    Row<CKadelExpArrayStop>("CKadelExpArrayStop", 2, 3, 1),
    Row<CKadelExpCreNote>("CKadelExpCreNote", 5, 1, 1),
    Row<CKadelExpLayerNote1>("CKadelExpLayerNote1", 6, 1, 1),
    Row<CKadelExpLayerNote2>("CKadelExpLayerNote2", 6, 1, 2),
    Row<CKadelExpLayerBow2>("CKadelExpLayerBow2", 6, 2, 1),
    Row<CKadelExpPackNrpnNoteCreAbs>("CKadelExpPackNrpnNoteCreAbs", 8, 1, 1),
    Row<CKadelExpPackNrpnNoteCreRel>("CKadelExpPackNrpnNoteCreRel", 8, 1, 2),
    Row<CKadelExpPackRpnNoteCreAbs>("CKadelExpPackRpnNoteCreAbs", 8, 1, 3),
    Row<CKadelExpPackRpnNoteCreRel>("CKadelExpPackRpnNoteCreRel", 8, 1, 4),
    Row<CKadelExpPitchCrv2>("CKadelExpPitchCrv2", 9, 1, 1),
    Row<CKadelExpPitchSlide2>("CKadelExpPitchSlide2", 9, 1, 2),
    Row<CKadelExpTempoAbs>("CKadelExpTempoAbs", 10, 1, 1),
    Row<CKadelExpTempoAbsRel>("CKadelExpTempoAbsRel", 10, 1, 2),
    Row<CKadelExpTempoRelCrv>("CKadelExpTempoRelCrv", 10, 1, 0x12),
    Row<CKadelExpTempoFermata>("CKadelExpTempoFermata", 10, 2, 1),
    Row<CKadelExpTempoBreath>("CKadelExpTempoBreath", 10, 2, 2),
    Row<CKadelExpArrayTie>("CKadelExpArrayTie", 17, 1, 1),
    Row<CKadelExpArraySlurPb>("CKadelExpArraySlurPb", 17, 2, 1),
    Row<CKadelExpPitchGtrBend>("CKadelExpPitchGtrBend", 17, 2, 2),
    Row<CKadelExpPitchGtrSlide>("CKadelExpPitchGtrSlide", 17, 2, 3),
    Row<CKadelExpFileSmfContCc3>("CKadelExpFileSmfContCc3", 18, 2, 1),
    Row<CKadelExpFileSmfContPb4>("CKadelExpFileSmfContPb4", 18, 3, 1),
    Row<CKadelExpFileSmfContPbEg>("CKadelExpFileSmfContPbEg", 18, 3, 2),
    Row<CKadelExpFileSmfContPbEg2>("CKadelExpFileSmfContPbEg2", 18, 3, 3),
    Row<CKadelExpArrayTrill2>("CKadelExpArrayTrill2", 19, 1, 1),
    Row<CKadelExpArrayTurn>("CKadelExpArrayTurn", 19, 1, 2, true),
    Row<CKadelExpInitZvinit2>("CKadelExpInitZvinit2", 20, 1, 1),
    Row<CKadelExpInitPro2>("CKadelExpInitPro2", 20, 2, 1),
    Row<CKadelExpInitPro3>("CKadelExpInitPro3", 20, 2, 2),
    Row<CKadelExpInitPbRange2>("CKadelExpInitPbRange2", 20, 3, 1),
    Row<CKadelExpInitPbRange3>("CKadelExpInitPbRange3", 20, 3, 2),
    Row<CKadelExpInitPrmChange2>("CKadelExpInitPrmChange2", 20, 4, 1),
    Row<CKadelExpInitPrmChangeZv2>("CKadelExpInitPrmChangeZv2", 20, 4, 2),
    Row<CKadelExpInitPrmChange3>("CKadelExpInitPrmChange3", 20, 4, 3),
    Row<CKadelExpInitPrmChangeZv3>("CKadelExpInitPrmChangeZv3", 20, 4, 4),
};

// The row of the expression's own kind, else of the family it belongs to.
const KindRow* RowOf(const CKadelExpEvnt* e, const CString& name) {
  // An exact name wins, so a class with a row of its own is not stored through a family row.
  for (const KindRow& r : kRows)
    if (name == r.name) return &r;
  // Serves only to try the cast: what `put` writes here is thrown away, and SetExpEvnt encodes the
  // expression again. Rows without `family` are passed over before `put` is called.
  Out probe;
  for (const KindRow& r : kRows)
    if (r.family && r.put(e, probe)) return &r;
  return nullptr;
}

// Expects three bytes with bit 7 already masked off, as CKadelDatExpEvnt::Load hands them over.
const KindRow* ById(const BYTE* id) {
  for (const KindRow& r : kRows)
    if (std::memcmp(r.id, id, 3) == 0) return &r;
  return nullptr;
}

// True only when the full count arrives; an archive that ends in the middle of a field counts as a
// failure. A request for 0 bytes does not touch the archive.
bool Read(CArchive* ar, void* out, UINT n) { return n == 0 || ar->Read(out, n) == n; }

// Fixed width, most significant byte first: 258 becomes 00 00 01 02. The chunk's length is written
// this way, unlike the lengths inside its records.
void Put32(std::vector<BYTE>& b, DWORD v) { b.insert(b.end(), {BYTE(v >> 24), BYTE(v >> 16), BYTE(v >> 8), BYTE(v)}); }
}  // namespace

namespace {
// The identifier as the record holds it: group and subgroup bytes carry the continuation bit.
KadelStoredKind Written(const KindRow& r) {
  // {7, 1, 4} becomes 0x87 0x81 0x04. Load reads on while bit 7 is set and masks it off before the
  // lookup.
  return {r.name, {static_cast<BYTE>(r.id[0] | 0x80), static_cast<BYTE>(r.id[1] | 0x80), r.id[2]}};
}
}  // namespace

// Gives the kinds in table order with the identifiers as they stand in the file. The turns appear
// once, under the name of their family, and not as six forms.
std::vector<KadelStoredKind> KadelStoredExpKinds() {
  std::vector<KadelStoredKind> kinds;
  for (const KindRow& r : kRows) kinds.push_back(Written(r));
  return kinds;
}

// ---- records ----

void CKadelDatExpEvnt::Clear() {
  // The owner is kept, so a cleared record can still report errors.
  m_exp = nullptr;
  m_id.clear();
  m_body.clear();
}

DWORD CKadelDatExpEvnt::GetLenLen() const {
  // Encodes the length into a scratch buffer and counts, so the size agrees with what Save writes:
  // 127 gives 1 byte, 128 gives 2.
  std::vector<BYTE> b;
  KadelPutVarLen32(b, GetLen());
  return static_cast<DWORD>(b.size());
}

void CKadelDatExpEvnt::DispErrMsg(CString heading, CString content, CString member, CString detail, int level) {
  // A message climbs from the record to the chunk and on to CKadelDat, whose own version does
  // nothing. Without an owner it is dropped.
  if (m_owner) m_owner->DispErrMsg(heading, content, member, detail, level);
}

int CKadelDatExpEvnt::SetExpEvnt(CKadelExpEvnt* e) {
  // A null expression leaves the record as it was. After this line a failure leaves it without
  // identifier and body, as those are filled only at the end.
  if (!e) return 1;
  Clear();
  m_exp = e;
  const CString name = e->GetClassName();
  const KindRow* row = RowOf(e, name);
  // This counts as success: the record stays in the chunk's list without an identifier, adds
  // nothing to the length and writes nothing, so the other expressions can still be saved.
  if (!row) {
    // A kind the file keeps no record of is left out of it, the label kind without a word.
    if (name != "CKadelExpDebug_i2") DispErrMsg(text::kLoadExpTitle, text::kDatExpUnknown, "SetID", name, 1);
    return 0;
  }
  Out o;
  if (!row->put(e, o)) {
    DispErrMsg(text::kLoadExpTitle, text::kDatExpUnknown, "SetBuffer", name, 1);
    return 1;
  }
  // Unlike an unknown kind this is a failure: the body holds a count or length byte that does not
  // match what follows it, so it could not be read back.
  if (o.bad) {
    CString detail;
    detail.Format("%s (%s)", static_cast<const char*>(name), o.bad);
    DispErrMsg(text::kDatSaveTitle, text::kDatLength, "SetBuffer", detail, 1);
    return 1;
  }
  const KadelStoredKind kind = Written(*row);
  m_id.assign(kind.id, kind.id + 3);
  m_body = std::move(o.b);
  return 0;
}

int CKadelDatExpEvnt::Save(CArchive* ar) {
  // An expression left out by SetExpEvnt also ends here with 1; the chunk's Save passes over that
  // result.
  if (!ar || m_body.empty() || m_id.empty()) return 1;
  // The layout is identifier, body length, body. A CKadelExpArrayTie with the body 01 05 01 is
  // written as 91 81 01, then 03, then the body. CKadelDatExp::GetLen adds up the same three
  // parts, so a change here has to be made there too.
  std::vector<BYTE> b = m_id;
  KadelPutVarLen32(b, GetLen());
  b.insert(b.end(), m_body.begin(), m_body.end());
  ar->Write(b.data(), static_cast<UINT>(b.size()));
  return 0;
}

// Reads the header byte by byte, since its size shows only in the data, and then the body in one
// go. `limit` is what the chunk has left, and `number` becomes the number given to the new
// expression.
int CKadelDatExpEvnt::Load(CArchive* ar, CKadelWrk* wrk, CKadelExp* exp, unsigned long number, DWORD limit,
                           DWORD* count) {
  if (!ar || !wrk || !exp || !count) return 1;
  *count = 0;
  BYTE id[8] = {};
  DWORD idLen = 0;
  // `c` starts at 0x80 only to enter the loop. The loop takes up to eight bytes so that it stays
  // inside `id`; whether there were exactly three is tested further down.
  for (BYTE c = 0x80; (c & 0x80) && idLen < 8;) {
    // The limit is tested before the read, so a record cannot take a byte that belongs to what
    // follows the chunk.
    if (*count >= limit || !Read(ar, &c, 1)) return 1;
    ++*count;
    id[idLen++] = static_cast<BYTE>(c & 0x7F);
  }
  uint64_t length = 0;
  // Five groups make 35 bits, more than a DWORD holds. The 64-bit variable keeps the true value
  // for the comparison with the limit.
  for (int i = 0; i < 5; ++i) {
    BYTE c = 0;
    if (*count >= limit || !Read(ar, &c, 1)) return 1;
    ++*count;
    length = (length << 7) | (c & 0x7F);
    if (!(c & 0x80)) break;
  }
  // The subtraction cannot wrap, because *count is never raised past `limit`. With a limit of 10,
  // a three-byte identifier and a one-byte length, the body may have 6 bytes at most. An empty
  // body is refused; Save does not write one either.
  if (length == 0 || length > limit - *count) return 1;
  std::vector<BYTE> body;
  // So far the length has been checked only against the chunk's own claim, which also comes from
  // the file. The body may still be cut short, and then the record fails.
  if (!KadelReadBytes(ar, &body, static_cast<size_t>(length))) return 1;
  *count += static_cast<DWORD>(length);
  // ById compares just three bytes, so without this test a longer identifier that begins like a
  // known one would be taken for it.
  if (idLen != 3) return 1;
  const KindRow* row = ById(id);
  // An unknown kind is not stepped over, although its length is known: the result fails the
  // record, and with it the load of the chunk.
  if (!row) {
    CString detail;
    detail.Format("%s0x%02x, 0x%02x, 0x%02x", text::kDatExpIdIs, id[0], id[1], id[2]);
    DispErrMsg(text::kLoadExpTitle, text::kDatExpUnknown, "LoadEvnt", detail, 1);
    return 1;
  }
  In in(body, wrk);
  CKadelExpEvnt* e = row->get(in, number, Placement(wrk, exp));
  if (!e) return 1;  // nowhere to put it
  // From here on an expression stands behind the events CreatedList made. On a return before this
  // line the reader's destructor takes them out of the work data again.
  in.Keep();
  // The codecs only build the expression; it joins its block here, for the kinds in the table
  // alike, so expressions in one block keep the order of the file.
  e->GetOwnerBlk()->AddTail(e);
  return 0;
}

// ---- chunk ----

void CKadelDatExp::Clear() {
  // With m_exp null, Save refuses until SetExp or Load sets it again.
  ClearEvntList();
  m_exp = nullptr;
  m_failed = false;
}

// The list holds plain pointers and the chunk owns the records, so they must be deleted here and
// not merely removed.
void CKadelDatExp::ClearEvntList() {
  while (!m_evnts.IsEmpty()) delete m_evnts.RemoveHead();
}

void CKadelDatExp::DispErrMsg(CString heading, CString content, CString member, CString detail, int level) {
  if (m_owner) m_owner->DispErrMsg(heading, content, member, detail, level);
}

// Counts the records only, without the tag and the length field in front of them. Load finds the
// end of the chunk by this number, so it must match the written bytes exactly: a body of 200 bytes
// counts 3 + 2 + 200 = 205.
DWORD CKadelDatExp::GetLen() const {
  DWORD n = 0;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    const CKadelDatExpEvnt* r = m_evnts.GetNext(p);
    // A record without an identifier is not written. Its empty body would still count for a length
    // field of one byte, and the chunk would claim more than it has.
    if (r->GetLenID()) n += r->GetLenID() + r->GetLenLen() + r->GetLen();
  }
  return n;
}

// Encodes right away and not in Save, so a later change to an expression reaches the file only
// after another SetExp.
int CKadelDatExp::SetExp(CKadelExp* exp) {
  ClearEvntList();
  m_failed = false;
  if (!exp) return 1;
  m_exp = exp;
  // The records follow the order of tracks, blocks and expressions, but the expression's own block
  // is not written in front of them: on loading, the first target found decides the block.
  for (POSITION tp = exp->GetHeadPos(); tp;) {
    CKadelExpTrk* t = exp->GetNextPtr(tp);
    for (POSITION bp = t->GetHeadPos(); bp;) {
      CKadelExpBlk* b = t->GetNextPtr(bp);
      for (POSITION ep = b->GetHeadPos(); ep;) {
        CKadelExpEvnt* e = b->GetNextPtr(ep);
        if (!e) continue;
        auto* r = new CKadelDatExpEvnt(this);
        // Goes on after a failure, so that further expressions that cannot be stored are reported
        // too and not just the first.
        if (r->SetExpEvnt(e)) m_failed = true;
        m_evnts.AddTail(r);
      }
    }
  }
  return m_failed ? 1 : 0;
}

int CKadelDatExp::Save(CArchive* ar) {
  // After a failed record not even the tag is written, so a chunk lacking that expression is not
  // passed off as complete.
  if (!ar || !m_exp || m_failed) return 1;
  std::vector<BYTE> head = {'E', 'x', 'p', 'n'};
  // The length stands before the records, so it is worked out from the encoded records before any
  // of them is written.
  Put32(head, GetLen());
  ar->Write(head.data(), static_cast<UINT>(head.size()));
  // The result is not looked at, because a record left empty on purpose returns 1 as well.
  for (POSITION p = m_evnts.GetHeadPosition(); p;) m_evnts.GetNext(p)->Save(ar);
  return 0;
}

int CKadelDatExp::Load(CArchive* ar, CKadelWrk* wrk, CKadelExp* exp) {
  if (!ar || !wrk || !exp) return 1;
  m_exp = exp;
  // One byte longer than the tag, so that it ends in a zero for strcmp and for the message.
  char tag[5] = {};
  if (!Read(ar, tag, 4)) return 1;
  if (std::strcmp(tag, "Expn") != 0) {
    DispErrMsg(text::kLoadWrkTitle, text::kDatChunkType, "Load", CString(text::kDatChunkTypeIs) + tag, 1);
    return 1;
  }
  BYTE len[4];
  if (!Read(ar, len, 4)) return 1;
  // The casts come before the shifts: as an int, a byte of 0x80 or more moved up by 24 places
  // would run into the sign bit.
  const DWORD length = (DWORD(len[0]) << 24) | (DWORD(len[1]) << 16) | (DWORD(len[2]) << 8) | len[3];
  // The conductor's and the first track's first blocks get their expression blocks.
  const Placement place(wrk, exp);
  // Happens before the first record is read, so a chunk of length 0 leaves these blocks behind as
  // well. A missing track or block is passed over.
  for (DWORD no : {0u, 1u})
    if (CKadelWrkTrk* t = wrk->GetTrk(no)) place.For(t->GetBlk(0));
  DWORD total = 0;
  // Numbers count from 0 in file order. A record that loads uses at least five bytes, three of
  // identifier, one of length and one of body, so the loop comes to an end. None may use more than
  // length - total, so `total` stops exactly at `length`.
  for (unsigned long number = 0; total < length; ++number) {
    auto* r = new CKadelDatExpEvnt(this);
    DWORD count = 0;
    // The first bad record ends the load. Expressions from the records before it have already
    // joined `exp` and stay there, so after a failure the caller holds a partly filled object.
    if (r->Load(ar, wrk, exp, number, length - total, &count)) {
      delete r;
      return 1;
    }
    // Load puts neither identifier nor body into the record, so these records have nothing to
    // write; SetExp replaces them when the expressions are to be saved.
    m_evnts.AddTail(r);
    total += count;
  }
  return 0;
}
