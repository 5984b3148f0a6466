// The desktop opener: xdg-open started directly with the address as its only argument.
#include "platform/desktop_open.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/text_compare.h"

extern char** environ;

namespace platform {

namespace {

// A function-local static, built on first use and empty until a test sets it. The reference lets
// the setter assign to it.
std::function<bool(const std::string&)>& test_opener() {
  static std::function<bool(const std::string&)> f;
  return f;
}

}  // namespace

bool is_web_address(std::string_view a) {
  size_t rest;
  // rest is the length of the scheme prefix and so the index of the host's first character.
  if (platform::starts_with_no_case(a, "http://")) rest = 7;
  else if (platform::starts_with_no_case(a, "https://")) rest = 8;
  else return false;
  if (a.size() <= rest) return false;
  // A host must follow: not another slash, not an empty authority.
  const char first = a[rest];
  if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
  for (char c : a) {
    // Taken as unsigned so that bytes from 0x80 up are not negative and caught by the test for
    // blanks.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u == 127 || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
  }
  return true;
}

bool open_web_address(std::string_view address) {
  if (!is_web_address(address)) return false;
  // A string_view need not end in a null byte, but argv needs C strings; this copy supplies one
  // and must live until the spawn call returns.
  const std::string a(address);
  // Asked before the backend check, so a test sees the address on the null backend too, and its
  // answer is the result.
  if (test_opener()) return test_opener()(a);
  if (current_backend() == Backend::null) return true;
  // The opener runs on its own; the program closes right after starting it.
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(a.c_str()), nullptr};
  pid_t pid = 0;
  // True means only that the process was started, not that it could show the address.
  return posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) == 0;
}

bool open_folder_document(std::string_view folder, std::string_view name) {
  const std::string base = canonical_path(folder);
  const std::string file = canonical_path(std::string(folder) + "\\" + std::string(name));
  // The slash is part of the comparison: with base "/a/doc", the file "/a/docs/x" fails at its
  // seventh character. The folder itself fails too.
  if (base.empty() || file.empty() || file.compare(0, base.size() + 1, base + "/") != 0) return false;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (test_opener()) return test_opener()(file);
  if (current_backend() == Backend::null) return true;
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  return posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) == 0;
}

void set_web_opener_for_tests(std::function<bool(const std::string&)> opener) { test_opener() = std::move(opener); }

}  // namespace platform
