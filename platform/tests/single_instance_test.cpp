// The single-instance lock between two real processes: the smoke program holds it, this
// process is refused, finds and raises the other's window; the lock frees when the holder
// ends, also when it is killed.
#include "platform/single_instance.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using namespace platform;

struct Child {
  pid_t pid = -1;
  int out = -1;
};

// Starts the smoke program holding the lock; returns once it says it holds it.
// A non-empty runtime_dir gives the holder a lock folder of its own (another home).
Child start_holder(const std::string& name, const std::string& title, const std::string& runtime_dir = {}) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    setenv("SKARN_BACKEND", "null", 1);
    if (!runtime_dir.empty()) setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    execl(SKARN_SMOKE_PROGRAM, SKARN_SMOKE_PROGRAM, "--instance", name.c_str(), "--title", title.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  return Child{pid, fds[0]};
}

// Reads the child's output up to and including the next line (hang guard: 30 s).
std::string read_line(int fd) {
  std::string line;
  char ch;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) return line + "<no answer>";
    if (read(fd, &ch, 1) != 1) return line + "<closed>";
    if (ch == '\n') return line;
    line += ch;
  }
}

int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string unique_name(const char* what) { return std::string("test-") + what + "-" + std::to_string(getpid()); }

TEST(Single_Instance, SecondProcessIsRefusedAndRaisesTheFirst) {
  const std::string name = unique_name("raise"), title = "Smoke Title";
  Child holder = start_holder(name, title);
  ASSERT_GT(holder.pid, 0);
  ASSERT_EQ(read_line(holder.out), "ready");
  EXPECT_EQ(acquire_single_instance(name), 0);
  EXPECT_FALSE(holds_single_instance());
  EXPECT_TRUE(find_running_instance(name, "skarn_smoke", title));
  EXPECT_FALSE(find_running_instance(name, "skarn_smoke", "Another Title"));
  EXPECT_FALSE(find_running_instance(name, "skarn_smoke", "tab\tin title"));
  EXPECT_TRUE(raise_running_instance(name, "skarn_smoke", title));
  EXPECT_EQ(read_line(holder.out), "was raised");
  EXPECT_EQ(wait_exit(holder.pid), 0);
  close(holder.out);
  // Gone: the lock is free and nobody answers.
  EXPECT_FALSE(find_running_instance(name, "skarn_smoke", title));
  EXPECT_EQ(acquire_single_instance(name), 1);
  EXPECT_TRUE(holds_single_instance());
  release_single_instance();
  EXPECT_FALSE(holds_single_instance());
}

TEST(Single_Instance, CloseRequestEndsTheFirst) {
  const std::string name = unique_name("close"), title = "Closing";
  Child holder = start_holder(name, title);
  ASSERT_EQ(read_line(holder.out), "ready");
  EXPECT_TRUE(close_running_instance(name, "skarn_smoke", title));
  EXPECT_EQ(acquire_single_instance_waiting(name, 30000), 1);
  EXPECT_EQ(wait_exit(holder.pid), 0);
  close(holder.out);
  release_single_instance();
}

TEST(Single_Instance, ALockDiesWithAKilledHolder) {
  const std::string name = unique_name("kill");
  Child holder = start_holder(name, "Killed");
  ASSERT_EQ(read_line(holder.out), "ready");
  EXPECT_EQ(acquire_single_instance(name), 0);
  kill(holder.pid, SIGKILL);
  EXPECT_EQ(wait_exit(holder.pid), 128 + SIGKILL);
  close(holder.out);
  EXPECT_EQ(acquire_single_instance(name), 1);
  release_single_instance();
}

// Copies in different homes are different games: each takes its own lock, and neither finds,
// raises or closes the other (test programs run side by side in homes of their own).
TEST(Single_Instance, ACopyInAnotherHomeIsNeitherFoundNorRefused) {
  const std::string name = unique_name("home"), title = "Other Home";
  char folder[] = "/tmp/skarn-instance-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  Child holder = start_holder(name, title, folder);
  ASSERT_EQ(read_line(holder.out), "ready");
  EXPECT_FALSE(find_running_instance(name, "skarn_smoke", title));
  EXPECT_FALSE(close_running_instance(name, "skarn_smoke", title));
  EXPECT_EQ(acquire_single_instance(name), 1);
  release_single_instance();
  kill(holder.pid, SIGTERM);
  wait_exit(holder.pid);
  close(holder.out);
  const std::string lock = std::string(folder) + "/skarnhold-" + name + ".lock";
  unlink(lock.c_str());
  rmdir(folder);
}

TEST(Single_Instance, TheSmokeProgramRefusesASecondCopy) {
  const std::string name = unique_name("second");
  ASSERT_EQ(acquire_single_instance(name), 1);
  Child second = start_holder(name, "Second");
  // Serve its request while it runs: this process has no such window.
  int status = 0;
  Message m;
  while (waitpid(second.pid, &status, WNOHANG) == 0) {
    peek_message(m);
    usleep(1000);
  }
  EXPECT_EQ(read_line(second.out), "refused");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  close(second.out);
  release_single_instance();
}

}  // namespace

namespace {

TEST(Single_Instance, RequestLines) {
  struct Case {
    std::string line;
    bool ok;
    const char* verb;
    const char* class_name;
    const char* title;
  };
  const Case cases[] = {
      {"RAISE\tc\tt", true, "RAISE", "c", "t"},
      {"FIND\tc\tTitle With Spaces", true, "FIND", "c", "Title With Spaces"},
      {"CLOSE\t\t", true, "CLOSE", "", ""},
      {"RAISE\tc", false, "", "", ""},
      {"RAISE\tc\tt\tx", false, "", "", ""},
      {"DELETE\tc\tt", false, "", "", ""},
      {std::string("FIND\tc\tt\0x", 10), false, "", "", ""},
  };
  for (const Case& c : cases) {
    Instance_Request r;
    EXPECT_EQ(parse_instance_request(c.line, r), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(r.verb, c.verb);
      EXPECT_EQ(r.class_name, c.class_name);
      EXPECT_EQ(r.title, c.title);
    }
  }
}

}  // namespace
