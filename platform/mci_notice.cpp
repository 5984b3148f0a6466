// Completion notices of the media control interface, posted to the window message queue.
// The queue belongs to the main thread, so notices raised on the mixing thread wait in an
// inbox until the queue next looks for outside events (a pump hook) or the next MCI call.
#include "platform/mci_notice.h"

#include <mutex>
#include <thread>
#include <vector>

#include "platform/window.h"

namespace platform {
namespace {

struct Pending {
  Mci_Window window;
  std::uint32_t message;
  std::uintptr_t wparam;
  std::intptr_t lparam;
};

std::mutex inbox_mutex;
std::vector<Pending> inbox;
std::thread::id owner;
int hook_token = 0;

void post_now(const Pending& p) {
  post_message(p.window, p.message, p.wparam, p.lparam);
}

}  // namespace

void mci_notices_bind_main_thread() {
  owner = std::this_thread::get_id();
  // Taken out and put back each time: the window layer may have been reset since.
  if (hook_token != 0) remove_pump_hook(hook_token);
  hook_token = add_pump_hook([] { deliver_mci_notices(); });
}

void deliver_mci_notices() {
  std::vector<Pending> ready;
  {
    std::lock_guard lock(inbox_mutex);
    ready.swap(inbox);
  }
  for (const Pending& p : ready) post_now(p);
}

void post_mci_notice_to_window(Mci_Window window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam) {
  const Pending p{window, message, wparam, lparam};
  if (std::this_thread::get_id() == owner) {
    deliver_mci_notices();
    post_now(p);
    return;
  }
  std::lock_guard lock(inbox_mutex);
  inbox.push_back(p);
}

}  // namespace platform
