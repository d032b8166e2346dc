// The staff document: the object the host creates for a staff window. Beside the song it
// holds the song's score data (through the host's score link) with both of its change
// streams, which reach the views as hints; it names the staff page, and it keeps which tracks
// the window shows. Every staff class reaches the score data through its thin operations.
#pragma once

#include "framework/doc/PlugDoc.h"
#include "interfaces/MPAttach.h"
#include "interfaces/MPHost.h"
#include "interfaces/ScoreData.h"
#include "platform/afx/List.h"
#include "platform/com/PropertyPage.h"

class CComboBox;
class CStaffDoc;

// The document's own address, for the staff page inside the same module.
ZEP_IID(StaffDocPointer, 0x59C7B042, 0x1DDB, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
struct StaffDocPointer : public IUnknown {
  STDMETHOD(GetDocument)(CStaffDoc** out) = 0;
};

// The 24 bytes the score data and the staff hang on a host note: word 0 the note's score
// item (-1 for a plain note), bytes 4-7 the staff's display settings.
struct ScoreAttachRecord {
  LONG item;
  BYTE display[4];
  DWORD word8;
  DWORD word12;
  DWORD word16;
  DWORD word20;
};
static_assert(sizeof(ScoreAttachRecord) == 24);

// What GetMeasureInfo fills; the first word is left as the caller set it.
struct StaffMeasureInfo {
  DWORD callerWord;
  DWORD measureLength;
  DWORD beatLength;
  BYTE numerator;
  BYTE exponent;
};

// The staff page's list of shown tracks, as the document saves it: each entry's item data is
// the host track handle. The page implements it; the document asks its first view's frame.
class CStaffTrackBoxOwner {
 public:
  virtual ~CStaffTrackBoxOwner() = default;
  virtual CComboBox* StaffTrackBox() = 0;
};

class CStaffDoc : public CPersistDoc {
  DECLARE_DYNCREATE(CStaffDoc)
 public:
  CStaffDoc();
  ~CStaffDoc() override;

  void Serialize(CArchive& ar) override;
  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override;
  void OnDisconnect() override;
  DWORD GetSizeMax() override;
  void GetClassID(CLSID* clsid) override;
  BOOL QueryDocClassID(CLSID* clsid);

  // The measure's meter.
  BOOL GetMeasureInfo(int measure, StaffMeasureInfo* record);
  // The meter of the measure that starts at `start`; with `until`, the tick where the song's
  // next meter begins, up to which it holds (the largest tick when none follows; `start` when
  // the host tells nothing of one).
  BOOL GetMeterAt(int64_t start, StaffMeasureInfo* record, int64_t* until = nullptr);
  // A block of the song taken away (inside an edit), as the repeat takes back copies it made.
  BOOL DeleteBlock(POSITION track, POSITION block);

  // ---- The score data's operations; TRUE when the call succeeded ----
  BOOL GetStaffInfo(POSITION track, STAFFINFORECORD* record);
  BOOL SetStaffInfo(POSITION track, const STAFFINFORECORD& record);
  BOOL GetScoreBlockTime(LONG art, int* out);
  BOOL GetScoreEntryValue(LONG art, POSITION* out);
  BOOL GetScoreItemCount(LONG art, int* out);
  BOOL HasScoreData(LONG art);
  BOOL GetScoreItemList(POSITION track, POSITION* out);
  BOOL NextScoreItem(POSITION track, POSITION* pos);
  BOOL FindScoreItem(POSITION track, POSITION pos, int* out);
  BOOL GetScoreItem(LONG art, int index, SCOREITEMRECORD* out);
  BOOL GetScoreMarkList(POSITION track, POSITION* out);
  BOOL NextScoreMark(POSITION track, POSITION* pos);
  BOOL FindScoreMark(POSITION track, POSITION pos, int* out);
  BOOL GetScoreMark(LONG art, int index, SCOREMARKRECORD* out);
  BOOL BeginScoreEdit();
  BOOL EndScoreEdit();
  BOOL AddScoreEditTarget(POSITION track, POSITION block, POSITION event, LONG art, LONG index, const NOTEDATA& note);
  BOOL ApplyTargetCommand(BYTE kind, DWORD flags, DWORD value);
  BOOL ApplyTargetCommand2(BYTE kind, BYTE value);
  BOOL AddScoreGrace(POSITION track, POSITION block, const GRACEDATA& grace);
  BOOL AddScoreMark(POSITION track, POSITION block, const SCOREMARKRECORD& mark, const BYTE* extra);
  BOOL SetScoreMark(POSITION track, POSITION block, LONG art, const SCOREMARKRECORD& mark, const BYTE* extra);
  BOOL MakeScoreNotes(POSITION track, POSITION block, BYTE lineCode, DWORD voice);
  BOOL ClearScoreTargetObjects();
  BOOL RegroupScoreTargets();
  BOOL ChangeToScoreA(BYTE kind, DWORD value, DWORD value2);
  BOOL ChangeToScoreB(BYTE slot, BYTE lineCode);
  BOOL ChangeToScoreC(const SCOREMARKRECORD& mark, const BYTE* extra);
  BOOL ScoreArticulation(POSITION track, POSITION block, POSITION event, LONG art, LONG index, const NOTEDATA& note);
  BOOL SetTargetProperty(BYTE kind, DWORD value);
  BOOL RelinkScoreTargets();
  BOOL ExpandToMidi();
  BOOL WriteScoreTransfer(IStorage* parent, LONG baseTime, const char* name, DWORD header1, DWORD header2);
  BOOL HasScoreTransfer(IStorage* parent, const char* name);
  BOOL ReadScoreTransfer(IStorage* storage, POSITION track, POSITION block, LONG baseTime, const char* name,
                         LONG targetPitch);
  BOOL WriteScoreTransfer2(IStorage* parent, LONG baseTime, const char* name, DWORD header1, DWORD header2,
                           LONG lengthOverride, LONG velocityOverride);
  BOOL UnmarkScoreEvents(POSITION track, POSITION block, LONG art);
  BOOL IsScoreMarkEntry(LONG art, BYTE* isMark);
  BOOL MarkScoreEvents(POSITION track, POSITION block, LONG art, DWORD value);
  BOOL ReadScoreTransfer2(IStorage* storage, POSITION track, POSITION block, LONG baseTime, const char* name,
                          LONG targetPitch);

  // ---- Event attachments ----
  // FALSE when the event carries none. Otherwise the record's reference is consumed and, when
  // the object is a score attachment, its 24 bytes copied out.
  BOOL GetEventAttachment(tagMPEVENT* event, ScoreAttachRecord* out);
  // The score item an event's attachment names (its reference consumed), -1 when it carries none.
  LONG ScoreItemOf(tagMPEVENT* event) {
    ScoreAttachRecord a{};
    a.item = -1;
    return GetEventAttachment(event, &a) ? a.item : -1;
  }
  // The event written (set, or inserted) with a new score attachment holding `record`; the
  // event's song time is made block-relative first. Inside an open host edit.
  BOOL SetEventWithAttachment(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec,
                              const ScoreAttachRecord& record);
  BOOL InsertEventWithAttachment(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec,
                                 const ScoreAttachRecord& record);

  // The score sinks' work: each message becomes a hint to every view.
  void OnScoreMessage(const ScoreEventRecord& record);
  void OnScoreMessage2(const ScoreEventRecord2& record);

  IScoreData* ScoreData() const { return m_pScoreData; }
  IScoreData2* ScoreData2() const { return m_pScoreData2; }
  DWORD SinkCookie() const { return m_dwSinkCookie; }
  DWORD SinkCookie2() const { return m_dwSinkCookie2; }

  // Restored by loading: the tracks (by number) the window shows at first, and its selection.
  CList<LONG, LONG> m_shownTracks{10};
  LONG m_nSavedTrackSel = 0;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  CComboBox* ShownTrackBox();
  BOOL WriteWithAttachment(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec,
                           const ScoreAttachRecord& record, bool insert);

  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override;
  };
  class PointerPart final : public Part<StaffDocPointer> {
   public:
    using Part::Part;
    STDMETHODIMP GetDocument(CStaffDoc** out) override;
  };
  class SinkPart final : public Part<IScoreDataSink> {
   public:
    using Part::Part;
    STDMETHODIMP OnScoreEvent(const ScoreEventRecord* record) override;
  };
  class Sink2Part final : public Part<IScoreDataSink2> {
   public:
    using Part::Part;
    STDMETHODIMP OnScoreEvent2(const ScoreEventRecord2* record) override;
  };

  IMPScoreLink* m_pScoreLink = nullptr;
  IScoreData* m_pScoreData = nullptr;
  IUnknown* m_pScoreSource = nullptr;  // lent by the score data, not counted
  DWORD m_dwSinkCookie = 0;
  IScoreData2* m_pScoreData2 = nullptr;
  DWORD m_dwSinkCookie2 = 0;
  PagesPart m_pages{this};
  PointerPart m_pointer{this};
  SinkPart m_sink{this};
  Sink2Part m_sink2{this};
};

HRESULT CreateStaffDocument(IUnknown* outer, REFIID riid, void** ppv);
