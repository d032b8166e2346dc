// Spool files of printer DCs and their hand-over to a file or a print server's queue.
#include "platform/afx/ui/internal/PrintSpool.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/afx/ui/Resource.h"
#include "platform/win32/CodePage.h"

namespace zep::ui {
namespace {

// The layer's own texts in the interface's language, in its code page.
std::string Text(const char* english, const char* japanese) {
  return AfxGetUILanguage() == 1041 ? zep::Utf8ToAnsi(japanese, 932) : std::string(english);
}

std::string Formatted(const std::string& pattern, const std::string& a) {
  std::string out = pattern;
  if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, a);
  return out;
}

SpoolResult Fail(std::string why) { return {false, std::move(why)}; }

SpoolResult FileFailure(const std::string& file, int error) {
  return Fail(file + ": " + std::strerror(error));
}

// A queue takes a job while it is neither stopped nor refusing jobs, as its server tells.
SpoolResult QueueReady(const std::string& queue) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (!dest) {
    const char* server = cupsLastErrorString();
    return Fail(Formatted(Text("The printer \"%s\" cannot be reached", "プリンタ \"%s\" に接続できません"), queue) +
                (server && *server ? std::string(": ") + server : std::string()));
  }
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  SpoolResult r;
  if (state && std::atoi(state) == IPP_PSTATE_STOPPED)
    r = Fail(Formatted(Text("The printer \"%s\" is stopped.", "プリンタ \"%s\" は停止しています。"), queue));
  else if (accepting && (std::strcmp(accepting, "false") == 0 || std::strcmp(accepting, "0") == 0))
    r = Fail(Formatted(Text("The printer \"%s\" is not accepting jobs.", "プリンタ \"%s\" はジョブを受け付けていません。"),
                       queue));
  cupsFreeDests(1, dest);
  return r;
}

std::string FolderOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// A new empty file from a mkstemp pattern, with the permissions a file the user makes gets.
SpoolResult MakeSpool(std::string pattern, std::string* spool) {
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return {false, std::strerror(errno)};
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  *spool = pattern;
  return {};
}

}  // namespace

SpoolResult OpenSpool(const std::string& queue, const std::string& file, std::string* spool) {
  spool->clear();
  if (!queue.empty()) {
    if (SpoolResult ready = QueueReady(queue); !ready.ok) return ready;
    const char* tmp = std::getenv("TMPDIR");
    SpoolResult made = MakeSpool(std::string(tmp && *tmp ? tmp : "/tmp") + "/zep-print-XXXXXX", spool);
    if (!made.ok) return Fail(Formatted(Text("No spool file for the printer \"%s\"", "プリンタ \"%s\" のスプールファイルを作れません"),
                                        queue) + ": " + made.why);
    return {};
  }
  if (file.empty()) return Fail(Text("No printer is chosen.", "プリンタが選ばれていません。"));
  // The name in the interface's code page, as the program holds it; on disk in UTF-8.
  const std::string path = zep::AnsiToUtf8(file);
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return FileFailure(file, EISDIR);
    if (access(path.c_str(), W_OK) != 0) return FileFailure(file, errno);
  }
  const std::string folder = FolderOf(path);
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  SpoolResult made = MakeSpool(folder + "/." + name + ".XXXXXX", spool);
  if (!made.ok) return Fail(file + ": " + made.why);
  return {};
}

SpoolResult CloseSpool(const std::string& queue, const std::string& file, const std::string& spool,
                       const std::string& title, int copies) {
  if (!queue.empty()) {
    cups_option_t* options = nullptr;
    int count = 0;
    if (copies > 1) count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), spool.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    const char* why = cupsLastErrorString();
    std::remove(spool.c_str());
    if (job <= 0) return Fail(why && *why ? why : Formatted(Text("The printer \"%s\" refused the job.", "プリンタ \"%s\" がジョブを拒否しました。"), queue));
    return {};
  }
  // The pages on the disk before the chosen name points at them, and the name on the disk after:
  // a crash leaves the earlier file or the whole new one.
  const std::string target = zep::AnsiToUtf8(file);
  const int fd = ::open(spool.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  int error = errno;
  if (fd >= 0) ::close(fd);
  if (!synced || std::rename(spool.c_str(), target.c_str()) != 0) {
    if (synced) error = errno;
    std::remove(spool.c_str());
    return FileFailure(file, error);
  }
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

void DropSpool(const std::string& spool) {
  if (!spool.empty()) std::remove(spool.c_str());
}

std::string DefaultPrintQueue() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) return {};
  std::string name = dest->name ? dest->name : "";
  cupsFreeDests(1, dest);
  return name;
}

}  // namespace zep::ui
