// The strip controls that carry a continuous value: the knob (a filmstrip of frames, the
// maximum's on top), the fader (a thumb over a track) and the level meter (dark above lit).
#pragma once

#include <vector>

#include "plugins/waveblend/views/MixItem.h"

namespace zep::mixview {

class CMixRndItem : public CMixItem {
 public:
  void Setup(const CRect& rect, CWnd* owner, int changeParam, int centreX, int centreY, CBitmap* normal,
             CBitmap* focused, CBitmap* disabled, CBitmap* altNormal, CBitmap* altDisabled, int frameCount,
             BOOL sendChange);
  void SetLinearDrag(BOOL on) { m_linear = on; }
  void SetMinimumOne(BOOL on) { m_minimumOne = on ? 1 : 0; }
  void UseAlternateBitmaps(BOOL on) { m_useAlternate = on; }
  void BuildThresholds(int max);
  // The filmstrip frame that shows a value (0 is the top one).
  int FrameOf(int value) const;
  int ValueFromPoint(int x, int y) const;
  const std::vector<int>& Thresholds() const { return m_thresholds; }

  void OnLButtonDown(UINT flags, int x, int y) override;
  void OnMouseMove(UINT flags, int x, int y) override;
  void OnLButtonUp(UINT flags, int x, int y) override;
  BOOL OnMouseWheel(UINT flags, short delta, int x, int y) override;
  void Draw(CDC* dc) override;

 private:
  int m_minimumOne = 0;
  int m_centreX = 0, m_centreY = 0, m_frames = 1;
  BOOL m_linear = FALSE;
  int m_dragX = 0, m_dragY = 0, m_valueAtPress = 0;
  std::vector<int> m_thresholds;
  int m_step = 0, m_frame = 0;
  CBitmap *m_normal = nullptr, *m_focused = nullptr, *m_disabled = nullptr, *m_altNormal = nullptr,
          *m_altDisabled = nullptr;
  BOOL m_useAlternate = FALSE;
};

class CMixSldItem : public CMixItem {
 public:
  void Setup(const CRect& rect, CWnd* owner, int changeParam, int style, int trackWidth, int trackHeight,
             int thumbWidth, int thumbHeight, CBitmap* track, CBitmap* altTrack, CBitmap* thumb, CBitmap* focusedThumb,
             BOOL sendChange);
  void UseAlternateTrack(BOOL on) { m_altTrackOn = on; }
  void SetBitmaps(CBitmap* track, CBitmap* altTrack, CBitmap* thumb, CBitmap* focusedThumb);
  int ValueFromPoint(int x, int y) const;
  int ThumbPosition(int value) const;
  int Travel() const { return m_travel; }
  // The thumb's offset from the track's start that the last drawing left.
  int ThumbShown() const { return m_thumbPos; }

  void OnLButtonDown(UINT flags, int x, int y) override;
  void OnMouseMove(UINT flags, int x, int y) override;
  void OnLButtonUp(UINT flags, int x, int y) override;
  BOOL OnMouseWheel(UINT flags, short delta, int x, int y) override;
  void Draw(CDC* dc) override { Paint(dc, FALSE); }
  void DrawFull(CDC* dc) { Paint(dc, TRUE); }

 private:
  void Paint(CDC* dc, BOOL full);
  bool Horizontal() const { return (m_style & 1) != 0; }
  int m_thumbPos = 0;
  int m_style = 0;
  int m_trackW = 0, m_trackH = 0, m_thumbW = 0, m_thumbH = 0, m_travel = 0;
  CBitmap *m_track = nullptr, *m_altTrack = nullptr, *m_thumb = nullptr, *m_focusedThumb = nullptr;
  BOOL m_altTrackOn = FALSE;
};

class CMixMtrItem : public CMixItem {
 public:
  void Setup(const CRect& rect, CWnd* owner, int changeParam) { Init(rect, owner, changeParam, FALSE); }
  // The lit and the dark meter, each as tall as the control.
  void SetImages(CBitmap* lit, CBitmap* dark) {
    m_lit = lit;
    m_dark = dark;
  }
  void SetLevel(int level, int peak, BOOL peakHold);
  void ResetMeter();
  int Level() const { return m_level; }
  int Peak() const { return m_peak; }
  void Draw(CDC* dc) override;

 private:
  int m_level = 0, m_peak = 0;
  BOOL m_peakHold = FALSE;
  CBitmap *m_lit = nullptr, *m_dark = nullptr;
};

}  // namespace zep::mixview
