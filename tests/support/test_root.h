// A fresh path root per test: the folders the programs expect, an empty
// bin/ that holds only the tools a test links or fakes, and removal at the end.
#pragma once

#include <string>
#include <vector>

// A new empty folder <TMPDIR or /tmp>/<prefix>.XXXXXX; throws
// std::runtime_error when it cannot be made.
std::string make_temp_dir(const std::string &prefix);
// Removes `path` and all below it (links are removed, never followed).
void remove_tree(const std::string &path);

class TestRoot {
public:
    TestRoot();
    // Takes the folder `dir`, laid out already (a demo's root), as the root;
    // removed at the end as well.
    explicit TestRoot(std::string dir);
    ~TestRoot();
    TestRoot(const TestRoot &) = delete;
    TestRoot &operator=(const TestRoot &) = delete;

    const std::string &dir() const { return dir_; }
    // The host path of the device path `device_path` ("/tmp/x" -> <root>/tmp/x).
    std::string path(const std::string &device_path) const;

    // Links the machine's own program `name` (found on PATH) into bin/.
    void link_tool(const std::string &name) const;
    // Copies the fake tests/fixtures/bin/<name> into bin/ under `as` (or its name).
    void add_fake(const std::string &name, const std::string &as = "") const;

    void write_file(const std::string &device_path, const std::string &data) const;
    std::string read_file(const std::string &device_path) const;
    bool exists(const std::string &device_path) const;
    // Names in a device folder, sorted, without "." and "..".
    std::vector<std::string> list(const std::string &device_path) const;

    // Sets NVR_ROOT (and NVR_TIME_SCALE when given) in this process, for
    // in-process tests of code that resolves paths.
    void enter(const char *time_scale = nullptr) const;

private:
    std::string dir_;
};

// Creates every folder of `path` (mode 0755).
void make_dirs(const std::string &path);
