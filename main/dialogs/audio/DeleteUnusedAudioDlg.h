// "Delete Unused Audio Files": the audio files the program wrote in this run, the unused ones
// checked; OK deletes the checked ones through the program.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CTreeCtrl;

struct CreatedAudioFile {
  std::string path;
  bool unused = false;  // checked when the dialog opens
};

class IUnusedAudioFiles {
 public:
  // Every file written in this run, in the set's order.
  virtual std::vector<CreatedAudioFile> ListFiles() = 0;
  // Each leaves the set and is deleted with its waveform peak cache.
  virtual void DeleteFiles(const std::vector<std::string>& paths) = 0;
  virtual bool GetOpenAtClose() = 0;
  virtual void SetOpenAtClose(bool on) = 0;
  virtual ~IUnusedAudioFiles() = default;
};

class CDeleteUnusedAudioDlg : public CDialog {
 public:
  enum { IDD = 13013 };
  enum : UINT { kFiles = 1005, kSelectAll = 1056, kClearAll = 1057, kOpenAtClose = 1060 };
  enum : UINT { IDB_UNCHECKED = 13014, IDB_CHECKED = 13013 };
  explicit CDeleteUnusedAudioDlg(IUnusedAudioFiles* files, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Flips an item between kept and deleted.
  void Toggle(void* item);

 protected:
  afx_msg void OnSelectAll();
  afx_msg void OnClearAll();
  afx_msg void OnTreeClick(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  CTreeCtrl* Tree() const;
  void SetAll(int image);
  IUnusedAudioFiles* m_files;
  CImageList m_images;
};

INT_PTR RunDeleteUnusedAudioDlg(IUnusedAudioFiles* files, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
