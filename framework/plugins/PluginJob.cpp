/*
 * Runs a MIDI plug-in over the selected blocks of a song and writes its edits back. The job copies
 * a block's events into a time-sorted local list, lets the plug-in read and edit that list through
 * a COM interface, then replays the recorded edits on the song. An edit is marked in the item's
 * state during a pass and moved to its history when the pass ends; the write-back reads the
 * history. A block is loaded, processed and stored in that order, with load and store starting
 * from the same selection position.
 */
#include "framework/plugins/PluginJob.h"

#include "framework/plugins/PluginTabDlg.h"

#include <cstring>
#include <memory>

#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr DWORD kSelectedEvents = 0x803F0FFF;
// A range whose occasions hold one of these bits is read-only for the plug-in: Set, Insert and
// Delete fail. The passes of RunJob (0x10080, 0x80, 0x20080) hold none of them.
constexpr DWORD kRefusedOccasions = 0x02 | 0x04 | 0x40;

// Later in time: high 32 bits signed, then low 32 bits unsigned.
bool Later(int64_t a, int64_t b) {
  // The low halves count only when the high halves match: -1 splits into -1 and 0xFFFFFFFF, 0 into
  // 0 and 0, so 0 is later although its low half is smaller.
  const auto ha = static_cast<int32_t>(a >> 32), hb = static_cast<int32_t>(b >> 32);
  if (ha != hb) return ha > hb;
  return static_cast<uint32_t>(a) > static_cast<uint32_t>(b);
}


}  // namespace

void ShowCommandFailure() {
  CString text;
  if (!text.LoadString(AFX_IDP_COMMAND_FAILURE)) text = "Command failed.";
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, AFX_IDP_COMMAND_FAILURE);
}

// The item owns its record's payload, so code that hands the payload on must first empty the
// record or null its attachment.
CLocalEvent::~CLocalEvent() { ClearEventRecord(&record); }

// ---------------------------------------------------------------- CLocalEventList

CLocalEventList::CLocalEventList(CPlugSysDoc* document, int strict) : CPtrList(10), m_document(document), m_strict(strict) {}

CLocalEventList::~CLocalEventList() { FreeAll(); }

// GetNext moves p on before the item is deleted; RemoveAll then drops the nodes, which still hold
// the dead pointers.
void CLocalEventList::FreeAll() {
  for (POSITION p = GetHeadPosition(); p;) delete GetNext(p);
  RemoveAll();
}

// Inserts before the first strictly later item, so equal times keep their order of arrival: 20 put
// into 10, 20, 30 lands behind the old 20. A start position saves the walk from the head, but
// nothing before it may be later than the item.
POSITION CLocalEventList::InsertSorted(CLocalEvent* item, POSITION start) {
  for (POSITION p = start ? start : GetHeadPosition(); p;) {
    POSITION here = p;
    if (Later(GetNext(p)->record.time, item->record.time)) return InsertBefore(here, item);
  }
  return AddTail(item);
}

// Moves the items with their histories; the source keeps none of them and its positions become
// invalid. The source is sorted, so each insertion can start at the previous one.
void CLocalEventList::TakeAll(CLocalEventList& from) {
  from.m_lock.Lock();
  POSITION last = nullptr;
  for (POSITION p = from.GetHeadPosition(); p;) last = InsertSorted(from.GetNext(p), last);
  from.RemoveAll();
  from.m_lock.Unlock();
}

// Takes over the record's payload and leaves the caller an empty record that can be cleared or
// refilled. Passing the same last position from call to call relies on events arriving in time
// order.
BOOL CLocalEventList::AddFromSong(POSITION songEvent, tagMPEVENT* record, POSITION* last) {
  auto* item = new CLocalEvent;
  item->record = *record;
  std::memset(record, 0, sizeof *record);  // the payload now belongs to the item
  record->kind = MPEVENT_EMPTY;
  item->songEvent = songEvent;
  item->fromSong = 1;
  *last = InsertSorted(item, *last);
  return TRUE;
}

// Items store ticks from the block's start, while other formats count from the song's: with the
// block at 1920, an item at 480 is converted as song tick 2400. In tick format the plug-in sees
// the plain 480.
BOOL CLocalEventList::ToList(int64_t ticks, int64_t* out) {
  if (m_range.format == MPTIME_TICKS) {
    *out = ticks;
    return TRUE;
  }
  return m_document && m_document->ConvertTime(m_blockStart + ticks, MPTIME_TICKS, m_range.extension, out,
                                               m_range.format, m_range.extension);
}

// The inverse of ToList: a time that converts to song tick 2400 is stored as 480 when the block
// starts at 1920.
BOOL CLocalEventList::ToTicks(int64_t time, int64_t* out) {
  if (m_range.format == MPTIME_TICKS) {
    *out = time;
    return TRUE;
  }
  int64_t song = 0;
  if (!m_document || !m_document->ConvertTime(time, m_range.format, m_range.extension, &song, MPTIME_TICKS, m_range.extension))
    return FALSE;
  *out = song - m_blockStart;
  return TRUE;
}

// An item touched in the current pass has a state and stays hidden until the pass ends, so a
// plug-in doesn't meet its own insertions or changes while walking. Deleted items stay hidden in
// later passes too.
bool CLocalEventList::Visible(const CLocalEvent* item, DWORD kinds) const {
  if (item->state || (item->history & LOCALEVENT_DELETED) || !(item->record.kind & kinds)) return false;
  if (!m_strict) return true;
  auto in = [](const INTLIST* list, int value) {
    // No filter lets every value through; a filter with a count of 0 lets none through.
    if (!list) return true;
    for (DWORD i = 0; i < list->count; ++i)
      if (list->values[i] == value) return true;
    return false;
  };
  return in(m_portFilter, static_cast<int>(item->record.port)) &&
         in(m_trackFilter, static_cast<int>(reinterpret_cast<intptr_t>(item->record.track)));
}

bool CLocalEventList::Refused(const tagMPEVENT* record) const {
  return (m_range.occasions & kRefusedOccasions) || (m_strict && record->port == 0);
}

// Finds the first visible item from a position on and gives the caller its own copy, with the time
// in the list's format. Running out of items is no error: the result is S_OK with a null current
// position.
HRESULT CLocalEventList::Walk(POSITION from, bool forward, POSITION* current, tagMPEVENT* record, POSITION* next,
                              DWORD kinds) {
  m_lock.Lock();
  m_lock.Unlock();
  if (!current || !record || !next) return E_POINTER;
  for (POSITION p = from; p;) {
    POSITION here = p;
    CLocalEvent* item = GetAt(p);
    // Stepping before the tests makes the returned next position the plain neighbour, which may
    // itself be hidden; the following call skips it.
    if (forward) CPtrList::GetNext(p);
    else CPtrList::GetPrev(p);
    if (!Visible(item, kinds)) continue;
    tagMPEVENT copy;
    if (!CopyEventRecord(item->record, &copy)) return E_OUTOFMEMORY;
    if (!ToList(item->record.time, &copy.time)) {
      ClearEventRecord(&copy);
      return E_FAIL;
    }
    copy.format = m_range.format;
    *record = copy;
    *current = here;
    *next = p;
    return S_OK;
  }
  *current = nullptr;
  *next = nullptr;
  return S_OK;
}

STDMETHODIMP CLocalEventList::Local::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IMPEventListLocal) return E_NOINTERFACE;
  *out = static_cast<IMPEventListLocal*>(this);
  return S_OK;
}

STDMETHODIMP CLocalEventList::Local::SetFilter(const INTLIST* ports, const INTLIST* tracks) {
  // The lists are kept as pointers, not copied, and Process drops them when the pass ends. A list
  // that isn't strict ignores them and still reports success.
  if (m_list->m_strict) {
    m_list->m_portFilter = ports;
    m_list->m_trackFilter = tracks;
  }
  return S_OK;
}

STDMETHODIMP CLocalEventList::Local::GetFirst(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) {
  return m_list->Walk(m_list->GetHeadPosition(), true, current, record, next, filter);
}

// The walk starts at the position passed in through next, which is then overwritten; current is
// output only. A null start simply reports the end.
STDMETHODIMP CLocalEventList::Local::GetNext(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) {
  if (!next) return E_POINTER;
  return m_list->Walk(*next, true, current, record, next, filter);
}

STDMETHODIMP CLocalEventList::Local::GetPrev(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) {
  if (!next) return E_POINTER;
  return m_list->Walk(*next, false, current, record, next, filter);
}

STDMETHODIMP CLocalEventList::Local::Get(POSITION pos, tagMPEVENT* record, DWORD) {
  if (!pos || !record) return E_INVALIDARG;
  CLocalEvent* item = m_list->GetAt(pos);
  if (item->state || (item->history & LOCALEVENT_DELETED)) return E_INVALIDARG;
  tagMPEVENT copy;
  if (!CopyEventRecord(item->record, &copy)) return E_OUTOFMEMORY;
  if (!m_list->ToList(item->record.time, &copy.time)) {
    ClearEventRecord(&copy);
    return E_FAIL;
  }
  copy.format = m_list->m_range.format;
  *record = copy;
  return S_OK;
}

STDMETHODIMP CLocalEventList::Local::Set(POSITION pos, const tagMPEVENT* record) {
  if (!record || m_list->Refused(record)) return E_FAIL;
  if (!pos) return E_INVALIDARG;
  CLocalEvent* item = m_list->GetAt(pos);
  if (item->state || (item->history & LOCALEVENT_DELETED)) return MP_E_POSITION;
  // A locked item is left as it is, yet the plug-in is told that it succeeded.
  if (item->locked) return S_OK;
  int64_t ticks = 0;
  if (!m_list->ToTicks(record->time, &ticks)) return E_FAIL;
  tagMPEVENT copy;
  // Time and payload are both ready before the item is touched, so a failure up to here leaves it
  // unchanged.
  if (!CopyEventRecord(*record, &copy)) return E_OUTOFMEMORY;
  copy.time = ticks;
  copy.format = MPTIME_TICKS;
  if (!m_list->m_strict) {
    copy.port = static_cast<DWORD>(m_list->m_defaultPort);
    copy.track = reinterpret_cast<POSITION>(static_cast<intptr_t>(m_list->m_defaultTrack));
  }
  const bool moved = copy.time != item->record.time;
  ClearEventRecord(&item->record);
  item->record = copy;
  item->state |= LOCALEVENT_CHANGED;
  // A new time needs a new place in the sorted list. The old node goes away, so the plug-in's
  // position for this item is no longer valid.
  if (moved) {
    m_list->RemoveAt(pos);
    m_list->InsertSorted(item);
    item->state |= LOCALEVENT_MOVED;
  }
  return S_OK;
}

// The reference doesn't decide the place, which follows from the time alone; it only suppresses
// the insertion, with S_OK, when its item is locked.
STDMETHODIMP CLocalEventList::Local::Insert(POSITION reference, const tagMPEVENT* record) {
  if (!record || m_list->Refused(record)) return E_FAIL;
  int64_t ticks = 0;
  if (!m_list->ToTicks(record->time, &ticks)) return E_FAIL;
  if (reference && m_list->GetAt(reference)->locked) return S_OK;
  auto* item = new CLocalEvent;
  if (!CopyEventRecord(*record, &item->record)) {
    delete item;
    return E_OUTOFMEMORY;
  }
  item->record.time = ticks;
  item->record.format = MPTIME_TICKS;
  if (!m_list->m_strict) {
    item->record.port = static_cast<DWORD>(m_list->m_defaultPort);
    item->record.track = reinterpret_cast<POSITION>(static_cast<intptr_t>(m_list->m_defaultTrack));
  }
  item->state = LOCALEVENT_NEW;
  m_list->InsertSorted(item);
  return S_OK;
}

STDMETHODIMP CLocalEventList::Local::Delete(POSITION pos) {
  if (m_list->m_range.occasions & kRefusedOccasions) return E_FAIL;
  if (!pos) return MP_E_POSITION;
  CLocalEvent* item = m_list->GetAt(pos);
  if (item->state || (item->history & LOCALEVENT_DELETED)) return MP_E_POSITION;
  // An item from the song must stay, marked, so that StoreSource can delete its song event. One
  // that a plug-in inserted in an earlier pass is unknown to the song and can vanish at once.
  if (item->fromSong) {
    item->state = LOCALEVENT_DELETED;
  } else {
    m_list->RemoveAt(pos);
    delete item;
  }
  return S_OK;
}

// ---------------------------------------------------------------- CPluginPageEntry

CPluginPageEntry::CPluginPageEntry(CPlugSysDoc* document, LPCTSTR clsidText)
    : m_plugins(new CMidiPluginList(document)), m_document(document), m_clsidText(clsidText) {
  m_plugins->AddFromRegistry(zep::com::kMidiPluginsKey);
  m_plugins->AddFromRegistry(zep::com::kPluginsKey);
}

CPluginPageEntry::~CPluginPageEntry() { delete m_plugins; }

int CPluginPageEntry::ShowPages(CMidiPluginInfo* instance) {
  CPluginTabDlg dialog(instance, this, nullptr, m_tabIds.dialog, m_tabIds.tabs);
  return static_cast<int>(dialog.DoModal());
}

// TRUE means that the page could be shown, even if the user cancelled it. Once found, the instance
// is removed from the list on each way out.
BOOL CPluginPageEntry::OpenPage() {
  CMidiPluginInfo* instance = m_plugins->FindByClsid(m_clsidText, 2);
  if (!instance) {
    ShowCommandFailure();
    return FALSE;
  }
  ISpecifyPropertyPages* pages = nullptr;
  if (!instance->m_modeInterface ||
      FAILED(instance->m_modeInterface->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages))) ||
      !pages) {
    m_plugins->m_instances.Remove(instance);
    ShowCommandFailure();
    return FALSE;
  }
  // The query only tests whether the plug-in has property pages; the pointer itself isn't used.
  pages->Release();
  RunPage(instance);
  m_plugins->m_instances.Remove(instance);
  return TRUE;
}

BOOL CPluginPageEntry::RunPage(CMidiPluginInfo* instance) {
  if (ShowPages(instance) != IDOK) return FALSE;
  CWinApp* app = AfxGetApp();
  if (app) app->BeginWaitCursor();
  m_plugins->SaveInstanceState(instance);
  RunJob(instance, nullptr);
  if (app) app->EndWaitCursor();
  return TRUE;
}

// Runs one pass of the plug-in over a list. It needs at least one occasion bit in common with the
// instance's host flags: an instance with only 0x10000 accepts 0x10080 but refuses 0x80, which
// ends the job.
BOOL CPluginPageEntry::Process(CLocalEventList* list, CMidiPluginInfo* instance, const EventRange& range,
                               DWORD occasions) {
  if (!instance->m_modeInterface || !(occasions & instance->m_hostFlags)) return FALSE;
  list->m_range = range;
  list->m_blockStart = range.start;
  list->m_range.occasions = occasions;
  // Must be set before the range is converted below, since the conversion reads the list's format.
  list->m_range.format = static_cast<DWORD>(instance->m_mode);
  list->m_range.extension = range.extension;
  auto convert = [&](int64_t ticks, int64_t* out) {
    if (list->m_range.format == MPTIME_TICKS) {
      *out = ticks;
      return TRUE;
    }
    return m_document->ConvertTime(ticks, MPTIME_TICKS, range.extension, out, list->m_range.format, range.extension);
  };
  if (!convert(range.start, &list->m_range.start) || !convert(range.end, &list->m_range.end)) return FALSE;
  const BOOL ok = SUCCEEDED(instance->m_modeInterface->ProcessEvents(list->Interface(), &list->m_range));
  // Closes the pass even when the plug-in failed: the marks move to the history, which makes new
  // and changed items visible and editable in the next pass.
  for (POSITION p = list->GetHeadPosition(); p;) {
    CLocalEvent* item = list->GetNext(p);
    item->history |= item->state;
    item->state = 0;
  }
  list->m_portFilter = list->m_trackFilter = nullptr;
  return ok;
}

// Gives the plug-in three passes per block: on an empty accumulator, on the block's events, and on
// the accumulator again. What it puts into the accumulator joins the block only afterwards, so the
// middle pass doesn't show it. The job ends at the first failure, and also when LoadSource finds
// only link blocks left.
void CPluginPageEntry::RunJob(CMidiPluginInfo* instance, CPtrList* lists) {
  CDocAccess read(m_document);
  if (!read.IsOpen()) return;
  std::unique_ptr<CDocEdit> edit;
  if (!m_noUndoStep) edit = std::make_unique<CDocEdit>(m_document, static_cast<LPCSTR>(instance->m_displayName));
  CLocalEventList accumulator(m_document, 0);
  for (POSITION pos = GetFirstSource(); pos;) {
    // LoadSource moves pos on, while StoreSource has to start from the old place.
    const POSITION blockPos = pos;
    auto* block = new CLocalEventList(m_document, 0);
    EventRange range{};
    bool ok = LoadSource(pos, block, &range) && Process(&accumulator, instance, range, 0x10080) &&
              Process(block, instance, range, 0x80);
    if (ok) {
      // Emptying the accumulator here and after the last pass matters because its times are
      // relative to this block's start and would be wrong for the next one.
      block->TakeAll(accumulator);
      ok = Process(&accumulator, instance, range, 0x20080);
      if (ok) block->TakeAll(accumulator);
    }
    if (!ok) {
      delete block;
      break;
    }
    // With a list given, nothing is written to the song; the blocks and their items pass to the
    // caller.
    if (lists) {
      // As an element: the list overload would take the block's items instead.
      lists->AddTail(static_cast<void*>(block));
      continue;
    }
    const BOOL stored = StoreSource(blockPos, block);
    delete block;
    if (!stored) break;
  }
  edit.reset();
  accumulator.FreeAll();
}

// ---------------------------------------------------------------- CSelectionPageEntry

POSITION CSelectionPageEntry::GetFirstSource() { return m_document->RebuildEventSelection(); }

// Loads the next selected block that isn't a link block and moves pos past it. A block without
// matching events gives an empty list and still TRUE, so the plug-in runs on it too.
BOOL CSelectionPageEntry::LoadSource(POSITION& pos, CLocalEventList* list, EventRange* range) {
  for (;;) {
    if (!pos) return FALSE;
    POSITION track = nullptr, block = nullptr;
    CSelEventMap* map = nullptr;
    m_document->GetNextSelBlockMap(pos, &track, &block, &map);
    _MPBLOCKINFO b{};
    if (!m_document->GetBlock(track, block, &b, 0x1F)) return FALSE;
    CoTaskMemFree(b.name);
    if (b.type == 4) continue;  // link blocks are left alone
    *range = EventRange{b.start, b.end, MPTIME_TICKS, 0, 0, 0};
    POSITION event = nullptr, next = nullptr, last = nullptr;
    tagMPEVENT e{};
    if (!m_document->GetFirstEventEx(track, block, &event, &e, &next, kSelectedEvents)) return FALSE;
    while (event) {
      // Either branch leaves the record without a payload, so the next event can be read into it.
      if (e.flags & 4) {
        list->AddFromSong(event, &e, &last);
      } else {
        ClearEventRecord(&e);
      }
      if (!next) break;
      if (!m_document->GetNextEventEx(track, block, &event, &e, &next, kSelectedEvents)) {
        ClearEventRecord(&e);
        return FALSE;
      }
    }
    ClearEventRecord(&e);
    return TRUE;
  }
}

BOOL CSelectionPageEntry::StoreSource(POSITION pos, CLocalEventList* list) {
  // The block the events were loaded from: LoadSource passed over link blocks from the same
  // position, so this does too (else a link block's place would take the next block's events).
  POSITION track = nullptr, block = nullptr;
  for (;;) {
    if (!pos) return FALSE;
    CSelEventMap* map = nullptr;
    m_document->GetNextSelBlockMap(pos, &track, &block, &map);
    _MPBLOCKINFO b{};
    if (!m_document->GetBlock(track, block, &b, 0x1F)) return FALSE;
    CoTaskMemFree(b.name);
    if (b.type != 4) break;
  }
  BOOL ok = TRUE;
  // Deletion is tested first, so an event changed in one pass and deleted in a later one is just
  // deleted. An inserted item that was changed later has no song event and is inserted with its
  // latest record.
  for (POSITION p = list->GetHeadPosition(); p && ok;) {
    CLocalEvent* item = list->GetNext(p);
    if (item->songEvent && (item->history & LOCALEVENT_DELETED)) {
      ok = m_document->DeleteEvent(track, block, item->songEvent);
    } else if (item->songEvent && (item->history & LOCALEVENT_CHANGED)) {
      POSITION event = item->songEvent;
      ok = m_document->SetEvent(track, block, &event, &item->record, 0xFFFF, FALSE);
      if (ok) item->record.attach = nullptr;  // the song took the attachment's reference
    } else if (item->history & LOCALEVENT_NEW) {
      ok = m_document->InsertEvent(track, block, &item->record, nullptr, FALSE);
      if (ok) item->record.attach = nullptr;
    }
  }
  // Frees the items after a failure as well, releasing the payloads the song didn't take; the list
  // object itself stays for RunJob to delete.
  list->FreeAll();
  if (!ok) ShowCommandFailure();
  return ok;
}
