/*
 * Moves style blocks between the document and a storage stream, for the clipboard and for
 * dragging. Writing puts the tag, origin and count ahead of the selected blocks, and reading takes
 * them back in the same order, so both lambdas must change together. Reading overwrites m_tag and,
 * when blocks are wanted, m_origin, which the preview and paste then measure from. Paste checks
 * the tag, opens an edit, removes the selection for a move and only then places blocks.
 */
#include "plugins/arrange/doc/StyleTransform.h"

#include <memory>

#include "framework/view/EventTransform.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/StreamFile.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangeIds.h"

namespace {

constexpr OLECHAR kStream[] = u"Style";
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kOpen = STGM_SHARE_EXCLUSIVE | STGM_READ;

// The undo name: the text after the string's first newline.
CString UndoName(int flags) {
  const UINT id = flags == CStyleTransform::kMove ? arrange::IDS_MOVE_STYLEBLOCK
                  : flags == CStyleTransform::kCopy ? arrange::IDS_COPY_STYLEBLOCK
                                                    : arrange::IDS_PASTE;
  CString text;
  if (!text.LoadString(id)) text = flags == CStyleTransform::kMove ? "\nMove StyleBlock"
                                  : flags == CStyleTransform::kCopy ? "\nCopy Style Block"
                                                                    : "\nPaste";
  // "\nPaste" has its newline at 0 and yields "Paste"; text without a newline is used whole.
  const int nl = text.Find('\n');
  return nl >= 0 ? text.Mid(nl + 1) : text;
}

}  // namespace

CStyleTransform::CStyleTransform() : m_format("StyleWeaver") {}

BOOL CStyleTransform::WriteToStorage(IStorage* storage) {
  if (!storage || m_selected.empty()) return FALSE;
  IStream* stream = nullptr;
  if (FAILED(storage->CreateStream(kStream, kCreate, 0, 0, &stream)) || !stream) return FALSE;
  const BOOL ok = ArchiveOverStream(stream, CArchive::store, [this](CArchive& ar) {
    ar << m_tag << m_origin << static_cast<DWORD>(m_selected.size());
    for (CStyleBlk* b : m_selected) b->Archive(ar);
  });
  stream->Release();
  return ok;
}

COleDataSource* CStyleTransform::CreateDataSource() {
  if (m_selected.empty()) return nullptr;
  IStorage* storage = CreateMemoryStorage();
  if (!storage) return nullptr;
  if (!WriteToStorage(storage)) {
    storage->Release();
    // Only a failed write releases the storage here; otherwise it is handed to the format.
    return nullptr;
  }
  return m_format.CreateDataSource(storage);
}

// Pass an empty list: on failure every entry in it is deleted. On success the caller owns the
// blocks.
BOOL CStyleTransform::Read(IStorage* storage, std::vector<CStyleBlk*>* blocks) {
  IStream* stream = nullptr;
  if (!storage || FAILED(storage->OpenStream(kStream, nullptr, kOpen, 0, &stream)) || !stream) return FALSE;
  const BOOL ok = ArchiveOverStream(stream, CArchive::load, [&](CArchive& ar) {
    DWORD count = 0;
    ar >> m_tag;
    // A null list means only the tag is wanted, so m_origin keeps its value.
    if (!blocks) return;
    ar >> m_origin >> count;
    // A block takes well over a kilobyte: a count the bytes cannot hold is damage.
    if (count > ar.GetBytesLeft() / 1400) AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD i = 0; i < count; ++i) {
      auto b = std::make_unique<CStyleBlk>(nullptr);
      b->Archive(ar);
      blocks->push_back(b.release());
    }
  });
  stream->Release();
  if (!ok && blocks) {
    for (CStyleBlk* b : *blocks) delete b;
    blocks->clear();
  }
  return ok;
}

BOOL CStyleTransform::ReadTag(IStorage* storage) {
  m_preview.clear();
  return Read(storage, nullptr);
}

BOOL CStyleTransform::ReadPreview(IStorage* storage) {
  m_preview.clear();
  std::vector<CStyleBlk*> blocks;
  if (!Read(storage, &blocks)) return FALSE;
  for (CStyleBlk* b : blocks) {
    // With origin 960, a block from 1440 to 1920 becomes {480, 480}.
    m_preview.push_back({b->m_timeTop - m_origin, b->m_timeEnd - b->m_timeTop});
    delete b;
  }
  return TRUE;
}

BOOL CStyleTransform::PasteInEdit(IStorage* storage, CArrangeDoc* doc, DWORD time) {
  std::vector<CStyleBlk*> blocks;
  m_pasted.clear();
  if (!doc || !Read(storage, &blocks)) return FALSE;
  // Signed 64-bit, because a paste may go earlier than the origin: origin 1920 and time 480 give
  // -1440. A block at 2400 lands on 960; one at 960 would reach -480, so it starts at 0 with its
  // length kept.
  const int64_t d = static_cast<int64_t>(time) - m_origin;
  for (CStyleBlk* b : blocks) {
    const int64_t top = static_cast<int64_t>(b->m_timeTop) + d;
    const DWORD length = b->m_timeEnd - b->m_timeTop;
    if (top < 0) b->SetTime(0, length);
    else b->SetTime(static_cast<unsigned long>(top), static_cast<unsigned long>(top + length));
    CStyleBlk* made = nullptr;
    if (doc->GetEditor()->PasteStyle(b, &made)) m_pasted.push_back(made);
    // The block read from the stream is temporary and goes even if PasteStyle refuses it; m_pasted
    // keeps the pointer PasteStyle gave back.
    delete b;
  }
  return TRUE;
}

BOOL CStyleTransform::Paste(IStorage* storage, int flags, CArrangeDoc* doc, DWORD time) {
  // A storage without a readable stream is turned away before an edit opens or a move removes
  // anything.
  if (!doc || !ReadTag(storage)) return FALSE;
  CEditor* ed = doc->GetEditor();
  if (!ed->OpenEdit(UndoName(flags))) return FALSE;
  if (flags == kMove) {
    for (CStyleBlk* b : m_selected) ed->RemoveAtStyle(b);
    // The removed blocks must not stay reachable through the selection.
    m_selected.clear();
  }
  const BOOL pasted = PasteInEdit(storage, doc, time);
  // A damaged transfer leaves the edit as it was: nothing to undo, unless a move removed.
  ed->CloseEdit(pasted || flags == kMove ? 0 : 1);
  return pasted;
}
