// Fake sections for the framework's tests: for each a connectable document that offers one
// property page, and the page that answers the section's interfaces (the conductor track with
// three rows and one settings command, the control section with its lanes), logging every call
// where the tests read it. Activated in a real window, a page shows a window of its own with
// made-up lanes (tempo line and markers, or velocity bars) that follow the scroll origin.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/tests/modules/FwTestSections.h"
#include "interfaces/MPClient.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/PropertyPage.h"

namespace {

using zep::fwtest::SectionLog;

SectionLog g_log;
// The site of the section connected last.
ISectionSite* g_site = nullptr;

// The length includes the terminator. The result is null if the allocation fails; otherwise its
// receiver frees it with CoTaskMemFree.
WCHAR* TaskCopy(const char16_t* text) {
  const size_t n = std::char_traits<char16_t>::length(text) + 1;
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
  if (out) std::memcpy(out, text, n * sizeof(WCHAR));
  return out;
}

// Gives the unused strings empty allocated text instead of null, so the caller has three strings
// to free.
HRESULT FillPageInfo(PROPPAGEINFO* info, const char16_t* title, SIZE size) {
  info->pszTitle = TaskCopy(title);
  info->pszDocString = TaskCopy(u"");
  info->pszHelpFile = TaskCopy(u"");
  info->size = size;
  info->dwHelpContext = 0;
  return S_OK;
}

// What both fake pages log the same way.
HRESULT LogOrigin(int x) {
  g_log.origin = x;
  return S_OK;
}
// Scroll steps add up, unlike the origin, which is overwritten: steps of 5 and -2 leave 3.
HRESULT LogScroll(int dx, int dy) {
  g_log.scrollDx += dx;
  g_log.scrollDy += dy;
  return S_OK;
}
HRESULT LogRange(int a, int b, int c) {
  g_log.rangeA = a;
  g_log.rangeB = b;
  g_log.rangeC = c;
  return S_OK;
}
// Null is refused before anything is logged, so settingsCalls counts only calls that brought
// settings.
HRESULT LogSettings(const SectionViewSettings* settings) {
  if (!settings) return E_INVALIDARG;
  g_log.lastSettings = *settings;
  ++g_log.settingsCalls;
  return S_OK;
}

// What a fake page shows: kind 0 the conductor track's lanes, 1 the control section's.
class SectionWindow : public CWnd {
 public:
  int kind = 0;
  int origin = 0;

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    if (kind == 0) {
      dc.FillSolidRect(&r, RGB(0xFF, 0xF4, 0xD8));
      CPen tempo(PS_SOLID, 2, RGB(0xC0, 0x60, 0x00));
      CPen* old = dc.SelectObject(&tempo);
      // Starts left of the window so that a segment cut by the edge is still drawn. With origin
      // 100, x runs -100, 140, 380; x + origin is 0, 240, 480, giving steps 0, 1, 2 and lines at
      // 6, 9 and 12 pixels from the top.
      for (int x = -(origin % 240); x < r.right; x += 240) {
        const int step = ((x + origin) / 240) % 3;
        dc.MoveTo(x, r.top + 6 + 3 * step);
        dc.LineTo(x + 240, r.top + 6 + 3 * step);
        dc.FillSolidRect(x, r.bottom - 14, 4, 12, RGB(0x30, 0x90, 0x30));
      }
      // The pen must be out of the device context before its destructor deletes it at the end of
      // this block.
      dc.SelectObject(old);
    } else {
      dc.FillSolidRect(&r, RGB(0xF0, 0xF0, 0xFF));
      for (int x = -(origin % 60); x < r.right; x += 60) {
        // Bar heights vary by position but stay fixed to the content while scrolling. In a window
        // 45 high the divisor is max(21, 35) - 20 = 15, so bar 1 is 20 + 37 % 15 = 27 high. The
        // floor of 21 keeps the divisor at 1 or more in a very low window.
        const int h = 20 + ((x + origin) / 60 * 37) % (std::max(21, static_cast<int>(r.Height()) - 10) - 20);
        dc.FillSolidRect(x + 2, r.bottom - h, 6, h, RGB(0x60, 0x40, 0xA0));
      }
    }
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SectionWindow, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

// The object a settings command edits.
class Settings : public zep::com::Object<IUnknown> {
 public:
  // Counts live Settings objects, so a test can tell whether the host released the one from
  // GetEditPage.
  Settings() { ++g_log.editPageRefs; }
  ~Settings() override { --g_log.editPageRefs; }
};

// The page of the settings command: takes the command's object and applies when asked.
class SettingsPage : public zep::com::Object<IPropertyPage> {
 public:
  SettingsPage() { ++g_log.settingsPages; }
  ~SettingsPage() override {
    --g_log.settingsPages;
    if (m_object) m_object->Release();
  }
  STDMETHODIMP SetPageSite(IPropertyPageSite*) override { return S_OK; }
  STDMETHODIMP Activate(HWND, LPCRECT, BOOL) override {
    // Dirty from the moment it is activated, without any user input, so that a host asking
    // IsPageDirty has something to apply. Apply clears it again.
    m_dirty = true;
    return S_OK;
  }
  STDMETHODIMP Deactivate() override { return S_OK; }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    return FillPageInfo(info, u"Tempo Settings", SIZE{200, 80});
  }
  // Keeps a counted reference to the first object only. A count of 0 drops the current object,
  // while settingsObjectGiven keeps its last value.
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
    if (m_object) m_object->Release();
    m_object = count && objects ? objects[0] : nullptr;
    if (m_object) m_object->AddRef();
    // The cast tells whether the host passed on the object made by CondPage::GetEditPage or some
    // other one.
    if (m_object) g_log.settingsObjectGiven = dynamic_cast<Settings*>(m_object) != nullptr;
    return S_OK;
  }
  STDMETHODIMP Show(UINT) override { return S_OK; }
  STDMETHODIMP Move(LPCRECT) override { return S_OK; }
  STDMETHODIMP IsPageDirty() override { return m_dirty ? S_OK : S_FALSE; }
  STDMETHODIMP Apply() override {
    ++g_log.settingsApplied;
    m_dirty = false;
    return S_OK;
  }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  IUnknown* m_object = nullptr;
  bool m_dirty = false;
};

// The page CLSID is a template argument, so one class serves both sections and each still has a
// document type of its own.
template <const CLSID* Page>
class SectionDoc : public zep::com::Object<IMPClient, ISpecifyPropertyPages> {
 public:
  ~SectionDoc() override {
    // Covers a document destroyed without Disconnect. The comparison keeps a site that a later
    // connection has put in g_site.
    if (g_site == m_site) g_site = nullptr;
  }
  // The site is held unowned: it outlives the connection.
  STDMETHODIMP Connect(IUnknown* host, IMPClientSite*, DWORD, DWORD, DWORD*) override {
    ++g_log.connects;
    ISectionSite* site = nullptr;
    // A host without ISectionSite is accepted as well: Connect succeeds and g_site stays as it
    // was.
    if (host && SUCCEEDED(host->QueryInterface(IID_ISectionSite, reinterpret_cast<void**>(&site))) && site) {
      site->Release();
      m_site = g_site = site;
    }
    return S_OK;
  }
  STDMETHODIMP Disconnect() override {
    ++g_log.disconnects;
    // Must come before m_site is cleared, since it compares the two.
    if (g_site == m_site) g_site = nullptr;
    m_site = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetPages(CAUUID* pages) override {
    pages->cElems = 1;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    pages->pElems[0] = *Page;
    return S_OK;
  }

 private:
  ISectionSite* m_site = nullptr;
};

// The property page half both fakes share.
template <class... Sections>
class PageBase : public zep::com::Object<IPropertyPage, Sections...> {
 public:
  // pagesCreated only grows, while livePages falls again in the destructor; together they tell a
  // page that was recreated from one that was kept.
  PageBase() {
    ++g_log.pagesCreated;
    ++g_log.livePages;
  }
  ~PageBase() override {
    --g_log.livePages;
    // Needed when the page is released while still active.
    if (m_window.GetSafeHwnd()) m_window.DestroyWindow();
  }
  // Picks the drawing for the window. Activate asks for it, not the constructor, where the derived
  // override would not yet be in effect.
  virtual int WindowKind() const { return 0; }

  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
    // Stays true when the host later clears the site with null. The site itself is not kept.
    if (site) g_log.siteGiven = true;
    return S_OK;
  }
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override {
    ++g_log.activations;
    if (rect) g_log.activatedRect = *rect;
    // With a parent that is no real window the call is only logged, so tests can run without any
    // windows. A second Activate keeps the existing window.
    if (rect && ::IsWindow(parent) && !m_window.GetSafeHwnd()) {
      m_window.kind = WindowKind();
      // Created without WS_VISIBLE, so nothing appears until Show.
      m_window.Create(nullptr, nullptr, WS_CHILD, *rect, CWnd::FromHandle(parent), 0);
    }
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    ++g_log.deactivations;
    // Leaves m_window free for a new Create on the next Activate; its origin member survives.
    if (m_window.GetSafeHwnd()) m_window.DestroyWindow();
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    if (g_log.failPageInfo) return E_FAIL;
    return FillPageInfo(info, u"", SIZE{300, 45});
  }
  STDMETHODIMP SetObjects(ULONG count, IUnknown**) override {
    // Only a call that hands objects over can fail; clearing them with a count of 0 still works.
    if (count && g_log.failSetObjects) return E_FAIL;
    g_log.objectsGiven = static_cast<int>(count);
    return S_OK;
  }
  STDMETHODIMP Show(UINT cmd) override {
    if (cmd == SW_HIDE) ++g_log.hides;
    else ++g_log.shows;
    // Every command but SW_HIDE becomes SW_SHOWNA, which shows the window without activating it.
    if (m_window.GetSafeHwnd()) m_window.ShowWindow(cmd == SW_HIDE ? SW_HIDE : SW_SHOWNA);
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT rect) override {
    if (rect) g_log.movedRect = *rect;
    if (rect && m_window.GetSafeHwnd()) m_window.MoveWindow(rect, TRUE);
    return S_OK;
  }

 protected:
  // The origin is stored even while no window exists, so one created later paints at the right
  // place from the start.
  HRESULT Follow(int x) {
    m_window.origin = x;
    if (m_window.GetSafeHwnd()) m_window.Invalidate();
    return LogOrigin(x);
  }
  SectionWindow m_window;

 public:
  STDMETHODIMP IsPageDirty() override { return S_FALSE; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  // F5 belongs to the section.
  STDMETHODIMP TranslateAccelerator(MSG* msg) override {
    return msg && msg->message == WM_KEYDOWN && msg->wParam == 0x74 ? S_OK : S_FALSE;
  }
};

class CondPage : public PageBase<ICondTrackSection, ICondTrackSection2> {
 public:
  void* FindInterface(REFIID iid) override {
    // Lets a test present a page that knows only the first interface. ControlPage does the same
    // for its own pair.
    if (iid == IID_ICondTrackSection2 && g_log.noSection2) return nullptr;
    return PageBase::FindInterface(iid);
  }

  // ---- ICondTrackSection
  STDMETHODIMP ShowLane(int type, int* height) override {
    *height = type == 2 ? 15 : type == 0 ? 20 : 0;
    // Only types 2 and 0 have a height; any other type fails and is not logged.
    if (!*height) return E_FAIL;
    if (g_log.condLaneCount < 20) {
      // Newest lane first: showing 0 and then 2 gives {2, 0}. The ranges overlap and move right,
      // so the copy must run from the back. At 20 entries logging stops, but the call still
      // succeeds.
      std::copy_backward(g_log.condLanes, g_log.condLanes + g_log.condLaneCount, g_log.condLanes + g_log.condLaneCount + 1);
      g_log.condLanes[0] = type;
      ++g_log.condLaneCount;
    }
    return S_OK;
  }
  STDMETHODIMP HideLane(int type, int* delta) override {
    *delta = type == 2 ? -15 : type == 0 ? -20 : 0;
    // Takes out every entry of this type and closes the gaps. Hiding a type that is not listed
    // changes nothing and still returns S_OK.
    int* end = std::remove(g_log.condLanes, g_log.condLanes + g_log.condLaneCount, type);
    g_log.condLaneCount = static_cast<int>(end - g_log.condLanes);
    return S_OK;
  }
  STDMETHODIMP SetScrollOrigin(int x) override { return Follow(x); }
  STDMETHODIMP ScrollBy(int dx, int dy) override { return LogScroll(dx, dy); }
  STDMETHODIMP InvalidateRange(int a, int b, int c) override { return LogRange(a, b, c); }
  STDMETHODIMP HasSelection(BOOL* selected) override {
    *selected = g_log.selected;
    return S_OK;
  }
  // The argument is a row number, not a lane id: row 0 answers id 2, row 1 id 0 and row 2 id 4.
  // ShowLane has heights for 2 and 0 but not for 4.
  STDMETHODIMP GetLaneName(int type, SectionText* out) override {
    static const struct {
      const char16_t* text;
      int id;
    } rows[] = {{u"Tempo\n&Tempo", 2}, {u"Marker", 0}, {u"Chord\n&Chord\nmore", 4}};
    if (!out) return E_POINTER;
    // The table above must have at least kCondRowCount entries, as this is the only bounds check.
    if (g_log.noRows || type < 0 || type >= zep::fwtest::kCondRowCount) return E_FAIL;
    out->text = TaskCopy(rows[type].text);
    out->id = rows[type].id;
    return S_OK;
  }
  STDMETHODIMP GetCommandName(int index, SectionText* out) override {
    if (!out) return E_POINTER;
    if (g_log.noRows || index != 0) return E_FAIL;
    out->text = TaskCopy(u"Insert &Tempo...");
    // This id, not the row index 0, is what GetEditPage accepts.
    out->id = 7;
    return S_OK;
  }
  STDMETHODIMP GetEditPage(int index, CLSID* page, IUnknown** object) override {
    if (!page || !object || index != 7) return E_INVALIDARG;
    *page = zep::fwtest::kCondSettingsPage;
    auto* settings = new Settings;
    // This reference passes to the caller, who has to release it.
    settings->AddRef();
    *object = settings;
    return S_OK;
  }
  STDMETHODIMP Refresh() override {
    ++g_log.refreshes;
    return S_OK;
  }
  STDMETHODIMP SetViewSettings(const SectionViewSettings* settings) override { return LogSettings(settings); }

  // ---- ICondTrackSection2
  STDMETHODIMP JumpToMarker(BOOL forward) override {
    ++g_log.jumps;
    g_log.lastJump = forward;
    return S_OK;
  }
};


class ControlPage : public PageBase<IControlSection, IControlSection2> {
 public:
  int WindowKind() const override { return 1; }
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IControlSection2 && g_log.noSection2) return nullptr;
    return PageBase::FindInterface(iid);
  }

  // ---- IControlSection
  STDMETHODIMP AddOrRemoveLane(BOOL add, int* freedHeight) override {
    // The pointer is required for adding too, although only a removal writes to it.
    if (!freedHeight) return E_INVALIDARG;
    if (add) {
      // The lane count stays between 1 and 3 once it is in that range: adding fails at 3, removing
      // fails at 1.
      if (g_log.lanes >= 3) return E_FAIL;
      ++g_log.lanes;
      return S_OK;
    }
    if (g_log.lanes <= 1) return E_FAIL;
    --g_log.lanes;
    *freedHeight = 97;
    return S_OK;
  }
  STDMETHODIMP SetScrollX(int x) override { return Follow(x); }
  STDMETHODIMP ScrollBy(int dx, int dy) override { return LogScroll(dx, dy); }
  STDMETHODIMP SetBlock(POSITION, POSITION block, int channel) override {
    g_log.block = block;
    // SetChannel writes the same field, so the later of the two calls decides what the test sees.
    g_log.channel = channel;
    return S_OK;
  }
  STDMETHODIMP InvalidateTimeRange(int from, int to, int extra) override { return LogRange(from, to, extra); }
  STDMETHODIMP SetHeaderWidth(int width) override {
    g_log.headerWidth = width;
    return S_OK;
  }
  STDMETHODIMP SetPenStyle(int interval, int shape) override {
    g_log.penInterval = interval;
    g_log.penShape = shape;
    return S_OK;
  }
  STDMETHODIMP SetDisplay(const SectionViewSettings* settings) override {
    // The grid value is taken only if the mask marks it as set. Null settings fall through to
    // LogSettings, which refuses them.
    if (settings && (settings->mask & kViewGrid)) g_log.sectionGrid = settings->grid;
    return LogSettings(settings);
  }
  STDMETHODIMP SelectAllInLane(int code) override {
    g_log.selectAllCode = code;
    return S_OK;
  }
  STDMETHODIMP GetLaneKinds(int*, void**) override { return E_NOTIMPL; }
  STDMETHODIMP SetLaneKind(int index, int kind) override {
    if (index < 0 || index >= 3) return E_INVALIDARG;
    g_log.laneKinds[index] = kind;
    return S_OK;
  }
  STDMETHODIMP SetChannel(int channel) override {
    g_log.channel = channel;
    return S_OK;
  }
  STDMETHODIMP SetNoteColors(int* colours, int count) override {
    ++g_log.noteColourCalls;
    g_log.noteColourCount = count;
    if (colours && count == 128) std::copy(colours, colours + 128, g_log.noteColours);
    // The page takes over the array and frees it on every path, even when the count is refused, so
    // the caller must use CoTaskMemAlloc and not touch it afterwards. The copy above has to come
    // first.
    CoTaskMemFree(colours);
    return count == 128 ? S_OK : E_INVALIDARG;
  }

  // ---- IControlSection2
  STDMETHODIMP ShowLaneKindMenu(int index) override {
    g_log.laneMenu = index;
    return S_OK;
  }
  STDMETHODIMP GetLaneInfo(int index, int* info) override {
    if (!info) return E_POINTER;
    if (index >= g_log.lanes) return E_INVALIDARG;
    // A lane whose kind was never set holds 0 and reports 129. After SetLaneKind(1, 7) with two
    // lanes, lane 1 reports 7.
    info[0] = index >= 0 && index < 3 && g_log.laneKinds[index] ? g_log.laneKinds[index] : 129;
    info[1] = 90;
    return S_OK;
  }
};

template <class T>
HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* p = new T;
  // Holds the object through QueryInterface, so a refused interface destroys it in Release and a
  // granted one leaves only the caller's reference.
  p->AddRef();
  HRESULT hr = p->QueryInterface(riid, ppv);
  p->Release();
  return hr;
}

const CLSID kCondDoc = zep::fwtest::kCondSectionDoc;
const CLSID kCondPage = zep::fwtest::kCondSectionPage;
const CLSID kCondSettings = zep::fwtest::kCondSettingsPage;
const CLSID kCtrlDoc = zep::fwtest::kCtrlSectionDoc;
const CLSID kCtrlPage = zep::fwtest::kCtrlSectionPage;
// Documents and pages are registered separately; a document only names its page's CLSID, and the
// page has to be creatable through its own row.
const zep::com::ClassEntry kClasses[] = {{&kCondDoc, Create<SectionDoc<&zep::fwtest::kCondSectionPage>>},
                                         {&kCondPage, Create<CondPage>},
                                         {&kCondSettings, Create<SettingsPage>},
                                         {&kCtrlDoc, Create<SectionDoc<&zep::fwtest::kCtrlSectionPage>>},
                                         {&kCtrlPage, Create<ControlPage>}};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT zep::fwtest::SectionLog* FwTestSectionLog() { return &g_log; }

// Goes through the site of the section connected last. Before any connection, or once that section
// has disconnected, it returns E_FAIL.
ZEP_EXPORT HRESULT FwTestSectionRunMidiPlugin(int index) { return g_site ? g_site->RunMidiPlugin(index) : E_FAIL; }
