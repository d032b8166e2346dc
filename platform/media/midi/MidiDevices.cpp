#include "platform/media/midi/MidiDevices.h"

#include <time.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/midi/alsa/AlsaSequencer.h"

namespace media {

namespace {

class DeviceSet final : public MidiDevices {
 public:
  DeviceSet() : seq_(AlsaSequencer::Open()) {
    if (seq_) {
      seqOutputs_ = static_cast<int>(seq_->Outputs().size());
      seqInputs_ = static_cast<int>(seq_->Inputs().size());
    }
    outOpen_.assign(seqOutputs_ + kLoopbackDevices, false);
    inOpen_.assign(seqInputs_ + kLoopbackDevices, false);
  }

  int OutputCount() override { return seqOutputs_ + kLoopbackDevices; }
  int InputCount() override { return seqInputs_ + kLoopbackDevices; }
  bool SequencerAvailable() override { return seq_ != nullptr; }
  int FirstLoopback() override { return seqOutputs_; }

  bool OutputName(int device, std::string* name) override {
    if (device < 0 || device >= OutputCount()) return false;
    *name = device < seqOutputs_ ? seq_->Outputs()[device].name : LoopName(device - seqOutputs_);
    return true;
  }
  bool InputName(int device, std::string* name) override {
    if (device < 0 || device >= InputCount()) return false;
    *name = device < seqInputs_ ? seq_->Inputs()[device].name : LoopName(device - seqInputs_);
    return true;
  }

  bool OpenOutput(int device) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device < 0 || device >= OutputCount()) return false;
    if (!outOpen_[device] && device < seqOutputs_ && !seq_->Connect(seq_->Outputs()[device], true))
      return false;
    outOpen_[device] = true;
    return true;
  }
  void CloseOutput(int device) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device < 0 || device >= OutputCount() || !outOpen_[device]) return;
    if (device < seqOutputs_) seq_->Disconnect(seq_->Outputs()[device], true);
    outOpen_[device] = false;
  }
  bool OpenInput(int device) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device < 0 || device >= InputCount()) return false;
    if (!inOpen_[device] && device < seqInputs_ && !seq_->Connect(seq_->Inputs()[device], false))
      return false;
    inOpen_[device] = true;
    return true;
  }
  void CloseInput(int device) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device < 0 || device >= InputCount() || !inOpen_[device]) return;
    if (device < seqInputs_) seq_->Disconnect(seq_->Inputs()[device], false);
    inOpen_[device] = false;
  }
  void SetInputSink(MidiInputSink sink) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sink_ = std::move(sink);
  }
  void SetLoopbackObserver(MidiInputSink observer) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    observer_ = std::move(observer);
  }

  bool Send(int device, const uint8_t* bytes, int length) override {
    if (device < 0 || device >= OutputCount() || length <= 0) return false;
    if (device < seqOutputs_) return seq_->Send(seq_->Outputs()[device], bytes, length);
    // Loopback: the message arrives at the input of the same number.
    const int k = device - seqOutputs_;
    MidiInput in{seqInputs_ + k, bytes, length, zep::rt::MonotonicNs()};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (observer_) observer_({device, bytes, length, in.timeNs});
    if (inOpen_[in.device] && sink_) sink_(in);
    return true;
  }

  void PollInput() override {
    if (!seq_) return;
    uint8_t buffer[1024];
    AlsaSequencer::Port from{};
    int n;
    while ((n = seq_->Read(buffer, sizeof buffer, &from)) > 0) {
      const int device = FindInput(from);
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      if (device >= 0 && inOpen_[device] && sink_) sink_({device, buffer, n, zep::rt::MonotonicNs()});
    }
  }

 private:
  static std::string LoopName(int k) { return std::string(kLoopbackName) + " " + std::to_string(k + 1); }
  int FindInput(const AlsaSequencer::Port& p) const {
    for (int i = 0; i < seqInputs_; ++i)
      if (seq_->Inputs()[i].client == p.client && seq_->Inputs()[i].port == p.port) return i;
    return -1;
  }

  std::unique_ptr<AlsaSequencer> seq_;
  int seqOutputs_ = 0;
  int seqInputs_ = 0;
  std::recursive_mutex mutex_;  // sinks may send (thru echo) from inside delivery
  std::vector<bool> outOpen_;
  std::vector<bool> inOpen_;
  MidiInputSink sink_;
  MidiInputSink observer_;
};

}  // namespace

MidiDevices& MidiDevices::Instance() {
  static DeviceSet* set = new DeviceSet;  // lives for the process: sinks may fire at exit
  return *set;
}

}  // namespace media
