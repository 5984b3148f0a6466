// "trace-view": the launcher's trace viewer. Prints every text the launcher's viewer sink
// sends, as it arrives, until it is stopped or has printed the number asked for.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/clt_trace.h"
#include "platform/local_datagram.h"
#include "tools/skarn-tool/commands.h"

namespace skarn_tool {

namespace {

const char* const usage =
    "usage: skarn-tool trace-view [--count N]\n"
    "Prints the trace texts a starting launcher sends, each as it arrives. Without --count it\n"
    "runs until stopped. The socket is this user's own, or the one $SKARN_TRACE_SOCKET names.\n";

}  // namespace

int trace_view_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(usage, stdout);
    return 0;
  }
  long count = -1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--count" && i + 1 < args.size()) {
      char* end = nullptr;
      count = std::strtol(args[++i].c_str(), &end, 10);
      if (!end || *end || count < 1) return usage_error("--count wants a number above 0", usage);
    } else {
      return usage_error("unknown argument '" + args[i] + "'", usage);
    }
  }
  const std::string name = clt_TraceSocketName();
  platform::Local_Datagram_Listener listener;
  if (!listener.open(name)) return fail("cannot listen on '" + name + "': another viewer runs");
  for (long seen = 0; count < 0 || seen < count; ++seen) {
    const auto text = listener.receive(-1);
    if (!text) return fail("the trace socket failed");
    std::fwrite(text->data(), 1, text->size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace skarn_tool
