// A processing-panel double: converts times through the song's time services and records the
// progress positions it is given and the channel dialogs it is asked to show.
#pragma once

#include <vector>

#include "kadel/shell/KadelProcView.h"

namespace zep::kadel::test {

class TestView : public CKadelProcView {
 public:
  explicit TestView(IMPTimeInfo* time = nullptr) : m_time(time) {}
  int ConvertTime(int64_t t, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to,
                  DWORD toExt) override {
    if (!m_time) return 0;
    return SUCCEEDED(m_time->ConvertTime(t, from, fromExt, out, to, toExt)) ? 1 : 0;
  }
  int GetSelChangeFlag() override { return selChanged; }
  int GetDataChangeFlag() override { return dataChanged; }
  CKadelProc* GetProc() override { return proc; }
  void SetPos(int pos) override { positions.push_back(pos); }
  void ShowChannelDialog(CKadelCore* core, CKadelArrayCh* clientCh) override {
    channelDialogs.push_back({core, clientCh});
  }

  IMPTimeInfo* m_time;
  int selChanged = 1;
  int dataChanged = 1;
  CKadelProc* proc = nullptr;
  std::vector<int> positions;
  struct ChannelDialog {
    CKadelCore* core;
    CKadelArrayCh* clientCh;
  };
  std::vector<ChannelDialog> channelDialogs;
};

}  // namespace zep::kadel::test
