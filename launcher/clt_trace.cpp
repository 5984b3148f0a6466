// The trace sinks, the trace call and the assertion box.
#include "launcher/clt_trace.h"

#include "launcher/clt_env.h"
#include "platform/local_datagram.h"
#include "platform/message_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int TRACE_LIMIT = 1024;

std::FILE* debug_output() {
  // The log file is opened once, for appending, when the variable names one.
  static std::FILE* out = [] {
    const char* path = std::getenv("SKARN_LAUNCHER_LOG");
    std::FILE* f = (path && *path) ? std::fopen(path, "a") : nullptr;
    return f ? f : stderr;
  }();
  return out;
}

}  // namespace

CltGlobals& clt_Globals() {
  static CltGlobals* globals = new CltGlobals;  // reachable to the very end of the process
  return *globals;
}

CltTraceSink::CltTraceSink() { clt_Globals().m_pTraceSink = this; }

CltTraceSink::~CltTraceSink() {
  if (clt_Globals().m_pTraceSink == this) clt_Globals().m_pTraceSink = nullptr;
}

void CltDebugSink::Write(const char* text) {
  std::FILE* out = debug_output();
  std::fputs(text, out);
  std::fflush(out);
}

std::string clt_TraceSocketName() {
  const char* name = std::getenv("SKARN_TRACE_SOCKET");
  if (name && *name) return name;
  return platform::user_socket_name("skarnhold-launcher-trace");
}

void CltViewerSink::Write(const char* text) {
  // The viewer is looked for anew with each text; without one the text is dropped. A viewer
  // behind in its reading is waited for, as the launcher waits for it to take each text.
  platform::send_local_datagram(clt_TraceSocketName(), text, 2000);
}

void clt_Trace(const char* format, ...) {
  CltTraceSink* sink = clt_Globals().m_pTraceSink;
  if (!sink) return;
  static char buffer[TRACE_LIMIT + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  sink->Write(buffer);
}

void clt_AssertFailed(const char* expression, const char* file, int line) {
  char message[4096];
  std::snprintf(message, sizeof(message),
                "Assertion Failed: \"%s\"!\n\nFile:\t%s\nLine:\t%d\n\nAbnormal Termination.\n\n"
                "Select Retry for an environment dump.",
                expression, file, line);
  const int answer = platform::message_box(platform::Window{}, message, "Guru meditation failure!",
                                           platform::MB_RETRYCANCEL | platform::MB_ICONHAND);
  if (answer == platform::IDRETRY) {
    const CltEnv* env = clt_Globals().m_pEnv;
    const CltString dump = env ? env->Dump() : CltString("No environment present!");
    platform::message_box(platform::Window{}, dump.c_str(), "Environment Dump", platform::MB_OK);
  }
  // A broken assumption is a failure, whatever was chosen: the exit code says so.
  std::fflush(nullptr);
  std::_Exit(CLT_ASSERTION_EXIT_CODE);
}
