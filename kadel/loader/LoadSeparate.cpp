// Separation of the loader's work data into one work track per guitar string.
#include <algorithm>

#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/loader/LoaderTexts.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {
// Both size the tables of Parts and cap the part count, so a part index must stay below this.
constexpr int kMaxParts = 6;
// kNoCh and kNoPort mark a part that has taken no channel or port from a source track; Separate
// compares against them to tell such parts apart, and the master track copy is made with them too.
constexpr DWORD kNoCh = 0xFFFFFFFE;
constexpr DWORD kNoPort = 0xFFFFFFFF;

// The low four status bits are masked off, so a note-on matches on whatever channel it sits: 0x93
// & 0xF0 gives 0x90.
bool IsNoteOn(const CKadelWrkEvnt* e) { return (e->GetStatus() & 0xF0) == 0x90; }

// An event without fingering data counts as string 0 and therefore lands in the first part.
BYTE StringOf(const CKadelWrkEvnt* e) { return e->GetFngrInfo() ? e->GetFngrInfo()->GetGen() : 0; }

template <typename F>
void ForEachEvent(CKadelWrkTrk* t, F f) {
  for (POSITION bp = t->GetHeadPos(); bp;) {
    CKadelWrkBlk* b = t->GetNext(bp);
    for (POSITION ep = b->GetHeadPos(); ep;) f(b, b->GetNext(ep));
  }
}

// Skips track number 0, which CopyWrkTrkMstr copies on its own.
template <typename F>
void ForEachNoteTrack(CKadelWrk* w, F f) {
  for (POSITION tp = w->GetHeadPos(); tp;) {
    CKadelWrkTrk* t = w->GetNext(tp);
    if (t->GetTrkNo() != 0) f(t);
  }
}

// A copy of the event under a new number of the target, in time order; false when none can
// be made.
bool CopyNew(CKadelWrk* target, CKadelWrkBlk* blk, const CKadelWrkEvnt* e) {
  CKadelWrkEvnt* c = nullptr;
  // A nonzero result means that no event was made; the callers then stop copying the rest of that
  // part's list.
  if (CKadelWrkUtil::CreateWrkEvnt(target, blk, &c) || !c) return false;
  *c = *e;
  blk->Sort(c, 1);
  return true;
}
}  // namespace

// The part tables of one separation.
struct CKadelLoadMgr::Parts {
  // Entries stay null for parts that were not made, for instance when no note track has a block,
  // so users must test them before use.
  CKadelWrkTrk* trk[kMaxParts] = {};
  CKadelWrkBlk* blk[kMaxParts] = {};
  DWORD ch[kMaxParts];
  DWORD port[kMaxParts];
  BYTE pro[kMaxParts] = {}, msb[kMaxParts] = {}, lsb[kMaxParts] = {};
  // The lists hold pointers to events of the source work, which must therefore outlive this
  // object; they are made by the Separate methods and deleted by the destructor.
  CKadelEvntList* list[kMaxParts] = {};
  bool hasNote[kMaxParts] = {};
  // SeparateStart lowers this to the time of the first note-on, so it has to run before anything
  // gathers leading events.
  int64_t earliest = KADEL_NO_TIME;
  int dropped = 0;
  Parts() {
    std::fill(ch, ch + kMaxParts, kNoCh);
    std::fill(port, port + kMaxParts, kNoPort);
  }
  ~Parts() {
    for (CKadelEvntList* l : list) delete l;
  }
  // Gathers the set-up events of a track, those strictly before the first note-on: with earliest
  // at 480, a program change at 470 is taken and one at 480 is not. list[k] must already exist.
  void Leading(int k, CKadelWrkTrk* t) {
    ForEachEvent(t, [&](CKadelWrkBlk*, CKadelWrkEvnt* e) {
      if (IsNoteOn(e)) hasNote[k] = true;
      else if (e->GetTime() < earliest) list[k]->AddTail(e);
    });
  }
};

// Scans every track and returns 0 when there is no work or no fingering data. String numbers count
// from 0, so callers add one to get the number of parts: a highest string of 5 needs 6 parts.
BYTE CKadelLoadMgr::GetMaxGenNo() {
  BYTE most = 0;
  if (!m_wrk) return 0;
  for (POSITION tp = m_wrk->GetHeadPos(); tp;)
    ForEachEvent(m_wrk->GetNext(tp), [&](CKadelWrkBlk*, CKadelWrkEvnt* e) { most = std::max(most, StringOf(e)); });
  return most;
}

// Copies only block 0 of track 0 and adds nothing to the target when the source lacks either.
// Unlike CopyNew, it builds the copies with the source event numbers.
void CKadelLoadMgr::CopyWrkTrkMstr(CKadelWrk* target) {
  CKadelWrkTrk* src = m_wrk ? m_wrk->GetTrk(0) : nullptr;
  CKadelWrkBlk* srcBlk = src ? src->GetBlk(0) : nullptr;
  if (!target || !srcBlk) return;
  auto* t = new CKadelWrkTrk(target, 0, kNoCh, kNoPort);
  target->AddTail(t);
  auto* b = new CKadelWrkBlk(t, 0);
  t->AddTail(b);
  for (POSITION p = srcBlk->GetHeadPos(); p;) {
    const CKadelWrkEvnt* e = srcBlk->GetNext(p);
    auto* c = new CKadelWrkEvnt(b, e->GetEvntNo());
    *c = *e;
    b->Sort(c, 1);
    b->SetCondPos(c);
  }
  target->SetMeasBlk(b);
}

// Makes one track with a single block per part. Part i takes its position table from the source
// track at position i + 1, as position 0 is passed over. trackNumber is advanced for the caller:
// starting at 1, six parts get the numbers 1 to 6.
void CKadelLoadMgr::AssignWrkTrk(CKadelWrk* target, CKadelWrkTrk** tracks, CKadelWrkBlk** blocks,
                                 CKadelPrefSep* separation, CKadelPrefSetting* settings, int parts, int& trackNumber) {
  if (!m_wrk || !target || !tracks || !blocks || !separation || !settings) return;
  const CKadelWrkBlk* defaultTable = nullptr;
  for (int i = 0; i < parts && i < kMaxParts; ++i) {
    const BYTE s = static_cast<BYTE>(i);
    auto* t = new CKadelWrkTrk(target, static_cast<DWORD>(trackNumber), separation->GetCh(s), separation->GetPort(s));
    target->AddTail(t);
    auto* b = new CKadelWrkBlk(t, 0);
    b->SetBlkName(settings->GetDefBlkName());
    CKadelWrkTrk* src = m_wrk->GetTrkAt(i + 1);
    CKadelWrkBlk* srcBlk = src ? src->GetBlkAt(0) : nullptr;
    if (srcBlk && srcBlk->GetOrigPosArray()->GetSize() > 0) {
      b->CopyPosArray(srcBlk);
      // The first table found serves later parts that have no source track: with one note track
      // and six parts, parts 1 to 5 reuse the table of part 0. A source track that exists but has
      // no table leaves the new block without one.
      if (!defaultTable) defaultTable = srcBlk;
    } else if (!src && defaultTable) {
      b->CopyPosArray(defaultTable);
    }
    t->AddTail(b);
    tracks[i] = t;
    blocks[i] = b;
    ++trackNumber;
  }
}

// Puts all parts into one track as separate blocks, so every entry of tracks points to the same
// track.
void CKadelLoadMgr::AssignWrkTrkMulti(CKadelWrk* target, CKadelWrkTrk** tracks, CKadelWrkBlk** blocks,
                                      CKadelPrefSep* separation, CKadelPrefSetting* settings, int parts,
                                      int& trackNumber) {
  if (!m_wrk || !target || !tracks || !blocks || !separation || !settings) return;
  auto* t = new CKadelWrkTrk(target, static_cast<DWORD>(trackNumber), separation->GetCh(BYTE{0}), separation->GetPort(BYTE{0}));
  target->AddTail(t);
  for (int i = 0; i < parts && i < kMaxParts; ++i) {
    const BYTE s = static_cast<BYTE>(i);
    // The channel and port of part 0 are written back into the caller's separation settings for
    // every part, since the blocks share one track.
    separation->SetCh(s, separation->GetCh(BYTE{0}));
    separation->SetPort(s, separation->GetPort(BYTE{0}));
    auto* b = new CKadelWrkBlk(t, static_cast<DWORD>(i));
    b->SetBlkName(settings->GetDefBlkName());
    CKadelWrkTrk* src = m_wrk->GetTrkAt(i + 1);
    if (CKadelWrkBlk* srcBlk = src ? src->GetBlkAt(i) : nullptr) b->CopyPosArray(srcBlk);
    t->AddTail(b);
    tracks[i] = t;
    blocks[i] = b;
    ++trackNumber;
  }
}

// The two reports are independent. wanted is the part count before the cap, and strings is the
// number of note-ons that SeparateStart could not place, not a number of strings. Neither changes
// the result of the separation.
void CKadelLoadMgr::ReportDropped(int wanted, int strings) {
  CString detail;
  if (wanted > kMaxParts) {
    detail.Format("%d", wanted);
    DispErrMsg("", zep::kadel::text::kSeparatePartsOver, "Separate", detail, 0);
    CKadelErr::Set(zep::kadel::text::kSeparatePartsOver, "CKadelLoadMgr", "Separate", detail);
  }
  if (strings > 0) {
    detail.Format("%d", strings);
    DispErrMsg("", zep::kadel::text::kSeparateStringOver, "Separate", detail, 0);
    CKadelErr::Set(zep::kadel::text::kSeparateStringOver, "CKadelLoadMgr", "Separate", detail);
  }
}

// Rebuilds the target and deals the source events out by string. The target is cleared before
// m_wrk is read, so the two must be different objects. parts must not exceed kMaxParts, because
// p.trk and p.blk are indexed with any string number below it.
int CKadelLoadMgr::SeparateStart(CKadelPrefSep* separation, CKadelPrefSetting* settings, CKadelWrk* target, int parts,
                                 bool allEvents, Parts& p) {
  target->Clear();
  CopyWrkTrkMstr(target);
  int trackNumber = 1;
  bool assigned = false;
  ForEachNoteTrack(m_wrk, [&](CKadelWrkTrk* t) {
    for (POSITION bp = t->GetHeadPos(); bp;) {
      CKadelWrkBlk* blk = t->GetNext(bp);
      // The parts are made before the first block of a note track, even an empty one.
      if (!assigned) {
        AssignWrkTrk(target, p.trk, p.blk, separation, settings, parts, trackNumber);
        assigned = true;
      }
      for (POSITION ep = blk->GetHeadPos(); ep;) {
        // With allEvents false only note-ons are copied here, and the caller adds the leading
        // events afterwards.
        CKadelWrkEvnt* e = blk->GetNext(ep);
        const bool note = IsNoteOn(e);
        if (!note && !allEvents) continue;
        // Taken before the string check, so a note that is dropped below still sets the earliest
        // time.
        if (note) p.earliest = std::min(p.earliest, e->GetTime());
        const BYTE s = StringOf(e);
        if (s >= parts || !p.trk[s] || !p.blk[s]) {
          // Only lost notes are counted; other events without a part are passed over silently.
          if (note) ++p.dropped;
          continue;
        }
        auto* c = new CKadelWrkEvnt(p.blk[s], e->GetEvntNo());
        *c = *e;
        p.blk[s]->Sort(c, 1);
      }
    }
  });
  return 0;
}

namespace {
// Parts of the entry points without the host: one per string or one per note track.
int PartsWanted(CKadelWrk* w, BYTE maxGen) { return std::max<int>(maxGen + 1, w->GetCount() - 1); }
}  // namespace

// Deals out the notes first, then gathers leading events and voices per source track, and last
// gives each part its channel, port, voice and leading events. Returns 1 only for a missing work
// or argument; dropped notes are reported but still give 0.
int CKadelLoadMgr::Separate(IMPClientServices* services, CKadelPrefSep* separation, CKadelPrefSetting* settings,
                            CKadelWrk* target, char, CKadelArrayCh* usedChannels, CKadelArrayCh* channelTable) {
  if (!m_wrk || !separation || !settings || !target) return 1;
  const int wanted = GetMaxGenNo() + 1;
  const int n = std::min(wanted, kMaxParts);
  Parts p;
  SeparateStart(separation, settings, target, n, false, p);

  CKadelEditorMgr* editor = nullptr;
  CKadelEditorUtil::GetEditorMgr(&editor);
  // Without an editor manager the limit is 0, so only tracks whose first block starts before time
  // 0 qualify below.
  const int64_t hostFirst = editor ? editor->GetFirstNoteOnTime() : 0;
  auto keyOf = [&](int k) -> DWORD {
    const int count = usedChannels ? usedChannels->GetOrigiChNum() : 0;
    if (count <= 0) return 0;
    // When there are fewer used channels than parts, the surplus parts use the first channel.
    return static_cast<DWORD>(usedChannels->GetOrigiCh(k < count ? k : 0));
  };
  auto voiceOf = [&](DWORD key) -> CKadelChInfo* {
    const int i = channelTable ? channelTable->SearchOrigiCh(key) : -1;
    return i >= 0 ? channelTable->GetInfo(i) : nullptr;
  };
  // k moves on only when a track has opened a list, so tracks that do not qualify take up no slot.
  // After the sixth list it returns to 0 and stays there: a seventh track adds its leading events
  // to list 0.
  int k = 0;
  bool wrapped = false;
  ForEachNoteTrack(m_wrk, [&](CKadelWrkTrk* t) {
    CKadelWrkBlk* first = t->GetBlkAt(0);
    const bool qualifies = first && first->GetTimeStartOrg() < hostFirst;
    bool created = false;
    if (!p.list[k] && qualifies) {
      p.list[k] = new CKadelEvntList;
      p.ch[k] = t->GetCh();
      p.port[k] = t->GetPort();
      created = true;
    }
    if (p.list[k]) {
      CKadelChInfo* voice = voiceOf(keyOf(k));
      ForEachEvent(t, [&](CKadelWrkBlk* b, CKadelWrkEvnt* e) {
        if (IsNoteOn(e) || e->GetTime() >= p.earliest) return;
        p.list[k]->AddTail(e);
        if (!voice) return;
        p.pro[k] = voice->m_proNo;
        p.msb[k] = voice->m_bselMsb;
        p.lsb[k] = voice->m_bselLsb;
        b->SetProNo(voice->m_proNo);
        b->SetBSelMsb(voice->m_bselMsb);
        b->SetBSelLsb(voice->m_bselLsb);
      });
    }
    if (created && !wrapped && ++k == kMaxParts) {
      k = 0;
      wrapped = true;
    }
  });

  for (int i = 0; i < n; ++i) {
    if (!p.trk[i] || !p.blk[i]) continue;
    p.trk[i]->SetCh(p.ch[i]);
    p.trk[i]->SetPort(p.port[i]);
    // A part that no source track filled records the channel and port of part 0 as its original
    // ones.
    const bool own = p.ch[i] != kNoCh && p.port[i] != kNoPort;
    p.trk[i]->SetOrigCh(own ? p.ch[i] : p.ch[0]);
    p.trk[i]->SetOrigPort(own ? p.port[i] : p.port[0]);
    // All three values at zero are taken as no voice found yet, and the channel table is asked
    // once more.
    if (!p.pro[i] && !p.msb[i] && !p.lsb[i] && usedChannels && usedChannels->GetOrigiChNum() > 0) {
      if (CKadelChInfo* voice = voiceOf(keyOf(i))) {
        p.pro[i] = voice->m_proNo;
        p.msb[i] = voice->m_bselMsb;
        p.lsb[i] = voice->m_bselLsb;
      }
    }
    p.blk[i]->SetProNo(p.pro[i]);
    p.blk[i]->SetBSelMsb(p.msb[i]);
    p.blk[i]->SetBSelLsb(p.lsb[i]);
    // A part without its own list falls back to that of part 0. Part 0 copies its list whole,
    // while the others keep only events that IsCopyEvnt accepts for their channel and port
    // address.
    CKadelEvntList* list = p.list[i] ? p.list[i] : p.list[0];
    if (!list) continue;
    DWORD adrs = 0;
    if (i != 0) CKadelEditorUtil::GetPortAdrsFromPortNo(services, p.port[i], &adrs);
    for (POSITION lp = list->GetHeadPosition(); lp;) {
      CKadelWrkEvnt* e = list->GetNext(lp);
      if (i != 0 && !CKadelWrkUtil::IsCopyEvnt(e, p.ch[i], adrs)) continue;
      if (!CopyNew(target, p.blk[i], e)) break;
    }
  }
  ReportDropped(wanted, p.dropped);
  return 0;
}

int CKadelLoadMgr::Separate(CKadelPrefSep* separation, CKadelPrefSetting* settings, CKadelWrk* target) {
  if (!m_wrk || !separation || !settings || !target) return 1;
  const int wanted = PartsWanted(m_wrk, GetMaxGenNo());
  const int n = std::min(wanted, kMaxParts);
  Parts p;
  SeparateStart(separation, settings, target, n, false, p);

  int k = 0;
  ForEachNoteTrack(m_wrk, [&](CKadelWrkTrk* t) {
    // Tracks beyond the sixth give no channel, port or leading events.
    if (k >= kMaxParts) return;
    p.list[k] = new CKadelEvntList;
    p.ch[k] = t->GetCh();
    p.port[k] = t->GetPort();
    p.Leading(k, t);
    ++k;
  });
  bool laterNotes = false;
  for (int i = 1; i < n; ++i) laterNotes = laterNotes || p.hasNote[i];
  // True when there are at least two note tracks and no part after the first has a note-on in its
  // track. Each part then takes channel, port and leading events from the track of its own index;
  // otherwise all parts take them from the first note track.
  const bool ownSetUp = m_wrk->GetCount() > 2 && !laterNotes;
  for (int i = 0; i < n; ++i) {
    if (!p.trk[i] || !p.blk[i]) continue;
    const int from = ownSetUp ? i : 0;
    p.trk[i]->SetCh(p.ch[from]);
    p.trk[i]->SetPort(p.port[from]);
    p.trk[i]->SetOrigCh(p.ch[from]);
    p.trk[i]->SetOrigPort(p.port[from]);
    CKadelEvntList* list = p.list[from];
    if (!list) continue;
    for (POSITION lp = list->GetHeadPosition(); lp;) {
      CKadelWrkEvnt* e = list->GetNext(lp);
      if (!ownSetUp && i != 0 && !CKadelWrkUtil::IsCopyEvnt(e, p.ch[0], p.port[0])) continue;
      if (!CopyNew(target, p.blk[i], e)) break;
    }
  }
  ReportDropped(wanted, p.dropped);
  return 0;
}

// Separates into a temporary work and returns it as text. All events are dealt out by string here,
// so no leading events are added afterwards. The lines are emptied before the checks, so a failed
// call leaves them empty.
int CKadelLoadMgr::Separate(CKadelPrefSep* separation, CKadelPrefSetting* settings, CStringList& lines) {
  lines.RemoveAll();
  if (!m_wrk || !separation || !settings) return 1;
  const int wanted = PartsWanted(m_wrk, GetMaxGenNo());
  CKadelWrk temp;
  Parts p;
  SeparateStart(separation, settings, &temp, std::min(wanted, kMaxParts), true, p);
  temp.GetStrList(lines, 0x7FFFFFFF, 0);
  ReportDropped(wanted, p.dropped);
  return 0;
}
