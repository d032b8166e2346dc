// The document base of editor windows: the current track and block the window shows, the
// host's client services, services that fan out to the document's views, and (CPersistDoc)
// the editor's parameters kept in the song through IPersistStream and in memory while the
// window is closed, with the block list stored by position.
#pragma once

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/File.h"
#include "platform/com/Persist.h"

class CArchive;
class CComboBox;

// Messages the document sends its views.
inline constexpr UINT WM_VIEW_SYNCSCROLL = 0x465, WM_VIEW_INVALIDATERANGE = 0x466, WM_VIEW_TIMETOX = 0x467,
                      WM_VIEW_XTOTIME = 0x468;

// What the entries of an editor's block list carry (their item data points to one).
struct CBlockListEntry {
  POSITION track;
  POSITION block;
};

class CPlugDoc : public CPlugSysDoc {
  DECLARE_DYNCREATE(CPlugDoc)
 public:
  CPlugDoc();
  ~CPlugDoc() override;

  virtual int QueryViews1(int time);
  virtual int QueryViews2(int x);
  virtual int QueryValue(int) { return 0; }
  virtual BOOL NotifyViews(int code);
  virtual BOOL SetStatusText(int pane, const char* text);
  virtual int SyncViewsScroll(int flags);
  virtual int InvalidateViewsRange(int a, int b, int c);

  void OnHostNotify(const tagMPNOTIFY* record) override;
  HRESULT GetHostInterface(REFIID iid, void** out) override;
  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override;
  void OnDisconnect() override;

  void SetCurrentBlock(POSITION track, POSITION block) {
    m_posCurTrack = track;
    m_posCurBlock = block;
  }
  // A request about a plug-in window (open, activate, close, move; an MPWINDOWREC) to the host.
  BOOL SetSongValueC2188B21(const void* record);
  // The tone generator on a port's channel (16 bytes) as the host tells it, else the fixed
  // default identifier; always 1.
  int GetChannelToneGenerator(int port, UINT channel, GUID* info);

  IMPClientServices2* m_pServices2 = nullptr;
  // A second interface slot nothing fills; shut down (its first own method) and released at
  // disconnection when set.
  IUnknown* m_pSecondary = nullptr;
  POSITION m_posCurTrack = nullptr;
  POSITION m_posCurBlock = nullptr;
};

class CPersistDoc : public CPlugDoc {
  DECLARE_DYNCREATE(CPersistDoc)
 public:
  CPersistDoc();
  ~CPersistDoc() override;

  virtual DWORD GetSizeMax() { return 0; }
  virtual void GetClassID(CLSID*) {}

  // IPersistStream over the memory block behind the host's stream: a compound file with the
  // stream "DOCPARAMS" written and read by Serialize.
  HRESULT SaveToStream(IStream* stream, BOOL clearDirty);
  HRESULT LoadFromStream(IStream* stream);
  // Further elements of a document's compound file beside "DOCPARAMS"; a failed write fails
  // the save.
  virtual HRESULT SaveElements(IStorage*) { return S_OK; }
  virtual void LoadElements(IStorage*) {}
  // The parameters in memory while no window is open.
  void SaveParams();
  void LoadParams();
  BOOL HasParams() const { return m_params.GetLength() != 0; }

  // The block list by position (track index, block index), for the derived Serialize.
  void SaveComboItems(CArchive& ar, CComboBox* blockList);
  void LoadComboItems(CArchive& ar);
  // A plain list of entries and selection, for callers without a combo box.
  void SaveComboItems(CArchive& ar, const CBlockListEntry* entries, int count, int selection);

  CList<CBlockListEntry, const CBlockListEntry&> m_restoredBlocks{10};
  int m_nRestoredSel = 0;
  CMemFile m_params{1024};

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  class PersistPart final : public Part<IPersistStream> {
   public:
    using Part::Part;
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

   private:
    CPersistDoc* Doc() { return static_cast<CPersistDoc*>(m_doc); }
  };
  PersistPart m_persist{this};
};
