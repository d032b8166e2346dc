// Mixes of the engine against sums computed by sox from the same raw float files, and the
// routing cases: sends before and after the fader, effect-return order, buses, pairs, direct
// outs, mute, meters, the click and audition outside the capture, long buffers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plugins/waveblend/engine/FaderScale.h"
#include "plugins/waveblend/engine/tests/Console.h"
#include "testing/ToolCheck.h"

using namespace zep::mix;
using zep::mix::test::Console;
using zep::mix::test::ExpectNear;
using zep::mix::test::Tone;

namespace {

constexpr float kCentre = 1.0f;  // a centred strip plays whole on both sides
// A tenth of a second at 48000: 18 blocks of 256 frames and a short one of 192, so a partial
// buffer is compared too.
constexpr size_t kFrames = 4800;

struct TempDir {
  TempDir() {
    // mkdtemp writes the unique name over the X's, so the template has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/zepmixXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf " + path).c_str()); }
  std::string path;
};

// Headerless samples in the machine's byte order. The temporary stream closes at the end of the
// statement, so the file is complete before sox opens it.
void WriteRaw(const std::string& path, const std::vector<float>& v) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
}

// A file that is missing or empty gives an empty vector, which then fails the length check in
// ExpectNear.
std::vector<float> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<float> v;
  float f;
  while (in.read(reinterpret_cast<char*>(&f), sizeof f)) v.push_back(f);
  return v;
}

// sox -m with a volume for every input (so sox does not scale them itself).
std::vector<float> SoxMix(const TempDir& dir, const std::vector<std::pair<std::string, double>>& inputs) {
  const std::string raw = " -t raw -e floating-point -b 32 -r 48000 -c 1 ";
  // sox mixes two inputs or more, so a single one is run as a plain conversion with its volume. -D
  // turns dither off, which would add noise to the result.
  std::string cmd = inputs.size() > 1 ? "sox -D -m" : "sox -D";
  for (const auto& [file, gain] : inputs) {
    char v[32];
    // Ten decimals keep the rounding of the gain far below the tolerance of the comparison.
    std::snprintf(v, sizeof v, " -v %.10f", gain);
    // sox options belong to the file name that follows them, so the volume and the raw format are
    // repeated for each input and given once more for the output.
    cmd += v + raw + dir.path + "/" + file;
  }
  cmd += raw + dir.path + "/out.raw 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return ReadRaw(dir.path + "/out.raw");
}

}  // namespace

TEST(MixAgainstSox, MasterIsTheSumOfTheStripsAtTheirFaderAndPanGains) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox"), "sox (package sox)");
  TempDir dir;
  Console con(4);
  const std::vector<std::vector<float>> in = {Tone(kFrames, 440, 0.3f), Tone(kFrames, 660, 0.3f), Tone(kFrames, 880, 0.2f),
                                              Tone(kFrames, 1100, 0.25f)};
  for (size_t c = 0; c < in.size(); ++c) WriteRaw(dir.path + "/ch" + std::to_string(c) + ".raw", in[c]);
  // Hard left at unity, centre at -10 dB, hard right at +6 dB, centre at -20 dB.
  const int pans[] = {0, kPanCentre, kPanRight, kPanCentre};
  const int volumes[] = {101, 57, 127, 35};
  // Volume and pan are set with the strip alone; the calls may come in any order here because
  // nothing plays until Run.
  for (int c = 0; c < 4; ++c) {
    con.ch[c]->SetPan(pans[c]);
    con.ch[c]->SetVolume(volumes[c], FALSE);
    con.ToStereo(con.ch[c]);
  }
  const auto res = con.Run(in, kFrames);
  // The gains of positions 57, 127 and 35, written out from 10^(-10/20), 10^(6/20) and 10^(-20/20)
  // so that the check does not lean on FaderGain.
  const double g57 = 0.31622777, g127 = 1.99526231, g35 = 0.1;
  // A hard-panned strip is missing from the other side altogether: ch2 is not in the left sum and
  // ch0 not in the right.
  const auto left = SoxMix(dir, {{"ch0.raw", 1.0}, {"ch1.raw", g57 * kCentre}, {"ch3.raw", g35 * kCentre}});
  const auto right = SoxMix(dir, {{"ch1.raw", g57 * kCentre}, {"ch2.raw", g127}, {"ch3.raw", g35 * kCentre}});
  ExpectNear(res.outputs[0], left, 2e-5f, "master left");
  ExpectNear(res.outputs[1], right, 2e-5f, "master right");
  // With no click or audition playing, the capture is the same signal as the master's device
  // outputs.
  ExpectNear(res.captureL, left, 2e-5f, "capture left");
  ExpectNear(res.captureR, right, 2e-5f, "capture right");
}

TEST(MixAgainstSox, EffectReturnAndMasterBalanceAndVolume) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox"), "sox (package sox)");
  TempDir dir;
  Console con(2);
  const std::vector<std::vector<float>> in = {Tone(kFrames, 300, 0.3f), Tone(kFrames, 500, 0.3f)};
  WriteRaw(dir.path + "/a.raw", in[0]);
  WriteRaw(dir.path + "/b.raw", in[1]);
  // CH1 dry to the master hard left; CH2 only through EFF 1 (send after the fader, -10 dB,
  // return input -20 dB), the return's sides at their default hard left and right.
  con.ch[0]->SetPan(0);
  con.ToStereo(con.ch[0]);
  // The send's position is left alone, so it is taken after the fader, which is still at unity.
  con.ch[1]->SetSendOn(con.eff[0], TRUE, FALSE);
  con.ch[1]->SetSendLevel(con.eff[0], 57, FALSE);
  // me TRUE sets the input level of both sides of the return; the right output would otherwise be
  // ten times too loud.
  con.eff[0]->SetInputLevel(35, TRUE);
  con.ToStereo(con.eff[0]);
  con.effR[0]->AssignBus(con.master, con.masterR, TRUE, FALSE);
  // The master at -10 dB, balance right: the left side at (126 - 95) / 63.
  con.master->SetVolume(57, TRUE);
  // The balance lowers the side it is turned away from and leaves the other whole: left 31/63,
  // about 0.492, and right 1.
  con.master->SetBalance(95);
  const auto res = con.Run(in, kFrames);
  const double g57 = 0.31622777, bl = 31.0 / 63.0;
  // CH 2 passes four gains on its way left: send 0.3162, return input 0.1, master 0.3162 and
  // balance 0.492, about 0.0049 in all. CH 1 meets the master's gain and balance alone.
  const auto left = SoxMix(dir, {{"a.raw", g57 * bl}, {"b.raw", g57 * 0.1 * kCentre * g57 * bl}});
  const auto right = SoxMix(dir, {{"b.raw", g57 * 0.1 * kCentre * g57}});
  ExpectNear(res.outputs[0], left, 2e-5f, "left");
  ExpectNear(res.outputs[1], right, 2e-5f, "right");
}

// One CH of a constant signal through each routing case; what reaches each device output.
TEST(MixRouting, SendsBusesPairsAndDirectOuts) {
  // The setup is a plain function pointer, so its lambdas capture nothing and work on the console
  // they are given. Ports missing from `expect` must be silent, which makes an empty list a real
  // check.
  struct Case {
    const char* name;
    void (*setup)(Console&);
    std::vector<std::pair<int, float>> expect;  // output port, level (others silent)
  };
  const float x = 0.5f;
  const Case cases[] = {
      {"AUX send before the fader ignores the fader",
       [](Console& c) {
         c.aux[0]->SetOutputPort(2, FALSE);
         // Position 0 is silence, so whatever reaches port 2 must have been taken before the
         // fader.
         c.ch[0]->SetVolume(0, FALSE);
         c.ch[0]->SetSendOn(c.aux[0], TRUE, FALSE);
         c.ch[0]->SetSendPost(c.aux[0], FALSE, FALSE);
         c.ch[0]->SetSendLevel(c.aux[0], 101, FALSE);
       },
       {{2, x}}},
      {"AUX send after the fader follows it",
       [](Console& c) {
         c.aux[0]->SetOutputPort(2, FALSE);
         c.ch[0]->SetVolume(57, FALSE);
         c.ch[0]->SetSendOn(c.aux[0], TRUE, FALSE);
         // SetSendPost is not called: a new send follows the fader, and 0.5 comes out as about
         // 0.158.
         c.ch[0]->SetSendLevel(c.aux[0], 101, FALSE);
       },
       {{2, x * 0.31622777f}}},
      {"a send switched off sends nothing",
       [](Console& c) {
         c.aux[0]->SetOutputPort(2, FALSE);
         c.ch[0]->SetSendLevel(c.aux[0], 101, FALSE);
         // The level stays at unity, so the switch alone has to silence the send.
         c.ch[0]->SetSendOn(c.aux[0], FALSE, FALSE);
       },
       {}},
      {"a muted strip sends nothing before the fader either",
       [](Console& c) {
         c.aux[0]->SetOutputPort(2, FALSE);
         c.ch[0]->SetSendOn(c.aux[0], TRUE, FALSE);
         c.ch[0]->SetSendPost(c.aux[0], FALSE, FALSE);
         c.ch[0]->SetSendLevel(c.aux[0], 101, FALSE);
         // Muting comes ahead of the point where a pre-fader send is taken. The strip is also on
         // the master, so a leak would show on ports 0 and 1 as well.
         c.ch[0]->SetActive(FALSE, FALSE);
         c.ToStereo(c.ch[0]);
       },
       {}},
      {"a paired AUX takes the panned side",
       [](Console& c) {
         c.aux[0]->Pair(c.aux[1], 1, 0, nullptr, nullptr, nullptr);
         c.aux[0]->SetOutputPort(2, TRUE);
         // Naming the right side with port 3 settles on the same two ports, 2 and 3, as the call
         // before.
         c.aux[1]->SetOutputPort(3, TRUE);
         c.ch[0]->SetPan(0);
         c.ch[0]->SetSendOn(c.aux[0], TRUE, FALSE);
         c.ch[0]->SetSendLevel(c.aux[0], 101, FALSE);
         // Both sides of the pair get a send at unity. The strip is hard left, so the right AUX
         // receives nothing and port 3 stays silent.
         c.ch[0]->SetSendOn(c.aux[1], TRUE, FALSE);
         c.ch[0]->SetSendLevel(c.aux[1], 101, FALSE);
       },
       {{2, x}}},
      {"EFF 1 feeds EFF 2, which plays out directly",
       [](Console& c) {
         c.ch[0]->SetSendOn(c.eff[0], TRUE, FALSE);
         c.ch[0]->SetSendLevel(c.eff[0], 101, FALSE);
         // me TRUE switches the send on for both sides of EFF 1; otherwise port 5 would be silent.
         c.eff[0]->SetSendOn(c.eff[1], TRUE, TRUE);
         c.eff[0]->SetSendLevel(c.eff[1], 101, TRUE);
         c.eff[1]->SetOutputPort(4, FALSE);
         c.effR[1]->SetOutputPort(5, FALSE);
         // EFF 2 is not assigned to the master, so direct out is its one way to be heard, on ports
         // 4 and 5.
         c.eff[1]->SetDirectOut(TRUE, TRUE);
       },
       {{4, x * kCentre}, {5, x * kCentre}}},
      {"EFF 2 does not feed the earlier EFF 1",
       [](Console& c) {
         c.ch[0]->SetSendOn(c.eff[1], TRUE, FALSE);
         c.ch[0]->SetSendLevel(c.eff[1], 101, FALSE);
         // Returns are mixed in rising order, so a send back to a lower one brings it nothing. EFF
         // 1 has a port and direct out, so any signal it got would be heard on port 4.
         c.eff[1]->SetSendOn(c.eff[0], TRUE, TRUE);
         c.eff[1]->SetSendLevel(c.eff[0], 101, TRUE);
         c.eff[0]->SetOutputPort(4, FALSE);
         c.eff[0]->SetDirectOut(TRUE, TRUE);
       },
       {}},
      {"an unpaired BUS takes the whole signal",
       [](Console& c) {
         c.ch[0]->SetPan(0);
         // With a null right target the strip's pan plays no part and the bus gets the signal at
         // full level.
         c.ch[0]->AssignBus(c.bus[0], nullptr, TRUE, FALSE);
         c.bus[0]->SetOutputPort(6, FALSE);
       },
       {{6, x}}},
      {"a paired BUS takes left and right",
       [](Console& c) {
         c.bus[0]->Pair(c.bus[1], 1, 0, nullptr, nullptr, nullptr);
         // Two targets bring in the pan: a centred strip gives 0.5 to each of them, not a split of
         // it.
         c.ch[0]->AssignBus(c.bus[0], c.bus[1], TRUE, FALSE);
         // Told to the left side alone; paired, the right bus takes port 7.
         c.bus[0]->SetOutputPort(6, TRUE);
       },
       {{6, x * kCentre}, {7, x * kCentre}}},
      {"a BUS on the stereo bus reaches the master",
       [](Console& c) {
         c.ch[0]->AssignBus(c.bus[0], nullptr, TRUE, FALSE);
         // Hard left, so that the bus reaches port 0 and not port 1 as well.
         c.bus[0]->SetPan(0);
         c.ToStereo(c.bus[0]);
       },
       {{0, x}}},
      {"an assignment taken back sends nothing",
       [](Console& c) {
         c.ToStereo(c.ch[0]);
         // The same two targets with on FALSE remove the assignment that ToStereo made.
         c.ch[0]->AssignBus(c.master, c.masterR, FALSE, FALSE);
       },
       {}},
      {"direct out plays after the fader, unpanned, beside the master",
       [](Console& c) {
         c.ch[0]->SetOutputPort(3, FALSE);
         c.ch[0]->SetDirectOut(TRUE, FALSE);
         c.ch[0]->SetVolume(57, FALSE);
         // The same level on ports 3 and 0 shows the fader acting on both ways out. The direct out
         // is taken before the pan.
         c.ch[0]->SetPan(0);
         c.ToStereo(c.ch[0]);
       },
       {{3, x * 0.31622777f}, {0, x * 0.31622777f}}},
      {"an output port without direct out plays nothing",
       [](Console& c) { c.ch[0]->SetOutputPort(3, FALSE); },
       {}},
  };
  for (const Case& k : cases) {
    // A fresh console for every case, so routes set up by one cannot be heard in the next.
    Console con(2);
    k.setup(con);
    // The second strip is fed silence, so all that is heard comes from the first.
    const auto res = con.Run({std::vector<float>(512, x), std::vector<float>(512, 0.0f)}, 512);
    for (int port = 0; port < 8; ++port) {
      float want = 0.0f;
      for (const auto& [p, level] : k.expect)
        if (p == port) want = level;
      EXPECT_NEAR(res.outputs[port][100], want, 1e-6) << k.name << ", port " << port;
    }
  }
}

// Pairing does not place the sides in the stereo picture for this test; the pans do, and the
// different levels 0.25 and -0.5 show that neither side leaks into the other.
TEST(MixRouting, PairPlaysLeftAndRightAndOddPortsFollowTheEvenOne) {
  Console con(2);
  ASSERT_EQ(con.ch[0]->Pair(con.ch[1], 1, 0, nullptr, nullptr, nullptr), S_OK);
  con.ch[0]->SetPan(0);
  con.ch[1]->SetPan(kPanRight);
  con.ToStereo(con.ch[0]);
  con.ToStereo(con.ch[1]);
  const auto res = con.Run({std::vector<float>(256, 0.25f), std::vector<float>(256, -0.5f)}, 256);
  EXPECT_FLOAT_EQ(res.outputs[0][10], 0.25f);
  EXPECT_FLOAT_EQ(res.outputs[1][10], -0.5f);

  // Ports of a pair: the even one and the next, whichever side is given.
  const struct {
    int side;
    int port;
    int left, right;
  } ports[] = {{1, 4, 4, 5}, {0, 5, 4, 5}, {0, 2, 2, 3}, {1, -1, -1, -1}};
  // An output pair always starts on an even port: 5 told to the left side gives 4 and 5, and so
  // does 4 told to the right. -1 takes the port from both sides, with no -1 + 1 = 0 on the right.
  for (const auto& p : ports) {
    con.ch[p.side]->SetOutputPort(p.port, TRUE);
    int l = 0, r = 0;
    con.ch[0]->GetOutputPort(&l);
    con.ch[1]->GetOutputPort(&r);
    EXPECT_EQ(l, p.left) << p.side << "," << p.port;
    EXPECT_EQ(r, p.right) << p.side << "," << p.port;
  }
  // Stereo input: the right side plays the next input; another mode plays one input twice.
  con.ch[0]->SetInputPort(0, TRUE, 0);
  int port = 0, mode = -1;
  con.ch[1]->GetInputPort(&port, &mode);
  EXPECT_EQ(port, 1);
  con.ch[1]->SetInputPort(5, TRUE, 0);
  con.ch[0]->GetInputPort(&port, &mode);
  EXPECT_EQ(port, 4) << "told on the right side, the left plays the port before";
  // Any mode but 0 puts one input on both sides, and the partner reads back the mode as well as
  // the port.
  con.ch[0]->SetInputPort(0, TRUE, 1);
  con.ch[1]->GetInputPort(&port, &mode);
  EXPECT_EQ(port, 0);
  EXPECT_EQ(mode, 1);
}

TEST(MixRouting, InputOnAddsTheDeviceInputToTheChannel) {
  Console con(1);
  con.ch[0]->SetPan(0);
  con.ToStereo(con.ch[0]);
  con.ch[0]->SetInputPort(1, FALSE, 1);
  std::vector<float> devIn0(256, 0.1f), devIn1(256, 0.2f);
  float* inputs[2] = {devIn0.data(), devIn1.data()};
  std::vector<float> ch(256, 0.05f), outL(256), outR(256);
  MixerChannelBuffer chans[1] = {{0, ch.data(), 0}};
  float* outs[2] = {outL.data(), outR.data()};
  AudioMixRecord rec{0, 0, 0, 0, 256, inputs, 2, outs, 1, chans, 0, nullptr, nullptr, nullptr};
  ASSERT_EQ(con.engine->ProcessBuffer(&rec), S_OK);
  // An input port alone adds nothing; the input also has to be switched on.
  EXPECT_FLOAT_EQ(outL[7], 0.05f);
  con.ch[0]->SetInputOn(TRUE, FALSE);
  ASSERT_EQ(con.engine->ProcessBuffer(&rec), S_OK);
  // 0.05 + 0.2. The output is written anew at each call, so the 0.05 of the first one is not in
  // the sum.
  EXPECT_FLOAT_EQ(outL[7], 0.25f);
  // A port beyond the device's inputs plays nothing.
  con.ch[0]->SetInputPort(5, FALSE, 1);
  ASSERT_EQ(con.engine->ProcessBuffer(&rec), S_OK);
  // Back to 0.05 exactly, which also shows that the device input was not added into the caller's
  // channel buffer, used here for the third time.
  EXPECT_FLOAT_EQ(outL[7], 0.05f);
}

TEST(MixRouting, ClickAndAuditionAreHeardButNotCaptured) {
  Console con(1);
  con.ch[0]->SetPan(0);
  con.ToStereo(con.ch[0]);
  std::vector<float> clickL(256, 0.5f), clickR(256, 0.25f);
  // The same click twice, at full volume and at 0. This volume does not follow the fader scale:
  // 127 plays the buffer as it is, where a fader would add 6 dB.
  const std::vector<MixerExtraChannel> extras = {{0, clickL.data(), clickR.data(), 127}, {0, clickL.data(), clickR.data(), 0}};
  const auto res = con.Run({std::vector<float>(256, 0.1f)}, 256, 256, 2, extras);
  // 0.1 from the strip and 0.5 from the click. The right side has the click alone, as the strip is
  // hard left, and the capture has the strip alone.
  EXPECT_FLOAT_EQ(res.outputs[0][3], 0.6f);
  EXPECT_FLOAT_EQ(res.outputs[1][3], 0.25f);
  EXPECT_FLOAT_EQ(res.captureL[3], 0.1f);
  EXPECT_FLOAT_EQ(res.captureR[3], 0.0f);
}

// The console's format names 256 frames a buffer, and the second run hands over 5000 at once. The
// result may not depend on how the stream is cut, either straight to the master or by way of a
// return.
TEST(MixRouting, LongBuffersMixAsShortOnes) {
  Console con(2);
  for (IMixChannel* c : con.ch) con.ToStereo(c);
  con.ch[1]->SetSendOn(con.eff[0], TRUE, FALSE);
  // Position 90 is -10 + 33 * 10/44 = -2.5 dB, a gain of about 0.75.
  con.ch[1]->SetSendLevel(con.eff[0], 90, FALSE);
  con.ToStereo(con.eff[0]);
  con.effR[0]->AssignBus(con.master, con.masterR, TRUE, FALSE);
  const std::vector<std::vector<float>> in = {Tone(5000, 200, 0.3f), Tone(5000, 700, 0.3f)};
  const auto shortRun = con.Run(in, 5000, 64);
  const auto longRun = con.Run(in, 5000, 5000);
  ExpectNear(longRun.outputs[0], shortRun.outputs[0], 1e-7f, "left");
  ExpectNear(longRun.outputs[1], shortRun.outputs[1], 1e-7f, "right");
}

TEST(MixMeter, PeakAfterTheFaderOnceThenFromSilence) {
  Console con(1);
  con.ch[0]->SetMetering(TRUE, FALSE);
  con.ch[0]->SetVolume(57, FALSE);
  std::vector<float> in(256, 0.0f);
  // A single negative peak: the meter must take the absolute value and find it anywhere in the
  // buffer. After the fader it reads about 0.253.
  in[40] = -0.8f;
  con.Run({in}, 256);
  // The strip has no assignment, so its meter works without the signal being heard.
  float level = 0;
  ASSERT_EQ(con.ch[0]->GetMeter(&level), S_OK);
  EXPECT_NEAR(level, 0.8f * 0.31622777f, 1e-6);
  // Reading clears the peak; with nothing played since, the second read is exactly 0.
  con.ch[0]->GetMeter(&level);
  EXPECT_EQ(level, 0.0f);
  // Metering off, or switched off by kind, reads silence.
  con.engine->SetKindMetering(kCh, FALSE);
  con.Run({in}, 256);
  con.ch[0]->GetMeter(&level);
  EXPECT_EQ(level, 0.0f);
  // A kind switched on reaches the channels made later too.
  con.engine->SetKindMetering(kCh, TRUE);
  IMixChannel* late = con.Make(kCh, 1);
  // The reference in `all` belongs to the console; this one is the test's own and is given back at
  // the end.
  late->AddRef();
  con.ToStereo(late);
  con.Run({in, in}, 256);
  late->GetMeter(&level);
  // The late channel was never told to meter. It plays the peak of 0.8 at its default fader, so
  // anything near it proves that the kind's switch was remembered.
  EXPECT_GT(level, 0.7f);
  late->Release();
}

TEST(MixChannelCalls, RefusalsAndReadBacks) {
  Console con(2);
  MixChannelRequest r{};
  r.index = -1;
  EXPECT_EQ(con.engine->CreateChannel(kCh, &r), E_INVALIDARG) << "only MASTER and EFF have hidden sides";
  // 6 is kKindCount, the first number that is no kind.
  EXPECT_EQ(con.engine->CreateChannel(6, &r), E_INVALIDARG);
  EXPECT_EQ(con.engine->CreateChannel(kCh, nullptr), E_POINTER);
  // Right-hand flags: odd CH, the hidden sides.
  r.index = 3;
  // This channel comes straight from the engine and not through Make, so the test releases it
  // itself.
  ASSERT_EQ(con.engine->CreateChannel(kCh, &r), S_OK);
  EXPECT_EQ(r.value, 1u);
  r.channel->Release();

  IMixChannel* c = con.ch[0];
  // A channel cannot feed itself, and a send or assignment without a target has nowhere to go.
  EXPECT_EQ(c->SetSendOn(c, TRUE, FALSE), E_INVALIDARG);
  EXPECT_EQ(c->SetSendOn(nullptr, TRUE, FALSE), E_INVALIDARG);
  EXPECT_EQ(c->AssignBus(nullptr, nullptr, TRUE, FALSE), E_INVALIDARG);
  // -1 means no port and is accepted, so -2 is the first value refused.
  EXPECT_EQ(c->SetOutputPort(-2, FALSE), E_INVALIDARG);
  BOOL b = TRUE;
  int v = 0;
  EXPECT_EQ(c->GetSendOn(con.eff[0], &b), S_OK);
  EXPECT_FALSE(b);
  EXPECT_EQ(c->GetSendPost(con.eff[0], &b), S_OK);
  EXPECT_TRUE(b) << "an untouched send is after the fader";
  // Pans out of range are not refused but held to 0..126.
  c->SetPan(500);
  c->GetPan(&v);
  EXPECT_EQ(v, kPanRight);
  c->SetPan(-3);
  c->GetPan(&v);
  EXPECT_EQ(v, 0);
  c->AssignBus(con.bus[0], con.bus[1], TRUE, FALSE);
  // The assignment names bus 1 as its right target, so the question with odd TRUE answers yes and
  // the one with odd FALSE no.
  c->GetBusAssign(con.bus[1], TRUE, &b);
  EXPECT_TRUE(b);
  c->GetBusAssign(con.bus[1], FALSE, &b);
  EXPECT_FALSE(b);
  // A new assignment to a target replaces the old one.
  c->AssignBus(con.bus[1], nullptr, TRUE, FALSE);
  c->GetBusAssign(con.bus[1], TRUE, &b);
  EXPECT_FALSE(b);
  c->GetBusAssign(con.bus[1], FALSE, &b);
  EXPECT_TRUE(b);
  // The master's sides are linked from the start: hard left and hard right.
  con.master->GetPan(&v);
  EXPECT_EQ(v, 0);
  con.masterR->GetPan(&v);
  EXPECT_EQ(v, kPanRight);
}

TEST(MixChannelCalls, AChannelReleasedLeavesTheMixAndItsTargets) {
  Console con(2);
  IMixChannel* c = con.Make(kCh, 1);
  // Taken off the console's list because the test releases it below; the destructor would
  // otherwise release it a second time.
  con.all.pop_back();
  c->SetSendOn(con.aux[0], TRUE, FALSE);
  con.ToStereo(c);
  con.aux[0]->SetOutputPort(2, FALSE);
  // A send does not hold its target: the count still falls to 0 in the next line, and the send
  // must be gone before the following buffer.
  con.ch[0]->SetSendOn(c, TRUE, FALSE);  // a send to a channel that goes
  EXPECT_EQ(c->Release(), 0u);
  // The input of index 1 still carries 0.5. The released channel was the one that took it to the
  // master, and the console's own CH 1 is not assigned, so the output is exactly silent.
  const auto res = con.Run({std::vector<float>(256, 0.0f), std::vector<float>(256, 0.5f)}, 256);
  EXPECT_EQ(res.outputs[0][5], 0.0f);
}
