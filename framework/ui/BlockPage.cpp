/*
 * Fills a property page from one block of the document and writes the edits back on OK. The host
 * sets m_pDoc, m_track and m_block before OnInitDialog, which loads the block and, for an audio
 * block that is not a link, its first audio event. While the page is open, OnCommand marks edits,
 * and OnNotify steps the region numbers itself but posts position spins to OnPositionSpun. OnOK
 * reads the controls again and stores the event before the block, within one CDocEdit. m_record is
 * kept from loading to destruction and owns its name.
 */
#include "framework/ui/BlockPage.h"

#include <cstdlib>
#include <cstring>

#include "framework/audio/WaveBlockReader.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNCREATE(CBlkPropPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CBlkPropPage, CPropertyPage)
  ON_MESSAGE(WM_BLOCKPAGE_POSITION, &CBlkPropPage::OnPositionSpun)
END_MESSAGE_MAP()

namespace {

constexpr UINT kFromIds[6] = {1117, 1118, 1119, 1120, 1121, 1122};
constexpr UINT kThruIds[6] = {1130, 1131, 1132, 1133, 1134, 1135};
constexpr UINT kName = 1136, kTrackNumber = 1139, kBlockType = 1140, kSource = 1141;
constexpr UINT kRegionFrom = 10016, kRegionFromSpin = 10017, kRegionThru = 10018, kRegionThruSpin = 10019;

// which is 0 for the region's start and 1 for its end. memcpy reads the 64-bit value without
// relying on the alignment of the region array.
int64_t RegionWord(const tagMPEVENT& e, int which) {
  int64_t v;
  std::memcpy(&v, &e.region[which * 2], sizeof v);
  return v;
}
void SetRegionWord(tagMPEVENT& e, int which, int64_t v) { std::memcpy(&e.region[which * 2], &v, sizeof v); }

std::string Narrow(const WCHAR* w) {
  if (!w) return {};
  std::u16string s(w);
  return zep::FromUtf16(s);
}

// The copy comes from the COM task allocator because the record's name is released with
// CoTaskMemFree. The size includes the terminator: "ab" takes three WCHARs. The result is null
// when the allocation fails.
WCHAR* TaskCopy(const std::u16string& s) {
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
  if (out) std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
  return out;
}

bool Among(UINT id, const UINT (&ids)[6]) {
  for (UINT i : ids)
    if (i == id) return true;
  return false;
}

}  // namespace

CBlkPropPage::CBlkPropPage() : CPropertyPage(IDD_BLOCK_PAGE) {}

CBlkPropPage::CBlkPropPage(UINT templateId, UINT sequenceText, UINT linkText, UINT undoName)
    : CPropertyPage(templateId), m_sequenceText(sequenceText), m_linkText(linkText), m_undoName(undoName) {}

CBlkPropPage::~CBlkPropPage() { CoTaskMemFree(m_record.name); }

// Parsing stops at the first character that is no digit: "12x" gives 12, and an empty field gives
// 0.
int64_t CBlkPropPage::ReadNumber(UINT id) {
  CString text;
  GetDlgItemText(static_cast<int>(id), text);
  return std::strtoll(text, nullptr, 10);
}

void CBlkPropPage::ShowNumber(UINT id, int64_t value) {
  CString text;
  text.Format("%lld", static_cast<long long>(value));
  SetDlgItemText(static_cast<int>(id), text);
}

BOOL CBlkPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CDocAccess read(m_pDoc);
  // This and the two early returns below leave m_times null, which makes OnPositionSpun and OnOK
  // leave the document alone.
  if (!m_pDoc || !read.IsOpen()) return TRUE;
  _MPTRACKINFO track{};
  if (!m_pDoc->GetTrack(m_track, &track, 6)) return TRUE;
  // Only the track's type and index are used, so its name is released at once.
  CoTaskMemFree(track.name);
  if (!m_pDoc->GetBlock(m_track, m_block, &m_record, 0x1000001F)) return TRUE;
  m_trackType = track.type;
  m_start = static_cast<int>(m_record.start);
  m_end = static_cast<int>(m_record.end);
  m_bLink = m_record.type == 4;
  CString source;
  if (m_bLink) {
    _MPBLOCKINFO src{};
    if (m_pDoc->GetBlock(m_record.linkTrack, m_record.linkBlock, &src, 0x10000000)) {
      source = Narrow(src.name).c_str();
      CoTaskMemFree(src.name);
    }
  }
  CString type;
  type.LoadString(m_bLink ? m_linkText : m_sequenceText);
  bool regionOn = false;
  if ((track.type & 4) && !m_staffForm) {
    m_bAudio = TRUE;
    // A link gets no region: m_audioEvent stays null, and OnOK then stores the block alone.
    if (!m_bLink) {
      for (UINT id : kThruIds)
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(FALSE);
      POSITION event = nullptr, next = nullptr;
      tagMPEVENT e{};
      if (m_pDoc->GetFirstEvent(m_track, m_block, &event, &e, &next, MPEVENT_AUDIO) && event) {
        m_audioEvent = event;
        m_regionFrom = RegionWord(e, 0);
        m_regionThru = RegionWord(e, 1);
        CWaveBlockReader reader;
        WaveFormat f{};
        const std::string path = Narrow(e.path);
        if (SUCCEEDED(reader.Open(path.c_str(), &f))) {
          m_waveLength = CWaveBlockReader::DurationOf(f, reader.GetDataSize());
          m_waveMeasured = TRUE;
        }
        ShowNumber(kRegionFrom, m_regionFrom);
        ShowNumber(kRegionThru, m_regionThru);
        regionOn = true;
      }
      ClearEventRecord(&e);
    }
  }
  if (!regionOn)
    for (UINT id : {kRegionFrom, kRegionFromSpin, kRegionThru, kRegionThruSpin})
      if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(FALSE);
  CString number;
  number.Format("%d", static_cast<int>(track.index));
  SetDlgItemText(kTrackNumber, number);
  SetDlgItemText(kName, Narrow(m_record.name).c_str());
  SetDlgItemText(kBlockType, type);
  SetDlgItemText(kSource, source);
  // The order of the Attach calls gives the positions their indexes: From is 0 and Thru is 1 in
  // every SetTicks and GetTicks call here.
  m_times = std::make_unique<CTimeEditGroup>(m_pDoc);
  m_times->Attach(this, 0, kFromIds);
  m_times->Attach(this, 0, kThruIds);
  m_times->SetTicks(0, m_start);
  // Every track's block shows its end: OK writes Thru back as the end, also where it is disabled.
  m_times->SetTicks(1, m_end);
  // This comes last because filling the edit controls sends EN_CHANGE, which OnCommand takes for a
  // change by the user.
  SetModified(FALSE);
  return TRUE;
}

BOOL CBlkPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const BOOL handled = CPropertyPage::OnCommand(wParam, lParam);
  if (HIWORD(wParam) == EN_CHANGE &&
      (id == kName || id == kRegionFrom || id == kRegionThru || Among(id, kFromIds) || Among(id, kThruIds)))
    SetModified(TRUE);
  return handled;
}

BOOL CBlkPropPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
  if (nm && nm->hdr.code == UDN_DELTAPOS) {
    const UINT id = static_cast<UINT>(nm->hdr.idFrom);
    if (id == kRegionFromSpin || id == kRegionThruSpin) {
      const UINT edit = id == kRegionFromSpin ? kRegionFrom : kRegionThru;
      int64_t v = ReadNumber(edit);
      // A negative iDelta counts up. The value moves by one unit whatever the size of iDelta and
      // stays within 0 and m_waveLength: with a length of 1000, 1000 stays 1000 on the way up and
      // 0 stays 0 on the way down.
      if (nm->iDelta < 0) v = v + 1 > m_waveLength ? m_waveLength : v + 1;
      else v = v - 1 < 0 ? 0 : v - 1;
      (id == kRegionFromSpin ? m_regionFrom : m_regionThru) = v;
      ShowNumber(edit, v);
      if (result) *result = 0;
      return TRUE;
    }
    // UDN_DELTAPOS arrives before the spin's position changes. Posting delays the comparison of
    // From and Thru until this notification has been handled.
    if (Among(id, kFromIds)) PostMessage(WM_BLOCKPAGE_POSITION, 0, 0);
    else if (Among(id, kThruIds)) PostMessage(WM_BLOCKPAGE_POSITION, 1, 0);
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

LRESULT CBlkPropPage::OnPositionSpun(WPARAM wParam, LPARAM) {
  if (!m_times || wParam > 1) return 0;
  const int from = m_times->GetTicks(0), thru = m_times->GetTicks(1);
  if (wParam == 1) {
    // A Thru spun below From pulls From down with it; equal positions are left as they are.
    if (thru < from) m_times->SetTicks(0, thru);
  } else if (from >= thru) {
    // From has reached or passed Thru. The new Thru has the same b and t with m one higher: From
    // at 5, 2, 30 gives Thru at 6, 2, 30. If either conversion fails, Thru stays and the page is
    // not marked modified.
    int m = 0, b = 0;
    UINT t = 0;
    int64_t next = 0;
    if (!m_pDoc->TicksToPosition(from, &m, &b, &t, MPTIME_TICKS, 0) ||
        !m_pDoc->PositionToTicks(m + 1, b, t, &next, MPTIME_TICKS, 0))
      return 0;
    if (m_trackType == 2 || m_staffForm) m_times->SetTicks(1, static_cast<int>(next));
  }
  SetModified(TRUE);
  return 0;
}

void CBlkPropPage::OnOK() {
  CDocEdit edit(m_pDoc, m_undoName);
  if (m_pDoc && edit.IsOpen() && m_times) {
    CString name;
    GetDlgItemText(kName, name);
    // The record owns its name, so the old one is released before the pointer is replaced.
    CoTaskMemFree(m_record.name);
    m_record.name = TaskCopy(zep::ToUtf16(static_cast<LPCTSTR>(name)));
    m_record.start = m_times->GetTicks(0);
    m_record.end = m_times->GetTicks(1);
    m_record.format = MPTIME_TICKS;
    if (m_audioEvent) {
      int64_t from = ReadNumber(kRegionFrom);
      int64_t thru = ReadNumber(kRegionThru);
      // The start is settled first, then the end against it. A wave that could not be measured
      // has no length to clamp to: the region stays as typed.
      if (from < 0 || (m_waveMeasured && from > m_waveLength)) from = 0;
      // With a measured length of 1000, 300 to 200 becomes 300 to 300, 900 to 1500 becomes 900 to
      // 1000, and 1200 to 500 becomes 0 to 500 because its start was reset first.
      if (thru < from) thru = from;
      if (m_waveMeasured && thru > m_waveLength) thru = m_waveLength;
      tagMPEVENT e{};
      // The event is read again in full so that SetEvent gets its other fields as stored, with
      // only the region changed.
      if (m_pDoc->GetEvent(m_track, m_block, m_audioEvent, &e, MPFILTER_ALLKINDS)) {
        SetRegionWord(e, 0, from);
        SetRegionWord(e, 1, thru);
        m_regionFrom = from;
        m_regionThru = thru;
        ShowNumber(kRegionFrom, from);
        ShowNumber(kRegionThru, thru);
        // SetEvent takes the position by address, so it works on a local copy; m_audioEvent
        // follows only when the call succeeds.
        POSITION event = m_audioEvent;
        if (m_pDoc->SetEvent(m_track, m_block, &event, &e, 0xFFFF, FALSE)) {
          e.attach = nullptr;  // the song took the attachment's reference
          m_audioEvent = event;
          // The block is stored only after the event was accepted. If the event cannot be read or
          // set, the new name and times are not written either.
          m_pDoc->SetBlock(m_track, &m_block, &m_record, 0xFFFF);
        }
      }
      ClearEventRecord(&e);
    } else {
      m_pDoc->SetBlock(m_track, &m_block, &m_record, 0xFFFF);
    }
  }
  CPropertyPage::OnOK();
}
