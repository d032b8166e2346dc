/*
 * Plays wave files on text commands of the form "verb path". Send parses the command under m_lock;
 * Open loads the file into a Sound, kept in m_sounds by its path, and later commands find it there
 * without reading the file again. Playing opens an output device for that Sound and CloseSound
 * gives it back. The end of playback arrives through OnWaveDone, which takes no lock and only
 * updates the Sound's flag and a counter.
 */
#include "main/host/CommandText.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/media/wave/Wave.h"

namespace zep::host {

// One loaded file and its output. The device uses `samples` and `header` in place while it plays,
// so both must stay put until CloseSound has run. `out` is null whenever no device is open.
struct CCommandText::Sound {
  WAVEFORMATEX format{};
  std::vector<char> samples;
  HWAVEOUT out = nullptr;
  WAVEHDR header{};
  std::atomic<bool> playing{false};
  CCommandText* owner = nullptr;
};

namespace {
DWORD Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24); }
WORD Le16(const unsigned char* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// A RIFF WAVE file of integer PCM, mono or stereo; false for anything else.
bool ReadWave(const std::string& path, WAVEFORMATEX* fmt, std::vector<char>* samples) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) return false;
  bool haveFormat = false, haveData = false;
  // Walks the chunks in any order and skips unknown ones. A chunk that claims more bytes than
  // remain fails the whole file.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const DWORD size = Le32(&bytes[at + 4]);
    const unsigned char* body = &bytes[at + 8];
    const size_t avail = bytes.size() - at - 8;
    if (size > avail) return false;
    if (!std::memcmp(&bytes[at], "fmt ", 4) && size >= 16) {
      fmt->wFormatTag = Le16(body);
      fmt->nChannels = Le16(body + 2);
      fmt->nSamplesPerSec = Le32(body + 4);
      fmt->nAvgBytesPerSec = Le32(body + 8);
      fmt->nBlockAlign = Le16(body + 12);
      fmt->wBitsPerSample = Le16(body + 14);
      fmt->cbSize = 0;
      haveFormat = true;
    } else if (!std::memcmp(&bytes[at], "data", 4)) {
      samples->assign(body, body + size);
      haveData = true;
    }
    // Chunks start at even offsets: a 5-byte body at 36 leads to 36 + 8 + 5 + 1 = 50.
    at += 8 + size + (size & 1);
  }
  return haveFormat && haveData && fmt->wFormatTag == WAVE_FORMAT_PCM && fmt->nChannels >= 1 &&
         fmt->nChannels <= 2 && fmt->nSamplesPerSec > 0;
}
}  // namespace

CCommandText::CCommandText() = default;
CCommandText::~CCommandText() { CloseAll(); }

CCommandText& CCommandText::Default() {
  static CCommandText layer;
  return layer;
}

// Leaves the device open, since waveOut calls do not belong in this callback; the next play, stop
// or close releases it.
void CCommandText::OnWaveDone(void*, UINT msg, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  if (msg != WOM_DONE) return;
  auto* s = reinterpret_cast<Sound*>(instance);
  s->playing = false;
  ++s->owner->m_finished;
}

DWORD CCommandText::Open(const std::string& path, Sound** out) {
  auto it = m_sounds.find(path);
  if (it != m_sounds.end()) {
    *out = it->second.get();
    return COMMAND_OK;
  }
  auto s = std::make_unique<Sound>();
  if (!ReadWave(path, &s->format, &s->samples)) return COMMAND_FAILED;
  s->owner = this;
  *out = s.get();
  // The Sound lives on the heap, so the pointer handed out and given to the callback stays valid
  // until its entry is erased.
  m_sounds[path] = std::move(s);
  return COMMAND_OK;
}

void CCommandText::CloseSound(Sound* s) {
  if (!s->out) return;
  // Reset makes the device hand back a buffer still in play, which must happen before the header
  // is unprepared and the device closed.
  waveOutReset(s->out);
  waveOutUnprepareHeader(s->out, &s->header, sizeof s->header);
  waveOutClose(s->out);
  s->out = nullptr;
  s->playing = false;
}

DWORD CCommandText::Send(const std::string& text) {
  // Only the first blank splits, so "play my song.wav" gives the path "my song.wav".
  const size_t blank = text.find(' ');
  if (blank == std::string::npos || blank == 0) return COMMAND_REFUSED;
  const std::string verb = text.substr(0, blank);
  const std::string path = text.substr(blank + 1);
  if (path.empty()) return COMMAND_REFUSED;
  std::lock_guard<std::mutex> g(m_lock);
  if (verb == "close" && path == "all") {
    for (auto& [name, s] : m_sounds) CloseSound(s.get());
    m_sounds.clear();
    return COMMAND_OK;
  }
  if (verb != "open" && verb != "play" && verb != "stop" && verb != "close") return COMMAND_REFUSED;
  // Neither verb loads anything: an unknown path fails. Stop keeps the samples for the next play,
  // close drops them.
  if (verb == "stop" || verb == "close") {
    auto it = m_sounds.find(path);
    if (it == m_sounds.end()) return COMMAND_FAILED;
    CloseSound(it->second.get());
    if (verb == "close") m_sounds.erase(it);
    return COMMAND_OK;
  }
  Sound* s;
  if (DWORD r = Open(path, &s); r != COMMAND_OK) return r;
  if (verb == "open") return COMMAND_OK;
  CloseSound(s);  // play starts from the beginning
  if (waveOutOpen(&s->out, m_device, &s->format, reinterpret_cast<DWORD_PTR>(&OnWaveDone),
                  reinterpret_cast<DWORD_PTR>(s), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    s->out = nullptr;
    return COMMAND_FAILED;
  }
  s->header = WAVEHDR{};
  s->header.lpData = s->samples.data();
  s->header.dwBufferLength = static_cast<DWORD>(s->samples.size());
  waveOutPrepareHeader(s->out, &s->header, sizeof s->header);
  // Set before the write, because a very short sound may finish before waveOutWrite returns and
  // its false would then be overwritten.
  s->playing = true;
  if (waveOutWrite(s->out, &s->header, sizeof s->header) != MMSYSERR_NOERROR) {
    CloseSound(s);
    return COMMAND_FAILED;
  }
  return COMMAND_OK;
}

// Send takes m_lock, which is not recursive, so this must not be called with the lock held.
void CCommandText::CloseAll() { Send("close all"); }

// Counts loaded sounds, including stopped and finished ones.
int CCommandText::OpenCount() {
  std::lock_guard<std::mutex> g(m_lock);
  return static_cast<int>(m_sounds.size());
}

bool CCommandText::IsPlaying(const std::string& path) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_sounds.find(path);
  return it != m_sounds.end() && it->second->playing;
}

}  // namespace zep::host
