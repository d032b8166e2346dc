/*
 * Works out what frame commands need: places in the song, grid and step lengths, held remote keys,
 * the next track's data, dropped files and stored colours. MeterAt and MeasureToTick convert
 * between ticks and measures, by the song's meter map when it has entries and by 4/4 otherwise,
 * and the snapping and stepping code builds on them. Those functions accept a null song and then
 * count 960 ticks to the quarter. The shared transport object keeps no state and passes each call
 * to the song it is given, which must not be null.
 */
#include "main/shell/FrameCommands.h"

#include <algorithm>
#include <cstdio>

#include "main/dialogs/audio/AudioExport.h"
#include "main/files/FileManager.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Messages.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
class CSongOwnTransport : public IFrameTransport {
 public:
  DWORD GetFlags(CBrevanoDoc* song) override { return song->GetTransportFlags(); }
  void SetMode(CBrevanoDoc* song, DWORD flags) override { song->SetTransportMode(flags); }
  int GetPosition(CBrevanoDoc* song) override { return song->GetSongPosition(); }
  void Locate(CBrevanoDoc* song, int tick) override { song->Locate(tick); }
  CBrevanoDoc::LocatorRange GetLocator(CBrevanoDoc* song) override { return song->GetLocatorRange(); }
  void SetLocator(CBrevanoDoc* song, const CBrevanoDoc::LocatorRange& range) override { song->SetLocatorRange(range); }
  BOOL GetClick(CBrevanoDoc* song) override { return song->Settings().click.on != 0; }
  void SetClick(CBrevanoDoc* song, BOOL on) override { song->SetClickEnabled(on); }
  int GetSyncMode(CBrevanoDoc* song) override { return song->Settings().sync.words[0]; }
  int SetSyncMode(CBrevanoDoc* song, int mode) override { return song->SetSyncMode(mode); }
  HRESULT SendEvent(CBrevanoDoc* song, WORD port, const SongEventData& event) override {
    return song->SendMidiEvent(port, &event, 0);
  }
};

MeterEntry MeterAt(const CBrevanoDoc* song, int tick, MusicalPosition* pos) {
  MeterEntry entry;
  MusicalPosition p;
  auto map = song ? song->GetMeterMap() : nullptr;
  if (map && map->GetCount() > 0) {
    MeterMapTickToMeasure(*map, tick, &p, &entry);
  } else {
    // No conductor yet: 4/4 of quarters at the song's time base.
    const int beat = song ? song->GetTimebase() : 960;
    entry.ticksPerBeat = beat;
    entry.ticksPerMeasure = 4 * beat;
    // Ticks below 0 count as 0. At 960 per beat, tick 5000 is measure 2, beat 2, tick 200.
    const int t = std::max(tick, 0);
    p.measure = t / entry.ticksPerMeasure + 1;
    p.beat = t % entry.ticksPerMeasure / beat + 1;
    p.tick = t % beat;
  }
  if (pos) *pos = p;
  return entry;
}
}  // namespace

IFrameTransport& SongTransport() {
  static CSongOwnTransport transport;
  return transport;
}

MusicalPosition TickToMeasure(const CBrevanoDoc* song, int tick) {
  MusicalPosition p;
  MeterAt(song, tick, &p);
  return p;
}

int MeasureToTick(const CBrevanoDoc* song, int measure, int beat, int tick) {
  MusicalPosition p;
  p.measure = std::max(measure, 1);
  p.beat = std::max(beat, 1);
  p.tick = std::max(tick, 0);
  auto map = song ? song->GetMeterMap() : nullptr;
  if (map && map->GetCount() > 0) return MeterMapMeasureToTick(*map, p);
  const int b = song ? song->GetTimebase() : 960;
  return (p.measure - 1) * 4 * b + (p.beat - 1) * b + p.tick;
}

int NextMeasureTick(const CBrevanoDoc* song, int tick) {
  return MeasureToTick(song, TickToMeasure(song, tick).measure + 1);
}

int MeasureStartTick(const CBrevanoDoc* song, int tick) { return MeasureToTick(song, TickToMeasure(song, tick).measure); }

// Bit 0x8000 means no grid and gives 0. Otherwise the remainder by 7 halves a whole note that many
// times, and the quotient picks plain (0), dotted (1) or a tuplet of quotient + 1. Value 16 at
// timebase 960 has remainder 2 and quotient 2: a quarter of 960 as a triplet, 2 * 960 / 3 = 640.
int GridLength(WORD value, int timebase) {
  if (value & 0x8000) return 0;
  const int note = value % 7, kind = value / 7;
  int length = timebase * 4 >> note;
  if (kind == 1) {
    length = length * 3 / 2;
  } else if (kind >= 2 && kind <= 14) {
    const int n = kind + 1;
    int power = 1;
    while (power * 2 <= n) power *= 2;
    length = power * length / n;
  }
  return std::max(length, 1);
}

int CFrameBlockArea::GridStep(CBrevanoDoc* song, int) { return GridLength(m_grid, song ? song->GetTimebase() : 960); }

int CFrameBlockArea::SnapToGrid(CBrevanoDoc* song, int tick) {
  // Grid points count from the measure's barline.
  const int step = GridStep(song, tick);
  if (step <= 0) return tick;
  const int bar = MeasureStartTick(song, tick);
  // Rounds down: in 4/4 at 960 with a step of 640, tick 5000 lies 1160 past the barline at 3840
  // and snaps to 4480.
  return bar + (tick - bar) / step * step;
}

int StepGridTick(IBlockArea& area, CBrevanoDoc* song, int tick, bool forward) {
  const int step = area.GridStep(song, tick);
  int result;
  if (step <= 0) result = forward ? tick + 1 : std::max(tick - 1, 0);
  else if (forward) result = tick + step;
  else result = tick < step ? 0 : tick - step;
  if (step > 0) result = area.SnapToGrid(song, result);
  const MusicalPosition start = TickToMeasure(song, tick);
  // Only a step that starts on a barline may cross into another measure freely; others stop at the
  // nearest barline on their way. In 4/4 at 960 with a step of 960, going back from 4000 reaches
  // 2880 and is held at 3840, while going back from 3840 does reach 2880.
  if (start.beat == 1 && start.tick == 0) return result;
  if (TickToMeasure(song, result).measure != start.measure)
    return forward ? MeasureToTick(song, start.measure + 1) : MeasureToTick(song, start.measure);
  return result;
}

StepNote StepNoteLength(const NotePaletteState* palette) {
  StepNote s;
  if (!palette) return s;
  // Lengths here are fixed at 960 ticks to the quarter. Dotted wins over a tuplet, and a tuplet
  // value above 12 means none. Note 2 with tuplet 0 gives 2 * 960 / 3 = 640, and a gate of 50
  // percent makes 320.
  int step = 3840 >> std::min<int>(palette->note, 6);
  if (palette->dotted) {
    step = step * 3 / 2;
  } else if (palette->tuplet <= 12) {
    const int n = palette->tuplet + 3;
    int power = 1;
    while (power * 2 <= n) power *= 2;
    step = power * step / n;
  }
  s.step = step;
  s.gate = step * palette->gate / 100;
  s.velocity = palette->velocity;
  return s;
}

// Type 1 is a press and type 2 a release. Only the press that starts the timer is let through;
// further presses are recorded but skipped, and a key already held keeps its first time. The last
// release stops the timer.
bool CRemoteKeys::Skip(int code, int type, DWORD now, bool* startTimer, bool* stopTimer) {
  *startTimer = *stopTimer = false;
  if (type == 1) {
    if (m_held.count(code)) return true;
    m_held[code] = now;
    if (m_timer) return true;
    m_timer = true;
    *startTimer = true;
    return false;
  }
  if (type == 2) {
    m_held.erase(code);
    if (m_held.empty() && m_timer) {
      m_timer = false;
      *stopTimer = true;
    }
    return true;
  }
  return false;
}

// The unsigned subtraction stays right when the clock wraps: since 0xFFFFFF00 and now 0x400 differ
// by 1280, so the key repeats.
std::vector<int> CRemoteKeys::Repeating(DWORD now) const {
  std::vector<int> codes;
  for (const auto& [code, since] : m_held)
    if (now - since > 1000) codes.push_back(code);
  return codes;
}

std::string FirstLineOfString(UINT id) {
  CString text;
  text.LoadString(id);
  std::string s = text.str();
  return s.substr(0, s.find('\n'));
}

TrackData TrackToInsert(const TrackData* current, int audioChannels) {
  TrackData data;
  InitTrackData(&data);
  if (!current) {
    data.number = 1;
    return data;
  }
  data = *current;
  if (data.type == TRACK_AUDIO) {
    // Audio channels wrap at the channel count: of 8, channel 6 gives 7 and 7 gives 0. Other
    // tracks wrap at 16, and a channel of -1 is kept.
    data.channel = audioChannels > 0 && static_cast<int>(data.channel) + 1 < audioChannels ? data.channel + 1 : 0;
  } else if (data.channel != static_cast<DWORD>(-1)) {
    data.channel = (data.channel + 1) % 16;
  }
  data.number = current->number + 1;
  return data;
}

int DroppedFileKind(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".wav" ? 1 : ext == ".mp3" ? 2 : 0;
}

BOOL DecodeMp3ToWave(const std::string& path, const std::string& folder, std::string* out) {
  constexpr UINT IDS_BAD_RECORD_FOLDER = 4020, IDP_INVALID_FORMAT = 61728;
  auto* decoder = static_cast<IMp3Decoder*>(CreateMp3Codec(kMp3DecoderKey, IID_IMp3Decoder));
  if (!decoder) return FALSE;
  // A free name: an existing file of that name is never written over.
  const size_t slash = path.find_last_of('/');
  std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.find_last_of('.')) + ".wav";
  std::string target;
  UINT counter = 0;
  if (!MakeAudioRecordPath(folder, base, &target, &counter)) {
    decoder->Release();
    AfxMessageBox(IDS_BAD_RECORD_FOLDER, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Both wide strings must live until Decode returns, since the request holds only a pointer into
  // wideOut.
  const std::u16string wideIn = zep::ToUtf16(path), wideOut = zep::ToUtf16(target);
  Mp3DecodeRequest request{};
  request.target = wideOut.c_str();
  const HRESULT hr = decoder->Decode(wideIn.c_str(), &request);
  decoder->Release();
  if (FAILED(hr)) {
    AfxMessageBox(IDP_INVALID_FORMAT, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  *out = target;
  return TRUE;
}

std::vector<COLORREF> ReadCustomColours(CWinApp& app) {
  std::vector<COLORREF> colours(16);
  for (int i = 0; i < 16; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", "Background Color", i);
    colours[static_cast<size_t>(i)] = app.GetProfileInt("Settings", key, i == 0 ? 0x68514F : 0xFFFFFF);
  }
  return colours;
}

void WriteCustomColours(CWinApp& app, const std::vector<COLORREF>& colours) {
  for (size_t i = 1; i < colours.size() && i < 16; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", "Background Color", static_cast<int>(i));
    app.WriteProfileInt("Settings", key, static_cast<int>(colours[i]));
  }
}
