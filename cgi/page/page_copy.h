// Records that the core daemon stores from the page's copy: the page reads
// the record, merges the request's fields into it and sends the whole of it
// (the UPnP mapping, whose copy is the stored record; a plate camera's
// settings, whose post password the camera's current settings give). Two
// such requests at once would each merge into the same old copy, and the
// daemon would store the second over the first's change. A page that sends
// such a record takes the lock of its family before it reads the copy and
// holds it until the daemon has stored what it sent: a request the page
// waits on has been stored once its reply came; a notice, which the daemon
// answers with nothing, once the database holds what it carried
// (page_wait_stored). Requests of other records never wait for it.
#pragma once

#include <functional>

// The lock of one record family: an advisory lock (flock) on the file
// "/var/run/webcgi_<family>.lock" (rooted, made when missing), taken by the
// constructor, which waits while another request holds it, and given up by
// the destructor or at the process's end. held() is false when the file
// could not be opened or locked; the page then answers its failure and
// sends nothing. `family` is a fixed name of the page, never request text.
class page_copy_lock {
public:
    explicit page_copy_lock(const char *family);
    ~page_copy_lock();
    page_copy_lock(const page_copy_lock &) = delete;
    page_copy_lock &operator=(const page_copy_lock &) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// After the notice `code` that carried a record for the daemon to store:
// asks `stored` every 40 ms (scaled as the daemon link's waits are), each
// time in a transaction of its own, until it returns 1 (the database holds
// what was sent) or -1 (its read failed), at most for the wait budget of
// `code` (get_ipc_wait_rounds). The page's answer does not depend on it: a
// daemon that stores late or not at all only keeps the lock that long.
void page_wait_stored(int code, const std::function<int()> &stored);
