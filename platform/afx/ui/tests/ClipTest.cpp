// The clipboard: a registered format put there by another module, data on a stream and on a
// storage, flushing, the plain clipboard functions, and a drop onto a registered target.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ClipboardRefusal.h"
#include "platform/afx/ui/Ole.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"

namespace {

// Copies the text out while the block is locked, because the pointer from GlobalLock is good only
// until the unlock. The block must hold a terminated string. It is not freed here, so the caller
// still decides by where the handle came from: a GetGlobalData result is freed, a GetClipboardData
// result is left to the clipboard.
std::string TextOf(HGLOBAL h) {
  std::string s(static_cast<const char*>(GlobalLock(h)));
  GlobalUnlock(h);
  return s;
}

// The size counts the terminator, which TextOf relies on: "plain" takes 6 bytes. The block is
// moveable, the kind the clipboard takes, and belongs to the caller until a call accepts it.
HGLOBAL GlobalText(const char* t) {
  size_t n = strlen(t) + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  memcpy(GlobalLock(h), t, n);
  GlobalUnlock(h);
  return h;
}

TEST(Clipboard, RegisteredFormatFromAnotherModule) {
  AfxPumpPending();
  // Without ZEP_BIN_DIR the module is looked for in the current directory, so the test must then
  // be run from where the module is built.
  std::string path = std::string(getenv("ZEP_BIN_DIR") ? getenv("ZEP_BIN_DIR") : ".") + "/ui_clip_module.so";
  void* mod = dlopen(path.c_str(), RTLD_NOW);
  ASSERT_NE(mod, nullptr) << dlerror();
  auto put = reinterpret_cast<int (*)(const char*)>(dlsym(mod, "ZepClipModulePut"));
  ASSERT_NE(put, nullptr);
  int theirs = put("four blocks, two tracks");
  // Both modules name the same format number.
  UINT fmt = RegisterClipboardFormat("Brevano Clip Format");
  EXPECT_EQ(static_cast<UINT>(theirs), fmt);
  // Names are matched without regard to case, so this spelling gives the same number and not a
  // second format. Registered formats start at 0xC000, clear of the predefined ones such as
  // CF_TEXT.
  EXPECT_EQ(RegisterClipboardFormat("brevano clip format"), fmt);
  EXPECT_GE(fmt, 0xC000u);
  char name[64];
  ASSERT_GT(GetClipboardFormatName(fmt, name, sizeof name), 0);
  EXPECT_STREQ(name, "Brevano Clip Format");

  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_TRUE(data.IsDataAvailable(static_cast<CLIPFORMAT>(fmt)));
  EXPECT_FALSE(data.IsDataAvailable(CF_TEXT));
  HGLOBAL h = data.GetGlobalData(static_cast<CLIPFORMAT>(fmt));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(TextOf(h), "four blocks, two tracks");
  // GetGlobalData gave the test a block of its own. Freeing it leaves the clipboard's data alone,
  // as the read after the flush shows.
  GlobalFree(h);
  data.Release();
  // Flushed, the data stays while the source is gone.
  EXPECT_NE(COleDataSource::GetClipboardOwner(), nullptr);
  OleFlushClipboard();
  EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // This handle stays the clipboard's, so it is read before CloseClipboard and not freed.
  HANDLE again = GetClipboardData(fmt);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(TextOf(static_cast<HGLOBAL>(again)), "four blocks, two tracks");
  CloseClipboard();
}

TEST(Clipboard, PlainFunctionsOwnTheirData) {
  UINT fmt = RegisterClipboardFormat("Zep Test Format");
  HGLOBAL refused = GlobalText("x");
  EXPECT_EQ(SetClipboardData(fmt, refused), nullptr);  // not open: the block stays the caller's
  GlobalFree(refused);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // A second open fails even from the same caller; opens are not counted.
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  // A successful call takes the block over, so unlike the refused one above it must not be freed
  // here.
  EXPECT_NE(SetClipboardData(fmt, GlobalText("first")), nullptr);
  EXPECT_NE(SetClipboardData(CF_TEXT, GlobalText("plain")), nullptr);
  EXPECT_EQ(CountClipboardFormats(), 2);
  ASSERT_TRUE(CloseClipboard());
  // Asking whether a format is there works with the clipboard closed; reading the data needs it
  // open again.
  EXPECT_TRUE(IsClipboardFormatAvailable(fmt));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(TextOf(static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))), "plain");
  EXPECT_EQ(TextOf(static_cast<HGLOBAL>(GetClipboardData(fmt))), "first");
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(fmt));
  CloseClipboard();
}

// A clipboard held elsewhere: neither the plain functions nor a data object get in, and what
// it held stays there until it is free again.
TEST(Clipboard, ARefusedClipboardKeepsWhatItHeld) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_TEXT, GlobalText("kept")), nullptr);
  ASSERT_TRUE(CloseClipboard());
  // The refusal outlasts this call, so it is lifted below before the kept text is read; left on,
  // it would make later opens fail too.
  AfxRefuseClipboard(TRUE);
  EXPECT_FALSE(OpenClipboard(nullptr));
  COleDataSource* src = new COleDataSource;
  src->CacheGlobalData(CF_TEXT, GlobalText("new"));
  EXPECT_EQ(OleSetClipboard(src->GetDataObject()), CLIPBRD_E_CANT_OPEN);
  // The refused call did not take the source over, so the test drops its own reference, and the
  // cached "new" text goes with it.
  src->InternalRelease();
  AfxRefuseClipboard(FALSE);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(TextOf(static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))), "kept");
  EmptyClipboard();
  CloseClipboard();
}

TEST(Clipboard, DataOnAStreamAndOnAStorage) {
  UINT fStream = RegisterClipboardFormat("Zep Stream Clip");
  UINT fStorage = RegisterClipboardFormat("Zep Storage Clip");
  IStream* stm = nullptr;
  // TRUE ties the memory to the stream: it is freed with the last reference, so no handle is kept
  // here.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stm), S_OK);
  ULONG written = 0;
  ASSERT_EQ(stm->Write("events", 6, &written), S_OK);
  ILockBytes* bytes = nullptr;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
  IStorage* stg = nullptr;
  ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
  IStream* inner = nullptr;
  ASSERT_EQ(stg->CreateStream(u"Track", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &inner), S_OK);
  inner->Write("T1", 2, &written);
  inner->Release();
  // The storage holds its own reference to the bytes, so the test can let go of them while the
  // storage lives on.
  bytes->Release();

  auto* src = new COleDataSource;
  STGMEDIUM m{};
  m.tymed = TYMED_ISTREAM;
  m.pstm = stm;
  // The cache takes the medium over, which is why neither the stream nor, below, the storage is
  // released by the test.
  src->CacheData(static_cast<CLIPFORMAT>(fStream), &m);
  STGMEDIUM s{};
  s.tymed = TYMED_ISTORAGE;
  s.pstg = stg;
  src->CacheData(static_cast<CLIPFORMAT>(fStorage), &s);
  src->SetClipboard();

  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  STGMEDIUM got{};
  ASSERT_TRUE(data.GetData(static_cast<CLIPFORMAT>(fStream), &got));
  ASSERT_EQ(got.tymed, TYMED_ISTREAM);
  char buf[16] = {};
  ULONG read = 0;
  // Writing left the position at 6, so a reader that shared it unmoved would get 0 bytes here
  // instead of "events".
  got.pstm->Read(buf, sizeof buf, &read);  // the reader starts at the beginning
  EXPECT_EQ(std::string(buf, read), "events");
  ReleaseStgMedium(&got);
  ASSERT_TRUE(data.GetData(static_cast<CLIPFORMAT>(fStorage), &got));
  ASSERT_EQ(got.tymed, TYMED_ISTORAGE);
  IStream* t = nullptr;
  ASSERT_EQ(got.pstg->OpenStream(u"Track", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &t), S_OK);
  read = 0;
  t->Read(buf, sizeof buf, &read);
  // The length must come from the count read: buf still holds the earlier text, so after two bytes
  // it begins "T1ents".
  EXPECT_EQ(std::string(buf, read), "T1");
  t->Release();
  ReleaseStgMedium(&got);
  // Global memory is not offered for a stream format.
  EXPECT_EQ(data.GetGlobalData(static_cast<CLIPFORMAT>(fStream)), nullptr);
  data.Release();
  // Takes the source off the clipboard so that its stream and storage do not stay there for later
  // tests.
  OleSetClipboard(nullptr);
}

// The widget of a window: the one at its client origin.
QWidget* WidgetOf(CWnd& w) {
  // The lookup goes by screen position, so the window must be visible and uncovered at this point.
  // The result is null when no widget of the program is there.
  CPoint p(1, 1);
  w.ClientToScreen(&p);
  return QApplication::widgetAt(p.x, p.y);
}

// Takes text as a copy and turns other data away. Enter and drop are logged but moves are not, so
// the log's length does not depend on how many moves come between.
class Target : public COleDropTarget {
 public:
  std::vector<std::string> log;
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* d, DWORD, CPoint) override {
    log.push_back("enter");
    return d->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* d, DWORD, CPoint) override {
    return d->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  BOOL OnDrop(CWnd*, COleDataObject* d, DROPEFFECT e, CPoint p) override {
    // The block is the target's to free. With no text the handle is null and the entry has an
    // empty middle, as in "drop:@7,8:copy".
    HGLOBAL h = d->GetGlobalData(CF_TEXT);
    log.push_back("drop:" + (h ? TextOf(h) : std::string()) + "@" + std::to_string(p.x) + "," + std::to_string(p.y) +
                  (e == DROPEFFECT_COPY ? ":copy" : ":?"));
    if (h) GlobalFree(h);
    return TRUE;
  }
};

TEST(DragDrop, RegisteredTargetGetsTheDropWithItsData) {
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "drop", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr));
  Target target;
  ASSERT_TRUE(target.Register(&w));
  // A drop from another program: plain text mime data.
  QMimeData mime;
  mime.setText("C:/songs/demo.amq");
  QWidget* client = WidgetOf(w);
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->acceptDrops());
  // Both copy and move are offered, so the copy action checked below comes from the target's
  // DROPEFFECT_COPY answer.
  QDragEnterEvent enter(QPoint(5, 6), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  QDropEvent drop(QPointF(7, 8), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Sent straight to the widget, so no real mouse drag is needed. The point 7,8 is in the widget's
  // coordinates and reaches OnDrop unchanged.
  QCoreApplication::sendEvent(client, &drop);
  EXPECT_TRUE(drop.isAccepted());
  ASSERT_EQ(target.log.size(), 2u);
  EXPECT_EQ(target.log[1], "drop:C:/songs/demo.amq@7,8:copy");
  target.Revoke();
  EXPECT_FALSE(client->acceptDrops());
  w.DestroyWindow();
}

class FileSink : public CWnd {
 public:
  std::vector<std::string> files;
  // Index 0xFFFFFFFF asks for the number of files instead of a name. DragFinish frees the handle,
  // so it comes last, once each name has been copied into the list.
  afx_msg void OnDropFiles(HDROP h) {
    UINT n = DragQueryFile(h, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      char buf[512];
      DragQueryFile(h, i, buf, sizeof buf);
      files.push_back(buf);
    }
    DragFinish(h);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FileSink, CWnd)
  ON_WM_DROPFILES()
END_MESSAGE_MAP()

TEST(DragDrop, DroppedFilesArriveAsWmDropFiles) {
  FileSink w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "files", WS_POPUP | WS_VISIBLE, 300, 10, 100, 80, nullptr, nullptr));
  w.DragAcceptFiles(TRUE);
  QWidget* client = WidgetOf(w);
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->acceptDrops());
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/a.amq"), QUrl::fromLocalFile("/tmp/b.wav")});
  QDragEnterEvent enter(QPoint(3, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(3, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &drop);
  EXPECT_TRUE(drop.isAccepted());
  // Runs waiting messages before the list is checked, since WM_DROPFILES may be queued and not
  // handled inside sendEvent.
  AfxPumpPending();
  ASSERT_EQ(w.files.size(), 2u);
  EXPECT_EQ(w.files[0], "/tmp/a.amq");
  EXPECT_EQ(w.files[1], "/tmp/b.wav");
  // Accepting is a switch on the window: FALSE also clears the widget's own flag, so Qt stops
  // offering it drops.
  w.DragAcceptFiles(FALSE);
  EXPECT_FALSE(client->acceptDrops());
  w.DestroyWindow();
}

}  // namespace
