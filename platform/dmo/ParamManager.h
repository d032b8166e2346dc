// Parameter state of a media object: descriptions, current values, one time format and
// per-parameter envelopes. The owner answers IMediaParamInfo and IMediaParams through it
// and hears envelope values through OnEnvelopeValue while Update plays them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/dmo/MediaParams.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dmo)

namespace zep::dmo {

struct ParamDescription {
  MP_TYPE type;
  MP_CAPS caps;
  float minValue;
  float maxValue;
  float neutralValue;
  const char* label;
  const char* unit;
  const char* enumText;  // value names separated by commas, or empty
};

class ParamManager {
 public:
  virtual ~ParamManager() = default;

  // Sets up the table and the time formats (the first is current); values start neutral.
  void Init(const ParamDescription* params, DWORD count, const GUID* timeFormats,
            DWORD timeFormatCount);

  HRESULT GetParamCount(DWORD* count) const;
  HRESULT GetParamInfo(DWORD index, MP_PARAMINFO* info) const;
  HRESULT GetParamText(DWORD index, WCHAR** text) const;
  HRESULT GetNumTimeFormats(DWORD* count) const;
  HRESULT GetSupportedTimeFormat(DWORD index, GUID* format) const;
  HRESULT GetCurrentTimeFormat(GUID* format, MP_TIMEDATA* data) const;

  HRESULT GetParam(DWORD index, MP_DATA* value) const;
  // Stores a value after checking index and range.
  HRESULT SetParam(DWORD index, MP_DATA value);
  HRESULT AddEnvelope(DWORD index, DWORD count, const MP_ENVELOPE_SEGMENT* segments);
  HRESULT FlushEnvelope(DWORD index, REFERENCE_TIME start, REFERENCE_TIME end);
  HRESULT SetTimeFormat(const GUID& format, MP_TIMEDATA data);

  // Plays the envelopes at the given time: every parameter whose envelope gives a new
  // value has it stored and reported through OnEnvelopeValue.
  void Update(REFERENCE_TIME time);
  // Copies envelopes, values and the time format from another manager with the same table.
  void CopyStateFrom(const ParamManager& other);

  DWORD Count() const { return static_cast<DWORD>(params_.size()); }
  const ParamDescription& Description(DWORD index) const { return params_[index]; }

 protected:
  virtual void OnEnvelopeValue(DWORD index, MP_DATA value) {}

 private:
  struct Param {
    float value = 0;
    std::vector<MP_ENVELOPE_SEGMENT> envelope;  // sorted by start time
  };
  static float CurveValue(const MP_ENVELOPE_SEGMENT& seg, REFERENCE_TIME time);

  mutable std::recursive_mutex lock_;
  std::vector<ParamDescription> params_;
  std::vector<Param> values_;
  std::vector<GUID> timeFormats_;
  GUID currentFormat_ = GUID_NULL;
  MP_TIMEDATA currentData_ = 0;
};

}  // namespace zep::dmo

ZEP_PUBLIC_END(zep_dmo)
