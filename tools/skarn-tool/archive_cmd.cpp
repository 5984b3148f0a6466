// skarn-tool archive: packs a staging folder of <type>_<id>.<ext> files into a resource
// archive, lists an archive, and extracts one resource through the game's own reader.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "app/core/field_bytes.h"
#include "app/core/resource_file.h"
#include "tools/skarn-tool/commands.h"

namespace skarn_tool {

namespace {

// Packs files into one archive, lists an archive's directory and copies a single resource out.
// archive_command hands the arguments after the subcommand to pack, list or extract. pack checks
// and reads every file first, groups the contents by type and lets build_archive lay out the
// bytes, which are written in one go at the end. list decodes the directory itself and checks its
// bounds, while extract goes through the shared resource reader. parse_type and parse_id give
// names on the command line and names in the folder the same rules.
const char* const archive_usage =
    "usage: skarn-tool archive pack DIR OUT.drs\n"
    "       skarn-tool archive list FILE\n"
    "       skarn-tool archive extract FILE TYPE ID OUT\n"
    "  pack     packs every file of DIR named <type>_<id>.<ext> (for example bina_50500.pal,\n"
    "           slp_51000.slp, wav_50300.wav) into a resource archive; the type is up to\n"
    "           four characters (shorter types are padded with spaces), the id a number\n"
    "           0..4294967295. Any other file in DIR is an error.\n"
    "  list     prints each resource as: type id offset size\n"
    "  extract  writes the bytes of resource TYPE ID (type as in the names above) to OUT\n";

const char* const pack_usage =
    "usage: skarn-tool archive pack DIR OUT.drs\n"
    "  Packs every file of DIR named <type>_<id>.<ext> into the archive OUT.drs. The type is\n"
    "  one to four characters, padded with spaces ('slp' is 'slp '); the id is a decimal\n"
    "  number 0..4294967295. Two files with the same type and id, or a file named any other\n"
    "  way, stop the packing and nothing is written. An empty DIR gives an empty archive.\n";

const char* const list_usage =
    "usage: skarn-tool archive list FILE\n"
    "  Prints one line per resource: type (spaces trimmed), id, offset, size.\n";

const char* const extract_usage =
    "usage: skarn-tool archive extract FILE TYPE ID OUT\n"
    "  Opens FILE with the game's archive reader and writes resource TYPE ID to OUT.\n";

constexpr char archive_text[] = "Skarnhold resource archive\x1A";

// One resource before packing: its id and its whole content. Its type is the key of the map that
// holds it.
struct Entry {
  uint32_t id;
  std::vector<uint8_t> bytes;
};

// The archive bytes: header, tables by ascending type, entry arrays by ascending id, then
// the resources in entry order.
std::vector<uint8_t> build_archive(const std::map<uint32_t, std::vector<Entry>>& tables) {
  size_t entries = 0;
  for (const auto& [type, list] : tables) entries += list.size();
  // Table records and entries have the same size. With header size H and record size R, two types
  // holding two and one resources give a directory of H + 5R bytes: tables at H, the first type's
  // entries at H + 2R, the second's at H + 4R, and the first resource at H + 5R.
  const size_t directory = resource_header_size + tables.size() * resource_record_size + entries * resource_record_size;
  std::vector<uint8_t> out(directory, 0);
  // The terminating null is left off; the bytes up to the next field are already zero.
  std::memcpy(out.data(), archive_text, sizeof archive_text - 1);
  std::memcpy(out.data() + 60, "1.00", 4);
  // The same tag that extract passes to the reader when it opens an archive.
  std::memcpy(out.data() + 64, "qmvh", 4);
  store_le32(&out[76], static_cast<uint32_t>(tables.size()));
  store_le32(&out[80], static_cast<uint32_t>(directory));
  // Two write positions move through the directory: record steps through the tables, entry_at
  // through the entries of all tables, one list directly after another.
  size_t record = resource_header_size;
  size_t entry_at = resource_header_size + tables.size() * resource_record_size;
  for (const auto& [type, list] : tables) {
    store_le32(&out[record], type);
    store_le32(&out[record + 4], static_cast<uint32_t>(entry_at));
    store_le32(&out[record + 8], static_cast<uint32_t>(list.size()));
    record += resource_record_size;
    for (const auto& e : list) {
      store_le32(&out[entry_at], e.id);
      // The buffer's size is the offset of the next resource, so it must be read before the insert
      // below makes the buffer longer. The insert can also move the buffer, which is why positions
      // are kept as indexes and not as pointers.
      store_le32(&out[entry_at + 4], static_cast<uint32_t>(out.size()));
      store_le32(&out[entry_at + 8], static_cast<uint32_t>(e.bytes.size()));
      entry_at += resource_record_size;
      out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
  }
  return out;
}

// "slp" -> 'slp ', "bina" -> 'bina'; false for an empty type, one over four characters or
// one with characters that cannot stand in a name.
bool parse_type(const std::string& text, uint32_t& type) {
  if (text.empty() || text.size() > 4) return false;
  // Filled with spaces beforehand, so a short type comes out padded.
  char name[5] = "    ";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // An underscore separates type from id in a file name, a dot starts the extension and slashes
    // separate folders, so none of them can be part of a type.
    if (c <= ' ' || c >= 127 || c == '_' || c == '.' || c == '/' || c == '\\') return false;
    name[i] = static_cast<char>(c);
  }
  type = make_resource_type(name);
  return true;
}

// Takes the characters from the highest byte down and drops the padding: 0x736C7020 gives 's',
// 'l', 'p', ' ' and so "slp". Bytes that cannot be printed show as '?'.
std::string type_text(uint32_t type) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>(type >> shift);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool parse_id(const std::string& text, uint32_t& id) {
  // Ten digits are enough for 4294967295 and keep the sum far below the 64-bit limit, so the range
  // test after the loop is exact: 4294967296 is refused there.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  id = static_cast<uint32_t>(v);
  return true;
}

// "<type>_<id>[.<ext>]"
bool parse_staging_name(const std::string& name, uint32_t& type, uint32_t& id) {
  // The name is cut at its first dot and split at the last underscore before it: "bina_50500.pal"
  // gives "bina" and "50500". With "a_b_1" the type would be "a_b", which parse_type refuses.
  std::string stem = name.substr(0, name.find('.'));
  size_t us = stem.rfind('_');
  if (us == std::string::npos) return false;
  return parse_type(stem.substr(0, us), type) && parse_id(stem.substr(us + 1), id);
}

int pack(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(pack_usage, stdout);
    return 0;
  }
  if (args.size() != 2) return usage_error("archive pack needs DIR and OUT.drs", pack_usage);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(args[0], ec)) return fail("'" + args[0] + "' is not a folder");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(args[0], ec)) {
    // A subfolder stops the packing too, rather than being passed over.
    if (!e.is_regular_file()) return fail("'" + e.path().string() + "' is not a plain file");
    files.push_back(e.path());
  }
  // A folder that cannot be opened gives an iterator already at its end, so the loop does nothing
  // and the error is reported here.
  if (ec) return fail("cannot list '" + args[0] + "'");
  // The order in which a folder lists its files is unspecified; sorting makes the first error
  // reported the same on each run.
  std::sort(files.begin(), files.end());
  std::map<uint32_t, std::vector<Entry>> tables;
  std::map<std::pair<uint32_t, uint32_t>, std::string> seen;
  for (const auto& f : files) {
    std::string name = f.filename().string();
    uint32_t type = 0, id = 0;
    if (!parse_staging_name(name, type, id))
      return fail("'" + f.string() + "' is not named <type>_<id>.<ext> (for example bina_50500.pal)");
    // Compared as numbers, not as names, so slp_7.slp and slp_007.slp clash although the file
    // system keeps them apart.
    auto [it, fresh] = seen.emplace(std::make_pair(type, id), name);
    if (!fresh) return fail("'" + name + "' and '" + it->second + "' are the same resource");
    Entry e{id, {}};
    std::string error;
    if (!read_file(f.string(), e.bytes, error)) return fail(error);
    // Sizes are read back as signed 32-bit numbers, and this is the largest of those.
    if (e.bytes.size() > 0x7FFFFFFFu) return fail("'" + name + "' is too large for an archive");
    tables[type].push_back(std::move(e));
  }
  size_t total = 0;
  for (auto& [type, list] : tables) {
    // The files came in text order, where slp_10 stands before slp_9, but the archive wants ids in
    // numeric order.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    for (const auto& e : list) total += e.bytes.size();
  }
  if (total > 0x7FFF0000u) return fail("the resources are too large for one archive");
  std::string error;
  // Every check has passed by now, so a refused folder leaves any earlier output file untouched.
  if (!write_file(args[1], build_archive(tables), error)) return fail(error);
  return 0;
}

int list(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(list_usage, stdout);
    return 0;
  }
  if (args.size() != 1) return usage_error("archive list needs FILE", list_usage);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_file(args[0], bytes, error)) return fail(error);
  const std::string bad = "'" + args[0] + "' is not a resource archive (damaged directory)";
  if (bytes.size() < resource_header_size) return fail(bad);
  // The offset where the resources begin, which is also the end of the directory; the tables and
  // entries below are held against it.
  uint64_t dir = load_le32(bytes.data() + 80);
  int32_t tables = static_cast<int32_t>(load_le32(bytes.data() + 76));
  // The table count is tested for being negative before it is made unsigned, and the product is
  // worked out in 64 bits so that a huge count cannot wrap round and pass.
  if (dir < resource_header_size || dir > bytes.size() || tables < 0 ||
      resource_header_size + static_cast<uint64_t>(tables) * resource_record_size > dir)
    return fail(bad);
  for (int32_t t = 0; t < tables; ++t) {
    const uint8_t* rec = bytes.data() + resource_header_size + t * resource_record_size;
    int64_t at = static_cast<int32_t>(load_le32(rec + 4));
    int64_t count = static_cast<int32_t>(load_le32(rec + 8));
    // A table's entries must end inside the directory. A table with no entries passes with any
    // offset that is not negative, since nothing is read through it.
    if (at < 0 || count < 0 || (count > 0 && at + count * static_cast<int64_t>(resource_record_size) > static_cast<int64_t>(dir)))
      return fail(bad);
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* e = bytes.data() + at + i * resource_record_size;
      std::printf("%s %u %d %d\n", type_text(load_le32(rec)).c_str(), load_le32(e), static_cast<int32_t>(load_le32(e + 4)),
                  static_cast<int32_t>(load_le32(e + 8)));
    }
  }
  return 0;
}

int extract(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(extract_usage, stdout);
    return 0;
  }
  if (args.size() != 4) return usage_error("archive extract needs FILE, TYPE, ID and OUT", extract_usage);
  uint32_t type = 0, id = 0;
  // The type may be given as stored ("wav ", padded with blanks) or as listed ("wav").
  std::string type_name = args[1];
  while (type_name.size() > 1 && type_name.back() == ' ') type_name.pop_back();
  if (!parse_type(type_name, type)) return fail("'" + args[1] + "' is not a resource type (one to four characters)");
  if (!parse_id(args[2], id)) return fail("'" + args[2] + "' is not a resource id (0..4294967295)");
  std::error_code ec;
  // The same full path opens and closes the archive. If it cannot be worked out it is empty, and
  // the next test refuses it.
  std::string path = std::filesystem::absolute(args[0], ec).string();
  if (!std::filesystem::is_regular_file(path, ec)) return fail("cannot open '" + args[0] + "'");
  if (!open_resource_file(path, "qmvh", "", false))
    return fail("'" + args[0] + "' is not a resource archive (damaged directory)");
  // Set by get_resource_data: 1 means the caller has to release the bytes, anything else that they
  // are not ours to free.
  int owned = -1;
  int32_t size = 0;
  uint8_t* data = get_resource_data(type, id, owned, size);
  if (!data) {
    close_resource_file(path);
    return fail("'" + args[0] + "' holds no resource " + args[1] + " " + args[2]);
  }
  // Copied before the bytes are released and the archive is closed, as the pointer is not to be
  // used after either.
  std::vector<uint8_t> bytes(data, data + size);
  if (owned == 1) free_resource_data(data);
  close_resource_file(path);
  std::string error;
  if (!write_file(args[3], bytes, error)) return fail(error);
  return 0;
}

}  // namespace

int archive_command(const Arguments& args) {
  // Looks for help in the first argument alone, so "archive pack --help" still reaches pack and
  // prints its own text.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(archive_usage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  Arguments rest(args.begin() + 1, args.end());
  if (args[0] == "pack") return pack(rest);
  if (args[0] == "list") return list(rest);
  if (args[0] == "extract") return extract(rest);
  return usage_error("unknown archive command '" + args[0] + "'", archive_usage);
}

}  // namespace skarn_tool
