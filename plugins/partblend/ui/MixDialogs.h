// The mixer window's dialogs: "Insert Parameter" (location and track) and "MIDI Mixer Setting".
#pragma once

#include "framework/ui/EntryPageHost.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/Menu.h"
#include <vector>
#include "plugins/partblend/doc/IPartBlendDoc.h"

class CInsertParamDlg : public CDialog {
 public:
  explicit CInsertParamDlg(IPartBlendDoc* document, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  // Tick time of the location and the chosen track number, read on OK.
  int m_time = 0;
  int m_track = 0;

 protected:
  afx_msg void OnTrackChange();
  afx_msg void OnFieldChange(UINT id);
  afx_msg void OnSpin(UINT id, NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowTime();
  IPartBlendDoc* m_document;
  CComboBox m_tracks;
  BOOL m_filling = FALSE;
};

class CMixSettingDlg : public CDialog {
 public:
  explicit CMixSettingDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  MIXSETTINGS m_settings{};

 protected:
  afx_msg void OnInsertOffset();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableOffsetTypes();
};

struct IDatabaseManager;

// A tone generator the data-entry database lists: its name and 16-byte key.
struct MixDevice {
  CString name;
  BYTE key[16];
};
// The document's data-entry database (a reference the caller releases), null without one.
IDatabaseManager* OpenMixDatabase(IPartBlendDoc* document);
// The database's tone generators in its order; FALSE when it refuses the query.
BOOL LoadMixDevices(IDatabaseManager* database, std::vector<MixDevice>* devices);
// Device menus number their items from 1 and start a new column every 30 items.
inline constexpr int kMixMenuColumn = 30;
inline bool MixMenuStartsColumn(int number) { return number > 1 && (number - 1) % kMixMenuColumn == 0; }
// The devices' names as items 1, 2, ...; item `current` (0: none) the default.
void BuildMixDeviceMenu(CMenu& menu, const std::vector<MixDevice>& devices, int current);

// "Assignable Parameter Setup": the current set's name, device and five entries edited; OK
// refuses the built-in set's name and names the sets file could not hold, and asks before it
// replaces a set of the same name.
class CParamSetupDlg : public CDialog {
 public:
  explicit CParamSetupDlg(IPartBlendDoc* document, CWnd* parent = nullptr);
  ~CParamSetupDlg() override;
  CParamSetupDlg(const CParamSetupDlg&) = delete;
  CParamSetupDlg& operator=(const CParamSetupDlg&) = delete;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  // The set as the dialog ended: name, device, per entry type text, kind, number, name.
  CString m_name, m_device;
  CString m_types[5], m_names[5];
  BYTE m_kinds[5] = {}, m_numbers[5] = {}, m_seconds[5] = {};
  BOOL m_replace = FALSE;
  // The tone generators the device button offers.
  std::vector<MixDevice> m_devices;

  // The device menu: the devices numbered from 1, the one named as the set's device the default.
  void BuildDeviceMenu(CMenu& menu) const;

 protected:
  afx_msg void OnDevice();
  afx_msg void OnList(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  // The fields read back, FALSE (a message shown) when a number is not 0-127.
  BOOL ReadFields();
  void ShowEntries();
  int m_numberFields[5] = {};
  IPartBlendDoc* m_document;
  IDatabaseManager* m_database = nullptr;
};

// "Control Change": the control changes the database defines for one device, by name; OK gives
// the chosen one's number and name.
class CMixControlChangeDlg : public CDialog {
 public:
  CMixControlChangeDlg(IPartBlendDoc* document, int number, const BYTE device[16], CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // In: the number to select; out (OK with a choice): the chosen number and its name.
  int m_number;
  CString m_name;

 private:
  IPartBlendDoc* m_document;
  BYTE m_device[16] = {};
  CListBox m_list;
};

// "Delete Assignable Parameter Setup": the set names, of which the selected go (never the first).
class CParamDeleteDlg : public CDialog {
 public:
  explicit CParamDeleteDlg(IPartBlendDoc* document, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  std::vector<CString> m_kept;

 protected:
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  IPartBlendDoc* m_document;
  CListBox m_list;
};

// "Packed Voice": one channel's voice as bank select MSB and LSB (0-127) and program number
// (1-128), heard with Audition. With a data-entry database that lists tone generators, a device
// menu and the voice's name for the chosen device.
class CPackedVoiceDlg : public CDialog {
 public:
  static constexpr UINT_PTR kAuditionTimer = 100;
  static constexpr UINT kAuditionTime = 500;
  static constexpr int kMenuColumn = kMixMenuColumn;
  static constexpr const char* kNoDevice = "-----";

  CPackedVoiceDlg(IPartBlendDoc* document, int channel, CWnd* parent = nullptr);
  ~CPackedVoiceDlg() override;
  CPackedVoiceDlg(const CPackedVoiceDlg&) = delete;
  CPackedVoiceDlg& operator=(const CPackedVoiceDlg&) = delete;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // In and out: the voice, the program shown one higher than sent; the device menu's entry
  // (1-based, 0 none).
  int m_msb = 0, m_lsb = 0, m_program = 1, m_device = 0;
  using Device = MixDevice;
  std::vector<Device> m_devices;
  BOOL m_auditioning = FALSE;

  // Whether the device menu's item `number` (from 1) starts a new column.
  static bool StartsColumn(int number) { return MixMenuStartsColumn(number); }
  // The device menu: the devices' names numbered from 1, columns of kMenuColumn.
  void BuildDeviceMenu(CMenu& menu) const;
  void UpdateVoiceName();

 protected:
  BOOL LoadDevices();
  afx_msg void OnList();
  void PlayAudition(BOOL on);
  void ReadEdits();
  afx_msg void OnAudition();
  afx_msg void OnDevice();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnEditChange(UINT id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  IPartBlendDoc* m_document;
  int m_channel;
  BOOL m_initialising = TRUE;
  IDatabaseManager* m_database = nullptr;
};

// "Voice List": the data-entry database's own voice page for one device, in the dialog above
// its buttons. A voice chosen on the page is sent to the channel at once and, with "Click
// Monitor" checked, heard with a short note; F1 to F8 play a major scale from the base note
// (F11 and F12 an octave down and up, F9 back to 60). Cancel sends the first voice again.
class CMixVoiceListDlg : public CDialog {
 public:
  static constexpr UINT_PTR kClickTimer = 2;
  static constexpr UINT kClickPeriod = 200;
  static constexpr BYTE kNoNote = 255;
  static constexpr int kPageMargin = 40;  // below the page: the buttons
  struct Voice {
    int msb = 0, lsb = 0, program = 0;  // program 0-127
    bool operator==(const Voice&) const = default;
  };

  CMixVoiceListDlg(IDatabaseManager* database, IPartBlendDoc* document, const BYTE device[16], int channel,
                   const Voice& voice, CWnd* parent = nullptr);
  ~CMixVoiceListDlg() override;
  CMixVoiceListDlg(const CMixVoiceListDlg&) = delete;
  CMixVoiceListDlg& operator=(const CMixVoiceListDlg&) = delete;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;

  // In: the channel's voice; out (OK): the chosen one and its name.
  Voice m_voice;
  CString m_voiceName;
  // The voice last chosen on the page.
  Voice m_selection;
  CString m_selectionName;
  BOOL m_selectionSeen = FALSE;
  // The notes F1 to F8 sound (kNoNote: none), the scale's base note.
  BYTE m_keyNotes[8];
  int m_base = 60;
  // The click: its timer (0 none), note and step (0 idle, 1-4 sounding).
  UINT_PTR m_clickTimer = 0;
  BYTE m_clickNote = 60;
  int m_clickStep = 0;

  BOOL HasPage() const { return m_page.IsOpen(); }
  // A key going down or up on the dialog (virtual-key code).
  void KeyNote(UINT key, BOOL down);
  // The page's choice read back, sent and clicked.
  void ReadSelection();
  void PlayClick(BYTE note);

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnClickMonitor();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Send(DWORD kind, int d1, int d2);
  void SendVoice(const Voice& v);
  void EndClick();
  void ReleaseKeys();
  IDatabaseManager* m_database;
  IPartBlendDoc* m_document;
  BYTE m_device[16] = {};
  int m_channel;
  CEntryPageHost m_page;
};
