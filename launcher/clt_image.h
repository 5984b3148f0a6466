// Pictures of the launcher: pixel formats with their packing rules, the eight built-in
// formats, and images of pixels in one of four orientations, in memory of their own
// (CltImage, rows padded to 2 bytes) or as a device-independent section (CltDibImage, rows
// padded to 4 bytes, which the window's surface copies from).
#pragma once

#include "launcher/clt_system.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct CltChannel {
  std::uint32_t shift = 0, mask = 0, loss = 0;
};

struct CltPixelFormat {
  std::array<CltChannel, 4> channels{};  // red, green, blue, alpha
  std::uint32_t id = 0, bytes_per_pixel = 0, bits_per_pixel = 0, channel_count = 0;

  void Set(std::uint32_t format_id, std::uint32_t count, std::uint32_t bits, std::uint32_t bytes, CltChannel red,
           CltChannel green, CltChannel blue, CltChannel alpha);
  // Red, green, blue and alpha of the pixel at `pixel` (bytes_per_pixel bytes, little-endian).
  std::array<std::uint8_t, 4> Unpack(const std::uint8_t* pixel) const;
  void Pack(std::uint8_t* destination, const std::array<std::uint8_t, 4>& values) const;
  void ConvertPixel(std::uint8_t* destination, const CltPixelFormat& source_format, const std::uint8_t* source) const;
  void ConvertRow(std::uint8_t* destination, const CltPixelFormat& source_format, const std::uint8_t* source,
                  std::int32_t count) const;
  // The sixteen fields in their stored order.
  std::array<std::uint32_t, 16> Fields() const;
};

enum CltFormatId : std::uint32_t {
  PF_INDEX8 = 1, PF_BGRA32, PF_RGBA32, PF_RGB24, PF_BGR24, PF_GREY8, PF_ARGB32, PF_565
};
// The built-in format of an id (1 to 8); null for any other.
const CltPixelFormat* clt_BuiltInFormat(std::uint32_t id);

// A table of cell rectangles in groups; cell (i, g) is rectangle start(g) + i.
struct CltCellTable {
  std::vector<std::int32_t> group_starts;
  std::vector<CltRect> rects;
  std::int32_t last = 0;
};

class CltImage {
 public:
  CltImage() = default;
  virtual ~CltImage() { FreeOwn(); }
  CltImage(const CltImage&) = delete;
  CltImage& operator=(const CltImage&) = delete;
  // A moved picture keeps its pixel memory, so m_pBits stays valid.
  CltImage(CltImage&&) = default;
  CltImage& operator=(CltImage&&) = default;

  // A new picture, every byte zero; false (and no pixels) for a format of 0 bytes a pixel.
  virtual bool Create(const CltPixelFormat& format, std::int32_t width, std::int32_t height, std::int32_t orientation);
  virtual CltRect GetCellRect(std::int32_t index, std::int32_t group) const;
  virtual std::unique_ptr<CltImage> NewInstance() const { return std::make_unique<CltImage>(); }
  virtual void Free() { FreeOwn(); }

  // The pixels in another format, row by row in memory order; the same id changes nothing.
  bool Convert(const CltPixelFormat& format);
  std::uint8_t* PixelAddress(std::int32_t x, std::int32_t y) const;
  std::uint8_t* FirstPixel() const { return PixelAddress(0, 0); }
  std::int32_t PixelStep() const;
  std::int32_t RowStep() const;

  std::int32_t m_nOrientation = 0;
  CltPixelFormat m_Format;
  std::uint8_t* m_pBits = nullptr;
  std::int32_t m_nStride = 0, m_nHeight = 0, m_nWidth = 0;
  std::uint32_t m_nSize = 0;
  std::vector<std::uint8_t> m_OwnBits;
  std::unique_ptr<CltCellTable> m_pCells;

 protected:
  void FreeOwn();
};

// The section is plain memory here: rows of a multiple of 4 bytes, top-down (orientation 1)
// or bottom-up (3), with the grey ramp as the colour table of an 8-bit grey picture.
class CltDibImage final : public CltImage {
 public:
  ~CltDibImage() override { FreeSection(); }
  bool Create(const CltPixelFormat& format, std::int32_t width, std::int32_t height, std::int32_t orientation) override;
  std::unique_ptr<CltImage> NewInstance() const override { return std::make_unique<CltDibImage>(); }
  void Free() override {
    FreeOwn();
    FreeSection();
  }

  // Blue, green, red, reserved per entry; empty unless the picture is 8-bit grey.
  std::vector<std::array<std::uint8_t, 4>> m_ColourTable;
  std::vector<std::uint8_t> m_Section;

 private:
  void FreeSection() {
    m_Section.clear();
    m_Section.shrink_to_fit();
    m_ColourTable.clear();
  }
};

// Named pictures under a base folder; the store owns them and frees them with itself.
class CltImageStore {
 public:
  struct Entry {
    std::unique_ptr<CltImage> image;
    CltString name;
  };
  void SetBaseFolder(const CltString& folder) { m_strBaseFolder = folder; }
  const CltString& BaseFolder() const { return m_strBaseFolder; }
  std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Entries.size()); }

 private:
  std::vector<Entry> m_Entries;
  CltString m_strBaseFolder;
};

// The desktop's bits per pixel.
std::int32_t clt_GetScreenDepth();
