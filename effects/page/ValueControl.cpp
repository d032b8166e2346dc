#include "effects/page/ValueControl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zep::fx {

namespace {

// The leading number of a text; text that is no number reads as 0.
double Number(const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }

constexpr UINT kEndTrack = 8;  // slider scroll codes up to the end of a drag

}  // namespace

int NearestTableEntry(double v, const char* const* texts, int lo, int hi) {
  double a = Number(texts[lo]);
  double b = Number(texts[hi]);
  if (v < a) return lo;
  if (v > b) return hi;
  while (lo + 1 < hi) {
    const int mid = (lo + hi) / 2;
    const double m = Number(texts[mid]);
    if (v < m) {
      hi = mid;
      b = m;
    } else if (v > m) {
      lo = mid;
      a = m;
    } else {
      return mid;
    }
  }
  v *= 1.0001;  // texts round their values: lean towards the upper entry
  return v - a < b - v ? lo : hi;
}

FxValueControl::~FxValueControl() { Unbind(); }

void FxValueControl::Bind(HWND slider, HWND edit, int lo, int hi, bool showText) {
  if (slider_.m_hWnd != slider) {
    if (slider_.m_hWnd) slider_.Detach();
    if (slider) slider_.Attach(slider);
  }
  if (edit_.m_hWnd != edit) {
    if (edit_.m_hWnd) edit_.Detach();
    if (edit) edit_.Attach(edit);
  }
  lo_ = lo;
  hi_ = hi;
  showText_ = showText;
  if (slider_.m_hWnd) {
    slider_.SetRange(lo, hi, TRUE);
    slider_.SetTicFreq((hi - lo) / 4);
  }
}

void FxValueControl::Unbind() {
  if (slider_.m_hWnd) slider_.Detach();
  if (edit_.m_hWnd) edit_.Detach();
}

bool FxValueControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND from = reinterpret_cast<HWND>(lParam);
  if (message == WM_HSCROLL && from && from == slider_.m_hWnd && LOWORD(wParam) <= kEndTrack) {
    UpdateText();
    return true;
  }
  if (message == WM_COMMAND && from && from == edit_.m_hWnd && HIWORD(wParam) == EN_KILLFOCUS && editable_) {
    UpdateText();  // text not confirmed with Enter goes back to the slider's value
    return true;
  }
  return false;
}

void FxValueControl::SetValue(int v) {
  if (slider_.m_hWnd) slider_.SetPos(v);
  UpdateText();
}

int FxValueControl::GetValue() const { return slider_.m_hWnd ? slider_.GetPos() : 0; }

void FxValueControl::SetEditable(bool editable) {
  editable_ = editable;
  if (edit_.m_hWnd) {
    // The style bit follows too, so the state reads back from the window as it is shown.
    edit_.ModifyStyle(editable ? WS_TABSTOP | ES_READONLY : WS_TABSTOP, editable ? WS_TABSTOP : ES_READONLY);
    edit_.SetReadOnly(!editable);
  }
  UpdateText();
}

void FxValueControl::ApplyText() {
  if (!edit_.m_hWnd) return;
  char buf[81] = {};
  edit_.GetWindowText(buf, 80);
  if (!buf[0]) return;
  SetValue(std::clamp(ParseText(buf), lo_, hi_));
}

void FxValueControl::ShowText(const char* text) {
  if (edit_.m_hWnd) edit_.SetWindowText(showText_ ? text : "");
}

void FxTableControl::UpdateText() {
  if (!edit_.m_hWnd) return;
  if (!showText_) {
    ShowText("");
    return;
  }
  const int i = indexOffset_ ? GetValue() - lo_ : GetValue();
  if (i < 0 || i >= count_ || !texts_[i]) return;  // no entry: the text stays
  ShowText(texts_[i]);
}

int FxTableControl::ParseText(const std::string& text) const {
  // The entries searched are those of the slider's range.
  const int base = indexOffset_ ? lo_ : 0;
  const int lo = lo_ - (indexOffset_ ? lo_ : 0), hi = hi_ - (indexOffset_ ? lo_ : 0);
  if (!texts_ || lo < 0 || hi >= count_) return lo_;
  return NearestTableEntry(Number(text.c_str()), texts_, lo, hi) + base;
}

void FxFloatControl::UpdateText() {
  char buf[64];
  std::snprintf(buf, sizeof(buf), format_, GetValue() * scale_ + offset_);
  ShowText(buf);
}

int FxFloatControl::ParseText(const std::string& text) const {
  return static_cast<int>((Number(text.c_str()) - offset_) / scale_ + 0.5);
}

}  // namespace zep::fx
