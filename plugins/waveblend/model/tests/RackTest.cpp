// The soft-synth rack: ids kept while positions follow the list, the notices, a new unit's SYNTH
// strips (defaults, pairs from the outputs' pair flags, names), masks, the instrument playing
// through its strips, and the rack in a song's storage.
#include <gtest/gtest.h>

#include <map>

#include "platform/com/storage/Storage.h"
#include "plugins/waveblend/model/StripStream.h"
#include "plugins/waveblend/model/SynthUnit.h"
#include "plugins/waveblend/model/tests/RackFixture.h"

using namespace zep::mixer;
using zep::mixer::test::RackHost;

namespace {

using RackTest = zep::mixer::test::RackTest;

// RackHost resolves kind 4 with index 0 to the fixture plug-in and fails for another index of that
// kind, which is how the tests get an instrument that is not installed.
const InsertEffectSpec kSynthSpec{4, 0};

// With no name and STGM_DELETEONRELEASE the storage is a temporary one that goes away with its
// last reference. The caller owns the reference returned and must release it.
IStorage* NewStorage() {
  IStorage* s = nullptr;
  EXPECT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0, &s), S_OK);
  return s;
}

// Every stream under a storage, by its path.
std::map<std::string, std::vector<BYTE>> Streams(IStorage* s, const std::string& prefix = "") {
  std::map<std::string, std::vector<BYTE>> out;
  IEnumSTATSTG* elements = nullptr;
  if (FAILED(s->EnumElements(0, nullptr, 0, &elements)) || !elements) return out;
  STATSTG st{};
  while (elements->Next(1, &st, nullptr) == S_OK) {
    std::string name;
    for (const OLECHAR* c = st.pwcsName; *c; ++c) name.push_back(static_cast<char>(*c));
    // The enumerator allocates the name and the caller frees it, so it is copied first and only
    // the copy is used below.
    CoTaskMemFree(st.pwcsName);
    if (st.type == STGTY_STREAM) {
      ReadStream(s, name, &out[prefix + name]);
    } else if (IStorage* sub = nullptr; SUCCEEDED(OpenSubStorage(s, name, &sub))) {
      // The prefix keeps equal stream names in different storages apart: stream B in sub-storage A
      // gets the key "A/B". Without it, merge would drop the second of two equal keys.
      out.merge(Streams(sub, prefix + name + "/"));
      sub->Release();
    }
  }
  elements->Release();
  return out;
}

// Gives the streams of the storage SYNTHSET<position> under MIXER0, or an empty map if either
// storage cannot be opened. Two missing entries therefore compare equal, so a caller should first
// check that the expected streams are there.
std::map<std::string, std::vector<BYTE>> RackEntry(IStorage* song, int position) {
  IStorage* m = nullptr;
  IStorage* entry = nullptr;
  std::map<std::string, std::vector<BYTE>> out;
  if (SUCCEEDED(OpenSubStorage(song, "MIXER0", &m)) && SUCCEEDED(OpenSubStorage(m, "SYNTHSET" + std::to_string(position), &entry)))
    out = Streams(entry);
  if (entry) entry->Release();
  if (m) m->Release();
  return out;
}

}  // namespace

TEST_F(RackTest, IdsStayWhilePositionsFollowTheListAndEveryChangeIsAnnounced) {
  Shape(2, {});
  EXPECT_EQ(mixer->AddSynth(kSynthSpec), 0);
  EXPECT_EQ(mixer->AddSynth(kSynthSpec), 1);
  EXPECT_EQ(mixer->AddSynth(kSynthSpec), 2);
  EXPECT_EQ(mixer->AddSynth({4, 7}), -1) << "not installed: nothing added";
  EXPECT_EQ(mixer->GetSynthCount(), 3);
  mixer->RemoveSynth(9);
  mixer->RemoveSynth(1);
  // Pairs of id and code: each add gives code 2 and the removal gives code 4. The add that failed
  // and the removal of the unknown id 9 leave nothing in the list.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {1, 4}}), host.notices);
  // Id 1 is free again but is not handed out while the rack holds entries, so an id kept elsewhere
  // cannot come to mean another instrument.
  EXPECT_EQ(mixer->NextRackId(), 3);
  EXPECT_EQ(mixer->GetRackPosition(2), 1);
  // Removing position 0 of the rest: the last entry moves to 0 with its id and its strips.
  mixer->SetVolume({kSynth, 1, 0}, 33, 0, FALSE);
  // The argument is an id, whereas the address in the SetVolume call above holds a position:
  // {kSynth, 1, 0} is the first strip of the entry with id 2. That entry now moves from position 1
  // to 0, and its volume of 33 must move with it.
  mixer->RemoveSynth(0);
  SynthUnitInfo info;
  ASSERT_TRUE(mixer->GetSynthInfo(0, &info));
  EXPECT_EQ(info.id, 2);
  EXPECT_EQ(info.unitIndex, 0);
  EXPECT_EQ(info.stripCount, 2);
  EXPECT_EQ(info.name, "Fixture Synth");
  EXPECT_EQ(mixer->GetRackEntryAt(0)->FindStrip({kSynth, 0, 0})->Address().unit, 0);
  EXPECT_EQ(mixer->GetRackEntryAt(0)->FindStrip({kSynth, 0, 0})->GetVolume(), 33);
  EXPECT_FALSE(mixer->GetSynthInfo(1, &info));
  // The failed lookup resets the id, as info still held 2 from the successful call before.
  EXPECT_EQ(info.id, -1);
  mixer->RemoveSynth(2);
  EXPECT_EQ(mixer->NextRackId(), 0) << "an empty rack starts again";
}

TEST_F(RackTest, ANewUnitsStripsStartAtTheDefaultsAndPairAsTheOutputsSay) {
  const struct {
    int outputs;
    std::vector<uint32_t> flags;
    std::vector<int> pairedLeft;  // the outputs that lead a pair
  } cases[] = {
      {8, {1, 0, 1, 0, 1, 0, 1, 0}, {0, 2, 4, 6}},
      {5, {1, 0, 0, 1, 0}, {0, 3}},
      {3, {0, 0, 0}, {}},
  };
  // A flag of 1 pairs an output with the one after it. With {1, 0, 0, 1, 0}, outputs 0 and 3 lead,
  // 1 and 4 follow, and 2 stays single, so a pair may start at an odd index.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outputs);
    std::vector<SynthOutput> pins;
    // Only output 2 gets a name, so the same unit shows both a name taken from the client and the
    // "SYNTH" used when the client gives an empty one.
    for (size_t i = 0; i < c.flags.size(); ++i) pins.push_back({c.flags[i], i == 2 ? "Mono" : ""});
    Shape(c.outputs, pins);
    const int id = mixer->AddSynth(kSynthSpec);
    ASSERT_NE(id, -1);
    CSynthUnit* unit = mixer->FindRackEntry(id);
    ASSERT_EQ(unit->GetStripCount(kSynth), c.outputs);
    for (int i = 0; i < c.outputs; ++i) {
      const MixerUnitAddress a{kSynth, unit->GetIndex(), i};
      MixerUnitParams p{};
      ASSERT_TRUE(mixer->GetUnitParams(a, &p));
      const bool leads = std::count(c.pairedLeft.begin(), c.pairedLeft.end(), i) > 0;
      // For output 0 this looks for -1, which is never in the list, so the first output cannot
      // follow.
      const bool follows = std::count(c.pairedLeft.begin(), c.pairedLeft.end(), i - 1) > 0;
      EXPECT_EQ(p.volume, 101);
      // A pair's sides go to the far left and right, as a pair of CH strips does.
      EXPECT_EQ(p.pan, leads ? 1 : follows ? 127 : 64) << i;
      EXPECT_EQ(p.stereoAssign, 1);
      for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(p.effSends[s].on, 1);
        EXPECT_EQ(p.effSends[s].pre, 0);
        EXPECT_EQ(p.effSends[s].level, 0);
      }
      EXPECT_EQ(p.paired != 0, leads || follows) << i;
      EXPECT_EQ(unit->FindStrip(a)->IsRightHand() != 0, follows) << i;
      EXPECT_EQ(std::string(p.name), i == 2 ? "Mono" : "SYNTH") << i;
      // The tag is numbered from 1 and ignores the client's name: the strip named "Mono" still has
      // the tag "SYNTH3".
      EXPECT_EQ(unit->FindStrip(a)->GetTag(), "SYNTH" + std::to_string(i + 1));
    }
    mixer->DeleteRack();
  }
}

TEST_F(RackTest, MasksWithoutTheSynthBitLeaveTheUnitAlone) {
  Shape(2, {});
  mixer->AddSynth(kSynthSpec);
  CMixerStrip* s = mixer->GetRackEntryAt(0)->FindStrip({kSynth, 0, 0});
  mixer->SetMuteAll(kCh | kEff, TRUE, 0);
  EXPECT_FALSE(s->IsMuted());
  // Shows that the call did mute something, so the unmuted SYNTH strip is the work of the mask and
  // not of a call that did nothing.
  EXPECT_TRUE(mixer->FindStrip(kCh, 0)->IsMuted());
  mixer->SetMuteAll(kSynth, TRUE, 0);
  EXPECT_TRUE(s->IsMuted());
  mixer->SetSolo({kSynth, 0, 1}, TRUE, 0, FALSE);
  EXPECT_EQ(mixer->RecountSolo(), 1) << "a SYNTH strip's solo counts";
}

TEST_F(RackTest, TheInstrumentPlaysThroughItsStripsIntoTheMaster) {
  Shape(2, {{1, "L"}, {0, "R"}});
  mixer->AddSynth(kSynthSpec);
  IMixVstPlugin* plugin = nullptr;
  ASSERT_EQ(mixer->GetRackEntryAt(0)->Instrument()->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin)), S_OK);
  // A note-on for key 60 at velocity 127, at the start of the next block. It goes straight to the
  // plug-in, before Play runs the engine.
  zep::vst::VstMidiEvent on{zep::vst::kVstMidiType, sizeof on, 0, 0, 0, 0, {char(0x90), 60, 127, 0}, 0, 0, 0, 0};
  // Laid out like the VST event list, a count and a reserved word before the event pointers,
  // because Dispatch receives it as an untyped pointer.
  struct {
    int32_t numEvents;
    intptr_t reserved;
    zep::vst::VstEvent* events[2];
  } list{1, 0, {reinterpret_cast<zep::vst::VstEvent*>(&on), nullptr}};
  plugin->Dispatch(zep::vst::effProcessEvents, 0, 0, &list, 0.0f);
  plugin->Release();
  // No CH input is given, so what is heard comes from the instrument alone. The outputs have
  // different levels and the pair is panned hard left and right, so swapped or mixed sides would
  // show in the numbers.
  const auto out = Play({});
  EXPECT_FLOAT_EQ(out[0], 1 / 16.0f) << "output 1 on the master's left";
  EXPECT_FLOAT_EQ(out[1], 2 / 16.0f) << "output 2 on its right";
  mixer->SetSynthActive(0, FALSE);
  EXPECT_EQ(Play({})[0], 0.0f);
  // Switched on again before the mute, since otherwise the silence below could come from the
  // inactive unit. The mute goes to strip 0 and is checked on the right output, which strip 1
  // feeds.
  mixer->SetSynthActive(0, TRUE);
  mixer->SetMute({kSynth, 0, 0}, TRUE, 0, TRUE);
  EXPECT_EQ(Play({})[1], 0.0f) << "the pair mutes together";
}

TEST_F(RackTest, TheRackComesBackFromTheSongsStorage) {
  Shape(2, {{1, ""}, {0, ""}});
  for (int i = 0; i < 3; ++i) mixer->AddSynth(kSynthSpec);
  mixer->SetVolume({kSynth, 2, 0}, 55, 0, TRUE);
  mixer->SetSynthActive(1, FALSE);
  mixer->GetRackEntryAt(2)->Client()->SetProgram(3);
  mixer->GetRackEntryAt(2)->Client()->SetProgramName("Strings 2");
  IStorage* st = NewStorage();
  ASSERT_EQ(mixer->SaveToStorage(st), S_OK);
  IStorage* m = nullptr;
  ASSERT_EQ(OpenSubStorage(st, "MIXER0", &m), S_OK);
  std::vector<BYTE> ex;
  ASSERT_TRUE(ReadStream(m, "MIXERCONFIGEX", &ex));
  // The number of entries as a 32-bit little-endian word, here 3.
  EXPECT_EQ(ex, (std::vector<BYTE>{3, 0, 0, 0}));
  for (int i = 0; i < 3; ++i) {
    IStorage* entry = nullptr;
    ASSERT_EQ(OpenSubStorage(m, "SYNTHSET" + std::to_string(i), &entry), S_OK) << i;
    std::vector<BYTE> bytes;
    EXPECT_TRUE(ReadStream(entry, "SSINFO", &bytes));
    EXPECT_TRUE(ReadStream(entry, "SS", &bytes)) << "the instrument's bank";
    EXPECT_TRUE(ReadStream(entry, "SYNTH2", &bytes));
    entry->Release();
  }
  m->Release();

  // The rack is emptied first, so the values checked below can only come from the storage.
  mixer->DeleteRack();
  ASSERT_EQ(mixer->LoadFromStorage(st), S_OK);
  ASSERT_EQ(mixer->GetSynthCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mixer->GetRackEntryAt(i)->GetId(), i);
  EXPECT_EQ(mixer->GetRackEntryAt(2)->FindStrip({kSynth, 2, 0})->GetVolume(), 55);
  // The instrument takes the stored program and its name.
  std::string program;
  int programIndex = -1;
  mixer->GetRackEntryAt(2)->Client()->GetProgram(&program, &programIndex);
  EXPECT_EQ(programIndex, 3);
  EXPECT_EQ(program, "Strings 2");
  EXPECT_FALSE(mixer->GetRackEntryAt(1)->IsOn());
  EXPECT_TRUE(mixer->GetRackEntryAt(0)->IsOn());
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(static_cast<zep::mixer::test::PinClient*>(mixer->GetRackEntryAt(i)->Client())->onWhileLoading)
        << "an instrument is silent while its state is read: " << i;
  EXPECT_TRUE(mixer->GetRackEntryAt(0)->FindStrip({kSynth, 0, 1})->IsRightHand());
  EXPECT_TRUE(host.notices.size() == 3) << "loading announces nothing";

  // A song whose count says 2 but whose first entry is gone: one entry, id 0. A record of
  // another kind, or one cut short, loads nothing.
  ASSERT_EQ(OpenSubStorage(st, "MIXER0", &m), S_OK);
  // The count of 2 covers positions 0 and 1. Position 0 is destroyed next and SYNTHSET2, still in
  // the storage, lies beyond the count, so only SYNTHSET1 loads and takes id 0. The load also
  // replaces the three entries the rack still holds.
  ASSERT_EQ(WriteStream(m, "MIXERCONFIGEX", {2, 0, 0, 0}), S_OK);
  const std::u16string first = OleName("SYNTHSET0");
  ASSERT_EQ(m->DestroyElement(first.c_str()), S_OK);
  m->Release();
  ASSERT_EQ(mixer->LoadFromStorage(st), S_OK);
  ASSERT_EQ(mixer->GetSynthCount(), 1);
  EXPECT_EQ(mixer->GetRackEntryAt(0)->GetId(), 0);
  // The first record starts with kind 2 instead of 4, the second starts like a 4 but ends after
  // two bytes. SYNTHSET1 is the only entry left within the count, so the rack ends up empty, and
  // the load still returns S_OK.
  for (const auto& damage : {std::vector<BYTE>{2, 0, 0, 0}, std::vector<BYTE>{4, 0}}) {
    ASSERT_EQ(OpenSubStorage(st, "MIXER0", &m), S_OK);
    IStorage* entry = nullptr;
    ASSERT_EQ(OpenSubStorage(m, "SYNTHSET1", &entry), S_OK);
    ASSERT_EQ(WriteStream(entry, "SSINFO", damage), S_OK);
    entry->Release();
    m->Release();
    ASSERT_EQ(mixer->LoadFromStorage(st), S_OK);
    EXPECT_EQ(mixer->GetSynthCount(), 0);
  }
  st->Release();
}

// A storage that counts the storages opened one level below the one it stands for (the mixer's
// storage under a song's root); everything else goes to the storage it wraps.
class CountingStorage final : public IStorage {
 public:
  // The wrapper takes its own reference to inner and starts with one reference for its creator.
  // The counter is borrowed and must outlive the wrapper. With countHere false it stands for the
  // root and counts nothing itself.
  CountingStorage(IStorage* inner, int* opened, bool countHere, std::string refusedStream = {})
      : m_inner(inner), m_opened(opened), m_countHere(countHere), m_refusedStream(std::move(refusedStream)) {
    m_inner->AddRef();
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IStorage) {
      *out = this;
      AddRef();
      return S_OK;
    }
    // Another interface comes from the wrapped storage directly, so calls made through it are
    // neither counted nor refused.
    return m_inner->QueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied to a local because the object may be deleted before the return.
    const ULONG left = --m_refs;
    if (left == 0) {
      m_inner->Release();
      delete this;
    }
    return left;
  }
  STDMETHODIMP CreateStream(const OLECHAR* n, DWORD m, DWORD r1, DWORD r2, IStream** s) override {
    // The refusal holds for this storage only: the wrappers that OpenStorage makes for
    // sub-storages get no refused name.
    if (!m_refusedStream.empty() && n && OleName(m_refusedStream) == std::u16string(n)) return STG_E_ACCESSDENIED;
    return m_inner->CreateStream(n, m, r1, r2, s);
  }
  STDMETHODIMP OpenStream(const OLECHAR* n, void* r1, DWORD m, DWORD r2, IStream** s) override {
    return m_inner->OpenStream(n, r1, m, r2, s);
  }
  STDMETHODIMP CreateStorage(const OLECHAR* n, DWORD m, DWORD r1, DWORD r2, IStorage** s) override {
    return m_inner->CreateStorage(n, m, r1, r2, s);
  }
  STDMETHODIMP OpenStorage(const OLECHAR* n, IStorage* p, DWORD m, SNB x, DWORD r, IStorage** s) override {
    // Counted before the call, so an attempt to open a missing entry counts too. A loader that
    // probes one position after another gives itself away by this.
    if (m_countHere) ++*m_opened;
    const HRESULT hr = m_inner->OpenStorage(n, p, m, x, r, s);
    // Only the root wraps what it opens. The child then counts its own opens but hands its
    // sub-storages out bare, which limits the count to one level.
    if (SUCCEEDED(hr) && *s && !m_countHere) {
      IStorage* inner = *s;
      *s = new CountingStorage(inner, m_opened, true);
      // The new wrapper holds its own reference, so the one that OpenStorage returned is given
      // back here.
      inner->Release();
    }
    return hr;
  }
  STDMETHODIMP CopyTo(DWORD c, const IID* i, SNB x, IStorage* d) override { return m_inner->CopyTo(c, i, x, d); }
  STDMETHODIMP MoveElementTo(const OLECHAR* n, IStorage* d, const OLECHAR* nn, DWORD f) override {
    return m_inner->MoveElementTo(n, d, nn, f);
  }
  STDMETHODIMP Commit(DWORD f) override { return m_inner->Commit(f); }
  STDMETHODIMP Revert() override { return m_inner->Revert(); }
  STDMETHODIMP EnumElements(DWORD r1, void* r2, DWORD r3, IEnumSTATSTG** e) override {
    return m_inner->EnumElements(r1, r2, r3, e);
  }
  STDMETHODIMP DestroyElement(const OLECHAR* n) override { return m_inner->DestroyElement(n); }
  STDMETHODIMP RenameElement(const OLECHAR* o, const OLECHAR* n) override { return m_inner->RenameElement(o, n); }
  STDMETHODIMP SetElementTimes(const OLECHAR* n, const FILETIME* c, const FILETIME* a, const FILETIME* m) override {
    return m_inner->SetElementTimes(n, c, a, m);
  }
  STDMETHODIMP SetClass(REFCLSID c) override { return m_inner->SetClass(c); }
  STDMETHODIMP SetStateBits(DWORD b, DWORD m) override { return m_inner->SetStateBits(b, m); }
  STDMETHODIMP Stat(STATSTG* s, DWORD f) override { return m_inner->Stat(s, f); }

 private:
  // Private, so the object can neither live on the stack nor be deleted from outside; it ends
  // through Release.
  ~CountingStorage() = default;
  IStorage* m_inner;
  int* m_opened;
  bool m_countHere;
  std::string m_refusedStream;  // created by no one
  ULONG m_refs = 1;
};

// A unit whose instrument record cannot be written writes nothing else: without the record the
// song could not read the rest back.
TEST_F(RackTest, AUnitWhoseRecordCannotBeWrittenWritesNoStrips) {
  Shape(2, {{1, ""}, {0, ""}});
  mixer->AddSynth(kSynthSpec);
  IStorage* st = NewStorage();
  int opened = 0;
  auto* refusing = new CountingStorage(st, &opened, false, "SSINFO");
  EXPECT_EQ(mixer->GetRackEntryAt(0)->SaveStrips(refusing), E_FAIL);
  refusing->Release();
  EXPECT_TRUE(Streams(st).empty());
  // The same unit saved to the bare storage is the counter-check: the empty result above is due to
  // the refused stream and not to a unit with nothing to write.
  EXPECT_EQ(mixer->GetRackEntryAt(0)->SaveStrips(st), S_OK);
  EXPECT_TRUE(Streams(st).count("SYNTH2")) << "the same unit saves where the record can be written";
  st->Release();
}

// The count is the song's word: 2^31 - 1 with entries at position 0 and one far past the others
// (each position between missing) loads those two, and the load opens no more storages in the
// mixer's storage than it holds.
TEST_F(RackTest, AStoredCountIsBoundByTheEntriesTheSongHolds) {
  // The count written below allows positions 0 to 2147483646, so the second name is the very last
  // position it covers. The first is a gap that a loader could still walk through without being
  // noticed for its time.
  for (const char* far : {"SYNTHSET100", "SYNTHSET2147483646"}) {
    SCOPED_TRACE(far);
    Shape(2, {});
    mixer->DeleteRack();
    for (int i = 0; i < 2; ++i) mixer->AddSynth(kSynthSpec);
    IStorage* st = NewStorage();
    ASSERT_EQ(mixer->SaveToStorage(st), S_OK);
    IStorage* m = nullptr;
    ASSERT_EQ(OpenSubStorage(st, "MIXER0", &m), S_OK);
    // Little-endian 0x7FFFFFFF, the largest signed 32-bit value. A loop counter that has to go
    // past it would overflow.
    ASSERT_EQ(WriteStream(m, "MIXERCONFIGEX", {0xFF, 0xFF, 0xFF, 0x7F}), S_OK);
    const std::u16string from = OleName("SYNTHSET1"), to = OleName(far);
    ASSERT_EQ(m->RenameElement(from.c_str(), to.c_str()), S_OK);
    int held = 0;
    IEnumSTATSTG* elements = nullptr;
    ASSERT_EQ(m->EnumElements(0, nullptr, 0, &elements), S_OK);
    // The name is freed in the loop's step, after each element has been looked at. Streams add 0,
    // so held is the number of sub-storages.
    for (STATSTG e{}; elements->Next(1, &e, nullptr) == S_OK; CoTaskMemFree(e.pwcsName)) held += e.type == STGTY_STORAGE;
    elements->Release();
    m->Release();
    mixer->DeleteRack();
    int opened = 0;
    auto* counted = new CountingStorage(st, &opened, false);
    ASSERT_EQ(mixer->LoadFromStorage(counted), S_OK);
    counted->Release();
    EXPECT_EQ(mixer->GetSynthCount(), 2);
    // Walking up to SYNTHSET100 would make about a hundred attempts and fail here, as failed opens
    // count as well. The entries have to be found from what the storage lists.
    ASSERT_LE(opened, held) << "storages opened in the mixer's storage, of " << held << " it holds";
    st->Release();
  }
}

// An instrument this computer lacks stays out of the rack, takes no id, and the next save writes
// its storage back as the song held it, in its place; where it is installed it plays again.
TEST_F(RackTest, AnInstrumentThisComputerLacksIsWrittenBackUnchanged) {
  Shape(2, {{1, ""}, {0, ""}});
  for (int i = 0; i < 3; ++i) mixer->AddSynth(kSynthSpec);
  mixer->SetVolume({kSynth, 1, 0}, 77, 0, TRUE);
  mixer->SetVolume({kSynth, 2, 0}, 55, 0, TRUE);
  IStorage* first = NewStorage();
  ASSERT_EQ(mixer->SaveToStorage(first), S_OK);
  {
    // The middle entry names an instrument that is not installed here.
    IStorage* m = nullptr;
    IStorage* entry = nullptr;
    ASSERT_EQ(OpenSubStorage(first, "MIXER0", &m), S_OK);
    ASSERT_EQ(OpenSubStorage(m, "SYNTHSET1", &entry), S_OK);
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadStream(entry, "SSINFO", &bytes));
    ByteReader r(bytes);
    InsertEffectInfo info;
    ASSERT_TRUE(ReadInfo(r, &info));
    // Only the name changes and the other fields are written back as read, so the entry stays a
    // valid record of an instrument that FindStoredPlug does not know until alsoInstalled is set
    // to this name.
    info.name = "Gone Synth";
    ByteWriter w;
    WriteInfo(w, info);
    ASSERT_EQ(WriteStream(entry, "SSINFO", w.Bytes()), S_OK);
    entry->Release();
    m->Release();
  }
  const auto stored = RackEntry(first, 1);
  // Without this check the comparisons below could pass on two empty maps.
  ASSERT_TRUE(stored.count("SSINFO") && stored.count("SS") && stored.count("SYNTH2"));

  mixer->DeleteRack();
  ASSERT_EQ(mixer->LoadFromStorage(first), S_OK);
  ASSERT_EQ(mixer->GetSynthCount(), 2);
  EXPECT_EQ(mixer->GetRackEntryAt(1)->GetId(), 1) << "the lacking entry takes no id";
  // The volume of 55 was set on the third unit, so this proves that it, and not the lacking one,
  // now stands at position 1.
  EXPECT_EQ(mixer->GetRackEntryAt(1)->FindStrip({kSynth, 1, 0})->GetVolume(), 55);

  IStorage* second = NewStorage();
  ASSERT_EQ(mixer->SaveToStorage(second), S_OK);
  IStorage* m = nullptr;
  ASSERT_EQ(OpenSubStorage(second, "MIXER0", &m), S_OK);
  std::vector<BYTE> ex;
  ASSERT_TRUE(ReadStream(m, "MIXERCONFIGEX", &ex));
  m->Release();
  // The count includes the entry that was kept aside: two instruments play, three are written.
  EXPECT_EQ(ex, (std::vector<BYTE>{3, 0, 0, 0}));
  EXPECT_EQ(RackEntry(second, 1), stored) << "written back unchanged, in its place";
  EXPECT_EQ(RackEntry(second, 2), RackEntry(first, 2));

  // Saved again after the entry before it went: the kept one follows the entries still there.
  mixer->RemoveSynth(0);
  IStorage* third = NewStorage();
  ASSERT_EQ(mixer->SaveToStorage(third), S_OK);
  EXPECT_EQ(RackEntry(third, 0), stored);

  // Opened where the instrument is installed: all three play, the middle one as it was set.
  host.alsoInstalled = "Gone Synth";
  mixer->DeleteRack();
  // Loaded from the second song, so the 77 below has been through a save by a rack that could not
  // play this instrument.
  ASSERT_EQ(mixer->LoadFromStorage(second), S_OK);
  ASSERT_EQ(mixer->GetSynthCount(), 3);
  EXPECT_EQ(mixer->GetRackEntryAt(1)->FindStrip({kSynth, 1, 0})->GetVolume(), 77);
  EXPECT_EQ(mixer->GetRackEntryAt(2)->FindStrip({kSynth, 2, 0})->GetVolume(), 55);
  first->Release();
  second->Release();
  third->Release();
}
