// The audition of a wave file through the active song's audio client, and the effect dialogs'
// view of it: the application installs itself so that their Audition buttons sound.
#include <chrono>
#include <memory>
#include <thread>

#include "main/files/WaveFileReader.h"
#include "main/host/dmo/DmoEffectDlg.h"
#include "main/shell/BrevanoApp.h"
#include "main/song/BrevanoDoc.h"
#include "main/transport/AudioJobs.h"

namespace {
constexpr BYTE kVolume = 7;
constexpr int64_t kFadeLength = 3200000, kFadeStep = 100000;  // 320 ms in 10 ms steps

// Holds the application by reference, so the link has to be uninstalled before the application
// goes away.
class CEffectDialogLink final : public IEffectDialogApp {
 public:
  explicit CEffectDialogLink(CBrevanoApp& app) : m_app(app) {}
  BOOL StartPreview(LPCSTR path, int mode) override { return m_app.StartPreview(path, mode); }
  void StopPreview() override { m_app.StopPreview(); }
  BOOL IsPreviewPlaying() override { return m_app.IsPreviewPlaying(); }
  DWORD GetAudioMode() override { return static_cast<DWORD>(m_app.GetAudioMode()); }
  void ToggleAudioMode(DWORD bits) override { m_app.ToggleAudioMode(static_cast<int>(bits)); }

 private:
  CBrevanoApp& m_app;
};
}  // namespace

BOOL CBrevanoApp::StartPreview(const char* path, int fadeOut) {
  CBrevanoDoc* song = GetActiveSong();
  if (!song) return FALSE;
  // A null path gets the same -1 as a failed length and so ends in StopPreview and FALSE; a length
  // of 0 is let through.
  const int64_t length = path ? GetWaveFileDuration(path) : -1;
  if (length < 0 || !song->CreateAuditionPlayer() || !song->AuditionAddStream(0, path, 0, 0, length, 0)) {
    StopPreview();
    return FALSE;
  }
  if (fadeOut) {
    bool first = true;
    // Walks from 320 ms before the end up to the end itself. k runs from 0 to 32, giving 127, 124,
    // 120 and so on down to 0; the first point is set to 127 because the formula would give 128.
    // In a file shorter than 320 ms the points before its start are skipped, and the first one
    // kept takes 127.
    for (int64_t offset = kFadeLength, k = 0; offset >= 0; offset -= kFadeStep, ++k) {
      if (length - offset < 0) continue;
      song->AuditionAddControlPoint(0, length - offset, kVolume, static_cast<BYTE>(first ? 127 : 128 - 4 * k));
      first = false;
    }
  }
  return song->RunAuditionPlayer(1) ? TRUE : FALSE;
}

void CBrevanoApp::StopPreview() {
  CBrevanoDoc* song = GetActiveSong();
  if (!song) return;
  song->RunAuditionPlayer(0);
  // Blocks the calling thread for up to 10 waits of 100 ms, then returns even if the player still
  // reports that it is playing.
  for (int i = 0; i < 10 && IsPreviewPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

BOOL CBrevanoApp::IsPreviewPlaying() {
  CBrevanoDoc* song = GetActiveSong();
  return song && song->IsAuditionPlaying() ? TRUE : FALSE;
}

void CBrevanoApp::InstallEffectDialogLink(bool install) {
  static std::unique_ptr<CEffectDialogLink> link;
  // The dialogs' pointer is cleared before the old link is deleted, so they are never left with a
  // dangling one. On uninstall the last call passes null again.
  zep::dmohost::SetEffectDialogApp(nullptr);
  link.reset(install ? new CEffectDialogLink(*this) : nullptr);
  zep::dmohost::SetEffectDialogApp(link.get());
}
