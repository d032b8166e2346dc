// Strips in a compound file: the round trip with an effect and its settings, what another
// computer or another strip makes of the stream, every cut of a stream, writes that fail, and
// an effect this computer lacks kept unchanged through a save.
#include <gtest/gtest.h>

#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"
#include "plugins/waveblend/model/StripStream.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"

using namespace zep::mixer;
using zep::mixer::test::ModelTest;
using zep::mixer::test::SetLevel;
using zep::mixer::test::RecordingHost;

namespace {

// The null name makes a temporary compound file, which its delete-on-release flag removes at the
// last Release; the caller owns the one reference returned.
IStorage* NewStorage() {
  IStorage* s = nullptr;
  EXPECT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0, &s), S_OK);
  return s;
}


// Splits the path at its first slash only: "CH3FX/FXINFO0" opens the storage CH3FX and reads
// FXINFO0 in it, while "CH1" is read from s itself. A stream that cannot be read fails the test at
// that point, but the function still returns.
std::vector<BYTE> Stream(IStorage* s, const std::string& path) {
  std::vector<BYTE> bytes;
  const size_t slash = path.find('/');
  if (slash == std::string::npos) {
    EXPECT_TRUE(ReadStream(s, path, &bytes)) << path;
    return bytes;
  }
  IStorage* sub = nullptr;
  EXPECT_EQ(OpenSubStorage(s, path.substr(0, slash), &sub), S_OK) << path;
  if (sub) {
    EXPECT_TRUE(ReadStream(sub, path.substr(slash + 1), &bytes)) << path;
    sub->Release();
  }
  return bytes;
}

// A second model over its own engine, as another song or another computer opens the file.
struct Other {
  explicit Other(RecordingHost& h) : mixer(&h) {
    engine = new zep::mix::CMixEngine;
    engine->AddRef();
    mixer.ConnectEngine(engine);
    mixer.CreateMainUnit();
  }
  // The members are destroyed after this body, so the mixer outlives the reference released here
  // and must have let go of the engine first.
  ~Other() {
    mixer.DisconnectEngine();
    engine->Release();
  }
  zep::mix::CMixEngine* engine;
  CMixer mixer;
};

}  // namespace

// Sets CH3 away from its defaults, saves it under its own name and loads it into a second model,
// which is then compared by parameters and by sound. Indexes count from 0: send 1 goes to EFF 2,
// routing 1 to BUS 2, and routing 7 is the direct out.
TEST_F(ModelTest, AStripAndItsEffectComeBackFromItsStorage) {
  const MixerUnitAddress ch3{kCh, 0, 2};
  mixer->SetVolume(ch3, 77, 0, FALSE);
  mixer->SetPan(ch3, 20, 0);
  mixer->SetMute(ch3, TRUE, 0, FALSE);
  mixer->SetEffSendOn(ch3, 1, TRUE, 0, FALSE);
  mixer->SetEffSendLevel(ch3, 1, 55, 0, FALSE);
  mixer->SetAuxSendPre(ch3, 2, TRUE, FALSE, 0, FALSE);
  mixer->SetRouting(ch3, 1, TRUE, FALSE);
  mixer->SetOutputPort(ch3, 3);
  mixer->SetRouting(ch3, 7, TRUE, FALSE);
  mixer->SetInputPort(ch3, 2, 1);
  mixer->SetStripName(ch3, "Guitar");
  const InsertEffectSpec level{1, 2};
  mixer->SetInsertBySpec(ch3, 1, &level);
  SetLevel(Strip(kCh, 2)->GetInsert(1), 0.25f);
  IStorage* st = NewStorage();
  ASSERT_EQ(Strip(kCh, 2)->Save(st, TRUE), S_OK);

  RecordingHost otherHost;
  Other other(otherHost);
  CMixerStrip* back = other.mixer.FindStrip(kCh, 2);
  ASSERT_EQ(back->Load(st, TRUE), S_OK);
  MixerUnitParams want{}, got{};
  Strip(kCh, 2)->GetParams(&want, TRUE);
  back->GetParams(&got, TRUE);
  // The stream holds no automation mode: the document's start sets every strip to READ.
  EXPECT_EQ(got.automationMode, 0);
  got.automationMode = want.automationMode;
  // Going byte by byte covers the whole parameter block, and a mismatch names its offset.
  for (size_t i = 0; i < sizeof want; ++i)
    EXPECT_EQ(reinterpret_cast<const BYTE*>(&want)[i], reinterpret_cast<const BYTE*>(&got)[i]) << "byte " << i;
  EXPECT_EQ(got.volume, 77);
  EXPECT_EQ(got.inputPort, 2);
  EXPECT_STREQ(got.name, "Guitar");
  // The effect kept its level: CH3 alone, unmuted, hard left, without its send to EFF 2 and
  // its BUS 2.
  other.mixer.SetMute(ch3, FALSE, 0, FALSE);
  other.mixer.SetEffSendOn(ch3, 1, FALSE, 0, FALSE);
  other.mixer.SetVolume(ch3, 101, 0, FALSE);
  other.mixer.SetRouting(ch3, 1, FALSE, FALSE);
  other.mixer.SetPan(ch3, 1, 0);
  // CH3 is the third input, so two silent channels stand before it. With the strip at volume 101,
  // which leaves the level as it is, 0.8 times the effect's 0.25 gives the 0.2 expected on the
  // left.
  std::vector<float> in(256, 0.8f), silent(256, 0.0f), l(256), r(256);
  MixerChannelBuffer chans[3] = {{0, silent.data(), 0}, {0, silent.data(), 0}, {0, in.data(), 0}};
  float* outs[2] = {l.data(), r.data()};
  AudioMixRecord rec{0, 0, 0, 0, 256, nullptr, 2, outs, 3, chans, 0, nullptr, nullptr, nullptr};
  other.mixer.ProcessBuffer(&rec);
  EXPECT_NEAR(l[100], 0.2f, 1e-6);
  // An empty slot's record holds kind 0.
  const auto empty = Stream(st, "CH3FX/FXINFO0");
  ASSERT_GE(empty.size(), 4u);
  // The OR is 0 only when all four bytes are, so the check does not depend on byte order.
  EXPECT_EQ(empty[0] | empty[1] | empty[2] | empty[3], 0);
  st->Release();
}

// One CH1 is saved twice, as a copy in the stream UNIT and under its own name; Load must be given
// the same flag as the Save to find its stream. Every case expects S_OK, even where the strip
// takes nothing or loses its ports.
TEST_F(ModelTest, WhatAnotherStripOrComputerMakesOfAStream) {
  const MixerUnitAddress ch1{kCh, 0, 0};
  mixer->SetOutputPort(ch1, 5);
  mixer->SetInputPort(ch1, 6, 1);
  mixer->SetVolume(ch1, 60, 0, FALSE);
  mixer->SetStripName(ch1, "Keys");
  const InsertEffectSpec level{1, 2};
  mixer->SetInsertBySpec(ch1, 0, &level);
  IStorage* st = NewStorage();
  ASSERT_EQ(Strip(kCh, 0)->Save(st, FALSE), S_OK) << "as a copy: the stream UNIT";
  IStorage* tagged = NewStorage();
  ASSERT_EQ(Strip(kCh, 0)->Save(tagged, TRUE), S_OK);

  struct Case {
    const char* name;
    // Alters the host before the model is built on it. The lambdas capture nothing, as a plain
    // function pointer requires.
    void (*prepare)(RecordingHost&);
    int kind, index;
    bool useTag;
    void (*check)(CMixerStrip*);
  };
  const Case cases[] = {
      {"a BUS reading a CH's stream changes nothing", [](RecordingHost&) {}, kBus, 0, false,
       [](CMixerStrip* s) { EXPECT_EQ(s->GetVolume(), 101); }},
      {"another list position: the effect is found by its class", [](RecordingHost& h) { h.listShift = 1; }, kCh, 0, true,
       [](CMixerStrip* s) {
         InsertEffectState st{};
         s->GetInsertState(0, &st);
         EXPECT_EQ(st.kind, 1);
         // Saved as index 2; the shifted list has the effect at 1, so going by the stored index
         // would pick another entry.
         EXPECT_EQ(st.index, 1) << "the level object's place in this list";
       }},
      {"devices that are gone: input port 0, output port none", [](RecordingHost& h) { h.portCount = 2; }, kCh, 0, true,
       [](CMixerStrip* s) {
         // The stored ports 6 and 5 lie beyond the two devices left.
         EXPECT_EQ(s->GetInputPort(), 0);
         EXPECT_EQ(s->GetOutputPort(), -1);
       }},
      {"devices still there", [](RecordingHost&) {}, kCh, 0, true,
       [](CMixerStrip* s) {
         EXPECT_EQ(s->GetInputPort(), 6);
         EXPECT_EQ(s->GetOutputPort(), 5);
         EXPECT_EQ(s->GetName(), "Keys");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the model that points to it, so it is destroyed after it.
    RecordingHost h;
    c.prepare(h);
    Other other(h);
    CMixerStrip* s = other.mixer.FindStrip(c.kind, c.index);
    // A BUS reads the copy of the CH; the others the song's tagged stream.
    ASSERT_EQ(s->Load(c.useTag ? tagged : st, c.useTag), S_OK);
    c.check(s);
  }
  st->Release();
  tagged->Release();
}

TEST_F(ModelTest, ALongNameKeepsItsFirst31Characters) {
  IStorage* st = NewStorage();
  ASSERT_EQ(Strip(kCh, 0)->Save(st, TRUE), S_OK);
  // The stream again with a name length of 40.
  auto bytes = Stream(st, "CH1");
  // kind, six words, the inserts (two words and a 38-character class each), the sends, six
  // words, the buses, direct out and stereo assignment.
  const size_t nameAt = 4 + 6 * 4 + 4 + 4 * (8 + 39) + 2 * (4 + 4 * 12) + 6 * 4 + 4 + 16 + 8;
  ASSERT_EQ(bytes[nameAt], 32);
  bytes[nameAt] = 40;
  // The letters run a to z and on to n with no zero among them, so the reader has to stop by
  // count; the 31 kept end in "e".
  std::vector<BYTE> name(40);
  for (int i = 0; i < 40; ++i) name[i] = static_cast<BYTE>('a' + i % 26);
  // The 32 old bytes make way for 40, so the length and the data agree and whatever follows the
  // name moves up by 8.
  bytes.erase(bytes.begin() + nameAt + 4, bytes.begin() + nameAt + 4 + 32);
  bytes.insert(bytes.begin() + nameAt + 4, name.begin(), name.end());
  ASSERT_EQ(WriteStream(st, "CH1", bytes), S_OK);
  ASSERT_EQ(Strip(kCh, 1)->Load(st, FALSE), S_OK) << "no UNIT stream: nothing changes";
  EXPECT_EQ(Strip(kCh, 1)->GetName(), "CH2");
  ASSERT_EQ(Strip(kCh, 0)->Load(st, TRUE), S_OK);
  EXPECT_EQ(Strip(kCh, 0)->GetName(), std::string(reinterpret_cast<const char*>(name.data()), 31));
  st->Release();
}

// CH1's stream is stored under the name CH2 so that the second strip reads it. Its volume 30 and
// pan 10 differ from CH2's own, so a load that applied values before it had read the whole stream
// would show.
TEST_F(ModelTest, EveryCutOfAStripStreamFailsWithoutChangingTheStrip) {
  mixer->SetVolume({kCh, 0, 0}, 30, 0, FALSE);
  mixer->SetPan({kCh, 0, 0}, 10, 0);
  IStorage* st = NewStorage();
  ASSERT_EQ(Strip(kCh, 0)->Save(st, TRUE), S_OK);
  const auto full = Stream(st, "CH1");
  MixerUnitParams before{};
  Strip(kCh, 1)->GetParams(&before, TRUE);
  // Starts with an empty stream, which must fail, unlike a stream that is absent, and ends one
  // byte short of the whole.
  for (size_t n = 0; n < full.size(); ++n) {
    IStorage* cut = NewStorage();
    ASSERT_EQ(WriteStream(cut, "CH2", std::vector<BYTE>(full.begin(), full.begin() + n)), S_OK);
    EXPECT_EQ(Strip(kCh, 1)->Load(cut, TRUE), E_FAIL) << n;
    MixerUnitParams after{};
    Strip(kCh, 1)->GetParams(&after, TRUE);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << n;
    cut->Release();
  }
  // The uncut stream loads under the same borrowed name, so the failures above come from the cuts
  // alone.
  IStorage* whole = NewStorage();
  WriteStream(whole, "CH2", full);
  EXPECT_EQ(Strip(kCh, 1)->Load(whole, TRUE), S_OK);
  EXPECT_EQ(Strip(kCh, 1)->GetVolume(), 30);
  whole->Release();
  st->Release();
}

TEST_F(ModelTest, ASaveWhoseWritesFailFails) {
  const InsertEffectSpec level{1, 2};
  mixer->SetInsertBySpec({kCh, 0, 0}, 0, &level);
  IStorage* st = NewStorage();
  IStorage* sub = nullptr;
  ASSERT_EQ(CreateSubStorage(st, "song", &sub), S_OK);
  // Closed before it is opened again, since exclusive sharing allows one open instance at a time.
  sub->Release();
  // The same storage opened for reading only.
  const std::u16string name = OleName("song");
  ASSERT_EQ(st->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub), S_OK);
  EXPECT_EQ(Strip(kCh, 0)->Save(sub, TRUE), E_FAIL);
  sub->Release();
  st->Release();
}

TEST_F(ModelTest, AnEffectThisComputerLacksIsWrittenBackUnchanged) {
  const InsertEffectSpec level{1, 2};
  mixer->SetInsertBySpec({kCh, 0, 0}, 3, &level);
  SetLevel(Strip(kCh, 0)->GetInsert(3), 0.125f);
  IStorage* first = NewStorage();
  ASSERT_EQ(Strip(kCh, 0)->Save(first, TRUE), S_OK);

  // Opened where the level object is not installed: the slot is empty, the effect kept.
  RecordingHost lacking;
  // This host acts as if the level object's class were not installed. Load still returns S_OK, and
  // the strip must hold on to the stored record and settings for its next save.
  lacking.missing = &zep::dmofixture::CLSID_PagedDmo;
  IStorage* second = NewStorage();
  {
    // The scope ends this model before the next one loads, so the effect can come back only from
    // the second storage.
    Other other(lacking);
    CMixerStrip* s = other.mixer.FindStrip(kCh, 0);
    ASSERT_EQ(s->Load(first, TRUE), S_OK);
    EXPECT_EQ(s->GetInsert(3), nullptr);
    ASSERT_EQ(s->Save(second, TRUE), S_OK);
  }
  // FXINFO3 is slot 3's record and FX3 its settings.
  for (const char* path : {"CH1FX/FXINFO3", "CH1FX/FX3"}) EXPECT_EQ(Stream(second, path), Stream(first, path)) << path;
  EXPECT_EQ(Stream(second, "CH1"), Stream(first, "CH1")) << "its class stays in the strip stream";

  // Back where it is installed: the effect and its level return.
  RecordingHost having;
  Other again(having);
  CMixerStrip* s = again.mixer.FindStrip(kCh, 0);
  ASSERT_EQ(s->Load(second, TRUE), S_OK);
  ASSERT_NE(s->GetInsert(3), nullptr);
  HGLOBAL state = s->GetInsert(3)->SaveState();
  ASSERT_NE(state, nullptr);
  float kept = 0;
  std::memcpy(&kept, GlobalLock(state), sizeof kept);
  GlobalUnlock(state);
  GlobalFree(state);
  // 0.125 is exact in binary, so no tolerance is needed.
  EXPECT_EQ(kept, 0.125f);
  first->Release();
  second->Release();
}

// Pasting does not take the memory over: one copy is pasted twice, and the caller frees it
// afterwards.
TEST_F(ModelTest, CopiedStripsAndEffectsPasteOntoOthers) {
  const MixerUnitAddress ch1{kCh, 0, 0}, ch5{kCh, 0, 4}, bus1{kBus, 0, 0};
  mixer->SetVolume(ch1, 66, 0, FALSE);
  mixer->SetPan(ch1, 30, 0);
  mixer->SetStripName(ch1, "Lead");
  const InsertEffectSpec level{1, 2};
  mixer->SetInsertBySpec(ch1, 0, &level);
  SetLevel(Strip(kCh, 0)->GetInsert(0), 0.375f);
  HGLOBAL copy = mixer->CopyStrip(ch1);
  ASSERT_NE(copy, nullptr);
  mixer->PasteStrip(copy, ch5);
  EXPECT_EQ(Strip(kCh, 4)->GetVolume(), 66);
  EXPECT_EQ(Strip(kCh, 4)->GetPan(), 30);
  EXPECT_EQ(Strip(kCh, 4)->GetName(), "Lead");
  ASSERT_NE(Strip(kCh, 4)->GetInsert(0), nullptr);
  // A BUS takes nothing from a CH's copy.
  mixer->PasteStrip(copy, bus1);
  EXPECT_EQ(Strip(kBus, 0)->GetVolume(), 101);
  GlobalFree(copy);

  // One effect's settings onto the same effect elsewhere; an empty slot copies nothing.
  mixer->SetInsertBySpec({kCh, 0, 1}, 2, &level);
  HGLOBAL fx = mixer->CopyInsert(ch1, 0);
  ASSERT_NE(fx, nullptr);
  mixer->PasteInsert(fx, {kCh, 0, 1}, 2);
  GlobalFree(fx);
  HGLOBAL state = Strip(kCh, 1)->GetInsert(2)->SaveState();
  float got = 0;
  std::memcpy(&got, GlobalLock(state), sizeof got);
  GlobalUnlock(state);
  GlobalFree(state);
  EXPECT_EQ(got, 0.375f);
  EXPECT_EQ(mixer->CopyInsert(ch1, 1), nullptr);
  // An address with 1 in the middle, where the main unit's strips have 0, gives null and no copy.
  EXPECT_EQ(mixer->CopyStrip({kCh, 1, 0}), nullptr);
}
