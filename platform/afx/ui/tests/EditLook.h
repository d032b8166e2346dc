// What an in-place edit box shows as the window layer draws it: its text in one colour on
// another, from its left border (no margins).
#pragma once

#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/EditMargins.h"
#include "platform/afx/ui/WindowImage.h"

namespace zep::testing {

// `sample` is typed into it; it must leave room at the box's right end.
inline void ExpectEditLook(CEdit* edit, COLORREF text, COLORREF background, const char* sample = "MMMMMM") {
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText(sample);
  edit->SetSel(-1, -1);  // no selection colours over the text
  const auto rgb = [](COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  CWindowImage shot;
  int white = 0;
  for (int tries = 0; tries < 200 && !white; ++tries) {
    AfxProcessEvents(10);
    shot = AfxGrabWindow(edit->GetSafeHwnd());
    white = 0;
    for (size_t p = 0; p < shot.pixels.size(); ++p) white += shot.pixels[p] == rgb(text);
  }
  ASSERT_FALSE(shot.IsNull());
  EXPECT_GT(white, 0) << "the text in its colour";
  EXPECT_EQ(shot.Pixel(shot.width - 6, shot.height / 2), rgb(background)) << "past the text";
  // No margins: the text starts at the border, left of where the edit's usual room puts it.
  const auto firstWhite = [&](const CWindowImage& image) {
    for (int x = 0; x < image.width; ++x)
      for (int y = 0; y < image.height; ++y)
        if (image.Pixel(x, y) == rgb(text)) return x;
    return -1;
  };
  const int bare = firstWhite(shot);
  edit->SendMessage(EM_SETMARGINS, EC_USEFONTINFO, 0);
  int usual = bare;
  for (int tries = 0; tries < 200 && usual == bare; ++tries) {
    AfxProcessEvents(10);
    usual = firstWhite(AfxGrabWindow(edit->GetSafeHwnd()));
  }
  EXPECT_GT(usual, bare) << "the text from x " << bare;
  CString shown;
  edit->GetWindowText(shown);
  EXPECT_EQ(shown, CString(sample));
}

}  // namespace zep::testing
