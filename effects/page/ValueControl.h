// The value controls of an effect page: one effect parameter bound to a slider (the value,
// in block units) and an edit field (the value as text). A table control shows an entry of a
// text table; a float control shows value x scale + offset through a printf format.
#pragma once

#include <string>

#include "platform/afx/ui/Controls.h"

namespace zep::fx {

// The index in lo..hi of the entry of `texts` (read as numbers) nearest to v; below the first
// it is lo, above the last hi, and a value half-way between two entries goes to the upper one.
int NearestTableEntry(double v, const char* const* texts, int lo, int hi);

class FxValueControl {
 public:
  virtual ~FxValueControl();
  FxValueControl() = default;
  FxValueControl(const FxValueControl&) = delete;
  FxValueControl& operator=(const FxValueControl&) = delete;

  // Binds to the slider and edit windows and sets the slider's range; binding again only
  // updates the range.
  void Bind(HWND slider, HWND edit, int lo, int hi, bool showText);
  void Unbind();
  // Slider moves and edit focus loss of this control; true when the message was its own.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void SetValue(int v);
  int GetValue() const;
  virtual void UpdateText() = 0;
  void SetEditable(bool editable);
  // Reads the typed text (up to 80 characters) and moves the slider to it, clamped.
  void ApplyText();
  virtual int ParseText(const std::string& text) const = 0;
  HWND Slider() const { return slider_.m_hWnd; }
  HWND Edit() const { return edit_.m_hWnd; }
  int Min() const { return lo_; }
  int Max() const { return hi_; }

 protected:
  void ShowText(const char* text);
  CSliderCtrl slider_;
  CEdit edit_;
  int lo_ = 0, hi_ = 0;
  bool showText_ = true;
  bool editable_ = true;
};

class FxTableControl final : public FxValueControl {
 public:
  // `texts` holds the entries; indexOffset: entry (value - minimum) instead of entry value.
  void SetTable(const char* const* texts, int count, bool indexOffset) {
    texts_ = texts;
    count_ = count;
    indexOffset_ = indexOffset;
  }
  void UpdateText() override;
  int ParseText(const std::string& text) const override;

 private:
  const char* const* texts_ = nullptr;
  int count_ = 0;
  bool indexOffset_ = false;
};

class FxFloatControl final : public FxValueControl {
 public:
  void SetFormat(const char* format, double scale, double offset) {
    format_ = format;
    scale_ = scale;
    offset_ = offset;
  }
  void UpdateText() override;
  int ParseText(const std::string& text) const override;

 private:
  const char* format_ = "%g";
  double scale_ = 1.0, offset_ = 0.0;
};

}  // namespace zep::fx
