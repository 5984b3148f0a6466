// The bitmap, CBM and targa codecs and the loader by extension. Every field is read and
// written little-endian, one by one; sizes from a file are checked before they are used.
#include "launcher/clt_codecs.h"

#include "launcher/clt_stream.h"

#include <cstring>
#include <vector>

// Moves pictures between files and CltImage objects, through streams that the class registry
// makes. Loading registers the codecs, walks the registered ones in order, compares the path's
// extension with each list and hands the image to the first match. A codec opens its stream
// through Stream_Holder, so early returns close and release it too. Readers check the header, let
// Create size the pixel buffer and then fill it. The targa writer encodes in memory first and
// writes plain rows if packets turn out longer.
const CltGuid CLSID_CltBmpCodec{{0x51, 0x4b, 0x6c, 0x2e, 0x06, 0x00, 0x42, 0x4d, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x01, 0x04}};
const CltGuid CLSID_CltCbmCodec{{0x51, 0x4b, 0x6c, 0x2e, 0x07, 0x00, 0x43, 0x42, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x01, 0x05}};
const CltGuid CLSID_CltTgaCodec{{0x51, 0x4b, 0x6c, 0x2e, 0x08, 0x00, 0x54, 0x47, 0x9a, 0x10, 0x53, 0x4b, 0x52, 0x4e, 0x01, 0x06}};

namespace {

constexpr std::uint32_t OPEN_READ = 0x201, OPEN_WRITE = 0x202;
// The largest side the bitmap and targa readers accept. At four bytes a pixel, 8192 by 8192 comes
// to 268,435,456 bytes, which still fits 32 bits.
constexpr std::int64_t SIDE_LIMIT = 8192;

// A stream of the caller's class, released when it goes.
struct Stream_Holder {
  CltStream* stream = nullptr;
  // The stream stays null when the class is unknown, offers another interface or makes nothing, so
  // users test it before the first call.
  explicit Stream_Holder(const CltGuid& stream_class) {
    void* made = nullptr;
    if (clt_CreateObject(IID_CltStream, stream_class, &made)) stream = static_cast<CltStream*>(made);
  }
  ~Stream_Holder() {
    if (stream) {
      stream->Close();
      stream->Release();
    }
  }
  // A copy would close and release the same stream a second time.
  Stream_Holder(const Stream_Holder&) = delete;
  Stream_Holder& operator=(const Stream_Holder&) = delete;
  // Zero bytes succeed without asking the stream, which lets an empty colour table or an image
  // without pixels pass. Otherwise the n bytes are asked for as one item, and an answer other than
  // 1 is a failure.
  bool read(void* to, std::size_t n) { return n == 0 || stream->Read(to, n, 1) == 1; }
  bool write(const void* from, std::size_t n) { return n == 0 || stream->Write(from, n, 1) == 1; }
};

std::uint32_t u32(const std::uint8_t* p) {
  // The bytes are widened before the shift: as a signed int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

class Bmp_Codec final : public CltImageCodec {
 public:
  // The literal's own closing zero is the empty string that ends the list.
  const char* GetExtensions() const override { return "bmp\0dib\0"; }
  bool Write(const CltGuid&, CltImage&, const char*) override { return false; }
  bool Read(const CltGuid& stream_class, CltImage& image, const char* path) override {
    Stream_Holder s(stream_class);
    if (!s.stream || !s.stream->Open(path, OPEN_READ)) return false;
    s.stream->Seek(0, CLT_SEEK_END);
    // The length is needed for the header check below; the stream then has to go back to the start
    // before the first read.
    const long file_size = s.stream->Tell();
    s.stream->Seek(0, CLT_SEEK_START);
    std::uint8_t file_header[14], size_field[4];
    if (!s.read(file_header, 14) || !s.read(size_field, 4)) return false;
    // The information header's own size: one of the known headers, and within the file.
    const std::uint32_t n = u32(size_field);
    // The lower bound also makes the fixed offsets below valid, the last of them reading bytes 32
    // to 35. With n = 40 the file must hold at least 54 bytes.
    if (n < 40 || n > 124 || 14 + std::int64_t(n) > file_size) return false;
    std::vector<std::uint8_t> header(n);
    // The four size bytes are already consumed, so they are put back in front and the offsets
    // below count from the start of the information header.
    std::memcpy(header.data(), size_field, 4);
    if (!s.read(header.data() + 4, n - 4)) return false;
    const auto width = static_cast<std::int32_t>(u32(&header[4]));
    const auto height = static_cast<std::int32_t>(u32(&header[8]));
    const std::uint16_t bits = u16(&header[14]);
    const std::uint32_t colours = u32(&header[32]);
    // Checked before the table is allocated, which keeps it to 1024 bytes at most.
    if (colours > 256) return false;
    const CltPixelFormat* format = bits == 8 ? clt_BuiltInFormat(PF_INDEX8) : bits == 24 ? clt_BuiltInFormat(PF_BGR24) : nullptr;
    // The table's contents are not used; reading it moves the stream past it.
    std::vector<std::uint8_t> table(4 * std::size_t(colours));
    if (!s.read(table.data(), table.size())) return false;
    if (!format || width <= 0 || width > SIDE_LIMIT || height == 0 || height < -SIDE_LIMIT || height > SIDE_LIMIT)
      return false;
    // The sign of the height becomes the orientation and the rows stay in file order: -480 gives
    // 480 rows with orientation 1, 480 gives orientation 3. The range check above also keeps the
    // negation from overflowing.
    if (!image.Create(*format, width, height < 0 ? -height : height, height < 0 ? 1 : 3)) return false;
    return s.read(image.m_pBits, image.m_nSize);
  }
};

class Cbm_Codec final : public CltImageCodec {
 public:
  const char* GetExtensions() const override { return "cbm\0"; }
  bool Write(const CltGuid& stream_class, CltImage& image, const char* path) override {
    Stream_Holder s(stream_class);
    if (!s.stream || !s.stream->Open(path, OPEN_WRITE)) return false;
    // 84 bytes: the four-letter mark, four 32-bit numbers up to offset 20, then the sixteen format
    // fields. Read uses the same offsets, so both have to change together.
    std::uint8_t header[84] = {'C', 'B', 'M', '0'};
    put32(header + 4, static_cast<std::uint32_t>(image.m_nWidth));
    put32(header + 8, static_cast<std::uint32_t>(image.m_nHeight));
    put32(header + 12, static_cast<std::uint32_t>(image.m_nStride));
    put32(header + 16, image.m_nSize);
    const auto fields = image.m_Format.Fields();
    for (std::size_t i = 0; i < 16; ++i) put32(header + 20 + 4 * i, fields[i]);
    // An image without pixels is written as a header alone and counts as success.
    return s.write(header, sizeof(header)) && (!image.m_pBits || s.write(image.m_pBits, image.m_nSize));
  }
  bool Read(const CltGuid& stream_class, CltImage& image, const char* path) override {
    Stream_Holder s(stream_class);
    if (!s.stream || !s.stream->Open(path, OPEN_READ)) return false;
    std::uint8_t header[84];
    if (!s.read(header, sizeof(header)) || std::memcmp(header, "CBM0", 4) != 0) return false;
    const auto width = static_cast<std::int32_t>(u32(header + 4));
    const auto height = static_cast<std::int32_t>(u32(header + 8));
    const std::uint32_t size = u32(header + 16);
    // The format block must be one of ours, field for field.
    const CltPixelFormat* format = nullptr;
    for (std::uint32_t id = 1; id <= 8 && !format; ++id) {
      const auto fields = clt_BuiltInFormat(id)->Fields();
      bool same = true;
      for (std::size_t i = 0; i < 16; ++i) same = same && fields[i] == u32(header + 20 + 4 * i);
      if (same) format = clt_BuiltInFormat(id);
    }
    if (!format || !image.Create(*format, width, height, 1)) return false;
    // Create has worked out the buffer from the format and sides; the file's size must agree, or
    // the read below would not match the buffer.
    if (image.m_nSize != size) return false;  // created, without the file's pixels
    return s.read(image.m_pBits, size);
  }
};

class Tga_Codec final : public CltImageCodec {
 public:
  const char* GetExtensions() const override { return "tga\0"; }
  bool Read(const CltGuid& stream_class, CltImage& image, const char* path) override;
  bool Write(const CltGuid& stream_class, CltImage& image, const char* path) override;
};

bool Tga_Codec::Read(const CltGuid& stream_class, CltImage& image, const char* path) {
  Stream_Holder s(stream_class);
  if (!s.stream || !s.stream->Open(path, OPEN_READ)) return false;
  std::uint8_t h[18];
  if (!s.read(h, 18)) return false;
  const std::uint8_t type = h[2], depth = h[16], descriptor = h[17];
  // Type 2 holds plain rows, type 10 run-length packets.
  if (type != 2 && type != 10) return false;
  const CltPixelFormat* format = depth == 24 ? clt_BuiltInFormat(PF_BGR24) : depth == 32 ? clt_BuiltInFormat(PF_BGRA32) : nullptr;
  // Both sides come from unsigned 16-bit fields, so they cannot be negative and the upper limit is
  // enough.
  const std::int32_t width = u16(h + 12), height = u16(h + 14);
  if (!format || width > SIDE_LIMIT || height > SIDE_LIMIT) return false;
  if (!image.Create(*format, width, height, 1)) return false;
  // The pixel bytes of a row, without the padding that m_nStride may add. File rows are read at
  // this length while the row pointer advances by the stride.
  const std::size_t bpp = format->bytes_per_pixel, row_bytes = bpp * std::size_t(width);
  std::uint8_t* row = image.PixelAddress(0, 0);
  for (std::int32_t y = 0; y < height; ++y, row += image.m_nStride) {
    if (type == 2) {
      if (!s.read(row, row_bytes)) return false;
      continue;
    }
    std::int32_t x = 0;
    std::uint8_t pixel[4];
    std::vector<std::uint8_t> raw;
    while (x < width) {
      std::uint8_t packet;
      if (!s.read(&packet, 1)) return false;
      // The low seven bits hold the count less one: 0x83 repeats one pixel four times, 0x03 is
      // followed by four separate pixels.
      const std::int32_t count = (packet & 0x7F) + 1;
      if (packet & 0x80) {
        if (!s.read(pixel, bpp)) return false;
        // Pixels past the row's end are dropped; the next row starts with the next packet.
        for (std::int32_t i = 0; i < count && x < width; ++i, ++x) std::memcpy(row + bpp * std::size_t(x), pixel, bpp);
      } else {
        // The packet is read whole even if it passes the row's end, so the stream stands at the
        // next packet. With width 10, x = 8 and count 5, five pixels are read and two kept.
        raw.resize(bpp * std::size_t(count));
        if (!s.read(raw.data(), raw.size())) return false;
        const std::int32_t kept = std::min(count, width - x);
        std::memcpy(row + bpp * std::size_t(x), raw.data(), bpp * std::size_t(kept));
        x += kept;
      }
    }
  }
  // The rows are not rearranged; the two descriptor bits are recorded as an orientation: 1 top
  // left, 2 top right, 3 bottom left, 4 bottom right. Write's origin table is the inverse.
  const bool top = descriptor & 0x20, right = descriptor & 0x10;
  image.m_nOrientation = top ? (right ? 2 : 1) : (right ? 4 : 3);
  return true;
}

// One row's packets: runs of 2 to 128 equal pixels, literals of 1 to 128.
void encode_row(const std::uint8_t* row, std::int32_t width, std::size_t bpp, std::vector<std::uint8_t>& out) {
  // Literal pixels wait here because their count byte has to come out before them.
  std::vector<std::uint8_t> literal;
  std::int32_t literal_count = 0;
  const auto flush = [&] {
    // Without this return an empty literal would write 0 - 1 = 0xFF, which a reader takes for a
    // run of 128.
    if (literal_count == 0) return;
    out.push_back(static_cast<std::uint8_t>(literal_count - 1));
    out.insert(out.end(), literal.begin(), literal.end());
    literal.clear();
    literal_count = 0;
  };
  const auto add_literal = [&](std::int32_t i) {
    literal.insert(literal.end(), row + bpp * std::size_t(i), row + bpp * std::size_t(i + 1));
    // Seven bits hold at most 127, the count less one, so a literal must end at 128 pixels.
    if (++literal_count == 128) flush();
  };
  const auto same = [&](std::int32_t a, std::int32_t b) {
    return std::memcmp(row + bpp * std::size_t(a), row + bpp * std::size_t(b), bpp) == 0;
  };
  std::int32_t i = 0;
  // The row A A A B C gives 0x82 A, then 0x01 B C. 300 equal pixels give runs of 128, 128 and 44.
  while (i < width) {
    if (i + 1 < width && same(i, i + 1)) {
      // Pending literals lie to the left of the run and must be written first.
      flush();
      std::int32_t n = 1;
      while (i + n < width && n < 128 && same(i, i + n)) ++n;
      out.push_back(static_cast<std::uint8_t>(0x80 | (n - 1)));
      out.insert(out.end(), row + bpp * std::size_t(i), row + bpp * std::size_t(i + 1));
      i += n;
      // After a short run the next pixel joins the literal without a comparison.
      if (n < 128 && i < width) add_literal(i++);
    } else {
      add_literal(i++);
    }
  }
  // The last literal ends with the row, so no packet crosses into the next one.
  flush();
}

bool Tga_Codec::Write(const CltGuid& stream_class, CltImage& image, const char* path) {
  // Copied before the switch because Convert works on the caller's image itself and changes its
  // format; the image stays converted afterwards.
  const CltPixelFormat kept = image.m_Format;
  std::uint8_t alpha_bits = 0;
  switch (kept.id) {
    case PF_BGRA32: alpha_bits = 8; break;
    case PF_RGBA32:
    case PF_ARGB32:
      if (!image.Convert(*clt_BuiltInFormat(PF_BGRA32))) return false;
      alpha_bits = 8;
      break;
    case PF_RGB24:
      if (!image.Convert(*clt_BuiltInFormat(PF_BGR24))) return false;
      break;
    case PF_BGR24: break;
    default: return false;
  }
  if (!image.m_pBits && image.m_nSize > 0) return false;
  // Indexed by orientation, with entry 0 as filler. Orientation 1 with eight alpha bits gives
  // 0x28, and Read turns its 0x20 bit back into 1.
  const std::uint8_t origin[] = {0, 0x20, 0x30, 0x00, 0x10};
  std::uint8_t h[18] = {};
  h[2] = 10;
  put16(h + 12, static_cast<std::uint32_t>(image.m_nWidth));
  put16(h + 14, static_cast<std::uint32_t>(image.m_nHeight));
  h[16] = static_cast<std::uint8_t>(kept.bits_per_pixel);
  h[17] = static_cast<std::uint8_t>(alpha_bits | (image.m_nOrientation >= 1 && image.m_nOrientation <= 4 ? origin[image.m_nOrientation] : 0));
  const std::size_t bpp = image.m_Format.bytes_per_pixel, row_bytes = bpp * std::size_t(image.m_nWidth);
  std::vector<std::uint8_t> packets;
  for (std::int32_t r = 0; r < image.m_nHeight; ++r)
    encode_row(image.m_pBits + std::ptrdiff_t(r) * image.m_nStride, image.m_nWidth, bpp, packets);
  // What the file would take uncompressed: 100 by 50 pixels of three bytes make 18 + 300 * 50 =
  // 15018.
  const std::size_t raw_size = 18 + row_bytes * std::size_t(image.m_nHeight);
  {
    // The inner scope closes this stream before the same path is opened again below.
    Stream_Holder s(stream_class);
    if (!s.stream || !s.stream->Open(path, OPEN_WRITE)) return false;
    if (!s.write(h, 18) || !s.write(packets.data(), packets.size())) return false;
    // The position after the last packet is the length written; at equal length the packed form is
    // kept.
    if (static_cast<std::size_t>(s.stream->Tell()) <= raw_size) return true;
  }
  // Longer than the plain rows: written again uncompressed.
  h[2] = 2;
  Stream_Holder s(stream_class);
  if (!s.stream || !s.stream->Open(path, OPEN_WRITE) || !s.write(h, 18)) return false;
  for (std::int32_t r = 0; r < image.m_nHeight; ++r)
    if (!s.write(image.m_pBits + std::ptrdiff_t(r) * image.m_nStride, row_bytes)) return false;
  return true;
}

// The codecs and the records they register through, made on first use: the loader asks for
// them before it lists the registry, so they are there whichever static object asks first.
class Codec_Factory final : public CltClassObject {
 public:
  Codec_Factory(const CltGuid* codec_class, CltImageCodec* codec)
      : CltClassObject(&IID_CltImageCodec, nullptr, codec_class), m_pCodec(codec) {
    // The base part is already built, so the registry finds the interface id set. It stores this
    // address, and the object must not move afterwards.
    clt_RegisterClassObject(this, *codec_class);
  }
  // Hands out the one shared codec, not a new object, so the receiver must not delete it.
  bool GetInstance(void** out) override {
    *out = m_pCodec;
    return true;
  }

 private:
  CltImageCodec* m_pCodec;
};

void register_codecs() {
  static Bmp_Codec bmp;
  static Cbm_Codec cbm;
  static Tga_Codec tga;
  // The codecs are declared first because the factories take their addresses. The elements are
  // built in place, so the registered pointers stay good, and their order is the order in which
  // the loader tries them.
  static Codec_Factory factories[] = {{&CLSID_CltBmpCodec, &bmp}, {&CLSID_CltCbmCodec, &cbm}, {&CLSID_CltTgaCodec, &tga}};
  (void)factories;
}

// Folds the letters A to Z alone, whatever the locale.
bool same_no_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  // Both texts must end together, otherwise "bm" would match "bmp".
  return *a == *b;
}

}  // namespace

CltString clt_GetFileExtension(const char* path) {
  const CltString p(path ? path : "");
  // "a.b.tga" gives "tga". A dot in a directory name counts too: "dir.x/file" gives "x/file",
  // which no codec here lists.
  const int dot = p.ReverseFind('.');
  return dot < 0 ? p : p.Mid(dot + 1);
}

CltImageCodec* clt_FindCodec(const CltGuid& codec_class) {
  register_codecs();
  // The search compares service ids, since the codec factories leave their class id null.
  const CltArray<CltClassObject*> codecs = clt_GetClassObjects(IID_CltImageCodec);
  for (std::int32_t i = 0; i < codecs.GetCount(); ++i)
    if (codecs[i]->m_pServiceId && *codecs[i]->m_pServiceId == codec_class) {
      void* codec = nullptr;
      if (codecs[i]->GetInstance(&codec)) return static_cast<CltImageCodec*>(codec);
    }
  return nullptr;
}

bool clt_LoadImageFile(const CltGuid& stream_class, CltImage& image, const char* path) {
  register_codecs();
  const CltArray<CltClassObject*> codecs = clt_GetClassObjects(IID_CltImageCodec);
  const CltString ext = clt_GetFileExtension(path);
  for (std::int32_t i = 0; i < codecs.GetCount(); ++i) {
    void* instance = nullptr;
    // The base GetInstance answers false, so a plain factory listed under this interface is passed
    // over.
    if (!codecs[i]->GetInstance(&instance)) continue;
    auto* codec = static_cast<CltImageCodec*>(instance);
    // Steps over each zero to the next text: for the bitmap codec e stands at 0, 4 and then 8,
    // where the empty string ends the walk. The first match decides, and its failure is not
    // followed by another codec.
    for (const char* e = codec->GetExtensions(); *e; e += std::strlen(e) + 1)
      if (same_no_case(e, ext.c_str())) return codec->Read(stream_class, image, path);
  }
  return false;
}
