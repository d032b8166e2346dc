// The resource script reader, the module registry and the lookups by language.
//
// Script form (UTF-8 text; commas are optional separators, "//" starts a comment):
//   #define NAME value                 names usable wherever a number is
//   LANGUAGE 1041                      the set the following blocks belong to (default 1033)
//   STRINGTABLE BEGIN id "text" ... END
//   MENU id BEGIN POPUP "text" BEGIN MENUITEM "text", id [GRAYED|CHECKED|...] MENUITEM SEPARATOR END END
//   ACCELERATORS id BEGIN "N", cmd, VIRTKEY, CONTROL ... END   ("^N" is Ctrl+N as a character)
//   DIALOG id, x, y, cx, cy  STYLE expr  EXSTYLE expr  CAPTION "text"  FONT pt, "face"
//     BEGIN controls END                (CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]
//                                        and LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON,
//                                        GROUPBOX, CHECKBOX, AUTOCHECKBOX, AUTORADIOBUTTON,
//                                        RADIOBUTTON, EDITTEXT, COMBOBOX, LISTBOX, SCROLLBAR, ICON)
//   TOOLBAR id, width, height BEGIN BUTTON id  SEPARATOR ... END
//   BITMAP id "file"                   the file is embedded from beside the script
//   ICON id "file", CURSOR id "file"    icon and cursor files (.ico, .cur), embedded the same way
//   VERSION BEGIN "name" "value" ... END
// Numbers may be combined with '|' and NOT, as style expressions in resource scripts are.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

namespace {

// One menu entry, with its submenu held by value in children. The popup member marks a submenu
// explicitly, so a POPUP with nothing between BEGIN and END is still built as a submenu and not as
// an item.
struct MenuNode {
  std::string text;
  UINT id = 0;
  UINT flags = 0;
  std::vector<MenuNode> children;
  bool popup = false;
};

// What one module offers in one language. Lookups hand out pointers to the values in these maps. A
// std::map never moves its elements, so such a pointer lasts until the entry is erased or the
// module is deleted.
struct LangSet {
  std::map<UINT, std::string> strings;   // ANSI bytes of the set's code page
  std::map<UINT, std::vector<MenuNode>> menus;
  std::map<UINT, std::vector<ACCEL>> accels;
  std::map<UINT, AfxDialogTemplate> dialogs;
  std::map<UINT, AfxToolBarResource> toolbars;
  std::map<std::string, std::string> version;
};

// Everything read from one module's script. The AfxResourceModule constructor allocates it,
// g_modules holds it afterwards, and the AfxResourceModule destructor deletes it.
struct Module {
  HINSTANCE instance = nullptr;
  std::string path;  // the loaded file that holds the resources
  std::map<LANGID, LangSet> sets;
  // Holds the last file given for an id, whatever the language. FindFileResource turns to it when
  // bitmapsByLanguage has no entry for the interface language.
  std::map<UINT, std::string> bitmapFiles;
  // The bitmaps by the language they were given under: a picture with text drawn in it can
  // differ between the languages, and the interface language's comes first.
  std::map<LANGID, std::map<UINT, std::string>> bitmapsByLanguage;
  // The ascending order of the ids matters here: AfxFindModuleIcon counts its index along this
  // map.
  std::map<UINT, std::string> iconFiles;
  std::map<UINT, std::string> cursorFiles;
  // Keyed by the file name as the script writes it. The pointer and size refer to the embedded
  // bytes, which are not copied and so must outlive the module entry.
  std::map<std::string, std::pair<const unsigned char*, size_t>> files;
  // The set a resource of this module falls back to when the module is looked up first and
  // lacks it in the interface language (0: none).
  LANGID fallback = 0;
};

// Guards g_modules, g_current and g_lang. It is not recursive, so FirstResourceModule and
// CurrentLanguage don't lock it themselves but expect the caller to hold it.
std::mutex g_resLock;
std::vector<Module*> g_modules;  // load order
HINSTANCE g_current = nullptr;
// The module looked up first: the switched module state's, else the process-wide choice.
HINSTANCE FirstResourceModule() {
  if (AFX_MODULE_STATE* state = AfxGetSwitchedModuleState()) return state->m_hCurrentResourceHandle;
  return g_current;
}
// Zero means not decided yet; CurrentLanguage fills it in on first use.
LANGID g_lang = 0;

// ---------------------------------------------------------------- tokens

struct Token {
  enum Kind { Number, String, Word, Bar, End } kind;
  std::string text;
  // Set for Number tokens; the other kinds leave it at 0.
  long long value = 0;
  // The line the token starts on, kept for the error message in Parser::Fail.
  int line = 0;
};

// Cuts the script into tokens on demand. It keeps a view of the text, not a copy, so the script
// must stay in memory while the lexer is in use.
class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}
  Token Next() {
    Skip();
    Token t;
    t.line = line_;
    if (i_ >= s_.size()) { t.kind = Token::End; return t; }
    char c = s_[i_];
    if (c == '|') { ++i_; t.kind = Token::Bar; return t; }
    // A doubled quote stands for one quote, so "a""b" reads as a"b. A string without a closing
    // quote runs to the end of the script.
    if (c == '"') {
      ++i_;
      t.kind = Token::String;
      while (i_ < s_.size()) {
        char d = s_[i_++];
        if (d == '"') {
          if (i_ < s_.size() && s_[i_] == '"') { t.text += '"'; ++i_; continue; }
          break;
        }
        if (d == '\\' && i_ < s_.size()) {
          char e = s_[i_++];
          switch (e) {
            case 'n': t.text += '\n'; break;
            case 't': t.text += '\t'; break;
            case 'r': t.text += '\r'; break;
            case '0': t.text += '\0'; break;
            default: t.text += e; break;
          }
          continue;
        }
        // Strings may span lines; the breaks inside them are counted so that later error messages
        // still give the right line.
        if (d == '\n') ++line_;
        t.text += d;
      }
      return t;
    }
    // A minus sign belongs to a number just when a digit follows directly. There is no
    // subtraction: "10 -5" gives two numbers.
    if (isdigit(static_cast<unsigned char>(c)) || (c == '-' && i_ + 1 < s_.size() && isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
      size_t start = i_;
      ++i_;
      while (i_ < s_.size() && (isalnum(static_cast<unsigned char>(s_[i_])))) ++i_;
      t.kind = Token::Number;
      t.text = std::string(s_.substr(start, i_ - start));
      std::string num = t.text;
      if (!num.empty() && (num.back() == 'L' || num.back() == 'l')) num.pop_back();
      // Base 0 lets the prefix choose the radix: "0x50L" loses its L and gives 80, "010" is octal
      // and gives 8.
      t.value = std::strtoll(num.c_str(), nullptr, 0);
      return t;
    }
    // A word runs up to white space, a comma, a bar or a quote, so #define and braces are words
    // too. A closing brace must stand apart from a word before it: SEPARATOR} would be read as one
    // word.
    size_t start = i_;
    while (i_ < s_.size() && !isspace(static_cast<unsigned char>(s_[i_])) && s_[i_] != ',' && s_[i_] != '|' && s_[i_] != '"') ++i_;
    if (i_ == start) ++i_;
    t.kind = Token::Word;
    t.text = std::string(s_.substr(start, i_ - start));
    return t;
  }
  int Line() const { return line_; }

 private:
  // Commas are dropped here like white space, so the parser never sees them. A comment is skipped
  // up to its line break, which the next round then counts.
  void Skip() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\n') { ++line_; ++i_; }
      else if (isspace(static_cast<unsigned char>(c)) || c == ',') ++i_;
      else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') { while (i_ < s_.size() && s_[i_] != '\n') ++i_; }
      else break;
    }
  }
  std::string_view s_;
  size_t i_ = 0;
  int line_ = 1;
};

// Names a script may use for style bits and keys.
const std::map<std::string, long long>& Builtins() {
  // Built once, on first use. The names are matched with their exact case, and Term looks at the
  // script's own #define names first, so a script can override an entry.
  static const std::map<std::string, long long> m = {
      {"WS_CHILD", WS_CHILD}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
      {"WS_POPUP", WS_POPUP}, {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", WS_BORDER},
      {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME},
      {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP}, {"WS_VSCROLL", WS_VSCROLL},
      {"WS_HSCROLL", WS_HSCROLL}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
      {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
      {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX}, {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW},
      {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE}, {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
      {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW}, {"WS_EX_TOPMOST", WS_EX_TOPMOST},
      {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME}, {"WS_EX_ACCEPTFILES", WS_EX_ACCEPTFILES},
      {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_SETFONT", DS_SETFONT}, {"DS_CENTER", DS_CENTER},
      {"DS_CONTROL", DS_CONTROL}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
      {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
      {"BS_CHECKBOX", BS_CHECKBOX}, {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
      {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
      {"BS_3STATE", BS_3STATE}, {"BS_AUTO3STATE", BS_AUTO3STATE}, {"BS_GROUPBOX", BS_GROUPBOX},
      {"BS_OWNERDRAW", BS_OWNERDRAW}, {"BS_PUSHLIKE", BS_PUSHLIKE}, {"BS_BITMAP", BS_BITMAP},
      {"BS_ICON", BS_ICON}, {"BS_FLAT", BS_FLAT}, {"BS_LEFTTEXT", BS_LEFTTEXT},
      {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT},
      {"ES_MULTILINE", ES_MULTILINE}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
      {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_READONLY", ES_READONLY}, {"ES_NUMBER", ES_NUMBER},
      {"ES_PASSWORD", ES_PASSWORD}, {"ES_WANTRETURN", ES_WANTRETURN},
      {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
      {"SS_BITMAP", SS_BITMAP}, {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_ETCHEDHORZ", SS_ETCHEDHORZ},
      {"SS_ETCHEDFRAME", SS_ETCHEDFRAME}, {"SS_SUNKEN", SS_SUNKEN}, {"SS_NOTIFY", SS_NOTIFY},
      {"SS_CENTERIMAGE", SS_CENTERIMAGE}, {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
      {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_OWNERDRAW", SS_OWNERDRAW},
      {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
      {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_SORT", CBS_SORT}, {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
      {"CBS_HASSTRINGS", CBS_HASSTRINGS}, {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED},
      {"LBS_NOTIFY", LBS_NOTIFY}, {"LBS_SORT", LBS_SORT}, {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
      {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL}, {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
      {"LBS_HASSTRINGS", LBS_HASSTRINGS}, {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED},
      {"LBS_USETABSTOPS", LBS_USETABSTOPS}, {"LBS_STANDARD", LBS_STANDARD},
      {"LBS_OWNERDRAWVARIABLE", LBS_OWNERDRAWVARIABLE},
      {"SBS_HORZ", SBS_HORZ}, {"SBS_VERT", SBS_VERT},
      {"TBS_HORZ", TBS_HORZ}, {"TBS_VERT", TBS_VERT}, {"TBS_AUTOTICKS", TBS_AUTOTICKS},
      {"TBS_NOTICKS", TBS_NOTICKS}, {"TBS_BOTH", TBS_BOTH}, {"TBS_TOP", TBS_TOP},
      {"UDS_SETBUDDYINT", UDS_SETBUDDYINT}, {"UDS_ALIGNRIGHT", UDS_ALIGNRIGHT},
      {"UDS_AUTOBUDDY", UDS_AUTOBUDDY}, {"UDS_ARROWKEYS", UDS_ARROWKEYS}, {"UDS_NOTHOUSANDS", UDS_NOTHOUSANDS},
      {"UDS_WRAP", UDS_WRAP}, {"UDS_HORZ", UDS_HORZ},
      {"PBS_SMOOTH", PBS_SMOOTH}, {"PBS_VERTICAL", PBS_VERTICAL},
      {"LVS_REPORT", LVS_REPORT}, {"LVS_LIST", LVS_LIST}, {"LVS_ICON", LVS_ICON},
      {"LVS_SMALLICON", LVS_SMALLICON}, {"LVS_SINGLESEL", LVS_SINGLESEL},
      {"LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS}, {"LVS_EDITLABELS", LVS_EDITLABELS},
      {"LVS_NOCOLUMNHEADER", LVS_NOCOLUMNHEADER}, {"LVS_NOSORTHEADER", LVS_NOSORTHEADER},
      {"LVS_OWNERDATA", LVS_OWNERDATA}, {"LVS_OWNERDRAWFIXED", LVS_OWNERDRAWFIXED},
      {"TVS_HASBUTTONS", TVS_HASBUTTONS}, {"TVS_HASLINES", TVS_HASLINES},
      {"TVS_LINESATROOT", TVS_LINESATROOT}, {"TVS_EDITLABELS", TVS_EDITLABELS},
      {"TVS_SHOWSELALWAYS", TVS_SHOWSELALWAYS}, {"TVS_CHECKBOXES", TVS_CHECKBOXES},
      {"TCS_TABS", 0}, {"TCS_BUTTONS", 0x100}, {"TCS_MULTILINE", 0x200},
      {"VK_F1", VK_F1}, {"VK_F2", VK_F1 + 1}, {"VK_F3", VK_F1 + 2}, {"VK_F4", VK_F1 + 3},
      {"VK_F5", VK_F1 + 4}, {"VK_F6", VK_F1 + 5}, {"VK_F7", VK_F1 + 6}, {"VK_F8", VK_F1 + 7},
      {"VK_F9", VK_F1 + 8}, {"VK_F10", VK_F1 + 9}, {"VK_F11", VK_F1 + 10}, {"VK_F12", VK_F1 + 11},
      {"VK_DELETE", VK_DELETE}, {"VK_INSERT", VK_INSERT}, {"VK_SPACE", VK_SPACE},
      {"VK_RETURN", VK_RETURN}, {"VK_ESCAPE", VK_ESCAPE}, {"VK_BACK", VK_BACK}, {"VK_TAB", VK_TAB},
      {"VK_HOME", VK_HOME}, {"VK_END", VK_END}, {"VK_PRIOR", VK_PRIOR}, {"VK_NEXT", VK_NEXT},
      {"VK_LEFT", VK_LEFT}, {"VK_RIGHT", VK_RIGHT}, {"VK_UP", VK_UP}, {"VK_DOWN", VK_DOWN},
      {"VK_ADD", VK_ADD}, {"VK_SUBTRACT", VK_SUBTRACT}, {"VK_MULTIPLY", VK_MULTIPLY},
      {"VK_DIVIDE", VK_DIVIDE}, {"VK_NUMPAD0", VK_NUMPAD0},
      {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES}, {"IDNO", IDNO},
      {"IDC_STATIC", -1},
      {"LANG_ENGLISH", 1033}, {"LANG_JAPANESE", 1041},
      {"GRAYED", MF_GRAYED}, {"INACTIVE", MF_DISABLED}, {"CHECKED", MF_CHECKED},
      {"MENUBARBREAK", MF_MENUBARBREAK}, {"MENUBREAK", MF_MENUBREAK}, {"HELP", 0x4000}};
  return m;
}

// A recursive descent parser with one token of lookahead: tok_ is the next token not yet consumed,
// and each reading method leaves it just past what it read. Results go straight into the Module,
// so blocks completed before an error remain there.
class Parser {
 public:
  // The body can already call Advance because lex_, mod_ and tok_ are initialised by then.
  Parser(std::string_view text, Module* mod) : lex_(text), mod_(mod) { Advance(); }

  void Run() {
    while (tok_.kind != Token::End) {
      if (tok_.kind != Token::Word) Fail("a block keyword");
      std::string kw = Upper(tok_.text);
      Advance();
      if (kw == "#DEFINE") {
        std::string name = Word();
        // The value is computed at once, so it can use names defined earlier in the script but not
        // later ones.
        defines_[name] = Number();
      } else if (kw == "#INCLUDE" || kw == "#PRAGMA") {
        // Skips the one token after the directive, the file name for instance. The named file is
        // not read, so its definitions are not known here.
        Advance();
      } else if (kw == "LANGUAGE") {
        // Stays in force until the next LANGUAGE and decides both the set that blocks go to and
        // the code page of their text.
        lang_ = static_cast<LANGID>(Number());
        // The sublanguage has no part in the set's key: LANGUAGE LANG_JAPANESE, 1 selects set
        // 1041, the value Builtins gives that name.
        if (tok_.kind == Token::Number) Advance();  // sublanguage
      } else if (kw == "STRINGTABLE") {
        SkipOptions();
        Begin();
        while (!AtEnd()) {
          UINT id = static_cast<UINT>(Number());
          // A repeated id within one language replaces the earlier text.
          Set().strings[id] = Ansi(String());
        }
        Advance();
      } else if (kw == "MENU" || kw == "MENUEX") {
        UINT id = static_cast<UINT>(Number());
        SkipOptions();
        Set().menus[id] = MenuItems();
      } else if (kw == "ACCELERATORS") {
        UINT id = static_cast<UINT>(Number());
        SkipOptions();
        Begin();
        // The table is collected locally and stored after END, so an error inside the block leaves
        // no half-read table in the set.
        std::vector<ACCEL> table;
        while (!AtEnd()) table.push_back(Accel());
        Advance();
        Set().accels[id] = table;
      } else if (kw == "DIALOG" || kw == "DIALOGEX") {
        Dialog();
      } else if (kw == "TOOLBAR") {
        AfxToolBarResource tb;
        UINT id = static_cast<UINT>(Number());
        tb.width = static_cast<int>(Number());
        tb.height = static_cast<int>(Number());
        Begin();
        while (!AtEnd()) {
          std::string w = Upper(Word());
          // Buttons and separators share one list in script order, with 0 for a separator: BUTTON
          // 100 SEPARATOR BUTTON 101 gives 100, 0, 101.
          if (w == "BUTTON") tb.ids.push_back(static_cast<UINT>(Number()));
          else if (w == "SEPARATOR") tb.ids.push_back(0);
          else Fail("BUTTON or SEPARATOR");
        }
        Advance();
        Set().toolbars[id] = tb;
      } else if (kw == "BITMAP" || kw == "ICON" || kw == "CURSOR") {
        UINT id = static_cast<UINT>(Number());
        std::string file = String();
        // A bitmap is recorded twice, under its id alone and under its language, while icons and
        // cursors go by id alone. For those, a later statement with the same id replaces the
        // earlier one even in another language.
        if (kw == "BITMAP") {
          mod_->bitmapFiles[id] = file;
          mod_->bitmapsByLanguage[lang_][id] = file;
        }
        else if (kw == "ICON") mod_->iconFiles[id] = file;
        else mod_->cursorFiles[id] = file;
      } else if (kw == "VERSION" || kw == "VERSIONINFO") {
        SkipOptions();
        Begin();
        while (!AtEnd()) {
          std::string name = String();
          Set().version[name] = Ansi(String());
        }
        Advance();
      } else {
        Fail("a block keyword");
      }
    }
  }

 private:
  static std::string Upper(std::string s) {
    // toupper is undefined for negative values other than EOF, so bytes above 127 must go through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
  }
  // Ends the whole parse by an exception, which the AfxResourceModule constructor catches. Being
  // noreturn, it lets Control end without a return value.
  [[noreturn]] void Fail(const char* what) {
    throw std::runtime_error("resource script line " + std::to_string(tok_.line) + ": expected " + what +
                             " near '" + tok_.text + "'");
  }
  void Advance() { tok_ = lex_.Next(); }
  // Creates the language's set on first use. The reference is fetched anew for each store because
  // LANGUAGE can change the target between blocks.
  LangSet& Set() { return mod_->sets[lang_]; }
  // Script text is UTF-8, but the sets hold ANSI bytes: code page 932 for language 1041 and 1252
  // for all others. AfxSetUILanguage chooses the same pair, and the two must stay in step.
  std::string Ansi(const std::string& utf8) { return zep::Utf8ToAnsi(utf8, lang_ == 1041 ? 932 : 1252); }
  // Ignores the case of the script's word, so w itself must be given in upper case. The test of
  // the kind keeps a quoted "END" from counting as the keyword.
  bool IsWord(const char* w) const { return tok_.kind == Token::Word && Upper(tok_.text) == w; }
  // Recognises the end of a block without consuming it; the caller does that with Advance. Running
  // out of text is an error here, so the loops over a block can't spin on the End token.
  bool AtEnd() {
    if (tok_.kind == Token::End) Fail("END");
    return IsWord("END") || tok_.text == "}";
  }
  void Begin() {
    if (IsWord("BEGIN") || tok_.text == "{") { Advance(); return; }
    Fail("BEGIN");
  }
  // Memory options of old scripts (DISCARDABLE, PRELOAD, ...).
  void SkipOptions() {
    while (IsWord("DISCARDABLE") || IsWord("PRELOAD") || IsWord("LOADONCALL") || IsWord("MOVEABLE") ||
           IsWord("PURE") || IsWord("IMPURE") || IsWord("FIXED"))
      Advance();
  }
  std::string Word() {
    if (tok_.kind != Token::Word) Fail("a name");
    std::string w = tok_.text;
    Advance();
    return w;
  }
  std::string String() {
    if (tok_.kind != Token::String) Fail("a string");
    std::string s = tok_.text;
    Advance();
    return s;
  }
  // Reads one operand, with NOT already applied as a complement. NOT 0x10 comes back as ~0x10, a
  // mask to be and-ed, which is why Number has to know whether NOT was there.
  long long Term() {
    bool neg = false;
    if (IsWord("NOT")) { neg = true; Advance(); }
    long long v = 0;
    if (tok_.kind == Token::Number) v = tok_.value;
    else if (tok_.kind == Token::Word) {
      // Script definitions come before the built-in names, and both are matched with their exact
      // case, unlike keywords.
      auto d = defines_.find(tok_.text);
      if (d != defines_.end()) v = d->second;
      else {
        auto b = Builtins().find(tok_.text);
        if (b == Builtins().end()) Fail("a number or known name");
        v = b->second;
      }
    } else {
      Fail("a number");
    }
    Advance();
    return neg ? ~v : v;
  }
  // NOT x clears bits, others are or-ed in; a statement's default style is the start value, so
  // that NOT clears a default (NOT WS_VISIBLE: a control hidden at first).
  long long Number() { return Number(0, false); }
  // With haveStart the terms modify start; without it the first plain term is the initial value.
  // With the usual Win32 values, start WS_CHILD|WS_VISIBLE is 0x50000000, and "NOT WS_VISIBLE |
  // WS_TABSTOP" gives 0x40000000 and then 0x40010000.
  long long Number(long long start, bool haveStart) {
    long long v = start;
    bool first = !haveStart;
    for (;;) {
      // Must be looked at before Term, which consumes the NOT.
      bool neg = IsWord("NOT");
      long long t = Term();
      if (neg) v &= t;
      else v = first ? t : (v | t);
      first = false;
      // An expression goes on only over a bar. Two operands side by side are two separate numbers,
      // which is how the fields of a statement are told apart once the commas are gone.
      if (tok_.kind != Token::Bar) break;
      Advance();
    }
    return v;
  }
  // Tells whether an optional number follows, without consuming it. Keywords such as LTEXT or END
  // are not in Builtins, so the next statement isn't taken for a style.
  bool IsNumberStart() const {
    if (tok_.kind == Token::Number) return true;
    if (tok_.kind != Token::Word) return false;
    if (Upper(tok_.text) == "NOT") return true;
    return defines_.count(tok_.text) || Builtins().count(tok_.text);
  }

  // Reads one BEGIN ... END level, both words included, and calls itself for each POPUP, so the
  // nesting of the script becomes the nesting of the nodes.
  std::vector<MenuNode> MenuItems() {
    Begin();
    std::vector<MenuNode> out;
    while (!AtEnd()) {
      std::string w = Upper(Word());
      MenuNode n;
      if (w == "POPUP") {
        n.popup = true;
        n.text = Ansi(String());
        while (tok_.kind == Token::Word && !IsWord("BEGIN") && tok_.text != "{") n.flags |= static_cast<UINT>(Term());
        n.children = MenuItems();
      } else if (w == "MENUITEM") {
        if (IsWord("SEPARATOR")) {
          Advance();
          n.flags = MF_SEPARATOR;
        } else {
          n.text = Ansi(String());
          // Flags are then read while IsFlag agrees. Without that test the MENUITEM or POPUP that
          // starts the next entry would be taken for a flag and fail in Term.
          n.id = static_cast<UINT>(Number());
          while (tok_.kind == Token::Word && IsFlag()) n.flags |= static_cast<UINT>(Term());
        }
      } else {
        Fail("POPUP or MENUITEM");
      }
      out.push_back(n);
    }
    Advance();
    return out;
  }
  bool IsFlag() const {
    std::string u = Upper(tok_.text);
    return u == "GRAYED" || u == "INACTIVE" || u == "CHECKED" || u == "MENUBARBREAK" || u == "MENUBREAK" || u == "HELP";
  }

  // Reads one accelerator line: the key as text or number, the command, then flag words in any
  // order.
  ACCEL Accel() {
    ACCEL a{};
    // Remembered for the case folding at the end, which must not touch numeric keys: VK_F5 is
    // 0x74, the code of 't', and folding it would turn it into 0x54, the T key.
    bool fromString = tok_.kind == Token::String;
    if (fromString) {
      std::string k = String();
      if (k.size() == 2 && k[0] == '^') {
        // Maps a letter to its control character: for "^N", 78 - 65 + 1 = 14, which is what
        // WM_CHAR carries for Ctrl+N.
        a.key = static_cast<WORD>(toupper(static_cast<unsigned char>(k[1])) - 'A' + 1);
      } else {
        a.key = k.empty() ? 0 : static_cast<WORD>(static_cast<unsigned char>(k[0]));
      }
    } else {
      a.key = static_cast<WORD>(Number());
    }
    a.cmd = static_cast<WORD>(Number());
    // Flag words belong to accelerator lines only ("CONTROL" is also a control statement).
    static const std::pair<const char*, BYTE> flags[] = {
        {"VIRTKEY", FVIRTKEY}, {"NOINVERT", FNOINVERT}, {"SHIFT", FSHIFT}, {"CONTROL", FCONTROL}, {"ALT", FALT}, {"ASCII", 0}};
    // Takes flag words until one is not in the table. That word may already be the key of the next
    // line, such as VK_F5, and is left in place. ASCII adds no bit but has to be consumed all the
    // same.
    for (bool more = true; more && tok_.kind == Token::Word;) {
      more = false;
      for (const auto& f : flags)
        if (IsWord(f.first)) {
          a.fVirt |= f.second;
          Advance();
          more = true;
          break;
        }
    }
    // A letter given as text names its key, whatever its case.
    if (fromString && (a.fVirt & FVIRTKEY) && a.key >= 'a' && a.key <= 'z') a.key = static_cast<WORD>(a.key - 32);
    return a;
  }

  void Dialog() {
    AfxDialogTemplate t;
    // Kept with the template because its texts are in the code page of this language, not
    // necessarily that of the interface language.
    t.language = lang_;
    UINT id = static_cast<UINT>(Number());
    SkipOptions();
    t.x = static_cast<int>(Number());
    t.y = static_cast<int>(Number());
    t.cx = static_cast<int>(Number());
    t.cy = static_cast<int>(Number());
    // The style of a dialog without a STYLE statement; a STYLE replaces it as a whole and does not
    // add to it.
    t.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    // The optional statements may come in any order, but the order can count: CAPTION adds
    // WS_CAPTION to the style as it stands, and a STYLE after it overwrites that bit as well.
    for (;;) {
      if (IsWord("STYLE")) { Advance(); t.style = static_cast<DWORD>(Number()); }
      else if (IsWord("EXSTYLE")) { Advance(); t.exStyle = static_cast<DWORD>(Number()); }
      else if (IsWord("CAPTION")) { Advance(); t.caption = Ansi(String()); t.style |= WS_CAPTION; }
      else if (IsWord("FONT")) {
        Advance();
        // Just the size and face are kept; the plain numbers that may follow the face are read and
        // dropped.
        t.pointSize = static_cast<int>(Number());
        t.faceName = Ansi(String());
        while (tok_.kind == Token::Number) Advance();  // weight, italic, charset
      } else if (IsWord("MENU") || IsWord("CLASS")) { Advance(); Advance(); }
      else break;
    }
    Begin();
    while (!AtEnd()) t.items.push_back(Control());
    Advance();
    Set().dialogs[id] = t;
  }

  // Reads one control statement. CONTROL names its class and puts the style before the position;
  // the short forms get class and default style from a table and may have a style after the
  // position.
  AfxDialogItem Control() {
    AfxDialogItem it;
    std::string kw = Upper(Word());
    DWORD base = WS_CHILD | WS_VISIBLE;
    auto text = [&]() { it.text = Ansi(String()); };
    // Each field is a statement of its own because every Number call consumes tokens, so the order
    // of the calls is the order of the fields in the script.
    auto idpos = [&]() {
      it.id = static_cast<UINT>(Number());
      it.x = static_cast<int>(Number());
      it.y = static_cast<int>(Number());
      it.cx = static_cast<int>(Number());
      it.cy = static_cast<int>(Number());
    };
    // Both values are optional, the style first. A given style is combined with the defaults, so
    // NOT WS_TABSTOP takes that bit away and other terms add to it.
    auto tail = [&](DWORD def) {
      it.style = base | def;
      if (IsNumberStart()) it.style = static_cast<DWORD>(Number(base | def, true));
      if (IsNumberStart()) it.exStyle = static_cast<DWORD>(Number());
    };
    if (kw == "CONTROL") {
      text();
      it.id = static_cast<UINT>(Number());
      it.className = Upper(String());
      it.style = static_cast<DWORD>(Number(WS_CHILD | WS_VISIBLE, true));  // over the statement's defaults
      it.x = static_cast<int>(Number());
      it.y = static_cast<int>(Number());
      it.cx = static_cast<int>(Number());
      it.cy = static_cast<int>(Number());
      if (IsNumberStart()) it.exStyle = static_cast<DWORD>(Number());
      // Scripts can give the name of the Win32 macro in quotes, where no preprocessor would expand
      // it; it is replaced by the class name the macro stands for.
      if (it.className == "TRACKBAR_CLASS") it.className = "MSCTLS_TRACKBAR32";
      return it;
    }
    // Here hasText says that the statement has a text field before the id. EDITTEXT, COMBOBOX,
    // LISTBOX and SCROLLBAR start with the id directly.
    struct Kind { const char* kw; const char* cls; DWORD style; bool hasText; };
    static const Kind kinds[] = {
        {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, true}, {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, true},
        {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, true},
        {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
        {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
        {"GROUPBOX", "BUTTON", BS_GROUPBOX, true},
        {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
        {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
        {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON, true},
        {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON, true},
        {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
        {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, false},
        {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER, false},
        {"SCROLLBAR", "SCROLLBAR", SBS_HORZ, false},
        {"ICON", "STATIC", SS_ICON, true}};
    for (const Kind& k : kinds) {
      if (kw != k.kw) continue;
      it.className = k.cls;
      if (k.hasText) {
        // A number in place of the text is kept as decimal text: ICON 128 gives "128".
        if (tok_.kind == Token::String) text();
        else it.text = std::to_string(Number());  // ICON by id
      }
      idpos();
      tail(k.style);
      return it;
    }
    Fail("a control statement");
  }

  Lexer lex_;
  Module* mod_;
  Token tok_{};
  LANGID lang_ = 1033;
  // Lives as long as the parser, so names defined in one module's script are unknown in another's.
  std::map<std::string, long long> defines_;
};

// Decides the language once and keeps it in g_lang: first ZEP_UI_LANG, then the ANSI code page.
// The caller must hold g_resLock.
LANGID CurrentLanguage() {
  if (g_lang) return g_lang;
  const char* env = getenv("ZEP_UI_LANG");
  // Compares just the first two letters, so "ja_JP" also selects 1041. Another non-empty value
  // means 1033, and an empty one counts as not set.
  if (env && (strncasecmp(env, "ja", 2) == 0 || strcmp(env, "1041") == 0)) g_lang = 1041;
  else if (env && *env) g_lang = 1033;
  else g_lang = ::GetACP() == 932 ? 1041 : 1033;
  return g_lang;
}

// Tries the current module first, then the others; in each the UI language, then English.
template <class F> auto Lookup(F&& fn) -> decltype(fn(std::declval<LangSet&>())) {
  // Held while fn runs, so fn must not call anything that takes g_resLock. The lock is released on
  // return, and a pointer fn returned stays usable only while its module is registered.
  std::lock_guard<std::mutex> g(g_resLock);
  LANGID lang = CurrentLanguage();
  std::vector<Module*> order;
  const HINSTANCE first = FirstResourceModule();
  for (Module* m : g_modules) if (m->instance == first) order.push_back(m);
  for (Module* m : g_modules) if (m->instance != first) order.push_back(m);
  // The language is the outer loop, so all modules are tried in the interface language before
  // 1033. With language 1041, first module A without a fallback and another module B, the order is
  // A 1041, B 1041, A 1033, B 1033. If A has fallback 1033, A 1033 comes directly after A 1041.
  for (LANGID l : {lang, static_cast<LANGID>(1033)}) {
    for (Module* m : order) {
      auto it = m->sets.find(l);
      if (it != m->sets.end())
        if (auto r = fn(it->second)) return r;
      // The first module's own fallback set comes before any other module's.
      if (l == lang && m->instance == first && m->fallback && m->fallback != l) {
        auto fb = m->sets.find(m->fallback);
        if (fb != m->sets.end())
          if (auto r = fn(fb->second)) return r;
      }
    }
  }
  // Nothing matched: a value-initialised result, which is a null pointer for the callbacks used
  // here.
  return decltype(fn(std::declval<LangSet&>())){};
}

// Installed as the string loader by the AfxResourceModule constructor. When the id is not found, s
// keeps its old content.
BOOL LoadStringHook(UINT id, CString& s) {
  const std::string* found = Lookup([id](LangSet& set) -> const std::string* {
    auto it = set.strings.find(id);
    return it == set.strings.end() ? nullptr : &it->second;
  });
  if (!found) return FALSE;
  s = found->c_str();
  return TRUE;
}

// What an HACCEL points to. The functions below cast the handle back without checking it, so it
// must come from CreateAcceleratorTable.
struct AccelTable {
  std::vector<ACCEL> entries;
};

// The top level becomes a menu bar and the levels below it popup menus, as the recursive call
// passes true.
HMENU BuildMenu(const std::vector<MenuNode>& nodes, bool popup) {
  HMENU h = popup ? ::CreatePopupMenu() : ::CreateMenu();
  for (const MenuNode& n : nodes) {
    // For MF_POPUP, AppendMenu expects the submenu's handle where an item has its command id, so
    // the submenu has to be built first.
    if (n.popup) ::AppendMenu(h, MF_POPUP | n.flags, reinterpret_cast<UINT_PTR>(BuildMenu(n.children, true)), n.text.c_str());
    else ::AppendMenu(h, n.flags | ((n.flags & MF_SEPARATOR) ? 0 : MF_STRING), n.id, n.text.c_str());
  }
  return h;
}

}  // namespace

namespace zep::ui {
// Builds a new menu on each call, so changes to one don't show in the next. Returns null when no
// set has the id.
HMENU LoadMenuResource(UINT id) {
  const std::vector<MenuNode>* nodes = Lookup([id](LangSet& set) -> const std::vector<MenuNode>* {
    auto it = set.menus.find(id);
    return it == set.menus.end() ? nullptr : &it->second;
  });
  return nodes ? BuildMenu(*nodes, false) : nullptr;
}
}  // namespace zep::ui

// Registers the module that contains this very object, as its handle is found from the object's
// own address. It therefore has to be a static object in that module; an address on the heap
// belongs to none.
AfxResourceModule::AfxResourceModule(const unsigned char* script, size_t size, const AfxResourceFile* files)
    : m_hInstance(AfxModuleOfAddress(this)) {
  auto* m = new Module;
  m->instance = m_hInstance;
  Dl_info info{};
  if (dladdr(this, &info) && info.dli_fname) {
    char real[PATH_MAX];
    // Symbolic links are resolved so that AfxFindModuleIcon, which treats its argument the same
    // way, can compare paths as plain strings.
    m->path = realpath(info.dli_fname, real) ? real : info.dli_fname;
  }
  // The array ends with an entry whose name is null; a null array means no files.
  for (const AfxResourceFile* f = files; f && f->name; ++f) m->files[f->name] = {f->data, f->size};
  // An error in the script is reported and goes no further: the module is still registered, with
  // what was read before the error. Parsing needs no lock because other threads can't see the
  // module yet.
  try {
    Parser(std::string_view(reinterpret_cast<const char*>(script), size), m).Run();
  } catch (const std::exception& e) {
    fprintf(stderr, "zep: %s\n", e.what());
  }
  std::lock_guard<std::mutex> g(g_resLock);
  g_modules.push_back(m);
  // The first module to register becomes the process-wide choice until AfxSetResourceHandle
  // changes it.
  if (!g_current) g_current = m_hInstance;
  AfxSetStringLoader(&LoadStringHook);
}

// Does nothing when the module isn't registered, so it has to be called after the module's
// AfxResourceModule is constructed. Language 0 turns the fallback off.
void AfxSetResourceFallbackLanguage(HINSTANCE module, LANGID language) {
  std::lock_guard<std::mutex> g(g_resLock);
  for (Module* m : g_modules)
    if (m->instance == module) m->fallback = language;
}

// Deleting the module ends the life of every template, toolbar and string that lookups returned
// from it, so users of such pointers must be done by now.
AfxResourceModule::~AfxResourceModule() {
  std::lock_guard<std::mutex> g(g_resLock);
  for (auto it = g_modules.begin(); it != g_modules.end(); ++it)
    if ((*it)->instance == m_hInstance) {
      delete *it;
      g_modules.erase(it);
      // The iterator is invalid after erase, so the loop must stop here.
      break;
    }
  // The current handle must not name an unloaded module; the earliest loaded one that remains
  // takes over.
  if (g_current == m_hInstance) g_current = g_modules.empty() ? nullptr : g_modules.front()->instance;
}

// Uses the load address of the shared object as the handle. It is the same for each address within
// one object and differs between loaded objects. Returns null for an address outside them.
HINSTANCE AfxModuleOfAddress(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) && info.dli_fbase) return static_cast<HINSTANCE>(info.dli_fbase);
  return nullptr;
}

HINSTANCE AfxGetResourceHandle() {
  std::lock_guard<std::mutex> g(g_resLock);
  return FirstResourceModule();
}
// Writes where FirstResourceModule reads: into the switched module state if there is one,
// otherwise into the process-wide value. The handle is not checked; with an unknown one no module
// goes first and lookups follow load order.
void AfxSetResourceHandle(HINSTANCE h) {
  if (AFX_MODULE_STATE* state = AfxGetSwitchedModuleState()) {
    state->m_hCurrentResourceHandle = h;
    return;
  }
  std::lock_guard<std::mutex> g(g_resLock);
  g_current = h;
}

LANGID AfxGetUILanguage() {
  std::lock_guard<std::mutex> g(g_resLock);
  return CurrentLanguage();
}
// Everything but 1041 becomes 1033, so g_lang is never 0 after this and ZEP_UI_LANG no longer has
// a say.
void AfxSetUILanguage(LANGID lang) {
  {
    std::lock_guard<std::mutex> g(g_resLock);
    g_lang = lang == 1041 ? 1041 : 1033;
  }
  // Has to follow the language, since the texts in the sets are already encoded in that language's
  // code page. It is called after the lock is released.
  zep::SetAnsiCodePage(lang == 1041 ? 932 : 1252);
}

// The module handle is ignored; Lookup's order decides. On failure a usable buffer is set to the
// empty string and 0 is returned.
int LoadString(HINSTANCE, UINT id, LPSTR buf, int n) {
  CString s;
  if (!LoadStringHook(id, s) || !buf || n <= 0) {
    if (buf && n > 0) buf[0] = 0;
    return 0;
  }
  // Leaves room for the terminator: with n = 5, "Hello" is cut to "Hell" and 4 is returned.
  int len = std::min(n - 1, s.GetLength());
  memcpy(buf, static_cast<LPCTSTR>(s), static_cast<size_t>(len));
  buf[len] = 0;
  return len;
}

// Accepts integer names only. Each call creates a new table, which the caller frees with
// DestroyAcceleratorTable.
HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
  const std::vector<ACCEL>* t = Lookup([id](LangSet& set) -> const std::vector<ACCEL>* {
    auto it = set.accels.find(id);
    return it == set.accels.end() ? nullptr : &it->second;
  });
  return t ? CreateAcceleratorTable(t->data(), static_cast<int>(t->size())) : nullptr;
}

// Copies the entries, so the caller's array may go away afterwards. A negative count is taken as
// 0.
HACCEL CreateAcceleratorTable(const ACCEL* a, int n) {
  auto* t = new AccelTable;
  t->entries.assign(a, a + std::max(n, 0));
  return reinterpret_cast<HACCEL>(t);
}
BOOL DestroyAcceleratorTable(HACCEL h) {
  delete reinterpret_cast<AccelTable*>(h);
  return h != nullptr;
}
// A null dst asks for the number of entries, so a caller can size its array first and copy with a
// second call.
int CopyAcceleratorTable(HACCEL h, ACCEL* dst, int n) {
  auto* t = reinterpret_cast<AccelTable*>(h);
  if (!t) return 0;
  if (!dst) return static_cast<int>(t->entries.size());
  int c = std::min(n, static_cast<int>(t->entries.size()));
  for (int i = 0; i < c; ++i) dst[i] = t->entries[static_cast<size_t>(i)];
  return c;
}

// Compares a keyboard message with the table in order and sends the command of the first match.
// Returns 1 when the message was used and 0 when the caller should handle it as usual.
int TranslateAccelerator(HWND hWnd, HACCEL h, LPMSG m) {
  auto* t = reinterpret_cast<AccelTable*>(h);
  if (!t || !m) return 0;
  bool key = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
  bool chr = m->message == WM_CHAR || m->message == WM_SYSCHAR;
  if (!key && !chr) return 0;
  // A negative GetKeyState means the key is down. The WM_SYS messages count as Alt in themselves.
  BYTE mods = 0;
  if (::GetKeyState(VK_SHIFT) < 0) mods |= FSHIFT;
  if (::GetKeyState(VK_CONTROL) < 0) mods |= FCONTROL;
  if (::GetKeyState(VK_MENU) < 0 || m->message == WM_SYSKEYDOWN || m->message == WM_SYSCHAR) mods |= FALT;
  for (const ACCEL& a : t->entries) {
    // Virtual-key entries match key-down messages and character entries match character messages;
    // a mixed pair is skipped, even if the numbers are equal.
    bool virt = a.fVirt & FVIRTKEY;
    if (virt != key) continue;
    if (a.key != static_cast<WORD>(m->wParam)) continue;
    // The modifiers must match exactly, so Ctrl+Shift+N doesn't trigger an entry for Ctrl+N.
    // FNOINVERT is masked out as it is no modifier. Character entries skip this test.
    if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods) continue;
    ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    // Leave at once: the command handler has already run and may have destroyed the table, so the
    // loop must not touch it again.
    return 1;
  }
  return 0;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  return IS_INTRESOURCE(name) ? LoadMenuResource(static_cast<UINT>(reinterpret_cast<uintptr_t>(name))) : nullptr;
}

// The template belongs to the module; the caller must neither free it nor keep it beyond the
// module's unloading. The same holds for AfxFindToolBar.
const AfxDialogTemplate* AfxFindDialogTemplate(UINT id) {
  return Lookup([id](LangSet& set) -> const AfxDialogTemplate* {
    auto it = set.dialogs.find(id);
    return it == set.dialogs.end() ? nullptr : &it->second;
  });
}

const AfxToolBarResource* AfxFindToolBar(UINT id) {
  return Lookup([id](LangSet& set) -> const AfxToolBarResource* {
    auto it = set.toolbars.find(id);
    return it == set.toolbars.end() ? nullptr : &it->second;
  });
}

namespace {
// The file of a resource of one kind, the current module's first; with `byLanguage`, in each
// module the one given under the interface language before any other.
BOOL FindFileResource(std::map<UINT, std::string> Module::*kind, UINT id, const unsigned char** data, size_t* size,
                      std::map<LANGID, std::map<UINT, std::string>> Module::*byLanguage = nullptr) {
  std::lock_guard<std::mutex> g(g_resLock);
  std::vector<Module*> order;
  const HINSTANCE first = FirstResourceModule();
  for (Module* m : g_modules) if (m->instance == first) order.push_back(m);
  for (Module* m : g_modules) if (m->instance != first) order.push_back(m);
  const LANGID lang = byLanguage ? CurrentLanguage() : 0;
  // Here the module is the outer loop, unlike in Lookup: a bitmap of the first module in another
  // language comes before one in the interface language from a later module.
  for (Module* m : order) {
    const std::string* file = nullptr;
    if (byLanguage) {
      auto set = (m->*byLanguage).find(lang);
      if (set != (m->*byLanguage).end())
        if (auto b = set->second.find(id); b != set->second.end()) file = &b->second;
    }
    // Nothing under the interface language, or a kind kept without languages: take the entry by id
    // alone.
    if (!file) {
      auto b = (m->*kind).find(id);
      if (b == (m->*kind).end()) continue;
      file = &b->second;
    }
    // A file the script names but the module doesn't embed counts as not found, and the search
    // goes on with the next module. On FALSE, data and size are left as they were.
    auto f = m->files.find(*file);
    if (f == m->files.end()) continue;
    *data = f->second.first;
    *size = f->second.second;
    return TRUE;
  }
  return FALSE;
}
}  // namespace

// Returns the number of icons in the module loaded from path, whatever the index, so an index of
// -1 just asks for the count. Since data and size are set only when an icon is found, the caller
// should clear them first.
int AfxFindModuleIcon(LPCSTR path, int index, const unsigned char** data, size_t* size) {
  if (!path) return 0;
  char real[PATH_MAX];
  const std::string wanted = realpath(path, real) ? real : path;
  std::lock_guard<std::mutex> g(g_resLock);
  for (Module* m : g_modules) {
    if (m->path != wanted) continue;
    const int count = static_cast<int>(m->iconFiles.size());
    if (index < 0 || index >= count) return count;
    // The index is a position in ascending id order, not an id: with icons 2, 128 and 130, index 1
    // is icon 128.
    auto it = m->iconFiles.begin();
    std::advance(it, index);
    auto f = m->files.find(it->second);
    if (f == m->files.end()) return count;
    *data = f->second.first;
    *size = f->second.second;
    return count;
  }
  return 0;
}

BOOL AfxFindBitmap(UINT id, const unsigned char** data, size_t* size) {
  return FindFileResource(&Module::bitmapFiles, id, data, size, &Module::bitmapsByLanguage);
}
BOOL AfxFindIcon(UINT id, const unsigned char** data, size_t* size) {
  return FindFileResource(&Module::iconFiles, id, data, size);
}
BOOL AfxFindCursor(UINT id, const unsigned char** data, size_t* size) {
  return FindFileResource(&Module::cursorFiles, id, data, size);
}

// Names are matched with their exact case. When the name is not found, value stays unchanged.
BOOL AfxGetVersionValue(LPCTSTR name, CString& value) {
  std::string key = name ? name : "";
  const std::string* v = Lookup([&key](LangSet& set) -> const std::string* {
    auto it = set.version.find(key);
    return it == set.version.end() ? nullptr : &it->second;
  });
  if (!v) return FALSE;
  value = v->c_str();
  return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT id) {
  const unsigned char* data = nullptr;
  size_t size = 0;
  return AfxFindBitmap(id, &data, &size) ? LoadFromMemory(data, size) : FALSE;
}
BOOL CBitmap::LoadBitmap(LPCTSTR name) {
  // Names that are real strings are refused, as bitmaps are registered by number.
  return IS_INTRESOURCE(name) ? LoadBitmap(static_cast<UINT>(reinterpret_cast<uintptr_t>(name))) : FALSE;
}

// Follows the interface language, not the system's locale, so it changes with AfxSetUILanguage.
LCID GetThreadLocale() { return static_cast<LCID>(AfxGetUILanguage()); }
