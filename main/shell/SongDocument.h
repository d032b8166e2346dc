// The song template's document: the window layer's document around one song (CBrevanoDoc),
// which it creates, opens (reading the file OpenSong hands it), saves in the chosen format and
// closes; and the song document template that gives every song its own main frame.
#pragma once

#include <vector>

#include "interfaces/TrackWindowHost.h"
#include "main/files/SongFile.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/Doc.h"

// The waves a song file's open wrote into the program's wave folder (of its stored path to
// written file pairs): they are deleted at shut-down.
std::set<std::string> WrittenWaveFiles(const std::map<std::string, std::string>& relocation);

class CSongDocument : public CDocument, public ISongDocument {
  DECLARE_DYNCREATE(CSongDocument)
 public:
  CSongDocument();
  ~CSongDocument() override;

  CBrevanoDoc& Song() override { return m_song; }
  SongFileState& FileState() override { return m_state; }

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR path) override;
  BOOL OnSaveDocument(LPCTSTR path) override;
  // The song's own changes, or its mixer's that the song has not saved; cleared, both go.
  BOOL IsModified() override;
  void SetModifiedFlag(BOOL modified = TRUE) override;
  void SetTitle(LPCTSTR title) override;
  void SetPathName(LPCTSTR path, BOOL addToMru = TRUE) override;
  // Save without a path name, and Save As: the save dialog with the song formats.
  BOOL DoSave(LPCTSTR path, BOOL replace = TRUE) override;
  // The file type a path saves as: the type the save dialog's filter chose, or without a dialog
  // the type the song was loaded or last saved as (a song file for a Tonaria file); a name ending
  // in .mid or .smf is a MIDI file (format 1 unless a MIDI type was chosen) and one ending in
  // .amq a song file, whatever the filter.
  int SaveTypeFor(const std::string& path) const;
  // After a song file's song is read and its frame made: the frame takes the place it had when
  // the song was saved, and the plug-in windows that were open then open again at theirs.
  void RestoreLayout();
  // Plug-in frames have no owner, so the song's frame, shown or brought to the top after the
  // windows RestoreLayout opened, may cover them: they are raised above it again, keeping their
  // places. With `last` the frame has come to the top as the active window for the first time
  // and the windows are no longer followed.
  void RaiseRestoredWindows(bool last);

 protected:
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();
  afx_msg void OnFileClose();
  DECLARE_MESSAGE_MAP()

 private:
  // `kind` as the file probe tells it; 0 probes the file here.
  BOOL LoadFile(const std::string& path, int kind = 0);
  // The song's first main frame; null before it is made.
  CFrameWnd* SongFrame() const;
  CBrevanoDoc m_song;
  SongFileState m_state;
  std::vector<HWND> m_restoredWindows;
  int m_saveFilter = 0;  // the save dialog's filter (string 3043), 0 without a dialog
};

// Resource 128: a multiple-document template whose open operation makes the new song's frame
// the main window and enters it in the song list.
class CSongDocTemplate : public CMultiDocTemplate {
 public:
  CSongDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view);
  CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) override;
};
