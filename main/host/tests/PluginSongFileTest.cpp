// Plug-in lists and state streams in the song file: instances reopen connected with their
// state, other readers see the streams, the audio mixer substitute, and plug-ins that cannot
// be created on load.
#include <unistd.h>

#include <map>
#include <sstream>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/host/tests/HostFixture.h"

namespace zep::host::test {
namespace {

class PluginSongFile : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // mkdtemp writes the final name over the X characters in place, so this has to be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/zep-host-songXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    ASSERT_TRUE(m_doc->CreateDefaultSong());
  }
  void TearDown() override {
    RunCommand("rm -rf '" + m_dir + "'");
    HostTest::TearDown();
  }
  // Opens an instance that starts with the given state. The state has to be in m_control before
  // OpenPlugin, because the new instance picks it up from there; text longer than the buffer is
  // cut by snprintf.
  POSITION Open(CPluginManager& m, const CLSID& clsid, const char* state) {
    std::snprintf(m_control->nextState, sizeof m_control->nextState, "%s", state);
    return m.OpenPlugin(IndexOf(clsid), FALSE);
  }
  // A failed save is recorded but does not stop the test, and the path is returned either way.
  std::string Save(CBrevanoDoc& doc, const char* name) {
    const std::string path = m_dir + "/" + name;
    SongFileState state;
    EXPECT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG, state));
    return path;
  }
  // A fresh song read from the file, connected against the registry as it is now.
  CBrevanoDoc* Load(const std::string& path) {
    // The caller owns the document and has to delete it; its plug-in instances live until then.
    auto* doc = new CBrevanoDoc;
    SongFileState state;
    EXPECT_TRUE(LoadSongFile(*doc, path.c_str(), &state));
    return doc;
  }
  // Stream name -> size, as olefile reads the song storage.
  std::map<std::string, std::string> OleSizes(const std::string& path) {
    // The script prints one line per stream, such as "0/MasterPlugin-0 5", with the storage path
    // joined by slashes. The pairs are read back split at white space, so this works only for
    // stream names without spaces.
    std::map<std::string, std::string> seen;
    std::istringstream ole(RunCommand(
        "/usr/bin/python3 -c \"import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\n"
        "for e in o.listdir(streams=True, storages=False):\n"
        "  print('/'.join(e), o.get_size('/'.join(e)))\" '" + path + "'"));
    std::string name, size;
    while (ole >> name >> size) seen[name] = size;
    return seen;
  }
  // index counts from zero and must be below the number of tracks, as nothing here checks for the
  // end of the list. Index 1 makes one GetNext call and so stops at the second track.
  CPluginManager* TrackManager(CBrevanoDoc* doc, int index) {
    POSITION pos = doc->Tracks().GetHeadPosition();
    while (index-- > 0) SongList<CTrack>::GetNext(pos);
    return doc->GetTrackPluginManager(pos);
  }

  std::string m_dir;
};

TEST_F(PluginSongFile, InstancesReopenConnectedWithTheirStateAndOtherReadersSeeTheStreams) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Test MIDI", 0, 0);
  RegisterTestClass(CLSID_TestWindowPlugin, "Stateless", 0, 0);
  Registry();
  ASSERT_NE(Open(Song(), CLSID_TestMidiPlugin, "alpha"), nullptr);
  // This class offers no IPersistStream, so the text must not turn up in the file; the stream size
  // of 0 checked below shows that.
  ASSERT_NE(Open(Song(), CLSID_TestWindowPlugin, "unused"), nullptr);
  ASSERT_NE(Open(*TrackManager(m_doc, 1), CLSID_TestMidiPlugin, "beta!"), nullptr);
  const std::string path = Save(*m_doc, "plugins.amq");

  // Emptied so that whatever is found here later was put there by the load and not by an earlier
  // step.
  m_control->lastLoaded[0] = 0;
  // Already counts the three instances still open in m_doc, so the checks below measure only what
  // the loaded document adds.
  const int liveBefore = m_control->live;
  CBrevanoDoc* back = Load(path);
  CPluginManager* song = back->GetMasterPluginManager();
  ASSERT_EQ(song->Instances().GetCount(), 2);
  const CPluginTable* midi = song->Instances().GetHead();
  EXPECT_STREQ(midi->GetClsid(), ClsidText(CLSID_TestMidiPlugin).c_str());
  EXPECT_NE(midi->m_info.client, nullptr);
  EXPECT_EQ(midi->m_info.mode, 2u);
  EXPECT_NE(song->Instances().GetTail()->m_info.client, nullptr);
  CPluginManager* filter = TrackManager(back, 1);
  ASSERT_EQ(filter->Instances().GetCount(), 1);
  EXPECT_NE(filter->Instances().GetHead()->m_info.client, nullptr);
  // The lambda walks to the second track of the loaded document. The filter manager must hold a
  // position in that document's own track list, not one carried over from the saved document.
  EXPECT_EQ(filter->GetTrack(), back->Tracks().GetHeadPosition() ? [&] {
    POSITION p = back->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(p);
    return p;
  }() : nullptr);
  // Both MIDI instances report to this one field. Finding the track's state in it means that the
  // track's plug-in was loaded after the song's.
  EXPECT_STREQ(m_control->lastLoaded, "beta!");
  // Saved again, the reopened instances write the states they loaded.
  const std::string again = Save(*back, "again.amq");
  // Two instances from the song and one from the second track. Saving must neither open nor close
  // one.
  EXPECT_EQ(m_control->live, liveBefore + 3);
  delete back;
  // Deleting the document releases its instances and leaves those of m_doc alone.
  EXPECT_EQ(m_control->live, liveBefore);

  // From here on the files are read by outside programs, so the checks that need none come first.
  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  for (const std::string& file : {path, again}) {
    const auto seen = OleSizes(file);
    // "alpha" has five characters, so the state is stored without a terminator. Song streams end
    // in the instance number; track streams carry the track number and then the instance number.
    // Track 0 has no plug-ins: its list stream exists, but no state stream does.
    EXPECT_EQ(seen.at("0/MasterPlugin-0"), "5") << file;
    EXPECT_EQ(seen.at("0/MasterPlugin-1"), "0") << file;  // no IPersistStream: an empty stream
    EXPECT_EQ(seen.at("0/FilterPlugin-1-0"), "5") << file;
    EXPECT_EQ(seen.count("0/FilterPlugin-0-0"), 0u);
    EXPECT_EQ(seen.count("0/FilterPlugin-0"), 1u);
  }
  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("command -v gsf"), "gsf (libgsf-bin)");
  // Read from the second file, so the states have gone through save, load and save again.
  EXPECT_EQ(RunCommand("gsf cat '" + again + "' 0/MasterPlugin-0"), "alpha");
  EXPECT_EQ(RunCommand("gsf cat '" + again + "' 0/FilterPlugin-1-0"), "beta!");
  const std::string list = RunCommand("gsf cat '" + again + "' 0/MasterPlugin");
  EXPECT_NE(list.find("CPluginTable"), std::string::npos);
  EXPECT_NE(list.find(ClsidText(CLSID_TestMidiPlugin)), std::string::npos);
  EXPECT_NE(list.find("Stateless"), std::string::npos);
}

TEST_F(PluginSongFile, AMixerSavedWithOneClassOpensWithTheOtherWhenOnlyThatIsRegistered) {
  RegisterTestClass(CLSID_TestMixerA, "Audio Mixer", 0, PLUGIN_NATIVE_MIXER);
  Registry();
  ASSERT_NE(Open(Song(), CLSID_TestMixerA, "mixer-state"), nullptr);
  const std::string path = Save(*m_doc, "mixer.amq");

  // The file now names a class that is no longer registered. The new class has to be registered
  // and listed before Load, as the instances are connected while loading.
  ClearRegistry();
  RegisterTestClass(CLSID_TestMixerB, "Audio Mixer 2", 0, PLUGIN_NATIVE_MIXER);
  Registry();
  m_control->lastLoaded[0] = 0;
  CBrevanoDoc* back = Load(path);
  CPluginManager* song = back->GetMasterPluginManager();
  ASSERT_EQ(song->Instances().GetCount(), 1);
  const CPluginTable* mixer = song->Instances().GetHead();
  // The entry itself changes over to the class that was found, in clsid and name, and the state
  // saved by the first class is handed to the second.
  EXPECT_STREQ(mixer->GetClsid(), ClsidText(CLSID_TestMixerB).c_str());
  EXPECT_STREQ(mixer->GetName(), "Audio Mixer 2");
  EXPECT_NE(song->GetMixerData(), nullptr);
  EXPECT_STREQ(m_control->lastLoaded, "mixer-state");
  delete back;
}

TEST_F(PluginSongFile, APluginThatCannotBeCreatedOnLoadStaysListedAndIsWrittenBackUnchanged) {
  // Listed after the score object, so that its going leaves the other's list index as it was.
  RegisterTestClass(CLSID_TestMidiPlugin, "Test MIDI", 0, 0, zep::com::kMidiPluginsKey);
  // The score object is in the key that is scanned first, so it has index 0 and the MIDI plug-in
  // 1. With the MIDI plug-in gone it still has 0, which lets the list streams be compared byte for
  // byte below.
  RegisterTestClass(CLSID_TestScoreData, "Score", 0, PLUGIN_NATIVE_SCOREDATA);
  Registry();
  ASSERT_NE(Open(Song(), CLSID_TestMidiPlugin, "kept-state"), nullptr);
  ASSERT_NE(Open(Song(), CLSID_TestScoreData, ""), nullptr);
  const std::string path = Save(*m_doc, "first.amq");

  ClearRegistry();  // the MIDI plug-in is gone from this machine
  RegisterTestClass(CLSID_TestScoreData, "Score", 0, PLUGIN_NATIVE_SCOREDATA);
  Registry();
  CBrevanoDoc* back = Load(path);
  CPluginManager* song = back->GetMasterPluginManager();
  ASSERT_EQ(song->Instances().GetCount(), 2);
  const CPluginTable* missing = song->Instances().GetHead();
  // No object could be created, but the entry keeps its place and the name read from the file.
  // Code that walks the instances must expect a null client.
  EXPECT_EQ(missing->m_info.client, nullptr);
  EXPECT_STREQ(missing->GetName(), "Test MIDI");
  EXPECT_NE(song->Instances().GetTail()->m_info.client, nullptr);
  const std::string second = Save(*back, "second.amq");
  delete back;

  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("command -v gsf"), "gsf (libgsf-bin)");
  // The list stream and both state streams must match between the two files, so the state of the
  // missing plug-in is carried through without an object to write it.
  for (const char* stream : {"0/MasterPlugin", "0/MasterPlugin-0", "0/MasterPlugin-1"})
    EXPECT_EQ(RunCommand("gsf cat '" + second + "' " + stream), RunCommand("gsf cat '" + path + "' " + stream))
        << stream;
  // Two empty outputs would also have compared equal above; this shows that the state is really
  // there.
  EXPECT_EQ(RunCommand("gsf cat '" + second + "' 0/MasterPlugin-0"), "kept-state");
}

TEST_F(PluginSongFile, AStateThatIsNotWrittenFailsTheSaveAndTheOldFileStays) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Test MIDI", 0, 0, zep::com::kMidiPluginsKey);
  Registry();
  ASSERT_NE(Open(Song(), CLSID_TestMidiPlugin, "first"), nullptr);
  const std::string path = Save(*m_doc, "kept.amq");
  const std::string before = RunCommand("cat '" + path + "'");
  // Guards the comparisons below: were the file unreadable, empty output would equal empty output.
  ASSERT_FALSE(before.empty());
  struct Case {
    const char* state;
    HRESULT saveResult;
    bool saved;
  } cases[] = {
      {"second", STG_E_MEDIUMFULL, false},
      {"second", E_OUTOFMEMORY, false},
      {"", S_OK, true},  // an empty state is an empty stream
  };
  // Each round replaces the single open instance with one that has the new state. The two failing
  // cases come first, so both are compared with the file as it was first saved.
  for (const Case& c : cases) {
    // A reference to the entry's own pointer, so the null below is stored in the entry and the
    // released stream cannot be reached through it again.
    IStream*& held = Song().Instances().GetHead()->m_info.state;
    if (held) held->Release();
    held = nullptr;
    ASSERT_TRUE(Song().ClosePlugin(Song().Instances().GetHeadPosition()));
    ASSERT_NE(Open(Song(), CLSID_TestMidiPlugin, c.state), nullptr);
    m_control->saveResult = c.saveResult;
    SongFileState state;
    // Calls SaveAsType directly because the Save helper expects success, which two of the cases
    // must not have.
    EXPECT_EQ(SaveAsType(*m_doc, path.c_str(), FILETYPE_SONG, state) != FALSE, c.saved) << c.saveResult;
    if (!c.saved) {
      EXPECT_EQ(RunCommand("cat '" + path + "'"), before) << c.saveResult;
    }
    // Put back so that the failure set for this case does not reach later saves.
    m_control->saveResult = S_OK;
  }
  // The last case did replace the file. An instance whose state stream is empty must still be
  // listed after loading.
  CBrevanoDoc* back = Load(path);
  ASSERT_EQ(back->GetMasterPluginManager()->Instances().GetCount(), 1);
  delete back;
}

}  // namespace
}  // namespace zep::host::test
