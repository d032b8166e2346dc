// Parameter interfaces of a media object: descriptions (IMediaParamInfo) and values with
// envelopes of timed segments (IMediaParams).
#pragma once

#include "platform/dmo/MediaObject.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dmo)

using MP_DATA = float;
// Values of every kind travel as MP_DATA, a float, so whole numbers are all exact only up to
// 16777216. MPT_MAX is a bound, not a kind.
enum MP_TYPE : int32_t { MPT_INT = 0, MPT_FLOAT = 1, MPT_BOOL = 2, MPT_ENUM = 3, MPT_MAX = 4 };
using MP_CAPS = DWORD;
using MP_CURVE_TYPE = DWORD;
using MP_FLAGS = DWORD;
using MP_TIMEDATA = DWORD;

// Each capability has the same bit as its curve below, so a curve can be tested directly against
// mopCaps: caps 0x12 allow linear (0x2) and sine (0x10) but not square (0x4).
inline constexpr MP_CAPS MP_CAPS_CURVE_JUMP = 0x1;
inline constexpr MP_CAPS MP_CAPS_CURVE_LINEAR = 0x2;
inline constexpr MP_CAPS MP_CAPS_CURVE_SQUARE = 0x4;
inline constexpr MP_CAPS MP_CAPS_CURVE_INVSQUARE = 0x8;
inline constexpr MP_CAPS MP_CAPS_CURVE_SINE = 0x10;
inline constexpr MP_CURVE_TYPE MP_CURVE_JUMP = 0x1;
inline constexpr MP_CURVE_TYPE MP_CURVE_LINEAR = 0x2;
inline constexpr MP_CURVE_TYPE MP_CURVE_SQUARE = 0x4;
inline constexpr MP_CURVE_TYPE MP_CURVE_INVSQUARE = 0x8;
inline constexpr MP_CURVE_TYPE MP_CURVE_SINE = 0x10;
inline constexpr MP_FLAGS MPF_ENVLP_STANDARD = 0x0;
// The segment starts from the parameter's value at that moment instead of valStart; the next flag
// starts from the neutral value.
inline constexpr MP_FLAGS MPF_ENVLP_BEGIN_CURRENTVAL = 0x1;
inline constexpr MP_FLAGS MPF_ENVLP_BEGIN_NEUTRALVAL = 0x2;
// Stands in place of a parameter index to address all parameters at once.
inline constexpr DWORD DWORD_ALLPARAMS = 0xFFFFFFFF;

struct MP_PARAMINFO {
  MP_TYPE mpType;
  MP_CAPS mopCaps;
  MP_DATA mpdMinValue;
  MP_DATA mpdMaxValue;
  MP_DATA mpdNeutralValue;
  // The 32 units include the terminating zero, leaving 31 for text; the same holds for the label.
  WCHAR szUnitText[32];
  WCHAR szLabel[32];
};

// Moves a parameter from valStart to valEnd between the two times, along one curve. The times
// count in the object's current time format.
struct MP_ENVELOPE_SEGMENT {
  REFERENCE_TIME rtStart;
  REFERENCE_TIME rtEnd;
  MP_DATA valStart;
  MP_DATA valEnd;
  MP_CURVE_TYPE iCurve;
  MP_FLAGS flags;
};

DEFINE_GUID(GUID_TIME_REFERENCE, 0x93AD712B, 0xDAA0, 0x4FFE, 0xBC, 0x81, 0xB0, 0xCE, 0x50, 0x0F, 0xCD, 0xD9);
DEFINE_GUID(GUID_TIME_MUSIC, 0x0574C49D, 0x5B04, 0x4B15, 0xA5, 0x42, 0xAE, 0x28, 0x20, 0x30, 0x11, 0x7B);
DEFINE_GUID(GUID_TIME_SAMPLES, 0xA8593D05, 0x0C43, 0x4984, 0x9A, 0x63, 0x97, 0xAF, 0x9E, 0x02, 0xC4, 0xC0);

ZEP_IID(IMediaParamInfo, 0x6D6CBB60, 0xA223, 0x44AA, 0x84, 0x2F, 0xA2, 0xF0, 0x67, 0x50, 0xBE, 0x6D);
ZEP_IID(IMediaParams, 0x6D6CBB61, 0xA223, 0x44AA, 0x84, 0x2F, 0xA2, 0xF0, 0x67, 0x50, 0xBE, 0x6E);

// Indexes run from zero to one below the matching count.
struct IMediaParamInfo : public IUnknown {
  STDMETHOD(GetParamCount)(DWORD* count) = 0;
  STDMETHOD(GetParamInfo)(DWORD index, MP_PARAMINFO* info) = 0;
  // Label, unit and enumeration names as consecutive zero-ended strings, task memory.
  STDMETHOD(GetParamText)(DWORD index, WCHAR** text) = 0;
  STDMETHOD(GetNumTimeFormats)(DWORD* count) = 0;
  STDMETHOD(GetSupportedTimeFormat)(DWORD index, GUID* format) = 0;
  STDMETHOD(GetCurrentTimeFormat)(GUID* format, MP_TIMEDATA* data) = 0;
};

struct IMediaParams : public IUnknown {
  STDMETHOD(GetParam)(DWORD index, MP_DATA* value) = 0;
  STDMETHOD(SetParam)(DWORD index, MP_DATA value) = 0;
  STDMETHOD(AddEnvelope)(DWORD index, DWORD count, MP_ENVELOPE_SEGMENT* segments) = 0;
  // Drops envelope segments in the given time range, which is in the same units as the segments.
  STDMETHOD(FlushEnvelope)(DWORD index, REFERENCE_TIME start, REFERENCE_TIME end) = 0;
  STDMETHOD(SetTimeFormat)(GUID format, MP_TIMEDATA data) = 0;
};

ZEP_PUBLIC_END(zep_dmo)
