// The file-to-block reader and the region file.
#include "launcher/clt_region_file.h"

namespace {

// Loads a file through a stream of the requested class into a memory block, then decodes a
// rectangle list from such a block. The stream lives only within the loading function, while the
// block passes to the caller, and the region reader releases it after copying the rectangles out.
std::int32_t s32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                   std::uint32_t(p[3]) << 24);
}

}  // namespace

CltMemBlockInterface* clt_ReadFileToBlock(const CltGuid& stream_class, const char* path) {
  void* made = nullptr;
  if (!clt_CreateObject(IID_CltStream, stream_class, &made)) return nullptr;
  auto* stream = static_cast<CltStream*>(made);
  // The lowest bit is CLT_STREAM_READ and the text bit is clear, so clt_StreamMode turns these
  // flags into "rb".
  if (!stream->Open(path, 0x201)) {
    stream->Release();
    return nullptr;
  }
  stream->Seek(0, CLT_SEEK_END);
  const long size = stream->Tell();
  // Tell at the end gave the size; without going back, Read would start there and find nothing.
  stream->Seek(0, CLT_SEEK_START);
  CltMemBlockInterface* block = nullptr;
  if (size > 0 && clt_CreateObject(IID_CltMemBlock, CLSID_CltMemBlock, &made)) {
    block = static_cast<CltMemBlockInterface*>(made);
    if (!block->Alloc(static_cast<std::size_t>(size) + 2)) {
      block->Release();
      block = nullptr;
    } else {
      auto* bytes = static_cast<std::uint8_t*>(block->Lock());
      // A short read leaves zeros: the block was filled before.
      for (long i = 0; i < size + 2; ++i) bytes[i] = 0;
      stream->Read(bytes, static_cast<std::size_t>(size), 1);
      // The lock must be given back, since a CltMemBlock released while locked does not free its
      // memory.
      block->Unlock();
    }
  }
  stream->Close();
  stream->Release();
  return block;
}

std::optional<std::vector<CltRect>> clt_ReadRegionFile(const CltGuid& stream_class, const char* path) {
  CltMemBlockInterface* block = clt_ReadFileToBlock(stream_class, path);
  if (!block) return std::nullopt;
  // Takes off the two padding bytes; a block is returned only for a file of at least one byte, so
  // this cannot wrap.
  const std::size_t size = block->GetSize() - 2;
  const auto* bytes = static_cast<const std::uint8_t*>(block->Lock());
  std::optional<std::vector<CltRect>> rects;
  if (size >= 32 && s32(bytes) == 32 && s32(bytes + 4) == 1) {
    const auto count = static_cast<std::uint32_t>(s32(bytes + 8));
    // The 64-bit product keeps a huge count from wrapping to a small size. Three rectangles need
    // 32 + 48 = 80 bytes; a count of 0 gives an empty list, not nullopt.
    if (32 + 16 * std::uint64_t(count) <= size) {
      rects.emplace();
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* r = bytes + 32 + 16 * std::size_t(i);
        rects->push_back(CltRect{s32(r), s32(r + 4), s32(r + 8), s32(r + 12)});
      }
    }
  }
  block->Unlock();
  block->Release();
  return rects;
}
