/*
 * Pairs a table of parameter descriptions with a parallel array of values and envelopes, and plays
 * the envelopes against a time the caller supplies. Init fills both tables and has to finish
 * before other threads call in, because descriptions are read without the lock. SetParam writes a
 * value directly, while AddEnvelope queues segments in start order for Update, which evaluates
 * them through CurveValue and hands changed results to OnEnvelopeValue. The recursive lock guards
 * the values, the envelopes and the current time format.
 */
#include "platform/dmo/ParamManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/com/Com.h"

namespace zep::dmo {

namespace {
// Widens byte by byte and cuts off at capacity - 1 characters, so a 32-character field holds at
// most 31 and a terminator. The cast through unsigned char keeps bytes above 0x7F from
// sign-extending: 0xB0 becomes U+00B0. Null text gives an empty string; capacity must be at least
// 1.
void CopyText(WCHAR* dest, size_t capacity, const char* text) {
  size_t i = 0;
  for (; text && text[i] && i + 1 < capacity; ++i) dest[i] = static_cast<unsigned char>(text[i]);
  dest[i] = 0;
}
}  // namespace

// Calling this again drops all values and envelopes. params_ and values_ must keep the same
// length, since one index check against Count() serves both.
void ParamManager::Init(const ParamDescription* params, DWORD count, const GUID* timeFormats,
                        DWORD timeFormatCount) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  params_.assign(params, params + count);
  values_.assign(count, Param{});
  for (DWORD i = 0; i < count; ++i) values_[i].value = params[i].neutralValue;
  timeFormats_.assign(timeFormats, timeFormats + timeFormatCount);
  currentFormat_ = timeFormatCount ? timeFormats[0] : GUID_NULL;
  currentData_ = 0;
}

HRESULT ParamManager::GetParamCount(DWORD* count) const {
  if (!count) return E_POINTER;
  *count = Count();
  return S_OK;
}

HRESULT ParamManager::GetParamInfo(DWORD index, MP_PARAMINFO* info) const {
  if (!info) return E_POINTER;
  if (index >= Count()) return E_INVALIDARG;
  const ParamDescription& d = params_[index];
  info->mpType = d.type;
  info->mopCaps = d.caps;
  info->mpdMinValue = d.minValue;
  info->mpdMaxValue = d.maxValue;
  info->mpdNeutralValue = d.neutralValue;
  CopyText(info->szUnitText, 32, d.unit);
  CopyText(info->szLabel, 32, d.label);
  return S_OK;
}

// The result is one block that the caller frees with CoTaskMemFree. It is nulled before the index
// check, so a failed call leaves no stale pointer behind.
HRESULT ParamManager::GetParamText(DWORD index, WCHAR** text) const {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (index >= Count()) return E_INVALIDARG;
  const ParamDescription& d = params_[index];
  // label \0 unit \0 name \0 name \0 ... \0
  std::u16string s;
  for (const char* p = d.label; p && *p; ++p) s += static_cast<char16_t>(static_cast<unsigned char>(*p));
  s += u'\0';
  for (const char* p = d.unit; p && *p; ++p) s += static_cast<char16_t>(static_cast<unsigned char>(*p));
  s += u'\0';
  // Each comma turns into a terminator, so "A,B,C" adds three strings. Without names only the
  // closing zero follows the unit.
  if (d.enumText && *d.enumText) {
    for (const char* p = d.enumText; *p; ++p)
      s += *p == ',' ? u'\0' : static_cast<char16_t>(static_cast<unsigned char>(*p));
    s += u'\0';
  }
  s += u'\0';
  // The size comes from the string object because the text has zeros inside: "Mode", an empty unit
  // and "A,B,C" take 5 + 1 + 6 + 1 = 13 characters.
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc(s.size() * sizeof(WCHAR)));
  if (!out) return E_OUTOFMEMORY;
  std::copy(s.begin(), s.end(), out);
  *text = out;
  return S_OK;
}

HRESULT ParamManager::GetNumTimeFormats(DWORD* count) const {
  if (!count) return E_POINTER;
  *count = static_cast<DWORD>(timeFormats_.size());
  return S_OK;
}

HRESULT ParamManager::GetSupportedTimeFormat(DWORD index, GUID* format) const {
  if (!format) return E_POINTER;
  if (index >= timeFormats_.size()) return E_INVALIDARG;
  *format = timeFormats_[index];
  return S_OK;
}

HRESULT ParamManager::GetCurrentTimeFormat(GUID* format, MP_TIMEDATA* data) const {
  if (!format || !data) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(lock_);
  *format = currentFormat_;
  *data = currentData_;
  return S_OK;
}

HRESULT ParamManager::GetParam(DWORD index, MP_DATA* value) const {
  if (!value) return E_POINTER;
  if (index >= Count()) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(lock_);
  *value = values_[index].value;
  return S_OK;
}

HRESULT ParamManager::SetParam(DWORD index, MP_DATA value) {
  if (index >= Count()) return E_INVALIDARG;
  const ParamDescription& d = params_[index];
  // Written as a negated in-range test so that NaN, which fails both comparisons, is refused too.
  if (!(value >= d.minValue && value <= d.maxValue)) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(lock_);
  values_[index].value = value;
  return S_OK;
}

// Checks every segment against every targeted parameter before inserting any, so a refused call
// leaves the envelopes as they were. DWORD_ALLPARAMS targets the whole table, and a zero count
// succeeds even with null segments.
HRESULT ParamManager::AddEnvelope(DWORD index, DWORD count, const MP_ENVELOPE_SEGMENT* segments) {
  if (index >= Count() && index != DWORD_ALLPARAMS) return E_INVALIDARG;
  if (count && !segments) return E_POINTER;
  for (DWORD k = 0; k < count; ++k) {
    const MP_ENVELOPE_SEGMENT& s = segments[k];
    if (s.rtEnd < s.rtStart) return E_INVALIDARG;
    DWORD first = index == DWORD_ALLPARAMS ? 0 : index;
    DWORD last = index == DWORD_ALLPARAMS ? Count() : index + 1;
    for (DWORD i = first; i < last; ++i) {
      const ParamDescription& d = params_[i];
      // Curve types are single bits matching the capability bits, so a parameter with only
      // MP_CAPS_CURVE_JUMP refuses a linear segment.
      if (!(s.iCurve & d.caps)) return E_INVALIDARG;
      if (!(s.valEnd >= d.minValue && s.valEnd <= d.maxValue)) return E_INVALIDARG;
    }
  }
  std::lock_guard<std::recursive_mutex> g(lock_);
  DWORD first = index == DWORD_ALLPARAMS ? 0 : index;
  DWORD last = index == DWORD_ALLPARAMS ? Count() : index + 1;
  for (DWORD i = first; i < last; ++i) {
    auto& env = values_[i].envelope;
    for (DWORD k = 0; k < count; ++k) {
      // Works on a copy because the start value may differ per parameter. A current-value start is
      // fixed here, at the time of the call, not when the segment begins to play.
      MP_ENVELOPE_SEGMENT s = segments[k];
      if (s.flags & MPF_ENVLP_BEGIN_NEUTRALVAL) s.valStart = params_[i].neutralValue;
      else if (s.flags & MPF_ENVLP_BEGIN_CURRENTVAL) s.valStart = values_[i].value;
      // upper_bound puts a segment behind those with an equal start, and Update takes the last one
      // begun, so the segment added later wins.
      auto pos = std::upper_bound(env.begin(), env.end(), s.rtStart,
                                  [](REFERENCE_TIME t, const MP_ENVELOPE_SEGMENT& e) { return t < e.rtStart; });
      env.insert(pos, s);
    }
  }
  return S_OK;
}

// Removes whole segments that touch the range, both ends included, and trims none: flushing 2000
// to 3000 drops a segment running from 1000 to 2000. The current value stays.
HRESULT ParamManager::FlushEnvelope(DWORD index, REFERENCE_TIME start, REFERENCE_TIME end) {
  if (index >= Count() && index != DWORD_ALLPARAMS) return E_INVALIDARG;
  if (end < start) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(lock_);
  DWORD first = index == DWORD_ALLPARAMS ? 0 : index;
  DWORD last = index == DWORD_ALLPARAMS ? Count() : index + 1;
  for (DWORD i = first; i < last; ++i) {
    auto& env = values_[i].envelope;
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&](const MP_ENVELOPE_SEGMENT& s) { return s.rtStart <= end && s.rtEnd >= start; }),
              env.end());
  }
  return S_OK;
}

HRESULT ParamManager::SetTimeFormat(const GUID& format, MP_TIMEDATA data) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (std::find(timeFormats_.begin(), timeFormats_.end(), format) == timeFormats_.end())
    return E_INVALIDARG;
  currentFormat_ = format;
  currentData_ = data;
  return S_OK;
}

float ParamManager::CurveValue(const MP_ENVELOPE_SEGMENT& seg, REFERENCE_TIME time) {
  // Also covers zero-length segments, which would otherwise divide by zero below. The caller must
  // not pass a time before rtStart.
  if (seg.iCurve == MP_CURVE_JUMP || seg.rtEnd <= seg.rtStart || time >= seg.rtEnd) return seg.valEnd;
  double t = static_cast<double>(time - seg.rtStart) / static_cast<double>(seg.rtEnd - seg.rtStart);
  double shape = t;
  // For a rise from 0 to 100 at t = 0.25, linear (the default) gives 25, square 6.25, inverse
  // square 43.75 and sine about 14.64.
  switch (seg.iCurve) {
    case MP_CURVE_SQUARE: shape = t * t; break;
    case MP_CURVE_INVSQUARE: shape = 1 - (1 - t) * (1 - t); break;
    case MP_CURVE_SINE: shape = (std::sin(3.14159265358979323846 * (t - 0.5)) + 1) / 2; break;
    default: break;
  }
  return static_cast<float>(seg.valStart + (seg.valEnd - seg.valStart) * shape);
}

// The lock is held during OnEnvelopeValue; being recursive, it lets an override call back into
// this manager on the same thread.
void ParamManager::Update(REFERENCE_TIME time) {
  std::unique_lock<std::recursive_mutex> g(lock_);
  for (DWORD i = 0; i < Count(); ++i) {
    const auto& env = values_[i].envelope;
    const MP_ENVELOPE_SEGMENT* seg = nullptr;
    // The early break relies on the sorted order. A finished segment remains chosen until the next
    // one begins, which is how its end value is held.
    for (const auto& s : env) {
      if (s.rtStart > time) break;
      seg = &s;  // the last segment begun at or before the time
    }
    if (!seg) continue;
    float v = CurveValue(*seg, time);
    // Non-float parameters take whole numbers, with halves rounded up: 1.5 becomes 2.
    if (params_[i].type != MPT_FLOAT) v = std::floor(v + 0.5f);
    if (v == values_[i].value) continue;
    // Stored before the callback, so an override that calls GetParam sees the new value.
    values_[i].value = v;
    OnEnvelopeValue(i, v);
  }
}

void ParamManager::CopyStateFrom(const ParamManager& other) {
  if (&other == this) return;
  // Locks both managers together, so two of them copying from each other at once cannot deadlock.
  std::scoped_lock g(lock_, other.lock_);
  // Count() still comes from this manager's own params_, so the copied array must have that
  // length.
  values_ = other.values_;
  currentFormat_ = other.currentFormat_;
  currentData_ = other.currentData_;
}

}  // namespace zep::dmo
