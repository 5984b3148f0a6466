// Trace text and assertions. Trace goes to the one installed sink: the viewer sink (a
// datagram per text to a listening trace viewer, dropped without one) or the debugger sink
// (standard error, or the file $SKARN_LAUNCHER_LOG names). A failed assertion shows its box,
// offers the environment dump and ends the process with a non-zero code.
#pragma once

#include "launcher/clt_string.h"

#include <cstdint>
#include <string>

class CltEnv;
class CltApp;

class CltTraceSink {
 public:
  // Constructing a sink installs it; the sink made last receives every text from then on.
  CltTraceSink();
  virtual ~CltTraceSink();
  CltTraceSink(const CltTraceSink&) = delete;
  CltTraceSink& operator=(const CltTraceSink&) = delete;
  virtual void Write(const char* text) = 0;
};

// The framework's globals, made on first use so every static object finds them.
class CltGlobals {
 public:
  virtual ~CltGlobals() = default;
  CltTraceSink* m_pTraceSink = nullptr;
  CltApp* m_pApp = nullptr;
  CltEnv* m_pEnv = nullptr;
  std::uintptr_t m_hInstance = 0;
};
CltGlobals& clt_Globals();

class CltDebugSink final : public CltTraceSink {
 public:
  void Write(const char* text) override;
};

// Sends each text to the trace viewer's socket (clt_TraceSocketName).
class CltViewerSink final : public CltTraceSink {
 public:
  void Write(const char* text) override;
};

// The viewer's socket name: $SKARN_TRACE_SOCKET when set, else our own per-user name.
std::string clt_TraceSocketName();

// At most 1,024 bytes per call, handed to the installed sink; nothing without one.
void clt_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The exit code of a failed assertion.
constexpr int CLT_ASSERTION_EXIT_CODE = 3;

[[noreturn]] void clt_AssertFailed(const char* expression, const char* file, int line);

#define CLT_ASSERT(condition) \
  do {                                                            \
    if (!(condition)) clt_AssertFailed(#condition, __FILE__, __LINE__); \
  } while (0)
