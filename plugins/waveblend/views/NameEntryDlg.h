// The "Parameter Setup List" dialog: the user names a new entry of a stored list and may delete
// existing names in the same step. The caller carries out what it returns, in order.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ui/Dialog.h"

namespace zep::mixview {

inline constexpr UINT kStrNameRefused = 32837, kStrNameSeparator = 32838, kStrNameExists = 32842;

class CNameEntryDlg : public CDialog {
 public:
  static constexpr UINT IDD = 10194, kList = 10019, kName = 10020, kDelete = 10017;
  explicit CNameEntryDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  void Setup(std::vector<std::string> existing, int maximum, std::string forbidden, std::string proposal);
  // What OK gave, in order: deletions of existing names, then at most one new name.
  struct Result {
    bool remove;
    std::string name;
  };
  const std::vector<Result>& GetResults() const { return m_results; }
  // 0 when `name` may be added beside the names still listed, else the message's string id.
  static UINT Check(const std::string& name, const std::vector<std::string>& listed, const std::string& forbidden);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<std::string> m_listed;
  std::string m_forbidden;
  std::string m_proposal;
  int m_maximum = 32;
  std::vector<Result> m_results;
};

}  // namespace zep::mixview
