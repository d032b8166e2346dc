/*
 * Keeps one list of audio devices per direction, finds out by opening them which formats and rates
 * they take, and runs a thread that passes sample blocks between the chosen devices and the
 * manager's KsCycle. Arrays indexed by direction hold input at 0 and output at 1. Open creates the
 * streams and a thread that is parked on go_; Start lets it go, and Stop and Close join it before
 * the streams are released. Device indexes count the records that are present, so Find is the way
 * from an index to a record.
 */
#include "engine/KsAudioDevice.h"

#include <cstring>

#include "engine/AudioDeviceManager.h"
#include "engine/Conversion.h"

namespace engine {
namespace {

std::vector<media::PcmDevice> Devices(bool output) {
  std::vector<media::PcmDevice> list = media::ListPcmDevices(output, false, false);
  list.push_back({"Null Audio Device", ""});
  return list;
}

}  // namespace

// The first call builds the list; later calls rescan it only if DeviceChange has marked it.
// Records of vanished devices stay in the list but are not counted.
HRESULT KsAudioDevice::EnumerateDevices(bool output, INT* count) {
  const int d = output ? 1 : 0;
  if (!built_[d]) {
    lists_[d].clear();
    for (const media::PcmDevice& dev : Devices(output)) lists_[d].push_back(Record{dev});
    built_[d] = true;
  } else if (rescan_[d]) {
    Rescan(output);
  }
  rescan_[d] = false;
  INT n = 0;
  for (const Record& r : lists_[d])
    if (!(r.flags & kRecordGone)) ++n;
  *count = n;
  return S_OK;
}

// Matches by name instead of rebuilding, so devices that are still there keep their probe results.
// The seen flag stops one record from matching twice: with two records of one name and one such
// device left, the first stays and the second is marked gone.
void KsAudioDevice::Rescan(bool output) {
  std::vector<Record>& list = List(output);
  for (const media::PcmDevice& dev : Devices(output)) {
    Record* match = nullptr;
    for (Record& r : list)
      if (!(r.flags & kRecordSeen) && r.device.name == dev.name) {
        match = &r;
        break;
      }
    if (!match) {
      list.push_back(Record{dev});
      list.back().flags = kRecordSeen;
    } else {
      match->flags |= kRecordSeen;
      // A device that comes back loses its old masks and is probed again on next use, since the
      // same name may now belong to other hardware.
      if (match->flags & kRecordGone) {
        std::memset(match->mono, 0, sizeof match->mono);
        std::memset(match->stereo, 0, sizeof match->stereo);
        match->flags &= ~kRecordProbed;
      }
    }
  }
  for (Record& r : list) r.flags = (r.flags & kRecordSeen) ? r.flags & ~(kRecordSeen | kRecordGone) : r.flags | kRecordGone;
}

// Counts past vanished records: with A, a vanished B, and C, index 1 gives C. The pointer is into
// the vector, so it must not be kept across a rescan, which can append.
KsAudioDevice::Record* KsAudioDevice::Find(bool output, int index) {
  if (index < 0) return nullptr;
  for (Record& r : List(output))
    if (!(r.flags & kRecordGone) && index-- == 0) return &r;
  return nullptr;
}

HRESULT KsAudioDevice::GetDeviceName(bool output, INT index, char* buffer, INT size, INT* needed) {
  const Record* r = Find(output, index);
  if (!r) return E_INVALIDARG;
  const std::string& name = r->device.name;
  if (buffer) {
    const size_t n = name.size() < static_cast<size_t>(size - 1) ? name.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
  }
  if (needed) *needed = static_cast<INT>(name.size()) + 1;
  return S_OK;
}

// Opens the device at five rates in four sample formats: 40 attempts for an input, 20 for an
// output, which is tried in stereo only. If nothing opens, the record stays unprobed and the next
// request tries again.
HRESULT KsAudioDevice::Probe(bool output, Record* r) {
  bool opened = false;
  for (int channels = output ? 2 : 1; channels <= 2; ++channels) {
    for (int format = 0; format < 4; ++format) {
      for (int i = 0; i < 5; ++i) {
        auto pcm = media::OpenPcm(r->device, output, kRates[i].hz, channels, 0, kSampleWidths[format]);
        if (!pcm) continue;
        opened = true;
        (channels == 1 ? r->mono : r->stereo)[format] |= kRates[i].bit;
        // Preferred frames of the layout and rate: the 16-bit pin's, else the first that opened.
        int& preferred = r->preferred[channels - 1][i];
        if (format == 1 || preferred == 0) preferred = pcm->PeriodFrames();
      }
    }
  }
  if (!opened) return E_FAIL;
  r->flags |= kRecordProbed;
  return S_OK;
}

HRESULT KsAudioDevice::GetDeviceFormats(bool output, INT index, INT channels, DWORD* out) {
  if (channels != 2 && !(channels == 1 && !output)) return E_INVALIDARG;
  Record* r = Find(output, index);
  if (!r) return E_INVALIDARG;
  if (!(r->flags & kRecordProbed)) {
    const HRESULT hr = Probe(output, r);
    if (FAILED(hr)) return hr;
  }
  std::memcpy(out, channels == 1 ? r->mono : r->stereo, sizeof r->mono);
  return S_OK;
}

HRESULT KsAudioDevice::SelectDevice(bool output, INT index, INT channels) {
  // Index -1 means no input; an output cannot be deselected this way.
  if (!output && index == -1) {
    inDevice_ = -1;
    return S_OK;
  }
  if (channels != 2 && !(channels == 1 && !output)) return E_INVALIDARG;
  Record* r = Find(output, index);
  if (!r) return E_INVALIDARG;
  if (!(r->flags & kRecordProbed) && FAILED(Probe(output, r))) return E_FAIL;
  const DWORD* masks = channels == 1 ? r->mono : r->stereo;
  if ((masks[0] | masks[1] | masks[2] | masks[3]) == 0) return E_FAIL;
  (output ? outDevice_ : inDevice_) = index;
  stereo_[output ? 1 : 0] = channels == 2;
  return S_OK;
}

// Gives the rates both selected devices take in this format: output mask 6 and input mask 3 leave
// 2. A missing device or a failed probe gives 0, which SetFormat refuses.
DWORD KsAudioDevice::CombinedMask(int format) {
  Record* out = Find(true, outDevice_);
  if (!out || (!(out->flags & kRecordProbed) && FAILED(Probe(true, out)))) return 0;
  DWORD mask = out->stereo[format];
  if (inDevice_ >= 0) {
    Record* in = Find(false, inDevice_);
    if (!in || (!(in->flags & kRecordProbed) && FAILED(Probe(false, in)))) return 0;
    mask &= stereo_[0] ? in->stereo[format] : in->mono[format];
  }
  return mask;
}

HRESULT KsAudioDevice::SetFormat(INT format) {
  if (format < 0 || format > 3) return E_INVALIDARG;
  // One common rate is enough here, even if it is not the current one; Open checks the actual
  // pair.
  if (CombinedMask(format) == 0) return E_FAIL;
  format_ = format;
  return S_OK;
}

HRESULT KsAudioDevice::SetRate(bool validate, INT hz) {
  const int index = RateIndexOf(hz);
  if (index < 0) return E_INVALIDARG;
  if (validate && !(CombinedMask(format_) & kRates[index].bit)) return E_INVALIDARG;
  rateIndex_ = index;
  return S_OK;
}

HRESULT KsAudioDevice::DeviceCommand(INT command, INT_PTR a, INT_PTR b) {
  switch (command) {
    case 0: {  // b = {isInput, device, channels, rate, format}; a = int* preferred frames
      auto q = reinterpret_cast<const INT*>(b);
      auto frames = reinterpret_cast<INT*>(a);
      if (!q || !frames) return E_POINTER;
      const int rate = RateIndexOf(q[3]);
      if (rate < 0 || q[4] < 0 || q[4] > 3) return E_INVALIDARG;
      Record* r = Find(!q[0], q[1]);
      if (!r || (!(r->flags & kRecordProbed) && FAILED(Probe(!q[0], r)))) return E_INVALIDARG;
      const DWORD* masks = q[2] == 1 ? r->mono : r->stereo;
      if (!(masks[q[4]] & kRates[rate].bit)) return E_INVALIDARG;
      const int preferred = r->preferred[q[2] == 1 ? 0 : 1][rate];
      *frames = preferred ? preferred : 128 * kRates[rate].blockMultiplier;
      return S_OK;
    }
    case 1: {
      auto v = reinterpret_cast<DWORD*>(a);
      if (!v) return E_POINTER;
      v[0] = frames_;
      v[1] = buffers_;
      v[2] = option_;
      return S_OK;
    }
    case 2: {
      auto v = reinterpret_cast<const DWORD*>(a);
      if (!v) return E_POINTER;
      // The first value multiplies the preferred block size. Open reads it together with the
      // buffer count, so new values count from the next Open.
      if (v[0] == 0 || v[1] < 2 || v[2] > 1) return E_INVALIDARG;
      frames_ = v[0];
      buffers_ = v[1];
      option_ = v[2];
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

HRESULT KsAudioDevice::GetChannelCounts(INT* in, INT* out) {
  *in = inDevice_ >= 0 ? 2 : 0;
  *out = 2;
  return S_OK;
}

HRESULT KsAudioDevice::GetChannelInfo(INT isInput, INT index, ChannelInfo* info, INT size, INT* needed) {
  if (index < 0 || index > 1 || (isInput && inDevice_ < 0)) return E_INVALIDARG;
  if (info && size < kChannelInfoHeader) return E_INVALIDARG;
  const Record* r = Find(!isInput, isInput ? inDevice_ : outDevice_);
  // A mono input still shows two channels; the second is marked 2 where the others carry 0.
  WriteChannelInfo(info, size, needed, isInput && index == 1 && !stereo_[0] ? 2 : 0, index, 2,
                   r ? r->device.name : std::string());
  return S_OK;
}

HRESULT KsAudioDevice::GetChannelFormat(INT index, INT out[2]) {
  if (!inPcm_) return E_FAIL;
  if (index < 0 || index >= channelsIn_) return E_INVALIDARG;
  out[0] = 1;
  // Stereo adds 8 to the format: format 1 gives 9 in stereo and 1 in mono.
  out[1] = format_ + (channelsIn_ == 2 ? 8 : 0);
  return S_OK;
}

HRESULT KsAudioDevice::Open(StreamOpenResult* result, int syncInput) {
  const RateEntry& rate = kRates[rateIndex_];
  const int bytes = kSampleWidths[format_];
  Record* out = Find(true, outDevice_);
  Record* in = inDevice_ >= 0 ? Find(false, inDevice_) : nullptr;
  if (!out || (inDevice_ >= 0 && !in)) return E_FAIL;
  if (!(out->stereo[format_] & rate.bit)) return E_FAIL;
  if (in && !((stereo_[0] ? in->stereo : in->mono)[format_] & rate.bit)) return E_FAIL;
  // One device sets the block size for both streams: the input if there is one and syncInput is
  // set, otherwise the output.
  const Record* clockRecord = in && syncInput ? in : out;
  int preferred = clockRecord->preferred[clockRecord == in && !stereo_[0] ? 0 : 1][rateIndex_];
  if (preferred == 0) preferred = 128 * rate.blockMultiplier;
  // A preferred size of 128 with frames_ 3 gives 384 frames; with buffers_ 4 the result then reads
  // 384, 1152, 384.
  bufferFrames_ = preferred * static_cast<int>(frames_);
  // The device queues the stream's buffer count of buffers, so the latency reported below is
  // the one the stream has.
  const int buffers = static_cast<int>(buffers_);
  outPcm_ = media::OpenPcm(out->device, true, rate.hz, 2, bufferFrames_, bytes, buffers);
  if (!outPcm_) return E_FAIL;
  channelsIn_ = 0;
  if (in) {
    channelsIn_ = stereo_[0] ? 2 : 1;
    inPcm_ = media::OpenPcm(in->device, false, rate.hz, channelsIn_, bufferFrames_, bytes, buffers);
    if (!inPcm_) {
      EndStream();
      return E_FAIL;
    }
  }
  m_->rate_ = rate.hz;
  m_->bufferFrames_ = bufferFrames_;
  m_->hostIn_ = in ? 2 : 0;
  m_->hostOut_ = 2;
  // Blocks 0 and 1 are the output, 2 and 3 the input. The raw pointers taken below stay valid only
  // until floatStore_ is assigned again.
  m_->floatStore_.assign(4, std::vector<float>(bufferFrames_, 0.0f));
  m_->floatOut_ = {m_->floatStore_[0].data(), m_->floatStore_[1].data()};
  m_->floatIn_ = {m_->floatStore_[2].data(), channelsIn_ == 2 ? m_->floatStore_[3].data() : nullptr};
  m_->rawIn_[0].assign(2, nullptr);
  bytes_ = bytes;
  inBlock_.assign(static_cast<size_t>(bufferFrames_) * 2 * bytes, PcmSilence(bytes));
  outBlock_.assign(static_cast<size_t>(bufferFrames_) * 2 * bytes, PcmSilence(bytes));
  go_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  stopping_ = false;
  started_ = false;
  running_ = true;
  thread_ = CreateThread(nullptr, 0, &KsAudioDevice::ThreadEntry, this, 0, nullptr);
  if (!thread_ || !go_) {
    EndStream();
    return E_OUTOFMEMORY;
  }
  *result = {bufferFrames_, bufferFrames_ * static_cast<int>(buffers_ - 1), bufferFrames_};
  return S_OK;
}

DWORD WINAPI KsAudioDevice::ThreadEntry(LPVOID self) {
  static_cast<KsAudioDevice*>(self)->Thread();
  return 0;
}

// A device that stops moving its buffers holds the thread no longer than this: the thread looks
// at the stop again and goes on waiting.
constexpr int kBufferWaitMs = 3000;

// Waits until the stream can move a period; false once the stream is to end.
bool KsAudioDevice::AwaitBuffer(media::PcmStream& pcm) const {
  while (running_ && !stopping_)
    if (pcm.Wait(bufferFrames_, kBufferWaitMs)) return running_ && !stopping_;
  return false;
}

void KsAudioDevice::Thread() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  // Parked until Start or EndStream sets go_; after EndStream running_ is already false, so the
  // loop is skipped.
  WaitForSingleObject(go_, INFINITE);
  int inXruns = 0, outXruns = 0;
  while (running_ && !stopping_) {
    if (inPcm_ && (!AwaitBuffer(*inPcm_) || !inPcm_->Transfer(inBlock_.data(), bufferFrames_))) break;
    // A device that had to be restarted ran dry (output) or over (input) since the last cycle.
    int dropouts = 0;
    if (inPcm_ && inPcm_->Xruns() != inXruns) {
      inXruns = inPcm_->Xruns();
      dropouts += 1;
    }
    if (outPcm_->Xruns() != outXruns) {
      outXruns = outPcm_->Xruns();
      // Both kinds share one number: an input dropout adds 1 and an output dropout 10000, so 10001
      // means both.
      dropouts += 10000;
    }
    m_->KsCycle(inPcm_ ? inBlock_.data() : nullptr, channelsIn_, bytes_, outBlock_.data(), dropouts);
    if (!AwaitBuffer(*outPcm_) || !outPcm_->Transfer(outBlock_.data(), bufferFrames_)) break;
  }
}

HRESULT KsAudioDevice::Start() {
  if (!thread_) return E_FAIL;
  // Both streams run from now; the thread moves their buffers once it is let go.
  const bool inStarted = !inPcm_ || inPcm_->Start();
  const bool outStarted = outPcm_->Start();
  started_ = true;
  SetEvent(go_);
  return inStarted && outStarted ? S_OK : E_FAIL;
}

// The order matters: the flag is cleared, the event wakes a parked thread, and the streams go only
// after the join, since the thread uses them. It must not be called from that thread, which would
// wait for itself. It can be called with no stream open.
void KsAudioDevice::EndStream() {
  if (thread_) {
    running_ = false;
    SetEvent(go_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (go_) CloseHandle(go_);
  go_ = nullptr;
  inPcm_.reset();
  outPcm_.reset();
  channelsIn_ = 0;
}

HRESULT KsAudioDevice::Close() {
  stopping_ = true;
  EndStream();
  return S_OK;
}

// Ends the stream as Close does, so Start fails until Open has run again.
HRESULT KsAudioDevice::Stop() {
  EndStream();
  return S_OK;
}

// Phase 0 only marks the built lists, and the next enumeration rescans them. Any other phase
// rescans the directions with a removal at once and adds bits when the selected index finds no
// record: 0x1 for open, 0x4 for selected, 0x5 for both. Bits are only added, so the caller sets
// the starting value.
void KsAudioDevice::DeviceChange(int phase, bool removedIn, bool removedOut, bool open, bool selected, INT* bits) {
  if (phase == 0) {
    for (int d = 0; d < 2; ++d)
      if (built_[d]) rescan_[d] = true;
    return;
  }
  const bool removed[2] = {removedIn, removedOut};
  for (int d = 0; d < 2; ++d) {
    if (!removed[d] || !built_[d]) continue;
    Rescan(d == 1);
    rescan_[d] = false;
    const int sel = d == 1 ? outDevice_ : inDevice_;
    const bool gone = sel >= 0 && !Find(d == 1, sel);
    if (gone && open) *bits |= 0x1;
    if (gone && selected) *bits |= 0x4;
  }
}

}  // namespace engine
