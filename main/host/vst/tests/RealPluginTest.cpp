// Debian's Linux VST 2 plug-ins as peers. Each runs with HOME in a fresh temporary folder so
// that nothing they write reaches the user's settings. Missing plug-ins fail under CI=true.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/ToolCheck.h"
#include "framework/audio/WaveFile.h"
#include "main/host/vst/VstEffect.h"
#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstOfflineJob.h"
#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/tests/PeerSupport.h"

using namespace zep::vst;

namespace {

using zep::testing::InCi;
using zep::vsthost::test::Present;
using zep::vsthost::test::TempHome;

// One peer and what it must report. The tests take their expected bus layout, file kind and
// comparison from here, so a new peer needs only a new row.
struct PeerRow {
  const char* name;
  const char* path;
  int32_t inputs;
  int32_t outputs;
  bool synth;
  bool chunks;
  bool textChunk;  // the chunk is preset text whose number digits may change on a re-save
};

// Carries the row for the TEST_P cases, which run once for each peer under the Debian prefix. The
// plain TEST cases share the name but take no row.
class RealPlugin : public testing::TestWithParam<PeerRow> {};

TEST_P(RealPlugin, LoadsAndAnswersAndRoundTripsItsFiles) {
  const PeerRow& row = GetParam();
  ZEP_REQUIRE_TOOL(Present(row.path), std::string(row.path) + " (scripts/packages/vst.txt)");
  // Declared before the module so that it is destroyed after it: the plug-in is gone before its
  // HOME is deleted and the old one restored.
  TempHome home;
  CVstModule module;
  ASSERT_EQ(module.Load(row.path, 44100, 512, 0), S_OK) << row.path;
  CVstPlugin plugin;
  plugin.Attach(&module);
  AEffect* effect = plugin.GetEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->numInputs, row.inputs);
  EXPECT_EQ(effect->numOutputs, row.outputs);
  EXPECT_EQ((effect->flags & effFlagsIsSynth) != 0, row.synth);
  EXPECT_EQ(plugin.HasProgramChunks() != 0, row.chunks);
  EXPECT_NE(plugin.GetUniqueId(), 0);

  if (plugin.GetNumParams() > 0) {
    EXPECT_STRNE(plugin.GetParamName(0), "");
    // Only the order of the two readings is checked, not exact values, so a plug-in may round or
    // scale what it is given.
    ASSERT_EQ(plugin.SetParameter(0, 0.0f), S_OK);
    const float low = plugin.GetParameter(0);
    ASSERT_EQ(plugin.SetParameter(0, 1.0f), S_OK);
    EXPECT_GT(plugin.GetParameter(0), low);
  }

  // Program and bank round trip: a saved value comes back after a change.
  for (BOOL bank : {FALSE, TRUE}) {
    const std::string file = home.Dir() + (bank ? "/saved.fxb" : "/saved.fxp");
    // The file is saved with parameter 0 at 1 and loaded after it was moved to 0, so a load that
    // did nothing would not pass for a parameter list.
    if (plugin.GetNumParams() > 0) plugin.SetParameter(0, 1.0f);
    ASSERT_EQ(plugin.SaveFile(file.c_str(), bank), S_OK);
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The checks below read the kind at bytes 8 to 11, change byte 19 and compare the first 24
    // bytes, so a shorter file must stop the test here.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(std::string(bytes.data(), 4), "CcnK");
    const std::string kind(bytes.data() + 8, 4);
    // Four kinds are possible. A peer with chunks writes FPCh for a program and FBCh for a bank;
    // one without writes FxCk and FxBk.
    EXPECT_EQ(kind, row.chunks ? (bank ? "FBCh" : "FPCh") : (bank ? "FxBk" : "FxCk"));
    if (plugin.GetNumParams() > 0) plugin.SetParameter(0, 0.0f);
    EXPECT_EQ(plugin.LoadFile(file.c_str(), bank), S_OK);
    // A parameter list restores the value itself; an opaque chunk is checked by saving again.
    if (!row.chunks && plugin.GetNumParams() > 0) {
      EXPECT_FLOAT_EQ(plugin.GetParameter(0), 1.0f) << kind;
    }
    const std::string again = file + ".again";
    ASSERT_EQ(plugin.SaveFile(again.c_str(), bank), S_OK);
    std::ifstream in2(again, std::ios::binary);
    const std::vector<char> resaved((std::istreambuf_iterator<char>(in2)), {});
    if (row.textChunk) {
      // Rewritten digits can change the length of preset text, so the sizes may differ by up to 16
      // bytes, while the first 24 bytes must still match exactly.
      EXPECT_NEAR(static_cast<double>(resaved.size()), static_cast<double>(bytes.size()), 16.0) << kind;
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 24, resaved.begin())) << kind;
    } else {
      EXPECT_EQ(resaved, bytes) << kind;
    }

    // The same file under another plug-in's ID changes nothing.
    std::vector<char> other = bytes;
    // The plug-in ID is big-endian at bytes 16 to 19, so this alters its lowest byte. XOR with a
    // nonzero value changes it whatever the ID is.
    other[19] = static_cast<char>(other[19] ^ 0x5A);
    const std::string otherFile = home.Dir() + "/other" + (bank ? ".fxb" : ".fxp");
    std::ofstream(otherFile, std::ios::binary).write(other.data(), static_cast<std::streamsize>(other.size()));
    if (plugin.GetNumParams() > 0) plugin.SetParameter(0, 0.0f);
    EXPECT_EQ(plugin.LoadFile(otherFile.c_str(), bank), E_FAIL);
    if (plugin.GetNumParams() > 0) {
      // The refused file was saved with this parameter at 1, so a reading of 0 shows that its
      // value was not applied before the ID was rejected.
      EXPECT_FLOAT_EQ(plugin.GetParameter(0), 0.0f);
    }
  }
  module.Unload();
}

// Chunk sizes of the peers that keep their state as one opaque chunk.
TEST(RealPlugin, ChunkSizes) {
  // The bounds are inclusive. The Dragonfly chunks may be anywhere from 146 to 267 bytes, while
  // equal bounds demand exactly 1338 from amsynth.
  struct Row {
    const char* path;
    size_t low;
    size_t high;
  } rows[] = {{"/usr/lib/lxvst/DragonflyRoomReverb-vst.so", 146, 267},
              {"/usr/lib/lxvst/DragonflyHallReverb-vst.so", 146, 267},
              {"/usr/lib/vst/amsynth_vst.so", 1338, 1338}};
  ZEP_REQUIRE_TOOL(std::all_of(std::begin(rows), std::end(rows), [](const Row& r) { return Present(r.path); }),
                   "the Dragonfly and amsynth plug-ins (scripts/packages/vst.txt)");
  for (const Row& row : rows) {
    // Made anew in each pass, so no peer sees settings that the one before it wrote.
    TempHome home;
    CVstModule module;
    ASSERT_EQ(module.Load(row.path, 44100, 512, 0), S_OK) << row.path;
    CVstPlugin plugin;
    plugin.Attach(&module);
    const std::string file = home.Dir() + "/p.fxp";
    ASSERT_EQ(plugin.SaveFile(file.c_str(), FALSE), S_OK);
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 60u);
    // In a program file with a chunk, the big-endian chunk size stands at bytes 56 to 59 and the
    // data starts at 60. For example, 00 00 05 3A gives 5 * 256 + 58 = 1338.
    const size_t size = (size_t{bytes[56]} << 24) | (size_t{bytes[57]} << 16) | (size_t{bytes[58]} << 8) | bytes[59];
    EXPECT_GE(size, row.low) << row.path;
    EXPECT_LE(size, row.high) << row.path;
    // The chunk must run to the end of the file, with nothing after it.
    EXPECT_EQ(bytes.size(), 60 + size);
  }
}

TEST(RealPlugin, LspIdentifiesAndItsCoreLibraryIsRefused) {
  const std::string plugin = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
  const std::string core = "/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so";
  ZEP_REQUIRE_TOOL(Present(plugin) && Present(core), plugin + " and its core library (lsp-plugins-vst)");
  TempHome home;
  CVstModule module;
  ASSERT_EQ(module.Load(plugin.c_str(), 44100, 512, 0), S_OK);
  AEffect* effect = nullptr;
  ASSERT_EQ(module.GetEffect(&effect), S_OK);
  intptr_t id = 0;
  // The module accepted it; ask again to see which identity it gave.
  ASSERT_EQ(module.Dispatch(effIdentify, 0, 0, nullptr, 0, &id), S_OK);
  EXPECT_EQ(id, kIdentifyAnswer);
  module.Unload();
  // A separate module object makes the refusal independent of the plug-in loaded above. The core
  // is a library in the same folder, but Load must not accept it as a plug-in.
  CVstModule coreModule;
  EXPECT_EQ(coreModule.Load(core.c_str(), 44100, 512, 0), E_FAIL);
}

// Stereo effects render a 16-bit stereo file keeping its header and frame count; any other
// layout is refused by Prepare.
TEST_P(RealPlugin, RendersStereoFilesOrRefusesTheLayout) {
  const PeerRow& row = GetParam();
  ZEP_REQUIRE_TOOL(Present(row.path), std::string(row.path) + " (scripts/packages/vst.txt)");
  TempHome home;
  CVstEffect effect;
  ASSERT_EQ(effect.Create(row.path, 44100, 512), S_OK);
  // Of the rows below, only DragonflyRoom and LspCompressor are 2 in, 2 out and go on to render;
  // the other six end at the refusal.
  const bool stereo = row.inputs == 2 && row.outputs == 2;
  if (!stereo) {
    EXPECT_EQ(effect.Prepare(2, 44100, 512), E_FAIL);
    return;
  }
  // 0.5 s of a 440 Hz tone, both channels.
  const DWORD frames = 22050;
  // A 44-byte header followed by 4 bytes per frame, two 16-bit channels: 44 + 22050 * 4 = 88244
  // bytes.
  std::vector<uint8_t> file(44 + frames * 4);
  BuildWaveHeader(file.data(), MakeWaveFormat(1, 2, 44100, 16), frames * 4);
  for (DWORD i = 0; i < frames; ++i) {
    // The peak of 12000 stays well inside the 16-bit range, so the conversion cannot overflow.
    const auto v = static_cast<int16_t>(12000 * std::sin(static_cast<double>(i) * 2 * 3.14159265 * 440 / 44100));
    for (int c = 0; c < 2; ++c) {
      // Samples are stored low byte first, left then right. A value of -2 is FFFE, written as FE
      // FF.
      file[44 + 4 * i + 2 * c] = static_cast<uint8_t>(v);
      file[45 + 4 * i + 2 * c] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }
  }
  const std::string src = home.Dir() + "/tone.wav";
  const std::string out = home.Dir() + "/tone_out.wav";
  // The temporary stream is closed at the end of this statement, so the whole file is written
  // before the job opens it.
  std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  CVstOfflineJob job;
  // The job works through this pointer, so the effect is declared first and outlives it.
  job.SetOwnerPointer(&effect);
  VstOfflineRequest request;
  request.sourcePath = src;
  request.outputPath = out;
  request.endTime = 5000000;
  request.sampleRate = 44100;
  ASSERT_EQ(job.Run(request, FALSE), S_OK);
  std::ifstream in(out, std::ios::binary);
  const std::vector<uint8_t> result((std::istreambuf_iterator<char>(in)), {});
  // Equal sizes mean the frame count was kept, and they must hold before the comparisons below,
  // which walk the result by the length of the source.
  ASSERT_EQ(result.size(), file.size());
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 44, result.begin()));
  EXPECT_FALSE(std::equal(file.begin() + 44, file.end(), result.begin() + 44)) << "samples unchanged";
}

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores. The fields after the path are inputs, outputs, synth, chunks and textChunk.
INSTANTIATE_TEST_SUITE_P(
    Debian, RealPlugin,
    testing::Values(PeerRow{"ThreeBandSplitter", "/usr/lib/vst/3BandSplitter-vst.so", 2, 6, false, false, false},
                    PeerRow{"AmplitudeImposer", "/usr/lib/vst/AmplitudeImposer-vst.so", 4, 2, false, false, false},
                    PeerRow{"MaBitcrush", "/usr/lib/vst/MaBitcrush-vst.so", 1, 2, false, false, false},
                    PeerRow{"Kars", "/usr/lib/vst/Kars-vst.so", 0, 1, true, false, false},
                    PeerRow{"Nekobi", "/usr/lib/vst/Nekobi-vst.so", 0, 1, true, false, false},
                    PeerRow{"Amsynth", "/usr/lib/vst/amsynth_vst.so", 0, 2, true, true, true},
                    PeerRow{"DragonflyRoom", "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", 2, 2, false, true, false},
                    PeerRow{"LspCompressor", "/usr/lib/vst/lsp-plugins/compressor-stereo.so", 2, 2, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
