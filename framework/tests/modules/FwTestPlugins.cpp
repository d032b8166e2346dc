// MIDI plug-ins for the framework's job tests, one class per behaviour: doubling velocities,
// deleting every event, inserting an event per call, one without IMPClientMode, one with no
// usable mode, one that takes no processing occasion, a real-time one that moves events, and an
// audio one that writes a quieter copy of each wave file it is given.
// Each logs its processing calls (occasions, range, events seen) where the tests read them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/tests/modules/FwTestPlugins.h"
#include "platform/com/Module.h"
#include "platform/com/Persist.h"
#include "platform/com/PropertyPage.h"

namespace {

using zep::fwtest::PluginKind;

// Gathers in one module-wide record what the plug-ins and pages do, and hands it to the tests by
// pointer. Create and CreatePage build objects from the class table. A Plugin then reports its
// connection, modes, saved state and processing calls here, and a Page reports its lifetime and
// rectangles. Data also flows the other way: stateToSave, clean and failLoad are read by the
// persistence methods. Static storage starts it at zero, and counts add up over all instances
// until something outside the classes clears them.
zep::fwtest::PluginLog g_log;

std::string Narrow(const WCHAR* w) {
  std::string out;
  for (; w && *w; ++w) out += static_cast<char>(*w);
  return out;
}

// Copies up to and including index size(), so the terminator comes along. The cast through
// unsigned char stops sign extension: byte 0xE9 becomes 0x00E9. Whoever receives the block frees
// it with CoTaskMemFree.
WCHAR* TaskPath(const std::string& s) {
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
  for (size_t i = 0; i <= s.size(); ++i) out[i] = static_cast<WCHAR>(static_cast<unsigned char>(s[i]));
  return out;
}

// A file counts as existing only if it can be opened for reading.
bool Exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The copy of a RIFF WAVE file with its 16-bit samples halved; empty when the file is not one.
std::string WriteHalved(const std::string& source) {
  FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) return {};
  std::vector<unsigned char> bytes;
  unsigned char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(in);
  // The length test comes first, so the comparisons never read past a short file.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return {};
  // Chunk sizes may lie at unaligned offsets, hence memcpy rather than a cast pointer.
  auto word = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  int bits = 0;
  // Walks the chunks after the 12-byte RIFF header. A 16-byte "fmt " chunk at 12 is followed by
  // the next chunk at 12 + 8 + 16 = 36.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = word(at + 4);
    // Bits per sample is a little-endian word 14 bytes into the chunk body, so at + 22 after the
    // 8-byte chunk header.
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 24 <= bytes.size()) bits = bytes[at + 22] | bytes[at + 23] << 8;
    // Samples change only if a "fmt " chunk announcing 16 bits came earlier. With other depths the
    // samples stay as they are and the copy is still written. The inner loop stops at the end of
    // the chunk or of the file, whichever is first.
    if (std::memcmp(bytes.data() + at, "data", 4) == 0 && bits == 16)
      for (size_t s = at + 8; s + 2 <= bytes.size() && s + 2 <= at + 8 + size; s += 2) {
        int16_t v = 0;
        std::memcpy(&v, bytes.data() + s, 2);
        // Division rounds toward zero: 5 becomes 2 and -5 becomes -2.
        v = static_cast<int16_t>(v / 2);
        std::memcpy(bytes.data() + s, &v, 2);
      }
    // RIFF pads chunks to an even length without counting the pad byte in the size: a 5-byte body
    // advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  // Drops the last four characters without looking at them, which suits ".wav": "take.wav" gives
  // "take-halved-1.wav", or "-2" if that one exists.
  const std::string stem = source.size() > 4 ? source.substr(0, source.size() - 4) : source;
  std::string target;
  for (int n = 1; target.empty() || Exists(target); ++n) target = stem + "-halved-" + std::to_string(n) + ".wav";
  FILE* out = std::fopen(target.c_str(), "wb");
  if (!out) return {};
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. A failed close counts
  // as failure too, since buffered data may be lost there.
  return std::fclose(out) == 0 && written ? target : std::string();
}

class Plugin : public zep::com::Object<IMPClient, IMPClientMode, ISpecifyPropertyPages, IPersistStream> {
 public:
  explicit Plugin(PluginKind kind) : m_kind(kind) {}

  STDMETHODIMP Connect(IUnknown* host, IMPClientSite*, DWORD mode, DWORD, DWORD* occasions) override {
    g_log.connectMode = mode;
    // The other kinds leave the value the host passed in untouched.
    if (m_kind == PluginKind::NoOccasion) *occasions = 0x10;
    // A host that hands the song's interfaces on: remember whether it answered them.
    IUnknown* list = nullptr;
    // A successful QueryInterface returns a counted reference. Only the answer matters here, so it
    // is given back at once.
    g_log.hostHasEventList = SUCCEEDED(host->QueryInterface(IID_IMPEventList, reinterpret_cast<void**>(&list)));
    if (list) list->Release();
    IUnknown* mixer = nullptr;
    g_log.hostHasMixer = SUCCEEDED(host->QueryInterface(IID_IMPMixerHost, reinterpret_cast<void**>(&mixer)));
    if (mixer) mixer->Release();
    return S_OK;
  }
  STDMETHODIMP Disconnect() override {
    ++g_log.disconnects;
    return S_OK;
  }

  // First and current mode are 1 for every kind. Only the supported value varies: 4 for BadModes,
  // 1 for RealTime, 3 for the rest.
  STDMETHODIMP GetModes(int* first, int* current, int* supported) override {
    *first = *current = 1;
    *supported = m_kind == PluginKind::BadModes ? 4 : m_kind == PluginKind::RealTime ? 1 : 3;
    return S_OK;
  }
  STDMETHODIMP SetMode(int mode) override {
    g_log.agreedMode = mode;
    return S_OK;
  }

  // Logs the range, then walks the list once, noting each event before m_kind decides how to edit
  // it. It returns S_OK even when an edit fails; the edit's own result goes into lastResult, where
  // the last edit of the call wins.
  STDMETHODIMP ProcessEvents(IMPEventListLocal* list, EventRange* range) override {
    // Once kMaxCalls (32) slots are used, callCount stays at 32 and each further call overwrites
    // slot 0.
    zep::fwtest::PluginCall& call = g_log.calls[g_log.callCount < zep::fwtest::kMaxCalls ? g_log.callCount++ : 0];
    // Clears what a reused slot held. A call that edits nothing therefore shows lastResult as 0,
    // which equals S_OK.
    call = {};
    call.occasions = range->occasions;
    call.format = range->format;
    call.start = range->start;
    call.end = range->end;
    POSITION at = nullptr, next = nullptr;
    tagMPEVENT e{};
    HRESULT hr = list->GetFirst(&at, &e, &next, MPFILTER_ALLKINDS);
    while (SUCCEEDED(hr) && at) {
      // Times are stored for the first 16 events only, but the count goes on: 20 events give
      // events = 20 and 16 times. The time is the one before any edit.
      if (call.events < zep::fwtest::kMaxEvents) call.times[call.events] = e.time;
      ++call.events;
      switch (m_kind) {
        case PluginKind::Velocity:
          // Clamped to 127, the highest MIDI data value: 50 becomes 100, 64 becomes 127.
          e.bytes[1] = static_cast<BYTE>(e.bytes[1] * 2 > 127 ? 127 : e.bytes[1] * 2);
          call.lastResult = list->Set(at, &e);
          break;
        case PluginKind::Delete:
          call.lastResult = list->Delete(at);
          break;
        case PluginKind::RealTime:
          e.time += 1000;  // later by 0.1 ms of real time
          call.lastResult = list->Set(at, &e);
          break;
        case PluginKind::HalveAudio:
          if (e.kind == MPEVENT_AUDIO) {
            const std::string halved = WriteHalved(Narrow(e.path));
            // The old path is freed only after Narrow has copied it. If no copy could be written,
            // path becomes null, the list entry is not set and E_FAIL is logged.
            CoTaskMemFree(e.path);
            e.path = halved.empty() ? nullptr : TaskPath(halved);
            call.lastResult = e.path ? list->Set(at, &e) : E_FAIL;
          }
          break;
        default:
          break;
      }
      // Frees the block that came with the event, after the switch because Set still needs it. A
      // case that replaces path must leave a CoTaskMemAlloc block or null; CoTaskMemFree accepts
      // null.
      if (e.kind == MPEVENT_AUDIO) CoTaskMemFree(e.path);
      else if (e.kind & 0x1F0000) CoTaskMemFree(e.data);
      hr = list->GetNext(&at, &e, &next, MPFILTER_ALLKINDS);
    }
    // Runs once per call, even when the walk saw no event. With a range starting at 480 the note
    // lands at 490.
    if (m_kind == PluginKind::Insert) {
      tagMPEVENT n{};
      n.kind = MPEVENT_NOTE;
      n.time = range->start + 10;
      n.format = range->format;
      n.bytes[0] = 72;
      n.bytes[1] = 64;
      n.duration = 30;
      call.lastResult = list->Insert(nullptr, &n);
      // The item just inserted is invisible and cannot be deleted in this call.
      POSITION first = nullptr, after = nullptr;
      tagMPEVENT seen{};
      list->GetFirst(&first, &seen, &after, MPFILTER_ALLKINDS);
      call.deleteNewResult = list->Delete(nullptr);
    }
    return S_OK;
  }

  // The velocity plug-in has one page, the delete plug-in three, the insert plug-in a narrow one.
  STDMETHODIMP GetPages(CAUUID* pages) override {
    using zep::fwtest::PageKind;
    // Kinds not named below keep an empty list and so report no pages.
    std::vector<PageKind> kinds;
    if (m_kind == PluginKind::Velocity || m_kind == PluginKind::HalveAudio) kinds = {PageKind::Small};
    else if (m_kind == PluginKind::Delete) kinds = {PageKind::Small, PageKind::Large, PageKind::Narrow};
    else if (m_kind == PluginKind::Insert) kinds = {PageKind::Narrow};
    pages->cElems = static_cast<ULONG>(kinds.size());
    // One extra element keeps the request above zero bytes for a kind without pages. The caller
    // frees the array.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * (kinds.size() + 1)));
    for (size_t i = 0; i < kinds.size(); ++i) pages->pElems[i] = zep::fwtest::PageClsidOf(kinds[i]);
    return S_OK;
  }

  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = zep::fwtest::ClsidOf(m_kind);
    return S_OK;
  }
  // S_OK means dirty in IPersistStream, so the plug-in asks to be saved unless the test sets
  // clean.
  STDMETHODIMP IsDirty() override { return g_log.clean ? S_FALSE : S_OK; }
  STDMETHODIMP Load(IStream* stream) override {
    ULONG got = 0;
    DWORD v = 0;
    stream->Read(&v, 4, &got);
    // Recorded before failLoad is looked at, so the test can see what was read even when Load
    // reports failure. An empty stream leaves 0.
    g_log.loadedState = v;
    return g_log.failLoad ? E_FAIL : S_OK;
  }
  STDMETHODIMP Save(IStream* stream, BOOL) override {
    ULONG put = 0;
    return stream->Write(&g_log.stateToSave, 4, &put);
  }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
    // Must match the four bytes Save writes.
    size->QuadPart = 4;
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID riid) override {
    // The class does implement IMPClientMode; hiding it here is what makes the NoMode kind.
    if (riid == IID_IMPClientMode && m_kind == PluginKind::NoMode) return nullptr;
    // IPersist is only a base of IPersistStream and not in the class's interface list, so it is
    // answered by hand.
    if (riid == IID_IPersist) return static_cast<IPersistStream*>(this);
    return Object::FindInterface(riid);
  }

 private:
  PluginKind m_kind;
};

OLECHAR* TaskText(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  auto* out = static_cast<OLECHAR*>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR)));
  for (size_t i = 0; i <= n; ++i) out[i] = s[i];
  return out;
}

class Page : public zep::com::Object<IPropertyPage> {
 public:
  // Counted up here and down in the destructor, so a value above zero after a test shows a page
  // someone still holds.
  explicit Page(zep::fwtest::PageKind kind) : m_kind(kind) { ++g_log.livePages; }
  ~Page() override { --g_log.livePages; }
  STDMETHODIMP SetPageSite(IPropertyPageSite*) override { return S_OK; }
  STDMETHODIMP Activate(HWND, LPCRECT rect, BOOL) override {
    ++g_log.pageActivations;
    // Move writes the same field, so it holds the rectangle of whichever call came last. A null
    // rectangle leaves it alone.
    if (rect) g_log.lastPageRect = *rect;
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    ++g_log.pageDeactivations;
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    // Both tables are indexed by the PageKind value, so their order must follow the enum.
    static const SIZE sizes[] = {{200, 100}, {300, 150}, {90, 60}};
    static const char16_t* titles[] = {u"Small", u"Large", u"Narrow"};
    const auto i = static_cast<size_t>(m_kind);
    info->size = sizes[i];
    info->pszTitle = TaskText(titles[i]);
    info->pszDocString = TaskText(u"Test pages");
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }
  STDMETHODIMP SetObjects(ULONG, IUnknown**) override { return S_OK; }
  STDMETHODIMP Show(UINT) override {
    ++g_log.pageShows;
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT rect) override {
    if (rect) g_log.lastPageRect = *rect;
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override { return S_FALSE; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  zep::fwtest::PageKind m_kind;
};

template <zep::fwtest::PageKind K>
HRESULT CreatePage(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* p = new Page(K);
  // The temporary reference keeps the object alive during QueryInterface. On success the caller's
  // reference remains after Release; on refusal Release destroys the object.
  p->AddRef();
  HRESULT hr = p->QueryInterface(riid, ppv);
  p->Release();
  return hr;
}

template <PluginKind K>
HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* p = new Plugin(K);
  p->AddRef();
  HRESULT hr = p->QueryInterface(riid, ppv);
  p->Release();
  return hr;
}

// The class table stores pointers to CLSIDs, and ClsidOf returns by value, so each one needs a
// lasting object.
const CLSID kVelocity = zep::fwtest::ClsidOf(PluginKind::Velocity);
const CLSID kDelete = zep::fwtest::ClsidOf(PluginKind::Delete);
const CLSID kInsert = zep::fwtest::ClsidOf(PluginKind::Insert);
const CLSID kNoMode = zep::fwtest::ClsidOf(PluginKind::NoMode);
const CLSID kBadModes = zep::fwtest::ClsidOf(PluginKind::BadModes);
const CLSID kNoOccasion = zep::fwtest::ClsidOf(PluginKind::NoOccasion);
const CLSID kRealTime = zep::fwtest::ClsidOf(PluginKind::RealTime);
const CLSID kHalveAudio = zep::fwtest::ClsidOf(PluginKind::HalveAudio);
const CLSID kSmallPage = zep::fwtest::PageClsidOf(zep::fwtest::PageKind::Small);
const CLSID kLargePage = zep::fwtest::PageClsidOf(zep::fwtest::PageKind::Large);
const CLSID kNarrowPage = zep::fwtest::PageClsidOf(zep::fwtest::PageKind::Narrow);

// A new kind needs its CLSID constant and a row here before it can be created.
const zep::com::ClassEntry kClasses[] = {
    {&kVelocity, Create<PluginKind::Velocity>},   {&kDelete, Create<PluginKind::Delete>},
    {&kInsert, Create<PluginKind::Insert>},       {&kNoMode, Create<PluginKind::NoMode>},
    {&kBadModes, Create<PluginKind::BadModes>},   {&kNoOccasion, Create<PluginKind::NoOccasion>},
    {&kRealTime, Create<PluginKind::RealTime>},   {&kHalveAudio, Create<PluginKind::HalveAudio>},
    {&kSmallPage, CreatePage<zep::fwtest::PageKind::Small>},
    {&kLargePage, CreatePage<zep::fwtest::PageKind::Large>},
    {&kNarrowPage, CreatePage<zep::fwtest::PageKind::Narrow>},
};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT zep::fwtest::PluginLog* FwTestPluginLog() { return &g_log; }
