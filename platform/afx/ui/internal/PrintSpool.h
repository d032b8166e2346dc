// Where a printer DC's pages go: a PDF file the user named, or a queue of the print server
// (libcups: the server of CUPS_SERVER or the system's). The pages are written to a spool file
// first; the file or the queue gets them only when the document ends, so a job that cannot
// start, or is aborted, writes nothing where the user looks.
#pragma once

#include <string>

namespace zep::ui {

// The reason a print job cannot start or end, in the interface's language; empty when it can.
struct SpoolResult {
  bool ok = true;
  std::string why;
};

// Opens a spool file for a document bound for `file` (a name in the interface's code page; the
// spool file in the same folder, so that the end of the job is one rename) or, with `queue` set,
// for that queue (in the temporary folder, after the server said the queue is ready). `spool`
// receives the spool file's path, in UTF-8 as on disk.
SpoolResult OpenSpool(const std::string& queue, const std::string& file, std::string* spool);
// Hands the finished spool file to its file or queue; the spool file is gone afterwards.
SpoolResult CloseSpool(const std::string& queue, const std::string& file, const std::string& spool,
                       const std::string& title, int copies);
// Drops a spool file whose job was aborted.
void DropSpool(const std::string& spool);
// The print server's default queue, or empty.
std::string DefaultPrintQueue();

}  // namespace zep::ui
