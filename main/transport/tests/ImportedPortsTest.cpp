// A MIDI file the program wrote, opened again: its tracks carry the indexes of their ports among
// the connected ones, and the song's first engine attachment turns them into the ports of the
// song that opened it; a file without port events opens on the first connected port.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/transport/tests/TestSongApp.h"
#include "main/transport/tests/TransportFixture.h"

namespace transporttest {
namespace {

// The application's side, listing default soft synths when the test says so.
class SynthListingApp : public TestSongApp {
 public:
  std::vector<DWORD> GetDefaultSoftSynths() override { return synths; }
  std::vector<DWORD> synths;
};

WORD AddPort(CBrevanoDoc& doc, const char* name, bool connected) {
  MidiPortData d;
  d.name = name;
  d.present = d.open = connected ? 1 : 0;
  return doc.GetOutputPortMap()->AddPort(new CMidiPort(d));
}

std::vector<DWORD> MidiTrackPorts(CBrevanoDoc& doc) {
  std::vector<DWORD> ports;
  POSITION p = doc.Tracks().GetHeadPosition();
  if (p) SongList<CTrack>::GetNext(p);
  while (p) {
    const CTrack* t = SongList<CTrack>::GetNext(p);
    if (t->m_data.type == TRACK_MIDI) ports.push_back(t->m_data.port);
  }
  return ports;
}

class ImportedPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("zep-imported-ports-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  // A song of three MIDI tracks, on the second and the third connected port and on a port
  // that is not connected, written as `type`.
  std::string Written(int type, const char* name) {
    CBrevanoDoc source;
    AddPort(source, "Gone", false);
    const WORD first = AddPort(source, "First", true), second = AddPort(source, "Second", true),
               third = AddPort(source, "Third", true), off = AddPort(source, "Off", false);
    (void)first;
    std::vector<TrackSpec> tracks = {Conductor()};
    for (DWORD ch = 0; ch < 3; ++ch) tracks.push_back(Track(ch, {Block(0, 960, {Note(0, ch, 60, 100, 240)})}));
    tracks[1].data.port = second;
    tracks[2].data.port = third;
    tracks[3].data.port = off;
    EXPECT_TRUE(Build(source, tracks));
    const std::string path = (m_dir / name).string();
    SongFileState state;
    EXPECT_TRUE(WriteMidiFile(source, path.c_str(), type, state));
    return path;
  }
  // The file opened in a song with the ports "A" (not connected), "B" and "C", attached to an
  // engine for the first time: the ports of its MIDI tracks.
  std::vector<DWORD> Opened(const std::string& path, const std::vector<DWORD>& synths, WORD* b, WORD* c) {
    SynthListingApp app;
    app.synths = synths;
    FakeEngineCore engine;
    LogWindow window;
    std::vector<DWORD> ports;
    {
      CBrevanoDoc doc;
      doc.SetMainWindow(&window);
      AddPort(doc, "A", false);
      *b = AddPort(doc, "B", true);
      *c = AddPort(doc, "C", true);
      SongFileState state;
      EXPECT_TRUE(OpenSongFile(doc, path.c_str(), &state));
      doc.Transport().startTimer = [](CBrevanoDoc*) -> UINT { return 77; };
      doc.SetEngine(&engine);
      ports = MidiTrackPorts(doc);
      EXPECT_FALSE(doc.IsModified()) << "the binding is no change of the user's";
      doc.SetEngine(nullptr);
    }
    return ports;
  }
  std::filesystem::path m_dir;
};

TEST_F(ImportedPorts, TheFirstAttachmentPutsTracksOnThePortsTheirFileNames) {
  const std::string written = Written(FILETYPE_SMF1, "written.mid"), plain = Written(FILETYPE_SMF0, "plain.mid");
  WORD b = 0, c = 0;
  // The writer stored indexes 1, 2 and 0xFF; the song that opens the file has two connected
  // ports, so index 2 has none, as 0xFF has none.
  const struct {
    const char* what;
    std::string path;
    std::vector<DWORD> synths;
    std::vector<DWORD> (*want)(WORD b, WORD c);
  } cases[] = {
      {"indexes, no soft synths", written, {}, [](WORD, WORD c) { return std::vector<DWORD>{c, 0, 0}; }},
      // Keys 1 to 3 are the map's: an index without a port takes the lowest free number.
      {"indexes, soft synths listed", written, {1001}, [](WORD, WORD c) { return std::vector<DWORD>{c, 4, 4}; }},
      // A format-0 file gives a track per channel, each on the first connected port.
      {"no port events", plain, {}, [](WORD b, WORD) { return std::vector<DWORD>(16, b); }},
  };
  for (const auto& k : cases) {
    const std::vector<DWORD> ports = Opened(k.path, k.synths, &b, &c);
    EXPECT_EQ(ports, k.want(b, c)) << k.what;
  }
}

// Index 0 on the first connected port, index 1 on the second.
TEST_F(ImportedPorts, IndexesCountTheConnectedPortsOnly) {
  CBrevanoDoc source;
  AddPort(source, "Gone", false);
  const WORD first = AddPort(source, "First", true), second = AddPort(source, "Second", true);
  std::vector<TrackSpec> tracks = {Conductor(), Track(0, {Block(0, 960, {Note(0, 0, 60, 100, 240)})}),
                                   Track(1, {Block(0, 960, {Note(0, 1, 62, 100, 240)})})};
  tracks[1].data.port = second;
  tracks[2].data.port = first;
  ASSERT_TRUE(Build(source, tracks));
  const std::string path = (m_dir / "two.mid").string();
  SongFileState state;
  ASSERT_TRUE(WriteMidiFile(source, path.c_str(), FILETYPE_SMF1, state));
  WORD b = 0, c = 0;
  const std::vector<DWORD> ports = Opened(path, {}, &b, &c);
  EXPECT_EQ(ports, (std::vector<DWORD>{c, b}));
}

}  // namespace
}  // namespace transporttest
