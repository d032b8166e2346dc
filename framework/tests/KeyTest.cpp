// The shortcut-key table: commands from strings and menus, default keys, the accelerator table,
// key texts and the "Accel" sub-storage of the settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/ui/KeyAssign.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Menu.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"
#include "testing/ToolCheck.h"

namespace {

CWinApp theApp("ZepFrameworkKeyTest");

// These numbers must agree with the menu, accelerator and string resources linked into the test.
// The ids from 200 on cover the odd strings: one without a group, one without a name, one whose
// group differs in case, and an id with no string.
constexpr UINT IDR_EDITOR = 10000, IDR_KEYS = 10004, ID_CUT = 100, ID_COPY = 101, ID_VELOCITY = 102,
               ID_QUANTIZE = 103, ID_PAGE_UP = 104, ID_ZOOM = 105, ID_NO_GROUP = 200, ID_NO_NAME = 201,
               ID_GROUPED = 202, ID_NO_STRING = 203;

// One command flattened to plain values together with its group's name, so that a whole table can
// be compared with a literal list through the defaulted operator.
struct Seen {
  std::string group;
  WORD command;
  std::string name;
  BYTE flags;
  WORD key;
  bool operator==(const Seen&) const = default;
};
// gtest prints mismatches through this. The flags are cast to int because a BYTE would come out as
// a character.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << s.group << "/" << s.command << "/" << s.name << "/" << int(s.flags) << "/" << s.key;
}

// Walks groups and commands in stored order, so a comparison checks the order too. A group without
// commands leaves no trace here; where such groups matter the tests count the groups.
std::vector<Seen> Contents(const CKeyCommandGroupList& groups) {
  std::vector<Seen> out;
  for (POSITION p = groups.GetHeadPosition(); p;) {
    CKeyCommandGroup* g = groups.GetNext(p);
    for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i) {
      const CKeyCommand* c = g->m_commands.GetAt(i);
      out.push_back({std::string(g->m_name), c->command, std::string(c->name), c->flags, c->key});
    }
  }
  return out;
}

// Loaded menus belong to the caller.
struct MenuGuard {
  CMenu* menu;
  // Runs as well when a failed ASSERT leaves the test early. Each guard is declared after its menu
  // and so is destroyed first, while the pointer is still valid.
  ~MenuGuard() { menu->DestroyMenu(); }
};

TEST(KeyTable, CommandStringsFileCommandsUnderTheirGroups) {
  CKeyAssign keys;
  for (UINT id : {ID_CUT, ID_NO_GROUP, ID_NO_NAME, ID_GROUPED, ID_NO_STRING}) keys.AddCommand(id);
  // Groups stand in the order they were first needed. A string without a group goes to "Others",
  // one without a name is listed under its number, and an id without a string adds nothing, which
  // leaves four entries from five ids.
  EXPECT_EQ(Contents(keys.m_groups), (std::vector<Seen>{
                                         {"Edit", ID_CUT, "Cut", 0, 0},
                                         {"Others", ID_NO_GROUP, "Repeat ", 0, 0},
                                         {"View", ID_NO_NAME, "201", 0, 0},
                                         {"View", ID_GROUPED, "Zoom In", 0, 0},  // "view" found "View"
                                     }));
  // Added again, a command keeps its place and key and takes the string's name.
  CKeyCommand* cut = static_cast<CKeyCommandGroup*>(keys.m_groups.GetHead())->m_commands.GetAt(0);
  // Name and key are both altered by hand, so that adding the command again shows which of them is
  // overwritten.
  cut->name = "Old";
  cut->key = 'X';
  keys.AddCommand(ID_CUT);
  EXPECT_EQ(cut->name, CString("Cut"));
  EXPECT_EQ(cut->key, 'X');
}

TEST(KeyTable, MenusBecomeGroupsWithNestedNames) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_EDITOR));
  MenuGuard guard{&menu};
  CKeyAssign keys;
  keys.AddMenuCommands(&menu);
  // Each top-level popup gives a group. Items of the nested "&Job" popup stay in the "&Edit" group
  // with the popup's name and a dash in front, and all names keep their mnemonic marks.
  EXPECT_EQ(Contents(keys.m_groups), (std::vector<Seen>{
                                         {"&Edit", ID_CUT, "Cu&t", 0, 0},
                                         {"&Edit", ID_COPY, "&Copy", 0, 0},
                                         {"&Edit", ID_VELOCITY, "&Job-&Velocity...", 0, 0},
                                         {"&Edit", ID_QUANTIZE, "&Job-&Quantize", 0, 0},
                                         {"&View", ID_PAGE_UP, "Page &Up", 0, 0},
                                         {"&View", ID_ZOOM, "&Zoom", 0, 0},
                                     }));
}

TEST(KeyTable, RebuildingKeepsKeysByNameAndDropsWhatLeftTheMenu) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_EDITOR));
  MenuGuard guard{&menu};
  CKeyAssign keys;
  keys.AddMenuCommands(&menu);
  // The keys are set before the menu changes; otherwise there would be nothing for the rebuild to
  // keep.
  keys.ApplyAcceleratorResource(IDR_KEYS);
  // The copy command leaves the menu, the cut command is renamed.
  CMenu* edit = menu.GetSubMenu(0);
  ASSERT_TRUE(edit->DeleteMenu(ID_COPY, MF_BYCOMMAND));
  // Cut keeps its id and its position and changes only its name. As commands are matched by name,
  // that is enough to lose Ctrl+X.
  ASSERT_TRUE(edit->ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_CUT, "Cut &Out"));
  keys.AddMenuCommands(&menu);
  const std::vector<Seen> seen = Contents(keys.m_groups);
  // Kept commands stay in their old order and new ones are appended, so the renamed cut command
  // moves behind Quantize although it is still first in the menu.
  const std::vector<Seen> want{
      {"&Edit", ID_VELOCITY, "&Job-&Velocity...", 0, 0},
      {"&Edit", ID_QUANTIZE, "&Job-&Quantize", FVIRTKEY | FSHIFT | FALT, 'Q'},
      {"&Edit", ID_CUT, "Cut &Out", 0, 0},  // a new command, without the old key
      {"&View", ID_PAGE_UP, "Page &Up", FVIRTKEY | KEYFLAG_EXTENDED, VK_PRIOR},
      {"&View", ID_ZOOM, "&Zoom", FVIRTKEY | FCONTROL, VK_DIVIDE},
  };
  EXPECT_EQ(seen, want);
}

TEST(KeyTable, DefaultKeysBuildTheAcceleratorTableAndKeyTexts) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_EDITOR));
  MenuGuard guard{&menu};
  CKeyAssign keys;
  keys.AddMenuCommands(&menu);
  EXPECT_FALSE(keys.BuildAcceleratorTable());  // no keys yet: no table
  EXPECT_EQ(keys.m_hAccel, nullptr);
  // Sets the keys and also builds the table: m_hAccel is filled without a further call to
  // BuildAcceleratorTable.
  keys.ApplyAcceleratorResource(IDR_KEYS);
  ASSERT_NE(keys.m_hAccel, nullptr);
  // Larger than the four entries expected, so that a surplus entry would show in the count.
  ACCEL entries[8];
  const int n = CopyAcceleratorTable(keys.m_hAccel, entries, 8);
  ASSERT_EQ(n, 4);
  // KEYFLAG_EXTENDED is kept in the commands only. Page Up carries it there, and it has to be
  // masked out before the entry reaches the system's table.
  for (int i = 0; i < n; ++i) EXPECT_EQ(entries[i].fVirt & KEYFLAG_EXTENDED, 0) << i;
  const struct {
    UINT command;
    const char* text;
  } rows[] = {{ID_CUT, "Ctrl+X"},
              {ID_PAGE_UP, "Page Up"},
              {ID_ZOOM, "Ctrl+Num /"},
              {ID_QUANTIZE, "Shift+Alt+Q"},
              {ID_COPY, ""},
              {9999, ""}};
  // A command without a key and an id that no group holds give the same empty text, so a caller
  // cannot tell them apart by it.
  for (const auto& r : rows) EXPECT_STREQ(keys.GetKeyText(r.command), r.text) << r.command;
  // A list that is not the table's own gets the keys but builds nothing.
  CKeyAssign other;
  CKeyCommandGroupList working;
  other.AddMenuCommands(&menu, &working);
  other.ApplyAcceleratorResource(IDR_KEYS, &working);
  EXPECT_EQ(other.m_hAccel, nullptr);
  // The first entry is the cut command, and its key is 'X'. The keys thus went to the working list
  // while the object's own table stayed unbuilt.
  EXPECT_EQ(Contents(working)[0].key, 'X');
}

TEST(KeyTable, OnlyKeyMessagesOfAKeyInTheTableAreAssigned) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_EDITOR));
  MenuGuard guard{&menu};
  CKeyAssign keys;
  keys.AddMenuCommands(&menu);
  // Page Up is the key to ask with, since it is assigned without a modifier and needs no key held
  // down.
  MSG pageUp{nullptr, WM_KEYDOWN, VK_PRIOR, 0};
  EXPECT_FALSE(keys.IsKeyAssigned(&pageUp)) << "no table yet";
  keys.ApplyAcceleratorResource(IDR_KEYS);
  ASSERT_NE(keys.m_hAccel, nullptr);
  // No modifier is held here: Page Up has no modifier, Ctrl+X and Shift+Alt+Q need theirs.
  const struct {
    UINT message;
    WPARAM key;
    bool assigned;
  } rows[] = {{WM_KEYDOWN, VK_PRIOR, true},   {WM_SYSKEYDOWN, VK_PRIOR, true}, {WM_KEYUP, VK_PRIOR, true},
              {WM_KEYDOWN, 'X', false},        {WM_KEYDOWN, 'Q', false},        {WM_KEYDOWN, VK_NEXT, false},
              {WM_LBUTTONDOWN, VK_PRIOR, false}, {0x0109, VK_PRIOR, false}};
  // Five rows send Page Up in different messages, so there only the message decides; the other
  // three are key-down messages in which only the key differs. Key releases count as well as
  // presses.
  for (const auto& r : rows) {
    MSG msg{nullptr, r.message, r.key, 0};
    EXPECT_EQ(keys.IsKeyAssigned(&msg), r.assigned ? TRUE : FALSE) << std::hex << r.message << " " << r.key;
  }
  // A null message is answered with FALSE and is not an error.
  EXPECT_FALSE(keys.IsKeyAssigned(nullptr));
}

TEST(KeyTexts, ModifiersThenTheKeysName) {
  const struct {
    BYTE flags;
    WORD key;
    const char* text;
  } rows[] = {
      {FCONTROL, VK_DIVIDE, "Ctrl+Num /"},
      {FVIRTKEY, VK_CAPITAL, "Caps Lock"},
      {FCONTROL | FSHIFT | FALT, 'A', "Ctrl+Shift+Alt+A"},
      {FVIRTKEY | KEYFLAG_EXTENDED, VK_DELETE, "Delete"},
      {FVIRTKEY, VK_DECIMAL, "Num Del"},  // the keypad's key, not the extended one
      {FVIRTKEY | KEYFLAG_EXTENDED, VK_HOME, "Home"},
      {FVIRTKEY, VK_NUMPAD0 + 7, "Num 7"},
      {FVIRTKEY, VK_F12, "F12"},
      {FALT, VK_OEM_COMMA, "Alt+,"},
  };
  for (const auto& r : rows) {
    // The text starts non-empty to show that the key's name is appended and the existing contents
    // stay. Modifiers come out as Ctrl, Shift, Alt, and rows without FVIRTKEY are named like the
    // others.
    CString text("x ");
    AppendAccelKeyText(r.flags | (static_cast<DWORD>(r.key) << 16), text);
    EXPECT_STREQ(text, (std::string("x ") + r.text).c_str());
  }
  for (UINT vk = 0; vk < 256; ++vk) {
    // Codes 33 to 40 are Page Up, Page Down, End, Home and the arrows; 45, 46 and 144 are Insert,
    // Delete and Num Lock. VK_DIVIDE (111) and VK_RETURN (13) are outside the set.
    const bool want = (vk >= 33 && vk <= 40) || vk == 45 || vk == 46 || vk == 144;
    EXPECT_EQ(IsExtendedVirtualKey(vk) != 0, want) << vk;
  }
}

TEST(KeyTable, TheFirstGroupHoldingACommandAnswersItsKey) {
  CKeyAssign keys;
  auto* a = new CKeyCommandGroup("A");
  a->m_commands.Add(new CKeyCommand(FVIRTKEY | ('B' << 16), 7, "first"));
  auto* b = new CKeyCommandGroup("B");
  b->m_commands.Add(new CKeyCommand(FVIRTKEY | FCONTROL | ('C' << 16), 7, "second"));
  keys.m_groups.AddTail(a);
  keys.m_groups.AddTail(b);
  // Both groups hold command 7, with B and with Ctrl+C. The search follows the list order and
  // stops at the first holder.
  EXPECT_STREQ(keys.GetKeyText(7), "B");
  // Both keys enter the table.
  ASSERT_TRUE(keys.BuildAcceleratorTable());
  // With a null buffer CopyAcceleratorTable copies nothing and returns the number of entries.
  EXPECT_EQ(CopyAcceleratorTable(keys.m_hAccel, nullptr, 0), 2);
  // Copies are deep; SetGroups takes the list's groups over.
  CKeyCommandGroupList copy;
  keys.CopyGroupsTo(&copy);
  ASSERT_EQ(copy.GetCount(), 2);
  EXPECT_NE(copy.GetHead(), a);
  // Changing the copy must leave the original alone; the next check still reads "B" from the
  // table.
  static_cast<CKeyCommandGroup*>(copy.GetHead())->m_commands.GetAt(0)->key = 0;
  EXPECT_STREQ(keys.GetKeyText(7), "B");
  // The groups move instead of being copied, which empties the list. From here on a and b are no
  // longer the table's groups and must not be used.
  EXPECT_TRUE(keys.SetGroups(&copy));
  EXPECT_TRUE(copy.IsEmpty());
  // The first holder now has key 0 and answers with an empty text. The search does not go on to
  // the second group, although its command 7 still has Ctrl+C.
  EXPECT_STREQ(keys.GetKeyText(7), "");
}

// A key given by command id goes to the first command holding the id, in a given list or the
// table's own; an id nobody holds changes nothing.
TEST(KeyTable, ACommandKeyGoesToTheFirstHolderOfTheId) {
  CKeyAssign keys;
  auto* a = new CKeyCommandGroup("A");
  a->m_commands.Add(new CKeyCommand(0, 6, "other"));
  a->m_commands.Add(new CKeyCommand(0, 7, "first"));
  auto* b = new CKeyCommandGroup("B");
  b->m_commands.Add(new CKeyCommand(0, 7, "second"));
  keys.m_groups.AddTail(a);
  keys.m_groups.AddTail(b);
  // Only a carrier for flags and key. Its id 0 and its empty name are not taken over: the holder
  // keeps its own, as the comparison shows.
  const CKeyCommand shiftTwo(FVIRTKEY | FNOINVERT | FSHIFT | ('2' << 16), 0, "");
  EXPECT_TRUE(keys.SetCommandKey(7, shiftTwo));
  EXPECT_FALSE(keys.SetCommandKey(9, shiftTwo));
  EXPECT_EQ(Contents(keys.m_groups), (std::vector<Seen>{{"A", 6, "other", 0, 0},
                                                        {"A", 7, "first", FVIRTKEY | FNOINVERT | FSHIFT, '2'},
                                                        {"B", 7, "second", 0, 0}}));
  CKeyCommandGroupList list;
  auto* c = new CKeyCommandGroup("C");
  c->m_commands.Add(new CKeyCommand(0, 9, "listed"));
  list.AddTail(c);
  // The table has no command 9, and the same call without a list failed above. Success here means
  // that a given list is searched in place of the table.
  EXPECT_TRUE(keys.SetCommandKey(9, shiftTwo, &list));
  EXPECT_EQ(Contents(list), (std::vector<Seen>{{"C", 9, "listed", FVIRTKEY | FNOINVERT | FSHIFT, '2'}}));
}

// ---------------------------------------------------------------- the settings file

std::string TempPath(const char* tag) {
  // The process id keeps parallel runs apart, the tag keeps the tests of one run apart.
  return "/tmp/zep-keys-" + std::to_string(getpid()) + "-" + tag + ".stg";
}

// Makes a new compound file with an "Accel" sub-storage. The caller releases the sub-storage first
// and the root after it. EXPECT is used because ASSERT cannot return from a function that has a
// result.
IStorage* CreateAccelFile(const std::string& path, IStorage** root) {
  const std::u16string wide = zep::Utf8ToUtf16(path);
  EXPECT_EQ(StgCreateDocfile(wide.c_str(), 0x1012, 0, root), S_OK);
  IStorage* accel = nullptr;
  EXPECT_EQ((*root)->CreateStorage(u"Accel", 0x1012, 0, 0, &accel), S_OK);
  return accel;
}

// Returns null when either the file or its "Accel" part cannot be opened; accel starts as null so
// that the second failure shows too. In that second case the root is open all the same.
IStorage* OpenAccelFile(const std::string& path, IStorage** root) {
  const std::u16string wide = zep::Utf8ToUtf16(path);
  if (FAILED(StgOpenStorage(wide.c_str(), nullptr, 0x12, nullptr, 0, root))) return nullptr;
  IStorage* accel = nullptr;
  (*root)->OpenStorage(u"Accel", nullptr, 0x12, nullptr, 0, &accel);
  return accel;
}

// Collects what the command prints. A command that cannot be started gives an empty string, and
// its exit status is not looked at.
std::string CommandOutput(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(AccelStorage, GroupsRoundTripAsOneStreamEach) {
  const std::string path = TempPath("round");
  {
    CKeyAssign keys;
    auto* edit = new CKeyCommandGroup("Edit");
    edit->m_commands.Add(new CKeyCommand(FVIRTKEY | FCONTROL | ('X' << 16), 100, "Cut"));
    edit->m_commands.Add(new CKeyCommand(0, 101, "Copy"));
    keys.m_groups.AddTail(edit);
    // The length of 300 does not fit in one byte, which forces the longer form of the length
    // prefix checked further down.
    auto* view = new CKeyCommandGroup(CString('v', 300));  // a name past the one-byte length
    view->m_commands.Add(new CKeyCommand(FVIRTKEY | KEYFLAG_EXTENDED | (VK_PRIOR << 16), 104, "Page Up"));
    keys.m_groups.AddTail(view);
    IStorage* root = nullptr;
    IStorage* accel = CreateAccelFile(path, &root);
    ASSERT_TRUE(keys.SaveToStorage(accel));
    // Everything is released before the file is opened again, and the saving table dies with this
    // block, so what is loaded below can come only from the file.
    accel->Release();
    root->Release();
  }
  IStorage* root = nullptr;
  IStorage* accel = OpenAccelFile(path, &root);
  ASSERT_NE(accel, nullptr);
  CKeyAssign back;
  ASSERT_TRUE(back.LoadFromStorage(accel));
  accel->Release();
  root->Release();
  EXPECT_EQ(Contents(back.m_groups), (std::vector<Seen>{
                                         {"Edit", 100, "Cut", FVIRTKEY | FCONTROL, 'X'},
                                         {"Edit", 101, "Copy", 0, 0},
                                         {std::string(300, 'v'), 104, "Page Up", FVIRTKEY | KEYFLAG_EXTENDED, VK_PRIOR},
                                     }));

  // The streams as another reader of compound files sees them, byte for byte.
  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  // The script prints one line per stream, its path followed by the contents in hex, and the
  // comparison below depends on that form.
  const std::string listed = CommandOutput(
      "/usr/bin/python3 -c \"import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\n"
      "for e in o.listdir():\n  print('/'.join(e), o.openstream(e).read().hex())\" " + path);
  // Removed only after the script has read it.
  unlink(path.c_str());
  std::string wantView = "ff2c01";  // 0xFF, then the length 300 in 16 bits
  for (int i = 0; i < 300; ++i) wantView += "76";
  // The number of commands, in 32 bits with the low byte first.
  wantView += "01000000";
  // A stream holds the group's name, the count and then the commands. Each command is a flag byte,
  // a 16-bit key, a 16-bit id and a name with its length in front. 09 is FVIRTKEY plus FCONTROL,
  // 5800 is 'X' and 6400 is id 100. In the second stream 41 adds KEYFLAG_EXTENDED, so the mark is
  // kept in the file.
  EXPECT_EQ(listed,
            "Accel/0 "
            "0445646974"      // "Edit"
            "02000000"        // two commands
            "09" "5800" "6400" "03437574"  // Ctrl+X, 100, "Cut"
            "00" "0000" "6500" "04436f7079\n"  // no key, 101, "Copy"
            "Accel/1 " +
                wantView + "41" "2100" "6800" "0750616765205570\n");
}

TEST(AccelStorage, ADamagedOrMissingStreamKeepsTheGroupsBeforeIt) {
  const std::string path = TempPath("damaged");
  IStorage* root = nullptr;
  IStorage* accel = CreateAccelFile(path, &root);
  // Written twice in this test, as stream 0 and later as stream 2, so that each load has an intact
  // group at a known place.
  CKeyCommandGroup good("Good");
  good.m_commands.Add(new CKeyCommand(0, 1, "one"));
  ASSERT_TRUE(good.SaveToStorage(accel, 0));
  // Stream "1": a count of commands that the stream does not hold.
  IStream* s = nullptr;
  ASSERT_EQ(accel->CreateStream(u"1", 0x1012, 0, 0, &s), S_OK);
  const BYTE cut[] = {3, 'B', 'a', 'd', 5, 0, 0, 0, 0, 'A', 0, 9};
  ULONG put = 0;
  s->Write(cut, sizeof cut, &put);
  s->Release();
  CKeyAssign keys;
  EXPECT_FALSE(keys.LoadFromStorage(accel));
  // The load reports failure but leaves the first group in the table, and nothing of the damaged
  // group is added. A caller that needs all or nothing has to check the result.
  EXPECT_EQ(Contents(keys.m_groups), (std::vector<Seen>{{"Good", 1, "one", 0, 0}}));

  // Streams "0" and "2" with "1" missing: the load stops at the gap.
  accel->DestroyElement(u"1");
  // Stream 2 is intact, so only the gap can keep it from loading. The end of the streams alone is
  // no failure: the round trip above loads streams 0 and 1 and succeeds.
  ASSERT_TRUE(good.SaveToStorage(accel, 2));
  CKeyAssign gap;
  EXPECT_FALSE(gap.LoadFromStorage(accel));
  EXPECT_EQ(gap.m_groups.GetCount(), 1);

  // An empty sub-storage loads nothing.
  IStorage* empty = nullptr;
  ASSERT_EQ(root->CreateStorage(u"Empty", 0x1012, 0, 0, &empty), S_OK);
  CKeyAssign none;
  // Finding no group counts as a failure, the same answer as for a null storage.
  EXPECT_FALSE(none.LoadFromStorage(empty));
  EXPECT_FALSE(none.LoadFromStorage(nullptr));
  empty->Release();
  accel->Release();
  root->Release();
  unlink(path.c_str());
}

TEST(AccelStorage, AGroupThatCannotBeWrittenEndsTheSave) {
  const std::string path = TempPath("refused");
  IStorage* root = nullptr;
  IStorage* accel = CreateAccelFile(path, &root);
  CKeyAssign keys;
  // The groups have no commands, and still each needs a stream of its own.
  keys.m_groups.AddTail(new CKeyCommandGroup("A"));
  keys.m_groups.AddTail(new CKeyCommandGroup("B"));
  // Stream "1" is held open exclusively, so the second group cannot be made.
  IStream* held = nullptr;
  ASSERT_EQ(accel->CreateStream(u"1", 0x1012, 0, 0, &held), S_OK);
  EXPECT_FALSE(keys.SaveToStorage(accel));
  held->Release();
  IStream* first = nullptr;
  // The stream of the first group stays behind after the failed save, so a failure can leave a
  // partly written storage.
  EXPECT_EQ(accel->OpenStream(u"0", nullptr, 0x10, 0, &first), S_OK);
  // The EXPECT above does not leave the test, so the pointer may still be null here.
  if (first) first->Release();
  accel->Release();
  root->Release();
  unlink(path.c_str());
}

}  // namespace
