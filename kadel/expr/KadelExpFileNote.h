// Library-file note ornaments: arpeggios, glissandos, mordents, trills, tremolos and turns whose
// figure comes from a library file and is fitted to each target note by the toolkit. The first
// pass inserts the ornament's notes, the second pass (ConvToWrk2) deletes the target notes they
// stand for, and only when the first pass succeeded; a target already gone is left alone. Two
// kinds (Tril2, Turn) are carried for text and copying but convert to "not supported".
#pragma once

#include "kadel/expr/KadelExpFile.h"

class CKadelFileIO;

class CKadelExpFileSmfNote : public CKadelExpFile {
  DECLARE_DYNAMIC(CKadelExpFileSmfNote)

 public:
  CKadelExpFileSmfNote(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                       DWORD time, char temp, char upShift, char downShift)
      : CKadelExpFile(owner, evntNo, targets, fileName), m_time(time), m_temp(temp), m_up(upShift), m_down(downShift) {}
  virtual DWORD GetTime() const { return m_time; }
  virtual char GetTemp() const { return m_temp; }
  virtual char GetUpShift() const { return m_up; }
  virtual char GetDownShift() const { return m_down; }
  virtual void SetTime(DWORD v) { m_time = v; }
  virtual void SetTemp(char v) { m_temp = v; }
  virtual void SetUpShift(char v) { m_up = v; }
  virtual void SetDownShift(char v) { m_down = v; }
  void CopyFrom(const CKadelExpFileSmfNote& other);
  int ConvToWrk() override;
  int ConvToWrk2() override;
  // temp; up shift; down shift.
  void ShiftParam(CStringList& params) const;

 protected:
  // The first pass of the kind; 1 for the kinds that have none.
  virtual int First() { return 1; }
  // The member text of the first pass.
  virtual const char* Member() const = 0;
  // The targets the second pass deletes: all, or all but the last.
  virtual bool KeepsLast() const { return false; }
  // The library file loaded through `reader`; a missing file is reported.
  int Figure(CKadelFileIO& reader, CKadelEvntList** figure);
  // A target that is a note in a block with work data (or any event with `anyEvent`).
  static bool Usable(CKadelWrkEvnt* e, bool anyEvent = false);
  // Runs `insert` for every usable target note; 0 when all succeeded, the last failure else,
  // 1 when none was usable.
  template <class F>
  int EachNote(F insert);
  // Reports a failed insertion.
  void Failed(const char* detail, const char* member);
  // Deletes the events of a list the middle work data still holds, stopping at a failure.
  int DeleteHeld(CKadelEvntList* list, bool keepLast);

 private:
  DWORD m_time;
  char m_temp;
  char m_up;
  char m_down;
};

#define KADEL_EXP_FILE_NOTE_PLAIN(Name, Suffix, Extra)                                                        \
  class Name : public CKadelExpFileSmfNote {                                                              \
    DECLARE_DYNAMIC(Name)                                                                                 \
                                                                                                          \
   public:                                                                                                \
    Name(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName, DWORD time) \
        : CKadelExpFileSmfNote(owner, evntNo, targets, fileName, time, 0, 0, 0) {}                       \
    void CopyFrom(const Name& other) { CKadelExpFileSmfNote::CopyFrom(other); }                           \
    virtual int CreWrkSmfNote##Suffix();                                                                  \
                                                                                                          \
   protected:                                                                                             \
    int First() override { return CreWrkSmfNote##Suffix(); }                                              \
    const char* Member() const override { return "ConvToWrk -> CreWrkSmfNote" #Suffix; }                 \
    Extra                                                                                                 \
  };

KADEL_EXP_FILE_NOTE_PLAIN(CKadelExpFileSmfNoteArpg, Arpg, )
// The glissando's goal note stays.
KADEL_EXP_FILE_NOTE_PLAIN(CKadelExpFileSmfNoteGlis1, Glis1, bool KeepsLast() const override { return true; })
#undef KADEL_EXP_FILE_NOTE_PLAIN

#define KADEL_EXP_FILE_NOTE_SHIFTED(Name, Suffix)                                                          \
  class Name : public CKadelExpFileSmfNote {                                                              \
    DECLARE_DYNAMIC(Name)                                                                                 \
                                                                                                          \
   public:                                                                                                \
    using CKadelExpFileSmfNote::CKadelExpFileSmfNote;                                                     \
    void CopyFrom(const Name& other) { CKadelExpFileSmfNote::CopyFrom(other); }                           \
    virtual int CreWrkSmfNote##Suffix();                                                                  \
                                                                                                          \
   protected:                                                                                             \
    int First() override { return CreWrkSmfNote##Suffix(); }                                              \
    const char* Member() const override { return "ConvToWrk -> CreWrkSmfNote" #Suffix; }                 \
  };

KADEL_EXP_FILE_NOTE_SHIFTED(CKadelExpFileSmfNoteMord2, Mord2)
KADEL_EXP_FILE_NOTE_SHIFTED(CKadelExpFileSmfNoteTurn2, Turn2)
#undef KADEL_EXP_FILE_NOTE_SHIFTED

class CKadelExpFileSmfNoteTurn : public CKadelExpFileSmfNote {
  DECLARE_DYNAMIC(CKadelExpFileSmfNoteTurn)

 public:
  CKadelExpFileSmfNoteTurn(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                           DWORD time, BYTE type, char temp, char upShift, char downShift)
      : CKadelExpFileSmfNote(owner, evntNo, targets, fileName, time, temp, upShift, downShift), m_type(type) {}
  virtual BYTE GetType() const { return m_type; }
  virtual void SetType(BYTE v) { m_type = v; }
  void CopyFrom(const CKadelExpFileSmfNoteTurn& other);
  int ConvToWrk() override;
  int ConvToWrk2() override { return 0; }

 protected:
  const char* Member() const override { return "ConvToWrk -> CreWrkSmfNoteTurn"; }

 private:
  BYTE m_type;
};

// The trills with a lead-in, a body and an ending from three library files.
class CKadelExpFileSmfNoteTril : public CKadelExpFileSmfNote {
  DECLARE_DYNAMIC(CKadelExpFileSmfNoteTril)

 public:
  CKadelExpFileSmfNoteTril(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* frontFile,
                           const char* fileName, const char* backFile, DWORD time, DWORD frontTime, DWORD backTime,
                           char temp, char upShift, char downShift)
      : CKadelExpFileSmfNote(owner, evntNo, targets, fileName, time, temp, upShift, downShift),
        m_front(frontFile ? frontFile : ""), m_back(backFile ? backFile : ""), m_frontTime(frontTime),
        m_backTime(backTime) {}
  virtual DWORD GetFrontTime() const { return m_frontTime; }
  virtual DWORD GetBackTime() const { return m_backTime; }
  virtual CString GetFrontFileName() const { return m_front; }
  virtual CString GetBackFileName() const { return m_back; }
  virtual void SetFrontTime(DWORD v) { m_frontTime = v; }
  virtual void SetBackTime(DWORD v) { m_backTime = v; }
  virtual void SetFrontFileName(CString v) { m_front = v; }
  virtual void SetBackFileName(CString v) { m_back = v; }
  virtual CString GetFrontPathName() const;
  virtual CString GetBackPathName() const;
  void CopyFrom(const CKadelExpFileSmfNoteTril& other);
  // events; front file; file; back file; time; front time; back time.
  int TrilParam(CStringList& params) const;

 private:
  CString m_front, m_back;
  DWORD m_frontTime, m_backTime;
};

class CKadelExpFileSmfNoteTril2 : public CKadelExpFileSmfNoteTril {
  DECLARE_DYNAMIC(CKadelExpFileSmfNoteTril2)

 public:
  CKadelExpFileSmfNoteTril2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* frontFile,
                            const char* fileName, const char* backFile, DWORD time, DWORD frontTime, DWORD backTime,
                            BYTE frontType, BYTE type, BYTE backType, char temp, char upShift, char downShift)
      : CKadelExpFileSmfNoteTril(owner, evntNo, targets, frontFile, fileName, backFile, time, frontTime, backTime, temp,
                                 upShift, downShift),
        m_frontType(frontType), m_type(type), m_backType(backType) {}
  virtual BYTE GetFrontType() const { return m_frontType; }
  virtual BYTE GetType() const { return m_type; }
  virtual BYTE GetBackType() const { return m_backType; }
  virtual void SetFrontType(BYTE v) { m_frontType = v; }
  virtual void SetType(BYTE v) { m_type = v; }
  virtual void SetBackType(BYTE v) { m_backType = v; }
  void CopyFrom(const CKadelExpFileSmfNoteTril2& other);
  int ConvToWrk() override;
  int ConvToWrk2() override { return 0; }

 protected:
  const char* Member() const override { return "ConvToWrk -> CreWrkSmfNoteTril2"; }

 private:
  BYTE m_frontType, m_type, m_backType;
};

class CKadelExpFileSmfNoteTril3 : public CKadelExpFileSmfNoteTril {
  DECLARE_DYNAMIC(CKadelExpFileSmfNoteTril3)

 public:
  using CKadelExpFileSmfNoteTril::CKadelExpFileSmfNoteTril;
  void CopyFrom(const CKadelExpFileSmfNoteTril3& other) { CKadelExpFileSmfNoteTril::CopyFrom(other); }
  virtual int CreWrkSmfNoteTril3();

 protected:
  int First() override { return CreWrkSmfNoteTril3(); }
  const char* Member() const override { return "ConvToWrk -> CreWrkSmfNoteTril3"; }

 private:
  // The lead-in (which 0, the last note made) or the ending (1, the first note made).
  int Part(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* figure, BYTE key, BYTE velo, int64_t t, int64_t length,
           BYTE which, CKadelWrkEvnt** out);
  // The body between them.
  int Body(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* figure, BYTE key, BYTE velo, int64_t t, int64_t length,
           CKadelWrkEvnt* front, CKadelWrkEvnt* back);
};

// The tremolos' values: the number of repeats and the random time and velocity spreads.
class CKadelExpFileSmfNoteTrml : public CKadelExpFileSmfNote {
  DECLARE_DYNAMIC(CKadelExpFileSmfNoteTrml)

 public:
  CKadelExpFileSmfNoteTrml(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* fileName,
                           DWORD time, BYTE num, BYTE randTime, BYTE randVelo)
      : CKadelExpFileSmfNote(owner, evntNo, targets, fileName, time, 0, 0, 0), m_num(num), m_randTime(randTime),
        m_randVelo(randVelo) {}
  virtual BYTE GetNum() const { return m_num; }
  virtual BYTE GetRandTime() const { return m_randTime; }
  virtual BYTE GetRandVelo() const { return m_randVelo; }
  virtual void SetNum(BYTE v) { m_num = v; }
  virtual void SetRandTime(BYTE v) { m_randTime = v; }
  virtual void SetRandVelo(BYTE v) { m_randVelo = v; }
  void CopyFrom(const CKadelExpFileSmfNoteTrml& other);
  // time; number; random time; random velocity.
  void TrmlParam(CStringList& params) const;

 private:
  BYTE m_num, m_randTime, m_randVelo;
};

class CKadelExpFileSmfNoteTrml1 : public CKadelExpFileSmfNoteTrml {
  DECLARE_DYNAMIC(CKadelExpFileSmfNoteTrml1)

 public:
  using CKadelExpFileSmfNoteTrml::CKadelExpFileSmfNoteTrml;
  virtual int CreWrkSmfNoteTrml1();
  void CopyFrom(const CKadelExpFileSmfNoteTrml1& other) { CKadelExpFileSmfNoteTrml::CopyFrom(other); }

 protected:
  int First() override { return CreWrkSmfNoteTrml1(); }
  const char* Member() const override { return "ConvToWrk -> CreWrkSmfNoteTrml1"; }
};

class CKadelExpFileSmfNoteTrml2 : public CKadelExpFileSmfNoteTrml {
  DECLARE_DYNAMIC(CKadelExpFileSmfNoteTrml2)

 public:
  CKadelExpFileSmfNoteTrml2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, CKadelEvntList* second,
                            const char* fileName, DWORD time, BYTE num, BYTE randTime, BYTE randVelo, char lowVelo,
                            char midVelo)
      : CKadelExpFileSmfNoteTrml(owner, evntNo, targets, fileName, time, num, randTime, randVelo), m_second(second),
        m_low(lowVelo), m_mid(midVelo) {}
  KADEL_EXP_SECOND_LIST(m_second)
  int ReLinkWrkEvntList2(CKadelWrk* wrk) override { return m_second.ReLink(wrk); }
  virtual char GetLowVelo() const { return m_low; }
  virtual char GetMidVelo() const { return m_mid; }
  virtual void SetLowVelo(char v) { m_low = v; }
  virtual void SetMidVelo(char v) { m_mid = v; }
  virtual int CreWrkSmfNoteTrml2();
  void CopyFrom(const CKadelExpFileSmfNoteTrml2& other);
  int ConvToWrk2() override;

 protected:
  int First() override { return CreWrkSmfNoteTrml2(); }
  const char* Member() const override { return "ConvToWrk -> CreWrkSmfNoteTrml2"; }

 private:
  CKadelExpTargets m_second;
  char m_low, m_mid;
};
