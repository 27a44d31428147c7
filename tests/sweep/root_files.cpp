// The files of a test root and what a run changed among them.
#include "root_files.h"

#include <dirent.h>
#include <sys/stat.h>

// Walks a host folder depth first and stores each entry under its device path, which grows by
// "/name" from the empty string given for the root.
static void add_tree(const std::string &host, const std::string &device, RootFiles &files,
                     const std::function<bool(const std::string &)> &skip)
{
    DIR *d = opendir(host.c_str());
    // A folder that cannot be opened adds nothing below it, yet its own entry stays, since the
    // caller stored that before descending.
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = device + "/" + name;
        struct stat st;
        // lstat describes a link itself, so a link to a folder is not entered and cannot lead the
        // walk in circles.
        if (skip(path) || lstat((host + "/" + name).c_str(), &st) != 0)
            continue;
        RootFile &f = files[path];
        f.type = st.st_mode & S_IFMT;
        f.inode = st.st_ino;
        if (S_ISDIR(st.st_mode)) {
            add_tree(host + "/" + name, path, files, skip);
            continue;
        }
        f.size = st.st_size;
        f.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    closedir(d);
}

RootFiles root_files(const TestRoot &root, const std::function<bool(const std::string &)> &skip)
{
    RootFiles files;
    add_tree(root.dir(), "", files, skip);
    return files;
}

std::vector<std::string> root_file_changes(const RootFiles &before, const RootFiles &after)
{
    std::vector<std::string> changes;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        // Both maps are sorted by path, so the smaller path is missing from the other side. With
        // /a, /c before and /b, /c after: "removed /a", "created /b", then /c is compared with
        // itself.
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            changes.push_back("removed " + b->first);
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            changes.push_back("created " + a->first);
            ++a;
        } else {
            const RootFile &x = b->second, &y = a->second;
            if (x.type != y.type || x.inode != y.inode || x.size != y.size || x.mtime_ns != y.mtime_ns)
                changes.push_back("changed " + a->first);
            ++a;
            ++b;
        }
    }
    return changes;
}
