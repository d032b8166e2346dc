#include "plugins/staff/notation/StaffMeasure.h"

#include <algorithm>
#include <new>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffSetting.h"

namespace {

// Step/accidental by key signature index and pitch class.
const NoteName kNoteNames[15][12] = {
    {{0, 0}, {1, 2}, {2, 5}, {2, 2}, {3, 2}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {6, 5}, {6, 2}, {7, 2}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {3, 2}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {6, 5}, {6, 2}, {7, 2}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {3, 2}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {7, 2}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {7, 2}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0}},
    {{-1, 1}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0}},
    {{-1, 1}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 4}, {4, 1}, {5, 0}, {5, 1}, {6, 0}},
    {{-1, 1}, {0, 1}, {0, 4}, {1, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 4}, {4, 1}, {5, 0}, {5, 1}, {6, 0}},
    {{-1, 1}, {0, 1}, {0, 4}, {1, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 4}, {4, 1}, {4, 4}, {5, 1}, {6, 0}},
};

// Letters as bits (C 1 .. B 64) in the order sharps and flats are added.
constexpr BYTE kSharpOrder[7] = {8, 1, 16, 2, 32, 4, 64};
constexpr BYTE kFlatOrder[7] = {64, 4, 32, 2, 16, 1, 8};

// The event filter of a measure's walk: every kind, with attachments.
constexpr DWORD kEventFilter = 0x203F0FFF;

// Staff kinds.
constexpr BYTE kNormal = 0, kByChannel = 1, kPercussion = 2, kTablature = 3, kThreeStaves = 4;

int Clamp127(int k) { return std::clamp(k, 0, 127); }

// Which stave a note goes to, and the voice list it belongs to.
void AssignStave(const CStaffSetting& s, BYTE placement, DWORD channel, int key, BYTE* home, BYTE* stave) {
  const BYTE kind = s.m_byte0;
  *home = *stave = 0;
  if (kind == kNormal && s.m_byte1) {
    *home = key < s.m_byte8 ? 1 : 0;
    if (placement >= 1 && placement <= 3) *home = placement == 1 ? 0 : 1;
    *stave = *home;
  } else if (kind == kByChannel) {
    *home = channel == s.m_group1[1] ? 1 : 0;
    *stave = placement == 0 ? *home : placement == 1 ? 0 : 1;
    if (placement != 0) *home = *stave;
  } else if (kind == kThreeStaves) {
    *home = channel == s.m_group1[0] ? 0 : channel == s.m_group1[1] ? 1 : 2;
    *stave = placement == 0 ? *home : static_cast<BYTE>(placement - 1);
    if (placement != 0) *home = *stave;
  }
}

// The clef's shift of a staff position on its stave.
int ClefStepOffset(int stave, WORD clefs) {
  static const int kShift[3][4] = {{0, 12, 6, 8}, {-12, 0, -6, -4}, {-24, -12, -18, -16}};
  const int clef = (clefs >> (4 * stave)) & 0x0F;
  return stave >= 0 && stave <= 2 && clef <= 3 ? kShift[stave][clef] : 0;
}

bool StaveHidden(int stave, WORD hidden) { return ((hidden >> (4 * stave)) & 0x0F) != 0; }

// The channels a staff kind shows, in stave (string) order.
int StaveChannels(const CStaffSetting& s, const BYTE** channels) {
  *channels = s.m_group1;
  switch (s.m_byte0) {
    case kByChannel: return 2;
    case kThreeStaves: return 3;
    case kTablature: return 6;
    default: return 0;
  }
}

}  // namespace

NoteName NoteNameAt(int keySig, int pitchClass) {
  if (keySig < 0 || keySig > 14) keySig = 7;
  return kNoteNames[keySig][((pitchClass % 12) + 12) % 12];
}

BYTE KeySignatureLetters(int keySig) {
  BYTE letters = 0;
  if (keySig >= 8 && keySig <= 14)
    for (int i = 0; i < keySig - 7; ++i) letters |= kSharpOrder[i];
  if (keySig >= 0 && keySig <= 6)
    for (int i = 0; i < 7 - keySig; ++i) letters |= kFlatOrder[i];
  return letters;
}

int KeySignatureAlteration(int keySig, int letter) {
  if (!(KeySignatureLetters(keySig) & (1 << letter))) return 0;
  return keySig > 7 ? 1 : -1;
}

CStaffMeasure::CStaffMeasure() = default;

CStaffMeasure::~CStaffMeasure() {
  for (CSymHead* h : m_owned) delete h;
}

void CStaffMeasure::ClearWork() {
  for (CSymHead* h : m_owned) delete h;
  m_owned.clear();
  m_work.clear();
}

// ---------------------------------------------------------------- tables

void CStaffMeasure::MakeGridTables() {
  const int t = m_tpq;
  int dotted = 6 * t, triplet = (t / 3) * 8;
  for (int q = 1; q <= 7; ++q) {
    m_plain[q] = 4 * t / (1 << (q - 1));
    m_dotted[q] = dotted;
    m_triplet[q] = m_triplet2[q] = triplet;
    dotted /= 2;
    triplet /= 2;
  }
  for (int n = 4; n <= 7; ++n)
    for (int k = 0; k < 7; ++k) m_tuplet4to7[n - 4][k] = (t / 4) * (1 << (6 - k)) / n;
  for (int n = 8; n <= 15; ++n)
    for (int k = 0; k < 7; ++k) m_tuplet8to15[n - 8][k] = (t / 2) * (1 << (6 - k)) / n;
}

void CStaffMeasure::MakeBeatLevels() {
  const int m = m_measureLength, b = m_beatLength, g = GridStep(), e = m_denomExp;
  const int half = 2 * m_tpq, quarter = m_tpq;
  int n = 0;
  auto fill = [&](unsigned v, int from) {
    n = from;
    do {
      m_beatLevels[n++] = v;
      v /= 2;
    } while (static_cast<int>(v) > g && n < 9);
  };
  auto span = [&](int one, int two, int more) {
    m_beamSpan[0] = one;
    m_beamSpan[1] = two;
    m_beamSpan[2] = m_beamSpan[3] = more;
  };
  switch (m_numerator) {
    case 2: fill(m / 2, 0); span(m / 2, m / 2, m / 2); break;
    case 3: fill(m / 3, 0); span(e > 2 ? m : m / 3, m / 3, m / 3); break;
    case 4: fill(m / 2, 0); span(e <= 2 ? half : quarter, quarter, m / 4); break;
    case 6:
      m_beatLevels[0] = m / 2;
      m_beatLevels[1] = m / 6;
      fill(m / 12, 2);
      span(e <= 1 ? m / 6 : m / 2, e <= 2 ? m / 6 : m / 2, m / 6);
      break;
    case 9:
      m_beatLevels[0] = m / 3;
      m_beatLevels[1] = m / 9;
      fill(m / 18, 2);
      span(e <= 1 ? m / 9 : m / 3, e <= 2 ? m / 9 : m / 3, m / 9);
      break;
    case 12:
      m_beatLevels[0] = m / 2;
      m_beatLevels[1] = m / 4;
      m_beatLevels[2] = m / 12;
      fill(m / 24, 3);
      span(e <= 1 ? m / 12 : m / 4, e <= 2 ? m / 12 : m / 4, m / 12);
      break;
    default: fill(b, 0); span(quarter, quarter, quarter); break;
  }
  n = std::min(n, 8);
  m_beatLevels[n] = static_cast<unsigned>(g);
  m_levelCount = n + 1;
}

unsigned CStaffMeasure::RoundToGrid(unsigned t) const {
  const unsigned step = static_cast<unsigned>(GridStep());
  return (t + step / 2) / step * step;
}

unsigned CStaffMeasure::QuantizeTime(unsigned t) const {
  const unsigned plain = static_cast<unsigned>(m_plain[m_displayQuantize]);
  const unsigned triplet = static_cast<unsigned>(m_triplet[m_displayQuantize]);
  const unsigned a = (t + plain / 2) / plain * plain;
  const unsigned b = triplet ? (t + triplet / 2) / triplet * triplet : a;
  const unsigned da = a > t ? a - t : t - a, db = b > t ? b - t : t - b;
  return db < da ? b : a;
}

// ---------------------------------------------------------------- lists

void CStaffMeasure::AddCarryOut(CSymHead* head) {
  for (POSITION p = m_carryOut->GetTailPosition(); p;) {
    const POSITION here = p;
    auto* h = static_cast<CSymHead*>(m_carryOut->GetPrev(p));
    if (h->m_time < head->m_time) {
      m_carryOut->InsertAfter(here, head);
      return;
    }
  }
  m_carryOut->AddHead(head);
}

void CStaffMeasure::InsertSortedAfter(CSymHead* head) {
  auto it = m_work.end();
  while (it != m_work.begin() && (*(it - 1))->m_time > head->m_time) --it;
  m_work.insert(it, head);
  head->m_placed = true;
}

// ---------------------------------------------------------------- build

BYTE CStaffMeasure::Build(CStaffDoc* doc, POSITION track, POSITION block, POSITION* eventCursor, int measure,
                          const CStaffFont* font, CPtrList* carryIn, CPtrList* carryOut, int keySig,
                          int displayQuantize, int transposition, int tpq, const CStaffSetting* setting, WORD clefs,
                          int blockStart) {
  m_doc = doc;
  m_tpq = tpq > 0 ? tpq : 480;
  m_space = font ? font->m_staffSpace : 0;
  m_staff = setting;
  m_staveGap = setting ? static_cast<int>(setting->m_value23 & 0xFF) * 2 - 4 : 0;
  m_clefs = clefs;
  m_displayQuantize = static_cast<BYTE>(std::min(displayQuantize, 7));
  m_keySig = static_cast<BYTE>(keySig > 14 || keySig < 0 ? 7 : keySig);
  StaffMeasureInfo info{};
  if (!doc->GetMeasureInfo(measure, &info)) return kBuildRefused;
  m_measureLength = static_cast<int>(info.measureLength);
  m_beatLength = static_cast<int>(info.beatLength);
  m_numerator = info.numerator;
  m_denomExp = info.exponent;
  m_carryOut = carryOut;
  // Out of the tables: nothing to build at this grid.
  if (m_displayQuantize < 1) return kBuildRefused;
  MakeGridTables();
  const int g = GridStep();
  if (m_denomExp >= m_displayQuantize || g <= 0 || m_measureLength % g || m_beatLength % g) return kBuildRefused;
  MakeBeatLevels();
  int64_t start = 0, next = 0;
  if (!doc->PositionToTicks(measure, 1, 0, &start, MPTIME_TICKS, 0) ||
      !doc->PositionToTicks(measure + 1, 1, 0, &next, MPTIME_TICKS, 0))
    return kBuildRefused;
  m_measureStart = static_cast<int>(start);
  m_measureInBlock = m_measureStart - blockStart;
  m_measure = measure;

  // The attachment of every event read is its own: an event without one reads as the key
  // signature's letters (a word that is not negative: a note that is not shown).
  auto freshAttach = [&]() {
    ScoreAttachRecord a{};
    auto* bytes = reinterpret_cast<BYTE*>(&a);
    for (int i = 0; i < 22; ++i) bytes[i] = KeySignatureLetters(m_keySig);
    return a;
  };

  // Heads the previous measure handed over.
  while (carryIn && !carryIn->IsEmpty()) {
    auto* h = static_cast<CSymHead*>(carryIn->RemoveHead());
    tagMPEVENT e{};
    _MPBLOCKINFO b{};
    const bool read = doc->GetBlock(h->m_track, h->m_block, &b, 31) &&
                      doc->GetEvent(h->m_track, h->m_block, h->m_event, &e, kEventFilter);
    if (b.name) CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    ScoreAttachRecord attach = freshAttach();
    doc->GetEventAttachment(&e, &attach);
    const int heldStart = static_cast<int>(b.start);
    const POSITION heldTrack = h->m_track, heldBlock = h->m_block, heldEvent = h->m_event;
    // A head handed over before it was placed is converted afresh; a placed one is tied from.
    CSymHead* predecessor = h;
    if (!h->m_placed) {
      delete h;
      predecessor = nullptr;
    } else {
      h->m_tieNext = 1;
    }
    CSymHead* back = nullptr;
    BYTE r = kBuildOk;
    if (read) {
      m_measureInBlock = m_measureStart - heldStart;
      r = AddHostNote(heldTrack, heldBlock, heldEvent, e, attach, predecessor, &back, transposition, heldStart);
    }
    ClearEventRecord(&e);
    if (r != kBuildOk) {
      ClearWork();
      return r;
    }
    if (back) AddCarryOut(back);
  }
  m_measureInBlock = m_measureStart - blockStart;

  // The block's host notes up to the next measure. The cursor is the host's walk position:
  // reading at it hands out that event and the position after it.
  while (eventCursor && *eventCursor) {
    tagMPEVENT e{};
    POSITION at = nullptr, after = *eventCursor;
    if (!doc->GetNextEventEx(track, block, &at, &e, &after, kEventFilter) || !at) {
      ClearEventRecord(&e);
      break;
    }
    ScoreAttachRecord attach = freshAttach();
    doc->GetEventAttachment(&e, &attach);
    if (e.time + blockStart >= next) {
      ClearEventRecord(&e);
      break;
    }
    *eventCursor = after;
    BYTE r = kBuildOk;
    CSymHead* back = nullptr;
    if ((e.kind == MPEVENT_NOTE || IsTaggedDataEvent(e)) && attach.item < 0)
      r = AddHostNote(track, block, at, e, attach, nullptr, &back, transposition, blockStart);
    ClearEventRecord(&e);
    if (r != kBuildOk) {
      ClearWork();
      return r;
    }
    if (back) AddCarryOut(back);
  }
  return kBuildOk;
}

BYTE CStaffMeasure::AddHostNote(POSITION track, POSITION block, POSITION event, const tagMPEVENT& e,
                                const ScoreAttachRecord& attach, CSymHead* predecessor, CSymHead** handedBack,
                                int transposition, int blockStart) {
  *handedBack = nullptr;
  const CStaffSetting empty;
  const CStaffSetting& s = m_staff ? *m_staff : empty;
  const bool tagged = e.kind != MPEVENT_NOTE;
  const int key = tagged ? e.data[1] & 0x7F : e.bytes[0] & 0x7F;
  const int d = tagged ? static_cast<int>(e.data[4] | e.data[5] << 8 | e.data[6] << 16 | e.data[7] << 24)
                       : static_cast<int>(e.duration);
  const BYTE kind = s.m_byte0;
  const BYTE* channels = nullptr;
  const int channelCount = StaveChannels(s, &channels);
  int string = 0;
  if (channelCount) {
    int found = -1;
    for (int i = 0; i < channelCount; ++i)
      if (channels[i] == e.channel && found < 0) found = i;
    if (found < 0) return kBuildOk;
    string = kind == kTablature ? found : 0;
  }
  BYTE stave = 0, home = 0, voice = attach.display[0];
  int position = 0, percHead = -1;
  if (kind == kPercussion) {
    const CStaffPercNote* note = s.Note(key);
    const CStaffPercGroup* group = note ? s.Group(note->m_group) : nullptr;
    if (!group || group->m_position == 15 || (group->m_stave && !s.m_byte1)) return kBuildOk;
    stave = group->m_stave ? 1 : 0;
    home = static_cast<BYTE>((group->m_stave ? 2 : 0) + (group->m_stem ? 1 : 0));
    voice = group->m_stem ? 2 : 1;
    position = (stave == 0 ? 49 : 37) - group->m_position;
    percHead = note->m_head + 21;
  } else {
    AssignStave(s, attach.display[2], e.channel, key, &home, &stave);
    const int shown = Clamp127(key + transposition + (kind == kTablature ? 12 : 0));
    position = (shown / 12) * 7 + NoteNameAt(m_keySig, shown % 12).step + ClefStepOffset(stave, m_clefs);
  }
  if (StaveHidden(stave, m_hiddenStaves)) return kBuildOk;

  // Onset and remaining length in the measure.
  const int t = static_cast<int>(e.time) - m_measureInBlock;
  BYTE tie = 0;
  int onset = 0, raw = 0, remaining = d;
  if (t < 0) {
    const unsigned h = QuantizeTime(static_cast<unsigned>(-t));
    if (h != 0) {
      if (d <= static_cast<int>(h)) return kBuildOk;
      tie |= kTieFromPrevious;
    }
    remaining = d < -t ? 0 : d + t;
  } else {
    onset = static_cast<int>(QuantizeTime(static_cast<unsigned>(t)));
    raw = t;
  }
  auto* head = new (std::nothrow) CSymHead;
  if (!head) return kBuildNoMemory;
  head->m_track = track;
  head->m_block = block;
  head->m_event = event;
  if (tie & kTieFromPrevious) head->m_tiePartner = predecessor;
  head->m_time = onset;
  head->m_length = remaining;
  head->m_stave = stave;
  head->m_homeStave = home;
  head->m_voice = voice;
  head->m_percHead = percHead;
  head->m_absTime = m_measureStart + onset;
  head->m_rawTime = raw;
  head->m_noteNumber = key;
  head->m_staffPos = position - (stave == 1 ? m_staveGap : stave == 2 ? 2 * m_staveGap : 0);
  head->m_y = m_space * 37 - (m_space * head->m_staffPos) / 2;
  head->m_percMapped = tagged ? 1 : 0;
  if (kind == kTablature) {
    head->m_tabPos = (33 - 2 * string) - m_staveGap;
    head->m_tabY = m_space * 37 - (m_space * head->m_tabPos) / 2;
    const int fret = key - s.m_group2[string];
    head->m_tabGlyph = fret >= 0 && fret <= 24 ? fret + 31 : 56;
  }
  if (onset >= m_measureLength) {
    // Not placed: it belongs to the next measure.
    head->m_tieFlags = tie;
    *handedBack = head;
    return kBuildOk;
  }
  if (onset + remaining > m_measureLength) {
    if (static_cast<int>(QuantizeTime(static_cast<unsigned>(m_measureLength - t))) < d) {
      tie |= kTieIntoNext;
      *handedBack = head;
    }
    head->m_length = m_measureLength - onset;
  }
  head->m_tieFlags = tie;
  m_owned.push_back(head);
  InsertSortedAfter(head);
  return kBuildOk;
}

// ---------------------------------------------------------------- finish

BYTE CStaffMeasure::Finish(int transposition) {
  AssignAccidentals(transposition);
  return kBuildOk;
}

void CStaffMeasure::AssignAccidentals(int transposition) {
  int altered[3][11][7];
  BYTE written[3][11][7] = {};
  for (auto& stave : altered)
    for (auto& octave : stave)
      for (int letter = 0; letter < 7; ++letter) octave[letter] = KeySignatureAlteration(m_keySig, letter);
  for (CSymHead* h : m_work) {
    // The transposed key is an int: a key outside the memory's eleven octaves takes the
    // accidental the key signature's table gives it.
    const int k = h->m_noteNumber + transposition;
    const int p = ((k % 12) + 12) % 12;
    const NoteName name = NoteNameAt(m_keySig, p);
    const int c = name.accidental;
    int octave = k / 12 - (name.step == -1 ? 1 : 0) + (name.step == 7 ? 1 : 0);
    if (octave == -1) octave = 0;
    const int letter = (name.step + 7) % 7;
    if (k < 0 || k > 131 || octave < 0 || octave > 10 || h->m_stave > 2) {
      h->m_accidental = c == 0 ? 0 : c;
      continue;
    }
    int& a = altered[h->m_stave][octave][letter];
    BYTE& w = written[h->m_stave][octave][letter];
    int r = 0;
    switch (c) {
      case 1: if (a != 1) { r = 1; a = 1; w = 1; } break;
      case 2: if (a != -1) { r = 2; a = -1; w = 1; } break;
      case 4: if (a != 2) { r = 4; a = 2; w = 1; } break;
      case 5: if (a != -2) { r = 5; a = -2; w = 1; } break;
      case 0: if (a == -2 || a == -1 || a == 1 || a == 2) { r = 3; a = 3; w = 1; } break;
      default: break;
    }
    h->m_accidental = r;
  }
}
