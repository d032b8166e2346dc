#include "plugscan/PlugScanDoc.h"

#include <cstdio>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/MessageBoxIds.h"

namespace {

constexpr UINT IDS_PLUGIN_FAILED = 2;

std::string ModuleFolder() {
  const std::string path = zep::com::Module::Path();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void ReportFailedPlugin(const std::string& name) {
  static const char anchor = 0;
  char format[256] = {};
  if (LoadString(AfxModuleOfAddress(&anchor), IDS_PLUGIN_FAILED, format, sizeof format) <= 0)
    std::snprintf(format, sizeof format, "An unknown error has occurred. (%%1)");
  std::string text = format;
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, name);
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

CPlugScanDoc::CPlugScanDoc()
    : m_vst(std::make_unique<CVstScanner>(ModuleFolder(), ModuleFolder() + "zepvstprobe")),
      m_dmo(std::make_unique<CDmoScanner>()) {
  m_vst->SetFailureHandler(ReportFailedPlugin);
}

STDMETHODIMP CPlugScanDoc::AddVstFolder(LPCWSTR folder, LONG depth) {
  if (m_scanned) return E_FAIL;
  if (folder) m_vst->AddFolder(folder, depth);
  return S_OK;
}

STDMETHODIMP CPlugScanDoc::Scan() {
  if (m_scanned) return E_FAIL;
  m_dmo->Enumerate();
  m_vst->Scan();
  m_scanned = TRUE;
  return S_OK;
}

STDMETHODIMP CPlugScanDoc::GetCount(LONG kind, LONG* count) {
  if (!count) return E_POINTER;
  switch (kind) {
    case PLUGSCAN_DMO: return m_dmo->GetCount(FALSE, count);
    case PLUGSCAN_VST_EFFECT: return m_vst->GetCount(0, count);
    case PLUGSCAN_VST_INSTRUMENT: return m_vst->GetCount(1, count);
    default: *count = 0; return S_OK;
  }
}

STDMETHODIMP CPlugScanDoc::GetPlugInfo(LONG kind, LONG index, tagAUDIOPLUGINFO* info, DWORD fields) {
  if (!info) return E_POINTER;
  switch (kind) {
    case PLUGSCAN_DMO: return m_dmo->GetInfo(FALSE, index, info, fields);
    case PLUGSCAN_VST_EFFECT: return m_vst->GetInfo(0, index, info, fields);
    case PLUGSCAN_VST_INSTRUMENT: return m_vst->GetInfo(1, index, info, fields);
    default: return E_FAIL;
  }
}

STDMETHODIMP CPlugScanDoc::GetVstFolder(LONG index, LPWSTR* folder) {
  if (!folder) return E_POINTER;
  return m_vst->GetFolder(index, folder);
}
