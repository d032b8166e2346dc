/*
 * Holds the preferences in memory: an owner with three parts, each of which keeps a back pointer
 * to it. Building the owner builds the parts, and Initialize puts them back to their defaults. In
 * the port tables a string stores an index, the index selects an identifier, and a rebuilt list of
 * port records groups the names into devices. Names and identifiers have to be set before
 * UpdatePortInfo, because those records are derived from both and do not follow later changes.
 */
#include "kadel/shell/KadelPref.h"

#include <cstring>
#include <vector>

#include "kadel/shell/KadelUtil.h"

IMPLEMENT_DYNAMIC(CKadelPrefSetting, CObject)
IMPLEMENT_DYNAMIC(CKadelPrefFngr, CObject)
IMPLEMENT_DYNAMIC(CKadelPrefSep, CObject)
IMPLEMENT_DYNAMIC(CKadelPref, CObject)

namespace {
// Returns 1 with an owner and 0 without one, in which case *out keeps its old value. A null out
// only asks whether there is an owner.
int GetOwner(CKadelPref* owner, CKadelPref** out) {
  if (!owner) return 0;
  if (out) *out = owner;
  return 1;
}
}  // namespace

void CKadelPrefSetting::Initialize() {
  SetWrkReNum(1);
  SetWrkMerge(1);
  SetWrkMstr(0);
  SetWrkTempo(1);
  SetWrkMstrConv(1);
  SetWrkVceOutput(1);
  SetInitSep(1);
  SetBlkEvntPriority(0);
  SetExiFile(0);
  SetTAD(0);
  SetVeloMusi(0);
  SetVeloLimit(0);
  SetVelo(10);
  SetDefBlkName("Stringhand");
  SetWrkPath("");
  SetExiPath("");
  SetExiFileName("");
  SetRulPath("");
  // Emptied directly, since SetLibPath would also change the folder held by CKadelUtil.
  m_LibPath.Empty();
}

int CKadelPrefSetting::GetPref(CKadelPref** out) const { return GetOwner(m_owner, out); }

void CKadelPrefSetting::SetLibPath(CString path) {
  m_LibPath = path;
  CKadelUtil::SetLibPath(&path);
}

void CKadelPrefFngr::Initialize() {
  SetMode(1);
  SetHiPos(10);
  SetCord(1);
  SetPhsLen(230);
  SetPile(10);
  SetChok(1);
  // Reads m_Mode, so SetMode has to come first; mode 1 loads the six-string row starting 64, 59.
  InitOpenKey();
}

void CKadelPrefFngr::InitOpenKey(int type) {
  static const BYTE kKeys[4][6] = {
      {57, 50, 43, 36, 0, 0}, {64, 59, 55, 50, 45, 40}, {55, 50, 45, 40, 0, 0}, {43, 38, 33, 28, 0, 0}};
  if (type < 0 || type > 3) return;
  const int strings = type == 1 ? 6 : 4;
  // Entries past the tuning's own strings keep their values; type 0 writes m_key[0] to m_key[3]
  // only.
  for (int s = 0; s < strings; ++s) m_key[s] = kKeys[type][s];
}

int CKadelPrefFngr::GetPref(CKadelPref** out) const { return GetOwner(m_owner, out); }

CKadelPrefSep::CKadelPrefSep(CKadelPref* owner) : m_owner(owner), m_names(new CStringList(10)) { Initialize(); }

CKadelPrefSep::~CKadelPrefSep() {
  // The list holds bare pointers, so the records must be deleted before it goes.
  ClearPorts();
  delete m_names;
  delete[] m_ids;
}

void CKadelPrefSep::ClearPorts() {
  while (!m_ports.IsEmpty()) delete m_ports.RemoveHead();
}

void CKadelPrefSep::Initialize() {
  m_names->RemoveAll();
  ClearPorts();
  SetPortIDArray(nullptr, 0);
  m_process = 0;
  m_gen = 0;
  std::memset(m_port, 0, sizeof m_port);
  std::memset(m_ch, 0, sizeof m_ch);
}

int CKadelPrefSep::UsedPortCh1(DWORD portIndex, DWORD ch) const {
  // m_gen is a byte and may exceed the table, so the second test keeps s inside the six entries.
  for (int s = 0; s < m_gen && s < 6; ++s)
    if (m_port[s] == portIndex && m_ch[s] == ch) return 1;
  return 0;
}

int CKadelPrefSep::UsedPortCh2(DWORD portId, DWORD ch) const {
  if (m_gen == 0) return 0;
  return UsedPortCh1(GetPort(portId), ch);
}

int CKadelPrefSep::GetPref(CKadelPref** out) const { return GetOwner(m_owner, out); }

int CKadelPrefSep::GetPortList(CStringList** out) const {
  if (!m_names) return 0;
  if (out) *out = m_names;
  return 1;
}

int CKadelPrefSep::GetPortIDArray(DWORD** out) const {
  if (!m_ids) return 0;
  if (out) *out = m_ids;
  return 1;
}

// Scans to the end so that the last match wins: with identifiers 5, 7, 5, looking for 5 gives 2.
// Returns -1 if there is none.
int CKadelPrefSep::FindId(DWORD portId) const {
  int found = -1;
  for (int i = 0; m_ids && i < m_idCount; ++i)
    if (m_ids[i] == portId) found = i;
  return found;
}

DWORD CKadelPrefSep::GetPort(DWORD portId) const {
  const int i = FindId(portId);
  return i < 0 ? 0 : static_cast<DWORD>(i);
}

DWORD CKadelPrefSep::GetPortID(BYTE string) const {
  if (!m_ids || string >= 6) return 0;
  return GetOnlyPortID(m_port[string]);
}

DWORD CKadelPrefSep::GetOnlyPortID(DWORD index) const {
  if (!m_ids || index >= static_cast<DWORD>(m_idCount)) return 0;
  return m_ids[index];
}

void CKadelPrefSep::SetPortList(const CStringList* names) {
  if (!m_names || !names) return;
  m_names->RemoveAll();
  for (POSITION p = names->GetHeadPosition(); p;) m_names->AddTail(names->GetNext(p));
}

void CKadelPrefSep::SetPortIDArray(const DWORD* ids, int count) {
  delete[] m_ids;
  m_ids = nullptr;
  m_idCount = 0;
  if (!ids || count <= 0) return;
  m_ids = new DWORD[static_cast<size_t>(count)];
  std::memcpy(m_ids, ids, sizeof(DWORD) * static_cast<size_t>(count));
  m_idCount = count;
}

void CKadelPrefSep::SetPortID(BYTE string, DWORD portId) {
  const int i = FindId(portId);
  // FindId is used because GetPort's 0 for an unknown identifier looks like the first port; here
  // an unknown one changes nothing.
  if (i >= 0 && string < 6) m_port[string] = static_cast<DWORD>(i);
}

void CKadelPrefSep::UpdatePortInfo() {
  UpdatePortName();
  UpdatePortDevice();
}

void CKadelPrefSep::UpdatePortName() {
  if (!m_names) return;
  ClearPorts();
  for (POSITION p = m_names->GetHeadPosition(); p;) {
    auto* port = new CKadelPrefSepPort;
    port->m_name = m_names->GetNext(p);
    m_ports.AddTail(port);
  }
}

// Gives each record its identifier, device number and address. Names "AB1", "AB2", "CD1" yield the
// device keys "AB", "AB", "CD", hence devices 0, 0, 1 and addresses 0, 1, 0.
void CKadelPrefSep::UpdatePortDevice() {
  std::vector<CKadelPrefSepPort*> ports;
  for (POSITION p = m_ports.GetHeadPosition(); p;) ports.push_back(m_ports.GetNext(p));
  auto device = [](const CString& name) {
    if (name.Left(10) == "VELTRA QRT") return name.Left(10);
    return name.Left(name.GetLength() - 1);
  };
  int nextDevice = 0;
  int nextId = 0;
  for (size_t i = 0; i < ports.size(); ++i) {
    CKadelPrefSepPort* port = ports[i];
    if (!port) {
      ++nextId;
      continue;
    }
    const CKadelPrefSepPort* earlier = nullptr;
    int address = 0;
    // An unnamed port is not compared with the others: it takes a new device number and address 0.
    if (!port->m_name.IsEmpty()) {
      const CString dev = device(port->m_name);
      for (size_t j = i; j-- > 0;)
        if (ports[j] && device(ports[j]->m_name) == dev) {
          earlier = ports[j];
          break;
        }
      for (size_t j = 0; j < ports.size(); ++j)
        if (j != i && ports[j] && device(ports[j]->m_name) == dev && ports[j]->m_name.Compare(port->m_name) < 0)
          ++address;
    }
    // Identifiers pair with ports by list position; ports beyond the array get 0.
    port->m_portId = nextId < m_idCount && m_ids ? m_ids[nextId] : 0;
    ++nextId;
    port->m_device = earlier ? earlier->m_device : nextDevice++;
    port->m_address = address;
  }
}

CKadelPref::CKadelPref()
    : m_setting(new CKadelPrefSetting(this)), m_fngr(new CKadelPrefFngr(this)), m_sep(new CKadelPrefSep(this)) {
  Initialize();
}

CKadelPref::~CKadelPref() {
  delete m_setting;
  delete m_fngr;
  delete m_sep;
}

void CKadelPref::Initialize() {
  if (m_setting) m_setting->Initialize();
  if (m_fngr) m_fngr->Initialize();
  if (m_sep) m_sep->Initialize();
}

namespace {
template <class T>
int GetPart(T* part, T** out) {
  if (!part) return 0;
  if (out) *out = part;
  return 1;
}
}  // namespace

int CKadelPref::GetSetting(CKadelPrefSetting** out) const { return GetPart(m_setting, out); }
int CKadelPref::GetFngr(CKadelPrefFngr** out) const { return GetPart(m_fngr, out); }
int CKadelPref::GetSep(CKadelPrefSep** out) const { return GetPart(m_sep, out); }

void CKadelPref::SetSetting(CKadelPrefSetting* setting) {
  // Without this test, passing the part already held would delete it and keep the dangling
  // pointer.
  if (setting == m_setting) return;
  delete m_setting;
  m_setting = setting;
}

void CKadelPref::SetFngr(CKadelPrefFngr* fngr) {
  if (fngr == m_fngr) return;
  delete m_fngr;
  m_fngr = fngr;
}

void CKadelPref::SetSep(CKadelPrefSep* sep) {
  if (sep == m_sep) return;
  delete m_sep;
  m_sep = sep;
}
