// The machine's temporary folders, kept apart from the sweep's runs.
#include "machine_folders.h"

#include "test_root.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

static bool inside(const std::string &path, const std::string &folder)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

MachineFolders::MachineFolders(const std::vector<std::string> &keep)
{
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    // Each kept folder is held open in the new namespace before the folder
    // around it is covered: its contents stay reachable through the
    // descriptor (a descriptor of the old namespace cannot be bound).
    for (const std::string &k : keep) {
        char real[PATH_MAX];
        if (!realpath(k.c_str(), real))
            return;
        keep_.push_back(real);
        keep_fds_.push_back(open(real, O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (keep_fds_.back() < 0)
            return;
    }
    ready_ = replace("/tmp") && replace("/dev/shm");
}

// A fresh tmpfs over `folder` (no holder folder that the cover would hide),
// then every kept folder inside it bound back at its own path.
bool MachineFolders::replace(const std::string &folder)
{
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return false;
    mounted_.push_back(folder);
    for (size_t i = 0; i < keep_.size(); ++i) {
        if (!inside(keep_[i], folder))
            continue;
        make_dirs(keep_[i]);
        const std::string held = "/proc/self/fd/" + std::to_string(keep_fds_[i]);
        if (mount(held.c_str(), keep_[i].c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return false;
    }
    return true;
}

std::vector<std::string> MachineFolders::kept_names(const std::string &folder) const
{
    std::vector<std::string> names;
    for (const std::string &k : keep_)
        if (inside(k, folder))
            names.push_back(k.substr(folder.size() + 1, k.find('/', folder.size() + 1) - folder.size() - 1));
    return names;
}

MachineFolders::~MachineFolders()
{
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it)
        umount2(it->c_str(), MNT_DETACH);
    for (int fd : keep_fds_)
        if (fd >= 0)
            close(fd);
}
