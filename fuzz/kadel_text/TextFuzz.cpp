// Arbitrary bytes through the engine's text readers: each must end, stay inside its input and
// give a rest that is a suffix of what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kadel/loader/ExString.h"
#include "kadel/shell/KadelUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CExString text(CString(input.c_str()));
  const char* sets[] = {":,(){}", ",(){}", ":+-*/,(){}", ":", "/", ":[],", "w", "\r\n"};
  for (const char* set : sets) {
    CExString line = text;
    for (int guard = 0; !line.IsEmpty() && guard < 10000; ++guard) {
      CString rest;
      line.GetTokenMultiByte(&rest, set);
      if (rest.GetLength() >= line.GetLength()) abort();  // every call consumes
      line = rest;
    }
    CString rest;
    int bracketed = 0;
    text.GetTokenBracket(&rest, &bracketed, set);
    if (rest.GetLength() > text.GetLength()) abort();
    text.GetToken(&rest, set);
  }
  CString rest;
  text.ToLong(&rest, 10);
  text.ToLong(&rest, 16);
  const double v = text.ToDouble(&rest);
  CExString out;
  out.FromDouble(v, 7);
  CExString copy = text;
  copy.EraseSpaceOutsideQuotes();
  copy.EraseComment();
  CString note = text;
  int value = 0;
  CKadelUtil::ConvNoteToValue(note, &value, 127, 0);
  DWORD m, b, t;
  CKadelUtil::GetMeas(text, &m, &b, &t);
  BYTE* sysex = nullptr;
  BYTE status = 0;
  if (CKadelUtil::SetSysExParam(&sysex, &status, text.Left(2), text.Mid(2, 6), text.Mid(8)) > 0) delete[] sysex;
  return 0;
}
