// The emulated effect processor every block runs on: raw coefficient and address registers
// decoded per program into the floats and delay addresses the per-sample code reads, the
// delay memory, the sample-rate factors, the output gates and the filter design routines.
// A block derives from it, names its ranges, defaults, register set and handlers, and runs
// its own per-sample code.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "effects/core/EffectDspBlock.h"

namespace zep::fx {

inline constexpr int kDelaySize = 131072;
inline constexpr int kDelayMask = kDelaySize - 1;

// One raw register value of a register set.
struct RegValue {
  uint8_t reg;
  int32_t value;
};
struct RegisterSet {
  std::initializer_list<RegValue> coefficients;  // raws for 109..187
  std::initializer_list<RegValue> addresses;     // raws for 36..62
};
// The sets of program 0, by type code (chorus family, rotary, auto pan, delays).
const RegisterSet& ProgramZeroSet(int typeCode);

// Wet scale of a program for a type code (64 = unity).
int WetScale(int program, int typeCode);
// Level factor of a 0..127 level: 0 for 0, else the square of v / 127, at least 1/512.
float LevelFactor(int v);
// LFO raw values (exponent-and-mantissa) for the LFO parameter 0..127.
extern const uint16_t kLfoRaw[128];

class EffectDspCore : public EffectDspBlock {
 public:
  EffectDspCore();
  ~EffectDspCore() override;

  // EffectDspBlock
  int Reset() override;
  int OnParam(int n) override;
  int SetParam(int n, int value) override;
  void ApplyAll() override;
  int SetSampleRate(uint32_t rate) override;
  int Param(int i) const override { return i >= 0 && i < 16 ? params_[i] : 0; }
  int TypeCode() const override { return type_; }
  void MuteOutput(bool mute) override { Gate(2, mute); }
  bool ParamRange(int i, int* lo, int* hi) const override {
    return i >= 0 && i < 16 && Defaults() && Range(i, lo, hi);
  }

  static float DecodeCoefficient(int format, int raw);
  static int SamplesFromTenthsMs(int rateIndex, unsigned t);
  static int FeedbackRaw(int v) { return (((v * 125) >> 4) - 500) & 0x3FF; }
  static float GainOf(int g);
  float Prewarp(int frequencyIndex) const { return PrewarpAt(rateIndex_, frequencyIndex); }
  // tan(pi f / rate) of a ZV frequency index at a rate index (0, 1, 2, 4, 5).
  static float PrewarpAt(int rateIndex, int frequencyIndex);
  // The rate index of a supported rate, or -1.
  static int RateIndexOf(uint32_t rate);

  int SamplesFromTenthsMs(unsigned t) const { return SamplesFromTenthsMs(rateIndex_, t); }
  int Format(int i) const;
  bool AddressAllowed(int j) const;
  int Program() const { return program_; }
  int RateIndex() const { return rateIndex_; }
  float Q() const { return q_; }
  float P() const { return p_; }

  // Registers.
  float C(int i) const { return eff_[i].load(std::memory_order_relaxed); }
  int32_t A(int j) const { return effAddr_[j].load(std::memory_order_relaxed); }
  float Nominal(int i) const { return nominal_[i]; }
  int RawCoef(int i) const { return rawCoef_[i]; }
  int32_t RawAddr(int j) const { return rawAddr_[j]; }
  bool Frozen() const { return frozen_ != 0; }

  void WriteCoefficient(int i, int raw);
  void WriteAddress(int j, int32_t value);
  void ApplyCoefficients(std::initializer_list<int> list);
  void ApplyAddresses(std::initializer_list<int> list);
  void LoadRegisterSet(const RegisterSet& set);
  // Stores a raw coefficient (clearing its direct flag) or address and applies it.
  void SetCoef(int i, int raw);
  void SetAddr(int j, int32_t raw);
  void SetAddrRaw(int j, int32_t raw) { rawAddr_[j] = raw; }
  void Gate(int n, bool mute);
  void DesignDamping(int mode, int a, int g, int c, int e);
  // list: [b0, b1, a1] for order 1, else [b0, b1, b2, a1, a2].
  void DesignFilter(int order, int kind, int frequencyIndex, int g, int q,
                    std::initializer_list<int> list);
  // The same first-order design into a left and a right register list.
  void DesignPair(int kind, int frequencyIndex, int g, std::initializer_list<int> left,
                  std::initializer_list<int> right);
  // The program-0 input EQ: low shelf (of `kind`) and high shelf on both channels.
  void InputLowShelf(int kind, int frequencyIndex, int g) {
    DesignPair(kind, frequencyIndex, g, {127, 126, 128}, {153, 152, 154});
  }
  void InputHighShelf(int frequencyIndex, int g) { DesignPair(3, frequencyIndex, g, {168, 167, 169}, {156, 155, 157}); }

  float* Memory() { return mem_.get(); }
  const float* Memory() const { return mem_.get(); }

 protected:
  // What a block names.
  virtual int DefaultTypeWord() const = 0;
  // Range of parameter n for the current type; false when the parameter does not exist.
  virtual bool Range(int n, int* lo, int* hi) const = 0;
  // The current type's default parameters, or null for a type the block does not run.
  virtual const int16_t* Defaults() const = 0;
  virtual void LoadTypeRegisters() = 0;
  virtual void Handle(int n) = 0;
  virtual void HandleAll() = 0;
  virtual void ClearProcessingState() = 0;
  // The decoded-value rules of the program for coefficient i.
  void PostProcess(int i);
  void ClearMemoryAndState();

  int16_t params_[16] = {};
  uint8_t type_ = 0;
  int32_t write_ = 0;  // delay write position

 private:
  uint8_t program_ = 0;
  int32_t rawAddr_[64] = {};
  int16_t rawCoef_[192] = {};
  float direct_[192] = {};
  uint8_t directFlag_[192] = {};
  uint8_t rateIndex_ = 0;
  uint8_t frozen_ = 0;
  std::unique_ptr<float[]> mem_;
  std::atomic<float> eff_[192];
  std::atomic<int32_t> effAddr_[64];
  float nominal_[192] = {};
  float q_ = 1, p_ = 2048;

  void SetEff(int i, float v) { eff_[i].store(v, std::memory_order_relaxed); }
  void RefreshRateFactors();
};

}  // namespace zep::fx
