
/*
 * Implements the wave calls over PCM streams, one WaveDevice with its own thread for each open
 * handle. A device number is an index into a cached list that the GetNumDevs calls rebuild, and
 * opening looks the number up there. Written or added headers join a linked queue; the thread
 * takes them from the front, moves their data through the stream, marks them done and calls the
 * callback. One mutex per device guards the queue, the position and the state flags, and is
 * released during transfers and callbacks. A device closes only once its queue is empty.
 */
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/rt/Clock.h"
#include "platform/rt/Priority.h"
#include "platform/media/wave/PcmBackend.h"
#include "platform/media/wave/Wave.h"

namespace media {
namespace {

std::mutex g_listLock;
// Callers hold g_listLock for as long as they use the reference. The first call lists both
// directions; index 0 is input, 1 output.
std::vector<PcmDevice>& List(bool output) {
  static std::vector<PcmDevice> lists[2] = {ListPcmDevices(false, true, true), ListPcmDevices(true, true, true)};
  return lists[output ? 1 : 0];
}

// Rebuilding can renumber devices, so an id refers to the list as it was last counted.
UINT Refresh(bool output) {
  std::lock_guard<std::mutex> lock(g_listLock);
  List(output) = ListPcmDevices(output, true, true);
  return static_cast<UINT>(List(output).size());
}

// Copies the entry out, so the caller can open the device without holding the list lock.
bool Lookup(bool output, UINT_PTR id, PcmDevice* device) {
  std::lock_guard<std::mutex> lock(g_listLock);
  const auto& list = List(output);
  if (id >= list.size()) return false;
  *device = list[id];
  return true;
}

// Integer PCM of 8, 16, 24 or 32 bits, mono or stereo, with a consistent block align.
bool ValidFormat(const WAVEFORMATEX* f) {
  if (!f || f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels < 1 || f->nChannels > 2 || f->nSamplesPerSec == 0)
    return false;
  // The block must match exactly: 24-bit stereo needs 2 * 24 / 8 = 6 bytes.
  const int bits = f->wBitsPerSample;
  return (bits == 8 || bits == 16 || bits == 24 || bits == 32) && f->nBlockAlign == f->nChannels * bits / 8;
}

// Finds the formats by trying them: each stream that opens sets its bit and is closed again at
// once.
DWORD FormatBits(const PcmDevice& device, bool output) {
  struct Bit {
    int rate;
    int channels;
    DWORD bit;
  };
  const Bit bits[] = {{11025, 1, WAVE_FORMAT_1M16}, {11025, 2, WAVE_FORMAT_1S16}, {22050, 1, WAVE_FORMAT_2M16},
                      {22050, 2, WAVE_FORMAT_2S16}, {44100, 1, WAVE_FORMAT_4M16}, {44100, 2, WAVE_FORMAT_4S16}};
  DWORD formats = 0;
  for (const Bit& b : bits)
    if (OpenPcm(device, output, b.rate, b.channels, 0)) formats |= b.bit;
  return formats;
}

// One open device: a thread moves queued headers through the PCM stream in order.
class WaveDevice {
 public:
  WaveDevice(bool output, std::unique_ptr<PcmStream> pcm, const WAVEFORMATEX& f, WAVECALLBACK cb, DWORD_PTR inst)
      : output_(output), pcm_(std::move(pcm)), format_(f), callback_(cb), instance_(inst) {
    running_ = output;  // outputs play as soon as buffers arrive; inputs wait for Start
    // Started in the body, not the initialiser list: the flags declared after thread_ are set by
    // then, and the thread reads them straight away.
    thread_ = std::thread([this] { Run(); });
  }
  // Waits for a transfer in flight, then ends without completing headers still queued; the close
  // calls refuse while there are any. It must not run on the device's own thread, which cannot
  // join itself.
  ~WaveDevice() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  MMRESULT Queue(WAVEHDR* h) {
    if (!h || !h->lpData) return MMSYSERR_INVALPARAM;
    const DWORD flags = Flags(h).load(std::memory_order_acquire);
    if (!(flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    std::lock_guard<std::mutex> lock(mutex_);
    // Leaves the prepared bit in place, so a finished header can be queued again without preparing
    // it anew.
    Flags(h).store((flags & ~WHDR_DONE) | WHDR_INQUEUE, std::memory_order_release);
    h->dwBytesRecorded = 0;
    h->lpNext = nullptr;
    // The queue is linked through the headers themselves: queuing never allocates.
    if (tail_)
      tail_->lpNext = h;
    else
      head_ = h;
    tail_ = h;
    cv_.notify_all();
    return MMSYSERR_NOERROR;
  }
  // Pausing takes effect between buffers: a transfer already under way runs to its end and its
  // header completes as usual.
  void SetRunning(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = on;
    cv_.notify_all();
  }
  // Returns every queued buffer as done and clears the position; waits for a transfer in flight.
  void Reset(bool keepRunning) {
    WAVEHDR* returned = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!keepRunning) running_ = false;
      resetting_ = true;  // holds the thread off the next buffer while the queue is taken
      // The wait releases the mutex, so the thread can finish its transfer and unlink that header;
      // it completes that one itself. Headers queued during the wait are taken below with the
      // rest.
      cv_.wait(lock, [this] { return !busy_; });
      returned = head_;
      head_ = tail_ = nullptr;
      bytes_ = 0;
      // With busy_ false and the mutex held, no transfer can be using the stream.
      pcm_->Drop();
      resetting_ = false;
    }
    // Done without the mutex, since a callback may call back into this device.
    while (returned) {
      // Read before completing: the callback may queue the header again, which clears its link.
      WAVEHDR* next = returned->lpNext;
      Complete(returned);
      returned = next;
    }
  }
  DWORD Bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }
  WORD BlockAlign() const { return format_.nBlockAlign; }
  bool Output() const { return output_; }
  // True during a transfer too, as a header stays at the front until its transfer has ended.
  bool Busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return head_ != nullptr;
  }

 private:
  // The owner reads a header's flags while this device's thread completes it (a requeue looks
  // at the buffer before it to tell a dropout).
  static std::atomic_ref<DWORD> Flags(WAVEHDR* h) { return std::atomic_ref<DWORD>(h->dwFlags); }
  // The flags change before the callback runs, so the callback already sees the header as done and
  // may requeue it. The release store pairs with the acquire load in Queue and Unprepare, so an
  // owner that sees the flag also sees the recorded length.
  void Complete(WAVEHDR* h) {
    Flags(h).store((Flags(h).load(std::memory_order_relaxed) & ~WHDR_INQUEUE) | WHDR_DONE, std::memory_order_release);
    if (callback_) callback_(this, output_ ? WOM_DONE : WIM_DATA, instance_, reinterpret_cast<DWORD_PTR>(h), 0);
  }
  void Run() {
    // The device's thread keeps its clock: real-time scheduling where the system grants it.
    zep::rt::RaiseToRealTime(0, zep::rt::DeviceThreadPriority());
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      cv_.wait(lock, [this] { return quit_ || (running_ && !resetting_ && head_); });
      if (quit_) return;
      WAVEHDR* h = head_;
      busy_ = true;
      // Transfer blocks, so the mutex is let go to keep queuing and position queries from waiting
      // on it.
      lock.unlock();
      // Bytes beyond the last whole frame are left out: 10 bytes at 4 per frame move 2 frames.
      const int frames = static_cast<int>(h->dwBufferLength / format_.nBlockAlign);
      const bool ok = pcm_->Transfer(h->lpData, frames);
      lock.lock();
      busy_ = false;
      cv_.notify_all();
      if (head_ != h) continue;  // reset meanwhile
      // The link is read only now, so a header appended during the transfer is found.
      head_ = h->lpNext;
      if (!head_) tail_ = nullptr;
      // A failed transfer still completes its header, but the position stays put and an input
      // reports the 0 bytes set when it was queued.
      if (ok) {
        bytes_ += static_cast<DWORD>(frames) * format_.nBlockAlign;
        h->dwBytesRecorded = output_ ? 0 : static_cast<DWORD>(frames) * format_.nBlockAlign;
      }
      lock.unlock();
      Complete(h);
      lock.lock();
    }
  }

  bool output_;
  std::unique_ptr<PcmStream> pcm_;
  WAVEFORMATEX format_;
  WAVECALLBACK callback_;
  DWORD_PTR instance_;
  std::mutex mutex_;
  std::condition_variable cv_;
  WAVEHDR* head_ = nullptr;
  WAVEHDR* tail_ = nullptr;
  std::thread thread_;
  bool running_ = false;
  bool quit_ = false;
  bool busy_ = false;
  bool resetting_ = false;
  // Bytes moved since opening or the last reset; as a 32-bit count it wraps to 0 after 4 GiB.
  DWORD bytes_ = 0;
};

// A handle is the WaveDevice pointer itself, as Open hands it out.
template <class H>
WaveDevice* Dev(H h) {
  return reinterpret_cast<WaveDevice*>(h);
}

template <class H>
MMRESULT Open(bool output, H* out, UINT id, const WAVEFORMATEX* f, DWORD_PTR cb, DWORD_PTR inst, DWORD flags) {
  PcmDevice device;
  if (!Lookup(output, id, &device)) return MMSYSERR_BADDEVICEID;
  if (!ValidFormat(f)) return WAVERR_BADFORMAT;
  // Even a query opens the stream, as that is how the device is asked whether it takes the format.
  // A refusal for whatever reason comes back as a bad format.
  auto pcm = OpenPcm(device, output, static_cast<int>(f->nSamplesPerSec), f->nChannels, 0, f->wBitsPerSample / 8);
  if (!pcm) return WAVERR_BADFORMAT;
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  // Checked after the query, which needs no place for a handle.
  if (!out) return MMSYSERR_INVALPARAM;
  const WAVECALLBACK callback = (flags & CALLBACK_FUNCTION) ? reinterpret_cast<WAVECALLBACK>(cb) : nullptr;
  *out = reinterpret_cast<H>(new WaveDevice(output, std::move(pcm), *f, callback, inst));
  return MMSYSERR_NOERROR;
}

// A header's flags are shared with the device's thread, which completes it while the owner asks
// whether it is still queued.
MMRESULT Prepare(WAVEHDR* h, UINT size) {
  if (!h || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  // Adds one bit and keeps the others, so the owner must have cleared dwFlags beforehand: a stray
  // in-queue bit would make Queue refuse the header.
  std::atomic_ref<DWORD>(h->dwFlags).fetch_or(WHDR_PREPARED, std::memory_order_acq_rel);
  return MMSYSERR_NOERROR;
}

MMRESULT Unprepare(WAVEHDR* h, UINT size) {
  if (!h || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  std::atomic_ref<DWORD> flags(h->dwFlags);
  if (flags.load(std::memory_order_acquire) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  flags.fetch_and(~DWORD{WHDR_PREPARED}, std::memory_order_acq_rel);
  return MMSYSERR_NOERROR;
}

MMRESULT Position(WaveDevice* d, MMTIME* t, UINT size) {
  if (!d) return MMSYSERR_INVALHANDLE;
  if (!t || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  const DWORD bytes = d->Bytes();
  // Samples are whole frames: 17640 bytes at 4 per frame are 4410. Any other requested type is
  // answered in bytes, with wType changed to say so.
  if (t->wType == TIME_SAMPLES) {
    t->u.sample = bytes / d->BlockAlign();
  } else {
    t->wType = TIME_BYTES;
    t->u.cb = bytes;
  }
  return MMSYSERR_NOERROR;
}

template <class Caps>
MMRESULT Capabilities(bool output, UINT_PTR id, Caps* caps, UINT size) {
  PcmDevice device;
  if (!caps || size < sizeof(Caps)) return MMSYSERR_INVALPARAM;
  if (!Lookup(output, id, &device)) return MMSYSERR_BADDEVICEID;
  // Also ends the name: at most 31 characters are copied, so the last byte stays zero.
  std::memset(caps, 0, sizeof(Caps));
  std::strncpy(caps->szPname, device.name.c_str(), MAXPNAMELEN - 1);
  caps->dwFormats = FormatBits(device, output);
  caps->wChannels = 2;
  return MMSYSERR_NOERROR;
}

}  // namespace
}  // namespace media

using namespace media;

UINT waveOutGetNumDevs() { return Refresh(true); }
MMRESULT waveOutGetDevCapsA(UINT_PTR id, WAVEOUTCAPSA* caps, UINT size) { return Capabilities(true, id, caps, size); }
MMRESULT waveOutOpen(HWAVEOUT* out, UINT id, const WAVEFORMATEX* f, DWORD_PTR cb, DWORD_PTR inst, DWORD flags) {
  return Open(true, out, id, f, cb, inst, flags);
}
MMRESULT waveOutPrepareHeader(HWAVEOUT w, LPWAVEHDR h, UINT size) { return w ? Prepare(h, size) : MMSYSERR_INVALHANDLE; }
MMRESULT waveOutUnprepareHeader(HWAVEOUT w, LPWAVEHDR h, UINT size) { return w ? Unprepare(h, size) : MMSYSERR_INVALHANDLE; }
MMRESULT waveOutWrite(HWAVEOUT w, LPWAVEHDR h, UINT size) {
  if (!w) return MMSYSERR_INVALHANDLE;
  if (size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return Dev(w)->Queue(h);
}
MMRESULT waveOutPause(HWAVEOUT w) {
  if (!w) return MMSYSERR_INVALHANDLE;
  Dev(w)->SetRunning(false);
  return MMSYSERR_NOERROR;
}
MMRESULT waveOutRestart(HWAVEOUT w) {
  if (!w) return MMSYSERR_INVALHANDLE;
  Dev(w)->SetRunning(true);
  return MMSYSERR_NOERROR;
}
MMRESULT waveOutReset(HWAVEOUT w) {
  if (!w) return MMSYSERR_INVALHANDLE;
  // Leaves the running state as it was, so a playing output plays newly written buffers without a
  // restart.
  Dev(w)->Reset(true);
  return MMSYSERR_NOERROR;
}
MMRESULT waveOutGetPosition(HWAVEOUT w, MMTIME* t, UINT size) { return Position(Dev(w), t, size); }
MMRESULT waveOutClose(HWAVEOUT w) {
  if (!w) return MMSYSERR_INVALHANDLE;
  // Refused while buffers are queued, paused ones included; a reset empties the queue first.
  if (Dev(w)->Busy()) return WAVERR_STILLPLAYING;
  delete Dev(w);
  return MMSYSERR_NOERROR;
}

UINT waveInGetNumDevs() { return Refresh(false); }
MMRESULT waveInGetDevCapsA(UINT_PTR id, WAVEINCAPSA* caps, UINT size) { return Capabilities(false, id, caps, size); }
MMRESULT waveInOpen(HWAVEIN* in, UINT id, const WAVEFORMATEX* f, DWORD_PTR cb, DWORD_PTR inst, DWORD flags) {
  return Open(false, in, id, f, cb, inst, flags);
}
MMRESULT waveInPrepareHeader(HWAVEIN w, LPWAVEHDR h, UINT size) { return w ? Prepare(h, size) : MMSYSERR_INVALHANDLE; }
MMRESULT waveInUnprepareHeader(HWAVEIN w, LPWAVEHDR h, UINT size) { return w ? Unprepare(h, size) : MMSYSERR_INVALHANDLE; }
// Buffers may be added before waveInStart; they wait in the queue until then.
MMRESULT waveInAddBuffer(HWAVEIN w, LPWAVEHDR h, UINT size) {
  if (!w) return MMSYSERR_INVALHANDLE;
  if (size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return Dev(w)->Queue(h);
}
MMRESULT waveInStart(HWAVEIN w) {
  if (!w) return MMSYSERR_INVALHANDLE;
  Dev(w)->SetRunning(true);
  return MMSYSERR_NOERROR;
}
MMRESULT waveInStop(HWAVEIN w) {
  if (!w) return MMSYSERR_INVALHANDLE;
  Dev(w)->SetRunning(false);
  return MMSYSERR_NOERROR;
}
MMRESULT waveInReset(HWAVEIN w) {
  if (!w) return MMSYSERR_INVALHANDLE;
  // Unlike an output, an input is also stopped and records again only after waveInStart.
  Dev(w)->Reset(false);
  return MMSYSERR_NOERROR;
}
MMRESULT waveInGetPosition(HWAVEIN w, MMTIME* t, UINT size) { return Position(Dev(w), t, size); }
MMRESULT waveInClose(HWAVEIN w) {
  if (!w) return MMSYSERR_INVALHANDLE;
  if (Dev(w)->Busy()) return WAVERR_STILLPLAYING;
  delete Dev(w);
  return MMSYSERR_NOERROR;
}
