// "Tone Generator Setting": the channels of the song's ports on the left, the data-entry
// database's tone generators on the right, joined by lines. The dialog works on copies of the
// document's ports; OK gives them to the document and its tone map.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "framework/ui/ToneLines.h"
#include "plugins/list/ToneMap.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Messages.h"

class CListDoc;

class CToneMapDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 7020, kPortChannels = 7033, kToneGenerators = 7053;
  explicit CToneMapDlg(CListDoc* doc, CWnd* parent = nullptr) : CDialog(kTemplate, parent), m_doc(doc) {}

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // The lines of the selected port channels to the chosen tone generator.
  std::vector<ToneLine> Lines();

 protected:
  afx_msg void OnPortChannelSelection();
  afx_msg void OnToneGeneratorSelection();
  afx_msg void OnPaint();
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  // The working record of a port channel item; null when its port is gone.
  list::ToneId* Record(int item);
  void RedrawLines();

  CListDoc* m_doc;
  // Copies of the document's ports by their key in its port map, which is unique: the host's
  // identifiers of two ports may share their low bits.
  std::map<WORD, std::unique_ptr<list::CListPort>> m_working;
  CToneListBox m_ports, m_generators;
};
