#include "main/host/SongValues.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/song/TaskMemory.h"

namespace zep::host {

namespace {
constexpr DWORD kAnySize = 0xFFFFFFFF;
constexpr DWORD kHostVersion = 0x20007;

struct KeyRow {
  const GUID* key;
  DWORD size;
  bool read;
  bool write;
};

const KeyRow kKeys[] = {
    {&MPDATA_TEMPO, MPDATA_TEMPO_SIZE, true, false},
    {&MPDATA_METER, MPDATA_METER_SIZE, true, false},
    {&MPDATA_KEYSIG, MPDATA_KEYSIG_SIZE, true, false},
    {&MPDATA_LOOP, MPDATA_LOOP_SIZE, true, true},
    {&MPDATA_POSITION, MPDATA_POSITION_SIZE, true, true},
    {&MPDATA_TRANSPORT, MPDATA_TRANSPORT_SIZE, true, true},
    {&MPDATA_NOTIFY, sizeof(tagMPNOTIFY), false, true},
    {&MPDATA_TEMPOMODE, MPDATA_TEMPOMODE_SIZE, true, true},
    {&MPDATA_CLICK, MPDATA_CLICK_SIZE, true, true},
    {&MPDATA_FILETYPE, MPDATA_FILETYPE_SIZE, true, false},
    {&MPDATA_PORTCHANNEL, MPDATA_PORTCHANNEL_SIZE, true, false},
    {&MPDATA_AUDIOCLIENTINFO, MPDATA_AUDIOCLIENTINFO_SIZE, true, false},
    {&MPDATA_AUDIOPORTS, 8, true, false},
    {&MPDATA_AUDIOCOMMAND, MPDATA_AUDIOCOMMAND_SIZE, false, true},
    {&MPDATA_THRU, MPDATA_THRU_SIZE, true, true},
    {&MPDATA_REMOTESETUP, sizeof(SongValueRemoteSetup), true, false},
    {&MPDATA_REMOTEVALUE, MPDATA_REMOTEVALUE_SIZE, true, false},
    {&MPDATA_MIXERDATA, sizeof(void*), true, false},
    {&MPDATA_PLUGSCAN, sizeof(void*), true, false},
    {&MPDATA_CLEARSTATE, kAnySize, false, true},
    {&MPDATA_WINDOW, sizeof(SongValueWindow), false, true},
    {&MPDATA_UNDOSTEP, sizeof(SongValueUndoStep), false, true},
    {&MPDATA_UNDOSTEP2, sizeof(SongValueUndoStep), false, true},
    {&MPDATA_MIXERHOST, sizeof(SongValueMixerHost), false, true},
    {&MPDATA_KEYMESSAGE, sizeof(SongValueKeyMessage), false, true},
};
static_assert(sizeof(SongValueMixerHost) == 48);

const KeyRow* FindKey(REFGUID key, bool write) {
  for (const KeyRow& r : kKeys)
    if (*r.key == key && (write ? r.write : r.read)) return &r;
  return nullptr;
}

// A size of kAnySize takes any size and a null pointer.
bool SizeFits(const KeyRow& r, DWORD size, const void* data) {
  return r.size == kAnySize || (size == r.size && data);
}

WCHAR* TaskWide(const std::string& s) { return AnsiToTaskWide(s); }
}  // namespace

DWORD CSongValues::KeySize(REFGUID key) {
  for (const KeyRow& r : kKeys)
    if (*r.key == key) return r.size;
  return 0;
}

// ---- Time ----

HRESULT CSongValues::ConvertTime(int64_t time, DWORD from, DWORD fromExt, int64_t* out, DWORD to,
                                 DWORD toExt) const {
  if (!out) return E_INVALIDARG;
  if (from == to && fromExt == toExt) {
    *out = time;
    return S_OK;
  }
  if (fromExt >= 2 || toExt >= 2 || from == MPTIME_SAMPLES || to == MPTIME_SAMPLES) return MP_E_TIMEFORMAT;
  if (fromExt == 1 || toExt == 1) return MP_E_TIMECONVERT;
  // Only real time and ticks convert; any other pair is refused rather than passed through.
  const bool served = (from == MPTIME_TICKS && to == MPTIME_REALTIME) || (from == MPTIME_REALTIME && to == MPTIME_TICKS);
  if (!served) return MP_E_TIMECONVERT;
  if (!m_doc) return E_FAIL;
  if (from == MPTIME_TICKS)
    *out = m_doc->TickToTime(static_cast<int>(time));
  else
    *out = m_doc->TimeToTick(time);
  return S_OK;
}

HRESULT CSongValues::TimeToPosition(int64_t time, DWORD format, DWORD ext, int* measure, int* beat,
                                    UINT* tick) const {
  if (!measure || !beat || !tick) return E_INVALIDARG;
  if (ext || (format != MPTIME_REALTIME && format != MPTIME_TICKS)) return MP_E_TIMECONVERT;
  if (!m_doc) return E_FAIL;
  const int t = format == MPTIME_REALTIME ? m_doc->TimeToTick(time) : static_cast<int>(time);
  MusicalPosition mp;
  MeterMapTickToMeasure(*m_doc->GetMeterMap(), t, &mp, nullptr);
  *measure = mp.measure;
  *beat = mp.beat;
  *tick = static_cast<UINT>(static_cast<int64_t>(mp.tick) * m_doc->GetTimebase() / 960);
  return S_OK;
}

HRESULT CSongValues::PositionToTime(int measure, int beat, UINT tick, int64_t* out, DWORD format,
                                    DWORD ext) const {
  if (!out) return E_INVALIDARG;
  if (ext) return MP_E_TIMECONVERT;
  if (!m_doc) return E_FAIL;
  const int res = m_doc->GetTimebase();
  MusicalPosition mp;
  mp.measure = measure;
  mp.beat = beat;
  // A measure's start, asked for most, takes no division.
  mp.tick = static_cast<int>(res && tick ? static_cast<UINT>(static_cast<uint64_t>(tick) * 960 / static_cast<UINT>(res))
                                         : tick);
  const int t = m_doc->ReadMeterMap([&](const CMeterMap& map) { return MeterMapMeasureToTick(map, mp); });
  *out = format == MPTIME_REALTIME ? m_doc->TickToTime(t) : t;
  return S_OK;
}

HRESULT CSongValues::GetTimeBase(int kind, int* out) const {
  if (!out) return E_INVALIDARG;
  if (kind != MPTIME_TICKS) return MP_E_TIMEBASE;
  *out = 960;
  return S_OK;
}

// ---- Names ----

HRESULT CSongValues::GetHostInfo(WCHAR** appName, DWORD* version) const {
  if (!appName || !version) return E_INVALIDARG;
  *appName = TaskWide(m_host ? m_host->GetApplicationName() : std::string());
  *version = kHostVersion;
  return *appName ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSongValues::GetSongNames(WCHAR** title, WCHAR** pathName) const {
  if (!title || !pathName) return E_INVALIDARG;
  if (!m_doc) return E_FAIL;
  *title = TaskWide(m_host ? m_host->GetSongTitle() : std::string());
  if (!*title) return E_OUTOFMEMORY;
  *pathName = TaskWide(m_host ? m_host->GetSongPathName() : std::string());
  if (!*pathName) {
    SongTaskFree(*title);
    *title = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// ---- Reads ----

HRESULT CSongValues::GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) const {
  const KeyRow* row = FindKey(key, false);
  if (!row) return E_INVALIDARG;
  if (!SizeFits(*row, size, data)) return E_INVALIDARG;
  if (nextTime) *nextTime = 0;
  const int tick = static_cast<int>(time);

  if (key == MPDATA_TEMPO) {
    auto* r = static_cast<SongValueTempo*>(data);
    r->time = 0;
    r->tempo = 12000;
    if (!m_doc) return S_OK;
    const int n = m_doc->GetTempoIndexAtTick(tick);
    TempoEntry e;
    if (m_doc->GetTempoEntry(n, &e)) {
      r->time = e.tick;
      r->tempo = e.tempo ? static_cast<DWORD>(6000000000.0 / e.tempo) : 0;
    }
    TempoEntry next;
    if (nextTime && m_doc->GetTempoEntry(n + 1, &next)) *nextTime = next.tick;
    return S_OK;
  }
  if (key == MPDATA_METER) {
    auto* r = static_cast<SongValueMeter*>(data);
    *r = {1, 4, 2};
    if (!m_doc) return S_OK;
    auto map = m_doc->GetMeterMap();
    const int n = map->GetIndexAtTick(tick);
    MeterEntry e;
    if (map->GetEntry(n, &e)) *r = {e.measure, e.numerator, e.power};
    MeterEntry next;
    if (nextTime && map->GetEntry(n + 1, &next)) *nextTime = next.tick;
    return S_OK;
  }
  if (key == MPDATA_KEYSIG) {
    auto* r = static_cast<SongValueKey*>(data);
    *r = {1, 0, 1};
    if (!m_doc) return S_OK;
    const int n = m_doc->GetKeyIndexAtTick(tick);
    int at;
    DWORD word;
    if (m_doc->GetKeyEntry(n, &at, &word)) {
      MusicalPosition mp;
      MeterMapTickToMeasure(*m_doc->GetMeterMap(), at, &mp, nullptr);
      r->measure = mp.measure;
      r->accidentals = (word >> 8) & 0xFF;
      r->major = (word & 0xFF) == 0 ? 1 : 0;
    }
    int nextAt;
    if (nextTime && m_doc->GetKeyEntry(n + 1, &nextAt, &word)) *nextTime = nextAt;
    return S_OK;
  }
  if (key == MPDATA_LOOP) {
    auto* r = static_cast<SongValueLoop*>(data);
    *r = {0, 0, MPTIME_TICKS};
    if (!m_doc) return S_OK;
    const auto loop = m_doc->GetLocatorRange();
    if (loop.on) {
      r->start = loop.start;
      r->end = loop.end;
    }
    return S_OK;
  }
  if (key == MPDATA_PLUGSCAN) {
    ISongApp* app = GetSongApp();
    IPlugScan* scan = app ? app->GetPlugScan() : nullptr;
    if (!scan) return E_FAIL;
    *static_cast<void**>(data) = scan;
    return S_OK;
  }
  if (key == MPDATA_MIXERDATA) {
    IUnknown* mixer = nullptr;
    if (!m_host || FAILED(m_host->GetMixerData(&mixer)) || !mixer) return E_FAIL;
    *static_cast<IUnknown**>(data) = mixer;
    return S_OK;
  }
  if (key == MPDATA_AUDIOPORTS) return m_host ? m_host->GetAudioPortInfo(data) : E_FAIL;
  if (key == MPDATA_TEMPOMODE || key == MPDATA_CLICK || key == MPDATA_FILETYPE) {
    auto* r = static_cast<DWORD*>(data);
    *r = 0;
    if (!m_doc) return E_FAIL;
    if (key == MPDATA_TEMPOMODE) *r = static_cast<DWORD>(m_doc->GetTempoMode());
    if (key == MPDATA_CLICK) *r = (m_doc->ComposeTransportState(0) & MPTRANSPORT_CLICK) ? 1 : 0;
    if (key == MPDATA_FILETYPE) *r = static_cast<DWORD>(m_doc->GetLoadedFileType());
    return S_OK;
  }
  if (key == MPDATA_PORTCHANNEL) {
    auto* r = static_cast<SongValuePortChannel*>(data);
    std::memset(r->values, 0, sizeof r->values);
    if (!m_doc || !m_doc->GetOutputPortMap()) return E_FAIL;
    CMidiPort* port = m_doc->GetOutputPortMap()->Lookup(static_cast<WORD>(r->port));
    if (!port || r->channel >= 16) return E_FAIL;
    port->GetChannelData(r->channel, r->values);
    return S_OK;
  }
  if (!m_doc) return E_FAIL;
  if (key == MPDATA_POSITION) {
    auto* r = static_cast<SongValuePosition*>(data);
    if (r->format == MPTIME_SAMPLES) return E_FAIL;
    const int pos = m_doc->GetSongPosition();
    r->time = r->format == MPTIME_REALTIME ? m_doc->TickToTime(pos) : pos;
    return S_OK;
  }
  if (key == MPDATA_TRANSPORT) {
    *static_cast<DWORD*>(data) = m_doc->ComposeTransportState(m_doc->GetTransportFlags());
    return S_OK;
  }
  if (key == MPDATA_THRU) {
    const auto thru = m_doc->GetMidiThruSettings();
    auto* r = static_cast<DWORD*>(data);
    r[0] = thru.mode;
    r[1] = thru.value;
    r[2] = thru.port;
    return S_OK;
  }
  if (key == MPDATA_AUDIOCLIENTINFO) {
    return m_doc->GetAudioClientInfo(static_cast<DWORD*>(data)) ? S_OK : E_FAIL;
  }
  if (key == MPDATA_REMOTEVALUE) return m_doc->GetRemoteValue(static_cast<DWORD*>(data)) ? S_OK : E_FAIL;
  if (key == MPDATA_REMOTESETUP) {
    auto* r = static_cast<SongValueRemoteSetup*>(data);
    return m_doc->GetRemoteSetup(&r->kind, &r->length, &r->data) ? S_OK : E_FAIL;
  }
  return E_FAIL;
}

// ---- Writes ----

int CSongValues::MeasureStep(int position, bool forward) const {
  auto map = m_doc->GetMeterMap();
  MusicalPosition mp;
  MeterMapTickToMeasure(*map, position, &mp, nullptr);
  MusicalPosition target;
  if (forward) {
    target.measure = mp.measure + 1;
  } else {
    const bool atStart = mp.beat == 1 && mp.tick == 0;
    target.measure = atStart ? mp.measure - 1 : mp.measure;
  }
  target.beat = 1;
  target.tick = 0;
  return MeterMapMeasureToTick(*map, target);
}

HRESULT CSongValues::SetTransport(DWORD flags, int64_t stopAt) {
  auto loop = m_doc->GetLocatorRange();
  if (((flags & MPTRANSPORT_LOOP) != 0) != (loop.on != 0)) {
    loop.on = (flags & MPTRANSPORT_LOOP) ? TRUE : FALSE;
    m_doc->SetLocatorRange(loop);
  }
  const bool click = (m_doc->ComposeTransportState(0) & MPTRANSPORT_CLICK) != 0;
  if (((flags & MPTRANSPORT_CLICK) != 0) != click) m_doc->SetClickEnabled((flags & MPTRANSPORT_CLICK) != 0);
  const int pos = m_doc->GetSongPosition();
  if (flags & MPTRANSPORT_NEXTMEASURE) m_doc->Locate(MeasureStep(pos, true));
  if ((flags & MPTRANSPORT_PREVMEASURE) && pos > 0) m_doc->Locate(MeasureStep(m_doc->GetSongPosition(), false));
  // A start written with a time plays up to that tick and stops there.
  if ((flags & MPTRANSPORT_PLAY) && !(m_doc->GetTransportFlags() & MPTRANSPORT_PLAY))
    m_doc->SetPlayStop(static_cast<int>(std::clamp<int64_t>(stopAt, 0, INT_MAX)));
  m_doc->SetTransportMode(flags & (MPTRANSPORT_PLAY | MPTRANSPORT_RECORD));
  const DWORD want = flags & MPTRANSPORT_PLAY;
  for (int i = 0; i < 100; ++i) {
    if ((m_doc->GetTransportFlags() & MPTRANSPORT_PLAY) == want) return S_OK;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The transport did not take the play state over; the other changes stay.
  return (m_doc->GetTransportFlags() & MPTRANSPORT_PLAY) == want ? S_OK : E_FAIL;
}

HRESULT CSongValues::SetMixerHost(const SongValueMixerHost* rec) {
  // Words are numbered from the record's start: w(4) is the first after the sub-key.
  auto w = [rec](int i) { return rec->w[i - 4]; };
  if (rec->subKey == MIXERHOST_NOTIFY) {
    if (!m_doc) return E_FAIL;
    tagMPNOTIFY n;
    InitNotifyRecord(&n);
    n.kind = MIXERHOST_NOTIFY;
    n.code = w(5);
    n.value = w(4);
    m_doc->Notify(&n, TRUE);
    return S_OK;
  }
  if (rec->subKey == MIXERHOST_SETVALUE) {
    if (!m_doc) return E_FAIL;
    m_doc->SetMapValue(w(4), w(5));
    return S_OK;
  }
  if (rec->subKey == MIXERHOST_SETPORTWORD) {
    if (!m_doc || !m_doc->GetOutputPortMap()) return E_FAIL;
    if (CMidiPort* port = m_doc->GetOutputPortMap()->Lookup(static_cast<WORD>(w(4)))) port->m_data.portWord = w(5);
    return S_OK;
  }
  if (rec->subKey == MIXERHOST_SETCHANNELS) {
    if (!m_doc) return E_FAIL;
    return m_doc->SetPortChannelData(static_cast<WORD>(w(4)), static_cast<int>(w(5)), &rec->w[4]);
  }
  if (rec->subKey == MIXERHOST_SETPORTDEVICE) {
    if (!m_doc) return E_FAIL;
    return m_doc->SetPortPlugin(static_cast<WORD>(w(4)), static_cast<int>(w(7)), static_cast<int>(w(6)));
  }
  return E_INVALIDARG;
}

HRESULT CSongValues::SetData(REFGUID key, int64_t time, DWORD size, const void* data) {
  const KeyRow* row = FindKey(key, true);
  if (!row) return E_INVALIDARG;
  if (!SizeFits(*row, size, data)) return E_INVALIDARG;

  if (key == MPDATA_MIXERHOST) return SetMixerHost(static_cast<const SongValueMixerHost*>(data));
  if (key == MPDATA_AUDIOCOMMAND) {
    return m_host ? m_host->AudioClientCommand(static_cast<int>(*static_cast<const DWORD*>(data) & 0xFF)) : E_FAIL;
  }
  if (key == MPDATA_WINDOW) {
    auto* rec = const_cast<SongValueWindow*>(static_cast<const SongValueWindow*>(data));
    const DWORD op = rec->operation;
    if (op != 1 && op != 2 && op != 4 && op != 8) return E_FAIL;
    return m_host ? m_host->WindowCommand(rec) : E_FAIL;
  }
  if (key == MPDATA_KEYMESSAGE) {
    const auto* msg = static_cast<const SongValueKeyMessage*>(data);
    if (msg->message < 0x100 || msg->message > 0x108 || !m_host) return E_FAIL;
    return m_host->TranslateKeyMessage(msg) ? S_OK : E_FAIL;
  }
  if (!m_doc) return E_FAIL;

  if (key == MPDATA_LOOP) {
    const auto* r = static_cast<const SongValueLoop*>(data);
    if (r->format == MPTIME_SAMPLES) return E_FAIL;
    int start, end;
    if (r->format == MPTIME_REALTIME) {
      start = m_doc->TimeToTick(r->start);
      end = m_doc->TimeToTick(r->end);
    } else {
      start = static_cast<int>(r->start);
      end = static_cast<int>(r->end);
    }
    CBrevanoDoc::LocatorRange loop;
    loop.on = start < end;
    loop.start = start;
    loop.end = start < end ? end : start;
    m_doc->SetLocatorRange(loop);
    return S_OK;
  }
  if (key == MPDATA_POSITION) {
    const auto* r = static_cast<const SongValuePosition*>(data);
    if (r->format == MPTIME_SAMPLES) return E_FAIL;
    m_doc->Locate(r->format == MPTIME_REALTIME ? m_doc->TimeToTick(r->time) : static_cast<int>(r->time));
    return S_OK;
  }
  if (key == MPDATA_TRANSPORT) return SetTransport(*static_cast<const DWORD*>(data), time);
  if (key == MPDATA_NOTIFY) {
    tagMPNOTIFY copy;
    std::memcpy(&copy, data, sizeof copy);
    m_doc->Notify(&copy, FALSE);
    return S_OK;
  }
  if (key == MPDATA_TEMPOMODE) {
    m_doc->SetTempoMode(static_cast<int>(*static_cast<const DWORD*>(data)), m_doc->GetTempoFactor(),
                        m_doc->GetFixedTempo());
    return S_OK;
  }
  if (key == MPDATA_CLICK) {
    m_doc->SetClickEnabled(*static_cast<const DWORD*>(data) != 0);
    return S_OK;
  }
  if (key == MPDATA_THRU) {
    if (!m_host) return E_FAIL;
    const auto* r = static_cast<const DWORD*>(data);
    CBrevanoDoc::MidiThruSettings thru;
    thru.mode = r[0];
    thru.value = r[1];
    thru.port = r[2];
    if (!m_doc->SetMidiThruSettings(thru)) return E_FAIL;
    return m_host->StoreThruProfile(r) ? S_OK : E_FAIL;
  }
  if (key == MPDATA_CLEARSTATE) {
    m_doc->ClearSongEndStop();
    return S_OK;
  }
  // MPDATA_UNDOSTEP and MPDATA_UNDOSTEP2.
  const auto* r = static_cast<const SongValueUndoStep*>(data);
  const std::string name = WideToAnsi(r->name);
  if (key == MPDATA_UNDOSTEP) {
    if (r->operation == 0) {
      m_doc->EndUndo(TRUE);
      return S_OK;
    }
    return m_doc->BeginUndo(name.c_str()) ? S_OK : E_FAIL;
  }
  switch (r->operation) {
    case 0: return m_doc->BeginUndo(name.c_str()) ? S_OK : E_FAIL;
    case 1: m_doc->EndUndo(TRUE); return S_OK;
    case 2: m_doc->EndUndo(FALSE); return S_OK;
    default: return S_OK;
  }
}

}  // namespace zep::host

namespace zep::host {
STDMETHODIMP CSongTimeInfo::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == zep::uuidof<IMPTimeInfo>()) {
    *ppv = static_cast<IMPTimeInfo*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}
}  // namespace zep::host
