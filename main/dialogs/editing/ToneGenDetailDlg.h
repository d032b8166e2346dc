// The detail set-up of one tone generator, kept by the active song's data-entry database: its
// set-up file (one of the files with the tone generator's extension in one folder) and how many
// of it may sound at once. The track window uses the same class unshown to list and pick files.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/ui/ExtentListBox.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"
#include "platform/win32/Types.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;
struct IDatabaseData;

class CToneGenDetailDlg : public CDialog {
 public:
  enum { IDD = 197 };
  enum : UINT { kFiles = 1003, kBrowse = 1056, kMaximum = 1024, kMaximumSpin = 1040 };

  CToneGenDetailDlg(ISettingsApp* app, CWnd* parent = nullptr);

  // The active song's database answering IDatabaseData (the caller releases it); FALSE without.
  BOOL GetDetailData(IDatabaseData** out);
  // Reads the set-up file and the maximum of the identity; members stay as they are for a
  // record the database does not give.
  void LoadSetup();
  void FillList();
  // LoadSetup, then the names of the folder's files with the extension, as the file system
  // lists them; none without an extension or a folder.
  void ListFiles(std::vector<std::string>* out);
  // The file of that name in the folder becomes the set-up file (stored when the database can).
  void SetFile(const std::string& name);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  std::array<DWORD, 4> m_toneGenerator{};
  std::string m_folder;     // with its final separator, as the path had it
  std::string m_fileName;   // name and extension; after SetFile the whole path
  std::string m_extension;  // without a dot
  BYTE m_maximum = 1;
  BYTE m_maximumAtOpen = 1;

 protected:
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  // The folder with a separator, then "*." and the extension; empty when nothing can be listed.
  std::string Pattern() const;
  std::string InFolder(const std::string& name) const;
  ISettingsApp* m_app;
  CExtentListBox m_files;
};

ZEP_PUBLIC_END(zep_dialogs)
