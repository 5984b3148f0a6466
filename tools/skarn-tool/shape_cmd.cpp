// skarn-tool shape: encodes indexed pictures into shape files and decodes shapes back into
// pictures.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/kvo_shape.h"
#include "media/kvo_shape_writer.h"
#include "tools/skarn-tool/commands.h"

namespace skarn_tool {

namespace {

// Turns indexed pictures into a shape file and shape files back into pictures. The first argument
// picks the direction, and encode and decode each parse the rest into an Options of their own, so
// nothing carries over from one call to the next. Encoding gathers all frames in memory before it
// writes its one output; decoding writes and prints frame by frame. The list forms split a file
// into argument lines and call the same two functions, whose non-zero result ends the run.
const char* const shape_usage =
    "usage: skarn-tool shape encode OUT.slp [OPTIONS] FRAME...\n"
    "       skarn-tool shape decode IN.slp OUT_PREFIX [OPTIONS]\n"
    "       skarn-tool shape encode-list LIST\n"
    "       skarn-tool shape decode-list LIST\n"
    "\n"
    "  encode   writes one frame per FRAME argument: PICTURE[@X,Y][+MIRRORED]\n"
    "           PICTURE is an 8-bit BMP, a PGM (grey value = index) or a PPM (colours\n"
    "           looked up in --palette); @X,Y is the hot spot (default 0,0); MIRRORED is a\n"
    "           picture of how the frame looks drawn mirrored (in the frame's own column\n"
    "           order): pixels drawn in only one of the two show only in that orientation.\n"
    "  encode-list  runs one encode per non-empty line of LIST (its arguments after\n"
    "           'encode', separated by blanks; lines starting with # are skipped), so that\n"
    "           a generator's hundreds of shapes are encoded in one run; stops at the first\n"
    "           line that fails and names it.\n"
    "  decode-list  the same for decode: one decode per line (its arguments after\n"
    "           'decode'); each shape's FRAME lines follow a line '# IN.slp'.\n"
    "  decode   writes OUT_PREFIX_000.bmp, ... (and OUT_PREFIX_000_mirrored.bmp where a\n"
    "           frame differs when mirrored) and prints the FRAME arguments that encode the\n"
    "           same shape again.\n"
    "\n"
    "options (the same for both, so that a decoded shape encodes back unchanged):\n"
    "  --transparent N      index drawn as nothing (default 0)\n"
    "  --shadow N           index of shadow pixels (darken what lies below)\n"
    "  --player A-B         indices A..B are player-colour pixels (stored as index - A)\n"
    "  --player2 A-B        the same in the second player colour\n"
    "  --outline1 N         index of outline pixels of kind 1 (drawn only behind others)\n"
    "  --outline2 N         index of outline pixels of kind 2\n"
    "  --copy-rows 1        plain pixels only as copies (one copy per gapless row)\n"
    "  --palette FILE       palette text file (for PPM pictures and the BMP colours), as\n"
    "                       'skarn-tool palette build' writes it\n";

// Accepts a whole decimal number from 0 to 255 and leaves out untouched otherwise. The test for
// empty text is needed because strtol reads "" as 0 with nothing left over. "255" passes; "256",
// "-1" and "12x" fail, and a number too long for a long comes back clamped and fails the range
// test.
bool parse_index(const std::string& text, int32_t& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0 || v > 255) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Splits at the first dash, so "16-31" gives 16 and 31, while "-5-9" fails on its empty first
// half. A single index must be written as "7-7". On failure first and last may already be
// overwritten, as with "31-16", so a caller must not use them then.
bool parse_range(const std::string& text, int32_t& first, int32_t& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  return parse_index(text.substr(0, dash), first) && parse_index(text.substr(dash + 1), last) && first <= last;
}

// What one command line asked for: the arguments that are no options stay in rest in their order,
// and palette counts only when has_palette is set.
struct Options {
  Shape_Index_Options index;
  std::string palette_file;
  Palette_Colors palette;
  bool has_palette = false;
  std::vector<std::string> rest;
};

// Takes the options out of args; false (with a message) on a bad one.
bool parse_options(const Arguments& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // With position 0, rfind tests only the start of the argument. Whatever does not begin with
    // two dashes is kept as a file or frame, so options may stand before, between or after them.
    if (a.rfind("--", 0) != 0) {
      o.rest.push_back(a);
      continue;
    }
    // Each option takes a value, so this test comes before the name is looked at: an unknown
    // option in last place is reported as lacking its value.
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    int32_t n = 0;
    bool ok = true;
    if (a == "--transparent") {
      ok = parse_index(v, n);
      // This field is narrower than the other indices, hence the detour through n; the limit of
      // 255 in parse_index means the cast loses nothing.
      o.index.transparent = static_cast<uint8_t>(n);
    } else if (a == "--shadow") {
      ok = parse_index(v, o.index.shadow);
    } else if (a == "--player") {
      ok = parse_range(v, o.index.player1_first, o.index.player1_last);
    } else if (a == "--player2") {
      ok = parse_range(v, o.index.player2_first, o.index.player2_last);
    } else if (a == "--outline1") {
      ok = parse_index(v, o.index.outline1);
    } else if (a == "--outline2") {
      ok = parse_index(v, o.index.outline2);
    } else if (a == "--copy-rows") {
      ok = v == "0" || v == "1";
      o.index.copy_rows = v == "1";
    } else if (a == "--palette") {
      o.palette_file = v;
      ok = read_palette_text(v, o.palette, error);
      o.has_palette = ok;
      // The palette reader has filled in error itself; returning here keeps the general "bad
      // value" text below from replacing it.
      if (!ok) return false;
    } else {
      error = "unknown option " + a;
      return false;
    }
    if (!ok) {
      error = "bad value '" + v + "' for " + a;
      return false;
    }
  }
  return true;
}

int encode(const Arguments& args) {
  Options o;
  std::string error;
  if (!parse_options(args, o, error)) return usage_error(error, shape_usage);
  if (o.rest.size() < 2) return usage_error("shape encode needs OUT.slp and at least one FRAME", shape_usage);
  const std::string out_path = o.rest[0];
  std::vector<Shape_Frame_Input> frames;
  for (size_t i = 1; i < o.rest.size(); ++i) {
    std::string spec = o.rest[i];
    Shape_Frame_Input in;
    std::string mirrored;
    // The mirrored part is cut off first, so that an '@' in its file name is not taken for the hot
    // spot. "a.bmp@3,4+b.bmp" leaves "a.bmp@3,4" here and "b.bmp" as the mirrored picture.
    const size_t plus = spec.find('+');
    if (plus != std::string::npos) {
      mirrored = spec.substr(plus + 1);
      spec = spec.substr(0, plus);
    }
    // The last '@' counts, so a path may contain one itself as long as a hot spot follows it.
    const size_t at = spec.rfind('@');
    if (at != std::string::npos) {
      const std::string hot = spec.substr(at + 1);
      spec = spec.substr(0, at);
      int hx = 0, hy = 0;
      // Catches text after the second number: "3,4" converts two items, "3,4x" three and "3" one,
      // and only exactly two are accepted.
      char tail = 0;
      if (std::sscanf(hot.c_str(), "%d,%d%c", &hx, &hy, &tail) != 2)
        return usage_error("bad hot spot '" + hot + "' (use @X,Y)", shape_usage);
      in.hot_spot_x = hx;
      in.hot_spot_y = hy;
    }
    const Palette_Colors* pal = o.has_palette ? &o.palette : nullptr;
    if (!read_indexed_picture(spec, pal, in.picture, error)) return fail(error);
    if (!mirrored.empty()) {
      Indexed_Picture m;
      if (!read_indexed_picture(mirrored, pal, m, error)) return fail(error);
      in.mirrored = std::move(m);
    }
    frames.push_back(std::move(in));
  }
  std::vector<uint8_t> bytes;
  // Nothing is written before all frames are read and encoded, so a failure up to this point
  // leaves an existing OUT.slp as it was.
  if (!encode_shape(frames, o.index, bytes, error)) return fail(error);
  if (!write_file(out_path, bytes, error)) return fail(error);
  return 0;
}

// Runs command once per non-empty, non-comment line of the list file (blank-separated
// arguments); stops at the first line that fails and names it.
template <typename Command>
int run_list(const Arguments& args, const char* what, Command command) {
  if (args.size() != 1) return usage_error(std::string("shape ") + what + " needs one LIST file", shape_usage);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_file(args[0], bytes, error)) return fail(error);
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  int line_number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text; start then moves past the size
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number reported is the line's
    // place in the file.
    ++line_number;
    Arguments words;
    size_t i = 0;
    // A carriage return counts as a blank, so lists with CRLF line ends work. There is no quoting,
    // so a path cannot contain blanks. Empty words are not stored, which the look at words[0][0]
    // below relies on.
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      if (j > i) words.push_back(line.substr(i, j - i));
      i = j;
    }
    if (words.empty() || words[0][0] == '#') continue;
    const int rc = command(words);
    if (rc != 0) {
      std::fprintf(stderr, "skarn-tool: %s line %d failed\n", args[0].c_str(), line_number);
      return rc;
    }
  }
  return 0;
}

// Writes a frame's pictures first and prints its FRAME argument afterwards, so a printed line
// names files that were written. When a later frame fails, the pictures and lines of the earlier
// ones remain.
int decode(const Arguments& args) {
  Options o;
  std::string error;
  if (!parse_options(args, o, error)) return usage_error(error, shape_usage);
  if (o.rest.size() != 2) return usage_error("shape decode needs IN.slp and OUT_PREFIX", shape_usage);
  std::vector<uint8_t> bytes;
  if (!read_file(o.rest[0], bytes, error)) return fail(error);
  // The shape gets only a pointer and a length; bytes is declared before it and stays unchanged
  // until the last frame is decoded.
  KVO_Shape shape(bytes.data(), bytes.size());
  if (!shape.is_loaded()) return fail("'" + o.rest[0] + "' is not a readable shape (damaged or truncated)");
  // The header is all a file without frames has in common with a shape (a picture or any
  // file whose second word is 0 looks like one): there is nothing to decode.
  if (shape.frame_count() == 0) return fail("'" + o.rest[0] + "' holds no frames");
  const Palette_Colors* pal = o.has_palette ? &o.palette : nullptr;
  std::string frames_line;
  for (int32_t f = 0; f < shape.frame_count(); ++f) {
    Decoded_Frame d;
    if (!decode_shape_frame(shape, f, o.index, d, error)) return fail("frame " + std::to_string(f) + ": " + error);
    char name[32];
    // Pads to at least three digits: frame 7 becomes "_007" and frame 1000 "_1000".
    std::snprintf(name, sizeof name, "_%03d", static_cast<int>(f));
    const std::string picture = o.rest[1] + name + ".bmp";
    if (!write_indexed_picture(picture, d.picture, pal, error)) return fail(error);
    // Built in the order encode takes apart: picture, '@' with the hot spot, then '+' with the
    // mirrored picture.
    std::string spec = picture + "@" + std::to_string(d.hot_spot_x) + "," + std::to_string(d.hot_spot_y);
    if (d.mirrored) {
      const std::string m = o.rest[1] + name + "_mirrored.bmp";
      if (!write_indexed_picture(m, *d.mirrored, pal, error)) return fail(error);
      spec += "+" + m;
    }
    std::printf("%s\n", spec.c_str());
  }
  return 0;
}

}  // namespace

// The empty case must come first, since the code below reads args[0] and copies from the second
// argument on.
int shape_command(const Arguments& args) {
  if (args.empty()) return usage_error("shape needs encode or decode", shape_usage);
  if (wants_help(args)) {
    std::fputs(shape_usage, stdout);
    return 0;
  }
  const Arguments rest(args.begin() + 1, args.end());
  if (args[0] == "encode") return encode(rest);
  if (args[0] == "decode") return decode(rest);
  if (args[0] == "encode-list") return run_list(rest, "encode-list", encode);
  if (args[0] == "decode-list") {
    return run_list(rest, "decode-list", [](const Arguments& words) {
      std::printf("# %s\n", words[0].c_str());
      return decode(words);
    });
  }
  return usage_error("unknown shape command '" + args[0] + "'", shape_usage);
}

}  // namespace skarn_tool
