// The mixer's per-user settings in the profile section "WaveBlend Setup", and the "Audio Mixer
// Setting" dialog that edits them with the number of channels. The dialog only shows and checks
// the values; the main page fills it and applies what it gives back.
#pragma once

#include "platform/afx/ui/Dialog.h"

namespace zep::mixview {

struct CMixerSetup {
  int eventInterval = 1;  // Insert Parameters' event interval, 0..100
  int knobOperation = 0;  // 0 rotate, 1 move vertically/horizontally
  int pairOperation = 3;  // 0 reset both, 1 L first, 2 R first, 3 ask
  int levelMeter = 1;
  int windowMode = 1;     // 0 default size, 1 last size
  int returnTime = 0;     // automation return time, 0..1000
  // Each value read with the current one as default; nothing without an application object.
  void Load();
  void Save() const;
};

// A channel count as OK makes it: even (an odd count one more), within 2..the largest.
int FitChannelCount(int count, int largest);

class CMixerSettingDlg : public CDialog {
 public:
  static constexpr UINT IDD = 27000;
  static constexpr UINT kChannels = 27007, kChannelsSpin = 27008, kInterval = 27005, kIntervalSpin = 27006,
                        kReturn = 10023, kReturnSpin = 10024, kKnobRotate = 27003, kPairAsk = 10016, kPairLeft = 10017,
                        kPairRight = 10018, kPairReset = 10019, kWindowDefault = 27300, kLevelMeter = 10015;
  explicit CMixerSettingDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  int knobOperation = -1;
  int eventInterval = 0;
  BOOL levelMeter = TRUE;
  int windowSize = -1;
  int returnTime = 0;
  int pairMode = 3;
  int channels = 8;
  int channelMaximum = 128;
  int eventIntervalMaximum = 100;
  int returnTimeMaximum = 1000;
  BOOL channelsEditable = TRUE;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPairAsk() { pairMode = 3; }
  afx_msg void OnPairLeft() { pairMode = 1; }
  afx_msg void OnPairRight() { pairMode = 2; }
  afx_msg void OnPairReset() { pairMode = 0; }
  DECLARE_MESSAGE_MAP()
};

// "Stereo Pair Control": which strip's settings a new pair takes, and whether to keep the choice.
class CStereoPairDlg : public CDialog {
 public:
  static constexpr UINT IDD = 10192, kAlways = 10013, kLeft = 10014, kRight = 10015, kReset = 10016;
  explicit CStereoPairDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  // On OK: 0 reset both, 1 L settings take priority, 2 R settings take priority.
  int choice = 0;
  BOOL always = FALSE;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// The answer to a request for the pair operation: 4 asks the user's standing choice, 3 the
// dialog; OK gives its choice (kept as the standing one when asked to), Cancel 4; a dialog that
// cannot be shown leaves 3. Any other request is the answer. The dialog stays in front of owner
// (null: the program's main window).
int AskPairOperation(int request, HWND owner);

}  // namespace zep::mixview
