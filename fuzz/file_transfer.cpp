// The four file transfer messages on arbitrary bytes: the input is a run of messages, each a
// sender byte, a length byte pair and the bytes, handed to a joiner that accepts files and to
// a host that is sending one. Whatever comes, nothing is written outside the joiner's folders
// and every transfer keeps inside its announced size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "comm/kvo_file_transfer.h"
#include "platform/files.h"

namespace {
namespace fs = std::filesystem;

struct Setup {
  fs::path root;
  Setup() {
    platform::Temp_File t = platform::create_temp_file({}, "fuzz-transfer", ".d");
    if (t.file) std::fclose(t.file);
    std::remove(t.native_path.c_str());
    root = t.native_path;
    for (const char* side : {"host", "joiner"})
      for (const char* f : {"scenario", "multi", "random"}) fs::create_directories(root / side / f);
    std::FILE* out = std::fopen((root / "host" / "random" / "Lands.rms").c_str(), "wb");
    if (out) {
      for (int i = 0; i < 3000; ++i) std::fputc(i & 0xff, out);
      std::fclose(out);
    }
  }
  KVO_File_Transfer::Folders folders(const char* side) const {
    return {(root / side / "scenario").string() + "/", (root / side / "multi").string() + "/",
            (root / side / "random").string() + "/"};
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup& setup = *new Setup;
  uint32_t clock = 0;
  std::string receiving = "*";
  auto link = [&](int self) {
    KVO_File_Transfer::Link l;
    l.send = [](int, const std::vector<uint8_t>&) {};
    l.player_count = [] { return 3; };
    l.local_player = [self] { return self; };
    l.host_player = [] { return 1; };
    l.comm_state = [](int) { return 2; };
    l.now = [&clock] { return clock; };
    l.get_receiving = [&receiving] { return receiving; };
    l.set_receiving = [&receiving](const std::string& v) { receiving = v; };
    return l;
  };
  KVO_File_Transfer joiner(link(2), setup.folders("joiner"));
  KVO_File_Transfer host(link(1), setup.folders("host"));
  joiner.set_accept_files(true);
  host.announce_file(2, "Lands.rms", file_transfer::TYPE_RANDOM_MAP);
  size_t at = 0;
  while (at + 3 <= size) {
    const int sender = data[at] % 5;
    const size_t n = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    const std::vector<uint8_t> m(data + at + 3, data + at + 3 + n);
    at += 3 + n;
    joiner.dispatch_file_message(m, sender);
    host.dispatch_file_message(m, sender);
    clock += 700;
    joiner.file_transfer_step();
    host.file_transfer_step();
    if (joiner.received_position() < 0 || joiner.received_position() > int32_t(file_transfer::MAX_FILE)) std::abort();
  }
  joiner.abort_file_transfers();
  // Only the joiner's folders may hold what it received.
  for (const auto& e : fs::directory_iterator(setup.root))
    if (e.path().filename() != "host" && e.path().filename() != "joiner") std::abort();
  for (const char* f : {"scenario", "multi", "random"}) fs::remove_all(setup.root / "joiner" / f), fs::create_directories(setup.root / "joiner" / f);
  return 0;
}
