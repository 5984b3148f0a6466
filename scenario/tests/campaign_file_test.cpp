// Campaign files: the layout written is read back by offsets worked out here, a scenario
// opens as a stream over its own bytes, and damaged or hostile files are refused without
// reading outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "platform/files.h"
#include "scenario/kvo_campaign.h"
#include "testing/temp_dir.h"


namespace {

using testing_support::read_file_bytes;
using testing_support::write_file_bytes;

// Tests that drive campaign files through a temporary folder holding two small scenario files. A
// campaign object built with names and a target folder writes a file; one built with only folder
// and file name reads it. The byte helpers read and patch the written image directly, so the
// layout is checked without the campaign's own reader, and damage can be put at exact offsets. All
// numbers are taken as little-endian. The later tests cover the folder scan and what stays on disk
// when a write is cut off.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Overwrites four bytes in place and does not grow the vector, so at + 4 must lie within it.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Stops at the first zero byte or after `size` bytes, so a field filled to its end is read too.
std::string text_at(const std::vector<uint8_t>& b, size_t at, size_t size) {
  std::string s;
  for (size_t i = 0; i < size && b[at + i]; ++i) s += char(b[at + i]);
  return s;
}
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class Campaign_File : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.str() + "/";
    ASSERT_TRUE(write_file_bytes(dir.path() / "one.scx", bytes_of("1.22 first scenario's bytes")));
    ASSERT_TRUE(write_file_bytes(dir.path() / "two.scx", bytes_of("1.22 the second, a little longer")));
  }
  // A campaign of one.scx, a file that does not exist and two.scx.
  std::vector<uint8_t> written() {
    // The missing file in the middle shows that an absent scenario keeps its place in the table
    // and does not shift the ones after it.
    KVO_Campaign c(folder, "saga.cpx", "The Saga", {"one.scx", "gone.scx", "two.scx"}, {"Dawn", "Lost", "Dusk"},
                   folder);
    return read_file_bytes(dir.path() / "saga.cpx");
  }
  testing_support::Temp_Dir dir;
  std::string folder;
};

TEST_F(Campaign_File, TheLayoutWrittenHoldsEachScenarioWholeAfterTheTable) {
  const std::vector<uint8_t> b = written();
  const std::vector<uint8_t> one = read_file_bytes(dir.path() / "one.scx"), two = read_file_bytes(dir.path() / "two.scx");
  // The header is 4 version bytes, 256 of name and 4 of count, 264 in all. An entry is 4 of size,
  // 4 of offset, 255 of shown name and 257 of file name, 520 in all, so with three entries the
  // data starts at 264 + 1560 = 1824.
  const size_t table = 264, data = table + 3 * 520;
  ASSERT_EQ(b.size(), data + one.size() + two.size());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "1.00");
  EXPECT_EQ(text_at(b, 4, 256), "The Saga");
  EXPECT_EQ(le32(b, 260), 3u);
  struct Want {
    uint32_t size, offset;
    const char *shown, *file;
  } want[] = {{uint32_t(one.size()), uint32_t(data), "Dawn", "one.scx"},
              {0, 0, "Lost", "gone.scx"},
              {uint32_t(two.size()), uint32_t(data + one.size()), "Dusk", "two.scx"}};
  for (size_t i = 0; i < 3; ++i) {
    const size_t e = table + i * 520;
    EXPECT_EQ(le32(b, e), want[i].size) << i;
    EXPECT_EQ(le32(b, e + 4), want[i].offset) << i;
    EXPECT_EQ(text_at(b, e + 8, 255), want[i].shown) << i;
    EXPECT_EQ(text_at(b, e + 263, 257), want[i].file) << i;
  }
  EXPECT_TRUE(std::equal(one.begin(), one.end(), b.begin() + long(data)));
  EXPECT_TRUE(std::equal(two.begin(), two.end(), b.begin() + long(data + one.size())));
}

TEST_F(Campaign_File, AScenarioOpensAsAStreamOverItsOwnBytes) {
  written();
  KVO_Campaign c(folder, "saga.cpx");
  EXPECT_TRUE(c.problem().empty()) << c.problem();
  EXPECT_EQ(c.get_name(), "The Saga");
  ASSERT_EQ(c.get_scenario_count(), 3);
  EXPECT_EQ(c.get_scenario_names(), (std::vector<std::string>{"Dawn", "Lost", "Dusk"}));
  const std::vector<uint8_t> two = read_file_bytes(dir.path() / "two.scx");
  const int h = c.open_scenario(2);
  ASSERT_GE(h, 0);
  std::vector<uint8_t> got(two.size());
  EXPECT_EQ(compressed_stream::read_raw(h, got.data(), uint32_t(got.size())), int(got.size()));
  compressed_stream::close(h);
  EXPECT_EQ(got, two);
  // Index 1 is listed but has no bytes behind it; -1 and 3 lie just outside the list. All three
  // give -1 instead of a stream.
  for (const int index : {-1, 1, 3}) EXPECT_EQ(c.open_scenario(index), -1) << "index " << index;
}

TEST_F(Campaign_File, DamagedFilesOpenNoScenarioAndReadNothingOutside) {
  const std::vector<uint8_t> good = written();
  // Offset 260 is the count, 264 the first entry's size and 268 its offset. Forty entries would
  // need 264 + 40 * 520 = 21064 bytes, far more than the file has. The offset 0xfffffff0 plus the
  // scenario's 27 bytes wraps to 11 in 32 bits, which a plain test of the end against the file
  // size would let through.
  struct Case {
    const char* what;
    void (*change)(std::vector<uint8_t>&);
    int count;          // scenarios listed
    bool first_opens;   // scenario 0 still opens
  } cases[] = {
      {"the file as written", [](std::vector<uint8_t>&) {}, 3, true},
      {"a negative count", [](std::vector<uint8_t>& b) { put32(b, 260, 0xffffffffu); }, 0, false},
      {"more entries than the file holds", [](std::vector<uint8_t>& b) { put32(b, 260, 40); }, 0, false},
      {"a table cut short", [](std::vector<uint8_t>& b) { b.resize(264 + 520 + 100); }, 0, false},
      {"an entry past the end", [](std::vector<uint8_t>& b) { put32(b, 264, 1u << 30); }, 3, false},
      {"an entry inside the table", [](std::vector<uint8_t>& b) { put32(b, 268, 264); }, 3, false},
      {"an offset that wraps", [](std::vector<uint8_t>& b) { put32(b, 268, 0xfffffff0u); }, 3, false},
      {"no terminators", [](std::vector<uint8_t>& b) { std::memset(b.data() + 4, 'x', 256); std::memset(b.data() + 272, 'y', 512); }, 3, true},
      {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(100); }, 0, false},
  };
  // Each case damages a fresh copy of the good bytes, so changes do not add up.
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.change(b);
    ASSERT_TRUE(write_file_bytes(dir.path() / "bad.cpx", b));
    KVO_Campaign camp(folder, "bad.cpx");
    EXPECT_EQ(camp.get_scenario_count(), c.count) << c.what;
    // A broken header or table empties the list and sets the problem text. A bad size or offset in
    // one entry does neither; it shows only when that scenario is opened.
    EXPECT_EQ(camp.problem().empty(), c.count == 3) << c.what;
    EXPECT_LE(camp.get_name().size(), 255u) << c.what;
    EXPECT_LE(camp.get_scenario_name(0).size(), 254u) << c.what;
    const int h = camp.open_scenario(0);
    EXPECT_EQ(h >= 0, c.first_opens) << c.what;
    if (h >= 0) compressed_stream::close(h);
  }
  KVO_Campaign missing(folder, "nowhere.cpx");
  EXPECT_EQ(missing.get_name(), "FILE NOT FOUND");
  EXPECT_EQ(missing.get_scenario_count(), 0);
  EXPECT_EQ(missing.open_scenario(0), -1);
}

TEST_F(Campaign_File, TheScanListsOlderFilesFirstAndWritingReplacesTheOlderTwin) {
  written();
  KVO_Campaign older(folder, "old.cpn", "Old", {"one.scx"}, {"Only"}, folder);
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "old.cpn"));
  std::vector<std::unique_ptr<KVO_Campaign_Source>> list = scan_campaign_folder(folder);
  // old.cpn was written second but is expected first, so the order follows the extension and not
  // the time of writing.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->get_name(), "Old");
  EXPECT_EQ(list[1]->get_name(), "The Saga");
  // The same campaign written under the current extension leaves one file of it.
  KVO_Campaign newer(folder, "old.cpx", "Old", {"two.scx"}, {"Only"}, folder);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "old.cpn"));
  EXPECT_EQ(scan_campaign_folder(folder).size(), 2u);
  // A scenario file name with a folder in it is not copied in.
  KVO_Campaign sly(folder, "sly.cpx", "Sly", {"../one.scx"}, {"Up"}, folder + "sub/");
  EXPECT_EQ(sly.entries().at(0).size, 0);
  EXPECT_EQ(sly.open_scenario(0), -1);
}

// A write that cannot be finished (here a file-size limit stops it, as a full disk would) keeps the campaign that was there and its older twin; a whole write puts
// the new file in place and only then removes the twin.
TEST_F(Campaign_File, AFailedWriteKeepsTheOldCampaignAndItsTwin) {
  // One entry makes a file of 264 + 520 + 27 = 811 bytes. The three-entry table alone ends at
  // 1824, past the limit of 1000 set below.
  KVO_Campaign old(folder, "mycamp.cpx", "Old", {"one.scx"}, {"Only"}, folder);
  const std::vector<uint8_t> before = read_file_bytes(dir.path() / "mycamp.cpx");
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(write_file_bytes(dir.path() / "mycamp.cpn", bytes_of("the older twin")));
  ASSERT_TRUE(platform::limit_file_size_for_tests(1000));   // less than the header and table of three
  KVO_Campaign failed(folder, "mycamp.cpx", "New", {"one.scx", "two.scx", "one.scx"}, {"A", "B", "C"}, folder);
  const bool again = failed.write(folder);
  // The limit is lifted before the results are compared, so that it does not reach the later
  // writes.
  ASSERT_TRUE(platform::limit_file_size_for_tests(0));
  EXPECT_FALSE(again);
  EXPECT_EQ(read_file_bytes(dir.path() / "mycamp.cpx"), before);
  EXPECT_EQ(read_file_bytes(dir.path() / "mycamp.cpn"), bytes_of("the older twin"));
  std::vector<std::string> left;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) left.push_back(f.path().filename().string());
  // The four are one.scx, two.scx, mycamp.cpx and mycamp.cpn.
  EXPECT_EQ(left.size(), 4u) << "no temporary file is left behind";

  // The same object writes again after its failure, so a failed write must leave its entries
  // intact.
  ASSERT_TRUE(failed.write(folder));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "mycamp.cpn"));
  KVO_Campaign back(folder, "mycamp.cpx");
  EXPECT_EQ(back.get_name(), "New");
  EXPECT_EQ(back.get_scenario_count(), 3);
  EXPECT_TRUE(back.problem().empty());
}

}  // namespace
