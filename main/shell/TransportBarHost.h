// The main program's side of the transport, recording and location bars: a docking tool bar of
// the main frame whose client area is the component's property page, which it creates and
// connects, sizes as the bar docks and floats, and serves ITransportHost and ITransportHost2 so
// the bar's buttons and displays read and change its song's transport state.
#pragma once

#include <string>

#include "framework/ui/DockingBars.h"
#include "interfaces/TransportBar.h"
#include "platform/afx/ui/Frame.h"
#include "platform/com/PropertyPage.h"

class CBrevanoDoc;

inline constexpr UINT WM_TRANSPORT_ENABLE_MAIN = 0x0400 + 103;

class CTPToolBar : public CTbToolBar {
 public:
  // Creates the component of `clsid` (text form); a failure leaves it missing and the window
  // will not be created.
  CTPToolBar(CBrevanoDoc* song, const std::string& clsid);
  ~CTPToolBar() override;

  BOOL CreateBar(CFrameWnd* frame, UINT id);
  // WM_DOC_NOTIFY codes (and 8, 9 from the position update) as bar notifications.
  void NotifyBar(UINT code, LPARAM value);
  // The bar notification of a WM_DOC_NOTIFY code; FALSE for codes not passed on.
  static BOOL MapNotify(CBrevanoDoc* song, UINT code, LPARAM value, TransportBarNotify* out);
  void ShowPageField(int field);
  void SetActiveFrame(CWnd* window);
  void OnDocked();
  void OnFloated();
  void OnBarDocked() override { OnDocked(); }
  void OnBarFloated() override { OnFloated(); }
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  // The bar is as large as its page: the docked layout's size, or floating the large one's.
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

  ITransportHost* Host() { return &m_host; }
  ITransportBar* Component() const { return m_bar; }
  CBrevanoDoc* Song() const { return m_song; }
  // The stopped position the frame last reported, for ReturnToLastLocation.
  void SetBackLocation(int tick) { m_backLocation = tick; }
  // Docked, the dock context drags the bar from this point of its client area; floating, nothing.
  void StartDragAt(CPoint point);

  // Where components and pages come from: CoCreateInstance unless a test puts its own.
  using Factory = HRESULT (*)(const CLSID& clsid, REFIID iid, void** out);
  static void SetFactory(Factory factory);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnEnableMain(WPARAM, LPARAM);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  afx_msg LRESULT OnStyleChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  class HostObject : public ITransportHost, public ITransportHost2 {
   public:
    explicit HostObject(CTPToolBar* owner) : m_owner(owner) {}
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }  // lives with its tool bar
    STDMETHOD(SetSyncMode)(INT mode) override;
    STDMETHOD(Play)() override;
    STDMETHOD(Stop)() override;
    STDMETHOD(SetRecord)(INT on) override;
    STDMETHOD(Locate)(UINT tick) override;
    STDMETHOD(SetLoop)(const TransportLoop* loop) override;
    STDMETHOD(SetClick)(INT on) override;
    STDMETHOD(SetRecordSettings)(const TransportRecordSettings* settings) override;
    STDMETHOD(SetTranspose)(INT semitones) override;
    STDMETHOD(UseTempoTrack)() override;
    STDMETHOD(ApplyTempoToTrack)() override;
    STDMETHOD(SetTempo)(INT tempo) override;
    STDMETHOD(SetTempoMode)(INT mode) override;
    STDMETHOD(TickToMeasure)(UINT tick, MeasurePosition* out) override;
    STDMETHOD(MeasureToTick)(const MeasurePosition* in, UINT* tick) override;
    STDMETHOD(TickToMilliseconds)(UINT tick, LONGLONG* ms) override;
    STDMETHOD(MillisecondsToTick)(LONGLONG ms, UINT* tick) override;
    STDMETHOD(GetMeasureBeats)(INT measure, INT* beats) override;
    STDMETHOD(GetTimeBase)(INT* out) override;
    STDMETHOD(GetTransportOptions)(TransportOptions* out) override;
    STDMETHOD(GetSongEnd)(UINT* out) override;
    STDMETHOD(GetTempo)(UINT* tempo, INT* mode) override;
    STDMETHOD(GetLoop)(TransportLoop* out) override;
    STDMETHOD(GetPosition)(UINT* out) override;
    STDMETHOD(GetRecordSettings)(TransportRecordSettings* out) override;
    STDMETHOD(BeginBarDrag)(INT x, INT y) override;
    STDMETHOD(ReturnToLastLocation)() override;

   private:
    CBrevanoDoc* Song() const { return m_owner->m_song; }
    CTPToolBar* m_owner;
  };

  HostObject m_host{this};
  IPropertyPage* m_page = nullptr;
  ITransportPage* m_pageExt = nullptr;
  ITransportBar* m_bar = nullptr;
  CBrevanoDoc* m_song;
  int m_backLocation = 0;
};
