// The controller enumerator the manager hands out and the range object on its RPN and NRPN
// records.
#pragma once

#include <list>

#include "interfaces/Database.h"
#include "platform/com/Object.h"

namespace entrybank {

class CParameterRange final : public zep::com::Implements<IParameterRangeInfo> {
 public:
  CParameterRange(short minimum, short maximum, short defaultValue, BYTE useDataLsb)
      : m_min(minimum), m_max(maximum), m_default(defaultValue), m_useDataLsb(useDataLsb) {}
  STDMETHODIMP GetRange(short* minimum, short* maximum, short* defaultValue) override;
  STDMETHODIMP GetUseDataLsb(BYTE* flag) override;

 private:
  short m_min, m_max, m_default;
  BYTE m_useDataLsb;
};

// Owns its records' names and attached objects; the copies it hands out share the names.
class CRecordEnum final : public zep::com::Implements<IDatabaseRecordEnum> {
 public:
  ~CRecordEnum() override;
  // Takes the record's name and attachment.
  void Append(const DatabaseRequest& record) { m_records.push_back(record); }
  size_t Count() const { return m_records.size(); }

  STDMETHODIMP GetHeadPosition(POSITION* out) override;
  STDMETHODIMP GetNext(POSITION* pos, DatabaseRequest* out) override;
  STDMETHODIMP GetPrev(POSITION* pos, DatabaseRequest* out) override;
  STDMETHODIMP GetAt(POSITION pos, DatabaseRequest* out) override;

 private:
  using Records = std::list<DatabaseRequest>;
  // Positions are the addresses of list nodes' records, found again by a walk.
  Records::iterator Find(POSITION pos);
  HRESULT CopyOut(Records::iterator it, DatabaseRequest* out);
  Records m_records;
};

}  // namespace entrybank
