// One running copy per user: a lock held for the life of the process (the kernel drops it on
// exit or crash), and a small local channel on which the running copy answers whether it has
// a given window and raises or closes it on request.
#pragma once

#include <string>

namespace platform {

// Takes the lock of this name. 1: taken (this is the first instance, and it now listens for
// requests); 0: another process holds it; -1: the lock could not be made at all.
int acquire_single_instance(const std::string& name);
// Like acquire, but waits up to wait_ms for the other process to let go.
int acquire_single_instance_waiting(const std::string& name, unsigned wait_ms);
// Drops the lock and stops listening (also done at exit).
void release_single_instance();
bool holds_single_instance();

// The lock of one game folder, whoever runs it: a file (created when missing) locked for the
// life of the process, so that two users' copies never share a folder's profiles. 1: taken;
// 0: another process held it for wait_ms; -1: it could not be made (a folder we cannot
// write to).
int acquire_folder_lock(const std::string& file, unsigned wait_ms);
void release_folder_lock();

// Requests to the process holding the lock of this name, about its top-level window with
// this class and title. Each returns true when that process answered that it has the window.
bool find_running_instance(const std::string& name, const std::string& class_name,
                           const std::string& title);
// Restores it when minimised and brings it to the front.
bool raise_running_instance(const std::string& name, const std::string& class_name,
                            const std::string& title);
// Whether a process holds the lock of this name, asked on its channel: the lock itself is
// never taken, so a copy starting at that moment does not think another one runs.
bool instance_running(const std::string& name);
// Posts it WM_CLOSE.
bool close_running_instance(const std::string& name, const std::string& class_name,
                            const std::string& title);

// A request as it travels on the channel: one line "verb TAB class TAB title". False for a
// line that is not one (the holder then answers no).
struct Instance_Request {
  std::string verb, class_name, title;
};
bool parse_instance_request(const std::string& line, Instance_Request& request);

// How many raise requests this process has served (for tests and the smoke program).
int served_raise_requests();

}  // namespace platform
