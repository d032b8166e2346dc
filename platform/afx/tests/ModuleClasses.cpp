// A separately loaded module that brings its own serialisable classes.
#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"

namespace {
class CModuleThing : public CObject {
  DECLARE_SERIAL(CModuleThing)
 public:
  LONG value = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << value;
    else
      ar >> value;
  }
};
IMPLEMENT_SERIAL(CModuleThing, CObject, 1)

// Shares its name with a class of the program that loads this module.
class CShared : public CObject {
  DECLARE_SERIAL(CShared)
};
IMPLEMENT_SERIAL(CShared, CObject, 1)
}  // namespace
