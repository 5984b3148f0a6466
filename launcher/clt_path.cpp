// Joining paths and the folder form.
#include "launcher/clt_path.h"

namespace {

bool separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

CltString clt_NormalizeFolder(const CltString& folder) {
  const int n = folder.GetLength();
  if (n > 1 && n < 4 && folder[1] == ':') return folder.Left(2) + "\\";
  // A lone separator is the root of this system's paths: it stays.
  if (n > 1 && separator(folder[n - 1])) return folder.Left(n - 1);
  return folder;
}

CltString clt_JoinPath(const CltString& folder, const CltString& name) {
  if (name.empty()) return folder;
  if (folder.empty()) return clt_NormalizeFolder(name);
  if (separator(folder[folder.GetLength() - 1])) return folder + (separator(name[0]) ? name.Mid(1) : name);
  if (separator(name[0])) return folder + name;
  return folder + "\\" + name;
}

CltString clt_JoinPath(const CltString& folder, const char* name) { return clt_JoinPath(folder, CltString::Wrap(name)); }
CltString clt_JoinPath(const char* folder, const CltString& name) { return clt_JoinPath(CltString::Wrap(folder), name); }
