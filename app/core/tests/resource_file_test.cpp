// Resource archives: lookup, shadowing, unsigned ids, empty tables and resources, both ways
// of opening, damaged directories, and extraction. The archives are laid out byte by byte
// here, independently of the packing tool.
#include "app/core/resource_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/core/field_bytes.h"
#include "testing/temp_dir.h"

namespace {

using testing_support::Temp_Dir;

struct Test_Resource {
  uint32_t type;
  uint32_t id;
  std::string bytes;
};

// Tables in the order given (one per listed type), entries sorted by unsigned id.
std::vector<uint8_t> make_archive(const std::vector<uint32_t>& types, std::vector<Test_Resource> resources,
                                  const char* text = "test archive\x1A", const char* tag = "qmvh") {
  // The ids are compared as uint32_t, so 0x80000000 sorts after 0x7FFFFFFF. One sort over all
  // types is enough, since picking out a single type below keeps the order.
  std::sort(resources.begin(), resources.end(), [](auto& a, auto& b) { return a.id < b.id; });
  // The header takes 84 bytes, and each table record and each entry takes 12. One table with one
  // resource gives 84 + 12 + 12 = 108, where the first resource's bytes begin.
  size_t dir = 84 + 12 * types.size() + 12 * resources.size();
  std::vector<uint8_t> out(dir, 0);
  // The text has 60 bytes before the version field. The fixed fields are written after it, so a
  // longer text would be partly overwritten.
  std::memcpy(out.data(), text, std::strlen(text));
  std::memcpy(out.data() + 60, "1.00", 4);
  std::memcpy(out.data() + 64, tag, std::strlen(tag));
  store_le32(&out[76], static_cast<uint32_t>(types.size()));
  store_le32(&out[80], static_cast<uint32_t>(dir));
  // This position runs on from one table to the next and is never reset, so the tables' entries
  // lie back to back after all the table records.
  size_t entry = 84 + 12 * types.size();
  for (size_t t = 0; t < types.size(); ++t) {
    size_t rec = 84 + 12 * t;
    store_le32(&out[rec], types[t]);
    store_le32(&out[rec + 4], static_cast<uint32_t>(entry));
    uint32_t count = 0;
    for (const auto& r : resources) {
      if (r.type != types[t]) continue;
      store_le32(&out[entry], r.id);
      // The offset must be taken before the bytes are appended, while the size of out is still the
      // place where they will start. An empty last resource therefore gets an offset equal to the
      // file size.
      store_le32(&out[entry + 4], static_cast<uint32_t>(out.size()));
      store_le32(&out[entry + 8], static_cast<uint32_t>(r.bytes.size()));
      out.insert(out.end(), r.bytes.begin(), r.bytes.end());
      entry += 12;
      ++count;
    }
    // The count is known only after the scan. The address is taken afresh because the inserts may
    // have moved the vector's storage.
    store_le32(&out[rec + 8], count);
  }
  return out;
}

class Resource_Files : public ::testing::Test {
 protected:
  // Open archives are kept outside the fixture, so one left open would answer lookups in the next
  // test. This also runs before the member dir is destroyed.
  void TearDown() override { close_all_resource_files(); }
  std::string folder() const { return dir.str() + "/"; }
  // The stream closes when the function returns, so the whole file is written before a test opens
  // it.
  void write(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir.path() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string get(uint32_t type, uint32_t id) {
    int owned = 0;
    int32_t size = 0;
    uint8_t* data = get_resource_data(type, id, owned, size);
    if (!data) return "<none>";
    std::string s(reinterpret_cast<char*>(data), size);
    // An owned value of 1 means the block belongs to the caller; with 0 the bytes belong to the
    // mapping and must not be freed. The copy into s has to come first.
    if (owned == 1) free_resource_data(data);
    return s;
  }
  Temp_Dir dir;
};

TEST(Resource_Type, NamesCompareAsOneLittleEndianNumber) {
  // The letters read from the high byte down: 0x73 's', 0x6C 'l', 0x70 'p', 0x20 space. Stored
  // little-endian, they appear reversed in the file.
  EXPECT_EQ(resource_type_slp, 0x736C7020u);
  EXPECT_EQ(resource_type_wav, 0x77617620u);
  EXPECT_EQ(resource_type_bina, 0x62696E61u);
}

TEST_F(Resource_Files, FindsEveryResourceInBothKindsOfArchive) {
  std::vector<Test_Resource> res;
  // The ids are deliberately out of order; make_archive sorts its own copy and leaves res as it
  // is.
  for (uint32_t id : {5u, 50500u, 1u, 77u, 1000000u}) res.push_back({resource_type_bina, id, "b" + std::to_string(id)});
  for (uint32_t id : {51000u, 3u}) res.push_back({resource_type_slp, id, "s" + std::to_string(id)});
  res.push_back({resource_type_wav, 50300, std::string(3000, 'w')});
  auto bytes = make_archive({resource_type_bina, resource_type_slp, resource_type_wav}, res);
  write("mapped.drs", bytes);
  write("ondemand.drs", bytes);
  for (bool on_demand : {false, true}) {
    SCOPED_TRACE(on_demand ? "read on demand" : "mapped");
    ASSERT_TRUE(open_resource_file(on_demand ? "ondemand.drs" : "mapped.drs", "qmvh", folder(), on_demand));
    for (const auto& r : res) EXPECT_EQ(get(r.type, r.id), r.bytes) << r.id;
    EXPECT_EQ(get(resource_type_slp, 50500), "<none>") << "types are separate tables";
    // The 7 is a value the lookup must replace, with a real handle or with -1.
    int handle = 7;
    int32_t offset = 0, size = 0;
    const uint8_t* base = nullptr;
    ASSERT_TRUE(find_resource(resource_type_wav, 50300, handle, offset, base, size));
    EXPECT_EQ(size, 3000);
    // The offset counts from the start of the file, so it also indexes the bytes that were
    // written.
    EXPECT_EQ(bytes[offset], 'w');
    // The two kinds of archive answer differently: read on demand gives a file handle and no base,
    // while mapped gives handle -1 and a base to add the offset to.
    if (on_demand) {
      EXPECT_GE(handle, 0);
      EXPECT_EQ(base, nullptr);
    } else {
      EXPECT_EQ(handle, -1);
      ASSERT_NE(base, nullptr);
      EXPECT_EQ(base[offset], 'w');
    }
    // This id is one above the only 'wav ' entry. A miss must reset all four outputs, which still
    // hold the values of the hit above.
    EXPECT_FALSE(find_resource(resource_type_wav, 50301, handle, offset, base, size));
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(size, 0);
    int owned = 5;
    int32_t sz = 5;
    EXPECT_EQ(get_resource_data(resource_type_bina, 6, owned, sz), nullptr);
    // Ownership has three values: -1 for a miss, 0 for mapped bytes and 1 for a block the caller
    // frees.
    EXPECT_EQ(owned, -1);
    EXPECT_EQ(sz, 0);
    uint8_t* data = get_resource_data(resource_type_bina, 5, owned, sz);
    EXPECT_EQ(owned, on_demand ? 1 : 0);
    if (owned == 1) free_resource_data(data);
    // Without this close, the mapped archive would still be searched first in the second round and
    // would hide the on-demand one.
    close_all_resource_files();
  }
}

TEST_F(Resource_Files, EarlierArchivesShadowLaterOnesUntilClosed) {
  write("first.drs", make_archive({resource_type_bina}, {{resource_type_bina, 10, "first"}}));
  write("second.drs",
        make_archive({resource_type_bina}, {{resource_type_bina, 10, "second"}, {resource_type_bina, 11, "only"}}));
  // The order of opening is the order of searching, and it holds across the two kinds: this
  // archive is read on demand and the next is mapped.
  ASSERT_TRUE(open_resource_file("first.drs", "qmvh", folder(), true));
  ASSERT_TRUE(open_resource_file("second.drs", "qmvh", folder(), false));
  EXPECT_EQ(get(resource_type_bina, 10), "first");
  EXPECT_EQ(get(resource_type_bina, 11), "only");
  close_resource_file("FIRST.drs");  // names compare exactly
  EXPECT_EQ(get(resource_type_bina, 10), "first");
  close_resource_file("first.drs");
  EXPECT_EQ(get(resource_type_bina, 10), "second");
  EXPECT_EQ(resource_file_count(), 1);
  // Closing a name that is not open changes nothing.
  close_resource_file("nothing.drs");
  EXPECT_EQ(resource_file_count(), 1);
}

// A holder keeps a mapped archive's bytes readable after the archive is closed (another
// mapping made then does not take their place); bytes of no open mapping have no holder.
TEST_F(Resource_Files, HeldMappedBytesOutliveTheirClosedArchive) {
  write("held.drs", make_archive({resource_type_bina}, {{resource_type_bina, 1, "first bytes"}, {resource_type_bina, 2, ""}}));
  write("later.drs", make_archive({resource_type_bina}, {{resource_type_bina, 1, "later bytes"}}));
  ASSERT_TRUE(open_resource_file("held.drs", "qmvh", folder(), false));
  int owned = -1;
  int32_t size = 0;
  const uint8_t* data = get_resource_data(resource_type_bina, 1, owned, size);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(owned, 0);
  std::shared_ptr<const void> hold = hold_mapped_resource(data);
  ASSERT_NE(hold, nullptr);
  // The directory ends at 84 + 12 + 24 = 120 and the first resource takes 11 bytes, so this
  // pointer is at 131, one past the last byte of the file. The range check must include that end.
  const uint8_t* empty = get_resource_data(resource_type_bina, 2, owned, size);
  EXPECT_NE(hold_mapped_resource(empty), nullptr) << "an empty resource at the end of the file";
  EXPECT_EQ(hold_mapped_resource(nullptr), nullptr);
  const std::string elsewhere = "not in an archive";
  EXPECT_EQ(hold_mapped_resource(elsewhere.data()), nullptr);
  close_all_resource_files();
  // The second archive is opened only after the first is closed, when a freed address range could
  // be used again.
  ASSERT_TRUE(open_resource_file("later.drs", "qmvh", folder(), false));
  EXPECT_EQ(get(resource_type_bina, 1), "later bytes");
  // Both texts are 11 characters long, so a new mapping in the same place would show up as "later
  // bytes".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 11), "first bytes");
  // The search for a holder covers open archives only, even though hold still keeps these bytes
  // readable.
  EXPECT_EQ(hold_mapped_resource(data), nullptr) << "its archive is no longer open";
  // From here on data must not be read, since the last holder is gone.
  hold.reset();
  // Read on demand, the bytes are the caller's own copy: nothing to hold.
  ASSERT_TRUE(open_resource_file("held.drs", "qmvh", folder(), true));
  // This archive was opened earlier and would otherwise answer for id 1 with mapped bytes and
  // owned 0.
  close_resource_file("later.drs");
  uint8_t* copy = get_resource_data(resource_type_bina, 1, owned, size);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(hold_mapped_resource(copy), nullptr);
  free_resource_data(copy);
}

TEST_F(Resource_Files, SameTypeInTwoTablesOfOneArchive) {
  auto a = make_archive({resource_type_bina, resource_type_slp},
                        {{resource_type_bina, 4, "x"}, {resource_type_slp, 9, "y"}, {resource_type_slp, 4, "z"}});
  // The second table record starts at 84 + 12 = 96, and its first field is the type.
  store_le32(&a[84 + 12], resource_type_bina);  // the second table becomes 'bina' too
  write("two.drs", a);
  ASSERT_TRUE(open_resource_file("two.drs", "qmvh", folder(), false));
  // The second table has an id 4 as well, with "z", which must stay hidden.
  EXPECT_EQ(get(resource_type_bina, 4), "x") << "the first matching table wins";
  EXPECT_EQ(get(resource_type_bina, 9), "y") << "a miss goes on to the next table of the type";
}

TEST_F(Resource_Files, EdgesOfTheSearch) {
  // Ids on both sides of the sign bit catch a signed comparison, which would take 0x80000000 for a
  // negative number and search the wrong half.
  std::vector<Test_Resource> res = {{resource_type_bina, 0x7FFFFFFF, "max signed"},
                                    {resource_type_bina, 0x80000000u, "high bit"},
                                    {resource_type_bina, 0xFFFFFFFFu, "all ones"},
                                    {resource_type_bina, 100, "hundred"},
                                    {resource_type_bina, 200, ""}};
  write("edges.drs", make_archive({resource_type_slp, resource_type_bina}, res));
  ASSERT_TRUE(open_resource_file("edges.drs", "qmvh", folder(), true));
  struct Case {
    uint32_t id;
    const char* expected;
  } cases[] = {{0, "<none>"},          {99, "<none>"},          {100, "hundred"},
               {150, "<none>"},        {200, ""},               {0x7FFFFFFF, "max signed"},
               {0x80000000u, "high bit"}, {0x80000001u, "<none>"}, {0xFFFFFFFFu, "all ones"},
               {0xFFFFFFFEu, "<none>"}};
  for (const auto& c : cases) EXPECT_EQ(get(resource_type_bina, c.id), c.expected) << c.id;
  // The 'slp ' table is empty.
  EXPECT_EQ(get(resource_type_slp, 100), "<none>");
  // A zero-size resource read on demand is an empty owned block.
  int owned = 0;
  int32_t size = 9;
  uint8_t* data = get_resource_data(resource_type_bina, 200, owned, size);
  // The pointer is not null even for zero bytes, which is how a caller tells an empty resource
  // from a miss. It still has to be freed.
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(size, 0);
  free_resource_data(data);
}

TEST_F(Resource_Files, AnyHeaderTextVersionAndTagOpens) {
  auto a = make_archive({resource_type_bina}, {{resource_type_bina, 1, "ok"}}, "something else entirely", "zzzz");
  std::memcpy(a.data() + 60, "9.99", 4);
  write("odd.drs", a);
  // The tag passed here differs from the "zzzz" in the file, and the archive opens all the same.
  ASSERT_TRUE(open_resource_file("odd.drs", "qmvh", folder(), false));
  EXPECT_EQ(get(resource_type_bina, 1), "ok");
}

TEST_F(Resource_Files, MissingAndDamagedArchivesAreSkipped) {
  EXPECT_FALSE(open_resource_file("missing.drs", "qmvh", folder(), false));
  EXPECT_FALSE(open_resource_file("missing.drs", "qmvh", folder(), true));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.drs")) << "never created";
  // This archive is 112 bytes long: a directory of 108 and 4 bytes of data. Each case below
  // changes one field of a copy, or cuts the file short.
  auto good = make_archive({resource_type_bina}, {{resource_type_bina, 1, "data"}});
  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Damage> damages;
  damages.push_back({"empty file", {}});
  damages.push_back({"short header", {good.begin(), good.begin() + 50}});
  auto big_dir = good;
  store_le32(&big_dir[80], 100000);
  damages.push_back({"directory past the end", big_dir});
  auto small_dir = good;
  store_le32(&small_dir[80], 20);
  damages.push_back({"directory below the header", small_dir});
  auto negative = good;
  // Read as a signed number, this count is -1.
  store_le32(&negative[76], 0xFFFFFFFFu);
  damages.push_back({"negative table count", negative});
  auto many = good;
  // A thousand table records would need 12000 bytes, far beyond the directory's end at 108.
  store_le32(&many[76], 1000);
  damages.push_back({"tables past the directory", many});
  auto entries = good;
  // Fifty entries starting at offset 96 would run to 96 + 600 = 696, past the directory's end.
  store_le32(&entries[84 + 8], 50);
  damages.push_back({"entries past the directory", entries});
  auto neg_off = good;
  // As a signed number this offset is -16, before the start of the file.
  store_le32(&neg_off[84 + 4], 0xFFFFFFF0u);
  damages.push_back({"negative entry offset", neg_off});
  for (const auto& d : damages) {
    for (bool on_demand : {false, true}) {
      SCOPED_TRACE(d.name);
      write("bad.drs", d.bytes);
      EXPECT_FALSE(open_resource_file("bad.drs", "qmvh", folder(), on_demand));
      // A refused archive must not stay in the list, where later lookups would search it.
      EXPECT_EQ(resource_file_count(), 0);
    }
  }
  // An entry whose bytes lie past the end of the file is a miss, not a read outside it.
  auto past = good;
  // This is the size field of the first entry, at 84 + 12 + 8 = 104. The directory itself stays
  // valid, so opening succeeds and only the lookup fails: 108 + 1000 is past the 112 bytes.
  store_le32(&past[84 + 12 + 8], 1000);
  write("past.drs", past);
  for (bool on_demand : {false, true}) {
    ASSERT_TRUE(open_resource_file("past.drs", "qmvh", folder(), on_demand));
    EXPECT_EQ(get(resource_type_bina, 1), "<none>");
    close_all_resource_files();
  }
}

TEST_F(Resource_Files, ExtractionToATemporaryFile) {
  write("x.drs", make_archive({resource_type_bina}, {{resource_type_bina, 1, "hello"}, {resource_type_bina, 2, ""}}));
  for (bool on_demand : {false, true}) {
    ASSERT_TRUE(open_resource_file("x.drs", "qmvh", folder(), on_demand));
    for (uint32_t id : {1u, 2u}) {
      std::string name;
      std::FILE* f = nullptr;
      ASSERT_TRUE(extract_resource_to_temp_file(resource_type_bina, id, name, f));
      ASSERT_NE(f, nullptr);
      EXPECT_NE(std::filesystem::path(name).filename().string().find("temp"), std::string::npos);
      char buf[16] = {};
      // The file comes back open and positioned at its start, so it can be read without a rewind.
      size_t n = std::fread(buf, 1, sizeof buf, f);
      EXPECT_EQ(std::string(buf, n), id == 1 ? "hello" : "");
      // The caller owns both the stream and the file on disk. Closing comes first because Windows
      // may refuse to remove an open file.
      std::fclose(f);
      std::filesystem::remove(name);
    }
    std::string name = "unchanged";
    // This made-up pointer is never used; it only shows that a failed call sets the stream to
    // null.
    std::FILE* f = reinterpret_cast<std::FILE*>(1);
    EXPECT_FALSE(extract_resource_to_temp_file(resource_type_bina, 3, name, f));
    EXPECT_EQ(f, nullptr);
    close_all_resource_files();
  }
}

TEST_F(Resource_Files, ExtractionToANamedFileStaysInItsFolder) {
  write("x.drs", make_archive({resource_type_bina}, {{resource_type_bina, 1, "script"}}));
  ASSERT_TRUE(open_resource_file("x.drs", "qmvh", folder(), false));
  // The folder exists before the extraction, so a name with "../" would have a real parent folder
  // to land in.
  std::filesystem::create_directory(dir.path() / "out");
  const std::string out = folder() + "out";
  EXPECT_TRUE(extract_resource_to_file(resource_type_bina, 1, out, "rules.per"));
  std::ifstream in(dir.path() / "out" / "rules.per", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "script");
  // The refused names cover parent and current folder, both kinds of slash, drive prefixes and the
  // empty name.
  for (const char* bad : {"../escape.per", "..", ".", "a/b.per", "a\\b.per", "C:evil.per", "c:\\x.per", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(extract_resource_to_file(resource_type_bina, 1, out, bad));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.per"));
  EXPECT_FALSE(extract_resource_to_file(resource_type_bina, 9, out, "missing.per"));
  // A missing resource must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "missing.per"));
  release_mapped_resource(nullptr, 0);
  // Release also accepts null and memory that came from no archive, and the open archive goes on
  // answering afterwards.
  release_mapped_resource(out.data(), 5);
  EXPECT_EQ(get(resource_type_bina, 1), "script") << "release frees nothing";
}

}  // namespace
