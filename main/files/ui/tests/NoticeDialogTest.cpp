// The notice dialog from the program's resources: its layout for short, long and several-line
// texts with and without an icon, in both languages, run modally; and a screenshot of the
// audio-device notice (ZEP_SHOT_DIR, or the temp folder).
#include "main/files/ui/NoticeDialog.h"

#include <gtest/gtest.h>


#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/win32/CodePage.h"

namespace {

CWinApp theApp("ZepNoticeTest");

struct Layout {
  CRect window, client, text, ok, icon;
  bool iconShown = false;
  HICON iconHandle = nullptr;
  CString caption, shownText;
  CRect templateClient;  // the client area before the dialog sized itself
};

constexpr UINT WM_PROBE = WM_USER + 60;

// Records the dialog's layout once it is up in its modal loop, then presses OK.
class ProbedNotice : public CNoticeDialog {
 public:
  using CNoticeDialog::CNoticeDialog;
  Layout seen;
  BOOL OnInitDialog() override {
    GetClientRect(&seen.templateClient);
    const BOOL r = CNoticeDialog::OnInitDialog();
    PostMessage(WM_PROBE);
    return r;
  }
  afx_msg LRESULT OnProbe(WPARAM, LPARAM) {
    GetWindowRect(&seen.window);
    GetClientRect(&seen.client);
    auto childRect = [this](UINT id) {
      CRect c;
      GetDlgItem(id)->GetWindowRect(&c);
      ScreenToClient(&c);
      return c;
    };
    seen.text = childRect(kTextId);
    seen.ok = childRect(IDOK);
    seen.icon = childRect(kIconId);
    seen.iconShown = GetDlgItem(kIconId)->IsWindowVisible();
    seen.iconHandle = m_icon.GetIcon();
    GetWindowText(seen.caption);
    GetDlgItemText(kTextId, seen.shownText);
    static_cast<CButton*>(GetDlgItem(IDOK))->Click();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ProbedNotice, CNoticeDialog)
  ON_MESSAGE(WM_PROBE, &ProbedNotice::OnProbe)
END_MESSAGE_MAP()

Layout RunNotice(const char* text, UINT style, INT_PTR* result = nullptr) {
  ProbedNotice dlg(3041, nullptr, style);
  if (text) dlg.m_text = text;
  const INT_PTR r = dlg.DoModal();
  if (result) *result = r;
  return dlg.seen;
}

class NoticeDialog : public ::testing::TestWithParam<LANGID> {
 protected:
  void SetUp() override { AfxSetUILanguage(GetParam()); }
  void TearDown() override { AfxSetUILanguage(1033); }
};

TEST_P(NoticeDialog, AudioDeviceNoticeShowsItsTextAndIconUnderTheTitle) {
  INT_PTR result = 0;
  const Layout l = RunNotice(nullptr, 0x30, &result);
  EXPECT_EQ(result, IDOK);
  EXPECT_STREQ(l.caption, "Zep");
  const std::string want = GetParam() == 1041 ? zep::Utf8ToAnsi("オーディオデバイスが変更されました。", 932)
                                              : std::string("Audio Device was changed.");
  EXPECT_EQ(std::string(l.shownText.str()), want);
  EXPECT_TRUE(l.iconShown);
  EXPECT_EQ(l.iconHandle, ::LoadIcon(nullptr, IDI_EXCLAMATION));
}

TEST_P(NoticeDialog, EachStyleItsIconAndNoneOtherwise) {
  const struct {
    UINT style;
    LPCSTR icon;
  } cases[] = {{0x10, IDI_HAND}, {0x20, IDI_QUESTION}, {0x30, IDI_EXCLAMATION}, {0x40, IDI_ASTERISK},
               {0, nullptr}, {0x50, nullptr}, {0x31, nullptr}};
  for (const auto& c : cases) {
    const Layout l = RunNotice("Note", c.style);
    EXPECT_EQ(l.iconShown, c.icon != nullptr) << c.style;
    if (c.icon) {
      EXPECT_EQ(l.iconHandle, ::LoadIcon(nullptr, c.icon)) << c.style;
    }
  }
}

// The dialog grows with its text: wider with a longer line, taller with every line, OK centred
// below the last line; a short text keeps the window 20 pixels wider than OK.
TEST_P(NoticeDialog, SizesItselfToItsText) {
  const Layout one = RunNotice("Short", 0);
  const Layout wide = RunNotice("A much longer line of text than the dialog's template was drawn for, by far.", 0);
  const Layout lines = RunNotice("First line\nSecond line\nThird line\nFourth line\nFifth line", 0);
  const Layout iconWide = RunNotice("A much longer line of text than the dialog's template was drawn for, by far.", 0x40);

  EXPECT_EQ(one.window.Width(), one.ok.Width() + 20) << "a short text keeps the window 20 px wider than OK";
  EXPECT_GT(wide.window.Width(), one.window.Width());
  EXPECT_EQ(iconWide.client.Width() - wide.client.Width(), iconWide.icon.Width()) << "the icon adds its width";
  // Heights: the template's client height plus the text's.
  for (const Layout* l : {&one, &wide, &lines, &iconWide}) {
    EXPECT_EQ(l->client.Height(), l->templateClient.Height() + l->text.Height());
    EXPECT_NEAR(l->ok.left + l->ok.Width() / 2.0, l->client.Width() / 2.0, 1.0) << "OK centred";
    EXPECT_GE(l->ok.top, l->text.bottom) << "OK below the last line";
    EXPECT_GE(l->ok.top, l->icon.bottom + 5);
    EXPECT_LE(l->ok.bottom, l->client.bottom + l->text.Height()) << "OK stays inside";
  }
  EXPECT_GE(lines.text.Height(), 5 * one.text.Height() - 2) << "five lines are measured";
  EXPECT_GT(lines.client.Height(), one.client.Height());
  EXPECT_EQ(lines.ok.top, lines.text.top + lines.text.Height() * 3 / 2);
  EXPECT_GT(lines.ok.top, one.ok.top) << "OK moves down with the text";
}

INSTANTIATE_TEST_SUITE_P(Languages, NoticeDialog, ::testing::Values(LANGID(1033), LANGID(1041)));

std::string ShotDir() {
  const char* d = getenv("ZEP_SHOT_DIR");
  return d && *d ? d : ::testing::TempDir();
}

// Pixels unlike the dialog's face colour inside a rectangle.
int Drawn(const CWindowImage& img, const CRect& r) {
  const uint32_t face = img.Pixel(img.width - 2, img.height / 2);
  int n = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(img.height, int(r.bottom)); ++y)
    for (int x = std::max(0, int(r.left)); x < std::min(img.width, int(r.right)); ++x) n += img.Pixel(x, y) != face;
  return n;
}

TEST_P(NoticeDialog, ScreenshotOfTheAudioDeviceNotice) {
  CNoticeDialog dlg(3041, nullptr, 0x30);
  ASSERT_TRUE(dlg.Create(CNoticeDialog::IDD, nullptr));
  dlg.SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dlg.ShowWindow(SW_SHOW);
  for (int i = 0; i < 20; ++i) AfxPumpPending();
  CString title;
  dlg.GetWindowText(title);
  const CWindowImage img = AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
  ASSERT_FALSE(img.IsNull());
  const std::string file = ShotDir() + "/notice-" + (GetParam() == 1041 ? "ja" : "en") + ".png";
  EXPECT_TRUE(img.SavePng(file)) << file;
  // The grab is of the client area: the icon and the text are drawn where they sit.
  CRect icon, text;
  dlg.GetDlgItem(CNoticeDialog::kIconId)->GetWindowRect(&icon);
  dlg.ScreenToClient(&icon);
  dlg.GetDlgItem(CNoticeDialog::kTextId)->GetWindowRect(&text);
  dlg.ScreenToClient(&text);
  const double scale = img.scale;
  auto qr = [scale](const CRect& r) {
    const int left = int(r.left * scale), top = int(r.top * scale);
    return CRect(left, top, left + int(r.Width() * scale), top + int(r.Height() * scale));
  };
  EXPECT_GT(Drawn(img, qr(icon)), 50) << "the exclamation icon is drawn";
  EXPECT_GT(Drawn(img, qr(text)), 30) << "the text is drawn";
  dlg.DestroyWindow();
  AfxPumpPending();
}

}  // namespace
