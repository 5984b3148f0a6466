// Every fuzz program writes its scratch files into a folder of its own, made at start and
// removed at exit. A new file's name is looked up case-insensitively among its folder's
// names, so in a shared, crowded temporary folder each input would list and sort it.
// The folder is made in memory where the system has a memory file system: each input is
// written, read back and removed a few times, and on a disk file system the opens,
// truncations and folder reads cost several times the input's own work.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
struct Scratch_Folder {
  std::string path;
  Scratch_Folder() {
    const char* tmp = std::getenv("TMPDIR");
    for (const std::string& base : {std::string("/dev/shm"), std::string(tmp && *tmp ? tmp : "/tmp")}) {
      std::string templ = base + "/skarn-fuzz-XXXXXX";
      std::vector<char> buf(templ.begin(), templ.end());
      buf.push_back('\0');
      if (!::mkdtemp(buf.data())) continue;
      path = buf.data();
      ::setenv("TMPDIR", path.c_str(), 1);
      return;
    }
    // Neither could be made: the shared folder is used as before.
  }
  ~Scratch_Folder() {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
const Scratch_Folder scratch;
}  // namespace
