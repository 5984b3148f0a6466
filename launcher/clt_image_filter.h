// Pixel operations on images for the skinned window: colour mixes, alpha composition of
// pictures and masks, glow, keyed copy, 2:1 reduction and flips. Two implementations with
// one interface: plain, and a fast one (SSE2) for the compositions and the reduction, which
// also writes byte 3 of the pixels it changes and thresholds by any non-zero source pixel.
#pragma once

#include "launcher/clt_image.h"

#include <cstdint>
#include <memory>

class CltImageFilter {
 public:
  virtual ~CltImageFilter() = default;
  virtual void MixColour(int mode, std::uint32_t a, std::uint32_t b, std::uint8_t t, std::uint32_t& out);
  virtual void BlendImage(int mode, CltImage& destination, const CltImage& source, std::int32_t x, std::int32_t y);
  virtual void BlendImageConstant(int mode, CltImage& destination, const CltImage& source, std::int32_t x,
                                  std::int32_t y, std::uint8_t opacity);
  virtual void BlendColour(int mode, CltImage& destination, const CltImage& mask, std::int32_t x, std::int32_t y,
                           std::uint32_t colour);
  virtual void Glow(CltImage& image, int size);
  virtual void Lighten(CltImage& destination, const CltImage& source, std::int32_t x, std::int32_t y);
  virtual void KeyedCopy(CltImage& destination, std::int32_t dx, std::int32_t dy, const CltImage& source,
                         std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h, std::uint32_t key);
  virtual void Downsample(CltImage& destination, const CltImage& source, int mode);
  virtual void FlipRows(CltImage& image);
  virtual void FlipColumns(CltImage& image);
};

class CltImageFilterFast final : public CltImageFilter {
 public:
  void BlendImage(int mode, CltImage& destination, const CltImage& source, std::int32_t x, std::int32_t y) override;
  void BlendImageConstant(int mode, CltImage& destination, const CltImage& source, std::int32_t x, std::int32_t y,
                          std::uint8_t opacity) override;
  void BlendColour(int mode, CltImage& destination, const CltImage& mask, std::int32_t x, std::int32_t y,
                   std::uint32_t colour) override;
  void Downsample(CltImage& destination, const CltImage& source, int mode) override;
};

// The fast filter when the processor has SSE2, else the plain one.
std::unique_ptr<CltImageFilter> clt_CreateImageFilter();

// Where a source placed at (x, y) lands: its first source pixel, the destination start and
// the size; empty when nothing of it lies on the destination.
struct CltPlacement {
  std::int32_t sx = 0, sy = 0, dx = 0, dy = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};
CltPlacement clt_Place(const CltImage& destination, const CltImage& source, std::int32_t x, std::int32_t y);
