// The bar across the top of a VST effect's editor: the on/off button at the left, the program
// list in the middle and the list button to its right, which opens the program and bank file
// commands. The list is filled from the client's programs; a chosen program becomes the
// plug-in's, a name typed into the field and Enter renames the current one; the on/off button
// switches the insert as the user's change.
#pragma once

#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/vst/VstClient.h"

namespace zep::mixvst {

// Commands of the editor's menu.
inline constexpr UINT kCmdLoadBank = 25000, kCmdSaveBank = 25001, kCmdLoadProgram = 25002, kCmdSaveProgram = 25003;
// Commands 25000..25003 of an editor: the file chosen, then the client loads or saves it.
void RunFileCommand(CVstClient* client, UINT command);

class CVstEditorBar : public CWnd {
 public:
  static constexpr int kHeight = 32;
  static constexpr UINT kBarId = 10242, kOnId = 10243, kProgramsId = 10290, kListId = 10244;
  explicit CVstEditorBar(CVstClient* client) : m_client(client) {}
  ~CVstEditorBar() override { m_menu.DestroyMenu(); }
  BOOL Open(CWnd* frame, int width);
  // The programs again, the current one selected; the on/off button from the insert.
  void Fill();
  // The selector's width for a bar this wide (narrow, stretching, wide), and the list button's
  // left edge.
  static int SelectorWidth(int width);
  static int ListButtonLeft(int width);
  CComboBox& Programs() { return m_programs; }
  CButton& OnOff() { return m_on; }
  CButton& ListButton() { return m_list; }
  // Enter in the program field names the current program after the text typed.
  BOOL PreTranslateMessage(MSG* msg) override;
  void Rename();
  // The bar lives inside its frame object.
  void PostNcDestroy() override {}

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnProgramChosen();
  afx_msg void OnOnOff();
  afx_msg void OnList();
  DECLARE_MESSAGE_MAP()

 private:
  void Place(int width);
  CVstClient* m_client;
  CButton m_on, m_list;
  CComboBox m_programs;
  CMenu m_menu;
};

}  // namespace zep::mixvst
