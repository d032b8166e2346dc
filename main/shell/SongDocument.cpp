/*
 * Ties one song to the window framework: its file, title, modified state and window layout. The
 * template creates document and frame, then has the document load a path or build a new song, and
 * only then enters the song in the registry and makes its frame the main window. Loading and
 * saving share m_state, which carries the wave relocation and the frame's placement between file
 * and window. The type a save writes comes from the dialog's filter or, without a dialog, from the
 * type the song was loaded as.
 */
#include "main/shell/SongDocument.h"

#include <cstring>

#include "main/files/FileManager.h"
#include "main/host/PluginManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"

IMPLEMENT_DYNCREATE(CSongDocument, CDocument)

BEGIN_MESSAGE_MAP(CSongDocument, CDocument)
  ON_COMMAND(ID_FILE_SAVE, &CSongDocument::OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, &CSongDocument::OnFileSaveAs)
  ON_COMMAND(ID_FILE_CLOSE, &CSongDocument::OnFileClose)
END_MESSAGE_MAP()

namespace {
std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes,
  // hence the cast to unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string FileTitleOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::set<std::string> WrittenWaveFiles(const std::map<std::string, std::string>& relocation) {
  std::set<std::string> written;
  // An empty folder name would be a prefix of every path and so claim the user's own waves for
  // deletion, so nothing is collected then. Of each pair at most one side is taken, the first if
  // both lie in the folder.
  const std::string folder = GetWaveFolder();
  for (const auto& [from, to] : relocation) {
    if (!folder.empty() && from.rfind(folder, 0) == 0) written.insert(from);
    else if (!folder.empty() && to.rfind(folder, 0) == 0) written.insert(to);
  }
  return written;
}

CSongDocument::CSongDocument() { m_song.SetMessageBoxHandler(GetBrevanoApp()); }

CSongDocument::~CSongDocument() = default;

BOOL CSongDocument::LoadFile(const std::string& path, int kind) {
  if (kind == 0) {
    CFileManager probe;
    FileProbeRecord record{};
    if (!probe.Probe(path.c_str(), &record)) return FALSE;
    // The probe record's word 1 holds the file type, in the same numbering as the FILETYPE
    // constants tested below.
    kind = static_cast<int>(record.Word(1));
  }
  BOOL ok = FALSE;
  CBrevanoApp* app = GetBrevanoApp();
  const CBrevanoApp::PendingSongFile* pending = app ? app->GetPendingSongFile() : nullptr;
  // Tested before the plain song branch: the file is already open and its reader is reused for the
  // song at this index. The relocation is copied first because LoadSong receives m_state.
  if ((kind == FILETYPE_SONG || kind == FILETYPE_SONG_WAVES) && pending) {
    // One song of a file the program has open, its waves already written.
    m_state.relocation = *pending->relocation;
    ok = SUCCEEDED(pending->reader->LoadSong(pending->index, m_song, &m_state));
  } else if (kind == FILETYPE_SONG || kind == FILETYPE_SONG_WAVES) {
    ok = LoadSongFile(m_song, path.c_str(), &m_state);
    // The extracted waves live until shut-down, even when the song is closed earlier.
    if (app) app->AddTempWaveFiles(WrittenWaveFiles(m_state.relocation));
  } else if (kind >= FILETYPE_SMF0 && kind <= FILETYPE_TONARIA_WAVES) {
    ok = OpenSongFile(m_song, path.c_str(), &m_state);
  }
  // A kind that matches no branch leaves ok FALSE and ends here as well, with the modified flag
  // untouched.
  if (!ok) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CSongDocument::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  CBrevanoApp* app = GetBrevanoApp();
  // A pending path turns this "new" document into an opened one. The template comes here with a
  // null path, so SetPathName has to be called here to replace the default title.
  if (app && !app->GetPendingPath().empty()) {
    const std::string path = app->GetPendingPath();
    if (!LoadFile(path, app->GetPendingKind())) return FALSE;
    SetPathName(path.c_str());
    return TRUE;
  }
  m_song.ClearSongContents();
  m_song.InitSongContents();
  if (!m_song.CreateDefaultSong()) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CSongDocument::OnOpenDocument(LPCTSTR path) { return path && LoadFile(path); }

// The filter or loaded type gives a first choice, which the extension may then overrule. A format
// 0 MIDI file saved without a dialog as "x.amq" starts as FILETYPE_SMF0 and returns FILETYPE_SONG.
// Filter 1 with "x.MID" starts as FILETYPE_SONG and returns FILETYPE_SMF1.
int CSongDocument::SaveTypeFor(const std::string& path) const {
  const std::string lower = Lower(path);
  const auto endsWith = [&lower](const char* ext) {
    const size_t n = std::strlen(ext);
    // The length test comes first because the subtraction would wrap around for a name shorter
    // than the extension.
    return lower.size() >= n && lower.compare(lower.size() - n, n, ext) == 0;
  };
  const int loaded = m_song.GetLoadedFileType();
  int type = FILETYPE_SONG;
  switch (m_saveFilter) {
    case 2: type = FILETYPE_SONG_WAVES; break;
    case 3: type = FILETYPE_SMF0; break;
    case 4: type = FILETYPE_SMF1; break;
    case 0:
      // Without a dialog the song is written as it was read or last saved; only the read-only
      // kinds become song files.
      if ((loaded >= FILETYPE_SMF0 && loaded <= FILETYPE_ZW) || loaded == FILETYPE_QV || loaded == FILETYPE_SONG_WAVES)
        type = loaded;
      break;
    default: break;
  }
  // A name whose extension names the other kind of file is saved as that kind.
  const bool midi = (type >= FILETYPE_SMF0 && type <= FILETYPE_ZW) || type == FILETYPE_QV;
  if (!midi && (endsWith(".mid") || endsWith(".smf"))) return FILETYPE_SMF1;
  if (midi && endsWith(".amq")) return FILETYPE_SONG;
  return type;
}

CFrameWnd* CSongDocument::SongFrame() const {
  for (POSITION v = GetFirstViewPosition(); v;)
    if (auto* f = dynamic_cast<CMainFrame*>(GetNextView(v)->GetParentFrame())) return f;
  return nullptr;
}

void CSongDocument::RestoreLayout() {
  if (CFrameWnd* f = SongFrame()) {
    WINDOWPLACEMENT wp;
    // The state keeps the placement as raw bytes, so it is copied into a real structure before its
    // fields are read. OnSaveDocument fills it the same way.
    std::memcpy(&wp, m_state.placement, sizeof wp);
    // A song saved without a frame holds no rectangle: the frame stays where it opened.
    const RECT& r = wp.rcNormalPosition;
    // The song's only frame never opens hidden, whatever the file says.
    if (wp.showCmd == SW_HIDE) wp.showCmd = SW_SHOWNORMAL;
    if (r.right > r.left && r.bottom > r.top) f->SetWindowPlacement(&wp);
  }
  auto restore = [this](CPluginManager* m) {
    if (!m) return;
    // The windows are opened first, since the loop below collects the handles that exist
    // afterwards. RaiseRestoredWindows works from that list.
    m->RestoreWindows();
    for (POSITION p = m->Instances().GetHeadPosition(); p;)
      if (HWND w = m->Instances().GetNext(p)->m_info.window) m_restoredWindows.push_back(w);
  };
  restore(m_song.GetMasterPluginManager());
  for (POSITION tp = m_song.Tracks().GetHeadPosition(); tp;) {
    // GetNext moves tp on to the following track, so the current position is kept for the plug-in
    // manager lookup.
    const POSITION track = tp;
    SongList<CTrack>::GetNext(tp);
    restore(m_song.GetTrackPluginManager(track));
  }
}

void CSongDocument::RaiseRestoredWindows(bool last) {
  // The list holds bare handles, and a window may have been closed since. The permanent lookup
  // yields null for a handle that no longer has a window object, and hidden windows are left
  // alone.
  for (HWND w : m_restoredWindows)
    if (CWnd* window = CWnd::FromHandlePermanent(w); window && window->IsWindowVisible()) window->BringWindowToTop();
  if (last) m_restoredWindows.clear();
}

BOOL CSongDocument::OnSaveDocument(LPCTSTR path) {
  if (!path) return FALSE;
  // The placement is taken before the write so that the file records where the frame stands now.
  // Without a frame the earlier placement stays.
  if (CFrameWnd* f = SongFrame()) {
    WINDOWPLACEMENT wp;
    if (f->GetWindowPlacement(&wp)) std::memcpy(m_state.placement, &wp, sizeof wp);
  }
  const int type = SaveTypeFor(path);
  // The filter counts for one save only. It is cleared after SaveTypeFor has read it and before
  // the write can fail, otherwise the next plain save would still follow the old dialog choice.
  m_saveFilter = 0;
  if (!SaveAsType(m_song, path, type, m_state)) {
    CString text;
    text.Format(IDS_SAVE_FAILED, path);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (type == FILETYPE_SONG)
    if (CBrevanoApp* app = GetBrevanoApp()) app->KeepTempWaveFilesOf(&m_song);
  // A MIDI file holds none of the mixer's state: its changes are still to be saved.
  if (type == FILETYPE_SONG || type == FILETYPE_SONG_WAVES) SetModifiedFlag(FALSE);
  else m_song.SetModifiedFlag(FALSE);
  return TRUE;
}

// With a usable path this writes straight away; with a null or empty one it asks first. Cancelling
// the dialog and a failed write both return FALSE and leave the path name as it was.
BOOL CSongDocument::DoSave(LPCTSTR path, BOOL replace) {
  CString name = path ? CString(path) : CString();
  // A Tonaria song file is only read: saving the song asks for a name and a type, as Save As does.
  const int from = m_song.GetLoadedFileType();
  if (from == FILETYPE_TONARIA || from == FILETYPE_TONARIA_WAVES) name.Empty();
  if (name.IsEmpty()) {
    CString filter;
    filter.LoadString(IDS_SAVE_FILTER);
    const std::string current = GetPathName().str();
    const int loaded = m_song.GetLoadedFileType();
    const bool midi = loaded >= FILETYPE_SMF0 && loaded <= FILETYPE_ZW;
    CFileDialog dlg(FALSE, "amq", current.empty() ? GetTitle().str().c_str() : current.c_str(),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
    // The numbers are the cases of SaveTypeFor's switch: 2 is a song with waves, 4 a format 1 MIDI
    // file, 1 a plain song. The filter string must list its entries in that order.
    dlg.m_ofn.nFilterIndex = loaded == FILETYPE_SONG_WAVES ? 2 : midi ? 4 : 1;
    if (dlg.DoModal() != IDOK) return FALSE;
    name = dlg.GetPathName();
    // OnSaveDocument takes only a path, so the chosen type reaches SaveTypeFor through this
    // member.
    m_saveFilter = static_cast<int>(dlg.m_ofn.nFilterIndex);
  }
  if (!OnSaveDocument(name)) return FALSE;
  // Reached only after a successful write, so a failed Save As keeps the document on its old file.
  if (replace) SetPathName(name);
  // The song frames list the open songs by name.
  if (CBrevanoApp* app = GetBrevanoApp()) app->RebuildWindowMenus();
  return TRUE;
}

void CSongDocument::OnFileSave() { DoSave(GetPathName().IsEmpty() ? nullptr : static_cast<LPCTSTR>(GetPathName())); }
void CSongDocument::OnFileSaveAs() { DoSave(nullptr); }

void CSongDocument::OnFileClose() {
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* v = GetNextView(p);
    if (CFrameWnd* f = v->GetParentFrame()) {
      // The frame closes itself as if the user had asked. The message may destroy the frame and
      // its views, so the walk ends here and does not use p again.
      f->SendMessage(WM_CLOSE);
      return;
    }
  }
}

BOOL CSongDocument::IsModified() {
  // Mixer changes are tracked by the master plug-in manager, apart from the song's own flag, so
  // either one is enough. A song without a manager counts by its own flag alone.
  if (m_song.IsModified()) return TRUE;
  const CPluginManager* plugins = m_song.GetMasterPluginManager();
  return plugins && plugins->IsMixerModified();
}

void CSongDocument::SetModifiedFlag(BOOL modified) {
  m_song.SetModifiedFlag(modified);
  // Setting the flag marks only the song; clearing it also resets the mixer's mark, or IsModified
  // would still return TRUE after a save.
  if (const CPluginManager* plugins = modified ? nullptr : m_song.GetMasterPluginManager()) plugins->ClearMixerModified();
}

void CSongDocument::SetTitle(LPCTSTR title) {
  CDocument::SetTitle(title);
  m_song.SetTitle(title ? title : "");
}

void CSongDocument::SetPathName(LPCTSTR path, BOOL addToMru) {
  CDocument::SetPathName(path, addToMru);
  const std::string p = path ? path : "";
  m_song.SetPathName(p);
  // Done after the base call so that the file name with its extension is the title that stays:
  // "/music/a.amq" gives "a.amq".
  SetTitle(FileTitleOf(p).c_str());
  if (addToMru)
    if (CBrevanoApp* app = GetBrevanoApp()) app->AddToRecentFileList(p);
}

// ---------------------------------------------------------------- CSongDocTemplate

CSongDocTemplate::CSongDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
    : CMultiDocTemplate(id, doc, frame, view) {}

// A null path means a new song or the application's pending file, as OnNewDocument decides. The
// order matters: load, main window, registry, first update of the views, and last the active song.
CDocument* CSongDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible) {
  CWinApp* app = AfxGetApp();
  CDocument* doc = CreateNewDocument();
  if (!doc) {
    if (app && app->m_pMainWnd) AfxMessageBox(IDS_FAILED_TO_CREATE, MB_OK);
    return nullptr;
  }
  const BOOL autoDelete = doc->m_bAutoDelete;
  // Auto-delete is off while the frame is made, so a failed creation cannot delete the document
  // behind this function's back. The failure branch below then removes and deletes it exactly
  // once.
  doc->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    if (app && app->m_pMainWnd) {
      AfxMessageBox(IDS_FAILED_TO_CREATE, MB_OK);
    } else {
      CString text, caption;
      text.LoadString(IDS_FAILED_TO_CREATE);
      caption.LoadString(IDS_APP_TITLE);
      ::MessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR);
    }
    RemoveDocument(doc);
    delete doc;
    return nullptr;
  }
  if (path) {
    if (app) app->BeginWaitCursor();
    const BOOL opened = doc->OnOpenDocument(path);
    if (app) app->EndWaitCursor();
    if (!opened) {
      // The document is not deleted here: its auto-delete flag is back on, so it goes when its
      // last view does. A delete would free it twice.
      frame->DestroyWindow();
      return nullptr;
    }
    doc->SetPathName(path);
  } else {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      frame->DestroyWindow();
      return nullptr;
    }
    // Counted only once the song exists, so a failed attempt does not use up an untitled number.
    ++m_nUntitledCount;
  }
  auto* mainFrame = dynamic_cast<CMainFrame*>(frame);
  if (app) {
    // The old main frame is reached through m_pMainWnd, so its timer is stopped before that
    // pointer moves to the new frame.
    if (auto* previous = dynamic_cast<CMainFrame*>(app->m_pMainWnd)) previous->KillLoadTimer();
    if (CBrevanoApp* brevano = GetBrevanoApp()) brevano->SetMainWindow(frame);
    else app->m_pMainWnd = frame;
  }
  // The cast is unchecked: this template must be built with CSongDocument or a class derived from
  // it.
  CBrevanoDoc* song = &static_cast<CSongDocument*>(doc)->Song();
  frame->DragAcceptFiles(TRUE);
  // Entered before the first update, since the block pane registers its edit document with the
  // same registry from OnInitialUpdate.
  if (CSongRegistry* songs = CSongRegistry::Get(); songs && mainFrame)
    songs->AddSong(mainFrame, song);
  InitialUpdateFrame(frame, doc, makeVisible);
  if (mainFrame) mainFrame->CompleteSetup();
  if (makeVisible) {
    frame->RecalcLayout();
    frame->UpdateWindow();
  }
  // The newest song's frame is the main window: its song is the active one.
  if (CSongRegistry* songs = CSongRegistry::Get(); songs && mainFrame) songs->SetActiveSong(song);
  if (frame->m_hAccelTable) {
    ::DestroyAcceleratorTable(frame->m_hAccelTable);
    frame->m_hAccelTable = nullptr;
  }
  return doc;
}
