#include "plugins/drum/DrumColorDlg.h"

#include "plugins/drum/DrumIds.h"

using namespace zep::drum;

CInstrumentColorDlg::CInstrumentColorDlg(CWnd* parent)
    : CColorListDlg(IDD_INSTRUMENT_COLOR, IDC_INSTRUMENT_LIST, IDC_INSTRUMENT_PICK, parent) {}

BOOL CInstrumentColorDlg::OnInitDialog() {
  // Every note has an entry: those beyond the rows have no name.
  m_names.resize(128);
  m_colours.resize(128, RGB(255, 255, 255));
  return CColorListDlg::OnInitDialog();
}
