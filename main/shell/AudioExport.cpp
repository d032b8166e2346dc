// File > Export Audio and File > Mixdown as the frame and the application start them.
#include "main/dialogs/audio/AudioExport.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongEvent.h"
#include "main/trackwin/SongBlocks.h"
#include "platform/win32/CodePage.h"

// The result may be null, and a non-null one belongs to the caller, who releases it after the run.
IMp3Encoder* CBrevanoApp::FindMp3Encoder() {
  return static_cast<IMp3Encoder*>(CreateMp3Codec(kMp3EncoderKey, IID_IMp3Encoder));
}

void CBrevanoApp::OnMixdown() {
  CBrevanoDoc* song = GetActiveSong();
  if (!song) return;
  IMp3Encoder* encoder = FindMp3Encoder();
  CWnd* frame = GetSongFrameOf(song);
  // The encoder is passed on even when null, and the main window serves as parent when the song
  // has no frame.
  RunMixdown(song, encoder, frame ? frame : m_pMainWnd);
  if (encoder) encoder->Release();
}

void CMainFrame::OnUpdateExportAudio(CCmdUI* ui) { ui->Enable(SelectionHasTrackKind(TRACK_AUDIO)); }

void CMainFrame::OnExportAudio() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  std::vector<ExportSegment> segments;
  {
    // The edit object lives only in this inner block, so it is gone before RunExportAudio starts;
    // the segments therefore have to hold everything the export needs.
    CSongEdit read(song, 0);
    if (!read.IsOpen()) return;
    for (POSITION p = song->GetFirstSelectedBlockPosition(); p;) {
      POSITION track = nullptr, block = nullptr;
      song->GetNextSelectedBlock(&p, &track, &block);
      BlockData data;
      SongEventData wave{};
      // A selected block without data, without a wave event at its start or without a file path is
      // left out, and the rest still export.
      if (!song->GetBlockData(track, block, &data) ||
          !zep::trackwin::FindWaveEventAtStart(song, track, block, &wave, nullptr) || !AudioPath(&wave))
        continue;
      ExportSegment s;
      // The path is converted into a string of the segment's own, since the event data ends with
      // this pass of the loop.
      s.path = zep::FromUtf16(AudioPath(&wave));
      s.start = song->TickToTime(data.start);
      s.regionStart = AudioRegionStart(&wave);
      s.regionEnd = AudioRegionEnd(&wave);
      segments.push_back(std::move(s));
    }
  }
  // With nothing usable selected, the command ends quietly before an encoder is created.
  if (segments.empty()) return;
  IMp3Encoder* encoder = GetBrevanoApp()->FindMp3Encoder();
  RunExportAudio(song, segments, encoder, this);
  if (encoder) encoder->Release();
}
