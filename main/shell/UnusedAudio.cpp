// File > Delete Unused Audio Files: the waves written in this run that no song uses. A song
// closed with a file of its own keeps its waves in use: its file refers to them; so does an open
// song's undo history. With "Delete Unused Files" set the dialog also opens as the last song
// closes and once as the program exits.
#include <cstdio>

#include "main/dialogs/audio/DeleteUnusedAudioDlg.h"
#include "main/shell/BrevanoApp.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/WavePeakCache.h"

namespace {
constexpr char kSettings[] = "Settings", kOpenAtClose[] = "Delete Unused Files";

class CUnusedAudioFiles : public IUnusedAudioFiles {
 public:
  explicit CUnusedAudioFiles(CBrevanoApp& app) : m_app(app) {}
  std::vector<CreatedAudioFile> ListFiles() override {
    std::set<std::string> used;
    bool songs = false;
    for (const SongEntry& e : m_app.Songs()) {
      if (!e.song) continue;
      songs = true;
      // What a step of its history would bring back is in use as much as what it plays.
      e.song->CollectWaveFiles(&used);
      e.song->CollectHistoryWaveFiles(&used);
    }
    std::vector<CreatedAudioFile> list;
    for (const std::string& path : m_app.GetWaveFileMap().Paths())
      list.push_back({path, songs && !used.count(path) && !m_app.KeptWaveFiles().count(path)});
    return list;
  }
  void DeleteFiles(const std::vector<std::string>& paths) override {
    for (const std::string& path : paths) {
      m_app.GetWaveFileMap().RemoveKey(path.c_str());
      std::remove(path.c_str());
      std::remove(CWavePeakCache::CacheFileName(path).c_str());
    }
  }
  bool GetOpenAtClose() override { return m_app.GetProfileInt(kSettings, kOpenAtClose, 0) != 0; }
  void SetOpenAtClose(bool on) override { m_app.WriteProfileInt(kSettings, kOpenAtClose, on ? 1 : 0); }

 private:
  CBrevanoApp& m_app;
};
}  // namespace

void CBrevanoApp::KeepWaveFilesOf(const CBrevanoDoc* song) {
  if (song) song->CollectWaveFiles(&m_keptWaves);
}

void CBrevanoApp::OnDeleteUnusedAudio() {
  CUnusedAudioFiles files(*this);
  RunDeleteUnusedAudioDlg(&files, m_pMainWnd);
}

void CBrevanoApp::CheckUnusedAudioFiles() {
  if (GetWaveFileMap().IsEmpty() || !CUnusedAudioFiles(*this).GetOpenAtClose()) return;
  OnDeleteUnusedAudio();
}
