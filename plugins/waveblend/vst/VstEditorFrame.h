// A VST effect's editor window as its client opens it: the mixer's parameter rows, with the
// menu that loads and saves programs and banks as .fxp and .fxb files chosen by the user. The
// client knows the window while it is open and refreshes it after a program or a file loads.
#pragma once

#include <string>

#include "platform/afx/ui/Menu.h"
#include "plugins/waveblend/effects/VstBasicEditor.h"
#include "plugins/waveblend/vst/VstClient.h"

namespace zep::mixvst {

// Commands of the editor's menu.
inline constexpr UINT kCmdLoadBank = 25000, kCmdSaveBank = 25001, kCmdLoadProgram = 25002, kCmdSaveProgram = 25003;

// The user's choice of a program (.fxp) or bank (.fxb) file. Loading with the first filter
// active adds the expected extension to a name without it (or with another, any case);
// saving proposes the name in `path`. Cancel leaves `path` as it was.
BOOL ChooseLoadFile(BOOL bank, CString* path);
BOOL ChooseSaveFile(BOOL bank, CString* path);

class CVstClientFrame : public zep::mixfx::CVstBasicFrame {
 public:
  CVstClientFrame(CVstClient* client, const std::string& title);
  BOOL Open();
  CVstClient* Client() const { return m_client; }

 protected:
  afx_msg void OnLoadBank() { LoadFrom(TRUE); }
  afx_msg void OnSaveBank() { SaveTo(TRUE); }
  afx_msg void OnLoadProgram() { LoadFrom(FALSE); }
  afx_msg void OnSaveProgram() { SaveTo(FALSE); }
  afx_msg LRESULT OnProgramsChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadFrom(BOOL bank);
  void SaveTo(BOOL bank);
  CVstClient* m_client;
  CMenu m_menu;
};

}  // namespace zep::mixvst
