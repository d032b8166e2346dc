// The "Detail" dialog of the audio device page: the number of audio buffers and their size as a
// multiple of a base size, with the duration of one buffer and the latency they give.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CBufferDetailDlg : public CDialog {
 public:
  enum { IDD = 200 };
  enum : UINT {
    kBuffers = 1024, kSize = 1025, kBuffersSpin = 1040, kSizeSpin = 1041, kBaseText = 1088, kBufferTime = 1089,
    kLatency = 1080
  };
  explicit CBufferDetailDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // "%.1f msec" for `buffers` buffers of base x size samples; empty when the rate is 0.
  static CString DurationText(int buffers, int base, int size, int rate);

  // Set before the dialog runs; after OK the first two hold the user's choice.
  int m_buffers = 32;
  int m_size = 0;
  int m_rate = 44100;
  int m_base = 0;

 protected:
  afx_msg void OnBuffersChange();
  afx_msg void OnSizeChange();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowDurations(bool bufferTime);
  bool m_ready = false;
};

ZEP_PUBLIC_END(zep_dialogs)
