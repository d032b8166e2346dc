// The scanner object: IPlugScan over the DMO and VST scanners; folders are added until the one
// scan, after which the lists are only read.
#pragma once

#include <memory>
#include <string>

#include "interfaces/PlugScan.h"
#include "platform/com/Module.h"
#include "plugscan/DmoScanner.h"
#include "plugscan/VstScanner.h"

inline constexpr char kPlugScanName[] = "Brevano Audio Plugin Enumerate";

class CPlugScanDoc : public zep::com::Object<IPlugScan> {
 public:
  CPlugScanDoc();
  HRESULT FinalConstruct() { return AggregateFreeThreadedMarshaler(); }

  STDMETHODIMP AddVstFolder(LPCWSTR folder, LONG depth) override;
  STDMETHODIMP Scan() override;
  STDMETHODIMP GetCount(LONG kind, LONG* count) override;
  STDMETHODIMP GetPlugInfo(LONG kind, LONG index, tagAUDIOPLUGINFO* info, DWORD fields) override;
  STDMETHODIMP GetVstFolder(LONG index, LPWSTR* folder) override;

 private:
  std::unique_ptr<CVstScanner> m_vst;
  std::unique_ptr<CDmoScanner> m_dmo;
  BOOL m_scanned = FALSE;
};
