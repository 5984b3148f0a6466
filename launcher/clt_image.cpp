// Pixel formats, the built-in formats and the two image classes.
#include "launcher/clt_image.h"

#include "platform/true_colour_window.h"

#include "platform/display.h"

#include <cstring>
#include <limits>

// Describes pixels by shift, mask and loss per channel, converts between such formats, and lays
// pictures out in memory. Conversion goes through four 8-bit values: Unpack reads them from one
// format and Pack writes them in another. Both Create methods release the old picture, allocate
// zeroed rows and only then record the geometry that PixelAddress, PixelStep and RowStep turn into
// addresses. Releasing leaves that geometry in place, so m_pBits is what tells whether there are
// pixels.
void CltPixelFormat::Set(std::uint32_t format_id, std::uint32_t count, std::uint32_t bits, std::uint32_t bytes,
                         CltChannel red, CltChannel green, CltChannel blue, CltChannel alpha) {
  channels = {red, green, blue, alpha};
  id = format_id;
  channel_count = count;
  bits_per_pixel = bits;
  bytes_per_pixel = bytes;
}

// Assembles the pixel bytewise, so neither alignment nor the machine's byte order matters. A
// channel with mask 0 reads as 0, hence a picture converted from a 24-bit format to a 32-bit one
// has alpha 0. Loss is the number of low bits the format cannot hold: a 5-bit red of 0x1F with
// loss 3 reads as 0xF8, 248.
std::array<std::uint8_t, 4> CltPixelFormat::Unpack(const std::uint8_t* pixel) const {
  std::uint32_t p = 0;
  for (std::uint32_t i = 0; i < bytes_per_pixel && i < 4; ++i) p |= std::uint32_t(pixel[i]) << (8 * i);
  std::array<std::uint8_t, 4> v{};
  for (std::size_t c = 0; c < 4; ++c)
    v[c] = static_cast<std::uint8_t>(((p & channels[c].mask) >> channels[c].shift) << channels[c].loss);
  return v;
}

// The mask is applied last because a shifted value may reach into its neighbour. In PF_565 a blue
// of 255 shifted by 8 is 0xFF00, and the mask 0xF800 cuts away the three bits that belong to
// green.
void CltPixelFormat::Pack(std::uint8_t* destination, const std::array<std::uint8_t, 4>& values) const {
  std::uint32_t p = 0;
  for (std::size_t c = 0; c < 4; ++c)
    p |= ((std::uint32_t(values[c]) >> channels[c].loss) << channels[c].shift) & channels[c].mask;
  for (std::uint32_t i = 0; i < bytes_per_pixel && i < 4; ++i) destination[i] = static_cast<std::uint8_t>(p >> (8 * i));
}

void CltPixelFormat::ConvertPixel(std::uint8_t* destination, const CltPixelFormat& source_format,
                                  const std::uint8_t* source) const {
  Pack(destination, source_format.Unpack(source));
}

void CltPixelFormat::ConvertRow(std::uint8_t* destination, const CltPixelFormat& source_format,
                                const std::uint8_t* source, std::int32_t count) const {
  // Source and destination advance by their own pixel sizes, so the two rows must not share memory
  // when these differ.
  for (std::int32_t i = 0; i < count; ++i) {
    ConvertPixel(destination, source_format, source);
    destination += bytes_per_pixel;
    source += source_format.bytes_per_pixel;
  }
}

std::array<std::uint32_t, 16> CltPixelFormat::Fields() const {
  std::array<std::uint32_t, 16> f{};
  for (std::size_t c = 0; c < 4; ++c) {
    f[3 * c] = channels[c].shift;
    f[3 * c + 1] = channels[c].mask;
    f[3 * c + 2] = channels[c].loss;
  }
  // Bytes come before bits here, the reverse of the parameter order of Set.
  f[12] = id;
  f[13] = bytes_per_pixel;
  f[14] = bits_per_pixel;
  f[15] = channel_count;
  return f;
}

const CltPixelFormat* clt_BuiltInFormat(std::uint32_t id) {
  // Made on first use, before any picture can ask for them, and never changed.
  static const std::array<CltPixelFormat, 8> formats = [] {
    // The array order has to follow CltFormatId, because the lookup below takes entry id - 1.
    // PF_GREY8 maps red, green and blue to the same byte, so a grey pixel unpacks to three equal
    // values, which Pack merges into that byte again.
    const CltChannel none{};
    std::array<CltPixelFormat, 8> f;
    f[0].Set(PF_INDEX8, 1, 8, 1, {0, 0xFF, 0}, none, none, none);
    f[1].Set(PF_BGRA32, 4, 32, 4, {16, 0xFF0000, 0}, {8, 0xFF00, 0}, {0, 0xFF, 0}, {24, 0xFF000000, 0});
    f[2].Set(PF_RGBA32, 4, 32, 4, {0, 0xFF, 0}, {8, 0xFF00, 0}, {16, 0xFF0000, 0}, {24, 0xFF000000, 0});
    f[3].Set(PF_RGB24, 3, 24, 3, {0, 0xFF, 0}, {8, 0xFF00, 0}, {16, 0xFF0000, 0}, none);
    f[4].Set(PF_BGR24, 3, 24, 3, {16, 0xFF0000, 0}, {8, 0xFF00, 0}, {0, 0xFF, 0}, none);
    f[5].Set(PF_GREY8, 3, 8, 1, {0, 0xFF, 0}, {0, 0xFF, 0}, {0, 0xFF, 0}, none);
    f[6].Set(PF_ARGB32, 4, 32, 4, {8, 0xFF00, 0}, {16, 0xFF0000, 0}, {24, 0xFF000000, 0}, {0, 0xFF, 0});
    f[7].Set(PF_565, 3, 16, 2, {0, 0x1F, 3}, {3, 0x7E0, 0}, {8, 0xF800, 0}, none);
    return f;
  }();
  return id >= 1 && id <= 8 ? &formats[id - 1] : nullptr;
}

void CltImage::FreeOwn() {
  m_pCells.reset();
  m_OwnBits.clear();
  m_OwnBits.shrink_to_fit();
  // m_pBits points into a buffer, so it must not outlive the release. A CltDibImage relies on this
  // line too, since its pointer leads into m_Section.
  m_pBits = nullptr;
}

namespace {

// Pictures stay within this many pixels a side, so every stride and size fits 32 bits.
constexpr std::int32_t SIDE_LIMIT = 8192;

// Zero is accepted on either side. The largest picture has a stride of 8192 * 4 = 32768 bytes and
// a size of 268,435,456, which fits the 32-bit members.
bool usable_size(std::int32_t width, std::int32_t height) {
  return width >= 0 && height >= 0 && width <= SIDE_LIMIT && height <= SIDE_LIMIT;
}

}  // namespace

bool CltImage::Create(const CltPixelFormat& format, std::int32_t width, std::int32_t height, std::int32_t orientation) {
  Free();
  if (format.bytes_per_pixel == 0 || format.bytes_per_pixel > 4 || !usable_size(width, height)) return false;
  // Rounds the row up to an even number of bytes: 5 pixels of 3 bytes take 15, so the stride is
  // 16.
  const std::int64_t stride = (std::int64_t(format.bytes_per_pixel) * width + 1) & ~std::int64_t(1);
  const std::int64_t size = stride * height;
  try {
    m_OwnBits.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return false;  // no memory: an image without pixels
  }
  // A picture with a zero side succeeds without pixels, so callers have to test m_pBits as well as
  // the return value.
  m_pBits = m_OwnBits.empty() ? nullptr : m_OwnBits.data();
  m_nOrientation = orientation;
  m_nWidth = width;
  m_nHeight = height;
  m_nStride = static_cast<std::int32_t>(stride);
  m_nSize = static_cast<std::uint32_t>(size);
  m_Format = format;
  return true;
}

bool CltDibImage::Create(const CltPixelFormat& format, std::int32_t width, std::int32_t height,
                         std::int32_t orientation) {
  Free();
  // Mirrored columns have no section layout, so orientations 2 and 4 are refused. The old picture
  // is already gone by then.
  if (orientation != 1 && orientation != 3) return false;
  if (format.id != PF_BGRA32 && format.id != PF_BGR24 && format.id != PF_GREY8) return false;
  if (!usable_size(width, height)) return false;
  const std::int64_t bits = format.id == PF_GREY8 ? 8 : format.bits_per_pixel;
  // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
  // 16 bytes.
  const std::int64_t stride = ((bits * width + 31) / 32) * 4;
  try {
    m_Section.assign(static_cast<std::size_t>(stride * height), 0);
    if (format.id == PF_GREY8) {
      m_ColourTable.resize(256);
      for (std::size_t i = 0; i < 256; ++i) {
        const auto g = static_cast<std::uint8_t>(i);
        m_ColourTable[i] = {g, g, g, 0};
      }
    }
  } catch (const std::bad_alloc&) {
    // Drops a section that was allocated before the colour table failed; m_pBits is still null
    // from Free.
    FreeSection();
    return false;
  }
  m_pBits = m_Section.empty() ? nullptr : m_Section.data();
  m_nStride = static_cast<std::int32_t>(stride);
  m_nSize = static_cast<std::uint32_t>(stride * height);
  m_nOrientation = orientation;
  m_nWidth = width;
  m_nHeight = height;
  m_Format = format;
  return true;
}

// Without a table the cell is the whole picture. An index past the end stops at last: with
// group_starts {0, 4} and last 5, cell (3, 1) gives 4 + 3 = 7 and so rectangle 5. An unknown group
// also takes last, and a number outside rects takes the final rectangle.
CltRect CltImage::GetCellRect(std::int32_t index, std::int32_t group) const {
  if (!m_pCells || m_pCells->rects.empty()) return CltRect{0, 0, m_nWidth, m_nHeight};
  std::int32_t k = m_pCells->last;
  if (group < static_cast<std::int32_t>(m_pCells->group_starts.size()) && group >= 0) {
    k = m_pCells->group_starts[static_cast<std::size_t>(group)] + index;
    if (k >= m_pCells->last) k = m_pCells->last;
  }
  if (k < 0 || k >= static_cast<std::int32_t>(m_pCells->rects.size())) k = static_cast<std::int32_t>(m_pCells->rects.size()) - 1;
  return m_pCells->rects[static_cast<std::size_t>(k)];
}

// Turns logical coordinates, with (0, 0) at the top left, into a memory address. Orientation 2
// mirrors columns, 3 stores rows bottom-up, and 4 does both: at height 10, row 0 of orientation 3
// lies in memory row 9. Coordinates are not checked against the size, so callers must clip first.
std::uint8_t* CltImage::PixelAddress(std::int32_t x, std::int32_t y) const {
  if (!m_pBits) return nullptr;
  std::int32_t row, column;
  switch (m_nOrientation) {
    case 1: row = y, column = x; break;
    case 2: row = y, column = m_nWidth - 1 - x; break;
    case 3: row = m_nHeight - 1 - y, column = x; break;
    case 4: row = m_nHeight - 1 - y, column = m_nWidth - 1 - x; break;
    default: return nullptr;
  }
  return m_pBits + std::ptrdiff_t(row) * m_nStride + std::ptrdiff_t(column) * std::int32_t(m_Format.bytes_per_pixel);
}

// The signed byte distance to the pixel at x + 1. Its sign has to agree with the column rule in
// PixelAddress, as loops add it to an address obtained there.
std::int32_t CltImage::PixelStep() const {
  const auto b = static_cast<std::int32_t>(m_Format.bytes_per_pixel);
  switch (m_nOrientation) {
    case 1: case 3: return b;
    case 2: case 4: return -b;
    default: return 0;
  }
}

std::int32_t CltImage::RowStep() const {
  switch (m_nOrientation) {
    case 1: case 2: return m_nStride;
    case 3: case 4: return -m_nStride;
    default: return 0;
  }
}

bool CltImage::Convert(const CltPixelFormat& format) {
  if (format.id == m_Format.id) return true;
  const CltPixelFormat old_format = m_Format;
  const std::int32_t old_stride = m_nStride;
  // Create releases the pixels and overwrites format and stride, so all three are copied
  // beforehand. The cell table is moved out for the same reason and put back on either outcome.
  const std::vector<std::uint8_t> old_bits(m_pBits, m_pBits + (m_pBits ? m_nSize : 0));
  std::unique_ptr<CltCellTable> cells = std::move(m_pCells);
  if (!Create(format, m_nWidth, m_nHeight, m_nOrientation)) {
    m_pCells = std::move(cells);
    return false;
  }
  // Orientation is unchanged, so memory row r maps to memory row r; just the strides differ.
  for (std::int32_t r = 0; r < m_nHeight && !old_bits.empty(); ++r)
    m_Format.ConvertRow(m_pBits + std::ptrdiff_t(r) * m_nStride, old_format,
                        old_bits.data() + std::ptrdiff_t(r) * old_stride, m_nWidth);
  m_pCells = std::move(cells);
  return true;
}

std::int32_t clt_GetScreenDepth() { return platform::true_colour_desktop_depth(); }
