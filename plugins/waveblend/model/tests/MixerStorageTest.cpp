// The whole mixer in a song's compound file: sixteen channels with a pair and an effect's
// settings through a file that libgsf and Python's olefile read, the stored channel count within its limits, a
// file without the mixer, a cut count record and a save that cannot write.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/Object.h"
#include "platform/com/storage/Storage.h"
#include "plugins/waveblend/model/StripStream.h"
#include "interfaces/EffectParams.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"
#include "plugins/waveblend/model/tests/RackFixture.h"
#include "testing/ToolCheck.h"

using namespace zep::mixer;
using zep::mixer::test::ModelTest;
using zep::mixer::test::RackTest;
using zep::mixer::test::RecordingHost;
using zep::mixer::test::SetLevel;

namespace {

// Keeps the count the mixer hands its host, so that a test can tell whether a load passed the
// song's number on.
class CountingHost : public RecordingHost {
 public:
  void SetChannelCount(int count) override { channels = count; }
};

// A second mixer on an engine of its own, to load into. It keeps a pointer to the host, so the
// host must be declared first and live longer.
template <class Host>
struct Loaded {
  explicit Loaded(Host& h) : mixer(&h) {
    engine = new zep::mix::CMixEngine;
    engine->AddRef();
    mixer.ConnectEngine(engine);
  }
  ~Loaded() {
    // The mixer is a member and is destroyed after this body has run. It has to let go of the
    // engine before the reference taken in the constructor is given up.
    mixer.DisconnectEngine();
    engine->Release();
  }
  zep::mix::CMixEngine* engine;
  CMixer mixer;
};

// With no path the storage is a temporary file that vanishes at its last Release. The path is
// widened byte by byte, which is right for ASCII names only. The caller owns the reference
// returned.
IStorage* NewStorage(const std::string& path = {}) {
  IStorage* s = nullptr;
  const std::u16string name(path.begin(), path.end());
  const DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | (path.empty() ? STGM_DELETEONRELEASE : 0);
  EXPECT_EQ(StgCreateDocfile(path.empty() ? nullptr : name.c_str(), mode, 0, &s), S_OK);
  return s;
}

}  // namespace

// Sixteen channels with pairs, the level object's and fxecho's settings, and three rack units.
TEST_F(RackTest, TheMixerComesBackFromASongFileThatOtherReadersRead) {
  Shape(2, {{1, ""}, {0, ""}});
  ASSERT_EQ(mixer->SetChannelCount(16), 16);
  ASSERT_TRUE(mixer->SetPair({kCh, 0, 0}, TRUE));
  const InsertEffectSpec level{1, 2}, echo{1, 1};
  mixer->SetInsertBySpec({kCh, 0, 0}, 0, &level);
  // 0.625 is exact in binary, so the loaded value can be compared with plain equality.
  SetLevel(mixer->FindStrip(kCh, 0)->GetInsert(0), 0.625f);
  // fxecho on the pair's third slot, its left delay moved off the preset's.
  mixer->SetInsertBySpec({kCh, 0, 0}, 2, &echo);
  ASSERT_NE(mixer->FindStrip(kCh, 0)->GetInsert(2), nullptr);
  IFxParams* echoParams = nullptr;
  ASSERT_EQ(mixer->FindStrip(kCh, 0)->GetInsert(2)->Engine()->GetEffect(IID_IFxParams, reinterpret_cast<void**>(&echoParams)), S_OK);
  EffectParamBlock echoSet{};
  echoParams->GetAll(&echoSet);
  echoSet.values[1] = 900;
  ASSERT_EQ(echoParams->SetAll(&echoSet), S_OK);
  // The block is read back after SetAll, so the later comparisons use the values the effect really
  // holds and not the ones asked for.
  echoParams->GetAll(&echoSet);
  echoParams->Release();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(mixer->AddSynth({4, 0}), i);
  mixer->SetVolume({kSynth, 1, 0}, 33, 0, TRUE);
  mixer->SetSynthActive(2, FALSE);
  // Volumes 42 to 55 differ from strip to strip, so two strips exchanged in the file would show.
  // Strips 0 and 1 are left out because they form the pair.
  for (int c = 2; c < 16; ++c) mixer->SetVolume({kCh, 0, c}, 40 + c, 0, FALSE);
  mixer->SetEffInputLevel({kEff, 0, 1}, 77, 0, TRUE);
  ASSERT_TRUE(mixer->SetPair({kAux, 0, 2}, TRUE));
  mixer->SetMute({kBus, 0, 3}, TRUE, 0, FALSE);

  // An array and not a literal, because mkdtemp writes the real name over the X's.
  char dir[] = "/tmp/zepmixsongXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/mixer.stg";
  IStorage* st = NewStorage(file);
  ASSERT_EQ(mixer->SaveToStorage(st), S_OK);
  // The file was opened for exclusive use; it must be closed before it can be opened again below.
  st->Release();

  zep::mixer::test::RackHost h;
  // A count other than the song's, so that 16 afterwards can only have come from the load.
  h.channels = 8;
  h.path = host.path;
  h.pins = host.pins;
  Loaded back(h);
  IStorage* in = nullptr;
  const std::u16string name(file.begin(), file.end());
  ASSERT_EQ(StgOpenStorage(name.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &in), S_OK);
  ASSERT_EQ(back.mixer.LoadFromStorage(in), S_OK);
  in->Release();
  EXPECT_EQ(h.channels, 16) << "the song's channel count";
  EXPECT_EQ(back.mixer.GetStripCount(kCh), 16);
  // Soft-synth strips are not in this list; they are checked through their rack entries further
  // down.
  for (int kind : {kCh, kEff, kAux, kBus, kMaster})
    for (int i = 0; i < mixer->GetStripCount(kind); ++i) {
      MixerUnitParams want{}, got{};
      mixer->GetUnitParams({kind, 0, i}, &want);
      back.mixer.GetUnitParams({kind, 0, i}, &got);
      want.automationMode = got.automationMode = 0;  // READ again at the document's start
      // Comparing word by word covers every field without naming it, and the byte offset in the
      // message tells which one differs.
      for (size_t b = 0; b < sizeof want; b += 4)
        EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const BYTE*>(&want) + b),
                  *reinterpret_cast<const int32_t*>(reinterpret_cast<const BYTE*>(&got) + b))
            << kind << "/" << i << " at byte " << b;
    }
  HGLOBAL state = back.mixer.FindStrip(kCh, 0)->GetInsert(0)->SaveState();
  ASSERT_NE(state, nullptr);
  float v = 0;
  // SaveState hands over a global memory block: it is locked for the copy, unlocked and then freed
  // here. The level is its first float.
  std::memcpy(&v, GlobalLock(state), sizeof v);
  GlobalUnlock(state);
  GlobalFree(state);
  EXPECT_EQ(v, 0.625f);
  IFxParams* echoBack = nullptr;
  ASSERT_NE(back.mixer.FindStrip(kCh, 0)->GetInsert(2), nullptr);
  ASSERT_EQ(back.mixer.FindStrip(kCh, 0)->GetInsert(2)->Engine()->GetEffect(IID_IFxParams, reinterpret_cast<void**>(&echoBack)), S_OK);
  EffectParamBlock echoGot{};
  echoBack->GetAll(&echoGot);
  echoBack->Release();
  EXPECT_TRUE(std::equal(std::begin(echoSet.values), std::end(echoSet.values), std::begin(echoGot.values)));
  ASSERT_EQ(back.mixer.GetSynthCount(), 3);
  EXPECT_EQ(back.mixer.GetRackEntryAt(1)->FindStrip({kSynth, 1, 0})->GetVolume(), 33);
  EXPECT_FALSE(back.mixer.GetRackEntryAt(2)->IsOn());
  EXPECT_TRUE(back.mixer.GetRackEntryAt(0)->FindStrip({kSynth, 0, 1})->IsRightHand());

  if (zep::testing::HaveCommand("gsf")) {
    // Error output goes into the same file, so the list holds whatever the tool printed.
    const std::string list = std::string(dir) + "/list.txt";
    ASSERT_EQ(std::system(("gsf list " + file + " > " + list + " 2>&1").c_str()), 0);
    std::ifstream text(list);
    const std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    // Strip elements are numbered from 1 and rack and insert elements from 0: channel index 15 is
    // CH16, its first channel's inserts are in CH1FX, slot 2 is FX2 and the third rack unit is
    // SYNTHSET2.
    for (const char* element : {"MIXER0", "MIXERCONFIG", "MIXERCONFIGEX", "CH16", "CH1FX", "FX2", "EFF4", "AUX1", "BUS4",
                                "MASTER", "SYNTHSET0", "SYNTHSET2", "SSINFO", "SYNTH2"})
      EXPECT_NE(all.find(element), std::string::npos) << element << " in\n" << all;
  } else {
    ZEP_REQUIRE_TOOL(false, "gsf (package libgsf-bin)");
  }
  // Python's olefile, another reader: the same elements, the channel count record's first word, the
  // rack's count and fxecho's state as its 68-byte parameter block.
  const std::string script = std::string(dir) + "/read.py", out = std::string(dir) + "/olefile.txt";
  {
    // The stream lives in its own block so that the script is flushed and closed before Python
    // runs it.
    std::ofstream py(script);
    // The format '<17i' takes exactly 17 * 4 = 68 bytes, and unpack raises an error for any other
    // length, so the size of the state is checked as well. Each print gives one line, and the
    // reads below must keep the same order.
    py << "import struct, sys, olefile\n"
          "f = olefile.OleFileIO(sys.argv[1])\n"
          "print(' '.join('/'.join(e) for e in f.listdir(streams=True, storages=True)))\n"
          "print(struct.unpack('<i', f.openstream('MIXER0/MIXERCONFIG').read()[:4])[0])\n"
          "print(struct.unpack('<i', f.openstream('MIXER0/MIXERCONFIGEX').read())[0])\n"
          "print(' '.join(str(v) for v in struct.unpack('<17i', f.openstream('MIXER0/CH1FX/FX2').read())))\n";
  }
  // The system's Python, which carries the Debian package (another python3 may come first on the path).
  const bool olefile = std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") == 0;
  ZEP_REQUIRE_TOOL(olefile, "python3-olefile");
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + file + " > " + out + " 2>&1").c_str()), 0);
  std::ifstream read(out);
  std::string elements, count, rack, echoState;
  std::getline(read, elements);
  std::getline(read, count);
  std::getline(read, rack);
  std::getline(read, echoState);
  // The space in front ties each name to the start of a path. The end is left open, so
  // MIXER0/SYNTHSET1/SS matches by the beginning of a longer name.
  for (const char* element : {"MIXER0/MIXERCONFIG", "MIXER0/MIXERCONFIGEX", "MIXER0/CH16", "MIXER0/CH1FX", "MIXER0/MASTER",
                              "MIXER0/SYNTHSET0/SSINFO", "MIXER0/SYNTHSET2/SYNTH2", "MIXER0/SYNTHSET1/SS"})
    EXPECT_NE((" " + elements + " ").find(std::string(" ") + element), std::string::npos) << element << " in " << elements;
  EXPECT_EQ(count, "16");
  EXPECT_EQ(rack, "3");
  std::string want;
  // Joined with single spaces, just as the script prints them, so the two texts can be compared
  // whole.
  for (int32_t value : echoSet.values) want += (want.empty() ? "" : " ") + std::to_string(value);
  EXPECT_EQ(echoState, want);
  std::system(("rm -rf " + std::string(dir)).c_str());
}

TEST_F(ModelTest, TheStoredChannelCountIsKeptWithinItsLimits) {
  // The first four bytes are the count, low byte first: 44 + 1 * 256 = 300 is brought down to 128,
  // and 1 is raised to 2. Bytes after the first word do not disturb the count, and a record
  // shorter than it leaves the host's 6.
  const struct {
    std::vector<BYTE> config;
    int channels;
  } cases[] = {{{1, 0, 0, 0}, 2}, {{44, 1, 0, 0}, 128}, {{10, 0, 0, 0, 9, 0, 0, 0}, 10}, {{10, 0}, 6} /* cut: the host's */};
  for (const auto& c : cases) {
    IStorage* st = NewStorage();
    IStorage* m = nullptr;
    ASSERT_EQ(CreateSubStorage(st, "MIXER0", &m), S_OK);
    ASSERT_EQ(WriteStream(m, "MIXERCONFIG", c.config), S_OK);
    // Let go before the load, which opens the same element itself.
    m->Release();
    CountingHost h;
    h.channels = 6;
    Loaded back(h);
    ASSERT_EQ(back.mixer.LoadFromStorage(st), S_OK);
    EXPECT_EQ(back.mixer.GetStripCount(kCh), c.channels);
    // The host must learn the limited number and not the stored one, or it and the mixer would
    // disagree on the strips.
    EXPECT_EQ(h.channels, c.channels);
    st->Release();
  }
}

TEST_F(ModelTest, AFileWithoutTheMixerKeepsItAndASaveThatCannotWriteFails) {
  // A volume to recognise: if the failed load reset the mixer before it found the element missing,
  // 12 would be lost.
  mixer->SetVolume({kCh, 0, 0}, 12, 0, FALSE);
  IStorage* empty = NewStorage();
  EXPECT_EQ(mixer->LoadFromStorage(empty), E_FAIL);
  EXPECT_EQ(mixer->FindStrip(kCh, 0)->GetVolume(), 12);
  IStorage* sub = nullptr;
  ASSERT_EQ(CreateSubStorage(empty, "song", &sub), S_OK);
  // The element is closed first because the same pointer receives it again, this time opened for
  // reading only, where the save can create nothing.
  sub->Release();
  const std::u16string name = OleName("song");
  ASSERT_EQ(empty->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub), S_OK);
  EXPECT_EQ(mixer->SaveToStorage(sub), E_FAIL);
  sub->Release();
  empty->Release();
}

namespace {

TEST(DocParams, TheSongKeepsItsIdAndWhetherTheSendSectionShows) {
  IStorage* song = NewStorage();
  ASSERT_EQ(SaveDocParams(song, {7, 0}), S_OK);
  for (const char* name : {"DOCPARAMS", "SENDDISP"}) {
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadStream(song, name, &bytes)) << name;
    EXPECT_EQ(bytes.size(), 4u) << name;
  }
  // Both starting values differ from the saved ones, so each has to be read from its stream to
  // pass.
  DocParams read{3, 1};
  LoadDocParams(song, &read);
  EXPECT_EQ(read.id, 7);
  EXPECT_EQ(read.sendShown, 0);
  // A song without them: the id stays, the section shows; a short stream counts as missing.
  IStorage* old = NewStorage();
  // Two bytes where four are needed, and no SENDDISP at all: one missing value by length, the
  // other by absence.
  ASSERT_EQ(WriteStream(old, "DOCPARAMS", {1, 2}), S_OK);
  // The two fallbacks differ. The id keeps what the caller put in, but sendShown is set to 1
  // whatever it was, which is why it starts at 0 here.
  DocParams kept{9, 0};
  LoadDocParams(old, &kept);
  EXPECT_EQ(kept.id, 9);
  EXPECT_EQ(kept.sendShown, 1);
  song->Release();
  old->Release();
}

// A storage whose elements of the given names cannot be created; everything else is the real one's.
class RefusingStorage final : public zep::com::Implements<IStorage> {
 public:
  // Takes its own reference to the real storage and drops it in the destructor, so the caller
  // still has to release its own.
  RefusingStorage(IStorage* real, std::vector<std::string> refused) : m_real(real), m_refused(std::move(refused)) {
    m_real->AddRef();
  }
  ~RefusingStorage() override { m_real->Release(); }
  STDMETHODIMP CreateStream(const OLECHAR* name, DWORD mode, DWORD a, DWORD b, IStream** out) override {
    // A refused name fails without reaching the real storage, so no element is left behind.
    // Opening is never refused.
    return Refused(name) ? STG_E_WRITEFAULT : m_real->CreateStream(name, mode, a, b, out);
  }
  STDMETHODIMP OpenStream(const OLECHAR* name, void* a, DWORD mode, DWORD b, IStream** out) override {
    return m_real->OpenStream(name, a, mode, b, out);
  }
  STDMETHODIMP CreateStorage(const OLECHAR* name, DWORD mode, DWORD a, DWORD b, IStorage** out) override {
    // A storage that is created is handed out as the real one, not wrapped, so names are refused
    // at the top level only and not inside MIXER0.
    return Refused(name) ? STG_E_WRITEFAULT : m_real->CreateStorage(name, mode, a, b, out);
  }
  STDMETHODIMP OpenStorage(const OLECHAR* name, IStorage* p, DWORD mode, SNB x, DWORD a, IStorage** out) override {
    return m_real->OpenStorage(name, p, mode, x, a, out);
  }
  STDMETHODIMP CopyTo(DWORD n, const IID* iids, SNB x, IStorage* to) override { return m_real->CopyTo(n, iids, x, to); }
  STDMETHODIMP MoveElementTo(const OLECHAR* name, IStorage* to, const OLECHAR* as, DWORD flags) override {
    return m_real->MoveElementTo(name, to, as, flags);
  }
  STDMETHODIMP Commit(DWORD flags) override { return m_real->Commit(flags); }
  STDMETHODIMP Revert() override { return m_real->Revert(); }
  STDMETHODIMP EnumElements(DWORD a, void* b, DWORD c, IEnumSTATSTG** out) override { return m_real->EnumElements(a, b, c, out); }
  STDMETHODIMP DestroyElement(const OLECHAR* name) override { return m_real->DestroyElement(name); }
  STDMETHODIMP RenameElement(const OLECHAR* from, const OLECHAR* to) override { return m_real->RenameElement(from, to); }
  STDMETHODIMP SetElementTimes(const OLECHAR* name, const FILETIME* c, const FILETIME* a, const FILETIME* m) override {
    return m_real->SetElementTimes(name, c, a, m);
  }
  STDMETHODIMP SetClass(REFCLSID clsid) override { return m_real->SetClass(clsid); }
  STDMETHODIMP SetStateBits(DWORD bits, DWORD mask) override { return m_real->SetStateBits(bits, mask); }
  STDMETHODIMP Stat(STATSTG* st, DWORD flags) override { return m_real->Stat(st, flags); }

 private:
  // Names are compared whole, after the same OleName conversion that the tests use to open
  // elements.
  bool Refused(const OLECHAR* name) const {
    for (const std::string& r : m_refused)
      if (OleName(r) == name) return true;
    return false;
  }
  IStorage* m_real;
  std::vector<std::string> m_refused;
};

}  // namespace

// The song's state fails to save when the document values or the mixer cannot be written, and
// saves with all of them.
TEST_F(ModelTest, TheSongsMixerStateFailsToSaveWhenAnyPartCannotBeWritten) {
  struct Case {
    const char* refused;
    bool saved;
  };
  // DOCPARAMS and SENDDISP are refused as streams and MIXER0 as a storage, so both creating
  // methods are put to use. The first row shows that the wrapper itself does not make a save fail.
  for (const Case& c : {Case{"", true}, Case{"DOCPARAMS", false}, Case{"SENDDISP", false}, Case{"MIXER0", false}}) {
    SCOPED_TRACE(c.refused);
    IStorage* real = NewStorage();
    IStorage* song = new RefusingStorage(real, {c.refused});
    song->AddRef();
    EXPECT_EQ(SUCCEEDED(SaveMixerState(song, {5, 1}, mixer.get())), c.saved);
    // This deletes the wrapper, which drops its hold on the real storage; the test's own reference
    // goes after it.
    song->Release();
    real->Release();
  }
}
