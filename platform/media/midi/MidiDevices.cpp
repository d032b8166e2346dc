/*
 * Puts ALSA sequencer ports, JACK ports and in-process loopbacks into one number range per
 * direction and routes each call by comparing the device number with the borders between them.
 * Input from all three ends in one sink, called under the mutex and only while the receiving input
 * is open. The paths differ: sequencer input moves when PollInput is called, JACK input comes
 * through a callback set in the constructor, and loopback input is delivered inside the send
 * itself. The borders follow from the port counts, so a count may change only while no device of
 * that direction is open.
 */
#include "platform/media/midi/MidiDevices.h"

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/midi/MidiPortBackend.h"
#include "platform/media/midi/alsa/AlsaSequencer.h"

namespace media {

namespace {

// The JACK backend's library beside this one; null when it is not built or no server runs.
std::unique_ptr<MidiPortBackend> LoadJackBackend() {
  // Looking up the address of this very function gives the path of the library that contains it,
  // wherever it was installed.
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&LoadJackBackend), &self) || !self.dli_fname) return nullptr;
  std::string path = self.dli_fname;
  const size_t slash = path.rfind('/');
  // The slash is kept: "/a/b/libx.so" gives "/a/b/" plus the backend's name. A path without a
  // slash leaves the bare name, which dlopen looks for in its usual search path.
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kJackMidiLibrary;
  // Stays loaded, whether a server answers or not: the backend's threads run its code, and the
  // JACK client library keeps process-wide state from its first call that unloading would lose.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  auto entry = reinterpret_cast<MidiBackendEntry>(dlsym(library, kJackMidiEntry));
  // A library without the entry point and an entry that returns null both end as a null pointer;
  // otherwise the caller owns the new backend.
  return std::unique_ptr<MidiPortBackend>(entry ? entry() : nullptr);
}

// With 3 sequencer and 2 JACK outputs, outputs 0-2 are ALSA, 3-4 JACK and 5-6 loopback. Inputs are
// counted separately, so loopback k can have a different number in each direction. A missing
// sequencer or backend leaves its count at 0, so its range is empty and the range checks never
// reach the null pointer.
class DeviceSet final : public MidiDevices {
 public:
  DeviceSet() : seq_(AlsaSequencer::Open()), jack_(LoadJackBackend()) {
    if (seq_) {
      seqOutputs_ = static_cast<int>(seq_->Outputs().size());
      seqInputs_ = static_cast<int>(seq_->Inputs().size());
    }
    if (jack_) {
      jackOutputs_ = jack_->OutputCount();
      jackInputs_ = jack_->InputCount();
    }
    // The flags are indexed by device number, so they can be sized only once both counts are
    // known.
    outOpen_.assign(FirstLoopback() + kLoopbackDevices, false);
    inOpen_.assign(FirstLoopbackInput() + kLoopbackDevices, false);
    if (jack_) {
      jack_->SetInputSink([this](int port, const uint8_t* bytes, int length, int64_t timeNs) {
        const int device = seqInputs_ + port;
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // The border check comes first: a port beyond the listed ones would otherwise take the
        // number of a loopback input. With 2 sequencer inputs and 1 JACK input, port 1 would
        // become 3, the first loopback.
        if (device < FirstLoopbackInput() && inOpen_[device] && sink_) sink_({device, bytes, length, timeNs});
      });
    }
  }

  void Refresh(bool output) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<bool>& open = output ? outOpen_ : inOpen_;
    // An open device of any family blocks the new list, loopbacks included, because they are
    // numbered after the JACK ports and would shift with them.
    if (!jack_ || std::find(open.begin(), open.end(), true) != open.end() || !jack_->Refresh(output)) return;
    if (output) {
      jackOutputs_ = jack_->OutputCount();
      outOpen_.assign(FirstLoopback() + kLoopbackDevices, false);
    } else {
      jackInputs_ = jack_->InputCount();
      inOpen_.assign(FirstLoopbackInput() + kLoopbackDevices, false);
    }
  }

  int OutputCount() override { return FirstLoopback() + kLoopbackDevices; }
  int InputCount() override { return FirstLoopbackInput() + kLoopbackDevices; }
  bool SequencerAvailable() override { return seq_ != nullptr; }
  int FirstLoopback() override { return seqOutputs_ + jackOutputs_; }

  bool OutputName(int device, std::string* name) override {
    if (device < 0 || device >= OutputCount()) return false;
    if (device < seqOutputs_) *name = seq_->Outputs()[device].name;
    else if (device < FirstLoopback()) *name = jack_->OutputName(device - seqOutputs_);
    else *name = LoopName(device - FirstLoopback());
    return true;
  }
  bool InputName(int device, std::string* name) override {
    if (device < 0 || device >= InputCount()) return false;
    if (device < seqInputs_) *name = seq_->Inputs()[device].name;
    else if (device < FirstLoopbackInput()) *name = jack_->InputName(device - seqInputs_);
    else *name = LoopName(device - FirstLoopbackInput());
    return true;
  }

  bool OpenOutput(int device) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device < 0 || device >= OutputCount()) return false;
    // Opens are not counted: a second open succeeds without connecting again, and a single close
    // ends both. A failed connection returns before the flag is set.
    if (!outOpen_[device]) {
      if (device < seqOutputs_ && !seq_->Connect(seq_->Outputs()[device], true)) return false;
      if (device >= seqOutputs_ && device < FirstLoopback() && !jack_->OpenOutput(device - seqOutputs_))
        return false;
    }
    outOpen_[device] = true;
    return true;
  }
  void CloseOutput(int device) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device < 0 || device >= OutputCount() || !outOpen_[device]) return;
    if (device < seqOutputs_) seq_->Disconnect(seq_->Outputs()[device], true);
    else if (device < FirstLoopback()) jack_->CloseOutput(device - seqOutputs_);
    outOpen_[device] = false;
  }
  bool OpenInput(int device) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device < 0 || device >= InputCount()) return false;
    if (!inOpen_[device]) {
      if (device < seqInputs_ && !seq_->Connect(seq_->Inputs()[device], false)) return false;
      if (device >= seqInputs_ && device < FirstLoopbackInput() && !jack_->OpenInput(device - seqInputs_))
        return false;
    }
    inOpen_[device] = true;
    return true;
  }
  void CloseInput(int device) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device < 0 || device >= InputCount() || !inOpen_[device]) return;
    if (device < seqInputs_) seq_->Disconnect(seq_->Inputs()[device], false);
    else if (device < FirstLoopbackInput()) jack_->CloseInput(device - seqInputs_);
    inOpen_[device] = false;
  }
  void SetInputSink(MidiInputSink sink) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Delivery holds the same mutex, so once this returns no other thread is still inside the old
    // sink.
    sink_ = std::move(sink);
  }
  void SetLoopbackObserver(MidiInputSink observer) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    observer_ = std::move(observer);
  }

  // The stamp reaches only JACK ports; sequencer sends go out at once, and loopback input is
  // stamped with the time of delivery.
  bool SendAt(int device, const uint8_t* bytes, int length, int64_t stampNs) override {
    if (device < 0 || device >= OutputCount() || length <= 0) return false;
    if (device < seqOutputs_) return seq_->Send(seq_->Outputs()[device], bytes, length);
    if (device < FirstLoopback()) return jack_->Send(device - seqOutputs_, bytes, length, stampNs);
    // Loopback: the message arrives at the input of the same number.
    const int k = device - FirstLoopback();
    MidiInput in{FirstLoopbackInput() + k, bytes, length, zep::rt::MonotonicNs()};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The observer sees the output's number and is called even when the matching input is closed;
    // the sink sees the input's number. Both run on the sender's thread, and the send counts as
    // done even if nobody listens.
    if (observer_) observer_({device, bytes, length, in.timeNs});
    if (inOpen_[in.device] && sink_) sink_(in);
    return true;
  }

  bool SendWaits(int device, int length) override {
    // Sequencer and loopback sends never wait for room.
    if (device < seqOutputs_ || device >= FirstLoopback()) return false;
    return jack_->SendWaits(device - seqOutputs_, length);
  }

  void PollInput() override {
    if (!seq_) return;
    uint8_t buffer[1024];
    AlsaSequencer::Port from{};
    int n;
    // The buffer is reused for the next message, so a sink must copy whatever it wants to keep.
    // The lock is taken for each message, not held across the reads.
    while ((n = seq_->Read(buffer, sizeof buffer, &from)) > 0) {
      const int device = FindInput(from);
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      // A source that is not in the list gives -1 and its message is dropped; that test must
      // precede the indexing.
      if (device >= 0 && inOpen_[device] && sink_) sink_({device, buffer, n, zep::rt::MonotonicNs()});
    }
  }

 private:
  int FirstLoopbackInput() const { return seqInputs_ + jackInputs_; }
  static std::string LoopName(int k) { return std::string(kLoopbackName) + " " + std::to_string(k + 1); }
  int FindInput(const AlsaSequencer::Port& p) const {
    for (int i = 0; i < seqInputs_; ++i)
      if (seq_->Inputs()[i].client == p.client && seq_->Inputs()[i].port == p.port) return i;
    return -1;
  }

  std::unique_ptr<AlsaSequencer> seq_;
  std::unique_ptr<MidiPortBackend> jack_;
  int seqOutputs_ = 0;
  int seqInputs_ = 0;
  // Read without the lock by senders; changed only while no device of its direction is open.
  std::atomic<int> jackOutputs_{0};
  std::atomic<int> jackInputs_{0};
  std::recursive_mutex mutex_;  // sinks may send (thru echo) from inside delivery
  std::vector<bool> outOpen_;
  std::vector<bool> inOpen_;
  MidiInputSink sink_;
  MidiInputSink observer_;
};

}  // namespace

MidiDevices& MidiDevices::Instance() {
  // Threads arriving during the first call wait until the set is built, which includes opening the
  // sequencer and loading the JACK backend.
  static DeviceSet* set = new DeviceSet;  // lives for the process: sinks may fire at exit
  return *set;
}

}  // namespace media
