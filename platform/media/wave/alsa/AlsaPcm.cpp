// ALSA PCM backend of the wave and kernel-streaming devices.
#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/media/wave/PcmBackend.h"
#include "platform/media/wave/null/NullPcm.h"

namespace media {
namespace {

// Discards ALSA's messages. It is installed while cards are listed and opened, when failures are
// expected, and removed again afterwards.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// Owns the PCM handle from construction and closes it on destruction. Frame size and silence byte
// default to 16-bit stereo, so other formats must set both before the first Start or Transfer.
class AlsaPcm final : public PcmStream {
 public:
  AlsaPcm(snd_pcm_t* pcm, bool output, int rate, int channels, int bytes, bool paced, int period)
      : pcm_(pcm), output_(output), period_(period), pacer_(output, rate, channels, bytes), paced_(paced) {}
  ~AlsaPcm() override { snd_pcm_close(pcm_); }

  // Blocks until the whole request has moved, since ALSA may move less per call. With 1024 frames
  // asked and 600 moved, p advances 2400 bytes at 4 bytes a frame and 424 frames remain.
  bool Transfer(void* data, int frames) override {
    auto p = static_cast<char*>(data);
    int done = 0;
    while (done < frames) {
      snd_pcm_sframes_t n = output_ ? snd_pcm_writei(pcm_, p, frames - done) : snd_pcm_readi(pcm_, p, frames - done);
      if (n < 0) {
        // Recovery handles an interrupted call, an xrun or a suspend, and the remaining frames are
        // then tried again. Another error comes back unchanged and ends the transfer.
        if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
        if (n == -EPIPE) ++xruns_;
        continue;
      }
      done += static_cast<int>(n);
      p += n * bytesPerFrame_;
    }
    // ALSA's "null" device returns at once; pace it like our own null device.
    if (paced_) pacer_.Transfer(data, frames);
    return true;
  }
  // Dropping discards queued frames but leaves the PCM unable to transfer until it is prepared.
  // The pacer is reset too, so its clock starts anew with the next transfer.
  void Drop() override {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    pacer_.Drop();
  }
  bool Start() override {
    const snd_pcm_state_t state = snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_RUNNING) return true;
    if (state != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm_) < 0) return false;
    if (output_) {
      // Silence up to one period short of the buffer, so that the first period written after
      // the start finds room.
      const snd_pcm_sframes_t room = snd_pcm_avail(pcm_);
      if (room < 0) return false;
      // With a 2048-frame buffer and 1024-frame periods, an empty device gets 1024 frames of
      // silence, which leaves 1024 free.
      const snd_pcm_sframes_t fill = room - period_;
      if (fill > 0) {
        std::vector<char> silence(static_cast<size_t>(fill) * bytesPerFrame_, silenceByte_);
        if (snd_pcm_writei(pcm_, silence.data(), static_cast<snd_pcm_uframes_t>(fill)) < 0) return false;
      }
    }
    return snd_pcm_start(pcm_) >= 0;
  }
  // Returns false only when the time runs out; readiness and errors both give true, so the caller
  // goes on to Transfer.
  bool Wait(int frames, int ms) override {
    // The device wakes the wait once `frames` can move, not at its own period.
    if (frames != availMin_) {
      snd_pcm_sw_params_t* sw;
      snd_pcm_sw_params_alloca(&sw);
      if (snd_pcm_sw_params_current(pcm_, sw) < 0 ||
          snd_pcm_sw_params_set_avail_min(pcm_, sw, static_cast<snd_pcm_uframes_t>(frames)) < 0 ||
          snd_pcm_sw_params(pcm_, sw) < 0)
        return true;  // the transfer waits as the device was set up
      // Stored only after the device took the value, so a failed change is tried again on the next
      // call.
      availMin_ = frames;
    }
    // A failure (an xrun among them) is left to the transfer, which recovers or reports it.
    return snd_pcm_wait(pcm_, ms) != 0;
  }
  int PeriodFrames() const override { return period_; }
  int Xruns() const override { return xruns_; }
  void SetFrameBytes(int b) { bytesPerFrame_ = b; }
  void SetSilenceByte(char b) { silenceByte_ = b; }

 private:
  snd_pcm_t* pcm_;
  bool output_;
  // The period ALSA granted, which may differ from the one requested.
  int period_;
  NullPcm pacer_;
  bool paced_;
  int bytesPerFrame_ = 4;
  char silenceByte_ = 0;
  int availMin_ = 0;
  int xruns_ = 0;
};

void ListCards(bool output, bool plug, std::vector<PcmDevice>* out) {
  // Both loops start from -1, which asks ALSA for the first entry, and end when it hands back a
  // negative number.
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) {
    char ctlName[32];
    snprintf(ctlName, sizeof ctlName, "hw:%d", card);
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, ctlName, 0) < 0) continue;
    int dev = -1;
    while (snd_ctl_pcm_next_device(ctl, &dev) == 0 && dev >= 0) {
      snd_pcm_info_t* info;
      snd_pcm_info_alloca(&info);
      snd_pcm_info_set_device(info, dev);
      snd_pcm_info_set_subdevice(info, 0);
      snd_pcm_info_set_stream(info, output ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE);
      // A device without a stream in this direction fails here and is skipped.
      if (snd_ctl_pcm_info(ctl, info) < 0) continue;
      char alsa[64];
      // Card 1, device 0 becomes "plughw:1,0" or "hw:1,0"; the plug form lets ALSA convert formats
      // and rates.
      snprintf(alsa, sizeof alsa, "%s:%d,%d", plug ? "plughw" : "hw", card, dev);
      out->push_back({snd_pcm_info_get_name(info), alsa});
    }
    snd_ctl_close(ctl);
  }
}

// Guards both lists in g_plugged, where index 1 holds outputs and index 0 inputs.
std::mutex g_pluggedLock;
std::vector<PcmDevice> g_plugged[2];

}  // namespace

void SetPluggedPcmDevices(bool output, std::vector<PcmDevice> devices) {
  std::lock_guard<std::mutex> lock(g_pluggedLock);
  g_plugged[output ? 1 : 0] = std::move(devices);
}

std::vector<PcmDevice> ListPcmDevices(bool output, bool plug, bool withNull) {
  std::vector<PcmDevice> list;
  {
    // The lock covers just the copy, so probing the cards does not hold up SetPluggedPcmDevices.
    std::lock_guard<std::mutex> lock(g_pluggedLock);
    for (const PcmDevice& device : g_plugged[output ? 1 : 0])
      if (!device.name.empty()) list.push_back(device);
  }
  snd_lib_error_set_handler(Quiet);
  ListCards(output, plug, &list);
  snd_lib_error_set_handler(nullptr);
  if (withNull) {
    list.push_back({"ALSA Null", "null"});
    // The empty ALSA name is what makes OpenPcm choose NullPcm.
    list.push_back({"Null Audio Device", ""});
  }
  return list;
}

std::unique_ptr<PcmStream> OpenPcm(const PcmDevice& device, bool output, int rate, int channels,
                                   int periodFrames, int bytesPerSample, int periods) {
  // Indexed by bytes per sample minus one, so 3 selects packed 24-bit samples.
  static constexpr snd_pcm_format_t kFormats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S24_3LE,
                                                  SND_PCM_FORMAT_S32_LE};
  if (rate <= 0 || channels < 1 || channels > 2 || bytesPerSample < 1 || bytesPerSample > 4) return nullptr;
  if (periods < 1) return nullptr;
  if (device.alsa.empty())
    return std::make_unique<NullPcm>(output, rate, channels, bytesPerSample, periodFrames * (periods - 1));
  snd_pcm_t* pcm = nullptr;
  snd_lib_error_set_handler(Quiet);
  int err = snd_pcm_open(&pcm, device.alsa.c_str(), output ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE, 0);
  if (err >= 0) {
    // Two 1024-frame periods at 48000 Hz give 42666 microseconds. Three would reach 3072000000
    // before the division, too large for a 32-bit int, hence the wider type.
    const unsigned latencyUs =
        periodFrames > 0 ? static_cast<unsigned>(static_cast<int64_t>(periodFrames) * periods * 1000000 / rate) : 50000;
    // Hardware devices must take the rate exactly; no resampling.
    err = snd_pcm_set_params(pcm, kFormats[bytesPerSample - 1], SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 0,
                             latencyUs);
    if (err < 0) {
      // No AlsaPcm owns the handle yet, so it is closed by hand.
      snd_pcm_close(pcm);
      pcm = nullptr;
    }
  }
  snd_lib_error_set_handler(nullptr);
  if (!pcm) return nullptr;
  snd_pcm_uframes_t buffer = 0, period = 0;
  snd_pcm_get_params(pcm, &buffer, &period);
  auto s = std::make_unique<AlsaPcm>(pcm, output, rate, channels, bytesPerSample, device.alsa == "null",
                                     static_cast<int>(period));
  s->SetFrameBytes(bytesPerSample * channels);
  s->SetSilenceByte(bytesPerSample == 1 ? char(0x80) : 0);
  return s;
}

}  // namespace media
