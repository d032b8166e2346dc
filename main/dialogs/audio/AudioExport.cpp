/*
 * Runs the two export commands from dialog to finished file. Exporting segments probes the
 * sources' rates first, because the dialog needs a rate before it opens, then renders them either
 * straight into the WAVE target or into a temporary file that a progress dialog encodes to MP3.
 * The mix-down renders nothing here: it passes the dialog's result to the progress dialog, which
 * works while it is modal. The encoder and the tag are passed on as plain pointers, so both must
 * outlive those dialogs.
 */
#include "main/dialogs/audio/AudioExport.h"

#include <cstdio>

#include "main/dialogs/audio/ExportWaveDlg.h"
#include "main/dialogs/audio/MixDownProgressDlg.h"
#include "main/files/WaveFileReader.h"
#include "main/files/WaveFolder.h"
#include "main/files/WaveMixRenderer.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Register.h"

namespace {
constexpr UINT IDS_OPEN_FAILED = 4012, IDS_WRITE_FAILED = 4013, IDP_COMMAND_FAILED = 61705, IDP_NO_MEMORY = 61706;
}

void* CreateMp3Codec(const char* key, const IID& iid) { return zep::com::CreateFirstDiscovered(key, iid); }

void RunExportAudio(CBrevanoDoc* song, const std::vector<ExportSegment>& segments, IMp3Encoder* encoder, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (segments.empty()) return;
  // A source that cannot be opened is skipped, so it has no say in the rate; sources at 44100 and
  // 48000 give 48000. The fallback below applies when none opens.
  DWORD rate = 0;
  for (const ExportSegment& s : segments) {
    WaveFileReader reader;
    WaveFormat format{};
    if (SUCCEEDED(reader.Open(s.path.c_str(), &format))) rate = std::max<DWORD>(rate, format.sampleRate);
  }
  if (!rate) rate = 44100;
  CExportWaveDlg dialog(encoder, parent);
  dialog.SetSampleRate(rate);
  if (dialog.DoModal() != IDOK) return;
  CWaitCursor wait;
  std::vector<WaveMixItem> items;
  items.reserve(segments.size());
  // The items borrow the paths' character pointers, so `segments` must stay unchanged until the
  // render returns.
  for (const ExportSegment& s : segments) items.push_back({s.path.c_str(), 0, s.start, s.regionStart, s.regionEnd});
  MixDownResult result = dialog.m_result;
  std::string output = result.targetPath;
  WaveMixJob job{nullptr, static_cast<BYTE>(dialog.m_channels), result.sampleRate, result.bits, result.floatFlag,
                 items.data(), static_cast<DWORD>(items.size()), 1};
  if (result.mp3) {
    // The encoder reads a 16-bit stereo file at the sources' rate, beside the target.
    const size_t slash = result.targetPath.find_last_of('/');
    // "/a/song.mp3" gives the folder "/a" and the name "song.tmp"; a path without a slash gives an
    // empty folder.
    const std::string folder = result.targetPath.substr(0, slash == std::string::npos ? 0 : slash);
    std::string name = result.targetPath.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find_last_of('.')) + ".tmp";
    UINT counter = 0;
    if (!MakeAudioRecordPath(folder, name, &output, &counter)) {
      AfxMessageBox(IDS_WRITE_FAILED, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // The dialog fills in bits, rate and channels for a WAVE target alone, so the MP3 path must
    // set all of them here.
    job.channels = 2;
    job.sampleRate = rate;
    job.bits = 16;
    job.floatFlag = 0;
  }
  job.outputPath = output.c_str();
  switch (RenderWaveMix(&job)) {
    case WAVEMIX_OK: break;
    case WAVEMIX_NOMEMORY: AfxMessageBox(IDP_NO_MEMORY, MB_OK | MB_ICONEXCLAMATION); return;
    case WAVEMIX_SOURCEFAILED: AfxMessageBox(IDS_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION); return;
    case WAVEMIX_WRITEFAILED: AfxMessageBox(IDS_WRITE_FAILED, MB_OK | MB_ICONEXCLAMATION); return;
    default: AfxMessageBox(IDP_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION); return;
  }
  if (!result.mp3 || !encoder) return;
  result.tempPath = output;
  CMixDownProgressDlg progress(song, result, encoder, dialog.m_id3 ? &dialog.m_tag : nullptr, 2, parent);
  // The mix already lies in `tempPath`, so this has to be set before the dialog starts.
  progress.m_encodeOnly = TRUE;
  progress.DoModal();
  // The intermediate file goes whether the encoding finished or was cancelled.
  std::remove(output.c_str());
}

void RunMixdown(CBrevanoDoc* song, IMp3Encoder* encoder, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!song) return;
  CMixDownDlg dialog(song, encoder, parent);
  dialog.SetSampleRate(song->GetSampleRate());
  if (dialog.DoModal() != IDOK) return;
  CMixDownProgressDlg progress(song, dialog.m_result, encoder, dialog.m_id3 ? &dialog.m_tag : nullptr,
                               dialog.m_channels, parent);
  progress.DoModal();
}
