// Score objects: a note, a grace note or a mark inside an articulation group, with its
// notation attributes, its two packed parameter records and its performance blocks.
#pragma once

#include <memory>

#include "platform/afx/String.h"
#include "platform/win32/Global.h"
#include "plugins/score/data/RealBlk.h"

namespace zep::score {

// Common base. Its run-time class is not creatable, so lists hold only its three classes;
// reading asks for it, so that the archive takes this module's classes where several
// modules carry classes of these names.
// Tells, event by event through one block, which events repeat the value before them of their
// kind: a control-change value (mask 0x04), a pitch-bend value (0x20) or a tempo (0x80).
class CRepeatFilter {
 public:
  explicit CRepeatFilter(DWORD mask) : m_mask(mask) {}
  bool Repeats(const CEvnt& ev) {
    if (ev.m_kind == kEvControl && (m_mask & 0x04)) return Same(&m_lastControl, DWORD{ev.m_bytes[0]} * 256 + ev.m_bytes[1]);
    if (ev.m_kind == kEvPitchBend && (m_mask & 0x20)) return Same(&m_lastBend, DWORD{ev.m_bytes[0]} * 256 + ev.m_bytes[1]);
    if (ev.m_kind == kEvData && (m_mask & 0x80)) return RepeatsTempo(ev);
    return false;
  }

 private:
  static bool Same(DWORD* last, DWORD v) {
    const bool same = v == *last;
    *last = v;
    return same;
  }
  bool RepeatsTempo(const CEvnt& ev);

  DWORD m_mask;
  DWORD m_lastControl = 0x8080, m_lastBend = 0x8080, m_lastTempo = 0;
};

// Drops the block's events that repeat the value before them of a masked kind.
void ThinBlock(CRealBlk* block, DWORD mask);

class CScoreItem : public CObject {
  DECLARE_DYNAMIC(CScoreItem)
  AFX_POOLED_NOTHROW

 public:
  ~CScoreItem() override;

  // A fresh empty performance block (one there before goes, with its events); kept inside
  // the object, so it costs no allocation of its own.
  int CreateRealBlk(CRealBlk** out);
  int CreateCtrlBlk(CRealBlk** out) { return CreateBlock(&m_pCtrlBlk, out); }
  void DeleteRealBlk();
  void DeleteCtrlBlk();
  BOOL IsRealBlkEmpty() const { return !m_pRealBlk || m_pRealBlk->IsEmpty(); }
  BOOL IsCtrlBlkEmpty() const { return !m_pCtrlBlk || m_pCtrlBlk->IsEmpty(); }
  BOOL IsChanged() const { return m_changed == 1; }
  // Drops repeated control-change values (mask 0x04), pitch-bend values (0x20) and tempos
  // (0x80) from both blocks; recorded performances are left alone.
  void ThinEvents(DWORD mask);
  bool& Listed() { return m_listed; }

  // The fields lie by width, widest first, so that they leave no holes; a derived class's
  // first fields fill the room after the last.
  DWORD m_attachWord16 = 0;
  DWORD m_attachWord20 = 0;
  LONG m_timeOffset = 0;
  DWORD m_length = 0;
  DWORD m_channel = 0;
  DWORD m_recorded = 0;  // non-zero: the blocks hold the user's recording
  DWORD m_changed = 0;   // 1 changed by the current command, 2 to be deleted
  DWORD m_index = 0;
  LONG m_perfOffset = 0;
  BYTE m_display2 = 0;
  BYTE m_display1 = 0;
  BYTE m_display0 = 0;
  bool m_listed = false;  // placed in a list by reading; not stored
  CRealBlk* m_pRealBlk = nullptr;  // null, or the block made in m_realBlk
  CRealBlk* m_pCtrlBlk = nullptr;

 private:
  // Right after the fields a write of the object's events reads (the kinds, offsets and block
  // pointers): the block, its first event's node with it, then lies in the next line, which
  // comes in with the first, instead of two lines further on. The room of the block only: that
  // it is there is m_pRealBlk's to tell.
  alignas(CRealBlk) unsigned char m_realBlk[sizeof(CRealBlk)];

 public:
  CString m_params;
  CString m_technique;

 protected:
  CScoreItem() = default;
  // What every copy takes: attachment words, time, length, display bytes, channel, flag.
  void CopyBase(const CScoreItem& other);
  // The two block flags and the blocks they announce.
  void SerializeBlocks(CArchive& ar);

 private:
  static int CreateBlock(CRealBlk** slot, CRealBlk** out);
};

class CNote : public CScoreItem {
  DECLARE_SERIAL(CNote)

 public:
  static constexpr int kLineSlots = 5;

  // In line: a load makes one for every note it reads, in the steps that read it.
  CNote() = default;
  CNote(const CNote& other);
  void Serialize(CArchive& ar) override;
  // The bytes a note with empty texts and no control block takes stored (after its class tag),
  // up to the events of its performance block; a new note made from them where they lie, as
  // reading it gives up to those events, and null, with nothing made, for a note stored
  // otherwise; and the rest of such a note, its block's events.
  static constexpr UINT kPlainStoredBytes = 84;
  static CNote* FromPlainStored(const BYTE* stored);
  void ReadPlainRest(CArchive& ar);

  int SetLine(int slot, BYTE code, LONG number);
  LONG GetLineNumber(int slot) const;
  // The sounding note number: accidental, then (with `bend`) the guitar bend, folded into
  // 0..127 by whole octaves.
  BYTE GetPitch(BOOL bend) const;
  BOOL HasNotation() const;
  // Kinds 1 pitch and accidental, 2 ornament, 3 staccato, 4 accent, 5 guitar flags.
  int ApplyAttribute(DWORD kind, DWORD value1, DWORD value2);
  // Transposes a recorded performance to a new spelling.
  int RespellEvents(DWORD value1, DWORD value2);

  // Laid out to leave no holes (see CScoreItem), not in the stored order.
  BYTE m_pitch = 0;
  BYTE m_velocity = 0;
  BYTE m_accent = 0;
  BYTE m_accent2 = 0;
  BYTE m_ornament = 0;
  BYTE m_ornament2 = 0;
  BYTE m_ornamentValue = 0;
  BYTE m_staccato = 0;
  BYTE m_byte9 = 0;
  BYTE m_guitar = 0;
  BYTE m_byte11 = 0;
  BYTE m_byte12 = 0;
  WORD m_voice = 0;
  BYTE m_code6 = 0;
  BYTE m_byte14 = 0;
  DWORD m_accidental = 0;
  BYTE m_lineCodes[kLineSlots] = {};
  BYTE m_attachByte5 = 0;
  BYTE m_attachByte8 = 0;
  LONG m_lineNumbers[kLineSlots] = {-1, -1, -1, -1, -1};
  DWORD m_attachWord12 = 0;

 protected:
  void SerializeNote(CArchive& ar);
};

class CGrace : public CNote {
  DECLARE_SERIAL(CGrace)

 public:
  CGrace() = default;
  CGrace(const CGrace& other);
  void Serialize(CArchive& ar) override;

  BYTE m_graceKind = 0;
  BYTE m_grace2 = 0;
};

class CMark : public CScoreItem {
  DECLARE_SERIAL(CMark)

 public:
  static constexpr DWORD kExtraSize = 60;

  CMark() = default;
  CMark(const CMark& other);
  ~CMark() override;
  void Serialize(CArchive& ar) override;

  // Null frees the block; otherwise a fresh 60-byte copy. 0 when it cannot be made.
  int SetExtraBlock(const BYTE* block);
  // 1 and 60 bytes only when a 60-byte block is there.
  int GetExtraBlock(BYTE* out) const;

  BYTE m_kind = 0;
  BYTE m_value1 = 0;
  BYTE m_value2 = 0;
  BYTE m_markByte = 0;
  DWORD m_markWord = 0;
  CString m_text;
  HGLOBAL m_hExtra = nullptr;
  BYTE* m_pExtra = nullptr;
  DWORD m_extraSize = 0;

 private:
  void FreeExtra();
  int AllocExtra(DWORD size);
};

// A grace note is not of kind CNote: every test for a note asks for both classes.
inline bool IsNoteOrGrace(const CObject* o) {
  return o->IsKindOf(RUNTIME_CLASS(CNote)) || o->IsKindOf(RUNTIME_CLASS(CGrace));
}

// Note numbers beyond 0..127 come back by whole octaves.
int FoldPitch(int pitch);
// Edits followed into an object's events; each answers 0 when it meets an empty node.
int TransposeEvents(int delta, CRealBlk* block);
int TransposeObjectEvents(int delta, CScoreItem* object);
int ScaleEventVelocity(int base, int percent, CScoreItem* object);
int ScaleEventTimes(int base, int percent, CScoreItem* object);
int SetEventsChannel(DWORD channel, CScoreItem* object);

}  // namespace zep::score
