// The piano roll inside the program's plug-in host on a real song: the framework's hosted-editor
// song and fake sections, with piano.so and the note palette registered by zepregsvr beside them
// and the piano held open for its test entry points.
#pragma once

#include "framework/tests/hosted/HostedEditor.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/piano/PianoIds.h"
#include "plugins/piano/PianoModule.h"

namespace zep::piano {

inline std::string PianoPath() { return fwtest::BinDir() + "/piano.so"; }

class PianoHosted : public fwtest::HostedEditor {
 protected:
  void SetUp() override {
    HostedEditor::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(std::system((fwtest::BinDir() + "/zepregsvr -s " + PianoPath()).c_str()), 0);
    // The window needs a palette: the module's alone.
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kNotePaletteKey);
    ASSERT_EQ(std::system((fwtest::BinDir() + "/zepregsvr -s " + fwtest::BinDir() + "/notepalette.so").c_str()), 0);
    // The registry was read before the piano was registered.
    SetPluginRegistry(nullptr);
    delete m_registry;
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
    m_piano = dlopen(PianoPath().c_str(), RTLD_NOW);
    ASSERT_NE(m_piano, nullptr) << dlerror();
    m_pianoWindows = reinterpret_cast<PianoWindowsFn>(dlsym(m_piano, kPianoWindowsSymbol));
    m_pianoFacts = reinterpret_cast<PianoFactsFn>(dlsym(m_piano, kPianoFactsSymbol));
    m_timeToX = reinterpret_cast<PianoTimeToXFn>(dlsym(m_piano, kPianoTimeToXSymbol));
    m_edit = reinterpret_cast<PianoEditFn>(dlsym(m_piano, kPianoEditSymbol));
    m_pianoBlocks = reinterpret_cast<PianoBlockListFn>(dlsym(m_piano, kPianoBlockListSymbol));
    ASSERT_TRUE(m_pianoWindows && m_pianoFacts && m_timeToX && m_edit && m_pianoBlocks);
  }
  void TearDown() override {
    HostedEditor::TearDown();
    if (m_piano) dlclose(m_piano);
  }
  HWND OpenPiano() {
    const POSITION entry = m_registry->FindByClsid(GuidToString(kPianoDocument).c_str());
    if (!entry) return nullptr;
    const POSITION pos = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
    if (!pos) return nullptr;
    m_instances.push_back(pos);
    return Song().Instances().GetAt(pos)->m_info.window;
  }
  PianoWindows PianoWnds(HWND frame) {
    PianoWindows w{};
    EXPECT_TRUE(m_pianoWindows(frame, &w)) << "no piano page in the frame";
    return w;
  }
  PianoFacts Facts(HWND frame) {
    PianoFacts f{};
    EXPECT_TRUE(m_pianoFacts(frame, &f));
    return f;
  }
  static void Settle() {
    for (int i = 0; i < 10; ++i) {
      AfxProcessEvents(20);
      AfxPumpPending();
    }
  }
  std::string UndoName() {
    std::string name;
    m_doc->GetUndoName(&name);
    return name;
  }

  void* m_piano = nullptr;
  PianoWindowsFn m_pianoWindows = nullptr;
  PianoFactsFn m_pianoFacts = nullptr;
  PianoTimeToXFn m_timeToX = nullptr;
  PianoEditFn m_edit = nullptr;
  PianoBlockListFn m_pianoBlocks = nullptr;
};

}  // namespace zep::piano
