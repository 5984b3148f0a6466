// Child processes through posix_spawn; waiting polls waitpid on the real clock.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Starts child processes and turns their end into one number. Both start functions build
// null-terminated pointer arrays over strings that live until posix_spawn returns. A failed start
// gives pid 0, which kill_process ignores and both waits answer with -1. A wait that collects the
// status also releases the pid, so each child should be waited for to its end once, and not killed
// afterwards.
extern char** environ;

namespace platform {

Child_Process start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const std::string& stdout_path) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> all_env;
  for (char** e = environ; *e; ++e) all_env.emplace_back(*e);
  for (auto& e : env) {
    auto eq = e.find('=');
    // Compares up to and including the equals sign: for "PATH=/x" the first five characters, so
    // "PATH=" is replaced while "PATHEXT=" stays.
    std::erase_if(all_env, [&](const std::string& x) { return x.compare(0, eq + 1, e, 0, eq + 1) == 0; });
    all_env.push_back(e);
  }
  // Pointers are taken only once all_env is complete, since adding strings could move the earlier
  // ones.
  std::vector<char*> envp;
  for (auto& e : all_env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!stdout_path.empty())
    posix_spawn_file_actions_addopen(&fa, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns its error code, with 0 for success.
  return Child_Process{rc == 0 ? int(pid) : 0};
}

void kill_process(const Child_Process& p) {
  // A pid of 0 would signal our whole process group, and -1 every process we may signal.
  if (p.pid > 0) ::kill(p.pid, SIGKILL);
}

int wait_process(const Child_Process& p, int timeout_ms) {
  if (p.pid <= 0) return -1;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(p.pid, &status, WNOHANG);
    if (r == p.pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 137.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (r < 0) return -1;
    // Tested after waitpid, so a timeout of 0 still looks once. On time-out the child keeps
    // running and can be waited for again.
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Child_Process start_process_in(const std::vector<std::string>& argv, const std::string& folder) {
  if (argv.empty() || argv[0].empty()) return {};
  // The change of folder happens in the child before the program is looked up, so a
  // relative program path is made absolute against our own folder first.
  std::string program = argv[0];
  if (program[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof(cwd))) return {};
    program = std::string(cwd) + "/" + program;
  }
  std::vector<char*> args;
  // The child still sees argv[0] as the caller wrote it; only the path to start is absolute.
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return Child_Process{rc == 0 ? int(pid) : 0};
}

int wait_process(const Child_Process& p) {
  if (p.pid <= 0) return -1;
  int status = 0;
  pid_t r;
  do {
    // A signal handled during the wait interrupts it with EINTR although the child has not ended,
    // so the wait is repeated.
    r = ::waitpid(p.pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r != p.pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace platform
