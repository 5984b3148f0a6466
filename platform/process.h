// Child processes for the tests and tools that run several copies of a program at once:
// started with extra environment, ended with a signal that cannot be caught, waited for.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct Child_Process {
  int pid = 0;
};

// Starts `argv[0]` with the arguments and the extra "NAME=value" environment entries; its
// standard output goes to `stdout_path` when one is given. pid 0 when it could not start.
Child_Process start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const std::string& stdout_path = {});
// Ends it at once (the kill signal: nothing of it runs after this).
void kill_process(const Child_Process& p);
// Waits up to timeout_ms for it to end; its exit status, 128 + signal when a signal ended it,
// or -1 when it still runs.
int wait_process(const Child_Process& p, int timeout_ms);

// Starts `argv[0]` (a native path; a relative one is taken against the current directory)
// with its arguments, in the working folder `folder` (native; empty: the current one). The
// caller's own current directory is not changed. pid 0 when it could not start.
Child_Process start_process_in(const std::vector<std::string>& argv, const std::string& folder);
// Waits without limit for it to end; its exit status, 128 + signal, or -1 when it is no
// child of ours.
int wait_process(const Child_Process& p);

}  // namespace platform
