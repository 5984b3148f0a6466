// Registry, file, process and window-class services.
#include "launcher/clt_system.h"

#include "launcher/clt_trace.h"
#include "platform/files.h"
#include "platform/process.h"

#include <cstdio>
#include <set>

// Thin services over the platform layer that report failure as false and mostly accept null texts
// as empty ones. Registry calls open their key anew each time and hand out a value only after a
// successful read. Starting a program runs its parameter text through clt_SplitParameters to build
// the argument list. Window class names are formatted from their look and kept in a set for the
// life of the process.
bool clt_ReadRegString(platform::Hive root, const char* key_path, const char* value_name, CltString& out) {
  platform::Registry_Key key;
  if (!key.open(root, key_path ? key_path : "", false)) return false;
  const auto value = key.read_string(value_name ? value_name : "");
  // Values are read into a 1,024-byte buffer: a longer one fails.
  if (!value || value->size() >= 1024) return false;
  // The size is passed along so that a zero byte inside the value doesn't cut it short.
  out = CltString(value->c_str(), value->size());
  return true;
}

bool clt_ReadRegDWORD(platform::Hive root, const char* key_path, const char* value_name, std::uint32_t& out) {
  platform::Registry_Key key;
  if (!key.open(root, key_path ? key_path : "", false)) return false;
  const auto value = key.read_dword(value_name ? value_name : "");
  if (!value) return false;
  out = *value;
  return true;
}

bool clt_WriteRegDWORD(platform::Hive root, const char* key_path, const char* value_name, std::uint32_t value) {
  platform::Registry_Key key;
  // Opening for writing isn't enough: a key that doesn't exist yet is refused. skarn-install
  // therefore writes its text values first, which make the key.
  if (!key.open(root, key_path ? key_path : "", true) || !key.exists()) return false;
  return key.write_dword(value_name ? value_name : "", value);
}

bool clt_IsFilePresent(const char* path) {
  const std::string_view p = path ? path : "";
  if (p.empty() || p.find_first_of("*?") != std::string_view::npos) return false;
  if (!platform::file_exists(p) || platform::is_directory(p)) return false;
  // Existence doesn't prove read access, so the file is opened once to find out.
  std::FILE* f = platform::open_file(p, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool clt_IsDirectoryPresent(const char* path) {
  const std::string remembered = platform::current_directory();
  const bool ok = path && *path && platform::set_current_directory(path);
  // Restored whether or not the change succeeded, so each path out leaves the folder as it was.
  platform::set_current_directory(remembered);
  return ok;
}

std::vector<std::string> clt_SplitParameters(const char* parameters) {
  std::vector<std::string> args;
  const char* p = parameters ? parameters : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        std::size_t n = 0;
        while (*p == '\\') ++n, ++p;
        // Backslashes matter only before a quote. Three of them give n = 3: one backslash and a
        // literal quote, which is skipped here. Two give one backslash, and the quote is left for
        // the next pass to toggle quoting.
        if (*p == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++p;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (*p == '"') {
        // A doubled quote inside quotes adds one quote and quoting goes on. Outside, the pair just
        // opens and closes, so "" alone yields an empty argument.
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    // Reached at a blank or at the end of the text; an unclosed quote simply runs to the end.
    args.push_back(arg);
  }
  return args;
}

bool clt_RunProgram(const char* file, const char* parameters, const char* directory, bool wait) {
  if (!file || !*file) return false;
  // The program comes first, as argument 0, with its path mapped; the parameters are passed on
  // unmapped.
  std::vector<std::string> argv{platform::map_path(file)};
  for (auto& a : clt_SplitParameters(parameters)) argv.push_back(a);
  const std::string folder = (directory && *directory) ? platform::map_path(directory) : std::string();
  const platform::Child_Process child = platform::start_process_in(argv, folder);
  if (child.pid == 0) return false;
  if (wait) platform::wait_process(child);
  return true;
}

namespace {

std::set<std::string>& window_classes() {
  static std::set<std::string> classes;
  return classes;
}

}  // namespace

bool clt_RegisterWindowClass(CltString& name, std::uint32_t style, std::uint32_t cursor, std::uint32_t brush,
                             std::uint32_t icon) {
  const auto instance = static_cast<unsigned>(clt_Globals().m_hInstance);
  // With instance 0x400000 and style 3 the name is "CltWin:400000:3"; a cursor of 1 makes it
  // "CltWin:400000:3:1:0:0".
  if (!cursor && !brush && !icon)
    name.Format("CltWin:%x:%x", instance, style);
  else
    name.Format("CltWin:%x:%x:%x:%x:%x", instance, style, cursor, brush, icon);
  // The set keeps one entry per name, so registering the same look again succeeds without raising
  // the count.
  window_classes().insert(name.c_str());
  return true;
}

std::size_t clt_RegisteredWindowClassCount() { return window_classes().size(); }
