// The MP3 module as the program meets it: registered by its own entry point, created through
// the registry's keys, its files read back by mpg123, soxi and id3v2, an encoding aborted from
// another thread, and damaged input refused without leaving a file.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "interfaces/Mp3Codec.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/com/Register.h"
#include "testing/ToolCheck.h"

namespace {

// Runs a command and returns its standard output without trailing newlines and spaces, so that a
// tool's answer compares equal to a plain number. If the pipe cannot be opened the result is
// empty.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The class the program would create: the first subkey of the key, as a CLSID.
template <class Interface>
Interface* Create(const char* key, const IID& iid) {
  // The cast relies on the caller passing the iid that belongs to Interface; nothing here checks
  // that the two match.
  return static_cast<Interface*>(zep::com::CreateFirstDiscovered(key, iid));
}

// Registers the module once for the suite, then gives each test its own encoder, decoder and
// scratch directory. The helpers turn plain strings into the wide ones the interfaces take.
class Mp3CodecTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitialize(nullptr);
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_TRUE(bin);
    void* module = dlopen((std::string(bin) + "/Mp3Codec.so").c_str(), RTLD_NOW);
    ASSERT_TRUE(module) << dlerror();
    // The module is loaded by hand only to reach its registration entry point. It is closed again
    // afterwards, so the tests get their objects through the registry and not through this handle.
    auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry(), S_OK);
    dlclose(module);
  }
  void SetUp() override {
    for (const char* tool : {"sox", "soxi", "mpg123", "id3v2"}) ZEP_REQUIRE_TOOL(zep::testing::HaveCommand(tool), tool);
    // The process number and the test's name keep parallel runs and other tests out of this
    // directory.
    m_dir = std::filesystem::temp_directory_path() / ("zep_mp3_" + std::to_string(getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
    m_encoder = Create<IMp3Encoder>(kMp3EncoderKey, IID_IMp3Encoder);
    m_decoder = Create<IMp3Decoder>(kMp3DecoderKey, IID_IMp3Decoder);
    ASSERT_TRUE(m_encoder && m_decoder);
  }
  // Runs even when SetUp stopped early, hence the null checks before each release.
  void TearDown() override {
    if (m_encoder) m_encoder->Release();
    if (m_decoder) m_decoder->Release();
    std::filesystem::remove_all(m_dir);
  }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  // A file made by sox: `format` its options, `effect` what it plays.
  std::string Sox(const std::string& name, const std::string& format, const std::string& effect) {
    const std::string path = Path(name);
    // The -n option gives sox no input file, so the effect generates the sound; the format options
    // apply to the output.
    Shell("sox -n " + format + " '" + path + "' " + effect);
    return path;
  }
  // The entry of the encoder's list for a rate, channels and bit rate; -1 when not offered.
  int FormatOf(DWORD rate, DWORD channels, DWORD bitRate, DWORD quality = 1) {
    // This call also sets the quality the next Encode uses and rebuilds the list its index refers
    // to. It must therefore come before Encode, and must not run while one is under way.
    const Mp3Format* list = nullptr;
    DWORD count = 0;
    if (FAILED(m_encoder->GetFormats(44100, 2, quality, &list, &count))) return -1;
    for (DWORD i = 0; i < count; ++i)
      if (list[i].sampleRate == rate && list[i].channels == channels && list[i].bitRate == bitRate) return static_cast<int>(i);
    return -1;
  }
  HRESULT Encode(int format, const std::string& from, const std::string& to, const Id3TagInfo* tag = nullptr) {
    // The converted strings are temporaries that live until the end of this statement, which
    // covers the whole call.
    return m_encoder->Encode(format, reinterpret_cast<LPCWSTR>(zep::ToUtf16(from).c_str()),
                             reinterpret_cast<LPCWSTR>(zep::ToUtf16(to).c_str()), tag);
  }
  HRESULT Decode(const std::string& from, const std::string& to, DWORD mode = 0) {
    // Kept in a named variable because the request stores a bare pointer to it, and a temporary
    // would be gone before Decode ran.
    const std::u16string target = zep::ToUtf16(to);
    const Mp3DecodeRequest request{{0, 0, 0}, mode, reinterpret_cast<LPCWSTR>(target.c_str())};
    return m_decoder->Decode(reinterpret_cast<LPCWSTR>(zep::ToUtf16(from).c_str()), &request);
  }
  std::filesystem::path m_dir;
  IMp3Encoder* m_encoder = nullptr;
  IMp3Decoder* m_decoder = nullptr;
};

// Covers mono and stereo sources, up- and down-mixing, rate changes and all three quality codes.
// An independent decoder reads each file as well as ours, so an error shared by our encoder and
// decoder would still show.
TEST_F(Mp3CodecTest, EncodedFilesDecodeToTheSourcesLengthInTheirFormat) {
  // Three seconds of stereo and of mono; each encoded, decoded by mpg123 and by our decoder.
  const std::string stereo = Sox("stereo.wav", "-r 44100 -c 2 -b 16", "synth 3 sine 440"),
                    mono = Sox("mono.wav", "-r 22050 -c 1 -b 24", "synth 3 sine 330");
  struct Case {
    std::string source;
    DWORD rate, channels, bitRate, quality;
  } cases[] = {
      {stereo, 44100, 2, 192000, 1}, {stereo, 48000, 2, 320000, 2}, {stereo, 32000, 1, 64000, 0},
      {mono, 44100, 2, 128000, 0},   {mono, 48000, 1, 96000, 2},
  };
  for (const Case& c : cases) {
    const std::string what = c.source + " as " + std::to_string(c.rate) + "/" + std::to_string(c.channels) + "/" +
                             std::to_string(c.bitRate);
    SCOPED_TRACE(what);
    // Asked for anew in each case, since this is what hands the case's quality to the encoder.
    const int format = FormatOf(c.rate, c.channels, c.bitRate, c.quality);
    ASSERT_GE(format, 0);
    const std::string mp3 = Path("out.mp3"), byTool = Path("tool.wav"), byUs = Path("us.wav");
    ASSERT_EQ(Encode(format, c.source, mp3), S_OK);
    DWORD range = 0, position = 0;
    m_encoder->GetProgressRange(&range);
    m_encoder->GetProgress(&position);
    // Full progress is set only at the very end of a successful encoding, so equality shows that
    // the run got there.
    EXPECT_EQ(position, range);
    Shell("mpg123 -q -w '" + byTool + "' '" + mp3 + "'");
    ASSERT_EQ(Decode(mp3, byUs), S_OK);
    for (const std::string& wave : {byTool, byUs}) {
      EXPECT_EQ(Shell("soxi -r '" + wave + "'"), std::to_string(c.rate));
      EXPECT_EQ(Shell("soxi -c '" + wave + "'"), std::to_string(c.channels));
      // The same length within one frame of 1152 samples.
      const long frames = std::stol(Shell("soxi -s '" + wave + "'"));
      // At 44100 three seconds are 132300 frames, so 131148 to 133452 pass. The expected length
      // uses the output rate, because a resampled file keeps its duration and not its frame count.
      EXPECT_LE(std::labs(frames - 3 * static_cast<long>(c.rate)), 1152) << wave;
    }
    Mp3WaveInfo info{};
    ASSERT_EQ(m_decoder->GetInfo(reinterpret_cast<LPCWSTR>(zep::ToUtf16(mp3).c_str()), &info), S_OK);
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.channels, c.channels);
    // For 192000 bits per second the decoder reports 24000 bytes, and 24000 * 8 gives the bit rate
    // back.
    EXPECT_EQ(info.bytesPerSecond * 8, c.bitRate);
    // Both waves are removed so that the next case cannot pass by measuring files left from this
    // one.
    std::filesystem::remove(byTool);
    std::filesystem::remove(byUs);
  }
}

// Checks the tag twice, through the listing of a separate tool and through the raw bytes at the
// end of the file.
TEST_F(Mp3CodecTest, TheTagIsAVersionOneTrailer) {
  const std::string source = Sox("tone.wav", "-r 44100 -c 2 -b 16", "synth 1 sine 440");
  struct Case {
    const char* title;
    BYTE track;  // stored: the number minus one
    BYTE genre;
    const char* shownTrack;
    const char* shownGenre;
  } cases[] = {
      {"Thirty characters exactly ..!", 4, 17, "5", "Rock (17)"},
      {"Short", 98, 8, "99", "Jazz (8)"},
      // Track 256 is kept as 255 (the tool reads the byte as signed).
      {"Last", 255, 125, "-1", "Dance Hall (125)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Zeroed first, so the texts copied below without their terminators are padded with zeros.
    Id3TagInfo tag{};
    std::memcpy(tag.title, c.title, std::strlen(c.title));
    std::memcpy(tag.artist, "Zep", 3);
    std::memcpy(tag.year, "2026", 4);
    tag.track = c.track;
    tag.genre = c.genre;
    const std::string mp3 = Path("tagged.mp3");
    // The target name is the same in each case, and Encode truncates the old file, so no earlier
    // trailer survives.
    ASSERT_EQ(Encode(FormatOf(44100, 2, 192000), source, mp3, &tag), S_OK);
    const std::string listing = Shell("id3v2 -l '" + mp3 + "'");
    EXPECT_NE(listing.find(std::string("Title  : ") + c.title), std::string::npos) << listing;
    EXPECT_NE(listing.find("Artist: Zep"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Year: 2026"), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::string("Track: ") + c.shownTrack), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::string("Genre: ") + c.shownGenre), std::string::npos) << listing;
    // The trailer's last bytes: the comment's end, the track, the genre.
    std::ifstream in(mp3, std::ios::binary);
    // The last three bytes are bytes 125 to 127 of the trailer, which holds only if nothing was
    // written after it.
    in.seekg(-3, std::ios::end);
    unsigned char end[3] = {};
    in.read(reinterpret_cast<char*>(end), 3);
    EXPECT_EQ(end[0], 0);
    // Track 98 is stored as 99, while 255 is expected unchanged.
    EXPECT_EQ(end[1], c.track == 255 ? 255 : c.track + 1);
    EXPECT_EQ(end[2], c.genre);
  }
}

// The source is two minutes long and uses the slowest quality, to leave time for the abort to
// arrive before the end.
TEST_F(Mp3CodecTest, AbortStopsAnEncodingRunningOnAnotherThread) {
  const std::string source = Sox("long.wav", "-r 44100 -c 2 -b 16", "synth 120 sine 440");
  // Called before the thread starts, because it rebuilds the list that Encode reads.
  const int format = FormatOf(44100, 2, 192000, 2);
  // Written by the worker and read only after join, so it needs no lock.
  HRESULT result = S_OK;
  std::thread worker([&] { result = Encode(format, source, Path("long.mp3")); });
  DWORD position = 0;
  // Waits up to about five seconds for progress to leave zero. This also proves that Encode is
  // past the point where it clears the abort flag, so the request below cannot be lost.
  for (int i = 0; i < 500 && position == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_encoder->GetProgress(&position);
  }
  EXPECT_GT(position, 0u);
  m_encoder->Abort();
  // Returns once the encoder has seen the flag, at its next chunk.
  worker.join();
  EXPECT_EQ(result, E_ABORT);
  DWORD range = 0;
  m_encoder->GetProgress(&position);
  m_encoder->GetProgressRange(&range);
  // An aborted run keeps the progress it had reached and never jumps to the full range.
  EXPECT_LT(position, range);
}

// Takes content with no valid frame, a file of no bytes and a path that does not exist, and
// expects the same plain failure from both decoder calls.
TEST_F(Mp3CodecTest, DamagedInputIsRefusedAndLeavesNoFile) {
  const std::string garbage = Path("garbage.mp3"), empty = Path("empty.mp3"), text = Path("notes.wav");
  {
    std::ofstream out(garbage, std::ios::binary);
    // A fixed formula and not a random source, so each run tests the same bytes.
    for (int i = 0; i < 20000; ++i) out.put(static_cast<char>((i * 7919) % 251 ^ 0x5A));
  }
  std::ofstream(empty).close();
  std::ofstream(text) << "not a wave";
  for (const std::string& bad : {garbage, empty, Path("missing.mp3")}) {
    SCOPED_TRACE(bad);
    const std::string target = Path("decoded.wav");
    EXPECT_EQ(Decode(bad, target), E_FAIL);
    // The source is refused before the target is opened, so no file may appear, not even an empty
    // one.
    EXPECT_FALSE(std::filesystem::exists(target));
    Mp3WaveInfo info{};
    EXPECT_EQ(m_decoder->GetInfo(reinterpret_cast<LPCWSTR>(zep::ToUtf16(bad).c_str()), &info), E_FAIL);
  }
  // The index is valid here, so the failure comes from the source, which is not a sound file.
  EXPECT_EQ(Encode(FormatOf(44100, 2, 192000), text, Path("x.mp3")), E_FAIL);
  // The index is checked before the source is opened, so the same bad source now gives the
  // argument error.
  EXPECT_EQ(Encode(-1, text, Path("x.mp3")), E_INVALIDARG);
}

}  // namespace
