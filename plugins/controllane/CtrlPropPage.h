// The control section's page: the COM property page an editor embeds and the frame window of
// the lane view; it answers the section interfaces by which the editor adds and removes rows,
// passes on its scrolling, block, channel, grid, pen and note colours, and asks what the rows
// show, each a thin forwarder to the view.
#pragma once

#include "framework/section/PlugSysPropPage.h"
#include "interfaces/Sections.h"
#include "plugins/controllane/CtrlDoc.h"

class CCtrlVw;

class CCtrlPropPage : public CPlugSysPropPage {
  DECLARE_DYNCREATE(CCtrlPropPage)
 public:
  CCtrlPropPage() = default;
  ~CCtrlPropPage() override = default;

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;

  CCtrlDoc* m_document = nullptr;
  CCtrlVw* m_view = nullptr;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  template <class I>
  class Part : public I {
   public:
    explicit Part(CCtrlPropPage* page) : m_page(page) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_page->InternalQueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_page->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_page->InternalRelease(); }

   protected:
    CCtrlPropPage* m_page;
  };
  class SectionPart final : public Part<IControlSection> {
   public:
    using Part::Part;
    STDMETHODIMP AddOrRemoveLane(BOOL add, int* freedHeight) override;
    STDMETHODIMP SetScrollX(int x) override;
    STDMETHODIMP ScrollBy(int dx, int dy) override;
    STDMETHODIMP SetBlock(POSITION track, POSITION block, int channel) override;
    STDMETHODIMP InvalidateTimeRange(int from, int to, int extra) override;
    STDMETHODIMP SetHeaderWidth(int width) override;
    STDMETHODIMP SetPenStyle(int interval, int shape) override;
    STDMETHODIMP SetDisplay(const SectionViewSettings* settings) override;
    STDMETHODIMP SelectAllInLane(int lane) override;
    STDMETHODIMP GetLaneKinds(int* count, void** list) override;
    STDMETHODIMP SetLaneKind(int index, int kind) override;
    STDMETHODIMP SetChannel(int channel) override;
    STDMETHODIMP SetNoteColors(int* colours, int count) override;
  };
  class Section2Part final : public Part<IControlSection2> {
   public:
    using Part::Part;
    STDMETHODIMP ShowLaneKindMenu(int index) override;
    STDMETHODIMP GetLaneInfo(int index, int* info) override;
  };
  SectionPart m_section{this};
  Section2Part m_section2{this};
};
