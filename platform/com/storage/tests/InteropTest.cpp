// Interchange with independent readers and writers: olefile and libgsf (its gsf program and
// a small writer on its library).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/com/storage/Storage.h"
#include "platform/com/storage/tests/Fixture.h"

using namespace storage_test;

namespace {

// Contents are not stored. Pattern(seed, size) makes them again wherever they are written or
// compared.
struct Spec {
  std::string path;  // UTF-8, '/' between levels
  bool dir;
  size_t size;
  uint32_t seed;
};

DEFINE_GUID(kSongClass, 0x12345678, 0x9ABC, 0xDEF0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88);

// Nested storages, streams on both sides of the 4096-byte cut-off, hundreds of entries, a
// 31-character name, a non-ASCII name and one stream of 20 MB.
std::vector<Spec> DataSet() {
  // A storage must come before anything inside it, because WriteOurs looks up the parent among the
  // storages it has already made.
  std::vector<Spec> s = {
      {"Root", false, 12, 1},
      {"small", false, 100, 2},
      {"edge4095", false, 4095, 3},
      {"edge4096", false, 4096, 4},
      {"big", false, 100000, 5},
      {"0", true, 0, 0},
      {"0/Port", false, 50, 6},
      {"0/Song", false, 5000, 7},
      {"0/Seq", false, 4097, 8},
      {"0/Wave-1", true, 0, 0},
      {"0/Wave-1/Path", false, 30, 9},
      {"0/Wave-1/Data", false, 70000, 10},
      {"empty", true, 0, 0},
      {"abcdefghijklmnopqrstuvwxyz01234", false, 77, 11},
      {"Wav\xC3\xA9", false, 3000, 12},
      {"huge", false, 20 * 1024 * 1024 + 123, 13},
      {"many", true, 0, 0},
  };
  // Sizes run from 0 (i = 0) up to 5994 (i = 162) before wrapping to 31, so these streams fall on
  // both sides of the cut-off.
  for (int i = 0; i < 300; ++i) s.push_back({"many/s" + std::to_string(i), false, size_t(i * 37 % 6000), uint32_t(100 + i)});
  return s;
}

std::u16string Widen(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto c = uint8_t(utf8[i]);
    // Two-byte sequences are decoded: C3 A9 gives (3 << 6) | 0x29 = 0xE9. Longer sequences are
    // not, so names here must stay below U+0800.
    if (c >= 0xC0 && c < 0xE0 && i + 1 < utf8.size()) {
      out += char16_t(((c & 0x1F) << 6) | (uint8_t(utf8[++i]) & 0x3F));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

void WriteOurs(const std::u16string& file, const std::vector<Spec>& specs) {
  Ref<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(file.c_str(), kCreate, 0, &root), S_OK);
  ASSERT_EQ(root->SetClass(kSongClass), S_OK);
  // The root is borrowed from its Ref under the empty path. Each other pointer in the map holds a
  // reference of its own, which the loop at the end releases.
  std::map<std::string, IStorage*> open = {{"", root.p}};
  for (const Spec& s : specs) {
    size_t slash = s.path.rfind('/');
    // "0/Wave-1/Path" splits into parent "0/Wave-1" and name "Path". A path without a slash has
    // the empty parent, which is the root.
    std::string parent = slash == std::string::npos ? "" : s.path.substr(0, slash);
    std::u16string name = Widen(slash == std::string::npos ? s.path : s.path.substr(slash + 1));
    IStorage* at = open.at(parent);
    if (s.dir) {
      IStorage* sub = nullptr;
      ASSERT_EQ(at->CreateStorage(name.c_str(), kCreate, 0, 0, &sub), S_OK) << s.path;
      open[s.path] = sub;
    } else {
      ASSERT_EQ(PutStream(at, name.c_str(), Pattern(s.seed, s.size), 65536), S_OK) << s.path;
    }
  }
  for (auto& [path, stg] : open)
    if (!path.empty()) stg->Release();
}

// Parses a listing and its data file into path -> element.
std::map<std::string, Node> ReadDump(const std::string& list, const std::string& data, std::string* clsid = nullptr) {
  std::map<std::string, Node> out;
  std::ifstream l(list), d(data, std::ios::binary);
  std::string line;
  while (std::getline(l, line)) {
    std::istringstream f(line);
    std::string path, kind, size;
    std::getline(f, path, '\t');
    std::getline(f, kind, '\t');
    std::getline(f, size, '\t');
    // The class line is taken out before the size is parsed and reads nothing from the data file.
    if (path == "clsid") {
      if (clsid) *clsid = kind;
      continue;
    }
    Node& n = out[path];
    n.storage = kind == "D";
    n.size = std::stoull(size);
    // The data file holds the contents back to back in listing order, so each entry must consume
    // exactly its own size or all later ones are read from the wrong place.
    n.data.resize(n.size);
    d.read(reinterpret_cast<char*>(n.data.data()), std::streamsize(n.size));
  }
  return out;
}

void ExpectSame(const std::map<std::string, Node>& got, const std::vector<Spec>& specs) {
  // The count catches surplus elements, which the loop over the expected ones cannot see.
  EXPECT_EQ(got.size(), specs.size());
  for (const Spec& s : specs) {
    auto it = got.find(s.path);
    if (it == got.end()) {
      ADD_FAILURE() << "missing " << s.path;
      continue;
    }
    EXPECT_EQ(it->second.storage, s.dir) << s.path;
    if (!s.dir) {
      EXPECT_EQ(it->second.size, s.size) << s.path;
      // Comparing inside EXPECT_TRUE makes a mismatch print the path and not the bytes, which can
      // run to 20 MB.
      EXPECT_TRUE(it->second.data == Pattern(s.seed, s.size)) << "contents of " << s.path;
    }
  }
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Empty when the variable is not set. The tests assert that it is not empty, so a missing helper
// fails them instead of skipping them.
std::string Helper() {
  const char* h = getenv("ZEP_GSF_HELPER");
  return h ? h : "";
}

std::string OleDump() {
  const char* src = getenv("ZEP_SOURCE_DIR");
  return std::string(src ? src : ".") + "/platform/com/storage/tests/ole_dump.py";
}

// The system's Python carries the Debian olefile package.
const char* kPython = "/usr/bin/python3";

class Interchange : public TempFolder {};

TEST_F(Interchange, OursReadTheSameInOlefileAndLibgsf) {
  std::vector<Spec> specs = DataSet();
  WriteOurs(Path("ours.stg"), specs);
  std::string file = File("ours.stg");

  std::string clsid;
  ASSERT_EQ(Shell(std::string(kPython) + " " + OleDump() + " " + file + " " + File("ole.list") + " " + File("ole.data")), 0);
  ExpectSame(ReadDump(File("ole.list"), File("ole.data"), &clsid), specs);
  // Agreement here also covers the byte order of the class id, whose first three fields are
  // numbers and not plain bytes.
  EXPECT_EQ(clsid, "12345678-9ABC-DEF0-1122-334455667788");

  ASSERT_FALSE(Helper().empty());
  ASSERT_EQ(Shell(Helper() + " dump " + file + " " + File("gsf.list") + " " + File("gsf.data")), 0);
  ExpectSame(ReadDump(File("gsf.list"), File("gsf.data")), specs);

  // The gsf program lists and prints the same.
  std::string listing = Capture("gsf list " + file);
  for (const char* name : {"Root", "edge4096", "huge", "many", "Wav\xC3\xA9"})
    EXPECT_NE(listing.find(name), std::string::npos) << name;
  // Seed 7 and size 5000 repeat the "0/Song" line of DataSet and must change with it.
  std::vector<uint8_t> song = Pattern(7, 5000);
  EXPECT_EQ(Capture("gsf cat " + file + " 0/Song"), std::string(song.begin(), song.end()));
}

// libgsf writes the file (with 512- or 4096-byte sectors); it reads here, takes edits here, and
// the edited file reads the same in both peers.
void ReadAndEditForeignFile(const TempFolder& t, const std::string& sector, std::vector<Spec> specs) {
  {
    // The lines read "D 0" for a storage and "S small", a tab, "100 2" for a stream. The block
    // closes the file before the helper reads it.
    std::ofstream m(t.File("manifest"));
    for (const Spec& s : specs)
      m << (s.dir ? "D " : "S ") << s.path << (s.dir ? "" : "\t" + std::to_string(s.size) + " " + std::to_string(s.seed)) << "\n";
  }
  ASSERT_FALSE(Helper().empty());
  ASSERT_EQ(Shell(Helper() + " write " + t.File("gsf.stg") + " " + t.File("manifest") + " " + sector), 0);

  std::u16string path = t.Path("gsf.stg");
  {
    // The reading storage is released at the end of this block, before the file is opened again
    // for editing.
    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenR, nullptr, 0, &root), S_OK);
    std::map<std::string, Node> got;
    ASSERT_EQ(Walk(root, &got), S_OK);
    ExpectSame(got, specs);
  }
  // A stream grows across the cut-off, one goes, one is added in a sub-storage.
  {
    Ref<IStorage> root, zero;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRW, nullptr, 0, &root), S_OK);
    ASSERT_EQ(root->DestroyElement(u"big"), S_OK);
    // PutStream passes STGM_CREATE, so the existing "small" is replaced, going from 100 to 9000
    // bytes.
    ASSERT_EQ(PutStream(root, u"small", Pattern(50, 9000)), S_OK);
    ASSERT_EQ(root->OpenStorage(u"0", nullptr, kOpenRW, nullptr, 0, &zero), S_OK);
    ASSERT_EQ(PutStream(zero, u"Added", Pattern(51, 10)), S_OK);
  }
  // The expected list now gets the same three edits. It was passed by value, so the caller's list
  // stays as it was.
  specs.erase(std::remove_if(specs.begin(), specs.end(), [](const Spec& s) { return s.path == "big"; }), specs.end());
  for (Spec& s : specs)
    if (s.path == "small") s = {"small", false, 9000, 50};
  specs.push_back({"0/Added", false, 10, 51});
  ASSERT_EQ(Shell(std::string(kPython) + " " + OleDump() + " " + t.File("gsf.stg") + " " + t.File("ole.list") + " " + t.File("ole.data")), 0);
  ExpectSame(ReadDump(t.File("ole.list"), t.File("ole.data")), specs);
  ASSERT_EQ(Shell(Helper() + " dump " + t.File("gsf.stg") + " " + t.File("gsf.list") + " " + t.File("gsf.data")), 0);
  ExpectSame(ReadDump(t.File("gsf.list"), t.File("gsf.data")), specs);
}

TEST_F(Interchange, LibgsfFilesReadAndEditHere) { ReadAndEditForeignFile(*this, "512", DataSet()); }

// Runs the same steps on 4096-byte sectors, without the 20 MB stream. Here "edge4096" fills
// exactly one sector.
TEST_F(Interchange, LibgsfFilesWithLargeSectorsReadAndEditHere) {
  std::vector<Spec> specs = DataSet();
  specs.erase(std::remove_if(specs.begin(), specs.end(), [](const Spec& s) { return s.path == "huge"; }), specs.end());
  ReadAndEditForeignFile(*this, "4096", specs);
}

}  // namespace
