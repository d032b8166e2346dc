// The channel settings dialog: after a run has given ports and channels to its output (the
// basic part of each voice, the independent layers, the common layer), the user checks and
// changes them, beside the bank and program the song itself plays on that port and channel.
// Every change goes into the work blocks at once; there is nothing to cancel.
#pragma once

#include <memory>

#include "kadel/module/OutDataTree.h"
#include "kadel/shell/KadelPasn.h"
#include "kadel/work/KadelWrk.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"

class CKadelCore;
class CKadelPrefSep;

namespace zep::kadel::ui {

// A channel typed as an unsigned C number (decimal, 0x hexadecimal, leading 0 octal; empty is
// 0), brought into 1..16; false when the text is no such number.
bool ParseChannelText(const CString& text, int* channel);


// The rows of the dialog: nine at a time, scrolled by the dialog's own bar.
class CKadelLayerChDlg : public CDialog {
 public:
  static constexpr int kRows = 9;
  static constexpr UINT kTemplate = 30074;
  static UINT LabelId(int r) { return 30075 + 4 * r; }
  static UINT PortId(int r) { return 30076 + 4 * r; }
  static UINT ChannelId(int r) { return 30077 + 4 * r; }
  static UINT SpinId(int r) { return 30078 + 4 * r; }
  static UINT MsbId(int r) { return 4000 + 3 * r; }
  static UINT LsbId(int r) { return 4001 + 3 * r; }
  static UINT ProgramId(int r) { return 4002 + 3 * r; }

  CKadelLayerChDlg() = default;
  ~CKadelLayerChDlg() override = default;

  void SetClientCh(CKadelArrayCh* client) { m_client = client; }
  void SetSep(CKadelPrefSep* sep);
  // Mode 1 lists every block of the data from number 0; mode 0 leaves out the first.
  void ShowVoice(CKadelPasnData* data, int mode);
  void ShowBlocks(CKadelBlkList* blocks);
  void ShowAll(CKadelBlkList* blocks, CKadelPasnCommon* common);
  CKadelLayerInfo* GetLayerInfo() const { return m_info.get(); }
  int GetMode() const { return m_mode; }
  int GetTopIndex() const { return m_top; }
  int GetScrollMax() const { return m_max; }

  // ---- a row's edits (the entry at top index + row)
  void CommitChannel(int row);
  void SpinChannel(int row, int delta);
  void ChoosePort(int row);
  void ScrollTo(int position);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DoDataExchange(CDataExchange* dx) override;

  CStatic m_label[kRows];
  CComboBox m_port[kRows];
  CEdit m_channel[kRows], m_msb[kRows], m_lsb[kRows], m_program[kRows];
  CSpinButtonCtrl m_spin[kRows];

 protected:
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  void Begin(int mode);
  void Add(DWORD number, CKadelWrkBlk* blk);
  void AddData(CKadelPasnData* data, DWORD from, int firstNumber);
  void HideRows();
  void Refresh();
  void FillRow(int row, int index);
  int RowOf(UINT id, UINT (*of)(int)) const;

  CKadelPrefSep* m_sep = nullptr;
  std::unique_ptr<CKadelLayerInfo> m_info;
  CKadelArrayCh* m_client = nullptr;
  int m_mode = 0, m_max = 0, m_top = 0;
  bool m_busy = false;
};

class CKadelChannelDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 30068;
  static constexpr UINT kFrame = 30069, kPartCaption = 30070, kPortCaption = 30071, kTree = 30072,
                        kChannelCaption = 30073;

  CKadelChannelDlg(CWnd* parent, CKadelCore* core);
  ~CKadelChannelDlg() override;

  void SetClientCh(CKadelArrayCh* client) { m_client = client; }
  // (-5, -5) all, (-2, -2) the basic parts, (-4, -4) the common layer, (track, voice) one voice.
  void SwitchView(int a, int b);
  CKadelLayerChDlg* GetLayerList() const { return m_layers.get(); }
  COutDataTree& Tree() { return m_tree; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void Build();
  CKadelPrefSep* Sep() const;

  CKadelCore* m_core;
  CStatic m_partCaption, m_portCaption, m_channelCaption, m_frame;
  COutDataTree m_tree;
  std::unique_ptr<CKadelLayerChDlg> m_layers;
  CKadelBlkList m_blocks{10};
  CKadelArrayCh* m_client = nullptr;
  bool m_busy = false;
};

}  // namespace zep::kadel::ui
