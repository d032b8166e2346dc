// The clipboard (registered formats by name, data on global memory) and data transfer through
// data objects: COleDataSource, COleDataObject, COleDropTarget and DoDragDrop. Data may travel
// on global memory, on a stream or on a storage.
#pragma once

#include <memory>

#include "platform/afx/ui/Wnd.h"
#include "platform/com/Unknown.h"

struct IStream;
struct IStorage;

inline constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_UNICODETEXT = 13, CF_HDROP = 15;
inline constexpr DWORD TYMED_NULL = 0, TYMED_HGLOBAL = 1, TYMED_FILE = 2, TYMED_ISTREAM = 4,
    TYMED_ISTORAGE = 8;
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2,
    DROPEFFECT_LINK = 4, DROPEFFECT_SCROLL = 0x80000000;
inline constexpr DWORD DATADIR_GET = 1;
inline constexpr HRESULT DV_E_FORMATETC = ZEP_HR(0x80040064), DV_E_TYMED = ZEP_HR(0x80040069),
    DRAGDROP_S_DROP = 0x00040100, DRAGDROP_S_CANCEL = 0x00040101,
    DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102, OLE_E_ADVISENOTSUPPORTED = ZEP_HR(0x80040003),
    CLIPBRD_E_CANT_OPEN = ZEP_HR(0x800401D0);
using CLIPFORMAT = WORD;
using DROPEFFECT = DWORD;

struct FORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};
using LPFORMATETC = FORMATETC*;

struct STGMEDIUM {
  DWORD tymed;
  union {
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
    IStream* pstm;
    IStorage* pstg;
  };
  IUnknown* pUnkForRelease;
};
using LPSTGMEDIUM = STGMEDIUM*;
void ReleaseStgMedium(STGMEDIUM* pMedium);

ZEP_IID(IEnumFORMATETC, 0x00000103, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(IDataObject, 0x0000010E, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(IDropSource, 0x00000121, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(IDropTarget, 0x00000122, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IEnumFORMATETC : public IUnknown {
  STDMETHOD(Next)(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
  STDMETHOD(Skip)(ULONG celt) = 0;
  STDMETHOD(Reset)() = 0;
  STDMETHOD(Clone)(IEnumFORMATETC** ppenum) = 0;
};

struct IDataObject : public IUnknown {
  STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
  STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
  STDMETHOD(QueryGetData)(FORMATETC* pformatetc) = 0;
  STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
  STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
  STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
  STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IUnknown* pAdvSink, DWORD* pdwConnection) = 0;
  STDMETHOD(DUnadvise)(DWORD dwConnection) = 0;
  STDMETHOD(EnumDAdvise)(IUnknown** ppenumAdvise) = 0;
};

struct IDropSource : public IUnknown {
  STDMETHOD(QueryContinueDrag)(BOOL fEscapePressed, DWORD grfKeyState) = 0;
  STDMETHOD(GiveFeedback)(DWORD dwEffect) = 0;
};

struct IDropTarget : public IUnknown {
  STDMETHOD(DragEnter)(IDataObject* pDataObj, DWORD grfKeyState, POINTS pt, DWORD* pdwEffect) = 0;
  STDMETHOD(DragOver)(DWORD grfKeyState, POINTS pt, DWORD* pdwEffect) = 0;
  STDMETHOD(DragLeave)() = 0;
  STDMETHOD(Drop)(IDataObject* pDataObj, DWORD grfKeyState, POINTS pt, DWORD* pdwEffect) = 0;
};

// ---- the clipboard ----
// Formats registered by name are numbered from 0xC000 and shared by every module of the process;
// the name travels with the data to other programs.
UINT RegisterClipboardFormat(LPCSTR lpszFormat);
int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount);
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard owns hMem afterwards (as with the system's clipboard).
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// A handle owned by the clipboard: valid until the clipboard changes.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
HRESULT OleSetClipboard(IDataObject* pDataObj);
HRESULT OleGetClipboard(IDataObject** ppDataObj);
HRESULT OleFlushClipboard();
HRESULT OleIsCurrentClipboard(IDataObject* pDataObj);
// Drag and drop: a modal loop until the drop or its cancellation.
HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect);
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget);
HRESULT RevokeDragDrop(HWND hwnd);
// Dropped files (WM_DROPFILES).
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lpPoint);
void DragFinish(HDROP hDrop);

// ---- class-library wrappers ----

// Data offered to the clipboard or a drag; each format on global memory, a stream or a storage.
class COleDataSource : public CCmdTarget {
 public:
  COleDataSource();
  ~COleDataSource() override;
  // The source takes hGlobal.
  void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
  // The source takes the medium (stream, storage or global memory).
  void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
  void Empty();
  // The clipboard holds the source from now on (the caller's reference goes to it).
  void SetClipboard();
  DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT lpRectStartDrag = nullptr, IDropSource* pDropSource = nullptr);
  static void PASCAL FlushClipboard();
  static COleDataSource* PASCAL GetClipboardOwner();
  IDataObject* GetDataObject();  // not AddRef'ed
  void InternalRelease();

 private:
  struct Impl;
  Impl* m_pImpl;
};

// Reads data from the clipboard or from a drop.
class COleDataObject {
 public:
  COleDataObject() = default;
  ~COleDataObject() { Release(); }
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;
  void Attach(IDataObject* pDataObject, BOOL bAutoRelease = TRUE);
  IDataObject* Detach();
  void Release();
  BOOL AttachClipboard();
  BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
  // A copy the caller frees with GlobalFree.
  HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
  BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
  void BeginEnumFormats();
  BOOL GetNextFormat(LPFORMATETC lpFormatEtc);
  IDataObject* m_lpDataObject = nullptr;

 private:
  BOOL m_bAutoRelease = TRUE;
  IEnumFORMATETC* m_lpEnum = nullptr;
};

// Makes a window a drop target; the virtual handlers get each drag step.
class COleDropTarget : public CCmdTarget {
 public:
  COleDropTarget();
  ~COleDropTarget() override;
  BOOL Register(CWnd* pWnd);
  void Revoke();
  virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual void OnDragLeave(CWnd* pWnd);
  virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
  virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                              DROPEFFECT dropList, CPoint point);
  IDropTarget* GetDropTarget();  // not AddRef'ed
  HWND m_hWnd = nullptr;

 private:
  struct Impl;
  Impl* m_pImpl;
};
