/*
 * Builds the block page and its sheet on the stack, points the page at one block of the document,
 * and returns the modal result once the sheet closes.
 */
#include "main/shell/BlockPropertySheet.h"

#include "framework/ui/BlockPage.h"

namespace {
// The program's own numbers for the page.
constexpr UINT kCaption = 168, kTemplate = 168, kSequenceBlockText = 3057, kLinkBlockText = 3058, kUndoName = 1007;
}  // namespace

INT_PTR RunBlockPropertySheet(CWnd* parent, CPlugSysDoc* doc, POSITION track, POSITION block) {
  CBlkPropPage page(kTemplate, kSequenceBlockText, kLinkBlockText, kUndoName);
  page.m_pDoc = doc;
  page.m_track = track;
  page.m_block = block;
  CPropertySheet sheet(kCaption, parent);
  sheet.AddPage(&page);
  return sheet.DoModal();
}
