// The song's texts on the printed page: the song information text of the conductor track
// ("ZWln:..."), the title, the tempo heading, the chord and marker rows and the lyric rows.
// Every length read from the song bounds what is read of its data.
#include <algorithm>
#include <cstring>
#include <functional>

#include "framework/doc/Lists.h"
#include "framework/doc/PlugSysDoc.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/print/StaffPrintWnd.h"
#include "plugins/staff/window/StaffLayout.h"

namespace zep::staff {

namespace {
constexpr DWORD kEventFilter = 0x3F0FFF;
// These are the type bytes a meta event carries in data[0]; its text or value starts at data[1].
constexpr BYTE kMetaName = 3, kMetaLyric = 5, kMetaMarker = 6, kMetaTempo = 0x51;

// Tells the first byte of a two-byte character. The splitters take the byte after it along
// unexamined, so a second byte that equals a separator, bracket or backslash is not mistaken for
// one. 0x80 itself counts as a single byte.
bool IsLead(BYTE b) { return b > 0x80; }

// Walks the events of the first block of a track (the conductor track when none is given)
// until the visitor returns false; times are song ticks.
void WalkBlocks(CStaffDoc* doc, POSITION track, bool firstBlockOnly,
                const std::function<bool(const tagMPEVENT&, int64_t, POSITION, POSITION)>& visit) {
  // Only the track's position is wanted here. The name and attachment that come with it are
  // released at once, and since t starts zeroed this also holds when the call fails.
  if (!track) {
    POSITION next = nullptr;
    _MPTRACKINFO t{};
    if (!doc->GetFirstTrack(&track, &t, &next, 31)) track = nullptr;
    if (t.name) CoTaskMemFree(t.name);
    if (t.attach) t.attach->Release();
    if (!track) return;
  }
  POSITION block = nullptr, nextBlock = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = doc->GetFirstBlock(track, &block, &b, &nextBlock, 0x1F); ok && block;
       ok = !firstBlockOnly && nextBlock ? doc->GetNextBlock(track, &block, &b, &nextBlock, 0x1F) : FALSE) {
    const int64_t start = b.start;
    if (b.name) CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    // The pointers are cleared because the same record serves the next fetch and is released once
    // more after the loop; a stale pointer would be freed twice.
    b.name = nullptr;
    b.attach = nullptr;
    POSITION event = nullptr, after = nullptr;
    tagMPEVENT e{};
    bool go = true;
    // Event times count from the block's start, so the visitor gets the sum: an event at 480 in a
    // block starting at 1920 arrives as 2400. One record serves all events and is fetched anew
    // even after the visitor returned false, so a visitor must copy whatever it wants to keep of
    // the event's data.
    for (BOOL more = doc->GetFirstEventEx(track, block, &event, &e, &after, kEventFilter); more && event && go;
         more = after ? doc->GetNextEventEx(track, block, &event, &e, &after, kEventFilter) : FALSE)
      go = visit(e, start + e.time, block, event);
    ClearEventRecord(&e);
    if (!go || firstBlockOnly) break;
  }
  // Releases what the last fetch may have filled in when the loop ended without entering its body
  // again.
  if (b.name) CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
}

// A true result means the data is there and holds at least the type byte. PaintLyricRow relies on
// this when it passes e.length - 1, which would wrap around for a length of 0.
bool IsMeta(const tagMPEVENT& e, BYTE type) {
  return e.kind == MPEVENT_META && e.data && e.length >= 1 && e.data[0] == type;
}

// The text is taken by its length, not up to a zero byte; an event holding just its type byte
// gives an empty string.
CString MetaText(const tagMPEVENT& e) {
  return e.length > 1 ? CString(reinterpret_cast<const char*>(e.data + 1), static_cast<int>(e.length - 1)) : CString();
}

// Indexed by the upper four bits of a root byte, with 3 as the natural: 2 is one flat, 4 one
// sharp.
const char* const kAccidentals[] = {"bbb", "bb", "b", "", "#", "##", "###"};
// The index is the chord byte stored in the song, so the order is fixed: an entry put in between
// would rename the chords after it. ChordText checks against the same 35.
const char* const kChordSuffix[35] = {"",      "6",      "M7",     "M7(#11)", "add9",   "M7(9)", "6(9)",
                                      "aug",   "m",      "m6",     "m7",      "m7b5",   "madd9", "m7(9)",
                                      "m7(11)", "mM7",   "mM7(9)", "dim",     "dim7",   "7",     "7sus4",
                                      "7b5",   "7(9)",   "7(#11)", "7(13)",   "7(b9)",  "7(b13)", "7(#9)",
                                      "M7aug", "7aug",   "1+8",    "1+5",     "sus4",   "1+2+5", "cc"};

// A root byte's letter and accidental; empty when it names no note.
CString RootText(BYTE root) {
  // The low four bits are the letter, 1 to 7 from C to B, and the high four the accidental: 0x45
  // gives letter 5, G, and accidental 4, so "G#". A high part of 7 or more leaves the letter bare.
  const int note = root & 0x0F;
  if (note < 1 || note > 7) return CString();
  CString s(static_cast<char>("CDEFGAB"[note - 1]));
  const int acc = root >> 4;
  if (acc < 7) s += kAccidentals[acc];
  return s;
}
}  // namespace

// ---------------------------------------------------------------- parsing

BOOL CStaffPrintWnd::IsSongInfoText(const BYTE* data, DWORD length) {
  // The signature stands behind the type byte, hence the minimum of five bytes. The type byte
  // itself is not tested, so callers check for MPEVENT_META first.
  return data && length >= 5 && std::memcmp(data + 1, "ZWln", 4) == 0;
}

// Splitting starts at data[0], so field 0 holds the type byte together with the signature. The
// title is field 2, the composer 3 and the arranger 5. A zero byte or the eighth ':' ends the
// split. The result is the number of fields reached, at most 8: "a:b" gives 2, and null or empty
// data gives 1 with every field empty.
int CStaffPrintWnd::SplitSongInfoText(const BYTE* data, DWORD length, CString fields[8]) {
  for (int i = 0; i < 8; ++i) fields[i].Empty();
  int field = 0;
  for (DWORD i = 0; data && i < length && data[i]; ++i) {
    if (data[i] == ':') {
      if (++field == 8) break;
      continue;
    }
    fields[field] += static_cast<char>(data[i]);
    if (IsLead(data[i]) && i + 1 < length && data[i + 1]) fields[field] += static_cast<char>(data[++i]);
  }
  return std::min(field + 1, 8);
}

// Sorts a lyric's characters into plain and bracketed text and drops the brackets themselves. The
// caller keeps inBracket between calls, so a bracket may span events: "(la" followed by "li)" puts
// both syllables into the bracketed text.
void CStaffPrintWnd::SplitLyricText(const BYTE* data, DWORD length, CString* text, CString* bracketed,
                                    BOOL* inBracket) {
  text->Empty();
  bracketed->Empty();
  bool opened = false;
  for (DWORD i = 0; data && i < length; ++i) {
    CString* target = *inBracket ? bracketed : text;
    const BYTE c = data[i];
    if (IsLead(c)) {
      // A lead byte at the end of the data has no second byte to take.
      if (i + 1 >= length) break;
      *target += static_cast<char>(c);
      *target += static_cast<char>(data[++i]);
      continue;
    }
    switch (c) {
      // These characters are left out of the print; a backslash before one keeps it.
      case '\n': case '\r': case '%': case '/': case '<': case '>': break;
      case '(': case '[': *inBracket = TRUE; opened = true; break;
      case ')': case ']':
        // A closer whose opener was seen neither here nor in an earlier call turns the text so far
        // into bracketed text: "la)li" gives "la" bracketed and "li" plain. Once this event has
        // had an opener the rule is off, so in "(a)b)" the b stays plain.
        if (!opened && !*inBracket) {
          *bracketed += *text;
          text->Empty();
        }
        *inBracket = FALSE;
        break;
      case '\\':
        // The byte after it stands as it is, and from 0x80 on takes the byte after it along; a
        // "\" ending the data yields nothing.
        if (i + 1 >= length) break;
        *target += static_cast<char>(data[++i]);
        if (data[i] > 0x7F && i + 1 < length) *target += static_cast<char>(data[++i]);
        break;
      case '^': *target += ' '; break;
      default: *target += static_cast<char>(c); break;
    }
  }
}

// Drops the parts in round or square brackets and turns '/' into a line break: "Song(live)/Part 2"
// becomes "Song", a newline and "Part 2". The first closer of the opener's kind ends the dropped
// part, and a bracket left open drops the rest of the title.
CString CStaffPrintWnd::CleanTitle(const CString& raw) {
  CString out;
  char close = 0;
  for (int i = 0; i < raw.GetLength(); ++i) {
    const BYTE c = static_cast<BYTE>(raw[i]);
    // Two-byte characters are handled before the bracket tests, also within a dropped part, so a
    // second byte equal to the closer does not end it.
    if (IsLead(c) && i + 1 < raw.GetLength()) {
      if (!close) {
        out += static_cast<char>(c);
        out += raw[i + 1];
      }
      ++i;
      continue;
    }
    if (close) {
      if (c == static_cast<BYTE>(close)) close = 0;
      continue;
    }
    if (c == '(') close = ')';
    else if (c == '[') close = ']';
    else if (c == '/') {
      // A '/' with nothing kept before it is dropped, or the title would begin with an empty line.
      if (!out.IsEmpty()) out += '\n';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reads an eight-byte chord event: four bytes that identify it, then root, chord kind, bass root
// and bass kind. Root 0x31, kind 10, bass 0x33 and bass kind 0x7F give "Cm7 on E"; with bass kind
// 8 it reads "Cm7 / Em". Other data, or a root that names no note, gives an empty string, which
// PaintConductorRows takes as no chord.
CString CStaffPrintWnd::ChordText(const BYTE* d, DWORD length) {
  if (!d || length != 8 || d[0] != 0x7F || d[1] != kSeqSpecMakerId || d[2] != 0x7B || d[3] != 0x01) return CString();
  CString text = RootText(d[4]);
  if (text.IsEmpty()) return text;
  if (d[5] < 35) text += kChordSuffix[d[5]];
  const CString bass = d[6] == 0x7F ? CString() : RootText(d[6]);
  if (!bass.IsEmpty()) {
    if (d[7] == 0x7F) text += " on " + bass;
    else text += " / " + bass + (d[7] < 35 ? kChordSuffix[d[7]] : "");
  }
  return text;
}

// ---------------------------------------------------------------- reading

void CStaffPrintWnd::GetComposerArranger(CString* composer, CString* arranger) {
  composer->Empty();
  arranger->Empty();
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return;
  // The walk stops at the first song information event, the same one that WriteSongInfo changes.
  // Without one both strings stay empty.
  WalkBlocks(m_doc, nullptr, true, [&](const tagMPEVENT& e, int64_t, POSITION, POSITION) {
    if (e.kind != MPEVENT_META || !IsSongInfoText(e.data, e.length)) return true;
    CString f[8];
    SplitSongInfoText(e.data, e.length, f);
    *composer = f[3];
    *arranger = f[5];
    return false;
  });
}

void CStaffPrintWnd::GetSongTitle(CString* title, BOOL raw) {
  title->Empty();
  CString name;
  {
    CDocAccess read(m_doc);
    if (read.IsOpen())
      WalkBlocks(m_doc, nullptr, true, [&](const tagMPEVENT& e, int64_t, POSITION, POSITION) {
        if (e.kind == MPEVENT_META && IsSongInfoText(e.data, e.length) && title->IsEmpty()) {
          CString f[8];
          SplitSongInfoText(e.data, e.length, f);
          *title = f[2];
        }
        if (IsMeta(e, kMetaName) && name.IsEmpty()) name = MetaText(e);
        // The walk goes on to the block's end because the name and the song information may come
        // in either order. The IsEmpty tests keep the first non-empty text of each.
        return true;
      });
  }
  // EditSongInfo asks for the raw title: it writes back what the dialog shows, so a cleaned title
  // would lose its brackets and slashes in the song.
  if (raw) return;
  *title = CleanTitle(*title);
  // The track name steps in when the stored title is missing or cleaning left nothing of it, and
  // m_strTitle when there is no name either.
  if (title->IsEmpty()) *title = name;
  if (title->IsEmpty()) *title = m_strTitle;
}

// Returns TRUE to go on with the next event and FALSE once a tempo is taken, which is the
// visitor's own convention in WalkBlocks. Events too short for the three tempo bytes are passed
// over.
BOOL CStaffPrintWnd::InitialTempoReader::Take(const tagMPEVENT& e) {
  if (!IsMeta(e, kMetaTempo) || e.length < 4) return TRUE;
  // The tempo is stored as microseconds per quarter note, high byte first: 07 A1 20 is 500000,
  // which gives 120. The division cuts off fractions, and a zero is skipped because it would
  // divide by zero.
  const DWORD us = (static_cast<DWORD>(e.data[1]) << 16) | (static_cast<DWORD>(e.data[2]) << 8) | e.data[3];
  if (us == 0) return TRUE;
  bpm = static_cast<int>(60000000u / us);
  return FALSE;
}

int CStaffPrintWnd::GetInitialTempo() {
  InitialTempoReader reader;
  CDocAccess read(m_doc);
  // Without access, or without a usable tempo event, the result is the value the reader starts
  // with.
  if (!read.IsOpen()) return reader.bpm;
  WalkBlocks(m_doc, nullptr, true,
             [&](const tagMPEVENT& e, int64_t, POSITION, POSITION) { return reader.Take(e) != FALSE; });
  return reader.bpm;
}

// Works in two phases. Under read access it finds the positions and builds the new bytes; then,
// under an edit of its own, it changes the event found or inserts a new one at time 0. FALSE means
// that no access was given, that there is no first track or block, or that the document refused
// the change.
BOOL CStaffPrintWnd::WriteSongInfo(const CString& title, const CString& composer, const CString& arranger) {
  POSITION conductor = nullptr, block = nullptr, found = nullptr;
  std::vector<BYTE> data;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    WalkBlocks(m_doc, nullptr, true, [&](const tagMPEVENT& e, int64_t, POSITION b, POSITION event) {
      // Noted for each event, since the insertion below needs the block when no song information
      // turns up.
      block = b;
      if (e.kind != MPEVENT_META || !IsSongInfoText(e.data, e.length)) return true;
      CString f[8];
      SplitSongInfoText(e.data, e.length, f);
      f[2] = title;
      f[3] = composer;
      f[5] = arranger;
      // Field 0 still begins with the type byte, so the joined string is the complete event data
      // up to the eighth field. A text with fewer fields is filled up to eight.
      CString joined = f[0];
      for (int i = 1; i < 8; ++i) joined += ":" + f[i];
      // Whatever followed the eighth field stays behind it.
      int colons = 0;
      DWORD rest = e.length;
      for (DWORD i = 0; i < e.length; ++i) {
        if (IsLead(e.data[i])) {
          ++i;
          continue;
        }
        // The eighth ':' belongs to the rest: of "ZWln:JP:T:C::A:::x" the closing ":x" is carried
        // over. With fewer than eight, rest stays at the event's length and nothing is appended.
        if (e.data[i] == ':' && ++colons == 8) {
          rest = i;
          break;
        }
      }
      data.assign(reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(joined)),
                  reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(joined)) + joined.GetLength());
      data.insert(data.end(), e.data + rest, e.data + e.length);
      found = event;
      return false;
    });
    POSITION next = nullptr;
    _MPTRACKINFO t{};
    m_doc->GetFirstTrack(&conductor, &t, &next, 31);
    if (t.name) CoTaskMemFree(t.name);
    if (t.attach) t.attach->Release();
    // A first block without events never called the visitor, so its position is fetched here.
    if (!block) {
      _MPBLOCKINFO b{};
      POSITION nb = nullptr;
      m_doc->GetFirstBlock(conductor, &block, &b, &nb, 0x1F);
      if (b.name) CoTaskMemFree(b.name);
      if (b.attach) b.attach->Release();
    }
  }
  if (!conductor || !block) return FALSE;
  tagMPEVENT e{};
  e.kind = MPEVENT_META;
  e.format = MPTIME_TICKS;
  if (found) {
    CDocEdit edit(m_doc, IDS_EVENT_CHANGE);
    if (!edit.IsOpen()) return FALSE;
    tagMPEVENT old{};
    if (!m_doc->GetEventEx(conductor, block, found, &old, kEventFilter)) return FALSE;
    // The new record takes over the old one's time and other values; only attachment, length and
    // data are replaced. It borrows the vector's buffer, while old keeps its own pointers for
    // ClearEventRecord.
    e = old;
    e.attach = nullptr;
    e.length = static_cast<DWORD>(data.size());
    e.data = data.data();
    const BOOL ok = m_doc->SetEvent(conductor, block, &found, &e, 0xFFFFFFFF, FALSE);
    ClearEventRecord(&old);
    return ok;
  }
  CString text;
  // The empty places keep the layout that SplitSongInfoText reads: title, composer and arranger
  // land in fields 2, 3 and 5.
  text.Format("ZWln:JP:%s:%s::%s:::", static_cast<LPCSTR>(title), static_cast<LPCSTR>(composer),
              static_cast<LPCSTR>(arranger));
  // The type byte goes first, so that IsSongInfoText finds "ZWln" at data + 1.
  data.assign(1, 1);
  data.insert(data.end(), reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(text)),
              reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(text)) + text.GetLength());
  CDocEdit edit(m_doc, IDS_INSERT_EVENT);
  if (!edit.IsOpen()) return FALSE;
  e.time = 0;
  e.length = static_cast<DWORD>(data.size());
  e.data = data.data();
  POSITION inserted = nullptr;
  return m_doc->InsertEvent(conductor, block, &e, &inserted, FALSE);
}

// ---------------------------------------------------------------- painting

void CStaffPrintWnd::PaintCredits(CDC* dc, int page) {
  // Page 1 carries the centred title, the composer and arranger lines and the tempo. Later pages
  // get at most the title at the right and the page number. Heights are negative because y falls
  // down the page.
  CFont titleFont;
  if (page == 1 || m_bSongNameAfterPage1) {
    CString title;
    GetSongTitle(&title, FALSE);
    if (MakeTextFont(&titleFont, IDS_FONT_TITLE, page == 1 ? 0 : IDS_TITLE_HEIGHT_LATER, TRUE)) {
      CFont* old = dc->SelectObject(&titleFont);
      CRect r(m_rcPage.left, m_rcPage.top, page == 1 ? m_rcPage.right : m_nStaffRight, -100);
      // DT_SINGLELINE is left out so that the line breaks made by CleanTitle take effect.
      dc->DrawText(title, &r, (page == 1 ? DT_CENTER : DT_RIGHT) | DT_TOP | DT_NOPREFIX);
      // The old font goes back before titleFont is destroyed, as GDI fonts must not be deleted
      // while selected.
      dc->SelectObject(old);
    }
  }
  CFont font;
  if (!MakeTextFont(&font, IDS_FONT_TITLE, 0, TRUE)) return;
  CFont* old = dc->SelectObject(&font);
  if (m_bPageNumbers) {
    CString n;
    n.Format("-%d-", page);
    CRect r = m_rcPage;
    dc->DrawText(n, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (page == 1) {
    CString composer, arranger, c, a, lines[2];
    GetComposerArranger(&composer, &arranger);
    c.LoadString(IDS_PRINT_COMPOSER);
    a.LoadString(IDS_PRINT_ARRANGER);
    lines[0] = composer.IsEmpty() ? CString() : c + composer;
    lines[1] = arranger.IsEmpty() ? CString() : a + arranger;
    // Both lines share one left edge, placed so that the wider one ends at the staff's right edge.
    // Each keeps its own height, so the arranger does not move up when there is no composer.
    const int wide = std::max(dc->GetTextExtent(lines[0]).cx, dc->GetTextExtent(lines[1]).cx);
    const int bottoms[2] = {-150, -200};
    for (int i = 0; i < 2; ++i) {
      if (lines[i].IsEmpty()) continue;
      CRect r(m_nStaffRight - wide, m_rcPage.top, m_nStaffRight, bottoms[i]);
      dc->DrawText(lines[i], &r, DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (m_bPrintTempo) PaintTempoHeading(dc);
  }
  dc->SelectObject(old);
}

void CStaffPrintWnd::PaintTempoHeading(CDC* dc) {
  // Each row printed above the first system pushes the heading down by 50: -280 without rows, -380
  // with both chords and markers.
  int b = m_bPrintChords ? -330 : -280;
  if (m_bPrintMarkers) b -= 50;
  // The small size's first system rises to the heading's baseline: its measure number and clef
  // would run into the heading, which then stands on the number's top.
  b = std::max(b, FirstSystemY() + MeasureNumberTop());
  CFont music;
  MakeMusicFont(&music, m_nMusicFontHeight, "ZVmusic3");
  CFont* old = dc->SelectObject(&music);
  const char note = static_cast<char>(0xEE);
  CRect r(m_nStaffLeft, m_rcPage.top, m_rcPage.right, b - (m_bSmallSize ? 40 : 60));
  dc->DrawText(&note, 1, &r, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
  // The text continues at the glyph's right edge with its own bottom, as the glyph's box reaches
  // 40 or 60 units lower.
  r.left += dc->GetTextExtent(&note, 1).cx;
  r.bottom = b;
  CFont font;
  if (MakeTextFont(&font, IDS_FONT_TITLE, 0, TRUE)) {
    dc->SelectObject(&font);
    CString text;
    text.Format(" = %d", GetInitialTempo());
    dc->DrawText(text, &r, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
  }
  dc->SelectObject(old);
}

void CStaffPrintWnd::PaintConductorRows(CDC* dc, int markerY, const std::vector<double>& ticks) {
  if (!m_bPaint || (!m_bPrintMarkers && !m_bPrintChords)) return;
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return;
  CFont markerFont, chordFont;
  MakeTextFont(&markerFont, IDS_FONT_MARKER, 0, FALSE);
  MakeTextFont(&chordFont, IDS_FONT_CHORD, 0, FALSE);
  CFont* old = dc->GetCurrentFont();
  // Chords stand 50 units below the markers and move into their row when no markers are printed.
  const int chordY = m_bPrintMarkers ? markerY - 50 : markerY;
  WalkBlocks(m_doc, nullptr, true, [&](const tagMPEVENT& e, int64_t time, POSITION, POSITION) {
    // The end time is excluded, so an event exactly on a line break is painted on the following
    // line and not twice.
    if (time < m_nLineStartTime || time >= m_nLineEndTime || e.kind != MPEVENT_META || !e.data) return true;
    if (m_bPrintMarkers && IsMeta(e, kMetaMarker)) {
      dc->SelectObject(&markerFont);
      dc->TextOut(TickX(ticks, time), markerY, MetaText(e));
    } else if (m_bPrintChords) {
      const CString chord = ChordText(e.data, e.length);
      if (!chord.IsEmpty()) {
        dc->SelectObject(&chordFont);
        dc->TextOut(TickX(ticks, time), chordY, chord);
      }
    }
    return true;
  });
  dc->SelectObject(old);
}

void CStaffPrintWnd::PaintLyricRow(CDC* dc, POSITION track, int y, const std::vector<double>& ticks) {
  if (!m_bPaint || !dc) return;
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return;
  CFont lyricFont, bracketFont;
  MakeTextFont(&lyricFont, IDS_FONT_LYRIC, 0, FALSE);
  MakeTextFont(&bracketFont, IDS_FONT_LYRIC_BRACKET, 0, FALSE);
  CString h;
  h.LoadString(IDS_FONT_LYRIC_BRACKET + 1);
  // The distance from the bracketed row to the plain one is a number in the string resource after
  // the bracket font's; text without a number counts as 0.
  const int below = std::atoi(h);
  CFont* old = dc->GetCurrentFont();
  // Held outside the visitor so that a bracket opened in one event lasts into the next. Events
  // outside the line return before the split and leave it unchanged.
  BOOL inBracket = FALSE;
  WalkBlocks(m_doc, track, false, [&](const tagMPEVENT& e, int64_t time, POSITION, POSITION) {
    if (time < m_nLineStartTime || time >= m_nLineEndTime || !IsMeta(e, kMetaLyric)) return true;
    CString text, bracketed;
    SplitLyricText(e.data + 1, e.length - 1, &text, &bracketed, &inBracket);
    const int x = TickX(ticks, time);
    if (!bracketed.IsEmpty()) {
      dc->SelectObject(&bracketFont);
      dc->TextOut(x, y, bracketed);
    }
    dc->SelectObject(&lyricFont);
    dc->TextOut(x, y + below, text);
    return true;
  });
  dc->SelectObject(old);
}

}  // namespace zep::staff
