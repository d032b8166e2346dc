// The document of every window plug-in: an editor's document and the COM object the host
// creates for it. It keeps the host's song interfaces from the connection, wraps them in
// typed calls inside the read and edit brackets it enforces, turns host notifications into
// view updates and posts the play position to its views. It lives until its last COM
// reference goes, not with its last view.
#pragma once

#include "framework/doc/Lists.h"
#include "framework/doc/ViewHints.h"
#include "interfaces/MPClient.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/Map.h"
#include "platform/afx/CriticalSection.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/ModuleState.h"

// The play position posted to an editor's views: wParam 0, lParam the low 32 bits of the tick.
inline constexpr UINT WM_MP_POSITION = 0x464;

// The meter in force at a tick: {measure, numerator, denominator exponent}, and with
// GetMeterEx the ticks of one beat.
struct MPMETER {
  int measure;
  DWORD numerator;
  DWORD exponent;
  DWORD ticksPerBeat;
};

// A song position of MPDATA_POSITION; the caller sets the format first.
struct MPSONGPOSITION {
  int64_t time;
  DWORD format;
  DWORD unused;
};

// The song's loop of MPDATA_LOOP: start not before end means no loop.
struct MPLOOP {
  int64_t start;
  int64_t end;
  DWORD format;
};
static_assert(sizeof(MPLOOP) == 24);

// The selected events of one block, by event handle.
using CSelEventMap = CMapPtrToPtr;

// A sink advised on (unadvised from) the connection point `iid` of an object's container.
HRESULT AdviseOn(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie);
void UnadviseOn(IUnknown* source, REFIID iid, DWORD cookie);

class CPlugSysDoc : public CDocument {
  DECLARE_DYNCREATE(CPlugSysDoc)
 public:
  CPlugSysDoc();
  ~CPlugSysDoc() override;
  CPlugSysDoc(const CPlugSysDoc&) = delete;
  CPlugSysDoc& operator=(const CPlugSysDoc&) = delete;

  // ---- COM ----
  // The document's identity (its IMPClient) and reference count; the last Release runs
  // OnFinalRelease, which deletes the document.
  IUnknown* GetIdentity();
  ULONG InternalAddRef();
  ULONG InternalRelease();
  HRESULT InternalQueryInterface(REFIID iid, void** out);
  virtual void OnFinalRelease();

  // ---- Hooks, in the order derived documents extend them ----
  virtual void OnHostNotify(const tagMPNOTIFY* record);
  virtual void PostToViews(int64_t position);
  virtual HRESULT GetHostInterface(REFIID iid, void** out);
  virtual HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions);
  virtual void OnDisconnect() {}
  virtual HRESULT Disconnect();
  virtual BOOL IsReady() { return TRUE; }

  // The state of the module that made the document: its COM entries run in it.
  AFX_MODULE_STATE* m_pModuleState = AfxGetStaticModuleState();

  BOOL OnNewDocument() override;
  BOOL IsModified() override { return m_bModified; }
  void SetModifiedFlag(BOOL bModified = TRUE) override { m_bModified = bModified; }

  // ---- Typed wrappers: TRUE when the interface is there and the host call succeeded ----
  BOOL GetFirstTrack(POSITION* track, _MPTRACKINFO* rec, POSITION* next, DWORD filter);
  BOOL GetNextTrack(POSITION* track, _MPTRACKINFO* rec, POSITION* next, DWORD filter);
  BOOL GetTrack(POSITION track, _MPTRACKINFO* rec, DWORD filter);
  BOOL GetFirstBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, POSITION* next, DWORD filter);
  BOOL GetNextBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, POSITION* next, DWORD filter);
  BOOL GetBlock(POSITION track, POSITION block, _MPBLOCKINFO* rec, DWORD filter);
  BOOL SetBlock(POSITION track, POSITION* block, const _MPBLOCKINFO* rec, DWORD mask);
  BOOL GetFirstEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec, POSITION* next, DWORD filter);
  BOOL GetEvent(POSITION track, POSITION block, POSITION event, tagMPEVENT* rec, DWORD filter);
  // With `relative`, the record's time is taken as song ticks and made block-relative first
  // (a time before the block's start becomes 0).
  BOOL SetEvent(POSITION track, POSITION block, POSITION* event, const tagMPEVENT* rec, DWORD mask, BOOL relative);
  BOOL InsertEvent(POSITION track, POSITION block, const tagMPEVENT* rec, POSITION* event, BOOL relative);
  BOOL DeleteEvent(POSITION track, POSITION block, POSITION event);
  BOOL GetFirstEventEx(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec, POSITION* next, DWORD filter);
  // Frees what the caller's record holds first, then reads the next (previous) event into it.
  // Made where it is called: a walk of a block's events takes this step for every event.
  BOOL GetNextEventEx(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec, POSITION* next,
                      DWORD filter) {
    if (!m_pEventList) return FALSE;
    // Most records hold no payload and come in ticks already.
    if (rec->attach || rec->kind == MPEVENT_AUDIO || IsDataEventKind(rec->kind)) ClearEventRecord(rec);
    rec->kind = MPEVENT_EMPTY;
    MPOBJECTID ids{track, block, *event};
    if (FAILED(m_pEventList->GetNext(&ids, MPLEVEL_EVENT, rec, next, filter))) return FALSE;
    *event = ids.event;
    return !ids.event || rec->format == MPTIME_TICKS || FixRecord(MPLEVEL_EVENT, rec);
  }
  BOOL GetPrevEventEx(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec, POSITION* next, DWORD filter);
  BOOL GetEventEx(POSITION track, POSITION block, POSITION event, tagMPEVENT* rec, DWORD filter);

  // Brackets: at most one is open; an edit is refused while a read bracket is open and the
  // other way round (silently, without calling the host).
  BOOL BeginEdit(const WCHAR* undoName);
  BOOL EndEdit(BOOL commit);
  BOOL BeginAccess();
  BOOL EndAccess();
  BOOL IsEditOpen() const { return m_bEditOpen; }
  BOOL IsAccessOpen() const { return m_bReadOpen; }
  BOOL GetUndoName(WCHAR** name, BOOL redo);
  BOOL Undo(BOOL redo);

  BOOL ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to, DWORD toExt);
  BOOL TicksToPosition(int64_t time, int* measure, int* beat, UINT* tick, _MPTIME_FORMAT format, DWORD ext);
  BOOL PositionToTicks(int measure, int beat, UINT tick, int64_t* time, _MPTIME_FORMAT format, DWORD ext);
  BOOL GetTimeValue(int kind, int* out);
  BOOL SetSongData(REFGUID key, int64_t time, DWORD size, const void* data);
  BOOL GetSongData2(WCHAR** title, WCHAR** path);
  BOOL GetSongValueDD7(DWORD* flags);
  BOOL SetSongValueDD7(DWORD flags);
  BOOL GetSongPositionDD6(MPSONGPOSITION* position);
  BOOL GetCurrentTime(int* ticks);
  BOOL SetCurrentTime(int ticks);
  // With `nextTick`, the tick of the song's next meter as the host writes it (0: none follows).
  BOOL GetMeter(int tick, MPMETER* meter, int64_t* nextTick = nullptr);
  // The host refuses format 4 and takes start not before end as switching the loop off.
  BOOL GetLoop(MPLOOP* loop);
  BOOL SetLoop(const MPLOOP* loop);
  BOOL GetMeterEx(int tick, MPMETER* meter, int64_t* nextTick = nullptr);
  HRESULT CallHostObject(const tagMPEVENT* record, DWORD flags);
  CView* GetFirstView() const;
  void Lock() { m_lock.Lock(); }
  void Unlock() { m_lock.Unlock(); }

  // ---- Selection ----
  POSITION RebuildBlockSelection();
  void GetNextSelBlock(POSITION& pos, POSITION* track, POSITION* block) const;
  BOOL MarkBlock(POSITION track, POSITION* block);
  BOOL ClearSelection();
  BOOL SelectBlockEvents(POSITION track, POSITION block, DWORD kinds);
  POSITION RebuildEventSelection();
  void GetNextSelBlockMap(POSITION& pos, POSITION* track, POSITION* block, CSelEventMap** map) const;
  BOOL CollectSelEvents(POSITION track, POSITION block, CPtrList* list);
  BOOL MarkEvent(POSITION track, POSITION block, POSITION* event);
  BOOL UnmarkEvent(POSITION track, POSITION block, POSITION event);
  BOOL IsEventSelected(POSITION track, POSITION block, POSITION event);
  BOOL ClearEventSelection();
  BOOL FindSelEvent(POSITION track, POSITION block, POSITION* event);
  // What the main program's track window adds.
  BOOL InsertBlock(POSITION track, POSITION* block, const _MPBLOCKINFO* rec);
  // A new track placed by the record (its order index); *track the new track's handle (the
  // value passed in is the insertion reference). FALSE, *track unchanged, when the host refuses.
  BOOL InsertTrack(POSITION* track, const _MPTRACKINFO* rec);
  // The record's fields that the mask names; *track the handle the host answers. Like every
  // write, refused by the host outside an edit (and *track is left as it was).
  BOOL SetTrack(POSITION* track, const _MPTRACKINFO* rec, DWORD mask);
  BOOL DeleteTrack(POSITION track);
  // A keyed song value read into the caller's buffer.
  BOOL GetSongData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data);
  BOOL UnmarkBlock(POSITION track, POSITION* block);
  BOOL SelectAllBlocks();
  int GetSelBlockCount() const { return static_cast<int>(m_selBlocks.GetCount()); }

  // Converts a record read from the host to ticks; on failure it frees what the record holds.
  BOOL FixRecord(int level, void* record);

  CCriticalSection m_lock;
  IMPEventList* m_pEventList = nullptr;
  IMPClientInfo* m_pClientInfo = nullptr;
  IMPTimeInfo* m_pTimeInfo = nullptr;
  IMPClientSite* m_pSite = nullptr;
  IUnknown* m_pHost = nullptr;
  DWORD m_dwNotifyCookie = 0;
  DWORD m_dwPositionCookie = 0;

 protected:
  DECLARE_MESSAGE_MAP()
  // Further interfaces of derived documents; null when not answered.
  virtual void* FindInterface(REFIID iid);

  template <class I>
  class Part : public I {
   public:
    explicit Part(CPlugSysDoc* doc) : m_doc(doc) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_doc->InternalQueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_doc->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_doc->InternalRelease(); }

   protected:
    CPlugSysDoc* m_doc;
  };

 private:
  struct BlockKey {
    POSITION block;
    POSITION track;
  };
  class ClientPart final : public Part<IMPClient> {
   public:
    using Part::Part;
    STDMETHODIMP Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD reserved, DWORD* occasions) override;
    STDMETHODIMP Disconnect() override;
  };
  class NotifyPart final : public Part<IMPNotifySink> {
   public:
    using Part::Part;
    STDMETHODIMP OnNotify(const tagMPNOTIFY* record) override;
  };
  class PositionPart final : public Part<IMPPositionSink> {
   public:
    using Part::Part;
    STDMETHODIMP OnPosition(int64_t position) override;
  };

  HRESULT Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD reserved, DWORD* occasions);
  BOOL MakeRelative(POSITION track, POSITION block, tagMPEVENT* rec);
  BOOL MarkEventFlags(POSITION track, POSITION block, POSITION* event, DWORD flags);
  void EmptyEventSelection();

  ClientPart m_client{this};
  NotifyPart m_notify{this};
  PositionPart m_position{this};
  ULONG m_dwRef = 0;
  // (block, track) pairs of the selected blocks.
  CList<BlockKey*, BlockKey*> m_selBlocks{10};
  // Per (block, track): the map of its selected events.
  struct SelBlockMaps {
    BlockKey key;
    CSelEventMap* events;
  };
  CList<SelBlockMaps*, SelBlockMaps*> m_selEvents{10};
  BOOL m_bReadOpen = FALSE;
  BOOL m_bEditOpen = FALSE;
};

// An undoable edit for the life of the guard. Inside an open edit it opens nothing (the
// changes join the edit); an open read bracket is closed first (and not reopened).
class CDocEdit {
 public:
  CDocEdit(CPlugSysDoc* doc, LPCSTR undoName);
  // The undo name is the short name of the command string `nID`.
  CDocEdit(CPlugSysDoc* doc, UINT nID);
  ~CDocEdit();
  CDocEdit(const CDocEdit&) = delete;
  CDocEdit& operator=(const CDocEdit&) = delete;
  BOOL IsOpen() const { return m_doc && m_doc->IsEditOpen(); }
  BOOL Opened() const { return m_opened; }

 private:
  void Open(LPCSTR name);
  CPlugSysDoc* m_doc;
  BOOL m_opened = FALSE;
};

// The document's lock for the life of the guard (none without a document): the views read what
// a worker of the document may change under it.
class CDocLock {
 public:
  explicit CDocLock(CPlugSysDoc* doc) : m_doc(doc) {
    if (m_doc) m_doc->Lock();
  }
  ~CDocLock() {
    if (m_doc) m_doc->Unlock();
  }
  CDocLock(const CDocLock&) = delete;
  CDocLock& operator=(const CDocLock&) = delete;

 private:
  CPlugSysDoc* m_doc;
};

// A read bracket for the life of the guard: opened only when the document has none open;
// IsOpen holds while the document has either kind open, whoever opened it.
class CDocAccess {
 public:
  explicit CDocAccess(CPlugSysDoc* doc);
  ~CDocAccess() { Release(); }
  CDocAccess(const CDocAccess&) = delete;
  CDocAccess& operator=(const CDocAccess&) = delete;
  BOOL IsOpen() const;
  // Closes the bracket this guard opened; the close's result, 0 when it opened none.
  BOOL End();
  BOOL Release() { return End(); }

 private:
  BYTE m_opened = 0;
  CPlugSysDoc* m_doc;
};
