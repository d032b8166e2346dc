// Page set-up, the print job of views through the toolkit's print dialog to files and to the
// queues of a print server of the test's own, and print preview.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QDoubleSpinBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Print.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/CodePage.h"
#include "testing/ToolCheck.h"

// The program's syncs and renames while a test watches them, in order: "fsync <path>" and
// "rename <from> <to>". The calls themselves go on to the system's.
namespace {
bool g_watchFiles = false;
std::vector<std::string> g_fileCalls;
std::string PathOf(int fd) {
  char path[PATH_MAX] = {};
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (g_watchFiles) g_fileCalls.push_back("fsync " + PathOf(fd));
  return real(fd);
}

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (g_watchFiles) g_fileCalls.push_back(std::string("rename ") + from + " " + to);
  return real(from, to);
}

namespace {

CWinApp theApp("ZepPrintTest");

std::vector<std::string> g_log;

// The print server of this test program: started before the first test, so that the toolkit and
// the print library never reach another; queues that take jobs, are stopped, refuse jobs.
struct PrintServer : ::testing::Environment {
  static inline std::string dir, problem;
  static std::string Device(const std::string& queue) { return dir + "/" + queue + ".pdf"; }
  void SetUp() override {
    char pattern[] = "/tmp/zep-print-cupsd.XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    const char* source = std::getenv("ZEP_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/testing/cupsd.sh";
    const std::string server = ::zep::testing::CommandOutput("bash " + script + " start " + dir + " " +
                                                             std::to_string(getpid()) + " 2>&1");
    const std::string socket = dir + "/cups.sock";
    setenv("CUPS_SERVER", socket.c_str(), 1);
    if (server.find(socket) == std::string::npos) {
      problem = "the test's print server (cupsd, packages cups-daemon and cups-client): " + server;
      return;
    }
    for (const char* q : {"zep-ready", "zep-stopped", "zep-refusing"})
      if (!::zep::testing::CommandSucceeds("bash " + script + " queue " + dir + " " + q + " " + Device(q)))
        problem = std::string("no queue ") + q;
    ::zep::testing::CommandSucceeds("cupsdisable -r 'out of paper' zep-stopped");
    ::zep::testing::CommandSucceeds("cupsreject -r 'closed for the night' zep-refusing");
  }
  void TearDown() override {
    const char* source = std::getenv("ZEP_SOURCE_DIR");
    if (dir.empty()) return;
    ::zep::testing::CommandSucceeds("bash " + std::string(source ? source : ".") + "/testing/cupsd.sh stop " + dir);
    ::zep::testing::CommandSucceeds("rm -rf '" + dir + "'");
  }
};
const auto* const g_server = ::testing::AddGlobalTestEnvironment(new PrintServer);

// Message boxes are answered here and remembered.
std::vector<std::string> g_boxes;
int g_boxAnswer = IDOK;
int AnswerBox(LPCTSTR text, LPCTSTR, UINT) {
  g_boxes.emplace_back(text ? text : "");
  return g_boxAnswer;
}

// The toolkit's print dialog answered as a user would once it shows: `fill` sets its fields and
// says whether to press Print or Cancel. A dialog still there after Print (the user said No to
// replacing a file) is cancelled; the toolkit's own questions are counted and answered yes; and
// whatever modal window is left after a while is closed, so a run whose dialog never comes ends.
struct DialogRun {
  std::function<bool(QPrintDialog*)> fill;
  int dialogs = 0;
  std::vector<std::string> toolkitQuestions;
  bool pressed = false;
};

QDialogButtonBox* ButtonsOf(QDialog* d) {
  for (QDialogButtonBox* b : d->findChildren<QDialogButtonBox*>())
    if (b->window() == d) return b;
  return nullptr;
}

void DriveDialog(DialogRun& run, const std::function<void()>& start) {
  auto* poll = new QTimer;
  int ticks = 0;
  QPrintDialog* handled = nullptr;
  QObject::connect(poll, &QTimer::timeout, poll, [&] {
    QWidget* top = QApplication::activeModalWidget();
    if (++ticks > 400) {  // eight seconds
      if (top) top->close();
      return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(top)) {
      run.toolkitQuestions.push_back(box->text().toStdString());
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      else box->accept();
      return;
    }
    auto* d = qobject_cast<QPrintDialog*>(top);
    if (!d) return;
    if (d == handled) {
      d->reject();
      return;
    }
    handled = d;
    ++run.dialogs;
    const bool print = run.fill(d);
    QDialogButtonBox* buttons = ButtonsOf(d);
    if (print && buttons) {
      run.pressed = true;
      buttons->button(QDialogButtonBox::Ok)->click();
    } else {
      d->reject();
    }
  });
  poll->start(20);
  start();
  delete poll;
}

// Print to a file of that name, chosen in the dialog as a user does.
bool ChooseFile(QPrintDialog* d, const std::string& path) {
  auto* printers = d->findChild<QComboBox*>("printers");
  auto* file = d->findChild<QLineEdit*>("filename");
  if (!printers || !file) return ADD_FAILURE() << "the dialog has no printer list or file field", false;
  printers->setCurrentIndex(printers->count() - 1);  // "Print to File (PDF)"
  file->setText(QString::fromStdString(path));
  return true;
}

bool ChooseQueue(QPrintDialog* d, const std::string& queue) {
  auto* printers = d->findChild<QComboBox*>("printers");
  const int at = printers ? printers->findText(QString::fromStdString(queue)) : -1;
  if (at < 0) return ADD_FAILURE() << "the dialog does not list " << queue, false;
  printers->setCurrentIndex(at);
  return true;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

// A queue's device file once the server has written the whole job (it ends with the PDF's end
// mark), or empty after ten seconds.
std::string WaitForDevice(const std::string& path) {
  for (int i = 0; i < 100; ++i) {
    const std::string data = ReadAll(path);
    if (data.size() > 8 && data.rfind("%%EOF") != std::string::npos && data.rfind("%%EOF") + 8 >= data.size())
      return data;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// Three pages; page n paints a black band across the n-th quarter of the page width, in
// tenths of a millimetre.
class PageView : public CView {
  DECLARE_DYNCREATE(PageView)
 public:
  WORD from = 0, to = 0;  // a page range the print dialog gives, when set
  bool pagedLate = false;  // the pages are known only once the print dialog has answered
  CString jobName;        // the job's name, when set
  CString GetPrintJobName() override { return jobName.IsEmpty() ? CView::GetPrintJobName() : jobName; }
  CRect lastDraw;
  int lastHorzSize = 0;
  BOOL lastPrinting = FALSE, lastPreview = FALSE;
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    g_log.push_back("prepare");
    if (!pagedLate) info->SetMaxPage(3);
    if (!DoPreparePrinting(info)) return FALSE;
    if (pagedLate) info->SetMaxPage(3);
    if (from) {
      info->m_pPD->m_pd.Flags |= PD_PAGENUMS;
      info->m_pPD->m_pd.nFromPage = from;
      info->m_pPD->m_pd.nToPage = to;
    }
    return TRUE;
  }
  void OnBeginPrinting(CDC*, CPrintInfo*) override { g_log.push_back("begin"); }
  void OnEndPrinting(CDC*, CPrintInfo*) override { g_log.push_back("end"); }
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override {
    if (info) dc->SetMapMode(MM_LOMETRIC);
  }
  UINT cancelAt = 0;                   // the page whose printing presses the status window's Cancel
  std::vector<std::string> statusTexts;  // its four texts at each page
  std::string cancelLabel;               // and its Cancel button's
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    g_log.push_back("page" + std::to_string(info->m_nCurPage));
    HWND status = nullptr;
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          if (!::IsWindowVisible(w) || !::GetDlgItem(w, 204)) return TRUE;
          *reinterpret_cast<HWND*>(p) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&status));
    if (status) {
      std::string texts;
      for (int id = 201; id <= 204; ++id) {
        char text[256] = {};
        ::GetWindowText(::GetDlgItem(status, id), text, sizeof text);
        texts += std::string(id > 201 ? "|" : "") + text;
      }
      statusTexts.push_back(texts);
      char cancel[64] = {};
      ::GetWindowText(::GetDlgItem(status, IDCANCEL), cancel, sizeof cancel);
      cancelLabel = cancel;
      if (info->m_nCurPage == cancelAt)
        ::SendMessage(status, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(status, IDCANCEL)));
    }
    lastDraw = info->m_rectDraw;
    lastHorzSize = dc->GetDeviceCaps(HORZSIZE);
    lastPrinting = dc->IsPrinting();
    lastPreview = info->m_bPreview;
    int q = info->m_rectDraw.Width() / 4;
    int x = q * static_cast<int>(info->m_nCurPage - 1);
    dc->FillSolidRect(CRect(x, 0, x + q, info->m_rectDraw.bottom), RGB(0, 0, 0));
  }
  void OnDraw(CDC*) override {}
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PageView, CView)
BEGIN_MESSAGE_MAP(PageView, CView)
  ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

class PageDoc : public CDocument {
  DECLARE_DYNCREATE(PageDoc)
};
IMPLEMENT_DYNCREATE(PageDoc, CDocument)

// Keeps the status texts it is sent.
class StatusFrame : public CFrameWnd {
  DECLARE_DYNCREATE(StatusFrame)
 public:
  std::vector<std::string> texts;
  afx_msg LRESULT OnStatus(WPARAM wp, LPARAM lp) {
    texts.push_back(lp ? reinterpret_cast<LPCTSTR>(lp) : "#" + std::to_string(wp));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(StatusFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(StatusFrame, CFrameWnd)
  ON_MESSAGE(WM_SETMESSAGESTRING, &StatusFrame::OnStatus)
END_MESSAGE_MAP()

struct Fixture : ::testing::Test {
  StatusFrame* frame = nullptr;
  PageView* view = nullptr;
  std::string pdf;
  void SetUp() override {
    g_log.clear();
    g_boxes.clear();
    g_boxAnswer = IDOK;
    AfxSetMessageBoxHook(&AnswerBox);
    AfxGetPrinterSettings() = AfxPrinterSettings();
    pdf = ::testing::TempDir() + "zep-print-job-" + std::to_string(getpid()) + ".pdf";
    std::remove(pdf.c_str());
    AfxGetPrinterSettings().strOutput = pdf.c_str();
    AfxGetPrinterSettings().nDpi = 72;
    auto* doc = new PageDoc;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(PageView);
    ctx.m_pCurrentDoc = doc;
    frame = new StatusFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Print", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 500), nullptr, nullptr, 0, &ctx));
    frame->InitialUpdateFrame(doc, TRUE);
    view = static_cast<PageView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    if (frame) frame->DestroyWindow();
    AfxPumpPending();
    AfxSetMessageBoxHook(nullptr);
  }
  // Mean grey (0..255) in a column of every page of the written file, by page.
  std::vector<std::vector<int>> PageColumns() { return PageColumnsOf(pdf); }
  std::vector<std::vector<int>> PageColumnsOf(const std::string& file) {
    std::string base = ::testing::TempDir() + "zep-print-job-" + std::to_string(getpid());
    for (int i = 1; i <= 4; ++i) std::remove((base + "-" + std::to_string(i) + ".pgm").c_str());
    std::string cmd = "pdftoppm -r 10 -gray '" + file + "' " + base;
    std::vector<std::vector<int>> pages;
    if (std::system(cmd.c_str()) != 0) return pages;
    for (int i = 1;; ++i) {
      FILE* f = std::fopen((base + "-" + std::to_string(i) + ".pgm").c_str(), "rb");
      if (!f) break;
      int w = 0, h = 0, maxv = 0;
      std::vector<int> quarters;
      if (std::fscanf(f, "P5 %d %d %d", &w, &h, &maxv) == 3) {
        std::fgetc(f);
        std::vector<unsigned char> px(static_cast<size_t>(w * h));
        if (std::fread(px.data(), 1, px.size(), f) == px.size())
          for (int q = 0; q < 4; ++q) quarters.push_back(px[static_cast<size_t>((h / 2) * w + q * w / 4 + w / 8)]);
      }
      std::fclose(f);
      pages.push_back(quarters);
    }
    return pages;
  }
};

// The whole A4 page in tenths of a millimetre, y upward, to the device's rounding.
void ExpectA4(const CRect& r) {
  EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
  EXPECT_NEAR(r.right, 2100, 4);
  EXPECT_NEAR(r.bottom, -2970, 4);
}

// Which quarter of the page is black: the page number drawn there.
int BlackQuarter(const std::vector<int>& q) {
  for (size_t i = 0; i < q.size(); ++i)
    if (q[i] < 60) return static_cast<int>(i) + 1;
  return 0;
}

TEST_F(Fixture, PrintJobRunsTheHooksOverThePageRange) {
  struct Case { WORD from, to; std::vector<int> pages; };
  const Case cases[] = {{0, 0, {1, 2, 3}}, {2, 3, {2, 3}}, {3, 1, {3, 2, 1}}, {2, 9, {2, 3}}};
  for (const Case& c : cases) {
    g_log.clear();
    view->from = c.from;
    view->to = c.to;
    CPrintDialog::SetAutoAnswer(IDOK);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    std::vector<std::string> want = {"prepare", "begin"};
    for (int p : c.pages) want.push_back("page" + std::to_string(p));
    want.push_back("end");
    EXPECT_EQ(g_log, want) << c.from << "-" << c.to;
    auto pages = PageColumns();
    ASSERT_EQ(pages.size(), c.pages.size());
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(BlackQuarter(pages[i]), c.pages[i]);
  }
  // The drawing area is the whole A4 page in the view's mapping.
  ExpectA4(view->lastDraw);
  EXPECT_TRUE(view->lastPrinting);
  EXPECT_FALSE(view->lastPreview);

  // Cancelling the print dialog ends the job before it begins.
  g_log.clear();
  std::remove(pdf.c_str());
  CPrintDialog::SetAutoAnswer(IDCANCEL);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(g_log, std::vector<std::string>{"prepare"});
  FILE* f = std::fopen(pdf.c_str(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f) std::fclose(f);
}

// The toolkit's print dialog, answered as a user would: it opens on all pages and on the
// printer settings (paper, orientation, margins); Print as it opens prints every page, whether the
// view knew its pages before the dialog or only after it; a range typed in prints that range; the
// settings come back as they went in.
TEST_F(Fixture, ThePrintDialogPrintsAllPagesUnlessARangeIsChosen) {
  struct Case { bool pagedLate; int from, to; std::vector<int> pages; int shownTo; };
  const Case cases[] = {{false, 0, 0, {1, 2, 3}, 3}, {true, 0, 0, {1, 2, 3}, -1}, {false, 2, 3, {2, 3}, 3},
                        {true, 2, 2, {2}, -1}};
  AfxPrinterSettings& settings = AfxGetPrinterSettings();
  settings.nPaperWidth = 2159;  // Letter, on its side, 15 mm all round
  settings.nPaperHeight = 2794;
  settings.nOrientation = DMORIENT_LANDSCAPE;
  settings.rcMargin = {150, 150, 150, 150};
  for (const Case& c : cases) {
    g_log.clear();
    std::remove(pdf.c_str());
    view->pagedLate = c.pagedLate;
    bool allShown = false;
    int shownTo = 0;
    QPageLayout shownPage;
    DialogRun run;
    run.fill = [&](QPrintDialog* d) {
      auto* all = d->findChild<QRadioButton*>("printAll");
      auto* range = d->findChild<QRadioButton*>("printRange");
      auto* from = d->findChild<QSpinBox*>("from");
      auto* to = d->findChild<QSpinBox*>("to");
      if (!all || !range || !from || !to) return ADD_FAILURE() << "no page range in the dialog", false;
      allShown = all->isChecked();
      shownTo = to->maximum();
      shownPage = d->printer()->pageLayout();
      if (c.from) {
        range->setChecked(true);
        from->setValue(c.from);
        to->setValue(c.to);
      }
      return ChooseFile(d, pdf);
    };
    DriveDialog(run, [&] { frame->SendMessage(WM_COMMAND, ID_FILE_PRINT); });
    EXPECT_EQ(run.dialogs, 1) << "the toolkit's print dialog opens";
    EXPECT_TRUE(allShown) << "the dialog opens on all pages";
    if (c.shownTo > 0) {
      EXPECT_EQ(shownTo, c.shownTo) << "the range offered is the document's";
    }
    EXPECT_EQ(shownPage.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(shownPage.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(shownPage.margins(QPageLayout::Millimeter).left(), 15.0, 0.1);
    std::vector<std::string> want = {"prepare", "begin"};
    for (int p : c.pages) want.push_back("page" + std::to_string(p));
    want.push_back("end");
    EXPECT_EQ(g_log, want) << c.pagedLate << " " << c.from << "-" << c.to;
    auto pages = PageColumns();
    ASSERT_EQ(pages.size(), c.pages.size());
    EXPECT_EQ(settings.nPaperWidth, 2159);
    EXPECT_EQ(settings.nPaperHeight, 2794);
    EXPECT_EQ(settings.nOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(settings.rcMargin.top, 150);
  }
  view->pagedLate = false;
}

// The file the user names in the dialog is the one written, synced before it takes the name, and
// the next dialog prints to it again.
TEST_F(Fixture, ThePrintDialogWritesTheFileTheUserNames) {
  AfxGetPrinterSettings().strOutput.Empty();
  const std::string chosen = ::testing::TempDir() + "zep-chosen-" + std::to_string(getpid()) + ".pdf";
  std::remove(chosen.c_str());
  DialogRun run;
  run.fill = [&](QPrintDialog* d) { return ChooseFile(d, chosen); };
  g_fileCalls.clear();
  g_watchFiles = true;
  DriveDialog(run, [&] { frame->SendMessage(WM_COMMAND, ID_FILE_PRINT); });
  g_watchFiles = false;
  ASSERT_EQ(run.dialogs, 1) << "the toolkit's print dialog opens";
  // As safe as a save: the pages synced before they take the file's name, the folder after.
  std::string spool;
  size_t renamed = g_fileCalls.size();
  for (size_t i = 0; i < g_fileCalls.size(); ++i) {
    const std::string& c = g_fileCalls[i];
    if (c.rfind("rename ", 0) == 0 && c.size() > chosen.size() && c.compare(c.size() - chosen.size(), chosen.size(), chosen) == 0) {
      spool = c.substr(7, c.size() - 8 - chosen.size());
      renamed = i;
    }
  }
  ASSERT_LT(renamed, g_fileCalls.size()) << "the pages took the file's name by a rename";
  const std::vector<std::string> before(g_fileCalls.begin(), g_fileCalls.begin() + static_cast<std::ptrdiff_t>(renamed));
  const std::vector<std::string> after(g_fileCalls.begin() + static_cast<std::ptrdiff_t>(renamed), g_fileCalls.end());
  EXPECT_NE(std::find(before.begin(), before.end(), "fsync " + spool), before.end()) << "the pages were not synced";
  const std::string folder = chosen.substr(0, chosen.find_last_of('/'));
  EXPECT_NE(std::find(after.begin(), after.end(), "fsync " + folder), after.end()) << "the folder was not synced";
  auto pages = PageColumnsOf(chosen);
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(BlackQuarter(pages[i]), static_cast<int>(i) + 1);
  EXPECT_EQ(zep::AnsiToUtf8(static_cast<LPCTSTR>(AfxGetPrinterSettings().strOutput)), chosen);
  EXPECT_TRUE(AfxGetPrinterSettings().strPrinter.IsEmpty());
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();

  // The next dialog prints to the file again: the file is the destination chosen, its name in
  // the field, and Print writes it.
  std::string offered;
  bool fileChosen = false, fieldOpen = false;
  std::remove(chosen.c_str());
  DialogRun again;
  again.fill = [&](QPrintDialog* d) {
    auto* printers = d->findChild<QComboBox*>("printers");
    auto* file = d->findChild<QLineEdit*>("filename");
    if (!printers || !file) return ADD_FAILURE() << "the dialog has no printer list or file field", false;
    offered = file->text().toStdString();
    fileChosen = printers->currentIndex() == printers->count() - 1;
    fieldOpen = file->isEnabled();
    return true;
  };
  DriveDialog(again, [&] { frame->SendMessage(WM_COMMAND, ID_FILE_PRINT); });
  EXPECT_EQ(offered, chosen);
  EXPECT_TRUE(fileChosen) << "the dialog opened on a queue";
  EXPECT_TRUE(fieldOpen);
  EXPECT_EQ(PageColumnsOf(chosen).size(), 3u) << "the second job went to the file";
  std::remove(chosen.c_str());
}

// A file that exists is replaced only when the user says yes, asked once: No leaves the file as it
// was (and the dialog open, to choose another name).
TEST_F(Fixture, AnExistingFileIsReplacedOnlyWhenTheUserAgreesAskedOnce) {
  const std::string before = "an earlier file\n";
  for (const int answer : {IDNO, IDYES}) {
    { std::ofstream(pdf, std::ios::binary) << before; }
    g_boxes.clear();
    g_log.clear();
    g_boxAnswer = answer;
    DialogRun run;
    run.fill = [&](QPrintDialog* d) { return ChooseFile(d, pdf); };
    DriveDialog(run, [&] { frame->SendMessage(WM_COMMAND, ID_FILE_PRINT); });
    ASSERT_EQ(run.dialogs, 1);
    EXPECT_TRUE(run.toolkitQuestions.empty()) << "asked twice: " << run.toolkitQuestions.front();
    ASSERT_EQ(g_boxes.size(), 1u) << "the user is asked once";
    EXPECT_NE(g_boxes[0].find(pdf), std::string::npos) << g_boxes[0];
    if (answer == IDNO) {
      EXPECT_EQ(ReadAll(pdf), before) << "not replaced without consent";
      EXPECT_EQ(g_log, std::vector<std::string>{"prepare"});
    } else {
      EXPECT_EQ(PageColumns().size(), 3u) << "replaced once the user agreed";
    }
  }
}

// A file that cannot be written and a queue that is stopped or refuses jobs give message 61702
// with the reason; nothing is written; a ready queue gets the PDF as printed.
TEST_F(Fixture, APrintThatCannotStartSaysWhyAndWritesNothing) {
  ZEP_REQUIRE_TOOL(PrintServer::problem.empty(), PrintServer::problem);
  const std::string folderIsAFile = ::testing::TempDir() + "zep-print-not-a-folder-" + std::to_string(getpid());
  { std::ofstream(folderIsAFile) << "a file\n"; }
  struct Case { std::string file, queue, reason; };
  const Case cases[] = {{"/nonexistent-zep-folder/song.pdf", "", "No such file or directory"},
                        {folderIsAFile + "/song.pdf", "", "Not a directory"},
                        {"", "zep-stopped", "is stopped"},
                        {"", "zep-refusing", "is not accepting jobs"}};
  for (const Case& c : cases) {
    g_boxes.clear();
    g_log.clear();
    DialogRun run;
    run.fill = [&](QPrintDialog* d) { return c.queue.empty() ? ChooseFile(d, c.file) : ChooseQueue(d, c.queue); };
    DriveDialog(run, [&] { frame->SendMessage(WM_COMMAND, ID_FILE_PRINT); });
    const std::string what = c.queue.empty() ? c.file : c.queue;
    ASSERT_EQ(run.dialogs, 1) << what;
    ASSERT_EQ(g_boxes.size(), 1u) << what << ": one message";
    EXPECT_EQ(g_boxes[0].rfind("Failed to start print job.", 0), 0u) << g_boxes[0];
    EXPECT_NE(g_boxes[0].find(c.reason), std::string::npos) << g_boxes[0];
    EXPECT_EQ(g_log, (std::vector<std::string>{"prepare", "begin", "end"})) << what << ": no page printed";
    EXPECT_FALSE(Exists(c.queue.empty() ? c.file : PrintServer::Device(c.queue))) << what;
  }
  std::remove(folderIsAFile.c_str());

  g_boxes.clear();
  DialogRun ready;
  ready.fill = [&](QPrintDialog* d) { return ChooseQueue(d, "zep-ready"); };
  DriveDialog(ready, [&] { frame->SendMessage(WM_COMMAND, ID_FILE_PRINT); });
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_STREQ(AfxGetPrinterSettings().strPrinter, "zep-ready");
  const std::string sent = WaitForDevice(PrintServer::Device("zep-ready"));
  ASSERT_EQ(sent.rfind("%PDF", 0), 0u) << "the queue's device holds the PDF as sent";
  auto pages = PageColumnsOf(PrintServer::Device("zep-ready"));
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(BlackQuarter(pages[i]), static_cast<int>(i) + 1);
}

// The status window shows the job and the page while it prints; its Cancel stops the job after
// the page and leaves no file.
TEST_F(Fixture, TheStatusWindowShowsEachPageAndItsCancelAbortsTheJob) {
  view->jobName = "Status Song";
  g_log.clear();
  CPrintDialog::SetAutoAnswer(IDOK);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  const std::string file = AfxGetPrinterSettings().strOutput.IsEmpty() ? std::string("Status Song.pdf")
                                                                        : std::string(AfxGetPrinterSettings().strOutput);
  ASSERT_EQ(view->statusTexts.size(), 3u);
  EXPECT_EQ(view->statusTexts[0], "Status Song|PDF|" + file + "|Page 1");
  EXPECT_EQ(view->statusTexts[2], "Status Song|PDF|" + file + "|Page 3");

  view->statusTexts.clear();
  view->cancelAt = 2;
  g_log.clear();
  std::remove(file.c_str());
  CPrintDialog::SetAutoAnswer(IDOK);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(g_log, (std::vector<std::string>{"prepare", "begin", "page1", "page2", "end"}));
  FILE* f = std::fopen(file.c_str(), "rb");
  EXPECT_EQ(f, nullptr) << "an aborted job leaves no file";
  if (f) std::fclose(f);
  view->cancelAt = 0;
  view->jobName.Empty();
}

TEST_F(Fixture, TheJobNameIsCutTo31Characters) {
  view->jobName = "A Song Title Of Forty Characters, Longer";
  const std::string cut = "A Song Title Of Forty Characters, Longer";
  CPrintDialog::SetAutoAnswer(IDOK);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  const std::string info = ::zep::testing::CommandOutput("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Title:           " + cut.substr(0, 31) + "\n"), std::string::npos) << info;
  view->jobName.Empty();
}

// Print Setup is the toolkit's page set-up over the printer settings: it opens on their paper,
// orientation and margins, and what the user changes there is what later jobs print on.
TEST_F(Fixture, PrintSetupIsTheToolkitsPageSetupOverTheSettings) {
  AfxPrinterSettings& settings = AfxGetPrinterSettings();
  settings.nPaperWidth = 2159;  // Letter
  settings.nPaperHeight = 2794;
  settings.rcMargin = {100, 100, 100, 100};
  QPageLayout shown;
  bool answered = false;
  auto* poll = new QTimer;
  int ticks = 0;
  QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
    QWidget* top = QApplication::activeModalWidget();
    auto* d = qobject_cast<QPageSetupDialog*>(top);
    if (!d) {
      if (++ticks > 400 && top) top->close();
      return;
    }
    poll->stop();
    shown = d->printer()->pageLayout();
    auto* landscape = d->findChild<QRadioButton*>("landscape");
    auto* top_ = d->findChild<QDoubleSpinBox*>("topMargin");
    if (landscape && top_) {
      landscape->click();
      top_->setValue(20.0);  // in the dialog's unit, millimetres for metric paper
      answered = true;
    }
    d->accept();
  });
  poll->start(20);
  AfxFilePrintSetup(frame);
  delete poll;
  EXPECT_EQ(shown.pageSize().id(), QPageSize::Letter) << "the set-up opens on the settings' paper";
  EXPECT_NEAR(shown.margins(QPageLayout::Millimeter).left(), 10.0, 0.1);
  ASSERT_TRUE(answered) << "the toolkit's page set-up with orientation and margins";
  EXPECT_EQ(settings.nPaperWidth, 2159) << settings.nPaperHeight;
  EXPECT_EQ(settings.nPaperHeight, 2794);
  EXPECT_EQ(settings.nOrientation, DMORIENT_LANDSCAPE);
  EXPECT_NEAR(settings.rcMargin.top, 200, 10) << settings.rcMargin.top;
  // Later printer DCs are Letter on its side.
  CPrintDialog pd(FALSE);
  CDC dc;
  dc.Attach(pd.CreatePrinterDC());
  EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 279);
  EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), 216);
}

TEST_F(Fixture, PageSetupStoresPaperOrientationAndMargins) {
  CPageSetupDialog cancel;
  cancel.m_nOrientation = DMORIENT_LANDSCAPE;
  CPageSetupDialog::SetAutoAnswer(IDCANCEL);
  EXPECT_EQ(cancel.DoModal(), IDCANCEL);
  EXPECT_EQ(AfxGetPrinterSettings().nOrientation, DMORIENT_PORTRAIT);

  CPageSetupDialog dlg;  // hundredths of a millimetre
  EXPECT_EQ(dlg.GetPaperSize(), CSize(21000, 29700));
  dlg.m_nOrientation = DMORIENT_LANDSCAPE;
  dlg.m_psd.rtMargin = {1000, 2000, 1500, 500};
  CPageSetupDialog::SetAutoAnswer(IDOK);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPaperSize(), CSize(29700, 21000));
  const AfxPrinterSettings& s = AfxGetPrinterSettings();
  EXPECT_EQ(s.nOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(s.rcMargin.left, 100);
  EXPECT_EQ(s.rcMargin.top, 200);
  EXPECT_EQ(s.rcMargin.bottom, 50);
  // In thousandths of an inch when not asked for millimetres.
  CPageSetupDialog inches(PSD_MARGINS);
  RECT m{};
  inches.GetMargins(&m, nullptr);
  EXPECT_EQ(m.left, 394);
  // Later printer DCs are landscape.
  CPrintDialog pd(FALSE);
  CDC dc;
  dc.Attach(pd.CreatePrinterDC());
  EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 297);
  EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), 210);
}

TEST_F(Fixture, PreviewShowsPagesAndClosesBackToTheView) {
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  auto* pv = dynamic_cast<CPreviewView*>(frame->GetActiveView());
  ASSERT_NE(pv, nullptr);
  EXPECT_FALSE(view->IsWindowVisible());
  EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST), pv);
  ASSERT_NE(pv->m_pToolBar, nullptr);
  CWnd* next = pv->m_pToolBar->GetDlgItem(AFX_ID_PREVIEW_NEXT);
  CWnd* prev = pv->m_pToolBar->GetDlgItem(AFX_ID_PREVIEW_PREV);
  CWnd* two = pv->m_pToolBar->GetDlgItem(AFX_ID_PREVIEW_NUMPAGE);
  ASSERT_TRUE(next && prev && two);
  EXPECT_TRUE(next->IsWindowEnabled());
  EXPECT_FALSE(prev->IsWindowEnabled());
  ASSERT_FALSE(frame->texts.empty());
  EXPECT_EQ(frame->texts.back(), "Page 1");

  // The page is drawn through a printer DC and shown: the first quarter of page 1 is black.
  pv->UpdateWindow();
  EXPECT_TRUE(view->lastPrinting);
  EXPECT_TRUE(view->lastPreview);
  EXPECT_EQ(view->lastHorzSize, 210);
  ExpectA4(view->lastDraw);
  {
    CRect r = pv->PageRect(0);
    CClientDC dc(pv);
    EXPECT_EQ(dc.GetPixel(r.left + r.Width() / 8, r.CenterPoint().y), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(r.left + r.Width() * 5 / 8, r.CenterPoint().y), RGB(255, 255, 255));
  }

  // Buttons reach the preview: page moves, two pages, zoom.
  pv->m_pToolBar->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  EXPECT_EQ(pv->GetCurrentPage(), 2u);
  EXPECT_TRUE(prev->IsWindowEnabled());
  EXPECT_EQ(frame->texts.back(), "Page 2");
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  EXPECT_EQ(pv->GetCurrentPage(), 3u);
  EXPECT_FALSE(next->IsWindowEnabled());
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  EXPECT_EQ(pv->GetCurrentPage(), 3u);  // no page past the last
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PREV);
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
  EXPECT_EQ(pv->m_nPages, 2u);
  EXPECT_EQ(frame->texts.back(), "Pages 2-3");
  CString label;
  two->GetWindowText(label);
  EXPECT_STREQ(label, "&One Page");
  g_log.clear();
  pv->UpdateWindow();
  EXPECT_EQ(g_log, (std::vector<std::string>{"page2", "page3"}));
  CRect left = pv->PageRect(0), right = pv->PageRect(1);
  EXPECT_LE(left.right, right.left);

  struct Zoom { UINT cmd; UINT state; BOOL inOn, outOn, twoOn; };
  const Zoom zooms[] = {{AFX_ID_PREVIEW_ZOOMIN, 1, TRUE, TRUE, FALSE},
                        {AFX_ID_PREVIEW_ZOOMIN, 2, FALSE, TRUE, FALSE},
                        {AFX_ID_PREVIEW_ZOOMIN, 2, FALSE, TRUE, FALSE},
                        {AFX_ID_PREVIEW_ZOOMOUT, 1, TRUE, TRUE, FALSE},
                        {AFX_ID_PREVIEW_ZOOMOUT, 0, TRUE, FALSE, TRUE},
                        {AFX_ID_PREVIEW_ZOOMOUT, 0, TRUE, FALSE, TRUE}};
  for (const Zoom& z : zooms) {
    pv->SendMessage(WM_COMMAND, z.cmd);
    EXPECT_EQ(pv->m_nZoomState, z.state);
    EXPECT_EQ(pv->m_pToolBar->GetDlgItem(AFX_ID_PREVIEW_ZOOMIN)->IsWindowEnabled(), z.inOn);
    EXPECT_EQ(pv->m_pToolBar->GetDlgItem(AFX_ID_PREVIEW_ZOOMOUT)->IsWindowEnabled(), z.outOn);
    EXPECT_EQ(two->IsWindowEnabled(), z.twoOn);
  }
  EXPECT_EQ(pv->m_nPages, 2u);  // zooming back out shows both pages again

  // Close: the printing ends and the view comes back.
  g_log.clear();
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  AfxPumpPending();
  EXPECT_EQ(g_log, std::vector<std::string>{"end"});
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_TRUE(view->IsWindowVisible());
  EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST), view);
}

// In a Japanese interface the layer's own texts are Japanese: the preview's buttons and page
// texts, and the status window's page and Cancel.
TEST_F(Fixture, TheLayersPrintingTextsFollowTheInterfaceLanguage) {
  const LANGID before = AfxGetUILanguage();
  AfxSetUILanguage(1041);
  auto sjis = [](const char* utf8) { return zep::Utf8ToAnsi(utf8, 932); };
  auto label = [](CWnd* w) {
    CString text;
    if (w) w->GetWindowText(text);
    return std::string(static_cast<LPCTSTR>(text));
  };
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  auto* pv = dynamic_cast<CPreviewView*>(frame->GetActiveView());
  ASSERT_NE(pv, nullptr);
  ASSERT_NE(pv->m_pToolBar, nullptr);
  struct Button { UINT id; const char* text; };
  for (const Button& b : {Button{AFX_ID_PREVIEW_PRINT, "印刷(&P)..."}, Button{AFX_ID_PREVIEW_NEXT, "次ページ(&N)"},
                          Button{AFX_ID_PREVIEW_NUMPAGE, "2ページ(&T)"}, Button{AFX_ID_PREVIEW_CLOSE, "閉じる(&C)"}})
    EXPECT_EQ(label(pv->m_pToolBar->GetDlgItem(static_cast<int>(b.id))), sjis(b.text)) << b.id;
  EXPECT_EQ(frame->texts.back(), sjis("ページ 1"));
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
  EXPECT_EQ(frame->texts.back(), sjis("ページ 1-2"));
  EXPECT_EQ(label(pv->m_pToolBar->GetDlgItem(AFX_ID_PREVIEW_NUMPAGE)), sjis("1ページ(&O)"));
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  AfxPumpPending();

  view->statusTexts.clear();
  view->jobName = "Status Song";
  CPrintDialog::SetAutoAnswer(IDOK);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  AfxSetUILanguage(before);
  view->jobName.Empty();
  const std::string file = AfxGetPrinterSettings().strOutput.IsEmpty() ? std::string("Status Song.pdf")
                                                                        : std::string(AfxGetPrinterSettings().strOutput);
  std::remove(file.c_str());
  ASSERT_FALSE(view->statusTexts.empty());
  const std::string& first = view->statusTexts[0];
  EXPECT_EQ(first.substr(first.rfind('|') + 1), sjis("ページ 1"));
  EXPECT_EQ(view->cancelLabel, sjis("キャンセル"));
}

TEST_F(Fixture, PreviewPrintButtonClosesAndPrints) {
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  auto* pv = dynamic_cast<CPreviewView*>(frame->GetActiveView());
  ASSERT_NE(pv, nullptr);
  g_log.clear();
  CPrintDialog::SetAutoAnswer(IDOK);
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT);
  AfxPumpPending();
  EXPECT_EQ(g_log, (std::vector<std::string>{"end", "prepare", "begin", "page1", "page2", "page3", "end"}));
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_EQ(PageColumns().size(), 3u);
}

}  // namespace
