#!/usr/bin/env python3
# Runs a command and stays the parent of every process it leaves behind (a launcher's game,
# whose own parent ends first), so that their exit codes can be told: each that ends is
# written to LOG as "NAME PID CODE". Ends with the command's own code.
#   reaper.py LOG COMMAND...
import ctypes
import os
import sys

PR_SET_CHILD_SUBREAPER = 36
libc = ctypes.CDLL(None, use_errno=True)
if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    sys.exit("reaper: cannot adopt the processes left behind")
log = open(sys.argv[1], "a", buffering=1)
child = os.fork()
if child == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
rc = 1
while True:
    try:
        # Looked at before it is reaped, while its name can still be read.
        info = os.waitid(os.P_ALL, 0, os.WEXITED | os.WNOWAIT)
    except ChildProcessError:
        break
    if info is None:
        continue
    try:
        with open(f"/proc/{info.si_pid}/comm") as f:
            name = f.read().strip()
    except OSError:
        name = "?"
    _, status = os.waitpid(info.si_pid, 0)
    code = os.waitstatus_to_exitcode(status)
    log.write(f"{name} {info.si_pid} {code}\n")
    if info.si_pid == child:
        rc = code if code >= 0 else 128 - code
sys.exit(rc)
