// The stand-in's operation log: the entries it is sent, appended to a file and read back.
#include "oplog_store.h"

#include "sysroot.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Appends fixed-size rows to one file and reads them all back; there is no header, count or index,
// so a row's position is its only order. Writer and reader share no state in memory: each call
// opens the path anew, and the file lock alone coordinates them, exclusive for an append and
// shared for a read.
std::string oplog_store_path()
{
    return sysroot_path("/mnt/nand/oplog.bin");
}

// Starts at index 1 so the leading slash does not yield an empty path. Results of mkdir are
// ignored, as existing directories fail too; a missing parent shows up when the file is opened.
static void make_parent_dirs(const std::string &path)
{
    for (std::string::size_type i = 1; i < path.size(); ++i) {
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
    }
}

// The file's lock keeps a reader from seeing half a row of a writer, also
// across processes.
int oplog_store_append(const op_log_mask_record &row)
{
    const std::string path = oplog_store_path();
    make_parent_dirs(path);
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    flock(fd, LOCK_EX);
    const char *p = reinterpret_cast<const char *>(&row);
    size_t left = sizeof row;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    close(fd);
    return left == 0 ? 0 : -1;
}

std::vector<op_log_mask_record> oplog_store_rows()
{
    std::vector<op_log_mask_record> rows;
    int fd = open(oplog_store_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return rows;
    flock(fd, LOCK_SH);
    op_log_mask_record row;
    for (;;) {
        size_t got = 0;
        char *p = reinterpret_cast<char *>(&row);
        // A read may return fewer bytes than asked, so a row is gathered piece by piece.
        while (got < sizeof row) {
            ssize_t n = read(fd, p + got, sizeof row - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got < sizeof row)
            break;
        rows.push_back(row);
    }
    close(fd);
    return rows;
}
