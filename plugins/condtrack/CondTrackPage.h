// The section's page: the COM property page an editor embeds and the frame window of the
// section view; it answers the section interfaces by which the editor shows and hides lanes,
// passes on its scrolling, repaints and settings, asks for names and edit pages and jumps
// between markers, each a thin forwarder to the view or the document.
#pragma once

#include "framework/section/PlugSysPropPage.h"
#include "interfaces/Sections.h"
#include "plugins/condtrack/CondTrackDoc.h"

class CCondTrackView;

class CCondTrackPropPage : public CPlugSysPropPage {
  DECLARE_DYNCREATE(CCondTrackPropPage)
 public:
  CCondTrackPropPage() = default;
  ~CCondTrackPropPage() override = default;

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;

  CCondTrackView* m_view = nullptr;
  CCondTrackDoc* m_document = nullptr;

 protected:
  void* FindInterface(REFIID iid) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()

 private:
  template <class I>
  class Part : public I {
   public:
    explicit Part(CCondTrackPropPage* page) : m_page(page) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_page->InternalQueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_page->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_page->InternalRelease(); }

   protected:
    CCondTrackPropPage* m_page;
  };
  class SectionPart final : public Part<ICondTrackSection> {
   public:
    using Part::Part;
    STDMETHODIMP ShowLane(int type, int* height) override;
    STDMETHODIMP HideLane(int type, int* delta) override;
    STDMETHODIMP SetScrollOrigin(int x) override;
    STDMETHODIMP ScrollBy(int dx, int dy) override;
    STDMETHODIMP InvalidateRange(int a, int b, int c) override;
    STDMETHODIMP HasSelection(BOOL* selected) override;
    STDMETHODIMP GetLaneName(int type, SectionText* out) override;
    STDMETHODIMP GetCommandName(int index, SectionText* out) override;
    STDMETHODIMP GetEditPage(int index, CLSID* page, IUnknown** object) override;
    STDMETHODIMP Refresh() override;
    STDMETHODIMP SetViewSettings(const SectionViewSettings* settings) override;
  };
  class Section2Part final : public Part<ICondTrackSection2> {
   public:
    using Part::Part;
    STDMETHODIMP JumpToMarker(BOOL forward) override;
  };
  SectionPart m_section{this};
  Section2Part m_section2{this};
};
