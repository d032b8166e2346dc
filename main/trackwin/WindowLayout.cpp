/*
 * Saves named window layouts as byte streams and applies one to the program's open windows. A
 * layout holds the main window's placement and a list of records, each a class id with a
 * placement. Apply gives each record at most one open window of its class, opens or shows a
 * registered plug-in if none is left, and finally closes the windows that no record claimed.
 * ProgramLayoutTarget collects the main window, the active song's plug-in manager and the
 * registered plug-ins that Apply works on.
 */
#include "main/trackwin/WindowLayout.h"

#include <strings.h>

#include <cstring>

#include "interfaces/TrackWindowHost.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongArchive.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/com/Com.h"

namespace {
// "Type" bit of a plug-in listed among the song's windows.
constexpr DWORD kTypeListedWindow = 0x02;
constexpr size_t kRecordSize = sizeof(GUID) + sizeof(WINDOWPLACEMENT);
// Records are written as raw structures, 16 bytes of GUID and 44 of placement. A change in either
// size would make stored layouts unreadable, so it stops the build.
static_assert(kRecordSize == 60);
static_assert(sizeof(WINDOWPLACEMENT) == kPlacementSize);

// A short read throws, so a truncated stream cannot leave a field half filled and pass as loaded.
void ReadExactly(CArchive& ar, void* to, UINT size) {
  if (ar.Read(to, size) != size) AfxThrowArchiveException(CArchiveException::endOfFile);
}

// Ignores case, so class ids whose hex digits differ only in case still match.
bool SameName(const CString& a, const std::string& b) { return strcasecmp(a.str().c_str(), b.c_str()) == 0; }

// An open plug-in frame whose page will not let go of its window keeps the window open.
bool PageRefusesToClose(HWND window) {
  auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(window));
  if (!frame) return false;
  auto* host = dynamic_cast<CPropertyPageHost*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
  IPropertyPage* page = host ? host->GetPage() : nullptr;
  // This is more than a query: a page that agrees has been deactivated by the time this returns,
  // so call it only when about to close the window.
  return page && FAILED(page->Deactivate());
}

void SetPlacement(CPluginTable* target, const WINDOWPLACEMENT& placement) {
  IPluginFrame* frames = GetPluginFrame();
  if (!target->m_info.window || !frames) return;
  BYTE bytes[kPlacementSize];
  std::memcpy(bytes, &placement, sizeof bytes);
  frames->SetPluginWindowPlacement(target->m_info.window, bytes);
}

// Places an open instance or a registered entry's window. A missing window of an entry is
// opened only when asked; a mixer is only ever shown, never opened a second time.
void PlaceWindow(CPluginManager* manager, POSITION target, const CPluginTable* registered,
                 const WINDOWPLACEMENT& placement, bool openIfMissing) {
  CPluginList& open = manager->Instances();
  if (target) {
    CPluginTable* t = open.GetAt(target);
    if (!t->m_info.window) {
      // A plug-in may be open without a window, so it is shown first to give the placement
      // something to act on. SetPlacement tests the window again and does nothing if there is
      // still none.
      if (!manager->ShowPlugin(target)) return;
    }
    SetPlacement(t, placement);
    return;
  }
  if (!registered) return;
  if (!openIfMissing || (registered->m_info.nativeType & PLUGIN_NATIVE_MIXER)) return;
  const POSITION opened = manager->OpenPlugin(registered->m_info.listIndex, TRUE);
  if (!opened) return;
  SetPlacement(open.GetAt(opened), placement);
}
}  // namespace

// The order is name, main placement, count, then class id and placement for each record. Load
// reads the same sequence, so the two must change together.
std::vector<BYTE> CWindowLayout::Store() const {
  return StoreToBytes([&](CArchive& ar) {
    ar << CString(m_name.c_str());
    ar.Write(&m_main, sizeof m_main);
    ar.WriteCount(m_windows.size());
    for (const WindowLayoutEntry& w : m_windows) {
      ar.Write(&w.clsid, sizeof w.clsid);
      ar.Write(&w.placement, sizeof w.placement);
    }
  });
}

BOOL CWindowLayout::Load(const std::vector<BYTE>& bytes) {
  // Filled apart from this object, which is replaced only on success; a damaged stream leaves the
  // present layout unchanged.
  CWindowLayout read;
  const BOOL ok = LoadFromBytes(
      bytes,
      [&](CArchive& ar) {
        CString name;
        ar >> name;
        read.m_name = name.str();
        ReadExactly(ar, &read.m_main, sizeof read.m_main);
        // The limit is found by dividing the stream size, since multiplying a huge count could
        // overflow. A stream of 600 bytes allows at most 10 records.
        const DWORD_PTR count = ar.ReadCount();
        // A count the stream cannot hold is damage, not a reason to allocate.
        if (count > bytes.size() / kRecordSize) AfxThrowArchiveException(CArchiveException::badIndex);
        read.m_windows.resize(count);
        for (WindowLayoutEntry& w : read.m_windows) {
          ReadExactly(ar, &w.clsid, sizeof w.clsid);
          ReadExactly(ar, &w.placement, sizeof w.placement);
        }
      },
      true);
  if (ok) *this = std::move(read);
  return ok;
}

// Streams that fail to load are dropped and later layouts move up: if the second of three is
// damaged, the third gets index 1.
CWindowLayoutList CWindowLayoutList::FromStore(const std::vector<std::vector<BYTE>>& streams) {
  CWindowLayoutList list;
  for (const auto& bytes : streams) {
    CWindowLayout layout;
    if (layout.Load(bytes)) list.Add(layout);
  }
  return list;
}

std::vector<std::vector<BYTE>> CWindowLayoutList::ToStore() const {
  std::vector<std::vector<BYTE>> streams;
  for (const auto& layout : m_layouts) streams.push_back(layout->Store());
  return streams;
}

CWindowLayout* CWindowLayoutList::GetAt(int n) const {
  return n >= 0 && n < GetCount() ? m_layouts[static_cast<size_t>(n)].get() : nullptr;
}

void CWindowLayoutList::Apply(int n, const WindowLayoutTarget& target) const {
  const CWindowLayout* layout = GetAt(n);
  if (!layout) return;
  if (target.mainWindow && target.mainWindow->GetSafeHwnd()) target.mainWindow->SetWindowPlacement(&layout->m_main);
  CPluginManager* manager = target.manager;
  if (!manager) return;
  CPluginList& open = manager->Instances();

  // The song's windows as the layout sees them: listed windows, the score object left out, the
  // audio mixer on its own.
  std::vector<POSITION> windows;
  POSITION mixer = nullptr;
  for (POSITION p = open.GetHeadPosition(); p;) {
    // GetNext moves p on, so the position of this entry has to be kept beforehand.
    const POSITION at = p;
    const CPluginTable* t = open.GetNext(p);
    if (!(t->m_info.type & kTypeListedWindow) || (t->m_info.nativeType & PLUGIN_NATIVE_SCOREDATA)) continue;
    // Only the first mixer is set apart; a further one is treated like an ordinary window.
    if ((t->m_info.nativeType & PLUGIN_NATIVE_MIXER) && !mixer) mixer = at;
    else windows.push_back(at);
  }

  for (const WindowLayoutEntry& record : layout->m_windows) {
    const std::string name = zep::GuidToString(record.clsid);
    // A record without a name ends the matching altogether, so the records after it are not
    // applied either.
    if (name.empty()) break;
    bool placed = false;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
      if (!SameName(open.GetAt(*it)->GetClsid(), name)) continue;
      PlaceWindow(manager, *it, nullptr, record.placement, false);
      // Each window serves one record. With two open windows of a class and one record for it, the
      // first is placed and the second stays in the list to be closed. The break must follow, as
      // erase invalidates the iterator.
      windows.erase(it);
      placed = true;
      break;
    }
    if (placed || !target.registered) continue;
    const CPluginTable* entry = nullptr;
    for (POSITION p = target.registered->GetHeadPosition(); p && !entry;) {
      const CPluginTable* e = target.registered->GetNext(p);
      if (SameName(e->GetClsid(), name)) entry = e;
    }
    if (!entry) continue;  // no longer registered
    // The open mixer is not in windows, so its record gets this far and is matched through the
    // registered entry. Clearing mixer afterwards keeps it from being closed at the end.
    if ((entry->m_info.nativeType & PLUGIN_NATIVE_MIXER) && mixer) {
      PlaceWindow(manager, mixer, nullptr, record.placement, true);
      mixer = nullptr;
    } else {
      PlaceWindow(manager, nullptr, entry, record.placement, true);
    }
  }

  // A window whose page refuses stays open. Otherwise the type bit decides whether the whole
  // plug-in is closed or just its window.
  auto close = [&](POSITION at) {
    const CPluginTable* t = open.GetAt(at);
    if (t->m_info.window && PageRefusesToClose(t->m_info.window)) return;
    if (t->m_info.type & PLUGIN_TYPE_WINDOWOWNED) manager->ClosePlugin(at);
    else manager->CloseWindowOnly(at);
  };
  // Closing comes after all records are placed, when the list holds only unclaimed windows.
  // Windows opened in the loop above were never added to it, so they stay.
  for (POSITION at : windows) close(at);
  if (mixer) close(mixer);
}

// Fields that cannot be found stay null, and Apply skips the part that needs them: without an
// active song it places only the main window.
WindowLayoutTarget ProgramLayoutTarget() {
  WindowLayoutTarget target;
  auto* app = dynamic_cast<ITrackWindowApp*>(AfxGetApp());
  if (!app) return target;
  target.mainWindow = AfxGetMainWnd();
  CBrevanoDoc* song = app->GetSongs()->GetActiveSong();
  target.manager = song ? song->GetMasterPluginManager() : nullptr;
  target.registered = app->GetRegisteredPlugins();
  return target;
}
