// The plug-in window's conversion of the selected phrase, driven in its place: the selected
// blocks are read into work data through the processing facade, the rule text of range 0 is
// loaded and run, the chosen expressions are read back from their texts, and the engine facade
// converts a copy and writes it into the song as one undo step. Any song host serves: the fake
// song or the program's plug-in host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kadel/shell/KadelCoreMN.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelProc.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "kadel/tests/fake/TestView.h"
#include "kadel/work/KadelWrk.h"

namespace zep::kadel::test {

class PhraseRun {
 public:
  // The view gets the processing facade; settings and view outlive the driver.
  PhraseRun(IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client, IMPClientServices* services,
            CKadelProc5Settings* settings, TestView* view);
  ~PhraseRun();
  PhraseRun(const PhraseRun&) = delete;
  PhraseRun& operator=(const PhraseRun&) = delete;

  // What the window's run command does, from taking the song to the write-back: 0 when the
  // write-back succeeded. A repeat starts again from the unprocessed copy of the first run.
  int Run(const std::string& rules, DWORD seed = 1);
  // The expression texts the last run chose.
  std::vector<std::string> Texts() const;

 private:
  bool BuildWorkData();
  int WriteBack();

  IMPEventList* m_list;
  IMPClientServices* m_services;
  TestView* m_view;
  std::unique_ptr<CKadelProc> m_proc;
  std::unique_ptr<CKadelCoreMN> m_core;
  CKadelWrk m_saved;
  CKadelPosList m_positions;
  CStringList m_texts;
};

}  // namespace zep::kadel::test
