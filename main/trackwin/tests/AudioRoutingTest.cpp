// The audio routing columns over the song's mixer (the program's stand-in mixer, sixteen mono
// channels that join to pairs) and its audio inputs: channel and pair choices, the input menu
// grouped by name, mono or stereo, the information pane's lines and clicks.
#include <gtest/gtest.h>

#include <algorithm>

#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/transport/DocTransport.h"
#include "main/trackwin/TrkColumns.h"
#include "main/trackwin/tests/TrackWindowFixture.h"
#include "platform/afx/ui/Menu.h"

using namespace zep::trackwin::test;

namespace {

std::vector<std::string> Texts(const std::vector<ColumnMenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.text);
  return out;
}

class AudioRoutingTest : public TrackWindowTest {
 protected:
  void SetUp() override {
    TrackWindowTest::SetUp();
    ASSERT_TRUE(song->ConnectMixer());
    ASSERT_NE(song->GetMixerClient(), nullptr);
    // Three inputs of one device (the name in either case) and a microphone.
    AddInput(0, "Line In");
    AddInput(2, "LINE IN");
    AddInput(1, "line in");
    AddInput(3, "Mic");
    AddInput(4, "Gone", false);
    ASSERT_TRUE(song->GetTrackData(TrackAt(6), &audio));
    ASSERT_EQ(audio.type, TRACK_AUDIO);
    audio.port = kAudioPort;
    audio.channel = 2;
    for (CTrkColumn* c : std::initializer_list<CTrkColumn*>{&channel, &input, &stereo}) c->m_song = song;
  }
  void AddInput(DWORD index, const char* name, bool present = true) {
    AudioPortData d;
    d.index = index;
    d.name = name;
    d.present = d.open = present ? 1 : 0;
    song->GetAudioPortMap(1)->AddPort(new CAudioPort(d));
  }
  MixerChannelRecord Mixer(int c) {
    MixerChannelRecord r{};
    EXPECT_EQ(song->GetMixerClient()->GetChannel(c, &r), S_OK);
    return r;
  }
  TrackData audio;
  CTrkChannelColumn channel{30};
  CTrkInputColumn input{60};
  CTrkStereoColumn stereo{60};
};

TEST_F(AudioRoutingTest, ChannelAndPairChoicesJoinAndPartTheMixersChannels) {
  EXPECT_EQ(channel.GetText(audio), "3");
  EXPECT_EQ(stereo.GetText(audio), "Mono");
  // The pair of channels 5 and 6: index 4, joined in the mixer; both halves show the pair.
  ASSERT_TRUE(channel.ApplyChoice(5 + 0x8000, &audio));
  EXPECT_EQ(audio.channel, 4u);
  EXPECT_EQ(Mixer(4).words[3], 1u);
  EXPECT_EQ(Mixer(5).words[3], 1u);
  EXPECT_EQ(channel.GetText(audio), "5+6");
  EXPECT_EQ(stereo.GetText(audio), "Stereo");
  TrackData right = audio;
  right.channel = 5;
  EXPECT_EQ(channel.GetText(right), "5+6");
  // The menu of a paired channel checks its pair and offers no paired channel alone.
  const auto items = channel.ClickMenu(audio);
  for (const auto& i : items) {
    EXPECT_EQ(i.checked, i.text == "5+6") << i.text;
    EXPECT_NE(i.text, "5");
  }
  // Channel 5 alone: the same index, the pair parted.
  EXPECT_FALSE(channel.ApplyChoice(5, &audio));
  EXPECT_EQ(audio.channel, 4u);
  EXPECT_EQ(Mixer(4).words[3], 0u);
  EXPECT_EQ(channel.GetText(audio), "5");
  // Mono or stereo from its own column.
  EXPECT_FALSE(stereo.ApplyChoice(2, &audio));
  EXPECT_EQ(stereo.GetText(audio), "Stereo");
  const auto menu = stereo.ClickMenu(audio);
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_TRUE(menu[1].checked);
  EXPECT_FALSE(stereo.ApplyChoice(1, &audio));
  EXPECT_EQ(stereo.GetText(audio), "Mono");
}

TEST_F(AudioRoutingTest, TracksOffTheAudioPortOrPastItsChannels) {
  struct Case {
    const char* what;
    DWORD type, port, channel;
  } cases[] = {{"another port", TRACK_AUDIO, 0, 2}, {"past the channels", TRACK_AUDIO, kAudioPort, 16},
               {"a MIDI track", TRACK_MIDI, kAudioPort, 2}};
  for (const Case& c : cases) {
    TrackData d = audio;
    d.type = c.type;
    d.port = c.port;
    d.channel = c.channel;
    const bool midi = c.type == TRACK_MIDI;
    EXPECT_EQ(channel.GetText(d), midi ? "3" : "") << c.what;
    EXPECT_EQ(input.GetText(d), midi ? "" : "---") << c.what;
    EXPECT_EQ(stereo.GetText(d), "") << c.what;
    EXPECT_TRUE(input.ClickMenu(d).empty()) << c.what;
  }
  TrackData off = audio;
  off.port = 0;
  EXPECT_TRUE(channel.ClickMenu(off).empty());
  EXPECT_FALSE(channel.ApplyChoice(1, &off));
  EXPECT_EQ(off.channel, 2u);
}

TEST_F(AudioRoutingTest, MenusByModeAndTheirColumns) {
  AudioChannelTable table;
  table.channels.assign(40, MixerChannelRecord{});
  struct Case {
    int mode;
    size_t items;
    std::vector<size_t> breaks;
  } cases[] = {{1, 40, {32}}, {2, 20, {0}}, {3, 60, {32}}, {4, 0, {}}};
  for (const Case& c : cases) {
    table.mode = c.mode;
    const auto items = CTrkChannelColumn::AudioChannelItems(table, 0);
    ASSERT_EQ(items.size(), c.items) << c.mode;
    std::vector<size_t> breaks;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].columnBreak) breaks.push_back(i);
    EXPECT_EQ(breaks, c.breaks) << c.mode;
  }
  // The 33rd single channel heads the second column.
  table.mode = 3;
  EXPECT_EQ(CTrkChannelColumn::AudioChannelItems(table, 0)[32].text, "33");
}

TEST_F(AudioRoutingTest, InputsGroupedByNameAndAssigned) {
  // Channel 3 starts on the input of its own number: the third input of the device.
  EXPECT_EQ(input.GetText(audio), "3 LINE IN");
  EXPECT_EQ(Texts(input.ClickMenu(audio)), (std::vector<std::string>{"1 Line In", "2 line in", "3 LINE IN", "4 Mic"}));
  // A paired channel also offers the inputs two by two; an odd last one gets no pair.
  audio.channel = 4;
  ASSERT_FALSE(stereo.ApplyChoice(2, &audio));
  const auto paired = input.ClickMenu(audio);
  EXPECT_EQ(Texts(paired), (std::vector<std::string>{"1 Line In", "2 line in", "3 LINE IN", "1/2 Line In", "4 Mic"}));
  EXPECT_EQ(paired[3].id, 1u + 0x8000);
  // The pair's input: both channels fed, the cell names the pair.
  EXPECT_FALSE(input.ApplyChoice(1 + 0x8000, &audio));
  EXPECT_EQ(Mixer(4).words[0], 0u);
  EXPECT_EQ(Mixer(5).words[0], 1u);
  EXPECT_EQ(input.GetText(audio), "1/2 Line In");
  for (const auto& i : input.ClickMenu(audio)) EXPECT_EQ(i.checked, i.text == "1/2 Line In") << i.text;
  // A single input on a mono channel.
  ASSERT_FALSE(stereo.ApplyChoice(1, &audio));
  EXPECT_FALSE(input.ApplyChoice(3, &audio));
  EXPECT_EQ(Mixer(4).words[0], 2u);
  EXPECT_EQ(input.GetText(audio), "3 LINE IN");
}

// A stereo setting belongs to the track's own song, not to the song that is active.
TEST_F(AudioRoutingTest, AnotherSongsStereoChoiceStaysWithItsSong) {
  CMainFrame* other = zep::shell::test::ShellTest::NewSong();
  ASSERT_NE(other, nullptr);
  CBrevanoDoc* active = other->GetSong();
  ASSERT_TRUE(active->ConnectMixer());
  ASSERT_NE(active, song);
  EXPECT_FALSE(stereo.ApplyChoice(2, &audio));
  EXPECT_EQ(Mixer(2).words[3], 1u);
  MixerChannelRecord r{};
  ASSERT_EQ(active->GetMixerClient()->GetChannel(2, &r), S_OK);
  EXPECT_EQ(r.words[3], 0u);
}

TEST_F(AudioRoutingTest, TheInformationPaneShowsAndChangesAnAudioTracksRouting) {
  ASSERT_TRUE(song->SetTrackData(TrackAt(6), &audio, TRUE));
  song->SetCurrentTrack(TrackAt(6));
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  // The audio picture's last two items; a MIDI track's picture has neither.
  const auto& items = info->AudioLayout().Items();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[8].column.get(), &info->InputItem());
  EXPECT_EQ(items[9].column.get(), &info->StereoItem());
  EXPECT_EQ(items[2].column->Title(), "Ch");
  for (const auto& item : info->MidiLayout().Items()) {
    EXPECT_NE(item.column.get(), &info->InputItem());
    EXPECT_NE(item.column.get(), &info->StereoItem());
  }
  const CPoint channelAt = items[2].hit.CenterPoint(), stereoAt = items[9].hit.CenterPoint();

  // The channel line's menu answered with channel 7: one undo step that changes the track.
  const int steps = song->GetUndoIndex();
  CMenu::SetAutoChoice(7);
  EXPECT_TRUE(info->ClickAt(channelAt));
  EXPECT_EQ(song->GetUndoIndex(), steps + 1);
  TrackData now;
  ASSERT_TRUE(song->GetTrackData(TrackAt(6), &now));
  EXPECT_EQ(now.channel, 6u);
  // The stereo line's choice reaches the mixer and leaves no undo step.
  CMenu::SetAutoChoice(2);
  EXPECT_FALSE(info->ClickAt(stereoAt));
  EXPECT_EQ(song->GetUndoIndex(), steps + 1);
  EXPECT_EQ(Mixer(6).words[3], 1u);
}

// A song without an audio mixer: the input and mono/stereo cells stay empty and offer nothing,
// on the information pane as in the columns, and a click there leaves the song alone.
TEST_F(TrackWindowTest, WithoutAMixerInputAndStereoOfferNothing) {
  ASSERT_EQ(song->GetMixerClient(), nullptr);
  TrackData audio;
  ASSERT_TRUE(song->GetTrackData(TrackAt(6), &audio));
  ASSERT_EQ(audio.type, TRACK_AUDIO);
  audio.port = kAudioPort;
  audio.channel = 0;
  ASSERT_TRUE(song->SetTrackData(TrackAt(6), &audio, TRUE));
  song->SetCurrentTrack(TrackAt(6));
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  const auto& items = info->AudioLayout().Items();
  for (CTrkColumn* column : std::initializer_list<CTrkColumn*>{&info->InputItem(), &info->StereoItem()}) {
    EXPECT_EQ(column->GetText(audio), column == &info->InputItem() ? "---" : "");
    EXPECT_TRUE(column->ClickMenu(audio).empty());
    const auto at = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.column.get() == column; });
    ASSERT_NE(at, items.end());
    const int steps = song->GetUndoIndex();
    const bool changed = song->IsModified();
    CMenu::SetAutoChoice(2);
    EXPECT_FALSE(info->ClickAt(at->hit.CenterPoint()));
    EXPECT_EQ(song->GetUndoIndex(), steps);
    EXPECT_EQ(song->IsModified(), changed);
    CMenu::SetAutoChoice(0);  // no menu took it
  }
  TrackData now;
  ASSERT_TRUE(song->GetTrackData(TrackAt(6), &now));
  EXPECT_EQ(now.channel, 0u);
}

// The meter's levels are the song's: with no audio client playing, neither the audio track nor
// a MIDI track that plays nothing shows a level; without a song or a track there is no answer.
TEST_F(AudioRoutingTest, TheMeterAsksTheSong) {
  ASSERT_TRUE(params->MeterPane()->m_levelSource);
  ASSERT_EQ(song->Transport().audio, nullptr);
  for (int t : {1, 6}) {
    int kind = 0;
    double level = 1;
    EXPECT_TRUE(params->MeterPane()->m_levelSource(TrackAt(t), &kind, &level)) << t;
    EXPECT_EQ(level, 0.0) << t;
  }
  int kind = 0;
  double level = 1;
  EXPECT_FALSE(SongTrackLevel(nullptr, TrackAt(6), &kind, &level));
  EXPECT_FALSE(SongTrackLevel(song, nullptr, &kind, &level));
}

}  // namespace
