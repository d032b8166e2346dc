// The list's port map and tone map without a song: the keys ports get, what an entry gives the
// ports it names, and an entry's stored form with long names and damaged counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/list/ToneMap.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"

namespace {

using list::CListPort;
using list::CMidiPortMap;
using list::CToneMap;
using list::CToneMapEntry;

CListPort* Port(const char* name, DWORD id) {
  auto* p = new CListPort;
  p->m_name = name;
  p->m_id = id;
  return p;
}

TEST(ListPortMap, KeysAreTheFirstFreeOnesAndANameTakesItsPortsKey) {
  CMidiPortMap map;
  EXPECT_EQ(map.Add(Port("A", 10)), 1);
  EXPECT_EQ(map.Add(Port("B", 20)), 2);
  EXPECT_EQ(map.Add(Port("C", 30)), 3);
  map.RemoveAll();
  EXPECT_EQ(map.Add(Port("A", 10)), 1);
  EXPECT_EQ(map.Add(Port("B", 20)), 2);
  // A port named like one in the map replaces it under its key; the name is compared exactly.
  EXPECT_EQ(map.Add(Port("A", 99)), 1);
  EXPECT_EQ(map.Lookup(1)->m_id, 99u);
  EXPECT_EQ(map.Add(Port("a", 11)), 3);
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_EQ(map.FindById(20), map.Lookup(2));
  EXPECT_EQ(map.FindById(10), nullptr);
  EXPECT_EQ(map.Add(nullptr), 0);

  CListPort port;
  list::ToneId id{};
  EXPECT_TRUE(port.SetChannelInfo(15, 1, 2, 3, 4));
  EXPECT_FALSE(port.SetChannelInfo(16, 1, 2, 3, 4));
  EXPECT_TRUE(port.GetChannelInfo(15, &id));
  EXPECT_EQ(id, (list::ToneId{1, 2, 3, 4}));
  EXPECT_FALSE(port.GetChannelInfo(16, &id));
}

TEST(ListToneMap, EntriesGiveTheirRecordsToThePortsTheyName) {
  CMidiPortMap ports;
  ports.Add(Port("Synth", 1));
  ports.Add(Port("Other", 2));
  ports.Lookup(1)->m_channels[3] = {7, 7, 7, 7};
  CToneMap map;
  map.BuildFromPorts(ports);
  ASSERT_EQ(map.m_entries.size(), 2u);
  EXPECT_EQ(std::string(map.m_entries[0]->m_port), "Synth");
  EXPECT_TRUE(map.m_entries[0]->m_records.empty());
  // An entry without records changes no channel.
  map.ApplyToPorts(ports);
  EXPECT_EQ(ports.Lookup(1)->m_channels[3], (list::ToneId{7, 7, 7, 7}));
  // Names match ignoring case; the later entry wins; channels beyond an entry's records stay.
  map.m_entries[0]->m_port = "SYNTH";
  map.m_entries[0]->m_records = {{1, 0, 0, 0}, {1, 0, 0, 0}};
  map.m_entries[1]->m_port = "synth";
  map.m_entries[1]->m_records = {{2, 0, 0, 0}};
  map.ApplyToPorts(ports);
  const CListPort& synth = *ports.Lookup(1);
  EXPECT_EQ(synth.m_channels[0][0], 2u);
  EXPECT_EQ(synth.m_channels[1][0], 1u);
  EXPECT_EQ(synth.m_channels[3][0], 7u);
  EXPECT_EQ(ports.Lookup(2)->m_channels[0][0], 0u);
  EXPECT_FALSE(map.m_entries[0]->IsPort("SYNTH2"));

  // OK's update: the first entry naming the port takes its 16 channels; a new port appends one.
  map.TakePort(synth);
  EXPECT_EQ(map.m_entries[0]->m_records.size(), 16u);
  EXPECT_EQ(map.m_entries[1]->m_records.size(), 1u);
  map.TakePort(*ports.Lookup(2));
  ASSERT_EQ(map.m_entries.size(), 3u);
  EXPECT_EQ(std::string(map.m_entries[2]->m_port), "Other");
}

std::vector<BYTE> Stored(CToneMapEntry& entry) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    entry.Serialize(ar);
    ar.Close();
  }
  const auto size = static_cast<size_t>(file.GetLength());
  BYTE* bytes = file.Detach();
  std::vector<BYTE> out(bytes, bytes + size);
  free(bytes);
  return out;
}

// Loads the bytes into a fresh entry; false when the archive threw.
bool Loaded(std::vector<BYTE> bytes, CToneMapEntry* entry) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    entry->Serialize(ar);
    ar.Close();
    return true;
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    return false;
  }
}

TEST(ListToneMap, AnEntrysStoredFormKeepsLongNamesAndRefusesShortData) {
  struct Case {
    size_t nameLength;
    size_t records;
    std::vector<BYTE> head;  // the first bytes: name length form, then the count
  };
  const Case cases[] = {
      {3, 2, {3, 'P', 'o', 'r'}},
      {300, 16, {0xFF, 0x2C, 0x01, 'P', 'o', 'r', 't'}},
      {0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameLength);
    CToneMapEntry entry;
    entry.m_port = std::string("Por").substr(0, c.nameLength).append(c.nameLength > 3 ? c.nameLength - 3 : 0, 't').c_str();
    for (size_t i = 0; i < c.records; ++i) entry.m_records.push_back({static_cast<DWORD>(i), 0xAABBCCDD, 0, 1});
    const std::vector<BYTE> bytes = Stored(entry);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(c.head.size())), c.head);
    EXPECT_EQ(bytes.size(), (c.nameLength < 255 ? 1 : 3) + c.nameLength + 2 + 16 * c.records);
    CToneMapEntry back;
    ASSERT_TRUE(Loaded(bytes, &back));
    EXPECT_EQ(back.m_port, entry.m_port);
    EXPECT_EQ(back.m_records, entry.m_records);
    // Cut short in the records: the archive throws, whatever the count says.
    if (c.records) {
      EXPECT_FALSE(Loaded(std::vector<BYTE>(bytes.begin(), bytes.end() - 5), &back));
    }
  }
  // A count far beyond the data ends with the data.
  CToneMapEntry huge;
  EXPECT_FALSE(Loaded({1, 'X', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
                      &huge));
}

}  // namespace
