// Every fuzz program writes its scratch files into a folder of its own, made at start and
// removed at exit. A new file's name is looked up case-insensitively among its folder's
// names, so in a shared, crowded temporary folder each input would list and sort it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
struct Scratch_Folder {
  std::string path;
  Scratch_Folder() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/skarn-fuzz-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return;   // the shared folder is used as before
    path = buf.data();
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~Scratch_Folder() {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
const Scratch_Folder scratch;
}  // namespace
