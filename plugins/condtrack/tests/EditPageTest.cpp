// The edit pages driven as the page dialog drives them (site, objects, activation, Apply) on a
// song of the program: what each writes into the conductor track, what it shows of an edited
// event, the page protocol's answers, a refused write that keeps the page dirty, and a second
// Apply after the first one moved the edited event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/plugins/PageSite.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "framework/section/MultiWndView.h"
#include "plugins/condtrack/CondTrackDoc.h"
#include "plugins/condtrack/tests/SectionFixture.h"
#include "plugins/zwdatabase/ZWDatabase.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "testing/FaultyEventList.h"

namespace condtrack::test {
namespace {

// Plays the dialog that hosts a page and keeps what the page last reported. The dirty member is
// overwritten on each status change, so a report without the dirty flag clears it again.
class StatusSite : public CPageSite {
 public:
  STDMETHODIMP OnStatusChange(DWORD flags) override {
    dirty = (flags & PROPPAGESTATUS_DIRTY) != 0;
    ++changes;
    return S_OK;
  }
  bool dirty = false;
  int changes = 0;
};

// Holds at most one open page together with the object it edits; Close() gives up both. A test
// opens a page by command index (1 marker list, 2 tempo, 3 meter, 4 chord, 5 repeat mark), fills
// its controls by id, calls Apply() and reads the events back from the song, so the checks on the
// track see stored bytes and not the page's own idea of them.
class EditPageTest : public SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Section(), nullptr);
    // Borrowed from the frame: the fixture never releases it.
    song = frame->GetSong();
    m_host.CreateEx(0, nullptr, "pages", WS_POPUP, CRect(0, 0, 700, 400), nullptr, 0);
    // Shown without being activated. IsWindowVisible() is true for a child only while its parents
    // are visible, and MarkerListTest depends on that when it looks at the in-place edit.
    m_host.ShowWindow(SW_SHOWNA);
  }
  void TearDown() override {
    // The page goes first, while its parent window and the song still exist; the base fixture
    // takes the section down last.
    Close();
    if (m_host.GetSafeHwnd()) m_host.DestroyWindow();
    SectionTest::TearDown();
  }
  // The page of command index (or the page `other` on that command's object), its object set
  // and activated in a window of its own.
  IPropertyPage* OpenPage(int index, const CLSID* other = nullptr) {
    // Drops the page of an earlier call, so tests can call this in a loop. The page then needs its
    // objects before Activate(), which answers E_UNEXPECTED without them. On a failure the result
    // is null while m_page and m_object keep whatever was already obtained; the next Close()
    // releases that. The returned pointer is not an extra reference.
    Close();
    CLSID clsid{};
    if (FAILED(Section()->GetEditPage(index, &clsid, &m_object))) return nullptr;
    if (other) clsid = *other;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&m_page))))
      return nullptr;
    m_page->SetPageSite(&site);
    if (FAILED(m_page->SetObjects(1, &m_object))) return nullptr;
    const RECT r{0, 0, 600, 300};
    if (FAILED(m_page->Activate(m_host.GetSafeHwnd(), &r, TRUE))) return nullptr;
    return m_page;
  }
  // Takes the page down in the reverse order of OpenPage(): window, objects, site, then the last
  // reference. The page has to let go of the site because that is a member of the fixture and not
  // a counted object of its own. Both pointers end up null, so a second call releases nothing
  // twice.
  void Close() {
    if (m_page) {
      m_page->Deactivate();
      m_page->SetObjects(0, nullptr);
      m_page->SetPageSite(nullptr);
      m_page->Release();
    }
    m_page = nullptr;
    if (m_object) m_object->Release();
    m_object = nullptr;
  }
  // Goes from the host to its first child, the page's frame, and from there to the form that owns
  // the controls. This relies on the host having a single page open; without one the result is
  // null.
  HWND Item(int id) {
    HWND pageFrame = ::GetWindow(m_host.GetSafeHwnd(), GW_CHILD);
    HWND form = pageFrame ? ::GetWindow(pageFrame, GW_CHILD) : nullptr;
    return form ? ::GetDlgItem(form, id) : nullptr;
  }
  void SetText(int id, const char* text) { ::SetWindowText(Item(id), text); }
  CString Text(int id) {
    // Longer text is cut to 255 characters and the closing zero.
    char buf[256] = {};
    ::GetWindowText(Item(id), buf, sizeof buf);
    return buf;
  }
  std::vector<Meta> Metas(BYTE type) { return ConductorMetas(song, type); }
  std::string UndoName() { return UndoNameOf(song); }
  // Measures and beats count from 1, ticks from 0, with 960 ticks to a beat. Ticks(5, 2, 100) is
  // (4 * 4 + 1) * 960 + 100 = 16420. It holds only while no other meter comes before the position.
  int Ticks(int measure, int beat = 1, int tick = 0) {
    return ((measure - 1) * 4 + (beat - 1)) * 960 + tick;  // the new song's 4/4
  }

  CBrevanoDoc* song = nullptr;
  StatusSite site;
  CWnd m_host;
  IPropertyPage* m_page = nullptr;
  IUnknown* m_object = nullptr;
};

// The stored value is 60,000,000 divided by the beats per minute, as three bytes with the highest
// first. 120 gives 500,000 or 07 A1 20; 133.33 gives 450,011.25, stored as 450,011 or 06 DD DB.
// The slowest tempo, 4, gives 15,000,000, which still fits three bytes.
TEST_F(EditPageTest, TempoTextsBecomeMicrosecondsAtThePosition) {
  const struct {
    const char* text;
    BYTE bytes[3];
  } cases[] = {{"4", {0xE4, 0xE1, 0xC0}}, {"120", {0x07, 0xA1, 0x20}}, {"300", {0x03, 0x0D, 0x40}},
               {"133.33", {0x06, 0xDD, 0xDB}}};
  // Each tempo gets a measure of its own, starting with 2, so an event found at the expected time
  // can only come from the current row.
  int measure = 2;
  for (const auto& c : cases) {
    ASSERT_NE(OpenPage(2), nullptr);
    // Dirty from the start, so Apply writes even an unchanged page.
    EXPECT_EQ(m_page->IsPageDirty(), S_OK);
    SetText(12000, std::to_string(measure).c_str());
    SetText(12010, c.text);
    EXPECT_EQ(m_page->Apply(), S_OK) << c.text;
    EXPECT_EQ(m_page->IsPageDirty(), S_FALSE);
    const std::vector<Meta> tempos = Metas(0x51);
    const Meta expected{Ticks(measure), {0x51, c.bytes[0], c.bytes[1], c.bytes[2]}};
    // Spells out the events found, as time and bytes, for the failure message only.
    std::string listed;
    for (const Meta& m : tempos) {
      listed += std::to_string(m.time) + ":";
      for (BYTE b : m.data) listed += std::to_string(b) + " ";
      listed += "; ";
    }
    EXPECT_NE(std::find(tempos.begin(), tempos.end(), expected), tempos.end()) << c.text << " in " << listed;
    EXPECT_EQ(UndoName(), "Insert Event");
    ++measure;
  }
  // Outside 4 to 300 the page refuses, stays dirty and writes nothing.
  ASSERT_NE(OpenPage(2), nullptr);
  // Counted before the refused values, because the tempos written by the loop above are still in
  // the song.
  const size_t before = Metas(0x51).size();
  // The first two miss the range by one hundredth on either side and the third is no number at
  // all. The page stays open between them, so a refusal must also leave it able to take the next
  // text.
  for (const char* bad : {"3.99", "300.01", "fast"}) {
    SetText(12010, bad);
    EXPECT_EQ(m_page->Apply(), E_FAIL) << bad;
    EXPECT_EQ(m_page->IsPageDirty(), S_OK);
  }
  EXPECT_EQ(Metas(0x51).size(), before);
}

// The caret decides what a step changes: before the point the integer, after it the hundredths.
// 299.99 with the caret at 5 goes up to 300.00. A step that would leave 4 to 300 changes nothing,
// so 4.00 stays when stepped down, and so does 300.50 when stepped up, although it is already
// outside. In 120.5 the digit after the point counts as 5 hundredths, hence 121.05.
TEST_F(EditPageTest, TheTempoSpinStepsTheIntegerOrTheHundredths) {
  ASSERT_NE(OpenPage(2), nullptr);
  const struct {
    const char* text;
    int caret;  // -1: before the point
    int delta;  // negative: up
    const char* result;
  } cases[] = {{"299.99", 5, -1, "300.00"}, {"4.00", 3, 1, "4.00"}, {"120", 0, -1, "121.00"},
               {"120.5", 0, -1, "121.05"},  {"300.50", 0, -1, "300.50"}};
  for (const auto& c : cases) {
    SetText(12010, c.text);
    ::SendMessage(Item(12010), EM_SETSEL, static_cast<WPARAM>(c.caret), c.caret);
    // The notification is built by hand and sent to the form, the parent of the spin control, as
    // the control itself would do on a click. A negative delta means up.
    NMUPDOWN nm{{Item(12011), 12011, UDN_DELTAPOS}, 0, c.delta};
    ::SendMessage(::GetParent(Item(12011)), WM_NOTIFY, 12011, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(Text(12010), CString(c.result)) << c.text;
  }
}

TEST_F(EditPageTest, AMeterInsideMeasureFiveIsWrittenAtItsStart) {
  // The page opens at the song position, inside measure 5.
  song->Locate(Ticks(5, 2, 100));
  ASSERT_NE(OpenPage(3), nullptr);
  EXPECT_EQ(Text(12000), CString("5"));
  EXPECT_EQ(Text(12013), CString("4"));
  EXPECT_EQ(m_page->Apply(), S_OK);
  const std::vector<Meta> meters = Metas(0x58);
  // After the type come the numerator and the denominator as a power of two, so the 2 stands for
  // 4.
  const Meta expected{Ticks(5), {0x58, 4, 2, 24, 8}};
  EXPECT_NE(std::find(meters.begin(), meters.end(), expected), meters.end());
  // A numerator outside 1 to 255 is refused.
  ASSERT_NE(OpenPage(3), nullptr);
  // Zero is just below the range. The meter written above stays in the song; only the answer and
  // the dirty state are checked here.
  SetText(12013, "0");
  EXPECT_EQ(m_page->Apply(), E_FAIL);
  EXPECT_EQ(m_page->IsPageDirty(), S_OK);
}

// Command 1 leads to the marker list, so this page is created by hand with its own class
// identifier. The object still comes from command 1, and the identifier returned with it is not
// used. Page and object go into the fixture's members, which leaves their release to Close().
TEST_F(EditPageTest, AMarkerIsItsNameAfterTheType) {
  // The marker page is created by its class for hosts that ask for it.
  CLSID clsid = kMarkerPage, list{};
  ASSERT_EQ(Section()->GetEditPage(1, &list, &m_object), S_OK);
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&m_page)), S_OK);
  m_page->SetPageSite(&site);
  ASSERT_EQ(m_page->SetObjects(1, &m_object), S_OK);
  const RECT r{0, 0, 600, 300};
  ASSERT_EQ(m_page->Activate(m_host.GetSafeHwnd(), &r, TRUE), S_OK);
  SetText(12000, "3");
  SetText(12006, "Intro");
  EXPECT_EQ(m_page->Apply(), S_OK);
  const Meta expected{Ticks(3), {0x06, 'I', 'n', 't', 'r', 'o'}};
  // Compares the whole list of markers, so a second or stray marker would fail as well.
  EXPECT_EQ(Metas(0x06), std::vector<Meta>{expected});
}

// Walks one page through its life and asks for a wrong step at nearly every stage, so the order of
// the lines matters. Page and object are locals here, outside the care of Close(), and are
// released at the end.
TEST_F(EditPageTest, TheProtocolsAnswers) {
  CLSID clsid = kTempoPage;
  IPropertyPage* page = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
  const RECT r{0, 0, 100, 100};
  EXPECT_EQ(page->Activate(m_host.GetSafeHwnd(), &r, TRUE), E_UNEXPECTED);  // no document yet
  EXPECT_EQ(page->SetPageSite(&site), S_OK);
  // A page takes one site at a time: a second one is refused until the first is removed with null.
  // Removing it twice is refused too, as the end of the test checks.
  EXPECT_EQ(page->SetPageSite(&site), E_UNEXPECTED);
  // The site serves as an object that is no document of the section. With a count of 1 it is asked
  // for its interface and turned down; a count of 2 is refused as such, because a page edits
  // exactly one object.
  IUnknown* objects[2] = {m_host.GetSafeHwnd() ? static_cast<IUnknown*>(&site) : nullptr, nullptr};
  EXPECT_EQ(page->SetObjects(1, objects), E_NOINTERFACE);
  EXPECT_EQ(page->SetObjects(2, objects), E_UNEXPECTED);
  IUnknown* object = nullptr;
  CLSID ignored{};
  ASSERT_EQ(Section()->GetEditPage(2, &ignored, &object), S_OK);
  EXPECT_EQ(page->SetObjects(1, &object), S_OK);
  EXPECT_EQ(page->Activate(m_host.GetSafeHwnd(), &r, TRUE), S_OK);
  // A page that is already active refuses a second activation instead of making another window.
  EXPECT_EQ(page->Activate(m_host.GetSafeHwnd(), &r, TRUE), E_UNEXPECTED);
  EXPECT_EQ(page->Show(SW_SHOWMINIMIZED), E_INVALIDARG);
  EXPECT_EQ(page->Help(nullptr), E_NOTIMPL);
  PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(std::u16string(info.pszTitle), u"Insert Tempo");
  EXPECT_EQ(info.size.cx, 370);
  EXPECT_EQ(info.size.cy, 170);
  // The strings of the page information belong to the caller. CoTaskMemFree() accepts null, so a
  // string the page left out needs no test.
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  // Nothing was typed: the page reported itself dirty on its own, which is what lets Apply()
  // insert an event with the default values.
  EXPECT_TRUE(site.dirty);
  page->Deactivate();
  page->SetObjects(0, nullptr);
  EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(page->SetPageSite(nullptr), E_UNEXPECTED);
  page->Release();
  object->Release();
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

TEST_F(EditPageTest, TheZWComponentsChordRecordsAndKinds) {
  IZWDatabase* db = nullptr;
  ASSERT_EQ(CoCreateInstance(zwdatabase::kDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_IZWDatabase, reinterpret_cast<void**>(&db)),
            S_OK);
  BYTE cm7[8], seven[7];
  chord::WriteChordRecord(cm7, 0x31, 10, 127, 127);
  // The same bytes without the last one, so that the two events differ in nothing but their
  // length.
  std::memcpy(seven, cm7, 7);
  tagMPEVENT chordEvent{};
  chordEvent.kind = 0x100000;
  chordEvent.length = 8;
  chordEvent.data = cm7;
  tagMPEVENT shortEvent = chordEvent;
  shortEvent.length = 7;
  shortEvent.data = seven;
  // The chord's eight bytes under another event kind: matching data alone must not be enough.
  tagMPEVENT sysex = chordEvent;
  sysex.kind = 0x10000;
  BYTE lyricBytes[] = {5, 'l', 'a'};
  tagMPEVENT lyricEvent{};
  lyricEvent.kind = 0x100000;
  lyricEvent.length = 3;
  lyricEvent.data = lyricBytes;
  // Asked for a kind, or for any (0xFFFF), and the kind it then writes back.
  const struct {
    const tagMPEVENT* event;
    int asked;
    HRESULT answer;
    int written;
  } cases[] = {
      {&chordEvent, 5, S_OK, 5},      {&chordEvent, 0xFFFF, S_OK, 5}, {&chordEvent, 4, S_FALSE, 4},
      {&shortEvent, 5, S_FALSE, 5},   {&sysex, 5, S_FALSE, 5},        {&sysex, 0xFFFF, S_FALSE, 0xFFFF},
      {&lyricEvent, 0xFFFF, S_FALSE, 0xFFFF}, {&lyricEvent, 4, S_FALSE, 4},
  };
  for (const auto& c : cases) {
    int kind = c.asked;
    EXPECT_EQ(db->IsKind(c.event, &kind), c.answer) << c.asked << " length " << c.event->length;
    EXPECT_EQ(kind, c.written) << c.asked << " length " << c.event->length;
  }
  WCHAR* text = nullptr;
  // The type name is optional: null for it asks for the text alone. Each string returned is the
  // caller's to free.
  ASSERT_EQ(db->GetText(&chordEvent, &text, nullptr), S_OK);
  EXPECT_EQ(std::u16string(text), u"Cm7");
  CoTaskMemFree(text);
  WCHAR* type = nullptr;
  ASSERT_EQ(db->GetText(&chordEvent, &text, &type), S_OK);
  EXPECT_EQ(std::u16string(text), u"Cm7");
  EXPECT_EQ(std::u16string(type), u"Chord");
  CoTaskMemFree(text);
  CoTaskMemFree(type);
  // A marker value that is not null, as text still holds the address freed above. Both can
  // therefore become null only because the failing call writes to them.
  type = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(db->GetText(&shortEvent, &text, &type), E_FAIL);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(type, nullptr);
  ZWKindInfo* kinds = nullptr;
  int count = 0;
  ASSERT_EQ(db->GetKinds(&kinds, &count), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(kinds[0].kind, 5);
  EXPECT_TRUE(kinds[0].conductorOnly);
  EXPECT_EQ(std::u16string(kinds[0].name), u"Chord");
  // The name is an allocation of its own and goes before the array that holds its pointer.
  CoTaskMemFree(kinds[0].name);
  CoTaskMemFree(kinds);
  // The data object takes an event and gives it back as a record.
  CLSID page{};
  IUnknown* data = nullptr;
  ASSERT_EQ(db->GetEditPage(5, &page, &data), S_OK);
  EXPECT_TRUE(page == zwdatabase::kChordPage);
  // Kind 3 has no page, and the refusal hands out no object.
  IUnknown* none = nullptr;
  EXPECT_EQ(db->GetEditPage(3, &page, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  BYTE f7onG[8];
  // A record whose seventh byte is not the 127 of the first chord, so the round trip would show a
  // record rebuilt without it.
  chord::WriteChordRecord(f7onG, 0x44, 19, 0x35, 127);
  tagMPEVENT in = chordEvent;
  in.data = f7onG;
  EXPECT_EQ(db->SetEventData(5, &in), S_OK);
  // The refused short record sits between the set and the get on purpose: the bytes read back
  // below must still be those of the accepted one.
  EXPECT_EQ(db->SetEventData(5, &shortEvent), E_INVALIDARG);
  tagMPEVENT out{};
  ASSERT_EQ(db->GetEventData(5, &out), S_OK);
  EXPECT_EQ(out.kind, 0x100000u);
  ASSERT_EQ(out.length, 8u);
  EXPECT_EQ(std::vector<BYTE>(out.data, out.data + 8), std::vector<BYTE>(f7onG, f7onG + 8));
  CoTaskMemFree(out.data);
  data->Release();

  // Lyrics (kind 4): a type-5 meta event's text in and out, cut at a zero byte; another meta
  // event is refused and leaves the text as it was.
  IUnknown* lyric = nullptr;
  ASSERT_EQ(db->GetEditPage(4, &page, &lyric), S_OK);
  EXPECT_TRUE(page == zwdatabase::kLyricPage);
  // The rows run in order against one object. The last one is refused and expects "a", the text
  // left by the row before it. An empty lyric is valid: its event is the type byte alone, so the
  // length read back is always the text's plus one.
  const struct {
    std::vector<BYTE> data;
    HRESULT set;
    std::string text;
  } lyrics[] = {{{5, 'l', 'a'}, S_OK, "la"}, {{5}, S_OK, ""}, {{5, 'a', 0, 'b'}, S_OK, "a"}, {{1, 'x'}, E_INVALIDARG, "a"}};
  for (const auto& l : lyrics) {
    std::vector<BYTE> bytes = l.data;
    tagMPEVENT meta{};
    meta.kind = MPEVENT_META;
    meta.length = static_cast<DWORD>(bytes.size());
    meta.data = bytes.data();
    EXPECT_EQ(db->SetEventData(4, &meta), l.set) << l.text;
    tagMPEVENT back{};
    ASSERT_EQ(db->GetEventData(4, &back), S_OK);
    EXPECT_EQ(back.kind, MPEVENT_META);
    ASSERT_EQ(back.length, l.text.size() + 1);
    EXPECT_EQ(back.data[0], 5);
    EXPECT_EQ(std::string(back.data + 1, back.data + back.length), l.text);
    CoTaskMemFree(back.data);
  }
  lyric->Release();
  db->Release();
}

// The chord page is itself the site of the component's page embedded in it, which is why the
// window around the controls can be cast to a page site. It has to answer with the interface
// language at the time of the call, not the one it was opened with.
TEST_F(EditPageTest, TheChordPagesSiteSpeaksTheInterfacesLanguage) {
  ASSERT_NE(OpenPage(4), nullptr);
  auto* pageSite = dynamic_cast<IPropertyPageSite*>(CWnd::FromHandle(::GetParent(Item(12000))));
  ASSERT_NE(pageSite, nullptr);
  const LANGID was = AfxGetUILanguage();
  for (const LANGID language : {LANGID{1041}, LANGID{1033}}) {
    AfxSetUILanguage(language);
    LCID locale = 0;
    EXPECT_EQ(pageSite->GetLocaleID(&locale), S_OK);
    EXPECT_EQ(locale, static_cast<LCID>(language));
  }
  // The language is set outside the fixture, so it is put back by hand before the remaining
  // checks.
  AfxSetUILanguage(was);
  IUnknown* container = nullptr;
  EXPECT_EQ(pageSite->GetPageContainer(&container), E_FAIL);
  EXPECT_EQ(pageSite->TranslateAccelerator(nullptr), E_NOTIMPL);
}

// Each Apply() moves the page on by the step of two beats, 1920 ticks. Starting at tick 7680, the
// chords land at 7680, 9600 and 11520, that is measure 3, its third beat and measure 4.
TEST_F(EditPageTest, ThreeAppliesTwoBeatsApartWriteThreeChords) {
  song->Locate(Ticks(3));
  ASSERT_NE(OpenPage(4), nullptr);
  SetText(12008, "2");  // auto step: two beats
  // D minor seventh on the component's page inside the chord page.
  HWND form = ::GetParent(Item(12000));
  HWND embedded = nullptr;
  for (HWND w = ::GetWindow(form, GW_CHILD); w && !embedded; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetDlgItem(w, zwdatabase::kRootCombo)) embedded = w;
  ASSERT_NE(embedded, nullptr);
  // The list indexes match the bytes checked below: root 2 ends up as 0x32 and type 10 as 10.
  for (const auto& [id, index] : {std::pair{zwdatabase::kRootCombo, 2}, std::pair{zwdatabase::kTypeCombo, 10}}) {
    CComboBox combo;
    combo.Attach(::GetDlgItem(embedded, static_cast<int>(id)));
    combo.SetCurSel(index);
    // The wrapper must let go of the control before it is destroyed at the end of the pass, or it
    // would take the window with it.
    combo.Detach();
  }
  // The page tells of the change: the chord's name shows above it.
  ::SendMessage(embedded, WM_COMMAND, MAKEWPARAM(zwdatabase::kTypeCombo, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(::GetDlgItem(embedded, zwdatabase::kTypeCombo)));
  EXPECT_EQ(Text(12043), CString("Dm7"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m_page->Apply(), S_OK) << i;
    // Lets messages posted by Apply() arrive before the page's state is checked and the next chord
    // is written.
    AfxPumpPending();
    EXPECT_EQ(m_page->IsPageDirty(), S_OK) << "dirty again for the next chord";
  }
  const std::vector<Meta> chords = ConductorChords(song);
  const std::vector<BYTE> dm7 = {0x7F, 0x43, 0x7B, 0x01, 0x32, 10, 127, 127};
  EXPECT_EQ(chords, (std::vector<Meta>{{Ticks(3), dm7}, {Ticks(3, 3), dm7}, {Ticks(4), dm7}}));
  EXPECT_EQ(UndoName(), "Insert Event");
}

// A new chord replaces the one at its position. If the page removed the old chord before the new
// one was accepted, a refused insert would leave the position empty; the refusing list makes that
// visible.
TEST_F(EditPageTest, ARefusedChordInsertKeepsTheChordsAtThePosition) {
  auto chords = [this] { return ConductorChords(song); };
  auto choose = [this](int root) { return ChooseChordRoot(::GetParent(Item(12000)), root); };
  auto* sectionView = dynamic_cast<CMultiWndView*>(CWnd::FromHandle(SectionView()));
  ASSERT_NE(sectionView, nullptr);
  auto* doc = dynamic_cast<CCondTrackDoc*>(sectionView->GetPlugDoc());
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->m_pEventList, nullptr);
  // A C chord at measure 3.
  song->Locate(Ticks(3));
  ASSERT_NE(OpenPage(4), nullptr);
  ASSERT_TRUE(choose(1));
  ASSERT_EQ(m_page->Apply(), S_OK);
  AfxPumpPending();
  const std::vector<BYTE> c = {0x7F, 0x43, 0x7B, 0x01, 0x31, 0, 127, 127};
  ASSERT_EQ(chords(), (std::vector<Meta>{{Ticks(3), c}}));
  // A G chord for the same position, its insert refused by the song: the C chord stays.
  ASSERT_NE(OpenPage(4), nullptr);
  ASSERT_TRUE(choose(5));
  // Wraps the section's real event list, and the condition below picks out inserts at event level
  // for refusal.
  zep::testing::FaultyEventList refusing(doc->m_pEventList);
  refusing.m_refuse = [](zep::testing::FaultyEventList::Call call, int level, const MPOBJECTID*) {
    return call == zep::testing::FaultyEventList::kInsert && level == MPLEVEL_EVENT;
  };
  IMPEventList* const songList = doc->m_pEventList;
  // Only this one Apply() sees the refusing list. The real pointer is restored straight after it
  // and before any check, because the wrapper lives on this function's stack and the section must
  // not keep its address.
  doc->m_pEventList = &refusing;
  const HRESULT refused = m_page->Apply();
  doc->m_pEventList = songList;
  EXPECT_TRUE(FAILED(refused));
  EXPECT_EQ(m_page->IsPageDirty(), S_OK);
  EXPECT_EQ(chords(), (std::vector<Meta>{{Ticks(3), c}}));
  // Written once the song takes it: the G chord in the C chord's place.
  EXPECT_EQ(m_page->Apply(), S_OK);
  const std::vector<BYTE> g = {0x7F, 0x43, 0x7B, 0x01, 0x35, 0, 127, 127};
  EXPECT_EQ(chords(), (std::vector<Meta>{{Ticks(3), g}}));
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// Adds what the marker list page needs: typing into the edit that opens over a row, reading the
// rows, and pressing buttons. Control 12009 is the list, 12000 the in-place edit, 12049 starts a
// new marker, 12008 deletes and 12031 moves the song to the selected one.
class MarkerListTest : public EditPageTest {
 protected:
  // Types into the in-place edit and ends it with key (0: the focus moves away without one).
  void Enter(const char* text, UINT key) {
    HWND edit = Item(12000);
    ASSERT_NE(edit, nullptr);
    ::SetWindowText(edit, text);
    if (key) ::SendMessage(edit, WM_KEYDOWN, key, 0);
    else ::SetFocus(Item(12031));
    AfxPumpPending();
    // Where the platform moved no focus, the edit hears of its end as it would.
    if (::IsWindowVisible(edit))
      ::SendMessage(::GetParent(edit), WM_COMMAND, MAKEWPARAM(12000, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
  }
  // Column 0 is the location, column 1 the name, in the order the list shows them.
  std::vector<std::pair<std::string, std::string>> Rows() {
    std::vector<std::pair<std::string, std::string>> rows;
    CListCtrl list;
    list.Attach(Item(12009));
    for (int i = 0; i < list.GetItemCount(); ++i)
      rows.emplace_back(static_cast<LPCSTR>(list.GetItemText(i, 0)), static_cast<LPCSTR>(list.GetItemText(i, 1)));
    list.Detach();
    return rows;
  }
  std::vector<Meta> Markers() { return ConductorMetas(song, 0x06); }
  static std::vector<BYTE> Named(const char* name) {
    std::vector<BYTE> d{0x06};
    for (const char* p = name; *p; ++p) d.push_back(static_cast<BYTE>(*p));
    return d;
  }
  // Sends the button's command straight to the form, independent of mouse, focus and the button's
  // position.
  void Click(int id) { ::SendMessage(::GetParent(Item(id)), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id))); }
};

// The location is read up to the end of its digits, so the space before the name may be missing.
// Zero for measure and beat counts as the first: "0:0:120" becomes tick 120 and is listed as
// 0001:01:120. "0002:03:000" is (4 + 2) * 960 = 5760. The rows are typed out of order so that the
// sorted list proves the ordering.
TEST_F(MarkerListTest, TypedLocationsAndNamesBecomeMarkersInTimeOrder) {
  ASSERT_NE(OpenPage(1), nullptr);
  const struct {
    const char* text;
    int time;
    const char* name;
  } cases[] = {{"0005:01:000 Chorus", Ticks(5), "Chorus"},
               {"0003:01:000Bridge", Ticks(3), "Bridge"},
               {"0:0:120", 120, ""},
               {"0002:03:000 Two words", Ticks(2, 3), "Two words"}};
  for (const auto& c : cases) {
    Click(12049);
    // A new marker starts with a location already filled in, which Enter() then replaces as a
    // whole.
    EXPECT_EQ(Text(12000), CString("0001:01:000 ")) << c.text;
    Enter(c.text, VK_RETURN);
    const std::vector<Meta> markers = Markers();
    EXPECT_NE(std::find(markers.begin(), markers.end(), Meta{c.time, Named(c.name)}), markers.end()) << c.text;
    EXPECT_EQ(UndoName(), "Insert Event");
  }
  EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{{"0001:01:120", ""},
                                                                         {"0002:03:000", "Two words"},
                                                                         {"0003:01:000", "Bridge"},
                                                                         {"0005:01:000", "Chorus"}}));
  // Escape drops what was typed and leaves the page clean.
  Click(12049);
  Enter("0007:01:000 Gone", VK_ESCAPE);
  EXPECT_EQ(Markers().size(), 4u);
  EXPECT_EQ(m_page->IsPageDirty(), S_FALSE);
}

// Marker names are bytes of the ANSI code page, as the window text is: a name typed in the
// list or in the marker page is stored as typed, and the list opened again shows it as stored,
// in a single-byte and a double-byte page.
TEST_F(MarkerListTest, NamesKeepTheirAnsiCodePageBytes) {
  const struct {
    UINT codePage;
    const char* name;
  } cases[] = {{1252, "Caf\xE9 \xC0 la fin"},                  // Latin-1 letters
               {1252, "\xC3\xA9t\xC3\xA9"},                     // Latin-1 letters whose bytes also read as UTF-8
               {932, "\x95\x5C\x83\x65\x83\x58\x83\x67"}};  // a trail byte of '\\', then katakana
  using Row = std::pair<std::string, std::string>;
  for (const auto& c : cases) {
    zep::SetAnsiCodePage(c.codePage);
    // Markers of earlier rows stay in the song at the same two positions. This makes sure that the
    // name is new, so a match further down comes from the current row.
    for (const Meta& m : Markers()) EXPECT_NE(m.data, Named(c.name));
    ASSERT_NE(OpenPage(1), nullptr);
    Click(12049);
    Enter((std::string("0002:01:000 ") + c.name).c_str(), VK_RETURN);
    // The marker page of a new marker at measure 3.
    ASSERT_NE(OpenPage(1, &kMarkerPage), nullptr);
    SetText(12000, "3");
    SetText(12006, c.name);
    EXPECT_EQ(m_page->Apply(), S_OK);
    const std::vector<Meta> markers = Markers();
    for (const int time : {Ticks(2), Ticks(3)})
      EXPECT_NE(std::find(markers.begin(), markers.end(), Meta{time, Named(c.name)}), markers.end()) << c.codePage << " at " << time;
    ASSERT_NE(OpenPage(1), nullptr);
    const std::vector<Row> rows = Rows();
    for (const char* at : {"0002:01:000", "0003:01:000"})
      EXPECT_NE(std::find(rows.begin(), rows.end(), Row{at, c.name}), rows.end()) << c.codePage << " at " << at;
    // The page goes while its code page is still set; 0 then ends the override for the next row
    // and for later tests.
    Close();
    zep::SetAnsiCodePage(0);
  }
}

// The middle row is deleted, so taking the first or last marker by mistake would show. Afterwards
// index 1 means C, and Move has to go to its time, measure 6 at tick 19200, and not to the deleted
// marker's.
TEST_F(MarkerListTest, DeleteTakesTheSelectedRowsOwnMarker) {
  ASSERT_NE(OpenPage(1), nullptr);
  for (const char* text : {"0002:01:000 A", "0004:01:000 B", "0006:01:000 C"}) {
    Click(12049);
    Enter(text, VK_RETURN);
  }
  CListCtrl list;
  list.Attach(Item(12009));
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.Detach();
  Click(12008);
  EXPECT_EQ(Markers(), (std::vector<Meta>{{Ticks(2), Named("A")}, {Ticks(6), Named("C")}}));
  EXPECT_EQ(UndoName(), "Delete Event");
  EXPECT_EQ(Rows().size(), 2u);
  // Move locates the song to the selected marker.
  list.Attach(Item(12009));
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.Detach();
  Click(12031);
  EXPECT_EQ(song->GetSongPosition(), Ticks(6));
}

// The two columns share the list's client width, its frame left out, so the list shows no
// horizontal scroll bar: its bottom rows are the list's blank background, as its middle is.
TEST_F(MarkerListTest, TheColumnsFitTheListWithoutAHorizontalScrollBar) {
  ASSERT_NE(OpenPage(1), nullptr);
  HWND list = Item(12009);
  ASSERT_NE(list, nullptr);
  CRect client, window;
  ::GetClientRect(list, &client);
  ::GetWindowRect(list, &window);
  // Without a frame the two widths would be equal and the comparison with the client width would
  // prove nothing.
  EXPECT_LT(client.Width(), window.Width()) << "the frame counts as client";
  int columns = 0;
  {
    CListCtrl control;
    control.Attach(list);
    for (int c = 0; c < 2; ++c) columns += control.GetColumnWidth(c);
    control.Detach();
  }
  EXPECT_LE(columns, client.Width());
  // One pixel may be lost to rounding when the width is divided.
  EXPECT_GE(columns, client.Width() - 1);
  const CWindowImage shot = AfxGrabWindow(list);
  ASSERT_FALSE(shot.IsNull());
  // Coordinates are those of the window, while the picture may hold more than one pixel for each;
  // the mask drops the byte above the colour.
  auto pixel = [&shot](int x, int y) {
    return shot.Pixel(static_cast<int>(x * shot.scale), static_cast<int>(y * shot.scale)) & 0xFFFFFF;
  };
  // The difference covers the left and the right frame, so half of it is one side.
  const int edge = (window.Width() - client.Width()) / 2;
  const uint32_t blank = pixel(window.Width() / 2, window.Height() / 2);
  // Samples four lines in the last 12 pixels above the lower frame, where a horizontal scroll bar
  // would be drawn.
  for (int y = window.Height() - edge - 12; y < window.Height() - edge; y += 3)
    EXPECT_EQ(pixel(window.Width() / 2, y), blank) << "row " << y << " of " << window.Height();
}

TEST_F(MarkerListTest, TheListDrawsItsRowsWithGridLinesAndTheHighlight) {
  ASSERT_NE(OpenPage(1), nullptr);
  for (const char* text : {"0002:01:000 Intro", "0004:01:000 Verse"}) {
    Click(12049);
    Enter(text, VK_RETURN);
  }
  const COLORREF window = ::GetSysColor(COLOR_WINDOW), highlight = ::GetSysColor(COLOR_HIGHLIGHT),
                 grid = ::GetSysColor(COLOR_ACTIVEBORDER), ink = ::GetSysColor(COLOR_WINDOWTEXT);
  // The checks tell fill, highlight and grid apart by colour alone, so equal system colours would
  // make them meaningless.
  ASSERT_NE(window, highlight);
  ASSERT_NE(grid, window);
  struct Case { const char* what; int selected, dropped; COLORREF fill[2]; };
  const Case cases[] = {
      {"row 1 selected", 1, -1, {window, highlight}},
      {"row 0 drop-highlighted too", 1, 0, {highlight, highlight}},
      {"no selection", -1, -1, {window, window}},
  };
  for (const Case& c : cases) {
    // The page's own list object, which draws the rows.
    CRect bounds[2], first[2], second[2];
    {
      auto& list = *static_cast<CListCtrl*>(CWnd::FromHandle(Item(12009)));
      ASSERT_TRUE(list.IsKindOf(RUNTIME_CLASS(CListCtrl)));
      // Index -1 addresses all items, which clears what the previous case selected or highlighted.
      list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_DROPHILITED);
      if (c.selected >= 0) list.SetItemState(c.selected, LVIS_SELECTED, LVIS_SELECTED);
      if (c.dropped >= 0) list.SetItemState(c.dropped, LVIS_DROPHILITED, LVIS_DROPHILITED);
      for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(list.GetItemRect(row, &bounds[row], LVIR_BOUNDS));
        ASSERT_TRUE(list.GetSubItemRect(row, 0, static_cast<int>(LVIR_LABEL), first[row]));
        ASSERT_TRUE(list.GetSubItemRect(row, 1, static_cast<int>(LVIR_LABEL), second[row]));
      }
    }
    const CWindowImage shot = AfxGrabWindow(Item(12009));
    ASSERT_FALSE(shot.IsNull()) << c.what;
    // The picture is of the whole list, its frame included; the rectangles are in client coordinates.
    CRect placed;
    ::GetWindowRect(Item(12009), &placed);
    CPoint corner(0, 0);
    ::ClientToScreen(Item(12009), &corner);
    // Shifts client coordinates by the frame's thickness and rebuilds the colour channel by
    // channel, because the picture keeps red in the high byte and a COLORREF in the low one.
    auto pixel = [&shot, inset = corner - placed.TopLeft()](int x, int y) {
      x += inset.cx;
      y += inset.cy;
      const uint32_t p = shot.Pixel(static_cast<int>(x * shot.scale), static_cast<int>(y * shot.scale));
      return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    for (int row = 0; row < 2; ++row) {
      const CRect& b = bounds[row];
      const int y = b.CenterPoint().y;
      // Near the cell's upper right corner, inside the grid line and away from the text, so what
      // is seen is the plain fill.
      EXPECT_EQ(pixel(first[row].right - 3, b.top + 1), c.fill[row]) << c.what << " row " << row;
      // A line closes the first cell on its right and the row at its bottom.
      EXPECT_EQ(pixel(first[row].right - 1, y), grid) << c.what << " row " << row;
      EXPECT_EQ(pixel(first[row].CenterPoint().x, b.bottom - 1), grid) << c.what << " row " << row;
      // The name is written in the second cell, in the window's text colour off the highlight.
      if (c.fill[row] == window) {
        bool inked = false;
        for (int x = second[row].left + 2; x < second[row].left + 30 && !inked; ++x)
          for (int yy = b.top + 1; yy < b.bottom - 1 && !inked; ++yy) {
            // Edges of letters are blended with the background: a pixel near the ink will do.
            const COLORREF p = pixel(x, yy);
            // Adds up the distances of the three channels. With black ink a grey of 60 is 180 away
            // and counts, while a white background at 765 does not.
            inked = std::abs(GetRValue(p) - GetRValue(ink)) + std::abs(GetGValue(p) - GetGValue(ink)) +
                        std::abs(GetBValue(p) - GetBValue(ink)) < 200;
          }
        EXPECT_TRUE(inked) << c.what << " row " << row;
      }
    }
  }
}

// Leaving the edit without a key only marks the page dirty; the text is written by Apply(). As it
// came from an existing row it has to change that marker, which the undo name and the unchanged
// number of markers show.
TEST_F(MarkerListTest, TextLeftWithoutAKeyIsAppliedAsTheEditItCameFrom) {
  ASSERT_NE(OpenPage(1), nullptr);
  for (const char* text : {"0002:01:000 Intro", "0004:01:000 Verse"}) {
    Click(12049);
    Enter(text, VK_RETURN);
  }
  // The second row's name cell edited and left without Enter: kept, and renamed on Apply.
  CListCtrl list;
  list.Attach(Item(12009));
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  CRect bounds;
  list.GetItemRect(1, &bounds, LVIR_BOUNDS);
  // Five pixels into the second column, at half the height of the row. It is converted to screen
  // coordinates below, as the cursor is placed on the screen.
  CPoint nameCell(bounds.left + list.GetColumnWidth(0) + 5, bounds.CenterPoint().y);
  list.ClientToScreen(&nameCell);
  list.Detach();
  ::SetCursorPos(nameCell.x, nameCell.y);
  // This notification carries no coordinates, so the cursor was put on the cell beforehand.
  NMHDR nm{Item(12009), 12009, NM_DBLCLK};
  ::SendMessage(::GetParent(Item(12009)), WM_NOTIFY, 12009, reinterpret_cast<LPARAM>(&nm));
  ASSERT_EQ(Text(12000), CString("Verse"));
  Enter("Chorus", 0);
  EXPECT_EQ(m_page->IsPageDirty(), S_OK);
  EXPECT_EQ(m_page->Apply(), S_OK);
  EXPECT_EQ(Markers(), (std::vector<Meta>{{Ticks(2), Named("Intro")}, {Ticks(4), Named("Chorus")}}));
  EXPECT_EQ(UndoName(), "Change Event");
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// Byte 4 is the kind, byte 5 differs for some kinds and byte 6 is the count. The count is not
// always the number typed: 3 becomes 1 for kind 0, and 200 is held at 127 for kind 13.
TEST_F(EditPageTest, RepeatMarksByKindWithTheirByteFive) {
  const struct {
    int kind;
    const char* count;
    std::vector<BYTE> data;
  } cases[] = {{0, "3", {0x7F, 0x43, 0x00, 0x02, 0, 0x5E, 1, 0}},
               {7, "0", {0x7F, 0x43, 0x00, 0x02, 7, 0x37, 0, 0}},
               {9, "0", {0x7F, 0x43, 0x00, 0x02, 9, 0x5E, 0, 0}},
               {13, "200", {0x7F, 0x43, 0x00, 0x02, 13, 0x5E, 127, 0}}};
  int measure = 2;
  for (const auto& c : cases) {
    ASSERT_NE(OpenPage(5), nullptr);
    SetText(12000, std::to_string(measure).c_str());
    CComboBox kinds;
    kinds.Attach(Item(12032));
    kinds.SetCurSel(c.kind);
    kinds.Detach();
    ::SendMessage(::GetParent(Item(12032)), WM_COMMAND, MAKEWPARAM(12032, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(12032)));
    // Typed after the change of kind has been handled, so the page's reaction to the new kind
    // cannot overwrite it.
    SetText(12040, c.count);
    EXPECT_EQ(m_page->Apply(), S_OK) << c.kind;
    const std::vector<Meta> marks = ConductorMetas(song, 0x7F);
    EXPECT_NE(std::find(marks.begin(), marks.end(), Meta{Ticks(measure), c.data}), marks.end()) << c.kind;
    ++measure;
  }
  // A volta mark without a number is refused.
  ASSERT_NE(OpenPage(5), nullptr);
  CComboBox kinds;
  kinds.Attach(Item(12032));
  kinds.SetCurSel(15);
  kinds.Detach();
  ::SendMessage(::GetParent(Item(12032)), WM_COMMAND, MAKEWPARAM(12032, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(12032)));
  // This refusal has a code of its own, E_INVALIDARG, where the tempo and meter pages answer
  // E_FAIL.
  EXPECT_EQ(m_page->Apply(), E_INVALIDARG);
  EXPECT_EQ(m_page->IsPageDirty(), S_OK);
}

TEST_F(EditPageTest, AMeterWithoutADenominatorOrAMeasureIsRefusedWithAMessage) {
  ASSERT_NE(OpenPage(3), nullptr);
  CComboBox denominators;
  denominators.Attach(Item(12012));
  EXPECT_EQ(denominators.GetCount(), 7);  // 1 to 64
  // Clears the selection, a state the page must not turn into a denominator.
  denominators.SetCurSel(-1);
  denominators.Detach();
  // Taken once for the whole test: as each Apply() in it is refused, the number must never change.
  const size_t before = ConductorMetas(song, 0x58).size();
  EXPECT_EQ(m_page->Apply(), E_FAIL);
  EXPECT_EQ(ConductorMetas(song, 0x58).size(), before);
  EXPECT_EQ(m_page->IsPageDirty(), S_OK);
  // A measure the song cannot turn into a time is refused the same way, with nothing written.
  for (const char* measure : {"0", "-3"}) {
    ASSERT_NE(OpenPage(3), nullptr);
    SetText(12000, measure);
    EXPECT_EQ(m_page->Apply(), E_FAIL) << measure;
    EXPECT_EQ(ConductorMetas(song, 0x58).size(), before) << measure;
    EXPECT_EQ(m_page->IsPageDirty(), S_OK) << measure;
  }
}

// A loop whose end does not lie after its start is accepted but means off, and then reads back as
// 0 to 0. The first row switches the loop on, so the second shows it being switched off. A range
// in samples is not taken and leaves the loop off, as the row before it did.
TEST_F(EditPageTest, TheLoopThroughTheHostsLoopRows) {
  CPlugSysDoc* doc = Pane()->m_site->m_document;
  ASSERT_NE(doc, nullptr);
  const struct {
    MPLOOP written;
    BOOL taken;
    bool on;
    int start, end;
  } cases[] = {{{960, 3840, MPTIME_TICKS}, TRUE, true, 960, 3840},
               {{3840, 960, MPTIME_TICKS}, TRUE, false, 0, 0},
               {{960, 960, 0}, TRUE, false, 0, 0},
               {{960, 7680, MPTIME_SAMPLES}, FALSE, false, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(doc->SetLoop(&c.written), c.taken) << c.written.start;
    EXPECT_EQ(song->GetLocatorRange().on, c.on) << c.written.start;
    // Filled with values no row expects, so the zeros of a loop that is off must have been written
    // by GetLoop(), which succeeds in that case too.
    MPLOOP read{-1, -1, 9};
    ASSERT_TRUE(doc->GetLoop(&read));
    EXPECT_EQ(read.start, c.start);
    EXPECT_EQ(read.end, c.end);
  }
}

}  // namespace
}  // namespace condtrack::test
