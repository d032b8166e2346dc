// Pictures of the settings dialogs as the program shows them, in English and in Japanese: the
// MIDI sheet's device and filter pages, the audio sheet's two pages, the
// Metronome, Record/Playback, Sync and Remote Control dialogs and the notice of a
// changed audio device, saved as PNG files in $ZEP_SHOT_DIR (else /tmp) to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "main/dialogs/midi/MidiPropSheet.h"
#include "main/dialogs/midi/RemoteDlg.h"
#include "main/dialogs/midi/SyncDlg.h"
#include "main/files/ui/NoticeDialog.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/WindowImage.h"

namespace {
using zep::shell::test::App;

// Opens each settings dialog by sending the frame its command and photographs it from inside the
// dialog's own modal loop. Take hands a Shot to the modal listener list and sends the message,
// which returns only after the dialog has closed, so the listener has to prepare, grab and dismiss
// the dialog itself. The Shot lives on Take's stack and brings its result back in the taken flag;
// the listener is therefore removed before Take returns. The one test walks the whole list once
// per language, with the language in the file name.
struct Shot {
  std::string name;
  std::function<void(CWnd&)> prepare;
  bool taken = false;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<Shot*>(self);
    CWnd* w = begin && modal ? CWnd::FromHandle(modal) : nullptr;
    if (!w || s->taken) return;
    // Set before prepare and the pumping, which can both run messages: a modal window opened from
    // there finds the flag set and starts no second shot.
    s->taken = true;
    if (s->prepare) s->prepare(*w);
    // Repeated because handling one message may post another; the picture should show the dialog
    // after prepare's changes have been painted.
    for (int i = 0; i < 20; ++i) AfxPumpPending();
    EXPECT_TRUE(::IsWindowEnabled(modal)) << s->name;
    CString title;
    w->GetWindowText(title);
    // The window is looked up by its title, which is why the title is read from the dialog and not
    // written here: it changes with the language.
    const CWindowImage image = AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
    EXPECT_FALSE(image.IsNull()) << s->name;
    const char* dir = std::getenv("ZEP_SHOT_DIR");
    EXPECT_TRUE(image.SavePng(std::string(dir && *dir ? dir : "/tmp") + "/" + s->name + ".png")) << s->name;
    // Posted, not sent, so that the dialog closes from its own loop after this listener has
    // returned.
    w->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (dynamic_cast<CNoticeDialog*>(w)) w->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
};

class SettingsShotsTest : public zep::shell::test::EngineShellTest {
 protected:
  void TearDown() override {
    AfxSetUILanguage(1033);
    EngineShellTest::TearDown();
  }
  // A nonzero status sends WM_ENGINE_STATUS in place of the command, which is then ignored; the
  // audio_device_changed shot passes command 0 and status 3.
  void Take(CMainFrame* frame, const std::string& name, UINT command, std::function<void(CWnd&)> prepare = nullptr,
            WPARAM status = 0) {
    Shot s{name, std::move(prepare)};
    AfxAddModalListener(&Shot::OnModal, &s);
    if (status) frame->SendMessage(WM_ENGINE_STATUS, status, 0);
    else frame->SendMessage(WM_COMMAND, command, 0);
    AfxRemoveModalListener(&Shot::OnModal, &s);
    EXPECT_TRUE(s.taken) << name;
  }
};

TEST_F(SettingsShotsTest, EnglishAndJapanese) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  for (LANGID lang : {LANGID{1033}, LANGID{1041}}) {
    AfxSetUILanguage(lang);
    const std::string tag = lang == 1041 ? "_ja" : "_en";
    Take(frame, "midi_device" + tag, 32790);
    Take(frame, "midi_out_filter" + tag, 32791);
    Take(frame, "midi_sysex" + tag, 32794);
    Take(frame, "audio_device" + tag, 32795);
    Take(frame, "audio_others" + tag, 32796);
    Take(frame, "metronome" + tag, 32798);
    Take(frame, "record_playback" + tag, 32799);
    Take(frame, "sync" + tag, 32772);
    Take(frame, "remote_standard" + tag, 32801, [](CWnd& d) {
      static_cast<CComboBox*>(d.GetDlgItem(CRemoteDlg::kMode))->SetCurSel(1);
      // SetCurSel sends no CBN_SELCHANGE by itself, so the dialog is told of the new choice as if
      // a user had made it.
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteDlg::kMode, CBN_SELCHANGE), reinterpret_cast<LPARAM>(d.GetDlgItem(CRemoteDlg::kMode)->m_hWnd));
    });
    Take(frame, "remote_k4d" + tag, 32801, [](CWnd& d) {
      static_cast<CComboBox*>(d.GetDlgItem(CRemoteDlg::kMode))->SetCurSel(2);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteDlg::kMode, CBN_SELCHANGE), reinterpret_cast<LPARAM>(d.GetDlgItem(CRemoteDlg::kMode)->m_hWnd));
    });
    Take(frame, "audio_device_changed" + tag, 0, nullptr, 3);
  }
}

}  // namespace
