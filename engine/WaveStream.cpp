// The wave-device family of the device manager: device lists with their rates, a duplex
// stream of many small buffers, the time-critical thread that feeds and drains them, dropout
// detection and the device position that drives the audio clock.

#include <cstring>

#include "engine/AudioDeviceManager.h"
#include "engine/Conversion.h"
#include "platform/rt/Clock.h"

namespace engine {
namespace {

// Device numbers run from 0 to this count minus 1, and they are positions in the system's current
// list, not lasting identities.
UINT DeviceCount(bool output) { return output ? waveOutGetNumDevs() : waveInGetNumDevs(); }

// Fills both results only when the system answers for this number. On false they keep what they
// held, so callers test the return value before using them.
bool DeviceCaps(bool output, UINT id, std::string* name, DWORD* formats) {
  if (output) {
    WAVEOUTCAPSA caps;
    if (waveOutGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR) return false;
    *name = caps.szPname;
    *formats = caps.dwFormats;
  } else {
    WAVEINCAPSA caps;
    if (waveInGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR) return false;
    *name = caps.szPname;
    *formats = caps.dwFormats;
  }
  return true;
}

// Derives the dependent fields, which must agree with each other for the format to be accepted.
// For 2 channels, 44100 Hz and 2 bytes, the byte rate is 176400, the block alignment 4 and the
// sample size 16 bits.
WAVEFORMATEX Pcm(int channels, int rate, int bytes) {
  return {WAVE_FORMAT_PCM, static_cast<WORD>(channels), static_cast<DWORD>(rate),
          static_cast<DWORD>(rate * channels * bytes), static_cast<WORD>(channels * bytes),
          static_cast<WORD>(bytes * 8), 0};
}

// WAVE_FORMAT_QUERY only asks whether the format would be accepted. No device is opened, so the
// handle pointer may be null and there is nothing to close.
bool Query(bool output, UINT id, int channels, int rate, int bytes) {
  const WAVEFORMATEX f = Pcm(channels, rate, bytes);
  return (output ? waveOutOpen(nullptr, id, &f, 0, 0, WAVE_FORMAT_QUERY)
                 : waveInOpen(nullptr, id, &f, 0, 0, WAVE_FORMAT_QUERY)) == MMSYSERR_NOERROR;
}

}  // namespace

HRESULT AudioDeviceManager::BuildWaveList(bool output, std::vector<DeviceRecord>* list) {
  list->clear();
  const UINT n = DeviceCount(output);
  for (UINT i = 0; i < n; ++i) {
    DeviceRecord r;
    DWORD f = 0;
    // A device that gives no capabilities is left out, so list positions and system device numbers
    // can differ. That is why the number is stored in the record.
    if (!DeviceCaps(output, i, &r.name, &f)) continue;
    r.device = static_cast<int>(i);
    const DWORD mono = ((f & WAVE_FORMAT_1M16) ? 0x1 : 0) | ((f & WAVE_FORMAT_2M16) ? 0x2 : 0) | ((f & WAVE_FORMAT_4M16) ? 0x4 : 0);
    const DWORD stereo = ((f & WAVE_FORMAT_1S16) ? 0x1 : 0) | ((f & WAVE_FORMAT_2S16) ? 0x2 : 0) | ((f & WAVE_FORMAT_4S16) ? 0x4 : 0);
    // The words hold one rate mask per sample format, mono in 0 to 3 and stereo in 4 to 7. Format
    // 1 is the 16-bit one, hence 1 and 5; the other widths are filled in by ProbeWave.
    r.words[1] = mono;
    r.words[5] = stereo;
    list->push_back(r);
  }
  return S_OK;
}

// The first call builds the list and later calls reuse it unless a rescan was asked for. Devices
// that are gone keep their record but are not counted, so three records with one gone report 2.
HRESULT AudioDeviceManager::EnumerateWave(bool output, INT* count) {
  WaveList& list = List(output);
  if (!list.built || list.rescan) list.systemCount = DeviceCount(output);
  if (!list.built) {
    BuildWaveList(output, &list.records);
    list.built = true;
    list.rescan = false;
  } else if (list.rescan) {
    RescanWave(output);
  }
  INT visible = 0;
  for (const DeviceRecord& r : list.records)
    if (!(r.flags & kRecordGone)) ++visible;
  *count = visible;
  return S_OK;
}

// Merges a fresh list into the old one by name, keeping the old records in place so that their
// probe results survive. The fresh list is built first, so a failure there leaves the old records
// untouched.
HRESULT AudioDeviceManager::RescanWave(bool output) {
  WaveList& list = List(output);
  std::vector<DeviceRecord> fresh;
  const HRESULT hr = BuildWaveList(output, &fresh);
  if (FAILED(hr)) return hr;
  for (DeviceRecord& f : fresh) {
    DeviceRecord* match = nullptr;
    // Skipping records already matched pairs devices of equal name one to one: the second fresh
    // "X" takes the second old "X", or is appended if there is none.
    for (DeviceRecord& old : list.records)
      if (!(old.flags & kRecordSeen) && old.name == f.name) {
        match = &old;
        break;
      }
    if (match) {
      match->flags |= kRecordSeen;
      match->device = f.device;
      // A device that comes back takes the new capability words and must be probed again. One that
      // was present throughout keeps its probed masks and only gets its new number.
      if (match->flags & kRecordGone) {
        std::memcpy(match->words, f.words, sizeof f.words);
        match->flags &= ~kRecordProbed;
      }
    } else {
      f.flags |= kRecordSeen;
      list.records.push_back(f);
    }
  }
  // The seen flag lives only during the merge. It is cleared here so that the next rescan can
  // match these records again, and whatever was not seen becomes gone.
  for (DeviceRecord& r : list.records) {
    if (r.flags & kRecordSeen)
      r.flags &= ~(kRecordSeen | kRecordGone);
    else
      r.flags |= kRecordGone;
  }
  list.rescan = false;
  return S_OK;
}

// Lookups by index see only the records that are present.
DeviceRecord* AudioDeviceManager::WaveRecord(bool output, int index) {
  if (index < 0) return nullptr;
  // The index counts down only on records that are present, since the flag is tested first. With A
  // present, B gone and C present, index 1 finds C.
  for (DeviceRecord& r : List(output).records)
    if (!(r.flags & kRecordGone) && index-- == 0) return &r;
  return nullptr;
}

// Checks that the stored number still belongs to the named device, because the system may renumber
// devices when one is added or removed. If it moved, the first device of that name is taken and
// the record is corrected.
bool AudioDeviceManager::DeviceNumberCurrent(bool output, DeviceRecord* r) {
  std::string name;
  DWORD f = 0;
  if (DeviceCaps(output, static_cast<UINT>(r->device), &name, &f) && name == r->name) return true;
  const UINT n = DeviceCount(output);
  for (UINT i = 0; i < n; ++i)
    if (DeviceCaps(output, i, &name, &f) && name == r->name) {
      r->device = static_cast<int>(i);
      return true;
    }
  return false;
}

// Completes a record's rate masks by asking the system about each format. A device that can no
// longer be found is marked gone, which shifts the indexes of the records after it.
HRESULT AudioDeviceManager::ProbeWave(bool output, DeviceRecord* r) {
  if (!DeviceNumberCurrent(output, r)) {
    r->flags |= kRecordGone;
    return E_INVALIDARG;
  }
  const UINT id = static_cast<UINT>(r->device);
  for (int ch = 1; ch <= 2; ++ch) {
    // Mono masks start at word 0 and stereo masks at word 4, each indexed by sample format.
    DWORD* words = r->words + (ch == 1 ? 0 : 4);
    // 16-bit: the listed rates come from the capabilities, 48 and 96 kHz are asked for.
    if (Query(output, id, ch, 48000, 2)) words[1] |= 0x20;
    if (Query(output, id, ch, 96000, 2)) words[1] |= 0x80;
    // The other widths have no capability bits: every table rate is asked for.
    for (int format = 0; format < 4; ++format) {
      if (format == 1) continue;
      // These words are rebuilt from zero, while the 16-bit word above is only added to, because
      // it already holds the rates from the capabilities.
      words[format] = 0;
      for (const RateEntry& rate : kRates)
        if (Query(output, id, ch, rate.hz, kSampleWidths[format])) words[format] |= rate.bit;
    }
  }
  r->flags |= kRecordProbed;
  return S_OK;
}

// Gives the rates that the chosen output and input both support in this format, probing either one
// on first use. An output mask of 0x27 and an input mask of 0x24 give 0x24. Zero also stands for a
// missing or failed device.
DWORD AudioDeviceManager::WaveRateMask(int format) {
  DeviceRecord* out = WaveRecord(true, waveOutDevice_);
  if (!out) return 0;
  if (!(out->flags & kRecordProbed) && FAILED(ProbeWave(true, out))) return 0;
  // Output is opened with two channels, so its stereo words count; the input below uses the words
  // for its own channel count.
  DWORD mask = out->words[4 + format];
  if (waveInDevice_ >= 0) {
    DeviceRecord* in = WaveRecord(false, waveInDevice_);
    if (!in) return 0;
    if (!(in->flags & kRecordProbed) && FAILED(ProbeWave(false, in))) return 0;
    mask &= in->words[(waveInChannels_ == 1 ? 0 : 4) + format];
  }
  return mask;
}

HRESULT AudioDeviceManager::SelectWaveDevice(bool output, int index, int channels) {
  // Index -1 is accepted for input alone and means streaming without one.
  if (!output && index == -1) {
    waveInDevice_ = -1;
    if (mode_ == ENGINE_MODE_WAVE) hostIn_ = 0;
    return S_OK;
  }
  DeviceRecord* r = WaveRecord(output, index);
  if (!r) return E_INVALIDARG;
  // Input may be mono or stereo, output must be stereo.
  if (channels != 2 && !(channels == 1 && !output)) return E_INVALIDARG;
  if (!(r->flags & kRecordProbed)) {
    const HRESULT hr = ProbeWave(output, r);
    if (FAILED(hr)) return hr;
  }
  const DWORD* masks = r->words + (channels == 1 ? 0 : 4);
  // A device without a single usable rate is refused here, before the selection and channel counts
  // below are changed.
  if ((masks[0] | masks[1] | masks[2] | masks[3]) == 0) return E_FAIL;
  if (!output) waveInChannels_ = channels;
  // The host is given two channels even for a mono input; WaveCycle then leaves the second raw
  // input pointer null.
  if (mode_ == ENGINE_MODE_WAVE) (output ? hostOut_ : hostIn_) = 2;
  (output ? waveOutDevice_ : waveInDevice_) = index;
  return S_OK;
}

// Runs in the wave system's context, so it does no more than signal the event stored in the
// finished header. The stream thread does the work.
void CALLBACK AudioDeviceManager::WaveCallback(void*, UINT msg, DWORD_PTR, DWORD_PTR p1, DWORD_PTR) {
  if (msg != WOM_DONE && msg != WIM_DATA) return;
  SetEvent(reinterpret_cast<HANDLE>(reinterpret_cast<WAVEHDR*>(p1)->dwUser));
}

// Opens one direction and prepares its headers without queueing them. On failure it leaves what it
// has made so far, and the caller must release it through WaveCloseDirection.
HRESULT AudioDeviceManager::WaveOpenDirection(bool output) {
  WaveDirection& d = output ? wOut_ : wIn_;
  DeviceRecord* r = WaveRecord(output, output ? waveOutDevice_ : waveInDevice_);
  if (!r) return E_FAIL;
  const int bytes = kSampleWidths[formatIndex_];
  d.channels = output ? 2 : waveInChannels_;
  d.blockAlign = d.channels * bytes;
  // The device may have been renumbered since it was selected, so the number is confirmed before
  // it is used.
  if (!DeviceNumberCurrent(output, r)) return E_FAIL;
  const WAVEFORMATEX f = Pcm(d.channels, rate_, bytes);
  const DWORD_PTR cb = reinterpret_cast<DWORD_PTR>(&AudioDeviceManager::WaveCallback);
  MMRESULT mr = output ? waveOutOpen(reinterpret_cast<HWAVEOUT*>(&d.handle), static_cast<UINT>(r->device), &f, cb, 0, CALLBACK_FUNCTION)
                       : waveInOpen(reinterpret_cast<HWAVEIN*>(&d.handle), static_cast<UINT>(r->device), &f, cb, 0, CALLBACK_FUNCTION);
  if (mr != MMSYSERR_NOERROR) {
    d.handle = nullptr;
    return E_FAIL;
  }
  d.device = r->device;
  const size_t bufferBytes = static_cast<size_t>(bufferFrames_) * d.blockAlign;
  auto& floats = output ? floatOut_ : floatIn_;
  floats.assign(2, nullptr);
  for (int c = 0; c < d.channels; ++c) {
    floatStore_.emplace_back(bufferFrames_, 0.0f);
    floats[c] = floatStore_.back().data();
  }
  // One block holds all buffers end to end. The silence matters for output, since the thread may
  // queue these buffers before the host has rendered anything.
  d.block.assign(bufferBytes * waveBuffers_, static_cast<char>(PcmSilence(bytes)));
  if (!output) {
    rawIn_[0].assign(2, nullptr);
    d.arrived.assign(waveBuffers_, 0);
  } else {
    d.arrived.assign(waveBuffers_, 0);
  }
  d.headers.assign(waveBuffers_, WAVEHDR{});
  d.queued = 0;
  for (int k = 0; k < waveBuffers_; ++k) {
    WAVEHDR& h = d.headers[k];
    // With 256 frames of 4 bytes a buffer takes 1024 bytes, so header 3 points 3072 bytes into the
    // block.
    h.lpData = d.block.data() + bufferBytes * k;
    h.dwBufferLength = static_cast<DWORD>(bufferBytes);
    // The event resets itself when a wait takes it, so one completed buffer wakes the thread once.
    // A completion before the wait begins is kept.
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    h.dwUser = reinterpret_cast<DWORD_PTR>(event);
    mr = output ? waveOutPrepareHeader(static_cast<HWAVEOUT>(d.handle), &h, sizeof h)
                : waveInPrepareHeader(static_cast<HWAVEIN>(d.handle), &h, sizeof h);
    if (!event || mr != MMSYSERR_NOERROR) {
      if (event) CloseHandle(event);
      // Clearing the field keeps WaveCloseDirection from closing the same event a second time.
      h.dwUser = 0;
      return E_FAIL;
    }
  }
  return S_OK;
}

// Also releases a half-opened direction. The reset comes first because it returns the queued
// buffers: headers cannot be unprepared, nor the device closed, while buffers are still queued.
void AudioDeviceManager::WaveCloseDirection(bool output) {
  WaveDirection& d = output ? wOut_ : wIn_;
  if (d.handle) {
    if (output)
      waveOutReset(static_cast<HWAVEOUT>(d.handle));
    else
      waveInReset(static_cast<HWAVEIN>(d.handle));
  }
  for (WAVEHDR& h : d.headers) {
    // Opening may have stopped midway, so only headers that were really prepared are unprepared.
    if (d.handle && (h.dwFlags & WHDR_PREPARED)) {
      if (output)
        waveOutUnprepareHeader(static_cast<HWAVEOUT>(d.handle), &h, sizeof h);
      else
        waveInUnprepareHeader(static_cast<HWAVEIN>(d.handle), &h, sizeof h);
    }
    if (h.dwUser) CloseHandle(reinterpret_cast<HANDLE>(h.dwUser));
  }
  d.headers.clear();
  if (d.handle) {
    if (output)
      waveOutClose(static_cast<HWAVEOUT>(d.handle));
    else
      waveInClose(static_cast<HWAVEIN>(d.handle));
  }
  d.handle = nullptr;
  d.block.clear();
  d.arrived.clear();
  d.channels = 0;
  d.queued = 0;
  (output ? floatOut_ : floatIn_).clear();
  if (!output) rawIn_[0].clear();
}

// Opens output, then the optional input, then starts the thread and waits for its verdict. The
// failure paths release what was opened.
HRESULT AudioDeviceManager::WaveOpen() {
  bufferFrames_ = static_cast<int>(waveSettings_[1]) * kRates[rateIndex_].blockMultiplier;
  // One buffer more than the total setting holds: settings of 1024 and 256 give 5 buffers. The
  // second setting must not be zero.
  waveBuffers_ = static_cast<int>(waveSettings_[0] / waveSettings_[1]) + 1;
  floatStore_.clear();
  // Four is the most a stream needs, two channels in each direction, so the store does not grow
  // while pointers into its buffers are being handed out.
  floatStore_.reserve(4);
  if (FAILED(WaveOpenDirection(true))) {
    WaveCloseDirection(true);
    return E_FAIL;
  }
  if (waveInDevice_ >= 0 && FAILED(WaveOpenDirection(false))) {
    WaveCloseStream();
    return E_FAIL;
  }
  waveReady_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  waveGo_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  waveStop_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  waveRunning_ = false;
  waveThread_ = CreateThread(nullptr, 0, &AudioDeviceManager::WaveThreadEntry, this, 0, nullptr);
  if (!waveThread_) {
    WaveCloseStream();
    return E_FAIL;
  }
  // The thread signals this event whether it succeeded or not; waveRunning_ tells which. After a
  // failure the thread is joined first, as it may still be draining buffers that the close would
  // free.
  WaitForSingleObject(waveReady_, INFINITE);
  if (!waveRunning_) {
    WaitForSingleObject(waveThread_, INFINITE);
    CloseHandle(waveThread_);
    waveThread_ = nullptr;
    WaveCloseStream();
    return E_FAIL;
  }
  // The clock follows the output unless input sync is set and an input is really open.
  clockFromOutput_ = !(ini_.syncInput && wIn_.handle);
  lastDeviceBytes_ = 0;
  accumulatedSamples_ = 0;
  openResult_ = {bufferFrames_, (waveBuffers_ - 1) * bufferFrames_, bufferFrames_};
  return S_OK;
}

DWORD WINAPI AudioDeviceManager::WaveThreadEntry(LPVOID self) {
  auto m = static_cast<AudioDeviceManager*>(self);
  m->WaveThread();
  // An early end leaves the running flag clear, so the open fails.
  SetEvent(m->waveReady_);
  return 0;
}

// Queues the buffers, reports to WaveOpen, waits for WaveStart and then serves completions until
// it is stopped and no buffer remains queued.
void AudioDeviceManager::WaveThread() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  auto out = static_cast<HWAVEOUT>(wOut_.handle);
  auto in = static_cast<HWAVEIN>(wIn_.handle);
  bool failed = false;
  wavePause_ = true;
  // With the output paused, buffers can be queued now and held back until WaveStart restarts it. A
  // driver that can't pause gets its output buffers from WaveStart instead.
  const MMRESULT pause = waveOutPause(out);
  if (pause == MMSYSERR_NOTSUPPORTED)
    wavePause_ = false;
  else if (pause != MMSYSERR_NOERROR)
    return;
  if (wavePause_) {
    for (int k = 0; k < waveBuffers_; ++k) {
      if (waveOutWrite(out, &wOut_.headers[k], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        // Nothing is queued yet, so the thread can simply end. Once a buffer is queued, a reset
        // and the draining loop below are needed.
        if (k == 0) return;
        waveOutReset(out);
        failed = true;
        break;
      }
      ++wOut_.queued;
    }
  }
  if (in && !failed) {
    for (int k = 0; k < waveBuffers_; ++k) {
      if (waveInAddBuffer(in, &wIn_.headers[k], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        if (wIn_.queued == 0 && wOut_.queued == 0) return;
        waveInReset(in);
        waveOutReset(out);
        failed = true;
        break;
      }
      ++wIn_.queued;
    }
  }
  HANDLE handles[3] = {waveStop_, reinterpret_cast<HANDLE>(wOut_.headers[0].dwUser),
                       in ? reinterpret_cast<HANDLE>(wIn_.headers[0].dwUser) : nullptr};
  // Without an input the third handle is null and must stay out of the wait, which would otherwise
  // fail.
  const DWORD count = in ? 3 : 2;
  if (!failed) waveRunning_ = true;
  SetEvent(waveReady_);
  if (!failed) WaitForSingleObject(waveGo_, INFINITE);
  int j = 0, i = 0;
  // Buffers come back in the order they were queued, so each direction waits on one event at a
  // time. Here j is the next output buffer and i the next input buffer.
  while (true) {
    const DWORD w = WaitForMultipleObjects(count, handles, FALSE, 3000);
    if (w == WAIT_OBJECT_0) {
      waveOutReset(out);
      if (in) waveInReset(in);
      if (wOut_.queued == 0 && wIn_.queued == 0) break;
      // The reset completes the queued buffers. From here the loop only counts them back, and
      // since no cycle runs, nothing is queued again.
      failed = true;
    } else if (w == WAIT_OBJECT_0 + 1) {
      --wOut_.queued;
      if (!failed) {
        // Buffer j is processed once both directions have returned it, by whichever comes second.
        // If output 2 returns first it is only marked, and the arrival of input 2 then runs the
        // cycle.
        if (!in || wIn_.arrived[j])
          WaveCycle(j);
        else
          wOut_.arrived[j] = 1;
      }
      if (failed && wOut_.queued == 0 && wIn_.queued == 0) break;
      j = (j + 1) % waveBuffers_;
      handles[1] = reinterpret_cast<HANDLE>(wOut_.headers[j].dwUser);
    } else if (w == WAIT_OBJECT_0 + 2) {
      --wIn_.queued;
      if (!failed) {
        if (wOut_.arrived[i])
          WaveCycle(i);
        else
          wIn_.arrived[i] = 1;
      }
      if (failed && wOut_.queued == 0 && wIn_.queued == 0) break;
      i = (i + 1) % waveBuffers_;
      handles[2] = reinterpret_cast<HANDLE>(wIn_.headers[i].dwUser);
    } else if (w == WAIT_TIMEOUT) {
      // While draining, three seconds without a completion end the thread; a running stream just
      // waits again.
      if (failed) break;
    } else {
      break;
    }
  }
}

// Queues buffer k again and reports whether the direction ran dry. The results add up without
// mixing: a dropout in both directions gives 10001.
int AudioDeviceManager::WaveRequeue(bool output, int k) {
  WaveDirection& d = output ? wOut_ : wIn_;
  const MMRESULT mr = output ? waveOutWrite(static_cast<HWAVEOUT>(d.handle), &d.headers[k], sizeof(WAVEHDR))
                             : waveInAddBuffer(static_cast<HWAVEIN>(d.handle), &d.headers[k], sizeof(WAVEHDR));
  if (mr == MMSYSERR_NOERROR) ++d.queued;
  // The neighbour in the ring, so with 5 buffers k = 0 looks at buffer 4. Its flag is set outside
  // this thread, hence the atomic read.
  const int before = (k + waveBuffers_ - 1) % waveBuffers_;
  if (!(__atomic_load_n(&d.headers[before].dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE)) return 0;
  // The device had finished the buffer queued just before: it ran dry.
  const int hold = clockHold_;
  ReportDropout();
  if (output != clockFromOutput_) clockHold_ = hold;  // only the clock direction holds the clock
  return output ? 10000 : 1;
}

// Runs one buffer through the host: input to float, callback, output back to PCM. Both buffers are
// requeued only afterwards, because the device owns them from then on.
void AudioDeviceManager::WaveCycle(int i) {
  const DWORD noteMs = zep::rt::MonotonicMs();
  const uint64_t stamp = zep::rt::CycleStamp();
  frameCounter_ += bufferFrames_;
  void** raw = nullptr;
  const int bytes = wOut_.blockAlign / wOut_.channels;  // the width the stream opened with
  if (wIn_.handle) {
    void* data = wIn_.headers[i].lpData;
    // Both raw pointers lead to the same interleaved block, not to separate channels.
    rawIn_[0][0] = data;
    if (wIn_.channels == 2) rawIn_[0][1] = data;
    PcmToFloat(bytes, data, floatIn_.data(), wIn_.channels, bufferFrames_);
    raw = rawIn_[0].data();
  }
  CallHost(clock_.SamplesToMs(frameCounter_), hostIn_, raw, wIn_.handle ? floatIn_.data() : nullptr, hostOut_);
  FloatToPcm(bytes, floatOut_.data(), wOut_.headers[i].lpData, bufferFrames_);
  int dropouts = 0;
  if (wIn_.handle) {
    dropouts += WaveRequeue(false, i);
    wIn_.arrived[i] = 0;
  }
  dropouts += WaveRequeue(true, i);
  wOut_.arrived[i] = 0;
  Bookkeeping(noteMs, stamp, noteMs, 0, dropouts, ClockFeed::kWaveDevice);
}

// Gives the position in samples of the direction that drives the clock. A driver may answer in
// another unit than the one asked for, so samples are taken as they are and bytes are converted.
bool AudioDeviceManager::WavePosition(DWORD* position) {
  const WaveDirection& d = clockFromOutput_ ? wOut_ : wIn_;
  if (!d.handle) return false;
  MMTIME t{TIME_BYTES, {}};
  const MMRESULT mr = clockFromOutput_ ? waveOutGetPosition(static_cast<HWAVEOUT>(d.handle), &t, sizeof t)
                                       : waveInGetPosition(static_cast<HWAVEIN>(d.handle), &t, sizeof t);
  if (mr != MMSYSERR_NOERROR) return false;
  if (t.wType == TIME_SAMPLES) {
    *position = t.u.sample;
    return true;
  }
  if (t.wType != TIME_BYTES) return false;
  // Unsigned subtraction carries across the 32-bit wrap: from 0xFFFFFF00 to 0x100 is 0x200 bytes,
  // or 128 samples at 4 bytes a frame. A step from 1000 back to 900 gives a huge value and is
  // refused, leaving the stored position alone.
  const DWORD delta = t.u.cb - lastDeviceBytes_;
  if (delta > 0x80000000u) return false;  // moved back
  accumulatedSamples_ += delta / static_cast<DWORD>(d.blockAlign);
  lastDeviceBytes_ = t.u.cb;
  *position = accumulatedSamples_;
  return true;
}

HRESULT AudioDeviceManager::WaveStart() {
  auto out = static_cast<HWAVEOUT>(wOut_.handle);
  auto in = static_cast<HWAVEIN>(wIn_.handle);
  if (wavePause_) {
    waveOutRestart(out);
    if (in) waveInStart(in);
  } else {
    // Without pause support the first output buffer starts playback at once. The input is started
    // right after it, before the remaining buffers, to keep the two starts close together.
    if (waveOutWrite(out, &wOut_.headers[0], sizeof(WAVEHDR)) == MMSYSERR_NOERROR) ++wOut_.queued;
    if (in) waveInStart(in);
    for (int k = 1; k < waveBuffers_; ++k) {
      if (waveOutWrite(out, &wOut_.headers[k], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) break;
      ++wOut_.queued;
    }
  }
  const DWORD base = zep::rt::MonotonicMs();
  clock_.SetBase(base);
  lastClockUpdate_ = base;
  // Comes last because the thread starts changing the queue counts and running cycles after this
  // signal, so the counts above and the clock base must be settled.
  SetEvent(waveGo_);
  return S_OK;
}

// Also serves a partly opened stream, as missing handles are skipped. The thread is joined before
// its buffers and events are released.
void AudioDeviceManager::WaveCloseStream() {
  if (waveThread_) {
    // An opened stream that was not started still waits on this event, and would not reach the
    // stop event without it.
    SetEvent(waveGo_);
    SetEvent(waveStop_);
    WaitForSingleObject(waveThread_, INFINITE);
    CloseHandle(waveThread_);
    waveThread_ = nullptr;
  }
  waveRunning_ = false;
  WaveCloseDirection(false);
  WaveCloseDirection(true);
  for (HANDLE* e : {&waveReady_, &waveGo_, &waveStop_})
    if (*e) {
      CloseHandle(*e);
      *e = nullptr;
    }
  floatStore_.clear();
}

}  // namespace engine
