// skarn-tool run as a modder runs it: packing a folder that the game's reader then opens,
// raw DEFLATE both ways against zlib, the five archives of the game folder, and errors.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/inflate_raw.h"
#include "app/core/resource_file.h"
#include "testing/codec_corpus.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Temp_Dir;

// Used unquoted in every command, unlike the file arguments, which go through q.
const std::string tool = SKARN_TOOL_PATH;

// Exit code of the tool with the given arguments; its output goes to out.txt in dir.
int run(const Temp_Dir& dir, const std::string& args, std::string* output = nullptr) {
  std::string out = (dir.path() / "out.txt").string();
  // The shell parses this line, so args may carry quoted paths. An empty args runs the tool with
  // no argument at all.
  int status = std::system((tool + " " + args + " >" + out + " 2>&1").c_str());
  if (output) {
    std::ifstream in(out);
    *output = std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Turns the wait status into the plain exit code that the case tables compare with.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes the bytes as they are, zeros included, replacing what the file held. The stream is a
// temporary and closes before the call returns, so a tool started next sees the whole file.
void spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// catches an output that was never written.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Single quotes keep the shell from splitting or expanding the path. The path itself must not
// contain a single quote.
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Skarn_Tool, PacksAFolderThatTheGamesReaderOpens) {
  Temp_Dir dir;
  fs::path staging = dir.path() / "staging";
  fs::create_directory(staging);
  auto noise = testing_support::corpus_noise(5000, 1);
  // The name gives type and id, and the extension does not count: .pal, .txt and .sin all become
  // bina. The set includes an empty resource and the id 2147483648, one more than a signed 32-bit
  // number can hold.
  const std::map<std::string, std::string> files = {
      {"bina_50500.pal", "JASC-PAL\r\n0100\r\n256\r\n"},
      {"slp_51000.slp", std::string(noise.begin(), noise.end())},
      {"wav_50300.wav", "RIFF...."},
      {"bina_2147483648.txt", "high"},
      {"bina_7.sin", ""},
  };
  for (const auto& [name, bytes] : files) spit(staging / name, bytes);
  ASSERT_EQ(run(dir, "archive pack " + q(staging) + " " + q(dir.path() / "test.drs")), 0);
  // From here the game's reader, not the tool, judges the archive, so an error the packer and the
  // lister share cannot hide.
  ASSERT_TRUE(open_resource_file("test.drs", "qmvh", dir.str() + "/", false));
  struct Expect {
    uint32_t type, id;
    const char* file;
  } expects[] = {{resource_type_bina, 50500, "bina_50500.pal"}, {resource_type_slp, 51000, "slp_51000.slp"},
                 {resource_type_wav, 50300, "wav_50300.wav"},   {resource_type_bina, 2147483648u, "bina_2147483648.txt"},
                 {resource_type_bina, 7, "bina_7.sin"}};
  for (const auto& e : expects) {
    int owned = 0;
    int32_t size = 0;
    uint8_t* data = get_resource_data(e.type, e.id, owned, size);
    // The empty resource bina 7 must also give a pointer, with size 0. A null ends the test here,
    // before a string is built from it.
    ASSERT_NE(data, nullptr) << e.file;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), files.at(e.file));
  }
  // The reader's open archives are shared by the whole process. One left open would also be
  // counted by the game folder test, which expects exactly five.
  close_all_resource_files();

  std::string listing;
  ASSERT_EQ(run(dir, "archive list " + q(dir.path() / "test.drs"), &listing), 0);
  // The blank after the id keeps a longer id with the same first digits from matching.
  EXPECT_NE(listing.find("bina 50500 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("slp 51000 "), std::string::npos) << listing;
  // A line ends with the resource's size, here the 5000 bytes of noise.
  EXPECT_NE(listing.find(" 5000\n"), std::string::npos) << listing;

  ASSERT_EQ(run(dir, "archive extract " + q(dir.path() / "test.drs") + " slp 51000 " + q(dir.path() / "x.slp")), 0);
  EXPECT_EQ(slurp(dir.path() / "x.slp"), files.at("slp_51000.slp"));
  // The type also as stored, padded with a blank.
  ASSERT_EQ(run(dir, "archive extract " + q(dir.path() / "test.drs") + " 'wav ' 50300 " + q(dir.path() / "x.wav")), 0);
  EXPECT_EQ(slurp(dir.path() / "x.wav"), files.at("wav_50300.wav"));
}

// Each direction pairs the tool with zlib instead of with itself, since an encoder and decoder
// with the same mistake would still agree with each other.
TEST(Skarn_Tool, RawDeflateBothWaysAgainstZlib) {
  Temp_Dir dir;
  auto text = testing_support::corpus_words(80000, 2);
  spit(dir.path() / "in.txt", std::string(text.begin(), text.end()));
  ASSERT_EQ(run(dir, "deflate " + q(dir.path() / "in.txt") + " " + q(dir.path() / "in.z")), 0);
  std::string z = slurp(dir.path() / "in.z");
  auto out = testing_support::zlib_inflate_raw(reinterpret_cast<const uint8_t*>(z.data()), z.size());
  // Compared inside EXPECT_TRUE, so a mismatch does not print both texts in full.
  EXPECT_TRUE(out == text);

  // zlib's raw output, decoded by the tool.
  auto zz = testing_support::zlib_deflate_raw(text, 9, Z_DEFAULT_STRATEGY, 9);
  spit(dir.path() / "zlib.z", std::string(zz.begin(), zz.end()));
  ASSERT_EQ(run(dir, "inflate " + q(dir.path() / "zlib.z") + " " + q(dir.path() / "back.txt")), 0);
  EXPECT_EQ(slurp(dir.path() / "back.txt"), std::string(text.begin(), text.end()));
}

// Runs bad command lines and bad input, checking the exit code, a piece of the message and that no
// output file appears. Code 2 is for wrong usage, 1 for a command that could not be carried out.
TEST(Skarn_Tool, ErrorsAreClearAndLeaveNothingBehind) {
  Temp_Dir dir;
  fs::path staging = dir.path() / "s";
  fs::create_directory(staging);
  // This file and the next both name resource bina 1, as the extension is not part of the key.
  // Packing the folder must therefore fail with "same resource".
  spit(staging / "bina_1.txt", "a");
  spit(staging / "bina_1.pal", "b");
  struct Case {
    std::string args;
    int code;
    const char* says;
  };
  fs::path drs = dir.path() / "out.drs";
  // Some rows also fix the order of the checks. The test makes no archive named x, yet a bad type
  // or id is what gets reported, and a missing FILE is a usage error although out.drs does not
  // exist either.
  std::vector<Case> cases = {
      {"", 2, "usage"},
      {"frobnicate", 2, "unknown command"},
      {"archive", 2, "usage"},
      {"archive pack", 2, "needs DIR"},
      {"archive pack " + q(dir.path() / "none") + " " + q(drs), 1, "not a folder"},
      {"archive pack " + q(staging) + " " + q(drs), 1, "same resource"},
      {"archive list " + q(dir.path() / "none.drs"), 1, "cannot open"},
      {"archive extract " + q(drs) + " bina 1", 2, "needs FILE"},
      {"archive extract " + q(dir.path() / "none.drs") + " bina 1 " + q(dir.path() / "o"), 1, "cannot open"},
      {"archive extract x toolong 1 y", 1, "not a resource type"},
      {"archive extract x bina -4 y", 1, "not a resource id"},
      {"deflate " + q(dir.path() / "none") + " " + q(dir.path() / "o"), 1, "cannot open"},
      {"inflate onlyone", 2, "needs IN and OUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string out;
    EXPECT_EQ(run(dir, c.args, &out), c.code);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
  // Checked after the loop, so it covers the refused pack of the two clashing files.
  EXPECT_FALSE(fs::exists(drs));
  // With the clash gone, readme.txt is the only reason left for the pack to fail.
  fs::remove(staging / "bina_1.pal");
  spit(staging / "readme.txt", "x");
  std::string out;
  EXPECT_EQ(run(dir, "archive pack " + q(staging) + " " + q(drs), &out), 1);
  EXPECT_NE(out.find("not named <type>_<id>"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(drs));
  // Invalid compressed data: no output file.
  spit(dir.path() / "bad.z", std::string("\x07\x00\x00\x00", 4));
  // The low three bits of the first byte, 07, are all set: last block, and block type 3, which
  // DEFLATE reserves.
  EXPECT_EQ(run(dir, "inflate " + q(dir.path() / "bad.z") + " " + q(dir.path() / "bad.out"), &out), 1);
  EXPECT_NE(out.find("not valid raw DEFLATE"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir.path() / "bad.out"));
  // A file that is not an archive.
  spit(dir.path() / "not.drs", "short");
  // Five bytes are too few for an archive, and both list and extract have to notice it.
  EXPECT_EQ(run(dir, "archive list " + q(dir.path() / "not.drs"), &out), 1);
  EXPECT_EQ(run(dir, "archive extract " + q(dir.path() / "not.drs") + " bina 1 " + q(dir.path() / "o"), &out), 1);
}

// OUT is a path of this system as it stands: a name differing only in case is another file,
// a link stays a link, and a pipe is written to rather than replaced by a plain file.
TEST(Skarn_Tool, OutputGoesExactlyWhereItIsNamed) {
  Temp_Dir dir;
  spit(dir.path() / "in.txt", "some text to compress, some text to compress");
  spit(dir.path() / "README", "keep me");
  // Readme and README differ only in case, so this needs a file system that tells them apart.
  ASSERT_EQ(run(dir, "deflate " + q(dir.path() / "in.txt") + " " + q(dir.path() / "Readme")), 0);
  EXPECT_EQ(slurp(dir.path() / "README"), "keep me");
  ASSERT_TRUE(fs::exists(dir.path() / "Readme"));
  // Decoding Readme shows that it really holds the compressed text. It is also the input of the
  // link and pipe checks below.
  ASSERT_EQ(run(dir, "inflate " + q(dir.path() / "Readme") + " " + q(dir.path() / "back.txt")), 0);
  EXPECT_EQ(slurp(dir.path() / "back.txt"), slurp(dir.path() / "in.txt"));

  spit(dir.path() / "target.txt", "old");
  // The relative target is looked up from the link's own folder, so it means the target.txt beside
  // it.
  fs::create_symlink("target.txt", dir.path() / "link.txt");
  ASSERT_EQ(run(dir, "inflate " + q(dir.path() / "Readme") + " " + q(dir.path() / "link.txt")), 0);
  // is_symlink looks at the link itself. Writing a new file and renaming it over link.txt would
  // leave a plain file here and target.txt still holding "old".
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
  EXPECT_EQ(slurp(dir.path() / "target.txt"), slurp(dir.path() / "in.txt"));

  // A pipe read by a second process: the tool's bytes arrive and the pipe stays a pipe.
  fs::path fifo = dir.path() / "pipe";
  ASSERT_EQ(std::system(("mkfifo " + q(fifo)).c_str()), 0);
  fs::path caught = dir.path() / "caught.txt";
  // cat starts first, in the background, because opening a pipe for writing blocks until someone
  // reads it. The final wait lets cat finish caught.txt before it is compared, and it runs only if
  // the tool succeeded, so a failure of the tool still reaches the status.
  ASSERT_EQ(std::system(("cat " + q(fifo) + " >" + q(caught) + " & " + tool + " inflate " +
                         q(dir.path() / "Readme") + " " + q(fifo) + " && wait")
                            .c_str()),
            0);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_EQ(slurp(caught), slurp(dir.path() / "in.txt"));
}

// A map script with errors makes no map: each error is printed at its file and line, the
// tool exits 1 and no file of the map is written.
TEST(Skarn_Tool, MapScriptErrorsNameTheirLineAndWriteNothing) {
  Temp_Dir dir;
  // Quoted once here, ready to be put into each command line.
  const std::string world = q(fs::path(SKARN_GAME_DIR) / "data" / "kelvor.dat");
  struct Case {
    const char* name;
    const char* script;  // nullptr: no such file
    const char* says;    // after the script's path
  };
  const Case cases[] = {
      {"brace.rms", "[objects]\nnew_object TREE\n{\n  count 3\n", ":3: Script ended with an open brace."},
      {"chanse.rms", "random_begin\n\nchanse 50\nrandom_end\n", ":3: chanse, unrecognized command ignored"},
      {"bare_if.rms", "[terrain]\n\nif\n", ":3: if is missing its argument."},
      {"remark.rms", "[objects]\n/* a note\nnew_object TREE\n", ":2: Script ended with unclosed remark."},
      {"random.rms", "\nrandom_begin\nchance 50\n", ":2: Script ended inside a random block that was never closed."},
      {"grazz.rms", "[terrain]\nnew_terrain\nGRAZZ\n", ":3: GRAZZ, unknown name given to new_terrain"},
      {"empty.rms", "", ":1: the script is empty"},
      {"missing.rms", nullptr, ": the script cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path script = dir.path() / c.name;
    // Null leaves the file out for the missing.rms case, while an empty string still creates an
    // empty script. The two must give different messages.
    if (c.script) spit(script, c.script);
    // All cases share one output name, which works because none of them may write anything.
    const fs::path base = dir.path() / "map";
    std::string out;
    EXPECT_EQ(run(dir, "map generate " + q(script) + " --size 32 --players 2 --world " + world + " --out " + q(base), &out), 1);
    // The expected text begins with the script's full path, so the message must have path, line
    // and wording joined exactly.
    EXPECT_NE(out.find(script.string() + c.says), std::string::npos) << out;
    EXPECT_NE(out.find("nothing written"), std::string::npos) << out;
    // The three files that a map is written to, all named after --out.
    for (const char* ext : {".bmp", ".txt", ".grid"}) EXPECT_FALSE(fs::exists(base.string() + ext)) << ext;
  }
}

TEST(Skarn_Tool, EveryCommandHasHelp) {
  Temp_Dir dir;
  // Each command and subcommand, and the usage line its help must show: a subcommand with a
  // usage of its own shows that one, not its family's.
  struct Case {
    const char* args;
    const char* usage;
  };
  const Case cases[] = {
      {"--help", "usage: skarn-tool COMMAND"},
      {"archive --help", "usage: skarn-tool archive"},
      {"archive pack --help", "skarn-tool archive pack"},
      {"archive list --help", "skarn-tool archive list"},
      {"archive extract --help", "skarn-tool archive extract"},
      {"deflate --help", "skarn-tool deflate"},
      {"inflate --help", "skarn-tool inflate"},
      {"shape --help", "skarn-tool shape encode"},
      {"shape decode --help", "skarn-tool shape decode"},
      {"palette --help", "usage: skarn-tool palette build"},
      {"map --help", "usage: skarn-tool map generate"},
      {"map generate --help", "usage: skarn-tool map generate"},
      {"world --help", "usage: skarn-tool world compile"},
      {"world compile --help", "usage: skarn-tool world compile"},
      {"world run --help", "usage: skarn-tool world run --seed"},
      {"world sheet --help", "usage: skarn-tool world sheet DATAFILE"},
      {"world map --help", "usage: skarn-tool world map DATAFILE"},
      {"scenario --help", "usage: skarn-tool scenario dump FILE"},
      {"scenario dump --help", "usage: skarn-tool scenario dump FILE"},
  };
  for (const Case& c : cases) {
    std::string out;
    // Asking for help is a success, so it exits 0, whereas a bare archive, map or world is a usage
    // error with code 2.
    EXPECT_EQ(run(dir, c.args, &out), 0) << c.args;
    EXPECT_NE(out.find(c.usage), std::string::npos) << c.args << ": " << out;
  }
}

// Bad arguments to map and world: a usage error (2) or a failure (1) that says what is wrong.
TEST(Skarn_Tool, MapAndWorldRefuseBadArguments) {
  Temp_Dir dir;
  const std::string world = q(fs::path(SKARN_GAME_DIR) / "data" / "kelvor.dat");
  struct Case {
    std::string args;
    int code;
    const char* says;
  };
  // The test never creates x.rms, so the rows with code 2 show that the arguments are checked
  // before the script is opened. The values lie just outside or far from the limits: size 5 is
  // below 16, 9 players are more than 8, and one team is too few for two players.
  const std::vector<Case> cases = {
      {"map", 2, "map needs the subcommand generate"},
      {"map frob", 2, "map needs the subcommand generate"},
      {"map generate x.rms --size 5 --players 2 --out o", 2, "--size must be 16 to 255"},
      {"map generate x.rms --size 32 --players 9 --out o", 2, "--players must be 1 to 8"},
      {"map generate x.rms --type 9 --size 32 --players 2 --out o", 2, "give one of SCRIPT, --type and --definition"},
      {"map generate x.rms --size 32 --players 2", 2, "--out is needed"},
      {"map generate x.rms --size 32 --players 2 --teams 1 --out o", 2, "--teams needs one team a player"},
      {"map generate x.rms --size 32 --players 2 --seed x --out o", 2, "bad argument '--seed'"},
      {"map generate --type 9999 --size 32 --players 2 --world " + world + " --out o", 1, "has no built-in script"},
      {"map generate x.rms --size 32 --players 2 --world " + q(dir.path() / "none.dat") + " --out o", 1, "cannot open"},
      {"world", 2, "world needs a subcommand"},
      {"world frob", 2, "unknown world command 'frob'"},
      {"world compile only", 2, "world compile needs LIST and OUT"},
      {"world dump", 2, "world dump needs FILE"},
      {"world dump " + q(dir.path() / "none.dat"), 1, "cannot open"},
      {"world run --seed x --steps 1", 2, "bad argument '--seed'"},
      {"world sheet", 2, "world sheet needs DATAFILE and OUT.bmp"},
      {"world map", 2, "world map needs DATAFILE and OUT.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string out;
    // EXPECT, not ASSERT, so one bad row does not keep the later rows from being tried.
    EXPECT_EQ(run(dir, c.args, &out), c.code);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

TEST(Game_Folder, TheFiveArchivesOpenWithTheGamesReader) {
  // The folder ends with a slash, as in the packing test, since the archive's name is passed
  // separately.
  const std::string data = std::string(SKARN_GAME_DIR) + "/data/";
  for (const char* name : {"sounds.drs", "graphics.drs", "terrain.drs", "interfac.drs", "gamedata.drs"})
    EXPECT_TRUE(open_resource_file(name, "qmvh", data, std::string(name) == "sounds.drs")) << name;
  // The count covers the whole process, so it is right only if earlier tests closed their
  // archives. Closing them again below leaves nothing open for a later test.
  EXPECT_EQ(resource_file_count(), 5);
  close_all_resource_files();
}

}  // namespace
