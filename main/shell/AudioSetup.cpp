/*
 * Loads, copies and saves the audio device record, and finds a device set that the engine accepts.
 * Open starts with the kind in ioMode and tries the stored name first, then the other devices of
 * that kind; when a kind has none, the methods call one another, and failure flags keep the
 * fallback from going in circles. For wave and streaming devices the output is settled before the
 * input, which must share a capability bit with it. Finish then hands over the choice.
 */
#include "main/shell/AudioSetup.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "interfaces/EngineLink.h"

namespace {
// Device kinds of the engine's device calls.
constexpr int kAsio = 0, kWaveIn = 1, kWaveOut = 4, kKsIn = 5, kKsOut = 6;

// Null means that no words were asked for or that memory ran out; BuildChannelMasks looks at the
// word count to tell these apart. The caller owns the array and frees it with delete[].
DWORD* AllocMask(int words) {
  if (words <= 0) return nullptr;
  DWORD* mask = new (std::nothrow) DWORD[static_cast<size_t>(words)];
  if (mask) std::memset(mask, 0, sizeof(DWORD) * static_cast<size_t>(words));
  return mask;
}
// One bit per channel, rounded up to whole words: 32 channels need (32 + 31) / 32 = 1 word, 33
// need 2, and zero or a negative count needs none.
int MaskWords(int channels) { return channels > 0 ? (channels + 31) / 32 : 0; }

// The profile's limits compare as unsigned numbers: a negative value counts as very large.
unsigned Limit(unsigned value, unsigned low, unsigned high) { return value < low ? low : value > high ? high : value; }
}  // namespace

// The self-assignment test has to come first, because the masks are freed before anything is
// copied. The copy constructor comes through here too, with its masks already null from the member
// initialisers.
AudioSetup& AudioSetup::operator=(const AudioSetup& other) {
  if (this == &other) return *this;
  FreeChannelMasks();
  DWORD* in = nullptr;
  DWORD* out = nullptr;
  // Plain fields first, then deep copies of the masks.
  const AudioSetup* o = &other;
  ioMode = o->ioMode;
  asioDevice = o->asioDevice;
  mmeInDevice = o->mmeInDevice;
  mmeOutDevice = o->mmeOutDevice;
  wdmInDevice = o->wdmInDevice;
  wdmOutDevice = o->wdmOutDevice;
  asioInChannels = o->asioInChannels;
  asioOutChannels = o->asioOutChannels;
  waveInEnable = o->waveInEnable;
  wdmInEnable = o->wdmInEnable;
  waveInChannels = o->waveInChannels;
  wdmInChannels = o->wdmInChannels;
  mmePreOutSample = o->mmePreOutSample;
  mmeSamplePerPage = o->mmeSamplePerPage;
  wdmBuffers = o->wdmBuffers;
  wdmFramesInBuffer = o->wdmFramesInBuffer;
  asioClockSource = o->asioClockSource;
  if (o->inMask && (in = AllocMask(o->inMaskWords)))
    std::memcpy(in, o->inMask, sizeof(DWORD) * static_cast<size_t>(o->inMaskWords));
  if (o->outMask && (out = AllocMask(o->outMaskWords)))
    std::memcpy(out, o->outMask, sizeof(DWORD) * static_cast<size_t>(o->outMaskWords));
  inMask = in;
  outMask = out;
  // The count follows the mask that was really allocated: when memory ran out, the copy has a null
  // mask and zero words.
  inMaskWords = in ? o->inMaskWords : 0;
  outMaskWords = out ? o->outMaskWords : 0;
  return *this;
}

// Nulling the pointers lets the destructor run this again after a load. The word counts stay as
// they were, so a caller that goes on using the record sets them too.
void AudioSetup::FreeChannelMasks() {
  delete[] inMask;
  delete[] outMask;
  inMask = outMask = nullptr;
}

int AudioSetup::BuildChannelMasks() {
  int ok = 1;
  for (int dir = 0; dir < 2; ++dir) {
    DWORD*& mask = dir == 0 ? inMask : outMask;
    int& words = dir == 0 ? inMaskWords : outMaskWords;
    const int channels = dir == 0 ? asioInChannels : asioOutChannels;
    delete[] mask;
    words = MaskWords(channels);
    mask = AllocMask(words);
    if (!mask) {
      // No mask is a failure only when words were wanted. The loop goes on, so the output still
      // gets its mask when the input's failed.
      if (words) ok = 0;
      words = 0;
      continue;
    }
    // 3 sets bits 0 and 1. With 40 channels the mask is {3, 0}; a single channel gets a mask with
    // no bit set.
    if (channels > 1) mask[0] = 3;
  }
  return ok;
}

bool AudioSetup::IsChannelActive(bool input, int channel) const {
  const DWORD* mask = input ? inMask : outMask;
  const int words = input ? inMaskWords : outMaskWords;
  if (!mask || channel < 0 || channel / 32 >= words) return false;
  // Channel 37 is bit 37 % 32 = 5 of word 37 / 32 = 1.
  return (mask[channel / 32] >> (channel % 32)) & 1u;
}

void LoadAudioSetup(AudioSetup& s, const AudioSetupStore& store) {
  s.FreeChannelMasks();
  s.ioMode = store.readInt("I/O Mode", 1);
  // As an unsigned number -1 becomes 4294967295, so one comparison catches negative modes as well
  // as those above 2.
  if (static_cast<unsigned>(s.ioMode) > 2) s.ioMode = 1;
  s.asioInChannels = store.readInt("Asio In Ch Num", 0);
  s.asioOutChannels = store.readInt("Asio Out Ch Num", 0);
  s.waveInEnable = store.readInt("Wave In Enable", 1) ? 1 : 0;
  s.waveInChannels = static_cast<BYTE>(store.readInt("Wave In Ch", 2));
  s.wdmInEnable = store.readInt("WDM In Enable", 1) ? 1 : 0;
  s.wdmInChannels = static_cast<BYTE>(store.readInt("WDM In Ch", 2));
  s.asioDevice = store.readText("Asio Device");
  s.mmeInDevice = store.readText("MME In Device");
  s.mmeOutDevice = store.readText("MME Out Device");
  s.wdmInDevice = store.readText("WDM In Device");
  s.wdmOutDevice = store.readText("WDM Out Device");
  // Clearing the low seven bits rounds down to a multiple of 128 before the limits apply: 1000
  // becomes 896, 100 becomes 0 and is raised to 128, and -1 ends at 3968.
  s.mmePreOutSample =
      static_cast<int>(Limit(static_cast<unsigned>(store.readInt("MME PreOutSample", 3968)) & ~0x7Fu, 128, 3968));
  s.mmeSamplePerPage = store.readInt("MME SamplePerPage", 128);
  s.wdmFramesInBuffer = static_cast<int>(Limit(static_cast<unsigned>(store.readInt("WDM Frames In Buffer", 1)), 1, 8));
  s.wdmBuffers = static_cast<int>(Limit(static_cast<unsigned>(store.readInt("WDM Buffers", 32)), 2, 32));
  // Channel counts outside what a driver can have give no mask rather than a huge one.
  for (int dir = 0; dir < 2; ++dir) {
    const int channels = dir == 0 ? s.asioInChannels : s.asioOutChannels;
    const int words = channels > 0 && channels <= 4096 ? MaskWords(channels) : 0;
    DWORD* mask = AllocMask(words);
    for (int n = 0; mask && n < words; ++n) {
      char key[32];
      // Word n covers channels 32n to 32n + 31, so "Asio In ActiveCh1" holds channels 32 to 63.
      std::snprintf(key, sizeof key, dir == 0 ? "Asio In ActiveCh%d" : "Asio Out ActiveCh%d", n);
      mask[n] = static_cast<DWORD>(store.readInt(key, 0));
    }
    (dir == 0 ? s.inMask : s.outMask) = mask;
    (dir == 0 ? s.inMaskWords : s.outMaskWords) = mask ? words : 0;
  }
  s.asioClockSource = store.readInt("ASIO Clock Source", 0);
}

void SaveAudioSetup(const AudioSetup& s, const AudioSetupStore& store) {
  store.writeInt("I/O Mode", s.ioMode);
  store.writeInt("Asio In Ch Num", s.asioInChannels);
  store.writeInt("Asio Out Ch Num", s.asioOutChannels);
  store.writeInt("Wave In Enable", s.waveInEnable);
  store.writeInt("Wave In Ch", s.waveInChannels);
  store.writeInt("WDM In Enable", s.wdmInEnable);
  store.writeInt("WDM In Ch", s.wdmInChannels);
  store.writeText("Asio Device", s.asioDevice);
  store.writeText("MME In Device", s.mmeInDevice);
  store.writeText("MME Out Device", s.mmeOutDevice);
  store.writeText("WDM In Device", s.wdmInDevice);
  store.writeText("WDM Out Device", s.wdmOutDevice);
  store.writeInt("MME PreOutSample", s.mmePreOutSample);
  store.writeInt("MME SamplePerPage", s.mmeSamplePerPage);
  store.writeInt("WDM Frames In Buffer", s.wdmFramesInBuffer);
  store.writeInt("WDM Buffers", s.wdmBuffers);
  for (int dir = 0; dir < 2; ++dir) {
    const DWORD* mask = dir == 0 ? s.inMask : s.outMask;
    const int words = dir == 0 ? s.inMaskWords : s.outMaskWords;
    for (int n = 0; mask && n < words; ++n) {
      char key[32];
      std::snprintf(key, sizeof key, dir == 0 ? "Asio In ActiveCh%d" : "Asio Out ActiveCh%d", n);
      store.writeInt(key, static_cast<int>(mask[n]));
    }
  }
  store.writeInt("ASIO Clock Source", s.asioClockSource);
}

// The highest rate is tracked over the whole mask because the table is not sorted: 32000 comes
// after 88200. With bits 1 and 2 set (22050 and 44100) and 48000 wanted, the answer is 44100.
int RateForDriver(unsigned rates, int wanted) {
  int highest = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(rates & (1u << bit))) continue;
    if (kAudioRates[bit] == wanted) return wanted;
    highest = std::max(highest, kAudioRates[bit]);
  }
  return highest ? highest : wanted;
}

bool ChooseJackWhenItAnswers(IEngineLink* engine, AudioSetup& setup, HWND owner) {
  CAudioDeviceOpener finder(engine, nullptr, owner);
  INT count = 0;
  int index = 0;
  if (!engine || FAILED(engine->EnumerateDevices(kAsio, &count)) || !finder.FindDevice(kAsio, kJackDriverName, count, &index))
    return false;
  // The probe opens a client on the server: it answers only while one runs.
  DWORD info[8] = {};
  // Success codes other than S_OK do not count as an answer. The setup is written only after this
  // test, so a false return leaves it untouched.
  if (engine->GetDeviceFormats(owner, kAsio, index, 2, info) != S_OK) return false;
  setup.ioMode = 0;
  setup.asioDevice = kJackDriverName;
  return true;
}

// ---------------------------------------------------------------- opener

CAudioDeviceOpener::CAudioDeviceOpener(IEngineLink* engine, const AudioSetup* setup, HWND owner)
    : m_engine(engine), m_owner(owner) {
  if (m_engine) m_engine->AddRef();
  if (setup) m_setup = *setup;
  m_preOut = m_setup.mmePreOutSample;
  m_perPage = m_setup.mmeSamplePerPage;
}

CAudioDeviceOpener::~CAudioDeviceOpener() {
  if (m_engine) m_engine->Release();
}

int CAudioDeviceOpener::GetDeviceName(int kind, int index, std::string& name) {
  if (!m_engine) return 0;
  INT needed = 0;
  // The first call asks for the size alone and the second fills a buffer of that size. On failure
  // the caller's name is left alone.
  if (FAILED(m_engine->GetDeviceName(kind, index, nullptr, 0, &needed)) || needed <= 0) return 0;
  std::string buf(static_cast<size_t>(needed), '\0');
  if (FAILED(m_engine->GetDeviceName(kind, index, buf.data(), needed, &needed))) return 0;
  name.assign(buf.c_str());
  return 1;
}

// An empty name matches nothing, which sends the Open methods to their fallback loops. Devices
// whose names cannot be read are skipped, and the first of two equal names wins. The index is
// written only on a match.
int CAudioDeviceOpener::FindDevice(int kind, const std::string& name, int count, int* index) {
  if (name.empty()) return 0;
  for (int i = 0; i < count; ++i) {
    std::string device;
    if (!GetDeviceName(kind, i, device)) continue;
    if (device.size() == name.size() && strcasecmp(device.c_str(), name.c_str()) == 0) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

int CAudioDeviceOpener::FindWaveInDevice(int* index) {
  INT count = 0;
  if (!m_engine || FAILED(m_engine->EnumerateDevices(kWaveIn, &count))) count = 0;
  return FindDevice(kWaveIn, m_setup.mmeInDevice, count, index);
}

bool CAudioDeviceOpener::Probe(HWND window, int kind, int index, int channels, DWORD info[8]) {
  std::memset(info, 0, 8 * sizeof(DWORD));
  return m_engine && m_engine->GetDeviceFormats(window, kind, index, channels, info) == S_OK;
}

int CAudioDeviceOpener::Open(int apply) {
  m_apply = apply;
  // Once every kind has failed, later calls return at once, since nothing in this class sets the
  // flag back.
  if (!m_canRetry) return 0;
  switch (m_setup.ioMode) {
    case 0: return OpenAsio();
    case 2: return OpenWdm();
    default: return OpenMme();
  }
}

int CAudioDeviceOpener::OpenAsio() {
  INT count = 0;
  if (m_engine && SUCCEEDED(m_engine->EnumerateDevices(kAsio, &count)) && count > 0) {
    DWORD info[8];
    int index = 0;
    if (FindDevice(kAsio, m_setup.asioDevice, count, &index) && Probe(m_owner, kAsio, index, 2, info)) {
      m_asioIndex = index;
      m_driverRates = info[5];
      // Equal counts keep the user's channel masks. With changed counts the old bits may no longer
      // fit, so both masks start afresh.
      if (static_cast<int>(info[0]) != m_setup.asioInChannels || static_cast<int>(info[1]) != m_setup.asioOutChannels) {
        m_setup.asioInChannels = static_cast<int>(info[0]);
        m_setup.asioOutChannels = static_cast<int>(info[1]);
        m_setup.BuildChannelMasks();
      }
      return Finish();
    }
    // Now the first driver that answers will do. Its name replaces the stored one, and the masks
    // are rebuilt even for equal counts, because the old ones were chosen for the stored driver.
    for (int i = 0; i < count; ++i) {
      if (!Probe(m_owner, kAsio, i, 2, info)) continue;
      m_setup.asioInChannels = static_cast<int>(info[0]);
      m_setup.asioOutChannels = static_cast<int>(info[1]);
      m_asioIndex = i;
      m_driverRates = info[5];
      GetDeviceName(kAsio, i, m_setup.asioDevice);
      m_setup.BuildChannelMasks();
      return Finish();
    }
  }
  m_asioFailed = 1;
  return OpenMme();
}

int CAudioDeviceOpener::OpenMme() {
  // This can be reached as a fallback from another kind, and Finish picks its commands by ioMode,
  // so the mode is set here.
  m_setup.ioMode = 1;
  if (m_mmeFailed) return NextAfterMme();
  INT count = 0;
  if (m_engine && SUCCEEDED(m_engine->EnumerateDevices(kWaveOut, &count)) && count > 0) {
    DWORD info[8];
    int index = 0;
    // An output needs nonzero capability bits, since the input is matched against them and zero
    // would match nothing.
    if (FindDevice(kWaveOut, m_setup.mmeOutDevice, count, &index) && Probe(m_owner, kWaveOut, index, 2, info) && info[1]) {
      m_mmeOutIndex = index;
      m_mmeOutCaps = info[1];
      return OpenWaveInput();
    }
    for (int i = 0; i < count; ++i) {
      if (!Probe(m_owner, kWaveOut, i, 2, info) || !info[1]) continue;
      m_mmeOutCaps = info[1];
      m_mmeOutIndex = i;
      GetDeviceName(kWaveOut, i, m_setup.mmeOutDevice);
      return OpenWaveInput();
    }
  }
  return NextAfterMme();
}

// Tries what remains, streaming first. From mode 1 with no devices at all: streaming fails and
// sets its flag, OpenMme comes back here, the driver host fails as well, and the next pass finds
// all three flags set, clears m_canRetry and returns 0.
int CAudioDeviceOpener::NextAfterMme() {
  m_mmeFailed = 1;
  if (!m_wdmFailed) {
    m_setup.ioMode = 2;
    return OpenWdm();
  }
  if (!m_asioFailed) {
    m_setup.ioMode = 0;
    if (OpenAsio()) return 1;
  }
  m_canRetry = 0;
  return 0;
}

int CAudioDeviceOpener::OpenWaveInput() {
  // An index of -1 stands for no input; Finish still passes it to the engine.
  if (!m_setup.waveInEnable) {
    m_mmeInIndex = -1;
    return Finish();
  }
  INT count = 0;
  if (!m_engine || FAILED(m_engine->EnumerateDevices(kWaveIn, &count))) count = 0;
  DWORD info[8];
  int index = 0;
  // The stored input is probed with the user's channel count and must share a bit with the output:
  // 0x6 against 0x4 passes, 0x2 against 0x4 does not.
  if (FindDevice(kWaveIn, m_setup.mmeInDevice, count, &index) && Probe(nullptr, kWaveIn, index, m_setup.waveInChannels, info) &&
      (info[1] & m_mmeOutCaps)) {
    m_mmeInIndex = index;
    return Finish();
  }
  m_setup.waveInChannels = 2;
  for (int i = 0; i < count; ++i) {
    if (!Probe(nullptr, kWaveIn, i, 2, info) || !(info[1] & m_mmeOutCaps)) continue;
    m_mmeInIndex = i;
    GetDeviceName(kWaveIn, i, m_setup.mmeInDevice);
    return Finish();
  }
  // A missing input does not fail the open: it is switched off and the output is used alone.
  m_setup.waveInEnable = 0;
  m_mmeInIndex = -1;
  return Finish();
}

int CAudioDeviceOpener::OpenWdm() {
  if (m_wdmFailed) return OpenMme();
  INT count = 0;
  if (m_engine && SUCCEEDED(m_engine->EnumerateDevices(kKsOut, &count)) && count > 0) {
    DWORD info[8];
    int index = 0;
    if (FindDevice(kKsOut, m_setup.wdmOutDevice, count, &index) && Probe(nullptr, kKsOut, index, 2, info) && info[1]) {
      m_wdmOutIndex = index;
      m_wdmOutCaps = info[1];
      return OpenKsInput();
    }
    for (int i = 0; i < count; ++i) {
      if (!Probe(nullptr, kKsOut, i, 2, info) || !info[1]) continue;
      m_wdmOutCaps = info[1];
      m_wdmOutIndex = i;
      GetDeviceName(kKsOut, i, m_setup.wdmOutDevice);
      return OpenKsInput();
    }
  }
  // Set before OpenMme runs, so that NextAfterMme does not come back here in a loop.
  m_wdmFailed = 1;
  return OpenMme();
}

int CAudioDeviceOpener::OpenKsInput() {
  if (!m_setup.wdmInEnable) {
    m_wdmInIndex = -1;
    return Finish();
  }
  INT count = 0;
  if (!m_engine || FAILED(m_engine->EnumerateDevices(kKsIn, &count)) || count <= 0) {
    m_setup.wdmInEnable = 0;
    m_wdmInIndex = -1;
    return Finish();
  }
  DWORD info[8];
  int index = 0;
  if (FindDevice(kKsIn, m_setup.wdmInDevice, count, &index) && Probe(nullptr, kKsIn, index, m_setup.wdmInChannels, info) &&
      (info[1] & m_wdmOutCaps)) {
    m_wdmInIndex = index;
    return Finish();
  }
  m_setup.wdmInChannels = 2;
  for (int i = 0; i < count; ++i) {
    if (!Probe(nullptr, kKsIn, i, 2, info) || !(info[1] & m_wdmOutCaps)) continue;
    m_wdmInIndex = i;
    GetDeviceName(kKsIn, i, m_setup.wdmInDevice);
    return Finish();
  }
  m_setup.wdmInEnable = 0;
  m_wdmInIndex = -1;
  return Finish();
}

int CAudioDeviceOpener::Finish() {
  if (!m_apply) return 1;
  if (!m_engine) return 0;
  IEngineLink* e = m_engine;
  switch (m_setup.ioMode) {
    case 2: {
      // The engine reads whole option records: the rest stays zero.
      const DWORD zero[8] = {};
      const DWORD buffers[8] = {static_cast<DWORD>(m_setup.wdmFramesInBuffer), static_cast<DWORD>(m_setup.wdmBuffers)};
      // Devices come first, then commands, and SetMode last, so the mode changes only once its
      // devices are chosen. A failure returns at once and does not undo the calls already made.
      if (FAILED(e->SelectDevice(kKsOut, m_wdmOutIndex, 2))) return 0;
      if (FAILED(e->SelectDevice(kKsIn, m_wdmInIndex, m_setup.wdmInChannels))) return 0;
      if (FAILED(e->DeviceCommand(2, 1, reinterpret_cast<INT_PTR>(zero), 0))) return 0;
      if (FAILED(e->DeviceCommand(2, 2, reinterpret_cast<INT_PTR>(buffers), 0))) return 0;
      break;
    }
    case 1: {
      const DWORD pages[8] = {static_cast<DWORD>(m_preOut), static_cast<DWORD>(m_perPage)};
      if (FAILED(e->SelectDevice(kWaveOut, m_mmeOutIndex, 2))) return 0;
      if (FAILED(e->SelectDevice(kWaveIn, m_mmeInIndex, m_setup.waveInChannels))) return 0;
      if (FAILED(e->DeviceCommand(1, 1, reinterpret_cast<INT_PTR>(pages), 0))) return 0;
      break;
    }
    default: {
      const ActiveChannelMask mask{m_setup.inMaskWords, m_setup.outMaskWords, m_setup.inMask, m_setup.outMask};
      if (FAILED(e->SelectDevice(kAsio, m_asioIndex, 2))) return 0;
      if (FAILED(e->DeviceCommand(0, 1, reinterpret_cast<INT_PTR>(&mask), 0))) return 0;
      if (m_setup.asioClockSource != -1 && FAILED(e->DeviceCommand(0, 5, m_setup.asioClockSource, 0))) return 0;
      break;
    }
  }
  return SUCCEEDED(e->SetMode(m_setup.ioMode, 1)) ? 1 : 0;
}
