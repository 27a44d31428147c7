// The update lock: one run at a time erases or writes the flash or saves the
// boot environment. Two at once would interleave their erases, page writes
// and environment saves.
#pragma once

// Takes the exclusive lock of the rooted "/var/run/update.lock" for the rest
// of the process, without waiting. 0, or -1 with the reason on standard
// error: "another update is running", or a lock file that cannot be made or
// locked.
int upfw_take_lock();

// The same lock taken quietly, for a run that can do without it: true when
// taken, false when another run holds it or the lock file cannot be made or
// locked.
bool upfw_try_lock();
