// The Import Audio dialog's audition against an application of the test's own, which logs the
// previews it is asked to start and stop: "Auto Audition" follows the selection from file to file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/dialogs/audio/ImportWaveDlg.h"
#include "platform/afx/ui/App.h"

namespace {

CWinApp theApp("ZepImportWaveDlgTest");

class LoggedAudition final : public IImportAudition {
 public:
  int mode = 1;
  std::vector<std::string> log;
  BOOL StartPreview(const char* path) override {
    const std::string name = std::filesystem::path(path).filename().string();
    log.push_back("start " + name);
    return name.find(".wav") != std::string::npos;
  }
  void StopPreview() override { log.emplace_back("stop"); }
  BOOL IsPreviewPlaying() override { return TRUE; }
  int GetAudioMode() override { return mode; }
  void ToggleAudioMode(int bits) override { mode ^= bits; }
};

// The dialog as the file list drives it: each call is the user selecting another file.
class SelectingImportDlg final : public CImportWaveDlg {
 public:
  using CImportWaveDlg::CImportWaveDlg;
  void Select(const std::string& path) {
    m_paths.RemoveAll();
    m_paths.AddTail(path.c_str());
    OnFileNameChange();
  }
};

struct SelectionScript {
  std::vector<std::string> selections;
  std::vector<bool> buttonEnabled;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<SelectionScript*>(self);
    auto* d = begin && modal ? dynamic_cast<SelectingImportDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    d->CheckDlgButton(CImportWaveDlg::kAutoAudition, BST_CHECKED);
    for (const std::string& path : s->selections) {
      d->Select(path);
      s->buttonEnabled.push_back(d->GetDlgItem(CImportWaveDlg::kAudition)->IsWindowEnabled() != FALSE);
    }
  }
};

void WriteShortWave(const std::string& path) {
  auto word = [](std::ofstream& o, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::ofstream o(path, std::ios::binary);
  const uint32_t data = 16;
  o << "RIFF";
  word(o, 36 + data, 4);
  o << "WAVEfmt ";
  word(o, 16, 4);
  word(o, 1, 2);
  word(o, 2, 2);
  word(o, 44100, 4);
  word(o, 44100 * 4, 4);
  word(o, 4, 2);
  word(o, 16, 2);
  o << "data";
  word(o, data, 4);
  for (uint32_t i = 0; i < data; ++i) o.put('\0');
}

TEST(ImportWaveDialog, AutoAuditionFollowsTheSelectionWhileAudioIsOn) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zep_import_audition";
  std::filesystem::create_directories(folder);
  const std::string first = (folder / "first.wav").string(), second = (folder / "second.wav").string(),
                    other = (folder / "notes.txt").string();
  WriteShortWave(first);
  WriteShortWave(second);
  std::ofstream(other) << "not audio";

  struct Row {
    const char* what;
    int mode;
    std::vector<std::string> log;
    std::vector<bool> enabled;
  } rows[] = {
      // Each new file ends the running audition and starts its own; a file of no known format
      // ends it too, and its own start fails, leaving nothing playing when the dialog closes.
      {"audio on", 1,
       {"start first.wav", "stop", "start second.wav", "stop", "start notes.txt"},
       {true, true, false}},
      {"audio off", 0, {}, {false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LoggedAudition audition;
    audition.mode = row.mode;
    // The box opens as it was left; the script then checks it, and closing keeps that.
    theApp.WriteProfileInt("Settings", "ImportDialog Auto Audition", 0);
    SelectionScript script{{first, second, other}, {}};
    AfxAddModalListener(&SelectionScript::OnModal, &script);
    CFileDialog::SetAutoAnswer(other.c_str());
    {
      SelectingImportDlg dialog(folder.string(), &audition);
      dialog.DoModal();
    }
    AfxRemoveModalListener(&SelectionScript::OnModal, &script);
    EXPECT_EQ(audition.log, row.log);
    EXPECT_EQ(script.buttonEnabled, row.enabled);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "ImportDialog Auto Audition", 0), 1);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
