/*
 * Plays one sound at a time through the wave output calls, with all state in a single Player.
 * PlaySound reads the whole file into memory, stops the earlier sound, then opens the device and
 * queues the samples as one buffer. The device reports the end through OnDone, which clears
 * `playing` and wakes a call that waits. The device stays open after a sound ends, until Stop
 * closes it.
 */
#include "platform/media/wave/Sound.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "framework/audio/WaveFile.h"
#include "platform/win32/File.h"

namespace {

struct Player {
  std::mutex lock;  // held by the calls; the device's callback takes only `doneLock`
  UINT device = 0;
  HWAVEOUT out = nullptr;
  WAVEHDR header{};
  std::vector<char> samples;
  std::atomic<bool> playing{false};
  std::mutex doneLock;
  std::condition_variable done;
  std::atomic<int> started{0};

  ~Player() {
    std::lock_guard<std::mutex> g(lock);
    Stop();
  }
  // Needs `lock` held. The reset comes first because it hands the buffer back: while a header is
  // queued, unpreparing it and closing the device are both refused.
  void Stop() {
    if (!out) return;
    waveOutReset(out);
    waveOutUnprepareHeader(out, &header, sizeof header);
    waveOutClose(out);
    out = nullptr;
    playing = false;
  }
};

Player& ThePlayer() {
  static Player player;
  return player;
}

void OnDone(void*, UINT msg, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  if (msg != WOM_DONE) return;
  Player& p = ThePlayer();
  {
    // Changed under the waiter's lock, so the change cannot fall between its test and its sleep
    // and go unnoticed.
    std::lock_guard<std::mutex> g(p.doneLock);
    p.playing = false;
  }
  p.done.notify_all();
}

// The format and samples of an accepted WAVE file; false for anything else.
bool ReadSound(LPCSTR path, WAVEFORMATEX* format, std::vector<char>* samples) {
  WaveFormat fmt{};
  DWORD declared = 0;
  HANDLE file = OpenWaveFile(path, &fmt, &declared);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD present = WaveDataBytesPresent(file, declared);
  // Keeps whole blocks only: 10 bytes present with a block of 4 give 8.
  samples->assign(present - present % fmt.blockAlign, 0);
  DWORD read = 0;
  const bool ok = samples->empty() ||
                  (ReadFile(file, samples->data(), static_cast<DWORD>(samples->size()), &read, nullptr) &&
                   read == samples->size());
  CloseHandle(file);
  *format = {fmt.formatTag, fmt.channels, fmt.sampleRate, fmt.avgBytesPerSec, fmt.blockAlign, fmt.bitsPerSample, 0};
  return ok && !samples->empty();
}

}  // namespace

BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags) {
  Player& p = ThePlayer();
  std::unique_lock<std::mutex> g(p.lock);
  if (!sound) {
    p.Stop();
    return TRUE;
  }
  if (!(flags & SND_FILENAME)) return FALSE;
  if ((flags & SND_NOSTOP) && p.playing) return FALSE;
  WAVEFORMATEX format{};
  std::vector<char> samples;
  // Read before stopping, so a file that fails leaves the current sound playing.
  if (!ReadSound(sound, &format, &samples)) return FALSE;
  p.Stop();
  p.samples = std::move(samples);
  if (waveOutOpen(&p.out, p.device, &format, reinterpret_cast<DWORD_PTR>(&OnDone), 0, CALLBACK_FUNCTION) !=
      MMSYSERR_NOERROR) {
    p.out = nullptr;
    return FALSE;
  }
  p.header = WAVEHDR{};
  p.header.lpData = p.samples.data();
  p.header.dwBufferLength = static_cast<DWORD>(p.samples.size());
  waveOutPrepareHeader(p.out, &p.header, sizeof p.header);
  // Set before the write, as the buffer may finish before waveOutWrite returns; set afterwards, it
  // could overwrite OnDone's false and leave a waiting call asleep.
  p.playing = true;
  if (waveOutWrite(p.out, &p.header, sizeof p.header) != MMSYSERR_NOERROR) {
    p.Stop();
    return FALSE;
  }
  ++p.started;
  if (!(flags & SND_ASYNC)) {
    std::unique_lock<std::mutex> wait(p.doneLock);
    p.done.wait(wait, [&p] { return !p.playing; });
  }
  return TRUE;
}

namespace zep::media {
void SetSoundDevice(UINT device) {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> g(p.lock);
  p.device = device;
}
bool IsSoundPlaying() { return ThePlayer().playing; }
int SoundsStarted() { return ThePlayer().started; }
}  // namespace zep::media
