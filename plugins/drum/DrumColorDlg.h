// The Instrument Color dialog: the rows' names with their colour swatches; "Color..." gives
// the selected rows a colour chosen in the colour dialog.
#pragma once

#include "framework/ui/ColorListDlg.h"

class CInstrumentColorDlg : public CColorListDlg {
 public:
  explicit CInstrumentColorDlg(CWnd* parent);
  BOOL OnInitDialog() override;
};
