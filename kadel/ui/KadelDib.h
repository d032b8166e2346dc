// CDib: one device-independent bitmap (info header, colour table, bits) that the window's
// skinned controls draw, attached to a bitmap resource or read from and written to a .bmp file.
// A file is read only when its headers, colour table and bits all lie within it.
#pragma once

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/afx/ui/Dib.h"
#include "platform/afx/ui/Gdi.h"

namespace zep::kadel::ui {

class CDib : public CObject {
  DECLARE_SERIAL(CDib)

 public:
  CDib() = default;
  CDib(const CDib&) = delete;
  ~CDib() override { Clear(); }

  void Clear();
  // A packed DIB (header, colour table and bits in one block); `own` with a handle frees the
  // global block, without one the header.
  BOOL Attach(BITMAPINFOHEADER* header, BOOL own, HGLOBAL memory);
  // The bitmap resource `id` of the current resource lookups, not owned.
  BOOL AttachResource(UINT id);
  CSize GetSize() const;
  BOOL Draw(CDC* dc, int x, int y, int srcX, int srcY, int width, int height) const;
  BOOL Read(CFile* file);
  BOOL Write(CFile* file);
  void Serialize(CArchive& ar) override;

  const BITMAPINFOHEADER* Header() const { return m_header; }
  const RGBQUAD* ColorTable() const { return m_colors; }
  const BYTE* Bits() const { return m_bits; }
  DWORD ImageSize() const { return m_imageSize; }
  DWORD ColorCount() const { return m_colorCount; }
  HPALETTE Palette() const { return m_palette; }

 private:
  void Measure();
  void MakePalette();

  RGBQUAD* m_colors = nullptr;
  BYTE* m_bits = nullptr;
  BITMAPINFOHEADER* m_header = nullptr;
  HGLOBAL m_memory = nullptr;
  int m_ownHeader = 0;
  int m_ownBits = 0;
  DWORD m_imageSize = 0;
  DWORD m_colorCount = 0;
  HPALETTE m_palette = nullptr;
};

}  // namespace zep::kadel::ui
