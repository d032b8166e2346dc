// What a rename box of the mixer shows: its text white on the dark blue of the field it names,
// from its left border (no margins), as the window layer draws it.
#pragma once

#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/EditMargins.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/waveblend/views/EffectBar.h"

namespace zep::mixview::test {

inline void ExpectRenameBoxLook(CEdit* edit) {
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText("MMMMMM");
  edit->SetSel(-1, -1);  // no selection colours over the text
  const auto rgb = [](COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  CWindowImage shot;
  int white = 0;
  for (int tries = 0; tries < 200 && !white; ++tries) {
    AfxProcessEvents(10);
    shot = AfxGrabWindow(edit->GetSafeHwnd());
    white = 0;
    for (size_t p = 0; p < shot.pixels.size(); ++p) white += shot.pixels[p] == rgb(kRenameText);
  }
  ASSERT_FALSE(shot.IsNull());
  EXPECT_GT(white, 0) << "white text";
  EXPECT_EQ(shot.Pixel(shot.width - 6, shot.height / 2), rgb(kRenameBackground)) << "past the text";
  // No margins: the text starts at the border, left of where the edit's usual room puts it.
  const auto firstWhite = [&](const CWindowImage& image) {
    for (int x = 0; x < image.width; ++x)
      for (int y = 0; y < image.height; ++y)
        if (image.Pixel(x, y) == rgb(kRenameText)) return x;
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
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, CString("MMMMMM"));
}

}  // namespace zep::mixview::test
