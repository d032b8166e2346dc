/*
 * Runs the file dialogs for presets and settles the extension of the chosen name. When loading,
 * the dialog has no default extension, so the chosen name goes through WithPresetExtension; when
 * saving, the dialog receives the default extension itself and its name is taken as returned. A
 * cancelled dialog leaves `path` unchanged.
 */
#include "main/host/vst/VstPresetDialog.h"

#include <strings.h>

#include <cstring>

#include "platform/afx/ui/Dialog.h"

namespace {

constexpr DWORD kOfnExtensionDifferent = 0x400;

}  // namespace

namespace zep::vsthost {

CString WithPresetExtension(const CString& path, BOOL isBank, DWORD filterIndex) {
  if (filterIndex != 1) return path;
  const char* ext = isBank ? "fxb" : "fxp";
  const char* text = path;
  const char* slash = std::strrchr(text, '/');
  // The search starts at the last slash, so a dot in a directory name does not count. "lead.FXP"
  // stays as it is, while "lead.bak" becomes "lead.bak.fxp".
  const char* dot = std::strrchr(slash ? slash : text, '.');
  if (dot && strcasecmp(dot + 1, ext) == 0) return path;
  CString out = path;
  out += ".";
  out += ext;
  return out;
}

}  // namespace zep::vsthost

BOOL ChooseVstPresetFile(BOOL isBank, BOOL forLoad, CString& path) {
  if (forLoad) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       isBank ? "Effect Bank (*.fxb)|*.fxb|All files (*.*)|*.*||"
                              : "Effect Program (*.fxp)|*.fxp|All files (*.*)|*.*||");
    if (dialog.DoModal() != IDOK) return FALSE;
    path = zep::vsthost::WithPresetExtension(dialog.GetPathName(), isBank, dialog.m_ofn.nFilterIndex);
    return TRUE;
  }
  CFileDialog dialog(FALSE, isBank ? "fxb" : "fxp", path,
                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | kOfnExtensionDifferent,
                     isBank ? "Effect Bank (*.fxb)|*.fxb||" : "Effect Program (*.fxp)|*.fxp||");
  if (dialog.DoModal() != IDOK) return FALSE;
  path = dialog.GetPathName();
  return TRUE;
}
