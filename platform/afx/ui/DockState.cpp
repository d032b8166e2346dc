// The dock state of a frame's bars in the profile.
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;


// ---------------------------------------------------------------- dock state in the profile

IMPLEMENT_SERIAL(CDockState, CObject, 0)

static CString Section(LPCTSTR name, int index) {
  // A negative index picks the summary section: the name "Main" gives "Main-Summary" for -1 and
  // "Main-Bar2" for 2. Saving and loading both build their section names here, so a change to the
  // pattern leaves states saved earlier unread.
  CString s;
  if (index < 0) s.Format("%s-Summary", name);
  else s.Format("%s-Bar%d", name, index);
  return s;
}

// The only FALSE comes from a missing application object; the results of the single writes are not
// looked at.
BOOL CControlBarInfo::SaveState(LPCTSTR name, int index) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString sec = Section(name, index);
  // A null key deletes the whole section, so keys of an earlier save that are not written again
  // this time, such as a higher "Bar#" or the MRU values, cannot be read back later.
  app->WriteProfileString(sec, nullptr, nullptr);
  app->WriteProfileInt(sec, "BarID", static_cast<int>(m_nBarID));
  app->WriteProfileInt(sec, "Visible", m_bVisible ? 1 : 0);
  app->WriteProfileInt(sec, "Horz", m_bHorz ? 1 : 0);
  app->WriteProfileInt(sec, "Floating", m_bFloating ? 1 : 0);
  app->WriteProfileInt(sec, "XPos", m_pointPos.x);
  app->WriteProfileInt(sec, "YPos", m_pointPos.y);
  app->WriteProfileInt(sec, "MRUWidth", static_cast<int>(m_nMRUWidth));
  app->WriteProfileInt(sec, "Docking", m_bDocking ? 1 : 0);
  // LoadState reads these keys under the same "Docking" flag, so the two blocks have to change
  // together.
  if (m_bDocking) {
    // Where the bar goes back to, and floats at, when it is docked or floated again.
    app->WriteProfileInt(sec, "MRUDockID", static_cast<int>(m_uMRUDockID));
    app->WriteProfileInt(sec, "MRUDockLeftPos", m_rectMRUDockPos.left);
    app->WriteProfileInt(sec, "MRUDockTopPos", m_rectMRUDockPos.top);
    app->WriteProfileInt(sec, "MRUDockRightPos", m_rectMRUDockPos.right);
    app->WriteProfileInt(sec, "MRUDockBottomPos", m_rectMRUDockPos.bottom);
    app->WriteProfileInt(sec, "MRUFloatStyle", static_cast<int>(m_dwMRUFloatStyle));
    app->WriteProfileInt(sec, "MRUFloatXPos", m_ptMRUFloatPos.x);
    app->WriteProfileInt(sec, "MRUFloatYPos", m_ptMRUFloatPos.y);
  }
  // The zeros between rows are stored like ids, which keeps the row breaks: the ids 5, 0, 7 give
  // Bars=3 with Bar#0=5, Bar#1=0 and Bar#2=7.
  if (m_bDockBar) {
    app->WriteProfileInt(sec, "Bars", static_cast<int>(m_arrBarID.GetSize()));
    for (INT_PTR i = 0; i < m_arrBarID.GetSize(); ++i) {
      CString key;
      key.Format("Bar#%d", static_cast<int>(i));
      app->WriteProfileInt(sec, key, static_cast<int>(reinterpret_cast<uintptr_t>(m_arrBarID[i])));
    }
  }
  return TRUE;
}

BOOL CControlBarInfo::LoadState(LPCTSTR name, int index, CDockState*) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString sec = Section(name, index);
  m_nBarID = app->GetProfileInt(sec, "BarID", 0);
  // 0 is also the default for a missing key, so an absent section and a stored id of 0 both end
  // here, with the other fields left as they were.
  if (!m_nBarID) return FALSE;
  m_bVisible = app->GetProfileInt(sec, "Visible", 1) != 0;
  m_bHorz = app->GetProfileInt(sec, "Horz", 1) != 0;
  m_bFloating = app->GetProfileInt(sec, "Floating", 0) != 0;
  m_pointPos = CPoint(static_cast<int>(app->GetProfileInt(sec, "XPos", -1)), static_cast<int>(app->GetProfileInt(sec, "YPos", -1)));
  m_nMRUWidth = app->GetProfileInt(sec, "MRUWidth", 32767);
  m_bDocking = app->GetProfileInt(sec, "Docking", 0) != 0;
  if (m_bDocking) {
    const auto value = [&](LPCTSTR key, int def) { return static_cast<int>(app->GetProfileInt(sec, key, def)); };
    m_uMRUDockID = static_cast<UINT>(value("MRUDockID", 0));
    m_rectMRUDockPos = CRect(value("MRUDockLeftPos", 0), value("MRUDockTopPos", 0), value("MRUDockRightPos", 0),
                             value("MRUDockBottomPos", 0));
    m_dwMRUFloatStyle = static_cast<DWORD>(value("MRUFloatStyle", 0));
    m_ptMRUFloatPos = CPoint(value("MRUFloatXPos", -1), value("MRUFloatYPos", -1));
  }
  int bars = static_cast<int>(app->GetProfileInt(sec, "Bars", 0));
  // The count is checked before it drives the loop; a huge unsigned value turns negative in the
  // cast and is caught too. The id goes back to 0 because CDockState::LoadState ignores the result
  // and keeps the record, and the 0 is what marks it as empty.
  if (bars < 0 || bars > CDockState::kMaxSavedBars) {
    m_nBarID = 0;
    return FALSE;
  }
  // A dock bar saved while it held no bars has a count of 0, so its id must also be able to
  // identify it.
  m_bDockBar = bars > 0 || (m_nBarID >= AFX_IDW_DOCKBAR_TOP && m_nBarID <= AFX_IDW_DOCKBAR_BOTTOM);
  m_arrBarID.RemoveAll();
  for (int i = 0; i < bars; ++i) {
    CString key;
    key.Format("Bar#%d", i);
    m_arrBarID.Add(reinterpret_cast<void*>(static_cast<uintptr_t>(app->GetProfileInt(sec, key, 0))));
  }
  return TRUE;
}

// The array stores untyped pointers, so each is cast back for delete to run the virtual destructor
// of a derived entry. Emptying the array afterwards lets the destructor call this again without
// deleting twice.
void CDockState::Clear() {
  for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) delete static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
  m_arrBarInfo.RemoveAll();
}

void CDockState::SaveState(LPCTSTR name) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  int n = 0;
  // The index moves on only after a successful save, so the sections are numbered from 0 without
  // gaps and the count in the summary matches them.
  for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i)
    if (static_cast<CControlBarInfo*>(m_arrBarInfo[i])->SaveState(name, n)) ++n;
  CString sum = Section(name, -1);
  app->WriteProfileInt(sum, "Bars", n);
  app->WriteProfileInt(sum, "ScreenCX", m_sizeScreen.cx);
  app->WriteProfileInt(sum, "ScreenCY", m_sizeScreen.cy);
}

void CDockState::LoadState(LPCTSTR name) {
  CWinApp* app = AfxGetApp();
  // Clearing comes before the test for an application, so the old entries go even when nothing can
  // be loaded.
  Clear();
  if (!app) return;
  CString sum = Section(name, -1);
  int n = static_cast<int>(app->GetProfileInt(sum, "Bars", 0));
  m_sizeScreen = CSize(static_cast<int>(app->GetProfileInt(sum, "ScreenCX", 0)), static_cast<int>(app->GetProfileInt(sum, "ScreenCY", 0)));
  // With a damaged count the state stays without entries, though the screen size has already been
  // taken over.
  if (n < 0 || n > kMaxSavedBars) return;
  for (int i = 0; i < n; ++i) {
    CControlBarInfo* info = NewBarInfo();
    // An entry whose load fails is added all the same, so position i in the array stays section i.
    info->LoadState(name, i, this);
    m_arrBarInfo.Add(info);
  }
}

