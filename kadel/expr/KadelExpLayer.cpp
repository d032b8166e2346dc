/*
 * Adds notes for the target notes to a second block, making that block when there is none yet.
 * Each kind's ConvToWrk walks its target list: Bow1 works on one fixed pair of blocks, while the
 * other kinds ask LayerBlk for the pair that belongs to each target. CreVoice then puts the voice
 * in place before CKadelWrkUtil writes or edits the notes. An error while writing ends the walk
 * and leaves the notes already written where they are. The functions at the end turn the settings
 * into text lists.
 */
#include "kadel/expr/KadelExpLayer.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;
using zep::kadel::text::kEditStage1;

IMPLEMENT_DYNAMIC(CKadelExpLayer, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpLayerBow1, CKadelExpLayer)
IMPLEMENT_DYNAMIC(CKadelExpLayerBow2, CKadelExpLayer)
IMPLEMENT_DYNAMIC(CKadelExpLayerNote1, CKadelExpLayer)
IMPLEMENT_DYNAMIC(CKadelExpLayerNote2, CKadelExpLayerNote1)

namespace {
// The entry is looked up by source block in the CKadelPasn that the expression's own data belongs
// to. Without own data, without that table or with a null src the result is null, so callers test
// it before use.
CKadelPasnData* EntryOf(const CKadelExpEvnt* e, CKadelWrkBlk* src) {
  CKadelPasnData* own = e->GetPasnDataPtr();
  CKadelPasn* pasn = own ? own->GetPasn() : nullptr;
  CKadelPasnData* entry = nullptr;
  if (!pasn || !src) return nullptr;
  pasn->Get(src, &entry);
  return entry;
}
}  // namespace

// ---- the family base ----

void CKadelExpLayer::CopyFrom(const CKadelExpLayer& other) {
  CKadelExpEvnt::CopyFrom(other);
  // Cleared first, so that no earlier target stays beside the copied ones.
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
}

// An index at or past the entry's block count gives null, which LayerBlk takes as the sign to make
// the block.
CKadelWrkBlk* CKadelExpLayer::GetMidWrkBlk2Ptr(CKadelWrkBlk* src, unsigned long index) const {
  CKadelPasnData* entry = EntryOf(this, src);
  if (!entry || index >= entry->GetBlkNum()) return nullptr;
  return entry->GetWrkBlkAt(static_cast<int>(index));
}

void CKadelExpLayer::SetMidWrkBlk2(CKadelWrkBlk* src, unsigned long index, CKadelWrkBlk* blk) {
  if (CKadelPasnData* entry = EntryOf(this, src)) entry->Set(index, blk);
}

// The new block is handed to SetMidWrkBlk2 under src and index, so that a later lookup with the
// same pair can find it instead of making another.
CKadelWrkBlk* CKadelExpLayer::NewMidWrkBlk2(unsigned long index, BYTE partKind, CKadelWrkBlk* src) {
  if (!src) return nullptr;
  CKadelWrkBlk* made = zep::kadel::NewBlkBeside(src, partKind);
  if (made) SetMidWrkBlk2(src, index, made);
  return made;
}

void CKadelExpLayer::WantedVoice(CKadelWrkBlk* src, int64_t time, BYTE* msb, BYTE* lsb, BYTE* program) const {
  CKadelWrkUtil::GetVoice(src, time, msb, lsb, program);
}

// Compares all three voice bytes in force at the note's time and writes nothing when they agree,
// so a run of notes with one voice does not repeat the event. The wanted bytes come through the
// virtual WantedVoice, which lets the note kinds replace the source block's voice with their own.
int CKadelExpLayer::CreVoice(CKadelWrk* wrk, int64_t time, CKadelWrkBlk* src, CKadelWrkBlk* layer) {
  if (!wrk || !src || !layer) return 1;
  BYTE want[3] = {0, 0, 0}, have[3] = {0, 0, 0};
  WantedVoice(src, time, &want[0], &want[1], &want[2]);
  CKadelWrkUtil::GetVoice(layer, time, &have[0], &have[1], &have[2]);
  if (want[0] == have[0] && want[1] == have[1] && want[2] == have[2]) return 0;
  CKadelWrkEvnt* e = nullptr;
  if (int rc = CKadelWrkUtil::CreateWrkEvnt(wrk, layer, &e)) return rc;
  e->SetStatus(0x30);
  // The event must come before the note it serves, but never before the start: a note at 480 gets
  // it at 475, a note at 3 gets it at 0.
  e->SetTime(time >= 5 ? time - 5 : 0, 1);
  e->SetPost1(want[0]);
  e->SetPost2(want[1]);
  e->SetPost3(want[2]);
  layer->Sort(e, 1);
  return layer->SetCondPos(e);
}

// Cuts the gate time into whole pieces of the given size plus one shorter piece for the remainder.
// A gate of 1000 with size 480 gives notes of 480 at offsets 0 and 480 and one of 40 at offset
// 960. A size of 0 is refused before the division, and a gate of 0 makes no note but still returns
// 0.
int CKadelExpLayer::Bow(CKadelWrk* wrk, CKadelWrkBlk* src, CKadelWrkBlk* layer, CKadelWrkEvnt* note, WORD size) {
  if (size == 0) return 1;
  const int64_t time = note->GetTime();
  const auto length = static_cast<DWORD>(note->GetGateTime());
  if (int rc = CreVoice(wrk, time, src, layer)) return rc;
  const DWORD n = length / size, rest = length % size;
  for (DWORD i = 0; i < n; ++i)
    if (int rc = CKadelWrkUtil::CreNoteTime(wrk, layer, time + static_cast<int64_t>(i) * size, note->GetPost1(),
                                            note->GetPost2(), size))
      return rc;
  if (rest == 0) return 0;
  return CKadelWrkUtil::CreNoteTime(wrk, layer, time + static_cast<int64_t>(n) * size, note->GetPost1(),
                                    note->GetPost2(), rest);
}

void CKadelExpLayer::ReportAdd(const char* where, CString value) { Report(kEditStage1, et::kAddNoteFailed, where, value); }

// Clears the three outputs first and sets them together only on success, so a caller never sees a
// partial result. A missing block is made on demand; if that fails, both the detailed and the
// general message are reported and 1 is returned.
int CKadelExpLayer::LayerBlk(CKadelWrkEvnt* target, BYTE type, BYTE layer, CKadelWrk** wrk, CKadelWrkBlk** src,
                             CKadelWrkBlk** blk) {
  *wrk = nullptr;
  *src = nullptr;
  *blk = nullptr;
  if (target && GetTgNeed() > 1) {
    CKadelWrkBlk* source = target->GetOwner();
    CKadelWrkBlk* found = nullptr;
    if (!(type & 1)) {
      // Index 0 is left out, so layer 0 is stored at index 1 and its block name ends in "-L1".
      const unsigned long index = layer + 1UL;
      found = GetMidWrkBlk2Ptr(source, index);
      if (source && !found) {
        found = NewMidWrkBlk2(index, 0, source);
        if (found) found->SetBlkName(source->GetBlkName() + "-L" + et::Num(static_cast<long>(index)));
      }
    } else {
      found = GetMidCommonWrkBlkPtr(layer);
      if (source) {
        if (found) {
          // The common block was made for an earlier source, so this source is entered for it as
          // well.
          EntryMidCommonWrkBlk(layer, source);
        } else {
          found = NewMidCommonWrkBlk(layer, 0, source);
          // Common blocks carry the layer number itself, without the shift used for private ones:
          // layer 0 is named "L0".
          if (found) found->SetBlkName("L" + et::Num(layer));
        }
      }
    }
    if (source && found && source->GetWrk()) {
      *wrk = source->GetWrk();
      *src = source;
      *blk = found;
      return 0;
    }
    Report(kEditStage1, et::kNoNewPart, "GetLayerWrkBlk",
           CString(et::kLayerTypeIs) + et::Num(type & 1) + "  " + et::kLayerNoIs + et::Num(layer));
  }
  ReportAdd("GetLayerWrkBlk");
  return 1;
}

// ---- bows ----

void CKadelExpLayerBow1::CopyFrom(const CKadelExpLayerBow1& other) {
  CKadelExpLayer::CopyFrom(other);
  m_type = other.m_type;
  m_devSize = other.m_devSize;
}

// Targets that are not notes are passed over. The result starts at 1, so a list without a single
// note counts as a failure.
int CKadelExpLayerBow1::CreLayerBow1(CKadelWrk* wrk, CKadelWrkBlk* src, CKadelWrkBlk* layer) {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!wrk || !layer || !list || list->IsEmpty()) return 1;
  int result = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!IsNote(e)) continue;
    result = Bow(wrk, src, layer, e, m_devSize);
    if (result) return result;
  }
  return result;
}

int CKadelExpLayerBow1::ConvToWrk() {
  if (m_devSize == 0) {
    ReportAdd("ConvToWrk", "DevSize = 0");
    return 1;
  }
  int result = 1;
  CKadelWrkBlk* layer = nullptr;
  if (GetWrkEvntListPtr() && GetTgNeed() > 1) {
    CKadelWrkBlk* src = GetMidWrkBlkPtr(0);
    layer = GetMidWrkBlkPtr(1);
    // Index 0 is the source and index 1 its layer; the layer is made only when the source exists
    // to place it beside.
    if (src && !layer) layer = NewMidWrkBlk(1, 0, src);
    if (layer) {
      CKadelWrk* wrk = layer->GetWrk();
      if (wrk) {
        result = CreLayerBow1(wrk, src, layer);
        if (result == 0) return 0;
      }
    }
  }
  // This detail is added only when no layer block could be had; failures while writing notes give
  // just the general message.
  if (!layer) Report(kEditStage1, et::kNoNewPart, "ConvToWrk", CString(et::kPartAssignIs) + "1");
  ReportAdd("ConvToWrk");
  return result;
}

void CKadelExpLayerBow2::CopyFrom(const CKadelExpLayerBow2& other) {
  CKadelExpLayer::CopyFrom(other);
  m_type = other.m_type;
  m_layer = other.m_layer;
  m_devSize = other.m_devSize;
}

// Each target may lie in a different block, so the pair is fetched anew per target. A skipped
// target leaves the result alone: after one note succeeded, later skips still return 0.
int CKadelExpLayerBow2::CreLayerBow2() {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!list || list->IsEmpty()) return 1;
  int result = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    CKadelWrk* wrk = nullptr;
    CKadelWrkBlk *src = nullptr, *layer = nullptr;
    // The block lookup runs before the note test, so a target that is not a note can still cause
    // its layer block to be made.
    if (GetLayerWrkBlk(e, &wrk, &src, &layer) || !IsNote(e)) continue;
    result = Bow(wrk, src, layer, e, m_devSize);
    if (result) return result;
  }
  return result;
}

int CKadelExpLayerBow2::ConvToWrk() {
  if (m_devSize == 0) {
    ReportAdd("ConvToWrk", "DevSize = 0");
    return 1;
  }
  if (!GetWrkEvntListPtr()) return 1;
  const int rc = CreLayerBow2();
  if (rc) ReportAdd("ConvToWrk");
  return rc;
}

// ---- added notes ----

void CKadelExpLayerNote1::CopyFrom(const CKadelExpLayerNote1& other) {
  CKadelExpLayer::CopyFrom(other);
  m_type = other.m_type;
  m_layer = other.m_layer;
  m_time = other.m_time;
  m_dur = other.m_dur;
  m_key = other.m_key;
  m_velo = other.m_velo;
  m_msb = other.m_msb;
  m_lsb = other.m_lsb;
  m_program = other.m_program;
}

// Ignores the source block and the time: the layer is to play the voice set on the expression.
void CKadelExpLayerNote1::WantedVoice(CKadelWrkBlk*, int64_t, BYTE* msb, BYTE* lsb, BYTE* program) const {
  *msb = m_msb;
  *lsb = m_lsb;
  *program = m_program;
}

int CKadelExpLayerNote1::CreLayerNote1() {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!list || list->IsEmpty()) return 1;
  int result = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    // Reset for every target, so the value returned is that of the last target visited, unlike
    // CreLayerBow2, which keeps an earlier 0.
    result = 1;
    CKadelWrk* wrk = nullptr;
    CKadelWrkBlk *src = nullptr, *layer = nullptr;
    if (!e || GetLayerWrkBlk(e, &wrk, &src, &layer) || !IsNote(e)) continue;
    // The offset is signed and may point before the start: a target at 100 with offset -240 gives
    // -140, which becomes 0.
    int64_t time = e->GetTime() + m_time;
    if (time < 0) time = 0;
    result = CreVoice(wrk, time, src, layer);
    if (result == 0) result = CKadelWrkUtil::CreNoteTime(wrk, layer, time, m_key, m_velo, m_dur);
    if (result) return result;
  }
  return result;
}

int CKadelExpLayerNote1::ConvToWrk() {
  if (!GetWrkEvntListPtr()) return 1;
  const int rc = CreLayerNote1();
  if (rc) ReportAdd("ConvToWrk");
  return rc;
}

void CKadelExpLayerNote2::CopyFrom(const CKadelExpLayerNote2& other) {
  CKadelExpLayerNote1::CopyFrom(other);
  ClearEvntList2();
  CopyEvntList2(other.GetWrkEvntList2Ptr());
}

// Walks both lists in step, the first event of one with the first of the other, and stops at the
// end of the shorter. A skipped target also uses up its partner, which keeps the later pairs
// aligned.
int CKadelExpLayerNote2::CreLayerNote2() {
  CKadelEvntList* list = GetWrkEvntListPtr();
  CKadelEvntList* second = GetWrkEvntList2Ptr();
  if (!list || !second || list->IsEmpty()) return 1;
  int result = 1;
  POSITION q = second->GetHeadPosition();
  for (POSITION p = list->GetHeadPosition(); p && q;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    CKadelWrkEvnt* made = second->GetNext(q);
    result = 1;
    CKadelWrk* wrk = nullptr;
    CKadelWrkBlk *src = nullptr, *layer = nullptr;
    if (!e || !made || GetLayerWrkBlk(e, &wrk, &src, &layer) || !IsNote(e)) continue;
    // The sum is formed in unsigned 32-bit arithmetic, where wrapping is defined, and then read as
    // signed: 1000 plus -240 gives 760.
    int64_t time = static_cast<int32_t>(static_cast<uint32_t>(e->GetTime()) + static_cast<uint32_t>(GetTime()));
    if (time < 0) time = 0;
    result = CreVoice(wrk, time, src, layer);
    // The event from the second list is rewritten as the layered note, so no new note is created
    // here.
    if (result == 0)
      result = CKadelWrkUtil::EditNoteTime(wrk, layer, made, time, GetKey(), GetVelo(), GetDur());
    if (result) return result;
  }
  return result;
}

int CKadelExpLayerNote2::ConvToWrk() {
  if (!GetWrkEvntListPtr()) return 1;
  const int rc = CreLayerNote2();
  if (rc) ReportAdd("ConvToWrk");
  return rc;
}

// ---- parameter texts ----

int CKadelExpUtil::GetExpLayerBow1Param(CKadelExpLayerBow1* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Num(e->GetDevSize()));
  return 0;
}

int CKadelExpUtil::GetExpLayerBow2Param(CKadelExpLayerBow2* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Num(e->GetLayer()));
  params.AddTail(et::Num(e->GetDevSize()));
  return 0;
}

int CKadelExpUtil::GetExpLayerNote1Param(CKadelExpLayerNote1* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  // The order of the values is the order of the texts. The duration is cast because braces refuse
  // a narrowing conversion, so values from 2147483648 up are written as negative numbers.
  for (long v : {long{e->GetType()}, long{e->GetLayer()}, long{e->GetTime()},
                 long{static_cast<int32_t>(e->GetDur())}, long{e->GetKey()}, long{e->GetVelo()}, long{e->GetBSelMSB()},
                 long{e->GetBSelLSB()}, long{e->GetProNo()}})
    params.AddTail(et::Num(v));
  return 0;
}

// A null expression is caught by the Note1 function, which returns 1 before the second list is
// touched.
int CKadelExpUtil::GetExpLayerNote2Param(CKadelExpLayerNote2* e, CStringList& params) {
  if (int rc = GetExpLayerNote1Param(e, params)) return rc;
  return e->SecondParam(params);
}
