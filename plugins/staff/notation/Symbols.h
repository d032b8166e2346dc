// The notation symbols a measure is made of. A head stands for one note (from a host note
// event or a score item) at its onset in the measure, on a stave and staff position, with its
// tie flags and the accidental it shows.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/Pool.h"
#include "platform/afx/ui/Geometry.h"
#include "platform/win32/Types.h"

class CDC;
class CStaffFont;
class CSymNote;
class CSymHead;
class CSymRest;
class CSymScHead;
class CSymGrace;
class CSymBeamGroup;
class CSymGraceGroup;
class CSymMark;

// One selected event of the staff window: a head matches on its block and event handles, or,
// with a score index, on block, score index and owner.
struct StaffSelEntry {
  POSITION block = nullptr, event = nullptr;
  int scoreIndex = -1;
  LONG scoreOwner = -1;
  int kind = -1;  // a connected mark's link type, or the placement of a mark a note draws, for a mark selection
  int code = -1;  // the mark code of a mark a note draws
};
using StaffSelection = std::vector<StaffSelEntry>;

// Colours of the staff display.
inline constexpr COLORREF kStaffSelected = RGB(255, 106, 0), kStaffPercMapped = RGB(0, 128, 128),
                          kStaffScoreValue = RGB(128, 0, 128), kStaffScoreItem = RGB(0, 0, 128),
                          kStaffPlain = RGB(0, 0, 0);

// What every symbol of a measure answers; kinds are told apart by their class. `pass` is 0 for
// the staff, 1 for the tablature pass.
class CSymBase : public CObject {
 public:
  // `marks` is the staff's list of selected marks, for the marks a symbol draws itself.
  virtual int Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* selection,
                   int pass, const StaffSelection* marks) = 0;
  virtual void DrawTie(CDC*, CStaffFont*) {}
  virtual int GetTime() const = 0;
  virtual CSymBase* HitTest(int, int) { return nullptr; }
  virtual int GetFlagCount() const { return 0; }
  virtual void ClearRect() {}
  virtual int GetTupletId() const { return 0; }
  virtual int GetTupletKind() const { return 0; }
  // The symbol as its class, none when it is another.
  virtual CSymNote* AsChord() { return nullptr; }
  virtual CSymHead* AsHead() { return nullptr; }
  virtual CSymRest* AsRest() { return nullptr; }
  virtual CSymScHead* AsScoreHead() { return nullptr; }
  virtual CSymGrace* AsGrace() { return nullptr; }
  // AsChord without a call, for the walks over a voice's symbols.
  CSymNote* Chord();

 protected:
  struct ChordTag {};
  CSymBase() = default;
  explicit CSymBase(ChordTag) : m_chord(true) {}

 private:
  bool m_chord = false;
};
// A short list of pointers held in place; a longer one moves to the heap. Chords and groups
// are made by the thousand per line and seldom hold more than a few members.
template <class T, size_t N>
class SmallList {
 public:
  SmallList() = default;
  // A list of one, as a chord starts with its first head.
  explicit SmallList(T* first) : m_size(1) { m_inline[0] = first; }
  SmallList(std::initializer_list<T*> items) {
    for (T* p : items) push_back(p);
  }
  SmallList(const SmallList& o) { *this = o; }
  SmallList& operator=(const SmallList& o) {
    if (this == &o) return *this;
    clear();
    for (T* p : o) push_back(p);
    return *this;
  }
  ~SmallList() {
    if (m_data != m_inline) delete[] m_data;
  }
  T** begin() { return m_data; }
  T** end() { return m_data + m_size; }
  T* const* begin() const { return m_data; }
  T* const* end() const { return m_data + m_size; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  T* front() const { return m_data[0]; }
  T* back() const { return m_data[m_size - 1]; }
  T*& operator[](size_t i) { return m_data[i]; }
  T* operator[](size_t i) const { return m_data[i]; }
  void clear() { m_size = 0; }
  [[gnu::always_inline]] void push_back(T* p) {
    if (m_size >= m_capacity) Grow();
    m_data[m_size++] = p;
  }
  T** insert(T** at, T* p) {
    const size_t i = static_cast<size_t>(at - m_data);
    if (m_size >= m_capacity) Grow();
    std::copy_backward(m_data + i, m_data + m_size, m_data + m_size + 1);
    m_data[i] = p;
    ++m_size;
    return m_data + i;
  }
  template <class It>
  void insert(T** at, It first, It last) {
    for (; first != last; ++first) at = insert(at, *first) + 1;
  }
  template <class It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  T** erase(T** first, T** last) {
    const size_t n = static_cast<size_t>(last - first);
    for (T** p = first; p + n < end(); ++p) *p = *(p + n);
    m_size -= n;
    return first;
  }
  // How many lists of this kind moved to the heap so far, on any thread: lists made after a
  // count that is still the same hold nothing to free.
  static size_t Grown() noexcept { return s_grown.load(std::memory_order_relaxed); }

 private:
  // Seldom wanted: kept out of the adding calls, which are made in place.
  [[gnu::noinline]] void Grow() {
    s_grown.fetch_add(1, std::memory_order_relaxed);
    const size_t capacity = m_capacity < N ? N * 2 : m_capacity * 2;
    T** bigger = new T*[capacity];
    std::copy(m_data, m_data + m_size, bigger);
    if (m_data != m_inline) delete[] m_data;
    m_data = bigger;
    m_capacity = capacity;
  }
  // Read only below m_size: left unset.
  T* m_inline[N];
  T** m_data = m_inline;
  size_t m_size = 0, m_capacity = N;
  // One count for every thread: a measure made on one thread may end on another, after the
  // hand-over that orders its lists' changes before, and the count's with them.
  static inline std::atomic<size_t> s_grown{0};
};

// Room for the short lists a measure keeps (its voices, chords and groups) from the thread's
// pool of small blocks: a line makes and drops them by the thousand.
template <class T>
struct PooledAllocator {
  using value_type = T;
  PooledAllocator() = default;
  template <class U>
  PooledAllocator(const PooledAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(zep::afx::PoolAlloc(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { zep::afx::PoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PooledAllocator<U>&) const {
    return true;
  }
};
template <class T>
using PooledVector = std::vector<T, PooledAllocator<T>>;

// Whether ending an object of the class does nothing but its object base's (no member to end):
// an arena then gives its room back without a call for each object.
template <class T>
inline constexpr bool kEndsNothing = false;
// For a class whose objects hold something to end only when one of their short lists moved to
// the heap: the count of such moves (SmallList::Grown). Objects made while the count
// stays the same end with nothing to do.
template <class T>
struct ListGrowths {
  static constexpr bool kCounted = false;
  static size_t Count() noexcept { return 0; }
};

// Objects of one kind that live and go together, made in place in chunks of a few from the
// thread's pool: a measure makes a chord for nearly every head and drops them all at once, and
// a chunk costs one block for several objects. Addresses stay put until Clear. Built with
// AddressSanitizer, every object has a chunk of its own, so that a use after Clear is seen.
template <class T>
class SymbolArena {
 public:
  SymbolArena() = default;
  SymbolArena(const SymbolArena&) = delete;
  SymbolArena& operator=(const SymbolArena&) = delete;
  ~SymbolArena() { Clear(); }

  // A new object made with `args`; none without memory.
  template <class... Args>
  T* Make(Args&&... args) noexcept {
    if (m_free == m_end && !AddChunk()) [[unlikely]]
      return nullptr;
    void* at = m_free->bytes;
    // Without arguments default-initialised, as `new T` makes it: its members' initialisers
    // only, no clearing of the whole object before them.
    T* made = nullptr;
    if constexpr (sizeof...(Args) == 0)
      made = ::new (at) T;
    else
      made = ::new (at) T(std::forward<Args>(args)...);
    ++m_free;
    return made;
  }
  // Counted from the chunks, which are full but the last, and not as each object is made.
  size_t size() const {
    return m_last ? (m_chunks - 1) * kPerChunk + static_cast<size_t>(m_free - m_last->slots) : 0;
  }
  // Ends every object, the latest first, and gives the chunks back.
  void Clear() noexcept {
    Chunk* c = m_last;
    if (!c) return;
    // None of the objects holds anything when no list of theirs grew since the first was made.
    const bool end = !kEndsNothing<T> && !(ListGrowths<T>::kCounted && ListGrowths<T>::Count() == m_growths);
    if (end) {
      // Every chunk but the last is full. Each object was made as a T: its own destructor,
      // without a virtual call.
      for (size_t used = static_cast<size_t>(m_free - c->slots); c; c = c->previous, used = kPerChunk)
        for (size_t i = used; i-- > 0;) std::launder(reinterpret_cast<T*>(c->slots[i].bytes))->T::~T();
      c = m_last;
    }
    m_last = nullptr;
    m_free = m_end = nullptr;
    m_chunks = 0;
    // The chunks go back at once, linked through their first word.
    static_assert(offsetof(Chunk, previous) == 0);
    zep::afx::PoolFreeChain(c, sizeof(Chunk));
  }

 private:
  struct Slot {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
#ifdef ZEP_POOL_TO_HEAP
  static constexpr size_t kPerChunk = 1;
#else
  // As many as a pooled block of 1 KB holds.
  static constexpr size_t kPerChunk = sizeof(T) + 2 * sizeof(void*) > 1008 ? 1 : (1008 - 2 * sizeof(void*)) / sizeof(T);
#endif
  struct Chunk {
    explicit Chunk(Chunk* p) : previous(p) {}
    Chunk* previous;
    Slot slots[kPerChunk];
  };
  // A new last chunk, its slots free; false without memory.
  bool AddChunk() noexcept {
    void* room = nullptr;
    try {
      room = zep::afx::PoolAlloc(sizeof(Chunk));
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!m_last) m_growths = ListGrowths<T>::Count();
    m_last = ::new (room) Chunk(m_last);
    m_free = m_last->slots;
    m_end = m_last->slots + kPerChunk;
    ++m_chunks;
    return true;
  }
  Chunk* m_last = nullptr;
  // The last chunk's free slots.
  Slot* m_free = nullptr;
  Slot* m_end = nullptr;
  size_t m_chunks = 0;
  // ListGrowths<T>::Count() when the first chunk was added.
  size_t m_growths = 0;
};

// Stored x values stay inside what a device coordinate can hold.
inline int ClampStaffX(int x) { return x < -32758 ? -32758 : x > 32757 ? 32757 : x; }

// Tie flags of a head.
inline constexpr BYTE kTieIntoNext = 0x01, kTieFromPrevious = 0x10;
// The glyph of a new symbol: no note value assigned yet.
inline constexpr int kUnassignedGlyph = 67;

class CSymHead;

// What the head of a host note holds besides a new head's defaults.
struct HostHeadValues {
  POSITION track, block, event;
  CSymHead* tiePartner;
  int time, length, absTime, rawTime, noteNumber, staffPos, y, percHead;
  BYTE stave, homeStave, voice, percMapped;
};

// The head's fields, apart from its object base, so that a tied continuation can copy them.
// Those that start at another value than zero come first: a measure makes a head for every
// note, and the rest is then cleared in one run.
struct HeadFields {
  HeadFields() = default;
  // A host note's head, each field written once: its values, and the defaults for the rest.
  explicit HeadFields(const HostHeadValues& v)
      : m_percHead(v.percHead),
        m_time(v.time),
        m_length(v.length),
        m_y(v.y),
        m_staffPos(v.staffPos),
        m_absTime(v.absTime),
        m_rawTime(v.rawTime),
        m_noteNumber(v.noteNumber),
        m_tiePartner(v.tiePartner),
        m_track(v.track),
        m_block(v.block),
        m_event(v.event),
        m_stave(v.stave),
        m_homeStave(v.homeStave),
        m_voice(v.voice),
        m_percMapped(v.percMapped) {}

  int m_glyph = kUnassignedGlyph;
  int m_percHead = -1;
  LONG m_scoreOwner = -1;
  int m_scoreIndex = -1;
  int m_tabGlyph = kUnassignedGlyph;
  int m_scoreAccidental = -1;
  int m_time = 0;        // onset in ticks from the measure start
  int m_length = 0;      // remaining length in ticks
  int m_x = 0, m_y = 0;
  CRect m_rect;
  int m_staffPos = 0;
  int m_absTime = 0;
  int m_rawTime = 0;
  int m_noteNumber = 0;
  CSymHead* m_tiePartner = nullptr;  // the head this one is tied from
  POSITION m_track = nullptr, m_block = nullptr, m_event = nullptr;
  int m_tabPos = 0, m_tabY = 0;
  int m_accidental = 0;
  DWORD m_scoreValue = 0;
  int m_tupletKey = 0;  // non-zero: the head belongs to a tuplet group
  int m_beamId = 0;     // non-zero: a score-linked head, never split
  int m_tupletKind = 0;  // non-zero: a score tuplet, whose bracket a connected mark draws
  BYTE m_stave = 0, m_homeStave = 0, m_voice = 0;
  BYTE m_tieFlags = 0;
  BYTE m_percMapped = 0;
  BYTE m_tieNext = 0;
  BYTE m_flagCount = 0;
  BYTE m_dotted = 0;
  BYTE m_tupletRole = 0;  // its position in the group
  BYTE m_beamKey = 0;   // heads of one beam link share a chord only when this agrees too
  // Placed in a measure's working list; a head handed over before it was placed is converted
  // again by the next measure.
  bool m_placed = false;
  // The chord the head went into: its marks are drawn by the chord.
  CSymNote* m_noMarks = nullptr;
  int m_drawn = 0;
  int m_savedY = 0, m_savedGlyph = 0;
  CRect m_savedRect;
  CRect m_tabRect;  // the box of the last fret drawing
};

class CSymHead : public CSymBase, public HeadFields {
  // A measure makes one for every note it shows and drops them all with the line.
  AFX_POOLED_NOTHROW

 public:
  CSymHead() = default;
  explicit CSymHead(const HeadFields& f) : HeadFields(f) {}
  explicit CSymHead(const HostHeadValues& v) : HeadFields(v) {}
  ~CSymHead() override = default;

  int Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* selection, int pass,
           const StaffSelection* marks) override;
  void DrawTie(CDC* dc, CStaffFont* font) override;
  int GetTime() const override { return m_time; }
  CSymBase* HitTest(int x, int y) override;
  int GetFlagCount() const override { return m_flagCount; }
  void ClearRect() override { m_rect.SetRectEmpty(); }
  int GetTupletId() const override { return m_tupletKey; }
  int GetTupletKind() const override { return m_tupletKind; }
  CSymHead* AsHead() override { return this; }
  bool Selected(const StaffSelection* selection) const;
  // Swaps to the tablature form and back.
  void ToTab();
  void FromTab();
  // The head as a score note, none for a host note: AsScoreHead without a call, for the passes
  // that ask it of every head.
  CSymScHead* ScoreHead();

 protected:
  struct ScoreNoteTag {};
  explicit CSymHead(ScoreNoteTag) : m_scoreNote(true) {}

 private:
  bool m_scoreNote = false;
};

// A head made from a note the score data keeps (no host event of its own), with the five links
// of its item (slot k: link k's kind and key) and the marks its item's attributes make.
class CSymScHead : public CSymHead {
 public:
  CSymScHead() : CSymHead(ScoreNoteTag{}) { std::fill(std::begin(m_markValue), std::end(m_markValue), -1); }
  CSymScHead* AsScoreHead() override { return this; }
  // The marks kept in its slots while it stands without a chord.
  void DrawOwnMarks(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks);
  // Slots 0-4; another slot changes nothing.
  void SetItemMark(int slot, int kind, int value) {
    if (slot < 0 || slot > 4) return;
    m_markKind[slot] = static_cast<BYTE>(kind);
    m_markValue[slot] = value;
  }

  // The item's attributes 0 (explicit accidental) to 5 (-1 none), and the flag byte of 2.
  int m_itemAttr[7] = {-1, -1, -1, -1, -1, -1, 0};
  CSymMark* m_accidentalMark = nullptr;  // not owned
  CSymMark* m_attachedMarks[5] = {};     // not owned
  BYTE m_markKind[5] = {};
  int m_markValue[5];
  WORD m_itemFlags = 0;  // the value kept with link 3: a tuplet's member and span levels
};

// A head's fields hold nothing to end.
template <>
inline constexpr bool kEndsNothing<CSymHead> = std::is_trivially_destructible_v<HeadFields>;

inline CSymScHead* CSymHead::ScoreHead() { return m_scoreNote ? static_cast<CSymScHead*>(this) : nullptr; }

// A grace note of a score item: a small head at its own unquantised time, with a flag unless a
// grace group draws its stems.
class CSymGrace : public CSymScHead {
 public:
  int Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* selection, int pass,
           const StaffSelection* marks) override;
  int GetFlagCount() const override { return 0; }
  CSymGrace* AsGrace() override { return this; }
  // The grace group drawing this grace's stem; none: the grace draws its own stem and flag.
  CSymGraceGroup* m_noFlag = nullptr;
  int m_graceKind = 88;  // 84-87 by the grace's kind, 88 otherwise
  BYTE m_graceStemUp = 1;
};

// A rest of a voice: its onset, length, glyph (14 whole .. 20 64th) and vertical offset.
struct RestFields {
  int m_time = 0;
  int m_length = 0;
  int m_glyph = kUnassignedGlyph;
  int m_x = 0, m_y = 0;
  CRect m_rect;
  BYTE m_stave = 0, m_homeStave = 0;
  int m_tupletKey = 0;
  BYTE m_tupletRole = 0;
  int m_tupletKind = 0;
  int m_savedY = 0;
  CRect m_savedRect;
  CRect m_tabRect;  // the box of the last drawing on the fret staff
};

class CSymRest final : public CSymBase, public RestFields {
  AFX_POOLED_NOTHROW

 public:
  CSymRest() = default;
  explicit CSymRest(const RestFields& f) : RestFields(f) {}

  int Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* selection, int pass,
           const StaffSelection* marks) override;
  int GetTime() const override { return m_time; }
  void ClearRect() override { m_rect.SetRectEmpty(); }
  int GetTupletId() const override { return m_tupletKey; }
  int GetTupletKind() const override { return m_tupletKind; }
  CSymRest* AsRest() override { return this; }
};

// A chord: heads of one voice with one onset and length, lowest first, sharing a stem. The
// measure owns the heads.
class CSymNote final : public CSymBase {
  AFX_POOLED_NOTHROW

 public:
  CSymNote() : CSymBase(ChordTag{}) {}
  // A chord of its first head, as AddHead would make it from an empty one.
  explicit CSymNote(CSymHead* head)
      : CSymBase(ChordTag{}), m_heads(head), m_topPos(head->m_staffPos), m_bottomPos(head->m_staffPos), m_headCount(1) {}
  // Kept lowest first.
  void AddHead(CSymHead* head) {
    ++m_headCount;
    if (!m_heads.empty()) return InsertHead(head);
    m_topPos = m_bottomPos = head->m_staffPos;
    m_heads.push_back(head);
  }
  // Places the heads beside the stem at x; the head width when a head moved to the right.
  int LayoutHeads(const CStaffFont* font, int x);
  void SetStem(int up);
  int GetStemEndPos(int up) const { return up ? m_topPos + 7 : m_bottomPos - 7; }
  CSymHead* First() const { return m_heads.empty() ? nullptr : m_heads.front(); }
  // The first head of a chord that has one, as every chord has while a measure's voices are
  // built: read without the check.
  CSymHead* Lead() const { return m_heads.front(); }
  int Length() const { return m_heads.empty() ? 0 : m_heads.front()->m_length; }

  int Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* selection, int pass,
           const StaffSelection* marks) override;
  void DrawTie(CDC* dc, CStaffFont* font) override;
  int GetTime() const override { return m_heads.empty() ? 0 : m_heads.front()->m_time; }
  CSymBase* HitTest(int x, int y) override;
  int GetFlagCount() const override { return m_heads.empty() ? 0 : m_heads.front()->m_flagCount; }
  void ClearRect() override;
  int GetTupletId() const override { return m_heads.empty() ? 0 : m_heads.front()->m_tupletKey; }
  int GetTupletKind() const override { return m_heads.empty() ? 0 : m_heads.front()->m_tupletKind; }
  CSymNote* AsChord() override { return this; }
  void ToTab();
  void FromTab();
  // The chord's own positions only (its heads switch by themselves).
  void ToTabPositions();
  void FromTabPositions();
  // The marks of its score heads the chord draws (the measure owns them).
  void AttachMark(CSymMark* mark) { m_attached.push_back(mark); }
  // Takes out the marks of one score note; they stay the measure's.
  void DetachScoreMarks(LONG owner, int index);
  void DrawAttached(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks);
  SmallList<CSymMark, 4> m_attached;

  SmallList<CSymHead, 4> m_heads;
  // Before the fields that start at zero, which a new chord then clears in one run.
  int m_stemUp = 1;
  int m_topPos = 0, m_bottomPos = 0;
  int m_headCount = 0;
  int m_stemXDown = 0, m_stemXUp = 0;
  int m_stemStartPos = 0;
  int m_stemX = 0, m_stemEndY = 0;
  int m_stemXOffset = 0;
  double m_stemLength = 0;
  // The beam or tuplet group that draws the stem; none: the chord draws it.
  CSymBeamGroup* m_noStem = nullptr;
  int m_drawn = 0;
  int m_saved[4] = {};
  // Where the stem stood in the last drawing on the fret staff.
  int m_tabStemX = 0, m_tabStemEndY = 0;

 private:
  // A head into a chord that has one already.
  void InsertHead(CSymHead* head);
};

// A chord holds nothing to end but its two lists' heap rooms.
template <>
struct ListGrowths<CSymNote> {
  static constexpr bool kCounted = true;
  static size_t Count() noexcept { return SmallList<CSymMark, 4>::Grown() + SmallList<CSymHead, 4>::Grown(); }
};

inline CSymNote* CSymBase::Chord() { return m_chord ? static_cast<CSymNote*>(this) : nullptr; }
