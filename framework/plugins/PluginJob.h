// Running a MIDI plug-in on the editor's selection: the job that creates the plug-in, shows its
// pages and processes the selection block by block, and the private event list the plug-in
// edits through IMPEventListLocal.
#pragma once

#include "framework/plugins/MidiPluginList.h"
#include "framework/plugins/PluginTabDlg.h"

// The class library's command-failure prompt, shown when a plug-in cannot be run.
inline constexpr UINT AFX_IDP_COMMAND_FAILURE = 61705;
void ShowCommandFailure();

// Marks of CLocalEvent::state and history.
inline constexpr WORD LOCALEVENT_CHANGED = 1, LOCALEVENT_NEW = 2, LOCALEVENT_DELETED = 4, LOCALEVENT_MOVED = 8;

struct CLocalEvent {
  CLocalEvent() = default;
  ~CLocalEvent();
  CLocalEvent(const CLocalEvent&) = delete;
  CLocalEvent& operator=(const CLocalEvent&) = delete;

  WORD state = 0;
  WORD history = 0;
  POSITION songEvent = nullptr;
  tagMPEVENT record{};  // owns its data or path; time in ticks
  BYTE fromSong = 0;
  BYTE locked = 0;
};

class CLocalEventList : public CPtrList {
 public:
  explicit CLocalEventList(CPlugSysDoc* document, int strict = 0);
  ~CLocalEventList() override;
  CLocalEventList(const CLocalEventList&) = delete;
  CLocalEventList& operator=(const CLocalEventList&) = delete;

  CLocalEvent* GetAt(POSITION pos) const { return static_cast<CLocalEvent*>(CPtrList::GetAt(pos)); }
  CLocalEvent* GetNext(POSITION& pos) const { return static_cast<CLocalEvent*>(CPtrList::GetNext(pos)); }
  // Inserts in time order after every item not later, from `start` (the head when null).
  POSITION InsertSorted(CLocalEvent* item, POSITION start = nullptr);
  // Moves every item of `from` here in time order.
  void TakeAll(CLocalEventList& from);
  // Adds a copy of a song event read for the job (the record's payload is taken over).
  BOOL AddFromSong(POSITION songEvent, tagMPEVENT* record, POSITION* last);
  void FreeAll();
  IMPEventListLocal* Interface() { return &m_local; }

  EventRange m_range{0, 0, MPTIME_TICKS, 0, 0, 0};
  // Item times are ticks from the block's start; other formats are converted at the song
  // position (block start + time), since real time does not run evenly with ticks.
  int64_t m_blockStart = 0;
  CPlugSysDoc* m_document;
  const INTLIST* m_portFilter = nullptr;
  const INTLIST* m_trackFilter = nullptr;
  int m_strict;
  int m_defaultPort = 1;
  int m_defaultTrack = 0;
  CCriticalSection m_lock;

 private:
  class Local final : public IMPEventListLocal {
   public:
    explicit Local(CLocalEventList* list) : m_list(list) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SetFilter(const INTLIST* ports, const INTLIST* tracks) override;
    STDMETHODIMP GetFirst(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) override;
    STDMETHODIMP GetNext(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) override;
    STDMETHODIMP GetPrev(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) override;
    STDMETHODIMP Get(POSITION pos, tagMPEVENT* record, DWORD ignored) override;
    STDMETHODIMP Set(POSITION pos, const tagMPEVENT* record) override;
    STDMETHODIMP Insert(POSITION reference, const tagMPEVENT* record) override;
    STDMETHODIMP Delete(POSITION pos) override;

   private:
    CLocalEventList* m_list;
  };
  friend class Local;

  HRESULT Walk(POSITION from, bool forward, POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter);
  bool Visible(const CLocalEvent* item, DWORD kinds) const;
  bool Refused(const tagMPEVENT* record) const;
  BOOL ToList(int64_t ticks, int64_t* out);
  BOOL ToTicks(int64_t time, int64_t* out);

  Local m_local{this};
};

class CPluginPageEntry {
 public:
  CPluginPageEntry(CPlugSysDoc* document, LPCTSTR clsidText);
  virtual ~CPluginPageEntry();
  CPluginPageEntry(const CPluginPageEntry&) = delete;
  CPluginPageEntry& operator=(const CPluginPageEntry&) = delete;

  // The whole job: create the plug-in, show its pages, process on OK, let it go.
  BOOL OpenPage();
  virtual BOOL RunPage(CMidiPluginInfo* instance);
  virtual POSITION GetFirstSource() = 0;
  virtual BOOL LoadSource(POSITION& pos, CLocalEventList* list, EventRange* range) = 0;
  virtual BOOL StoreSource(POSITION pos, CLocalEventList* list) = 0;
  // The processing loop; with `lists` the block lists go there instead of into the song.
  void RunJob(CMidiPluginInfo* instance, CPtrList* lists = nullptr);
  // One processing call on a list with the occasion bits; FALSE when refused or failed.
  BOOL Process(CLocalEventList* list, CMidiPluginInfo* instance, const EventRange& range, DWORD occasions);

  CMidiPluginList* m_plugins;
  CPlugSysDoc* m_document;
  CString m_clsidText;
  BYTE m_noUndoStep = 0;
  // The page host the plug-in's pages show in.
  PluginTabIds m_tabIds;

 protected:
  // Shows the plug-in's pages modally; IDOK or IDCANCEL.
  virtual int ShowPages(CMidiPluginInfo* instance);
};

// A job on the selected events of the window's document; a source is a block holding some.
class CSelectionPageEntry : public CPluginPageEntry {
 public:
  using CPluginPageEntry::CPluginPageEntry;
  POSITION GetFirstSource() override;
  BOOL LoadSource(POSITION& pos, CLocalEventList* list, EventRange* range) override;
  // Writes the changes back; stops at the first the song refuses (the undo step stays open for
  // what was written) and shows the command-failure prompt.
  BOOL StoreSource(POSITION pos, CLocalEventList* list) override;
};
