// A VST effect's editor windows as its client opens them: the plug-in's own editor inside a view
// of the mixer's (`CVstFrame`, `CVstView`), or the mixer's parameter rows for a plug-in without
// one (`CVstClientFrame`); both with the bar whose menu button loads and saves programs and banks
// as .fxp and .fxb files chosen by the user. The client knows the window while it is open and refreshes
// it after a program or a file loads.
#pragma once

#include <string>

#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Doc.h"
#include "plugins/waveblend/effects/VstBasicEditor.h"
#include "plugins/waveblend/vst/VstClient.h"
#include "plugins/waveblend/vst/VstEditorBar.h"
#include "plugins/waveblend/vst/VstKeys.h"

namespace zep::mixvst {


// The user's choice of a program (.fxp) or bank (.fxb) file. Loading with the first filter
// active adds the expected extension to a name without it (or with another, any case);
// saving proposes the name in `path`. Cancel leaves `path` as it was.
BOOL ChooseLoadFile(BOOL bank, CString* path);
BOOL ChooseSaveFile(BOOL bank, CString* path);

class CVstClientFrame : public zep::mixfx::CVstBasicFrame {
 public:
  CVstClientFrame(CVstClient* client, const std::string& title);
  // FALSE when the window cannot be made; Discard() then ends the object.
  BOOL Open();
  void Discard();
  CVstClient* Client() const { return m_client; }
  CVstEditorBar& Bar() { return m_bar; }

 protected:
  afx_msg void OnFileCommand(UINT id) { RunFileCommand(m_client, id); }
  afx_msg LRESULT OnProgramsChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnPresetLoaded(WPARAM, LPARAM);
  afx_msg LRESULT OnStateChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CVstClient* m_client;
  CVstEditorBar m_bar;
};

// The window the plug-in's own editor opens in: sized to the editor, idled every 100 ms while
// open, and the keys typed into it offered to the plug-in first.
class CVstView : public CView {
 public:
  explicit CVstView(CVstClient* client) : m_client(client) {}
  // Opens the plug-in's editor in the view's native window; FALSE where there is none (the
  // offscreen platform), the plug-in untouched.
  BOOL OpenEditor();
  // The view to (width x height); the frame follows.
  void FitTo(int width, int height);
  BOOL IsOpen() const { return m_open; }
  void OnDraw(CDC*) override {}
  // The view lives inside its frame object, not on its own.
  void PostNcDestroy() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CVstKeyForwarder& Keys() { return m_keys; }

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CVstClient* m_client;
  CVstKeyForwarder m_keys;
  UINT_PTR m_timer = 0;
  BOOL m_open = FALSE;
};

class CVstFrame : public CFrameWnd {
 public:
  static constexpr int kBarHeight = 32;
  CVstFrame(CVstClient* client, const std::string& title)
      : m_client(client), m_view(client), m_bar(client), m_title(title) {}
  // The window with the plug-in's editor open in it; FALSE when it cannot be, and then
  // Discard() ends the object (its window, when one was made, destroys it).
  BOOL Open();
  void Discard();
  CVstView& View() { return m_view; }
  CVstClient* Client() const { return m_client; }
  CVstEditorBar& Bar() { return m_bar; }

 protected:
  afx_msg void OnFileCommand(UINT id) { RunFileCommand(m_client, id); }
  afx_msg LRESULT OnSizeWindow(WPARAM width, LPARAM height);
  afx_msg LRESULT OnProgramsChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnPresetLoaded(WPARAM, LPARAM);
  afx_msg LRESULT OnStateChanged(WPARAM, LPARAM);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()

 private:
  CVstClient* m_client;
  CVstView m_view;
  CVstEditorBar m_bar;
  std::string m_title;
};

}  // namespace zep::mixvst
