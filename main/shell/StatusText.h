// Texts and progress of long operations in the status bar of the active song's main frame,
// blanked again when the object goes.
#pragma once

#include <memory>
#include <vector>

#include "interfaces/TrackWindowHost.h"
#include "main/files/FileManager.h"
#include "platform/afx/ui/Frame.h"

class CStatusText {
 public:
  CStatusText();
  virtual ~CStatusText();
  CStatusText(const CStatusText&) = delete;
  CStatusText& operator=(const CStatusText&) = delete;
  void SetText(int pane, LPCTSTR text);
  void SetTextId(int pane, UINT stringId);
  CStatusBar* GetStatusBar() const { return m_statusBar; }

 protected:
  CStatusBar* m_statusBar = nullptr;
  std::vector<int> m_panes;
};

class CStatusProgress : public CStatusText, public IStatusProgress {
 public:
  void SetText(int pane, LPCTSTR text) override { CStatusText::SetText(pane, text); }
  void SetRange(int low, int high) override;
  void SetPos(int pane, int position) override;
  int Low() const { return m_low; }
  int High() const { return m_high; }
  // The painted width of the done part for an inner pane width.
  int DoneWidth(int position, int width) const;

 private:
  int m_low = 0, m_high = 0;
};

// The file manager's long copies shown in the active song's main frame: the text in the first
// pane, the bar in the second, both blanked at the end. The application installs one for its
// lifetime.
class CStatusFileProgress : public IFileProgress {
 public:
  CStatusFileProgress();
  ~CStatusFileProgress();
  CStatusFileProgress(const CStatusFileProgress&) = delete;
  CStatusFileProgress& operator=(const CStatusFileProgress&) = delete;
  void Begin(UINT textId, ULONGLONG range) override;
  void Step(ULONGLONG done) override;
  void End() override;
  // The bar of the copy going on; null outside Begin .. End.
  const CStatusProgress* Current() const { return m_bar.get(); }

 private:
  std::unique_ptr<CStatusProgress> m_bar;
  int m_shift = 0;  // a range past the bar's int scale is shown shifted down by this
};
