// What a run changed among the files of a test root: a snapshot of every
// path below the root (links not followed) and the paths two snapshots
// differ in.
#pragma once

#include "test_root.h"

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct RootFile {
    mode_t type = 0;    // S_IFREG, S_IFDIR, S_IFLNK, ...
    ino_t inode = 0;    // a new inode: removed and made again, or renamed over
    off_t size = 0;
    long long mtime_ns = 0;   // files only: a folder's time follows what is made and removed in it
};

// Device path ("/mnt/nand/ssl/ssl_cert.pem") -> what it is.
using RootFiles = std::map<std::string, RootFile>;

// Every path below the root but those `skip` takes (a skipped folder is not
// entered).
RootFiles root_files(const TestRoot &root, const std::function<bool(const std::string &)> &skip);

// "created P", "removed P" or "changed P" for each path that differs between
// `before` and `after`, in path order.
std::vector<std::string> root_file_changes(const RootFiles &before, const RootFiles &after);
