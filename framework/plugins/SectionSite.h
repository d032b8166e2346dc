// The host an editor gives an embedded section (the control section, the conductor-track
// section): a MIDI plug-in list that also answers ISectionSite, through which the section
// reaches the editor's views (scrolling in step, time bands, time and x conversions, view
// notifications, status texts) and runs one of the editor's MIDI plug-ins on its selection.
// The embedding view hands it the document's notifications and play positions (FireNotify,
// FireEvent), which reach the section's sinks as they would from the main host.
#pragma once

#include "framework/doc/PlugDoc.h"
#include "framework/plugins/MidiPluginList.h"
#include "interfaces/Sections.h"
#include "platform/afx/Map.h"

class CSectionSite : public CMidiPluginList {
 public:
  explicit CSectionSite(CPlugSysDoc* document);
  ~CSectionSite() override;

  // Creates and connects (mode 1) the first catalogue entry of that display name, ignoring
  // case; null when none has it or it cannot be made.
  CMidiPluginInfo* FindByName(LPCSTR displayName);
  ISectionSite* GetSectionSite() { return &m_site; }

  // Section status ids to the embedding frame's status-bar panes.
  CMap<DWORD, DWORD, DWORD, DWORD> m_paneMap{10};
  // The plug-ins a section may run, by catalogue index.
  CMidiPluginList* m_midiPlugins;
  CPlugDoc* m_pPlugDoc;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  class SitePart final : public ISectionSite {
   public:
    explicit SitePart(CSectionSite* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_owner->QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_owner->Release(); }
    STDMETHODIMP SyncScroll(BYTE flags) override;
    STDMETHODIMP InvalidateRange(int a, int b, BYTE c) override;
    STDMETHODIMP TimeToX(WPARAM time, int* x) override;
    STDMETHODIMP XToTime(WPARAM x, int* time) override;
    STDMETHODIMP QueryValue(int value, int* out) override;
    STDMETHODIMP NotifyViews(int code) override;
    STDMETHODIMP SetStatusText(DWORD id, WCHAR* text) override;
    STDMETHODIMP RunMidiPlugin(int index) override;

   private:
    CSectionSite* m_owner;
  };
  SitePart m_site{this};
};
