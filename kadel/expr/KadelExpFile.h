// Library-file curves: controller or pitch-bend data drawn once in a standard MIDI file of the
// library folder, pasted at measure positions (ContCc, ContPb) or around each target note
// (Cc2, Cc3, Pb2 to PbEg2) with the toolkit's scaling, or the whole file inserted at a
// position (Free). The file is read through the library cache; a missing file changes nothing.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"
#include "kadel/shell/KadelPos.h"

// Holds what the whole family needs: the target notes and the library file name. The path is
// worked out from the name on each use, so a changed name takes effect at the next Exists or Load.
class CKadelExpFile : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpFile)
  KADEL_EXP_TARGETS

 public:
  // A null file name is stored as an empty string, so later code never meets a null name.
  CKadelExpFile(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets), m_name(fileName ? fileName : "") {}
  // The result is 1 in every case, also with a null `out`, so callers must look at the stored
  // pointer and not at the return value.
  virtual int GetWrkEvntList(CKadelEvntList** out) const {
    if (out) *out = m_targets.Get();
    return 1;
  }
  virtual int GetFileName(CString* out) const {
    if (out) *out = m_name;
    return 1;
  }
  virtual CString GetFileName() const { return m_name; }
  // Stores the name only; whether the file exists is tested when the event converts.
  virtual void SetFileName(CString name) { m_name = name; }
  // The name in the library folder, or the name itself when it starts with a drive.
  virtual CString GetPathName() const;
  // Not virtual: each class hides the one above it and calls it first. A call through a base
  // reference copies the base fields only, so copy through the exact type.
  void CopyFrom(const CKadelExpFile& other);
  // "events" and the quoted file name.
  int FileParam(CStringList& params, bool events = true) const;

 protected:
  // The file's events through the library cache into `events` (0 done); the reader lives as
  // long as `reader`.
  int Load(class CKadelFileIO& reader, CKadelEvntList** events) const;
  // 1 when the library file exists.
  bool Exists() const;

 private:
  // The name as it was given, not the resolved path; this is also what the parameter text prints
  // in quotes.
  CString m_name;
};

// Adds the type bits and the place on the time line. The place has two forms, told apart by the
// event type: 1 uses start and end measure, 2 uses start measure and width.
class CKadelExpFileSmf : public CKadelExpFile {
  DECLARE_DYNAMIC(CKadelExpFileSmf)

 public:
  // A null `start` or `end` leaves that measure at its default value.
  CKadelExpFileSmf(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                   BYTE type, const CKadelMeas* start, const CKadelMeas* end);
  CKadelExpFileSmf(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                   BYTE type, const CKadelMeas* start, DWORD width);
  // The bits are read here and in the derived kinds: 0x01 changes how Range finds its times, 0x02
  // turns the lead paste around notes off, and 0x04 governs the restore, with a meaning that
  // depends on the kind.
  virtual BYTE GetType() const { return m_type; }
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_start.Get(m, b, t); }
  // Counts only for event type 1; an event of type 2 stores an end measure but Range does not read
  // it.
  virtual void GetEndMeas(DWORD* m, DWORD* b, DWORD* t) const { m_end.Get(m, b, t); }
  virtual DWORD GetTimeW() const { return m_width; }
  virtual void SetType(BYTE v) { m_type = v; }
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_start.Set(m, b, t); }
  // Does not change the event type, so a width event stays a width event. Switching the form also
  // takes SetEvntType(1).
  virtual void SetEndMeas(DWORD m, DWORD b, DWORD t) { m_end.Set(m, b, t); }
  // Takes effect only while the event type is 2.
  virtual void SetTimeW(DWORD w) { m_width = w; }
  void CopyFrom(const CKadelExpFileSmf& other);
  const CKadelMeas& Start() const { return m_start; }
  const CKadelMeas& End() const { return m_end; }
  // The paste range of the positioned kinds; `nearMode` finds the note for form 2 with bit 0x01.
  int Range(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE nearMode, int64_t* from, int64_t* to) const;
  // type; start; end or width.
  void PlaceParam(CStringList& params) const;

 private:
  // Also passed on to the paste functions, so a bit can matter there as well as in the tests made
  // by these classes.
  BYTE m_type;
  CKadelMeas m_start, m_end;
  // Added to the start time in form 2, and 0 for events built with an end measure.
  DWORD m_width = 0;
};

// Adds no behaviour. It gives the curve kinds a runtime class of their own, which keeps them apart
// from the whole-file kind.
class CKadelExpFileSmfCont : public CKadelExpFileSmf {
  DECLARE_DYNAMIC(CKadelExpFileSmfCont)

 public:
  using CKadelExpFileSmf::CKadelExpFileSmf;
};

// A controller curve at a measure position. It writes no restore event itself, unlike the pitch
// kind below.
class CKadelExpFileSmfContCc : public CKadelExpFileSmfCont {
  DECLARE_DYNAMIC(CKadelExpFileSmfContCc)

 public:
  CKadelExpFileSmfContCc(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                         BYTE type, const CKadelMeas* start, const CKadelMeas* end, BYTE cc, WORD mag)
      : CKadelExpFileSmfCont(owner, evntNo, targets, fileName, type, start, end), m_cc(cc), m_mag(mag) {}
  CKadelExpFileSmfContCc(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                         BYTE type, const CKadelMeas* start, DWORD width, BYTE cc, WORD mag)
      : CKadelExpFileSmfCont(owner, evntNo, targets, fileName, type, start, width), m_cc(cc), m_mag(mag) {}
  virtual BYTE GetContNo() const { return m_cc; }
  virtual WORD GetMag() const { return m_mag; }
  virtual void SetContNo(BYTE v) { m_cc = v; }
  virtual void SetMag(WORD v) { m_mag = v; }
  // Returns 0 when the curve was pasted. A missing owner, block or file gives 1, and other
  // failures pass on the code of the step that failed.
  virtual int CreWrkSmfContCc();
  void CopyFrom(const CKadelExpFileSmfContCc& other);
  int ConvToWrk() override;

 private:
  // The controller number given to the paste; Range does not depend on it.
  BYTE m_cc;
  WORD m_mag;
};

// A bend curve at a measure position, followed by a return to the earlier bend level unless bit
// 0x04 is set.
class CKadelExpFileSmfContPb : public CKadelExpFileSmfCont {
  DECLARE_DYNAMIC(CKadelExpFileSmfContPb)

 public:
  CKadelExpFileSmfContPb(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                         BYTE type, const CKadelMeas* start, const CKadelMeas* end, WORD mag)
      : CKadelExpFileSmfCont(owner, evntNo, targets, fileName, type, start, end), m_mag(mag) {}
  CKadelExpFileSmfContPb(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                         BYTE type, const CKadelMeas* start, DWORD width, WORD mag)
      : CKadelExpFileSmfCont(owner, evntNo, targets, fileName, type, start, width), m_mag(mag) {}
  virtual WORD GetMag() const { return m_mag; }
  virtual void SetMag(WORD v) { m_mag = v; }
  // A non-zero result does not prove that the block is unchanged, because the restore comes after
  // the paste and can fail on its own.
  virtual int CreWrkSmfContPb();
  void CopyFrom(const CKadelExpFileSmfContPb& other);
  int ConvToWrk() override;

 private:
  WORD m_mag;
};

// The note-relative kinds: each target note's data pasted from its start plus `start` to its
// start plus `end`.
class CKadelExpFileSmfContNote : public CKadelExpFileSmfCont {
  DECLARE_DYNAMIC(CKadelExpFileSmfContNote)

 public:
  // The typed null pointers select the base constructor with two measures, so these events carry
  // event type 1. Their place is held in the two offsets, and the base measures keep their
  // defaults.
  CKadelExpFileSmfContNote(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                           BYTE type, LONG start, LONG end)
      : CKadelExpFileSmfCont(owner, evntNo, targets, fileName, type, static_cast<const CKadelMeas*>(nullptr),
                             static_cast<const CKadelMeas*>(nullptr)),
        m_start(start), m_end(end) {}
  // An offset from each note's start, which may be negative. It is unrelated to Start(), which
  // returns the unused base measure.
  virtual LONG GetStart() const { return m_start; }
  virtual LONG GetEnd() const { return m_end; }
  virtual void SetStart(LONG v) { m_start = v; }
  // Must leave the end above the start, since an empty range makes the conversion fail.
  virtual void SetEnd(LONG v) { m_end = v; }
  // One note's paste in its block; `lead` puts the data's first value at the note's start.
  virtual int CreWrkNote(CKadelWrkBlk* blk, int64_t from, int64_t to, int64_t noteTime, BYTE lead) = 0;
  // Every target's paste; the first failure stops the walk.
  virtual int CreWrkNotes(BYTE lead);
  void CopyFrom(const CKadelExpFileSmfContNote& other);
  int ConvToWrk() override;
  // events; file; type; start; end.
  int NoteParam(CStringList& params) const;

 protected:
  // The member text of the kind's paste operation.
  virtual const char* Where() const = 0;
  // The block's work data when the block, the file and (for the pitch kinds) the event list are
  // there; null otherwise.
  CKadelWrk* Ready(CKadelWrkBlk* blk) const;

 private:
  // Shares its name with a private CKadelMeas of CKadelExpFileSmf. Code in this class sees this
  // offset; Range and PlaceParam see the measure.
  LONG m_start;
  LONG m_end;
};

// A controller curve around each target note. Its CreWrkNote also serves Cc3, which changes the
// result only through Thin.
class CKadelExpFileSmfContCc2 : public CKadelExpFileSmfContNote {
  DECLARE_DYNAMIC(CKadelExpFileSmfContCc2)

 public:
  CKadelExpFileSmfContCc2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                          BYTE type, LONG start, LONG end, BYTE cc, WORD mag)
      : CKadelExpFileSmfContNote(owner, evntNo, targets, fileName, type, start, end), m_cc(cc), m_mag(mag) {}
  virtual BYTE GetContNo() const { return m_cc; }
  virtual WORD GetMag() const { return m_mag; }
  virtual void SetContNo(BYTE v) { m_cc = v; }
  virtual void SetMag(WORD v) { m_mag = v; }
  int CreWrkNote(CKadelWrkBlk* blk, int64_t from, int64_t to, int64_t noteTime, BYTE lead) override;
  void CopyFrom(const CKadelExpFileSmfContCc2& other);

 protected:
  // Each kind overrides this, because the inherited ConvToWrk puts the text into its failure
  // report. A kind without its own override would be reported under its base's name.
  const char* Where() const override { return "ConvToWrk -> CreWrkSmfContCc2"; }
  // The resolution thinning between the paste and the restore (Cc3).
  virtual int Thin(CKadelWrk*, CKadelWrkBlk*, int64_t, int64_t) { return 0; }

 private:
  // Used for three things that must agree: the value read before the paste, the paste itself and
  // the restored event.
  BYTE m_cc;
  WORD m_mag;
};

// Cc2 with thinning: paste and restore are inherited, and only the step between them is filled in.
class CKadelExpFileSmfContCc3 : public CKadelExpFileSmfContCc2 {
  DECLARE_DYNAMIC(CKadelExpFileSmfContCc3)

 public:
  CKadelExpFileSmfContCc3(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                          BYTE type, LONG start, LONG end, BYTE cc, WORD mag, WORD reso)
      : CKadelExpFileSmfContCc2(owner, evntNo, targets, fileName, type, start, end, cc, mag), m_reso(reso) {}
  virtual WORD GetReso() const { return m_reso; }
  virtual void SetReso(WORD v) { m_reso = v; }
  void CopyFrom(const CKadelExpFileSmfContCc3& other);

 protected:
  const char* Where() const override { return "ConvToWrk -> CreWrkSmfContCc3"; }
  // A non-zero result ends the note's work before the restore, so the earlier controller value is
  // then not written back.
  int Thin(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t from, int64_t to) override;

 private:
  // Passed unchanged to the thinning call; it plays no part in the paste.
  WORD m_reso;
};

// The pitch kinds around notes: Pb2 (no thinning, a restore at the searched time in any case)
// and Pb3 to PbEg2 (thinned, restored only at a found note).
class CKadelExpFileSmfContPb2 : public CKadelExpFileSmfContNote {
  DECLARE_DYNAMIC(CKadelExpFileSmfContPb2)

 public:
  CKadelExpFileSmfContPb2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                          BYTE type, LONG start, LONG end, WORD mag)
      : CKadelExpFileSmfContNote(owner, evntNo, targets, fileName, type, start, end), m_mag(mag) {}
  virtual WORD GetMag() const { return m_mag; }
  virtual void SetMag(WORD v) { m_mag = v; }
  // Overridden again in Pb3, so a change made here does not reach the thinned kinds.
  int CreWrkNote(CKadelWrkBlk* blk, int64_t from, int64_t to, int64_t noteTime, BYTE lead) override;
  void CopyFrom(const CKadelExpFileSmfContPb2& other);

 protected:
  const char* Where() const override { return "ConvToWrk -> CreWrkSmfContPb2"; }
  // The paste itself with the translated paste mode; with `lead` from `origin`.
  virtual int Paste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t from, int64_t to,
                    CKadelEvntList* events, BYTE mode, BYTE lead);

 private:
  // Private, so the derived kinds fetch it with GetMag() when they build their own paste call.
  WORD m_mag;
};

// Adds thinning and a search that may find no note. Pb4, PbEg and PbEg2 inherit this CreWrkNote
// and supply only their own Paste.
class CKadelExpFileSmfContPb3 : public CKadelExpFileSmfContPb2 {
  DECLARE_DYNAMIC(CKadelExpFileSmfContPb3)

 public:
  CKadelExpFileSmfContPb3(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                          BYTE type, LONG start, LONG end, WORD mag, WORD reso)
      : CKadelExpFileSmfContPb2(owner, evntNo, targets, fileName, type, start, end, mag), m_reso(reso) {}
  virtual WORD GetReso() const { return m_reso; }
  virtual void SetReso(WORD v) { m_reso = v; }
  // `lead` is handed through to Paste, which picks the variant that also takes the note's start
  // time.
  int CreWrkNote(CKadelWrkBlk* blk, int64_t from, int64_t to, int64_t noteTime, BYTE lead) override;
  void CopyFrom(const CKadelExpFileSmfContPb3& other);

 protected:
  const char* Where() const override { return "ConvToWrk -> CreWrkSmfContPb3"; }

 private:
  // One resolution for the whole pitch branch; the derived constructors pass it up to here as
  // their last argument.
  WORD m_reso;
};

// Pb3 with a time scaling beside the bend scaling. The restore time and the thinning range are not
// scaled by it.
class CKadelExpFileSmfContPb4 : public CKadelExpFileSmfContPb3 {
  DECLARE_DYNAMIC(CKadelExpFileSmfContPb4)

 public:
  CKadelExpFileSmfContPb4(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                          BYTE type, LONG start, LONG end, WORD mag, WORD timeMag, WORD reso)
      : CKadelExpFileSmfContPb3(owner, evntNo, targets, fileName, type, start, end, mag, reso), m_timeMag(timeMag) {}
  virtual WORD GetTimeMag() const { return m_timeMag; }
  virtual void SetTimeMag(WORD v) { m_timeMag = v; }
  void CopyFrom(const CKadelExpFileSmfContPb4& other);

 protected:
  const char* Where() const override { return "ConvToWrk -> CreWrkSmfContPb4"; }
  // Replaces the Pb2 version entirely instead of calling it, so the bend scaling has to be passed
  // on here too.
  int Paste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t from, int64_t to, CKadelEvntList* events,
            BYTE mode, BYTE lead) override;

 private:
  WORD m_timeMag;
};

// Pb4 with attack and release times for the paste. Loading, thinning and restoring are inherited
// unchanged.
class CKadelExpFileSmfContPbEg : public CKadelExpFileSmfContPb4 {
  DECLARE_DYNAMIC(CKadelExpFileSmfContPbEg)

 public:
  // `timeMag` follows the two times here but stands next to `mag` in Pb4. Numeric arguments
  // convert silently, so check the order when changing a call.
  CKadelExpFileSmfContPbEg(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                           BYTE type, LONG start, LONG end, WORD mag, DWORD atkTime, DWORD rlsTime, WORD timeMag,
                           WORD reso)
      : CKadelExpFileSmfContPb4(owner, evntNo, targets, fileName, type, start, end, mag, timeMag, reso),
        m_atk(atkTime), m_rls(rlsTime) {}
  virtual DWORD GetAtkTime() const { return m_atk; }
  virtual DWORD GetRlsTime() const { return m_rls; }
  virtual void SetAtkTime(DWORD v) { m_atk = v; }
  virtual void SetRlsTime(DWORD v) { m_rls = v; }
  void CopyFrom(const CKadelExpFileSmfContPbEg& other);

 protected:
  const char* Where() const override { return "ConvToWrk -> CreWrkSmfContPbEg"; }
  int Paste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t from, int64_t to, CKadelEvntList* events,
            BYTE mode, BYTE lead) override;

 private:
  // Unsigned like the parameter text, which prints both times with NumU.
  DWORD m_atk;
  DWORD m_rls;
};

// PbEg with a random scaling as a further argument to the paste; the end of the derivation chain,
// with nothing else changed.
class CKadelExpFileSmfContPbEg2 : public CKadelExpFileSmfContPbEg {
  DECLARE_DYNAMIC(CKadelExpFileSmfContPbEg2)

 public:
  CKadelExpFileSmfContPbEg2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                            BYTE type, LONG start, LONG end, WORD mag, DWORD atkTime, DWORD rlsTime, WORD timeMag,
                            WORD randMag, WORD reso)
      : CKadelExpFileSmfContPbEg(owner, evntNo, targets, fileName, type, start, end, mag, atkTime, rlsTime, timeMag,
                                 reso),
        m_randMag(randMag) {}
  virtual WORD GetRandMag() const { return m_randMag; }
  virtual void SetRandMag(WORD v) { m_randMag = v; }
  void CopyFrom(const CKadelExpFileSmfContPbEg2& other);

 protected:
  const char* Where() const override { return "ConvToWrk -> CreWrkSmfContPbEg2"; }
  int Paste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t from, int64_t to, CKadelEvntList* events,
            BYTE mode, BYTE lead) override;

 private:
  // Stands after the time scaling in the constructor and the parameter text, but before it in the
  // paste call.
  WORD m_randMag;
};

// Inserts all events of a library file at one measure position. It derives from CKadelExpFile
// directly, so it has no type bits, range or restore.
class CKadelExpFileSmfFree : public CKadelExpFile {
  DECLARE_DYNAMIC(CKadelExpFileSmfFree)

 public:
  CKadelExpFileSmfFree(CKadelExpBlk* owner, unsigned long evntNo, const char* fileName, const CKadelMeas* pos)
      : CKadelExpFile(owner, evntNo, nullptr, fileName) {
    // A null position leaves the default measure, which the conversion then uses like a given one.
    if (pos) m_pos = *pos;
  }
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_pos.Get(m, b, t); }
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_pos.Set(m, b, t); }
  // Fails with 1 when the owner block, the middle work block or the file is missing; nothing is
  // stored before the file is loaded and the position resolved.
  virtual int CreWrkSmfFree();
  void CopyFrom(const CKadelExpFileSmfFree& other);
  int ConvToWrk() override;
  const CKadelMeas& Pos() const { return m_pos; }

 private:
  // Kept as a measure and converted at each run, so the insert time follows the work data's own
  // measure layout.
  CKadelMeas m_pos;
};
