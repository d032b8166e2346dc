// The track page: one track's name, switches, play offset and transpose, and buttons that edit
// the rest through the track window's own columns. Run alone in the "Track Property" sheet.
#pragma once

#include <array>
#include <memory>

#include "main/song/Track.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

class CBrevanoDoc;
class CTrkColumn;
class CTrkVoiceColumn;

class CTrkPropPage : public CPropertyPage {
 public:
  enum : UINT {
    kTemplate = 169, kUndoName = 1101, kGeneratorLabel = 3059, kVoiceLabel = 3060,
    kRecord = 1060, kSolo = 1022, kMute = 1023, kName = 1024, kOffset = 1025, kTranspose = 1026,
    kOffsetSpin = 1040, kTransposeSpin = 1041, kNumber = 1139,
    kType = 1056, kChannel = 1057, kParameter = 1114, kSource = 1115, kAudioType = 1116, kPort = 1117,
    kEffect1 = 1119, kEffect1Label = 1124, kSourceLabel = 1128, kAudioTypeLabel = 1129,
  };
  static constexpr int kOffsetLimit = 1000, kTransposeLimit = 36, kTransposeOff = -37;

  CTrkPropPage();
  ~CTrkPropPage() override;

  CBrevanoDoc* m_pDoc = nullptr;
  POSITION m_track = nullptr;
  // The track information pane's voice item, whose remembered names the page shares; null: the
  // page makes a voice column of its own.
  CTrkVoiceColumn* m_voiceItem = nullptr;

  // The transpose edit's text as the record stores it: "Off" in any case keeps the value and
  // switches transposition off; anything else is a number clamped to the transpose range.
  static void ApplyTransposeText(const char* text, TrackData* data);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  enum Slot { kTypeSlot, kChannelSlot, kPortSlot, kParameterSlot, kSourceSlot, kAudioTypeSlot, kEffectSlot };
  static constexpr int kSlots = kEffectSlot + 4;
  static UINT ButtonOf(int slot);
  void Attach(int slot, std::unique_ptr<CTrkColumn> column);
  void Attach(int slot, CTrkColumn* column);  // not owned
  void Refresh(int slot);
  void LayOut();
  void OnColumnClick(int slot);
  void ShowEffects(bool show);
  void AlignRight(int right);

  CSpinButtonCtrl m_offsetSpin, m_transposeSpin;
  std::array<CTrkColumn*, kSlots> m_columns{};
  std::array<std::unique_ptr<CTrkColumn>, kSlots> m_owned;
  int m_record = 0, m_solo = 0, m_mute = 0;
  CString m_name, m_transpose;
  int m_offset = 0;
  TrackData m_data;
  bool m_valid = false;
  bool m_audioLayout = false;
  CString m_sourceText, m_audioTypeText;
};

// Runs the sheet for `track` of `song` modally: the sheet's result. `voiceItem` is the song's
// track information pane's voice item, when there is one.
INT_PTR RunTrackPropertySheet(CWnd* parent, CBrevanoDoc* song, POSITION track, CTrkVoiceColumn* voiceItem = nullptr);
