// A fresh path root per test: its folders, files, fakes and removal.
#include "test_root.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Cuts the path at each slash after the first character and at its end: "/a/b" makes "/a", then
// "/a/b". The result of mkdir is not read, so folders that exist already are passed over.
void make_dirs(const std::string &path)
{
    for (std::string::size_type i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
    }
}

void remove_tree(const std::string &path)
{
    struct stat st;
    // lstat looks at a link itself, so a link to a folder goes to unlink below and what it points
    // to stays.
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR *d = opendir(path.c_str())) {
            while (struct dirent *e = readdir(d)) {
                std::string n = e->d_name;
                // Without this test the recursion would climb through ".." out of the tree.
                if (n != "." && n != "..")
                    remove_tree(path + "/" + n);
            }
            closedir(d);
        }
        // rmdir takes only an empty folder, so the entries have to go first.
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

std::string make_temp_dir(const std::string &prefix)
{
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable copy that ends in a NUL.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    return buf.data();
}

TestRoot::TestRoot() : dir_(make_temp_dir("nvrroot"))
{
    for (const char *d : {"/bin", "/tmp", "/var/run", "/mnt/nand/app", "/mnt/nand2", "/dev/shm",
                          "/proc/net", "/opt/app/www/webfile/json"})
        make_dirs(dir_ + d);
}

TestRoot::TestRoot(std::string dir) : dir_(std::move(dir)) {}

TestRoot::~TestRoot()
{
    // The variable's presence alone keeps the folder on disk, even with an empty value.
    if (!getenv("NVR_KEEP_ROOT"))
        remove_tree(dir_);
}

std::string TestRoot::path(const std::string &device_path) const
{
    // No separator is added, so the device path has to begin with a slash.
    return dir_ + device_path;
}

void TestRoot::link_tool(const std::string &name) const
{
    const char *envpath = getenv("PATH");
    std::stringstream ss(envpath ? envpath : "/usr/bin:/bin");
    std::string d;
    // PATH is tried from left to right and the first executable match wins, as in a shell.
    while (std::getline(ss, d, ':')) {
        std::string cand = d + "/" + name;
        if (access(cand.c_str(), X_OK) == 0) {
            std::string target = dir_ + "/bin/" + name;
            // symlink refuses a name that exists, so an earlier link or fake of this name is
            // removed first.
            unlink(target.c_str());
            if (symlink(cand.c_str(), target.c_str()) != 0)
                throw std::runtime_error("symlink failed: " + target);
            return;
        }
    }
    throw std::runtime_error("tool not found on PATH: " + name);
}

void TestRoot::add_fake(const std::string &name, const std::string &as) const
{
    std::string src = std::string(NVR_FIXTURES) + "/bin/" + name;
    std::string dst = dir_ + "/bin/" + (as.empty() ? name : as);
    std::ifstream in(src, std::ios::binary);
    if (!in)
        throw std::runtime_error("no fake tool: " + src);
    std::ofstream out(dst, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Closing writes out what is still buffered, so the file is complete before it becomes
    // executable; a newly created stream file has no execute permission.
    out.close();
    chmod(dst.c_str(), 0755);
}

void TestRoot::write_file(const std::string &device_path, const std::string &data) const
{
    std::string p = path(device_path);
    // Makes the parent folders first, since opening a file for writing creates none: "/a/b/c"
    // needs <root>/a/b.
    make_dirs(p.substr(0, p.rfind('/')));
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

std::string TestRoot::read_file(const std::string &device_path) const
{
    // A file that cannot be opened reads as an empty string; exists() tells a missing file from an
    // empty one.
    std::ifstream in(path(device_path), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TestRoot::exists(const std::string &device_path) const
{
    struct stat st;
    // With lstat a link counts as existing even when its target does not.
    return lstat(path(device_path).c_str(), &st) == 0;
}

std::vector<std::string> TestRoot::list(const std::string &device_path) const
{
    std::vector<std::string> names;
    if (DIR *d = opendir(path(device_path).c_str())) {
        while (struct dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting lets tests compare the whole list. A folder that
    // cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

void TestRoot::enter(const char *time_scale) const
{
    // Replaces earlier values, and the destructor does not unset them. Without a time scale, one
    // set before stays in force.
    setenv("NVR_ROOT", dir_.c_str(), 1);
    if (time_scale)
        setenv("NVR_TIME_SCALE", time_scale, 1);
}
