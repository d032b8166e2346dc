// The mixer's own clipboard of one strip's parameters: its block (and its partner's when the
// two are a stereo pair) and its four effects with their settings, pasted onto a strip of the
// same kind as often as asked.
#pragma once

#include <array>

#include "plugins/waveblend/model/MixerTypes.h"
#include "platform/win32/Types.h"

namespace zep::mixer {

class CMixer;

inline constexpr UINT kStrOtherKind = 32937;  // "Cannot paste to a module of a different type."

class CParamClipboard {
 public:
  CParamClipboard() = default;
  CParamClipboard(const CParamClipboard&) = delete;
  CParamClipboard& operator=(const CParamClipboard&) = delete;
  ~CParamClipboard() { Clear(); }

  void Clear();
  void SetMixer(CMixer* mixer);
  BOOL IsFilled() const { return m_filled; }
  int Kind() const { return m_kind; }
  void Copy(const MixerUnitAddress& strip);
  void Paste(const MixerUnitAddress& strip);

 private:
  CMixer* m_mixer = nullptr;
  int m_kind = 0;
  BOOL m_filled = FALSE;
  int m_side = 0;
  BOOL m_paired = FALSE;
  MixerUnitParams m_params[2] = {};
  std::array<InsertEffectInfo, 4> m_inserts{};
  std::array<HGLOBAL, 4> m_states{};
};

}  // namespace zep::mixer
