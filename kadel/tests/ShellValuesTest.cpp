/*
 * Checks the shell's small value holders: port and channel pairs with their voices, the cache of
 * loaded files, plain data values and the preferences. The cache and the library path are reached
 * through static functions and outlive a single test, so the tests that use them clear, detach or
 * reset them. The pair and port tests build up one object step by step, and later expectations
 * depend on the earlier calls.
 */
#include <gtest/gtest.h>

#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/shell/KadelUtil.h"

namespace {

// ---- port and channel pairs ----

TEST(KadelArrayCh, PairsAndVoices) {
  CKadelArrayCh pairs;
  EXPECT_EQ(pairs.GetOrigiChNum(), 0);
  EXPECT_EQ(pairs.UpdateProNo(0x0103, 5), 1);  // new: the new count
  EXPECT_EQ(pairs.UpdateBSelMsb(0x0103, 7), 0);  // existing: its index
  // Unlike the voice updates, this one returns the index for a new pair as well: the second pair
  // gives 1, not the count 2.
  EXPECT_EQ(pairs.UpdateOrigiCh(0x0001), 1);
  EXPECT_EQ(pairs.UpdateOrigiCh(0x0001), 1);
  // A third pair, new through a voice update, so the count 3 comes back.
  EXPECT_EQ(pairs.UpdateBSelLsb(0x0100, 2), 3);
  pairs.SortOrigiCh();
  EXPECT_EQ(pairs.GetOrigiCh(0), 0x0001);
  EXPECT_EQ(pairs.GetOrigiCh(1), 0x0100);
  EXPECT_EQ(pairs.GetOrigiCh(2), 0x0103);
  EXPECT_EQ(pairs.GetOrigiCh(-1), -1);
  EXPECT_EQ(pairs.GetOrigiCh(3), -1);
  // Sorting moves the voice along with its pair: 0x0103 went from index 0 to 2 and still has
  // program 5 and MSB 7. The LSB 2 was given to 0x0100, so here it is 0.
  const CKadelChInfo* info = pairs.GetInfo(2);
  EXPECT_EQ(info->m_proNo, 5);
  EXPECT_EQ(info->m_bselMsb, 7);
  EXPECT_EQ(info->m_bselLsb, 0);
  pairs.ClearOrigiCh();
  EXPECT_EQ(pairs.SearchOrigiCh(0x0001), -1);
  EXPECT_EQ(pairs.UpdateOrigiCh(9), 0);  // an array is made again on demand
}

// ---- library cache ----

TEST(KadelCash, LookupByExactPath) {
  // The cache is static, so entries left by an earlier test could otherwise be found here.
  CKadelCash::Clear();
  CKadelSmfBufList* list = nullptr;
  ASSERT_EQ(CKadelCash::GetSmfBufList(&list), 1);
  ASSERT_NE(list, nullptr);
  auto* buf = new CKadelSmfBuf;
  buf->SetFullPath("C:\\lib\\Trill.mid");
  CKadelEvntList events;
  CKadelWrkEvnt note;
  note.SetStatus(0x90);
  events.AddTail(&note);
  // The note lives on the stack and the event list holds its address; the buffer has to make its
  // own copy, which the comparison of addresses below confirms.
  buf->CopyEvntList(&events);
  list->AddTail(buf);
  CKadelSmfBuf* found = reinterpret_cast<CKadelSmfBuf*>(1);
  struct Case {
    const char* path;
    bool hit;
  } cases[] = {{"C:\\lib\\Trill.mid", true}, {"C:\\lib\\trill.mid", false}, {"", false}};
  for (const auto& c : cases) {
    // The return value tells that the lookup could be made, not that it hit: a miss also returns 1
    // and sets the pointer to null or another non-matching value. 0 is for a null out pointer.
    EXPECT_EQ(CKadelCash::IsSmfBuf(c.path, &found), 1);
    EXPECT_EQ(found == buf, c.hit) << c.path;
  }
  EXPECT_EQ(CKadelCash::IsSmfBuf("x", nullptr), 0);
  CKadelEvntList* copy = nullptr;
  buf->GetEvntList(&copy);
  ASSERT_EQ(copy->GetCount(), 1);
  EXPECT_NE(copy->GetHead(), &note);
  CKadelCash::Delete();
  EXPECT_EQ(CKadelCash::IsSmfBuf("C:\\lib\\Trill.mid", &found), 1);
  EXPECT_EQ(found, nullptr);
}

TEST(KadelCash, LastFacadeDeletesTheCache) {
  CKadelCash::Attach();
  CKadelCash::Attach();
  CKadelSmfBufList* list = nullptr;
  CKadelCash::GetSmfBufList(&list);
  ASSERT_NE(list, nullptr);
  // Two Attach calls need two Detach calls: the list survives the first and is gone after the
  // second.
  CKadelCash::Detach();
  CKadelCash::GetSmfBufList(&list);
  EXPECT_NE(list, nullptr);
  CKadelCash::Detach();
  CKadelCash::GetSmfBufList(&list);
  EXPECT_EQ(list, nullptr);
}

TEST(KadelData, Values) {
  EXPECT_EQ(CKadelData(5).GetIntData(), 5);
  EXPECT_EQ(CKadelData(5).GetDoubleData(), 0.0);
  EXPECT_EQ(CKadelData(2.5).GetDoubleData(), 2.5);
  CKadelData d;
  d.SetIntData(-3);
  EXPECT_EQ(d.GetIntData(), -3);
}

// ---- preferences ----

TEST(KadelPref, FreshSetAndOpenStrings) {
  CKadelPref pref;
  EXPECT_EQ(pref.GetSetting()->GetVelo(), 10);
  EXPECT_EQ(pref.GetSetting()->GetDefBlkName(), "Stringhand");
  // MIDI keys of standard tuning, from E4 (64) on string 0 down to E2 (40) on string 5.
  const BYTE standard[6] = {64, 59, 55, 50, 45, 40};
  for (int s = 0; s < 6; ++s) EXPECT_EQ(pref.GetFngr()->GetKey(s), standard[s]);
  pref.GetFngr()->InitOpenKey(0);
  EXPECT_EQ(pref.GetFngr()->GetKey(0), 57);
  EXPECT_EQ(pref.GetFngr()->GetKey(4), 45);
  EXPECT_EQ(pref.GetFngr()->GetKey(5), 40);
  // 9 selects no tuning: string 0 keeps the 57 of the call before and does not return to 64.
  pref.GetFngr()->InitOpenKey(9);
  EXPECT_EQ(pref.GetFngr()->GetKey(0), 57);
  CKadelPref* owner = nullptr;
  EXPECT_EQ(pref.GetSep()->GetPref(&owner), 1);
  EXPECT_EQ(owner, &pref);
  pref.GetSetting()->SetLibPath("C:\\kadel\\Lib\\");
  EXPECT_EQ(CKadelUtil::GetLibPath(), "C:\\kadel\\Lib\\");
  // The path set through the preferences is shared with CKadelUtil, so it is reset for the tests
  // that follow.
  CKadelUtil::SetLibPath(nullptr);
}

TEST(KadelPrefSep, DevicesAddressesAndIds) {
  CKadelPrefSep sep;
  CStringList names;
  for (const char* n : {"VELTRA QRT 2", "VELTRA QRT 1", "Synth A", "Synth B"}) names.AddTail(CString(n));
  sep.SetPortList(&names);
  const DWORD ids[3] = {11, 12, 13};
  sep.SetPortIDArray(ids, 3);
  sep.UpdatePortInfo();
  struct Want {
    DWORD id;
    int device, address;
  } want[] = {{11, 0, 1}, {12, 0, 0}, {13, 1, 0}, {0, 1, 1}};
  int i = 0;
  for (POSITION p = sep.GetPortInfoList()->GetHeadPosition(); p; ++i) {
    const CKadelPrefSepPort* port = sep.GetPortInfoList()->GetNext(p);
    EXPECT_EQ(port->m_portId, want[i].id) << i;
    EXPECT_EQ(port->m_device, want[i].device) << i;
    EXPECT_EQ(port->m_address, want[i].address) << i;
  }
  EXPECT_EQ(i, 4);
  // The argument type picks the overload: a DWORD is a port id and gives its place in the list, a
  // BYTE is a string and gives that string's port. The casts must stay.
  EXPECT_EQ(sep.GetPort(DWORD{13}), 2u);
  sep.SetPortID(1, 12);
  EXPECT_EQ(sep.GetPort(BYTE{1}), 1u);
  sep.SetPortID(1, 99);  // not a port: unchanged
  EXPECT_EQ(sep.GetPort(BYTE{1}), 1u);
  EXPECT_EQ(sep.GetPortID(1), 12u);
  sep.SetCh(1, 4);
  EXPECT_EQ(sep.UsedPortCh2(12, 4), 0);  // no strings in use
  sep.SetGen(2);
  // String 1 has id 12 and channel 4, and counts as used once two strings are in use.
  EXPECT_EQ(sep.UsedPortCh2(12, 4), 1);
  EXPECT_EQ(sep.UsedPortCh1(1, 5), 0);
}

}  // namespace
