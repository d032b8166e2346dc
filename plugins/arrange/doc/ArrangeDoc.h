// The arranger's COM object and document: connected by the host as a window plug-in of the
// song, it keeps the editor, the blocks being auditioned and a chord table for playback while
// no window shows the chords, plays the style blocks in every playback window the host hands
// it, mirrors the host's event selection, queues the host's notifications through a hidden
// window, and keeps the arranger's state in the song through IPersistStream.
#pragma once

#include <vector>

#include "framework/doc/PlugSysDoc.h"
#include "interfaces/MPClient.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/com/Persist.h"
#include "platform/com/PropertyPage.h"
#include "plugins/arrange/doc/Editor.h"

class CArrangeDoc;

struct IArrangeDoc : public IUnknown {
  STDMETHOD(GetDocument)(CArrangeDoc** out) = 0;
};

// Posted to the document's first view: wParam 0 started, 1 position (lParam), 2 stopped.
inline constexpr UINT WM_ARRANGE_PLAY = WM_USER + 1;
// Posted by the editor's queue to the notification window.
inline constexpr UINT WM_ARRANGE_NOTIFY = WM_USER + 107;

// The hidden window whose message applies the editor's queued notifications.
class CArrangeNotifyWnd : public CDialog {
 public:
  CArrangeNotifyWnd() = default;
  CEditor* m_pEditor = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CArrangeDoc : public CPlugSysDoc, public arrange::IChordSource {
 public:
  CArrangeDoc();
  ~CArrangeDoc() override;

  CEditor* GetEditor() { return m_pEditor; }
  CArrangeNotifyWnd* EnsureNotifyWindow();

  // ---- Song access the framework's document does not carry ----
  BOOL BeginRead() { return BeginAccess(); }
  BOOL EndRead() { return EndAccess(); }
  BOOL SetTrack(POSITION* track, const _MPTRACKINFO* rec, DWORD mask);
  BOOL InsertTrack(POSITION* track, const _MPTRACKINFO* rec);
  BOOL DeleteTrack(POSITION track);
  BOOL DeleteBlock(POSITION track, POSITION block);
  BOOL GetPortCounts(int* appCount, int* songCount);
  BOOL GetPortEntry(int index, CString* name, int* id, BOOL appList);
  BOOL GetPPQN(int* out);
  BOOL GetTransport(DWORD* flags) { return GetSongValueDD7(flags); }
  BOOL SetTransport(DWORD flags) { return SetSongValueDD7(flags); }
  BOOL GetPosition(DWORD* tick);
  BOOL SetPosition(int64_t t, int flag);
  BOOL SendPlayRequest();
  BOOL SendEventNow(tagMPEVENT* rec, DWORD flags);
  int m_positionSet = 0;

  // ---- Playback ----
  void Process(IMPEventListLocal* sink, const EventRange& range);
  void RebuildChordTable();
  BOOL GetChordAt(int64_t t, int64_t* previousTime, DWORD* previousCode, int64_t* nextTime, DWORD* nextCode);
  BOOL ChordAt(int64_t t, int64_t* start, DWORD* code, int64_t* nextTime, DWORD* nextCode) override {
    if (m_chordLane) return m_chordLane->ChordAt(t, start, code, nextTime, nextCode);
    return GetChordAt(t, start, code, nextTime, nextCode);
  }
  // The window's chord lane, which answers for the style blocks while it exists (null: the
  // document's own table).
  void SetChordLane(arrange::IChordSource* lane) {
    CSingleLock hold(&m_lock, TRUE);
    m_chordLane = lane;
  }
  void AddMonitorBlock(CStyleBlk* blk);
  void RemoveMonitorBlock(CStyleBlk* blk);

  // ---- Selection mirrored from the host ----
  BOOL IsSelectionEmpty() const;
  BOOL IsEventSelected(POSITION event) const;
  void AddSelectedEvent(POSITION event);
  void RemoveSelectedEvent(POSITION event);
  int CountSelectedEvents(POSITION track, POSITION block) const;

  void Serialize(CArchive& ar) override;

  // What playback has been asked, for the arranger's tests: calls by flag.
  struct ProcessCounts {
    int start = 0, stop = 0, window = 0, jump = 0;
  };
  ProcessCounts GetProcessCounts() const { return m_counts; }

 protected:
  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override;
  void OnDisconnect() override;
  void OnHostNotify(const tagMPNOTIFY* record) override;
  void PostToViews(int64_t position) override;
  void* FindInterface(REFIID iid) override;

 private:
  // A song read from the earlier sequencer's file: its part tracks made and its arrangement
  // taken from the file.
  void ImportFromEarlierSong();
  template <class I>
  class DocPart : public I {
   public:
    explicit DocPart(CArrangeDoc* doc) : m_doc(doc) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_doc->InternalQueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_doc->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_doc->InternalRelease(); }

   protected:
    CArrangeDoc* m_doc;
  };
  class ModePart final : public DocPart<IMPClientMode> {
   public:
    using DocPart::DocPart;
    STDMETHODIMP ProcessEvents(IMPEventListLocal* events, EventRange* range) override;
    STDMETHODIMP GetModes(int* first, int* current, int* supported) override;
    STDMETHODIMP SetMode(int mode) override;
  };
  class PagesPart final : public DocPart<ISpecifyPropertyPages> {
   public:
    using DocPart::DocPart;
    STDMETHODIMP GetPages(CAUUID* pages) override;
  };
  class ArrangePart final : public DocPart<IArrangeDoc> {
   public:
    using DocPart::DocPart;
    STDMETHODIMP GetDocument(CArrangeDoc** out) override;
  };
  class PersistPart final : public DocPart<IPersistStream> {
   public:
    using DocPart::DocPart;
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  };
  struct ChordEntry {
    int64_t time;
    DWORD code;
  };
  struct SelectionKey {
    POSITION block, track;
    bool operator==(const SelectionKey&) const = default;
  };
  HRESULT SerializeStream(IStream* stream, UINT mode);
  void UpdateSelection(const tagMPNOTIFY& n);
  void FollowEdit(const tagMPNOTIFY& n);
  void CreateStyleTracks();
  std::vector<POSITION>* SetOf(POSITION block, POSITION track, bool create);
  void StartMonitors(int64_t t, IMPEventListLocal* sink);
  void PlayMonitors(int64_t from, int64_t to, IMPEventListLocal* sink);
  void StopMonitors(IMPEventListLocal* sink);
  void BeginMonitor(CStyleBlk* b, int64_t at, IMPEventListLocal* sink);

  ModePart m_modePart{this};
  PagesPart m_pagesPart{this};
  ArrangePart m_arrangePart{this};
  PersistPart m_persistPart{this};
  IMPClientServices* m_pServices = nullptr;
  int m_mode = 2;
  CEditor* m_pEditor = nullptr;
  CArrangeNotifyWnd m_notifyWnd;
  std::vector<CStyleBlk*> m_monitors;
  std::vector<ChordEntry> m_chords;
  arrange::IChordSource* m_chordLane = nullptr;
  DWORD m_songEnd = 0;
  std::vector<std::pair<SelectionKey, std::vector<POSITION>>> m_selection;
  ProcessCounts m_counts;
};

HRESULT CreateArrangeDocument(IUnknown* outer, REFIID riid, void** ppv);
