// The machine's temporary folders (/tmp, /dev/shm), which the device paths
// share names with, replaced for this process and its children by empty
// folders of their own in a private mount namespace: what a request writes
// there by a path that missed the root stays visible, and the machine's own
// folders stay untouched. Needs root (CAP_SYS_ADMIN) and a process without
// threads: a mount namespace belongs to the whole process.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> names_in(const std::string &dir);

class MachineFolders {
public:
    // `keep`: folders (the checkout, the build folder) that stay reachable at
    // their own paths when they lie inside a replaced folder.
    explicit MachineFolders(const std::vector<std::string> &keep);
    ~MachineFolders();
    MachineFolders(const MachineFolders &) = delete;
    MachineFolders &operator=(const MachineFolders &) = delete;

    bool ready() const { return ready_; }
    const std::vector<std::string> &folders() const { return mounted_; }
    // The names directly in `folder` that lead to a kept folder.
    std::vector<std::string> kept_names(const std::string &folder) const;

private:
    bool replace(const std::string &folder);

    std::vector<std::string> keep_;
    std::vector<int> keep_fds_;
    std::vector<std::string> mounted_;
    bool ready_ = false;
};
