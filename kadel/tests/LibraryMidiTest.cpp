// Library MIDI files: files made by csvmidi at test time are read into work events at 480
// ticks to the quarter note (times and note lengths of several divisions, running status,
// formats 0 and 1), kept in the library cache after one read, and refused when damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelCash.h"
#include "testing/ToolCheck.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives each test its own temporary folder and an attached library cache. Make turns csvmidi text
// into a file in the folder, Write stores raw bytes there and Read fetches bytes back; the tests
// then hand the path to a reader. Since the cache finds a file by its path, two different files in
// one test need two different names.
class LibraryMidi : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kadel_smf_XXXXXX";
    // A failure leaves SetUp at once: dir stays empty, the cache is not attached and the test body
    // does not run.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    CKadelCash::Attach();
  }
  void TearDown() override {
    // Dropping the cache between tests is what lets AFileIsReadOnceThroughTheCache expect a count
    // of exactly 1, whichever tests ran before it.
    CKadelCash::Detach();
    std::system(("rm -rf " + dir).c_str());
  }

  // A file made from csvmidi text (running status as csvmidi writes it).
  std::string Make(const std::string& name, const std::string& csv) {
    const std::string in = dir + "/" + name + ".csv", out = dir + "/" + name;
    // The stream is a temporary that is closed at the end of this statement, so the text is
    // completely on disk before csvmidi starts. With a named stream the command could read an
    // unfinished file.
    std::ofstream(in) << csv;
    // With -z csvmidi stops with an error status at a bad record instead of warning and going on,
    // so a typing mistake in a test's text shows up in the check below.
    const std::string cmd = "csvmidi -z " + in + " " + out;
    // ASSERT_EQ can't be used here because it returns without a value and Make returns a string.
    // After a failure the path is still handed back and the test goes on.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }
  static Bytes Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // The stream buffer iterators take every byte as it is, blanks and line ends included. A file
    // that can't be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  std::string Write(const std::string& name, const Bytes& b) {
    const std::string path = dir + "/" + name;
    // An empty vector writes zero bytes but still creates the file, which the "empty" row of
    // DamagedFilesAreRefused needs.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return path;
  }

  std::string dir;
};

// Stands at the head of each test that calls Make, before the first file is made.
#define REQUIRE_CSVMIDI() ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("csvmidi"), "csvmidi (package midicsv)")

// Wraps the body as track 1 of a one-track file. Each body line must end with its own line break,
// because the End_track record is joined on directly. Times in the body and `end` are absolute
// file ticks, not deltas: division 96 with end 200 puts the track end at 200 * 480 / 96 = 1000
// work ticks.
std::string Format0(int division, const std::string& body, int end) {
  return "0, 0, Header, 0, 1, " + std::to_string(division) + "\n1, 0, Start_track\n" + body + "1, " +
         std::to_string(end) + ", End_track\n0, 0, End_of_file\n";
}

// The part of a work event that the tests compare. Channel, velocity and the second data byte are
// left out, so a row that passes says nothing about them.
struct Ev {
  int64_t time;
  int status;
  // The first data byte, or the meta type when status is 0xFF, for example 0x2F for the end of the
  // track and 0x51 for a tempo.
  int post1;
  int64_t gate;
};

std::vector<Ev> Events(CKadelEvntList* l) {
  std::vector<Ev> out;
  // A null list gives an empty vector, so a list that was not delivered shows as a failed
  // comparison instead of a crash. GetNext moves p on, which is why the loop head has no step.
  for (POSITION p = l ? l->GetHeadPosition() : nullptr; p;) {
    CKadelWrkEvnt* e = l->GetNext(p);
    out.push_back({e->GetTime(), e->GetStatus(), e->GetStatus() == 0xFF ? e->GetMetaType() : e->GetPost1(),
                   e->GetGateTime()});
  }
  return out;
}

bool operator==(const Ev& a, const Ev& b) {
  return a.time == b.time && a.status == b.status && a.post1 == b.post1 && a.gate == b.gate;
}
// Lets a failed comparison print its events. The status is shown in hex to match the tables;
// std::dec then puts the stream back so that the data byte and the length are decimal.
std::ostream& operator<<(std::ostream& o, const Ev& e) {
  return o << "{" << e.time << "," << std::hex << e.status << std::dec << "," << e.post1 << "," << e.gate << "}";
}

}  // namespace

TEST_F(LibraryMidi, TimesAndNoteLengthsAtEveryDivision) {
  REQUIRE_CSVMIDI();
  // `body` and `end` count in file ticks of `division`, while `want` is in work ticks at 480 to
  // the quarter.
  struct Row {
    int division;
    std::string body;
    int end;
    std::vector<Ev> want;
  };
  // In the row with division 96 the note starts at 96 * 480 / 96 = 480 and its velocity-0 note-on
  // comes at 192 * 5 = 960, so the length is 480. The track end at 200 becomes 1000. The ends that
  // close a note are not events of their own in the result; the length carries them.
  const Row rows[] = {
      // A note one quarter long is 480 work ticks at any division.
      {960, "1, 0, Note_on_c, 0, 60, 100\n1, 960, Note_off_c, 0, 60, 0\n", 960, {{0, 0x90, 60, 480}, {480, 0xFF, 0x2F, 0}}},
      {96, "1, 96, Note_on_c, 0, 60, 100\n1, 192, Note_on_c, 0, 60, 0\n", 200, {{480, 0x90, 60, 480}, {1000, 0xFF, 0x2F, 0}}},
      {7, "1, 7, Note_on_c, 0, 60, 100\n1, 14, Note_off_c, 0, 60, 0\n", 14, {{480, 0x90, 60, 480}, {960, 0xFF, 0x2F, 0}}},
      {480, "1, 10, Note_on_c, 0, 60, 100\n1, 15, Note_off_c, 0, 60, 0\n", 15, {{10, 0x90, 60, 5}, {15, 0xFF, 0x2F, 0}}},
      // Deltas of one tick carry their remainders: 0, 1, 1, 2, 2 at division 960.
      {960,
       "1, 1, Control_c, 3, 7, 1\n1, 2, Control_c, 3, 7, 2\n1, 3, Control_c, 3, 7, 3\n1, 4, Control_c, 3, 7, 4\n"
       "1, 5, Control_c, 3, 7, 5\n",
       5,
       {{0, 0xB0, 7, 0}, {1, 0xB0, 7, 0}, {1, 0xB0, 7, 0}, {2, 0xB0, 7, 0}, {2, 0xB0, 7, 0}, {2, 0xFF, 0x2F, 0}}},
      // 480/7 = 68 r4, (4+480)/7 = 69 r1, (1+480)/7 = 68 r5.
      {7, "1, 1, Program_c, 2, 5\n1, 2, Channel_aftertouch_c, 2, 9\n1, 3, Pitch_bend_c, 2, 8192\n", 3,
       {{68, 0xC0, 5, 0}, {137, 0xD0, 9, 0}, {205, 0xE0, 0, 0}, {205, 0xFF, 0x2F, 0}}},
      // Running status: a run of notes on one channel; the velocity-0 note-ons end them.
      {480,
       "1, 0, Note_on_c, 1, 60, 90\n1, 0, Note_on_c, 1, 64, 90\n1, 100, Note_on_c, 1, 60, 0\n"
       "1, 250, Note_on_c, 1, 64, 0\n",
       300, {{0, 0x90, 60, 100}, {0, 0x90, 64, 250}, {300, 0xFF, 0x2F, 0}}},
      // Overlapping notes of one key: the first note-on takes the first note-off.
      {480,
       "1, 0, Note_on_c, 0, 60, 100\n1, 100, Note_on_c, 0, 60, 100\n1, 200, Note_off_c, 0, 60, 0\n"
       "1, 300, Note_off_c, 0, 60, 0\n",
       300, {{0, 0x90, 60, 200}, {100, 0x90, 60, 200}, {300, 0xFF, 0x2F, 0}}},
      // An end on another channel ends nothing; without its own end a note lasts to the track end.
      {480, "1, 0, Note_on_c, 0, 60, 100\n1, 50, Note_off_c, 1, 60, 0\n", 1000, {{0, 0x90, 60, 1000}, {1000, 0xFF, 0x2F, 0}}},
      // A note-off taken by an earlier note never ends a note of key 0.
      {480,
       "1, 0, Note_on_c, 0, 5, 100\n1, 50, Note_on_c, 0, 0, 100\n1, 100, Note_off_c, 0, 5, 0\n"
       "1, 300, Note_off_c, 0, 0, 0\n",
       300, {{0, 0x90, 5, 100}, {50, 0x90, 0, 250}, {300, 0xFF, 0x2F, 0}}},
      // A note that ends where it starts still lasts one tick.
      {480, "1, 0, Note_on_c, 0, 60, 100\n1, 0, Note_off_c, 0, 60, 0\n", 0, {{0, 0x90, 60, 1}, {0, 0xFF, 0x2F, 0}}},
  };
  int i = 0;
  for (const Row& r : rows) {
    // The counter gives each row a new name. Under one shared name the cache would answer the
    // second row with the events of the first.
    const std::string path = Make("t" + std::to_string(i++) + ".mid", Format0(r.division, r.body, r.end));
    CKadelFileIO io;
    ASSERT_EQ(io.Load(path.c_str()), 1) << r.body;
    CKadelEvntList* list = nullptr;
    ASSERT_EQ(io.GetEvntList(&list), 1);
    EXPECT_EQ(Events(list), r.want) << "division " << r.division << "\n" << r.body;
  }
}

TEST_F(LibraryMidi, Format1SplitsTheFirstTracksMetaEvents) {
  REQUIRE_CSVMIDI();
  // At division 240 each file tick is two work ticks, so the note of 120 ticks has length 240 and
  // the late text and the system exclusive land at 240.
  const std::string path = Make("f1.mid",
                                "0, 0, Header, 1, 2, 240\n"
                                "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Title_t, \"Song\"\n1, 0, End_track\n"
                                "2, 0, Start_track\n2, 0, Title_t, \"Lead\"\n2, 0, Text_t, \"x\"\n2, 0, Tempo, 400000\n"
                                "2, 0, Note_on_c, 0, 62, 80\n2, 120, Note_off_c, 0, 62, 0\n2, 120, Text_t, \"late\"\n"
                                "2, 120, System_exclusive, 3, 65, 16, 247\n2, 240, End_track\n0, 0, End_of_file\n");
  // Uses CKadelSmf directly, because its lists can be asked for by index, where CKadelFileIO hands
  // out one list.
  CKadelSmf smf;
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  ASSERT_EQ(smf.LoadSmf(&file), 1);
  EXPECT_EQ(smf.GetKind(), CKadelSmf::kFormat1);
  CKadelEvntList *first = nullptr, *rest = nullptr, *other = nullptr;
  // List 0 receives the meta events of the first track and list 1 the events of the tracks after
  // it. Notes of the first track go to list 1 as well, as the running status test below shows.
  smf.GetEvntList(0, &first);
  smf.GetEvntList(1, &rest);
  smf.GetEvntList(2, &other);
  EXPECT_EQ(Events(first), (std::vector<Ev>{{0, 0xFF, 0x51, 0}, {0, 0xFF, 0x03, 0}, {0, 0xFF, 0x2F, 0}}));
  // Names and texts at time 0 and the end of the other tracks are left out.
  EXPECT_EQ(Events(rest), (std::vector<Ev>{{0, 0xFF, 0x51, 0}, {0, 0x90, 62, 240}, {240, 0xFF, 0x01, 0}, {240, 0xF0, 0, 0}}));
  EXPECT_TRUE(other->IsEmpty());
  CKadelWrkEvnt* sysex = rest->GetTail();
  BYTE* data = nullptr;
  // The length leaves out the 0xF0, which is the event's status, but counts the closing 247
  // (0xF7).
  ASSERT_EQ(sysex->GetSys(&data), 3u);
  EXPECT_EQ(Bytes(data, data + 3), (Bytes{65, 16, 247}));
  BYTE type = 0;
  BYTE* tempo = nullptr;
  // The tempo of 400000 microseconds to the quarter is stored as three bytes, highest first: 6 *
  // 65536 + 26 * 256 + 128 = 400000.
  ASSERT_EQ(rest->GetHead()->GetMeta(&type, &tempo), 3u);
  EXPECT_EQ(Bytes(tempo, tempo + 3), (Bytes{0x06, 0x1A, 0x80}));
  EXPECT_EQ(smf.GetFullPath().str(), path);
  CKadelEvntList* none = nullptr;
  // An index without a list is answered with 0.
  EXPECT_EQ(smf.GetEvntList(101, &none), 0);
}

// The running status goes on from one track to the next: a track that begins with data bytes
// takes the status the track before it ended with.
TEST(LibraryMidiRunningStatus, GoesOnIntoTheNextTrack) {
  // A format 1 header with two tracks and division 0x01E0 = 480, so file ticks and work ticks are
  // the same. The first track holds just its note-on, with no end-of-track event, and the status
  // 0x90 is still in force when the second track begins.
  const Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0,
                      'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0x90, 60, 64,  // a note that never ends
                      'M', 'T', 'r', 'k', 0, 0, 0, 10,
                      0x00, 62, 80,                                        // a note-on by running status
                      0x60, 62, 0,                                         // its end, 96 ticks later
                      0x00, 0xFF, 0x2F, 0x00};
  CKadelSmf smf;
  ASSERT_EQ(smf.LoadSmf(file.data(), static_cast<DWORD>(file.size())), 1);
  CKadelEvntList* notes = nullptr;
  smf.GetEvntList(1, &notes);
  // Key 60 has no end and its track stops at tick 0, so its length is raised to one tick. Key 62
  // starts at 0 and ends 0x60 = 96 ticks later.
  EXPECT_EQ(Events(notes), (std::vector<Ev>{{0, 0x90, 60, 1}, {0, 0x90, 62, 96}}));
}

TEST_F(LibraryMidi, AFileIsReadOnceThroughTheCache) {
  REQUIRE_CSVMIDI();
  const std::string path = Make("once.mid", Format0(480, "1, 0, Note_on_c, 0, 60, 100\n1, 480, Note_off_c, 0, 60, 0\n", 480));
  CKadelEvntList* firstList = nullptr;
  {
    // The inner block destroys this reader before the file is deleted, so the next reader can get
    // the events from nowhere but the cache.
    CKadelFileIO io;
    ASSERT_EQ(io.Load(path.c_str()), 1);
    io.GetEvntList(&firstList);
  }
  ASSERT_EQ(unlink(path.c_str()), 0);  // a second read of the file would fail now
  CKadelFileIO again;
  ASSERT_EQ(again.Load(path.c_str()), 1);
  CKadelEvntList* cached = nullptr;
  again.GetEvntList(&cached);
  EXPECT_EQ(Events(cached), (std::vector<Ev>{{0, 0x90, 60, 480}, {480, 0xFF, 0x2F, 0}}));
  EXPECT_EQ(cached->GetTail()->GetEvntNo(), 1u);  // cached copies are numbered in order
  CKadelSmfBufList* bufs = nullptr;
  CKadelCash::GetSmfBufList(&bufs);
  EXPECT_EQ(bufs->GetCount(), 1);
  CKadelFileIO third;
  ASSERT_EQ(third.Load(path.c_str()), 1);
  CKadelEvntList* same = nullptr;
  third.GetEvntList(&same);
  // Both readers hand out the very same list and not copies of it, so a change made through one is
  // seen through the other.
  EXPECT_EQ(same, cached);
  EXPECT_EQ(bufs->GetCount(), 1);
}

TEST_F(LibraryMidi, WithoutTheCacheAFileIsReadButNotKept) {
  REQUIRE_CSVMIDI();
  const std::string path = Make("loose.mid", Format0(480, "1, 0, Note_on_c, 0, 60, 100\n", 10));
  // Has to come before Load, since the test is about a read that finds no cache attached.
  CKadelCash::Detach();
  CKadelFileIO io;
  EXPECT_EQ(io.Load(path.c_str()), 1);
  // The odd start value proves that GetSmfBufList writes a null itself; a variable that began as
  // null would pass untouched.
  CKadelSmfBufList* bufs = reinterpret_cast<CKadelSmfBufList*>(1);
  CKadelCash::GetSmfBufList(&bufs);
  EXPECT_EQ(bufs, nullptr);
  // Puts back the state TearDown expects, as it detaches once more.
  CKadelCash::Attach();
}

TEST_F(LibraryMidi, DriveLetterNamesGoThroughTheDriveMap) {
  REQUIRE_CSVMIDI();
  Make("drive.mid", Format0(480, "1, 0, Note_on_c, 0, 60, 100\n", 10));
  // The variable named after the letter gives the folder that stands for the drive, so
  // Q:\drive.mid is looked up as drive.mid in dir.
  setenv("ZEP_DRIVE_Q", dir.c_str(), 1);
  CKadelFileIO io;
  EXPECT_EQ(io.Load("Q:\\drive.mid"), 1);
  // The environment belongs to the whole process, so the mapping is removed before later tests can
  // see it.
  unsetenv("ZEP_DRIVE_Q");
  CKadelFileIO unmapped;
  EXPECT_EQ(unmapped.Load("R:\\drive.mid"), 0);
}

TEST(LibraryMidiNames, TypeByExtension) {
  struct Row {
    const char* path;
    unsigned int type;
  };
  // Upper and lower case count alike, and the extension is looked for in the last path part alone:
  // "dir.mid\phrase" has none and gets type 2, the same as a null path.
  const Row rows[] = {{"Phrase.MID", 0}, {"phrase.mid", 0}, {"lib\\a.b\\phrase.Mid", 0}, {"phrase.dat", 1},
                      {"phrase", 2},     {"phrase.midi", 2}, {"dir.mid\\phrase", 2},      {nullptr, 2}};
  CKadelFileIO io;
  for (const Row& r : rows) EXPECT_EQ(io.CheckPrefix(r.path), r.type) << (r.path ? r.path : "null");
}

TEST_F(LibraryMidi, DamagedFilesAreRefused) {
  REQUIRE_CSVMIDI();
  const Bytes good = Read(Make("good.mid", Format0(480, "1, 0, Note_on_c, 0, 60, 100\n1, 480, Note_off_c, 0, 60, 0\n", 480)));
  const Bytes two = Read(Make("two.mid", "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, End_track\n"
                                         "2, 0, Start_track\n2, 0, Note_on_c, 0, 60, 100\n2, 10, End_track\n"
                                         "0, 0, End_of_file\n"));
  // The rows below patch fixed offsets: format at 8, track count at 10, division at 12, "MTrk" at
  // 14, track length at 18, and the track data from 22, where the first delta is followed by the
  // status at 23 and the key at 24.
  ASSERT_GT(good.size(), 22u);
  struct Row {
    const char* what;
    Bytes bytes;
  };
  std::vector<Row> rows;
  // Takes the bytes by value, so `good` stays intact for the next row. at() throws on an offset
  // past the end.
  auto with = [](Bytes b, size_t at, std::initializer_list<unsigned char> v) {
    for (unsigned char c : v) b.at(at++) = c;
    return b;
  };
  rows.push_back({"truncated", Bytes(good.begin(), good.end() - 3)});
  rows.push_back({"header only", Bytes(good.begin(), good.begin() + 14)});
  rows.push_back({"division 0", with(good, 12, {0, 0})});
  rows.push_back({"track longer than the file", with(good, 18, {0, 0, 1, 0})});
  // Added to the data offset 22 in 32 bits, this length would wrap round to 6 and seem to fit; the
  // row holds the reader to a check that survives such a sum.
  rows.push_back({"huge track length", with(good, 18, {0xFF, 0xFF, 0xFF, 0xF0})});
  rows.push_back({"two tracks in format 0", with(good, 10, {0, 2})});
  rows.push_back({"format 2", with(good, 8, {0, 2})});
  rows.push_back({"no MTrk", with(good, 14, {'X'})});
  rows.push_back({"system common status inside a track", with(good, 23, {0xF2})});
  rows.push_back({"data byte before any status", with(good, 23, {0x40})});
  rows.push_back({"note key above 127", with(good, 24, {0x80})});
  rows.push_back({"second track cut", Bytes(two.begin(), two.end() - 2)});
  rows.push_back({"chunk file", Bytes{'S', '4', 'W', 'H', 0, 0, 0, 0}});
  // The MIDI part stays as it was, so this refusal comes from what follows the track.
  Bytes extended = good;
  for (const char* tag : {"ZWIH", "ZWKM"}) {
    extended.insert(extended.end(), tag, tag + 4);
    extended.insert(extended.end(), {0, 0, 0, 0});
  }
  rows.push_back({"format 0 followed by ZWIH and ZWKM", extended});
  Bytes vlq = good;
  // The bytes go in front of the end event's own four. Each 0x81 has its top bit set, which
  // announces another byte, so the delta would run to a fifth.
  vlq.insert(vlq.end() - 4, {0x81, 0x81, 0x81, 0x81, 0x01});
  rows.push_back({"delta time longer than four bytes", vlq});
  rows.push_back({"empty", Bytes{}});
  int i = 0;
  for (const Row& r : rows) {
    const std::string path = Write("bad" + std::to_string(i++) + ".mid", r.bytes);
    CKadelFileIO io;
    EXPECT_EQ(io.Load(path.c_str()), 0) << r.what;
    // Starts at a value other than null so that the null expected below must have been written by
    // GetEvntList.
    CKadelEvntList* list = reinterpret_cast<CKadelEvntList*>(1);
    EXPECT_EQ(io.GetEvntList(&list), 0) << r.what;
    EXPECT_EQ(list, nullptr) << r.what;
    // Sends the same bytes through the memory form of LoadSmf, which sees no file name and no
    // cache.
    CKadelSmf smf;
    EXPECT_EQ(smf.LoadSmf(r.bytes.data(), static_cast<DWORD>(r.bytes.size())), 0) << r.what;
    CKadelEvntList* l1 = nullptr;
    smf.GetEvntList(1, &l1);
    EXPECT_TRUE(l1->IsEmpty()) << r.what;  // nothing half-read stays
  }
  // The same bytes under another extension, or no file at all, are not read either.
  const std::string dat = Write("good.dat", good);
  CKadelFileIO io;
  EXPECT_EQ(io.Load(dat.c_str()), 0);
  EXPECT_EQ(io.Load((dir + "/missing.mid").c_str()), 0);
  EXPECT_EQ(io.Load(nullptr), 0);
  // The reader that has just refused three names loads the same bytes under a .mid name, so the
  // refusal of good.dat was due to its extension.
  EXPECT_EQ(io.Load(Write("good2.mid", good).c_str()), 1);
}
