// Whole-file blocks and the region file's checks.
#include "launcher/clt_region_file.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the lowest byte first. The value is made unsigned before the shift, so -1 comes out as
// four bytes of 0xFF.
void put(std::vector<std::uint8_t>& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(std::uint32_t(v) >> (8 * i)));
}

// A region block: header (size, kind, count, bytes, bounds) and the rectangles.
std::vector<std::uint8_t> region(std::int32_t header, std::int32_t kind, std::int32_t count,
                                 const std::vector<CltRect>& rects) {
  std::vector<std::uint8_t> out;
  // Eight numbers of 4 bytes make the 32-byte header. Its fields come from the arguments and not
  // from the list, so a case can claim a count or size that its rectangles do not match.
  for (std::int32_t v : {header, kind, count, count * 16, 0, 0, 500, 460}) put(out, v);
  for (const CltRect& r : rects)
    for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) put(out, v);
  return out;
}

}  // namespace

TEST(CltRegionFile, BlocksHoldTheWholeFileAndAnEmptyFileGivesNone) {
  testing_support::Temp_Dir dir;
  const std::string path = dir.str() + "/f.bin";
  ASSERT_TRUE(testing_support::write_file_bytes(path, {1, 2, 3}));
  CltMemBlockInterface* block = clt_ReadFileToBlock(CLSID_CltFileStream, path.c_str());
  ASSERT_TRUE(block);
  // The block is the file plus two zero bytes, and GetSize counts them, so it must not be taken
  // for the length of the file.
  EXPECT_EQ(block->GetSize(), 5u);
  const auto* bytes = static_cast<const std::uint8_t*>(block->Lock());
  // The bytes are copied while the block is locked; the pointer is not used after Unlock.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 5), (std::vector<std::uint8_t>{1, 2, 3, 0, 0}));
  block->Unlock();
  // The caller owns the returned block and has to release it.
  block->Release();
  ASSERT_TRUE(testing_support::write_file_bytes(path, {}));
  // An empty file gives null just as a missing one does, so a caller cannot tell the two apart by
  // the result.
  EXPECT_EQ(clt_ReadFileToBlock(CLSID_CltFileStream, path.c_str()), nullptr);
  EXPECT_EQ(clt_ReadFileToBlock(CLSID_CltFileStream, (dir.str() + "/missing").c_str()), nullptr);
}

TEST(CltRegionFile, OnlyAWholeRectangleListIsARegion) {
  testing_support::Temp_Dir dir;
  const std::vector<CltRect> rects = {{4, 0, 496, 1}, {1, 1, 499, 4}, {0, 4, 500, 456}};
  // Each bad case breaks one rule and keeps the rest valid. A count of 4 claims 64 bytes of
  // rectangles where 48 follow, while a count of 0 is a valid region with an empty list.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool region;
  } cases[] = {
      {"good", region(32, 1, 3, rects), true},
      {"no rectangles", region(32, 1, 0, {}), true},
      {"count past the end", region(32, 1, 4, rects), false},
      {"huge count", region(32, 1, -1, rects), false},
      {"header size", region(36, 1, 3, rects), false},
      {"kind", region(32, 2, 3, rects), false},
      {"short header", {32, 0, 0, 0, 1, 0}, false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.str() + "/product.rgn";
    ASSERT_TRUE(testing_support::write_file_bytes(path, c.bytes));
    const auto got = clt_ReadRegionFile(CLSID_CltFileStream, path.c_str());
    // An empty region still has a value, so callers must test the optional itself and not whether
    // the list has entries.
    EXPECT_EQ(got.has_value(), c.region) << c.what;
    if (got && std::string(c.what) == "good") {
      // Stops here on a wrong count, because the loop indexes three entries.
      ASSERT_EQ(got->size(), 3u);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE((*got)[i].Differs(rects[i])) << i;
    }
  }
}
