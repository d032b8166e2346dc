// What the two windows that embed a section plug-in share: the section site, the section's
// instance, its page and its two interfaces, finding and creating the section by its registry
// key and display name, creating its page with the section interface required, and letting
// all of it go again; keys for the page first; notifications and positions to the section.
#pragma once

#include "framework/plugins/SectionSite.h"
#include "platform/afx/CriticalSection.h"
#include "platform/afx/ui/Messages.h"
#include "platform/com/Com.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/Register.h"

template <class Section, class Section2>
class CSectionEmbed {
 public:
  CSectionEmbed() = default;
  ~CSectionEmbed() {
    ReleasePage();
    delete m_site;
  }
  CSectionEmbed(const CSectionEmbed&) = delete;
  CSectionEmbed& operator=(const CSectionEmbed&) = delete;

  BOOL CreateSite(CPlugSysDoc* document) {
    CSingleLock guard(&m_lock, TRUE);
    delete m_site;
    m_site = new CSectionSite(document);
    return TRUE;
  }
  void DeleteSite() {
    CSingleLock guard(&m_lock, TRUE);
    delete m_site;
    m_site = nullptr;
    m_entry = nullptr;
  }

  // Creates and connects the section registered under key with that display name and gives
  // the CLSID of its first page; FALSE without a site, a section, its object or a page.
  BOOL FindSection(LPCSTR key, LPCSTR name, CLSID* page) {
    if (!m_site) return FALSE;
    m_site->AddFromRegistry(key);
    m_entry = m_site->FindByName(name);
    if (!m_entry || !m_entry->m_client) return FALSE;
    ISpecifyPropertyPages* specify = nullptr;
    if (FAILED(m_entry->m_client->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) ||
        !specify)
      return FALSE;
    CAUUID pages{0, nullptr};
    const HRESULT hr = specify->GetPages(&pages);
    specify->Release();
    const BOOL found = SUCCEEDED(hr) && pages.cElems > 0 && pages.pElems;
    if (found) *page = pages.pElems[0];
    CoTaskMemFree(pages.pElems);
    return found;
  }

  // The page of clsid, answering the section interface (kept from then on, whatever follows),
  // given the site (when one) and the section's object; null on failure, the page released.
  IPropertyPage* CreateSectionPage(const CLSID& clsid, IPropertyPageSite* site) {
    IPropertyPage* page = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IPropertyPage, reinterpret_cast<void**>(&page))) ||
        !page)
      return nullptr;
    if (FAILED(page->QueryInterface(zep::uuidof<Section>(), reinterpret_cast<void**>(&m_section))) || !m_section) {
      m_section = nullptr;
      page->Release();
      return nullptr;
    }
    if (FAILED(page->QueryInterface(zep::uuidof<Section2>(), reinterpret_cast<void**>(&m_section2)))) m_section2 = nullptr;
    if (site) page->SetPageSite(site);
    IUnknown* object = m_entry ? static_cast<IUnknown*>(m_entry->m_client) : nullptr;
    if (FAILED(page->SetObjects(object ? 1 : 0, object ? &object : nullptr))) {
      if (site) page->SetPageSite(nullptr);
      page->Release();
      return nullptr;
    }
    m_pageHasSite = site != nullptr;
    return page;
  }

  // Releases both interfaces and hides, deactivates and lets the page go.
  void ReleasePage() {
    if (m_section) m_section->Release();
    if (m_section2) m_section2->Release();
    m_section = nullptr;
    m_section2 = nullptr;
    if (!m_page) return;
    m_page->Show(SW_HIDE);
    m_page->Deactivate();
    m_page->SetObjects(0, nullptr);
    if (m_pageHasSite) m_page->SetPageSite(nullptr);
    m_page->Release();
    m_page = nullptr;
  }

  // The page's own handling of a key; E_UNEXPECTED without a page.
  HRESULT TranslateSectionKey(MSG* msg) { return m_page ? m_page->TranslateAccelerator(msg) : E_UNEXPECTED; }
  // Keyboard messages go to the page first: TRUE when it took one.
  BOOL PageTakesKey(MSG* msg) {
    return msg && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_page &&
           m_page->TranslateAccelerator(msg) == S_OK;
  }
  void SetSectionParam(DWORD id, DWORD value) {
    if (m_site) m_site->m_paneMap.SetAt(id, value);
  }
  void ForwardNotification(const tagMPNOTIFY* record) {
    CSingleLock guard(&m_lock, TRUE);
    if (m_site && record) m_site->FireNotify(record);
  }
  void ForwardPlayPosition(int ticks) {
    CSingleLock guard(&m_lock, TRUE);
    if (m_site) m_site->FireEvent(ticks);
  }

  CSectionSite* m_site = nullptr;
  CCriticalSection m_lock;
  CMidiPluginInfo* m_entry = nullptr;
  IPropertyPage* m_page = nullptr;
  Section* m_section = nullptr;
  Section2* m_section2 = nullptr;

 private:
  BOOL m_pageHasSite = FALSE;
};
