// The bar across the top of a VST effect's editor (the mixer's effect bar, views/EffectBar.h):
// the on/off button switches the insert as the user's change, the program field lists the
// client's programs (a chosen one becomes the plug-in's, a name typed in renames the current
// one) and the list button opens the program and bank file commands.
#pragma once

#include "platform/afx/ui/Menu.h"
#include "plugins/waveblend/views/EffectBar.h"
#include "plugins/waveblend/vst/VstClient.h"

namespace zep::mixvst {

// Commands of the editor's menu.
inline constexpr UINT kCmdLoadBank = 25000, kCmdSaveBank = 25001, kCmdLoadProgram = 25002, kCmdSaveProgram = 25003;
// Commands 25000..25003 of an editor: the file chosen, then the client loads or saves it.
void RunFileCommand(CVstClient* client, UINT command);

class CVstEditorBar : public mixview::CEffectBar {
 public:
  static constexpr int kHeight = mixview::CEffectBar::kHeight;
  explicit CVstEditorBar(CVstClient* client) : m_client(client) {}
  ~CVstEditorBar() override { m_menu.DestroyMenu(); }
  BOOL Open(CWnd* frame, int width);
  // The programs again, the current one selected; the on/off button from the insert.
  void Fill();
  // After a program or bank loaded: the current program's name read again, then Fill().
  void Reload();
  // The on/off button from the insert.
  void ShowState();
  // The selector's width for a bar this wide (narrow, stretching, wide), and the list button's
  // left edge.
  static int SelectorWidth(int width) { return mixview::CEffectBarPanel::SelectorWidth(width - 2); }
  static int ListButtonLeft(int width) { return mixview::CEffectBarPanel::FieldEnd(width - 2) + 78; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CVstClient* m_client;
  CMenu m_menu;
};

}  // namespace zep::mixvst
