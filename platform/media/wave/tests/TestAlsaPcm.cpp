// An ALSA PCM plug-in for the tests ("type zeptest"): a device that takes what it is given and
// then never plays a frame ("mode stall"), or one that will not start ("mode refuse").
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// State of one open test PCM. It is allocated when the plug-in opens, reached through private_data
// and freed by Close.
struct TestPcm {
  snd_pcm_ioplug_t io{};
  bool refuse = false;
  int pipe[2] = {-1, -1};  // nothing is ever written: a poll on it waits for ever
};

TestPcm* Of(snd_pcm_ioplug_t* io) { return static_cast<TestPcm*>(io->private_data); }

// The error makes snd_pcm_start fail, which AlsaPcm::Start reports as false.
int Start(snd_pcm_ioplug_t* io) { return Of(io)->refuse ? -EIO : 0; }
int Stop(snd_pcm_ioplug_t*) { return 0; }
// The position stays at 0, so no frame counts as played and the free room shrinks with each write
// until the buffer is full.
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t*) { return 0; }
// Claims every frame offered without reading the samples.
snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t*, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                           snd_pcm_uframes_t size) {
  return static_cast<snd_pcm_sframes_t>(size);
}
int Close(snd_pcm_ioplug_t* io) {
  TestPcm* p = Of(io);
  close(p->pipe[0]);
  close(p->pipe[1]);
  delete p;
  return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = {
    .start = Start, .stop = Stop, .pointer = Pointer, .transfer = Transfer, .close = Close};

// Accepts the four sample formats and the one or two channels that OpenPcm can ask for. The first
// failing call skips the rest and its error is returned.
int Constrain(snd_pcm_ioplug_t* io) {
  static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned int formats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S24_3LE,
                                         SND_PCM_FORMAT_S32_LE};
  int err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
  if (err >= 0) err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 4, formats);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 128, 1 << 24);
  return err;
}

}  // namespace

// Reads the configuration, then creates the PCM. A mode other than "refuse", or none, gives the
// stalling device; an unknown key fails the open.
extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(zeptest) {
  (void)root;
  bool refuse = false;
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* n = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(n, &id) < 0) continue;
    // These keys belong to ALSA's general configuration, so they are passed over rather than
    // refused.
    if (!std::strcmp(id, "comment") || !std::strcmp(id, "type") || !std::strcmp(id, "hint")) continue;
    const char* value = nullptr;
    if (!std::strcmp(id, "mode") && snd_config_get_string(n, &value) >= 0) {
      refuse = !std::strcmp(value, "refuse");
      continue;
    }
    return -EINVAL;
  }
  auto* p = new TestPcm;
  p->refuse = refuse;
  if (::pipe(p->pipe) < 0) {
    delete p;
    return -errno;
  }
  p->io.version = SND_PCM_IOPLUG_VERSION;
  p->io.name = "zep test PCM";
  p->io.callback = &kCallbacks;
  p->io.private_data = p;
  // ALSA polls the read end of the pipe, hence POLLIN even for playback.
  p->io.poll_fd = p->pipe[0];
  p->io.poll_events = POLLIN;
  int err = snd_pcm_ioplug_create(&p->io, name, stream, mode);
  if (err < 0) {
    // Creation failed, so Close will not be called and the pipe and state are released here.
    close(p->pipe[0]);
    close(p->pipe[1]);
    delete p;
    return err;
  }
  err = Constrain(&p->io);
  if (err < 0) {
    // Once created, deleting the plug-in runs Close, which frees p; releasing it here as well
    // would free it twice.
    snd_pcm_ioplug_delete(&p->io);
    return err;
  }
  *pcmp = p->io.pcm;
  return 0;
}

extern "C" {
// Exports the versioned symbol that ALSA looks for when it loads the plug-in.
SND_PCM_PLUGIN_SYMBOL(zeptest)
}
