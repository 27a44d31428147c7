// A recorder ready for an update: partitions, boot environment and images.
#include "update_root.h"

#include "fw_env.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

const char *const kImagePath = "/dev/shm/updateFM.bin";

// The text keeps a space after the date, and the part name stands both before the "=" and after
// "name:". For example, record("uboot", 0x48010019, 0x30000) gives "uboot=name:uboot", then
// "ver:0x48010019", "size:196608" and "date:0x07ea0101 ", with tabs between. snprintf cuts a text
// that does not fit in buf.
std::string record(const char *part, uint32_t version, uint32_t size, uint32_t date)
{
    char buf[128];
    snprintf(buf, sizeof buf, "%s=name:%s\tver:0x%08x\tsize:%u\tdate:0x%08x ", part, part, version, size, date);
    return buf;
}

// Only the kernel and file system of `pair` are written here; a test that switches pairs writes
// the other one itself. The payloads are the defaults of `p`, so a later change to `p` reaches
// neither the flash nor the environment seeded here.
UpdateRoot::UpdateRoot(int pair)
{
    seed_env(env_for(pair));
    write_flash("ker" + std::to_string(pair), 0, p.old_ker);
    write_flash("fs" + std::to_string(pair), 0, p.old_fs);
}

std::vector<std::string> UpdateRoot::env_for(int pair, const std::vector<std::string> &extra) const
{
    const std::string d = std::to_string(pair);
    std::vector<std::string> e = {
        "bootargs=mem=1024M console=ttyAMA0,115200 ubi.mtd=fs" + d + " root=ubi0:rootfs rw rootfstype=ubifs",
        "bootcmd=nand read 0x82000000 ker" + d + " 0x400000;bootm 0x82000000",
        "bootdelay=1",
        record("uboot", kOldLoader, 0x30000),
        record("baseparam", kOldParam, kNandPage),
        record("logo", kOldLogo, kNandPage),
        record(("ker" + d).c_str(), kOldKernel, static_cast<uint32_t>(p.old_ker.size())),
        record(("fs" + d).c_str(), kOldFs, static_cast<uint32_t>(p.old_fs.size())),
    };
    // An entry is matched by its text before the "=". "bootdelay=5" takes the place of
    // "bootdelay=1" where it stands, while a new name such as "ver" goes to the end. Added entries
    // are searched too, so of two extras with one name the later wins.
    for (const std::string &x : extra) {
        std::string name = x.substr(0, x.find('='));
        bool replaced = false;
        for (std::string &y : e) {
            if (y.substr(0, y.find('=')) == name) {
                y = x;
                replaced = true;
            }
        }
        if (!replaced)
            e.push_back(x);
    }
    return e;
}

void UpdateRoot::seed_env(const std::vector<std::string> &entries) const
{
    // Both copies get the same entries and differ only in the second argument.
    write_env(0, env_copy(entries, 5));
    write_env(1, env_copy(entries, 4));
}

ImageBuilder release_image(const Payloads &p)
{
    ImageBuilder b;
    b.slot(0, {"bld", p.bld, kNewLoader, kNewDate});
    b.slot(1, {"ker", p.ker, kNewKernel, kNewDate});
    b.slot(2, {"fs", p.fs, kNewFs, kNewDate, 1});
    b.slot(3, {"cmd", p.cmd, 0x00010001, kNewDate, 1});
    b.slot(4, {"param", p.param, kNewParam, kNewDate, 1});
    b.slot(5, {"jpg", p.jpg, kNewLogo, kNewDate, 1});
    return b;
}

ImageBuilder UpdateRoot::release() const
{
    return release_image(p);
}

void UpdateRoot::put_image(const ImageBuilder &b, const std::string &path) const
{
    write_file(path, b.build());
}

void UpdateRoot::change_image_at_sync(const std::vector<std::pair<uint32_t, std::string>> &patches) const
{
    std::string script = "#!/bin/sh\nPATH=/usr/bin:/bin\n";
    // Each patch lies in a file of its own, so its bytes need no quoting in the script. With bs=1
    // the seek counts bytes, and conv=notrunc keeps the image beyond the patch. $NVR_ROOT is left
    // for the shell to expand from the environment that run() passes on.
    for (size_t i = 0; i < patches.size(); ++i) {
        const std::string patch = "/tmp/.patch" + std::to_string(i);
        write_file(patch, patches[i].second);
        script += "dd if=\"$NVR_ROOT" + patch + "\" of=\"$NVR_ROOT" + kImagePath + "\" bs=1 seek=" +
                  std::to_string(patches[i].first) + " conv=notrunc 2>/dev/null\n";
    }
    // run_at_sync writes the same file, so only the later of the two calls takes effect.
    write_file("/bin/sync", script);
    chmod(path("/bin/sync").c_str(), 0755);
}

void UpdateRoot::run_at_sync(const std::vector<std::string> &args) const
{
    // UPDATE_DURING marks the second run's environment, which its own syncs inherit. The arguments
    // stand in single quotes and so must not contain one.
    std::string command = std::string("UPDATE_DURING=1 '") + UPDATE_BINARY + "'";
    for (const std::string &a : args)
        command += " '" + a + "'";
    // The second run's own syncs start no third one.
    write_file("/bin/sync", "#!/bin/sh\n[ -n \"$UPDATE_DURING\" ] && exit 0\n" + command +
                                " >/dev/null 2>>\"$NVR_ROOT/tmp/during.err\"\n"
                                "echo $? >>\"$NVR_ROOT/tmp/during.status\"\n");
    chmod(path("/bin/sync").c_str(), 0755);
}

std::string UpdateRoot::env(const char *name) const
{
    if (env_init() != 0)
        return "(no environment)";
    const char *v = hs_getenv(name);
    // Copied before env_deinit, so the result does not depend on the loaded environment.
    std::string value = v ? v : "(none)";
    env_deinit();
    return value;
}

int UpdateRoot::boot_pair() const
{
    std::string args = env("bootargs"), cmd = env("bootcmd");
    // The digit follows the first "=fs" and the first "ker": "ubi.mtd=fs2" and "ker2 0x400000"
    // both give '2', so the pair is 2. The texts that env() returns for a missing value contain
    // neither, which gives 0.
    std::string::size_type fs = args.find("=fs"), ker = cmd.find("ker");
    if (fs == std::string::npos || ker == std::string::npos || args[fs + 3] != cmd[ker + 3])
        return 0;
    char d = args[fs + 3];
    return d == '1' ? 1 : d == '2' ? 2 : 0;
}

bool UpdateRoot::holds(const std::string &name, const std::string &payload) const
{
    // Bytes after the payload are not compared; a partition shorter than the payload does not
    // match.
    return flash(name).compare(0, payload.size(), payload) == 0;
}

std::vector<std::string> UpdateRoot::snapshot() const
{
    std::vector<std::string> s;
    for (const PartitionSpec &part : kLayout)
        s.push_back(flash(part.name));
    return s;
}

static std::string slurp(const std::string &file)
{
    // A file that cannot be opened reads as empty. Data is appended by length, so zero bytes are
    // kept.
    std::string data;
    if (FILE *f = fopen(file.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            data.append(buf, n);
        fclose(f);
    }
    return data;
}

extern char **environ;

const unsigned kHangSeconds = 300;

#if defined(__SANITIZE_ADDRESS__)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

RunResult UpdateRoot::run(const std::vector<std::string> &args,
                          const std::vector<std::pair<std::string, std::string>> &env, size_t memory) const
{
    const std::string out_file = path("/tmp/.update.out"), err_file = path("/tmp/.update.err");
    std::vector<std::string> argv = {UPDATE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // The child's environment is made here: after fork only exec follows.
    std::vector<std::pair<std::string, std::string>> vars = {{"NVR_ROOT", dir()}};
    vars.insert(vars.end(), env.begin(), env.end());
    // The sanitizers reserve far more address space than any limit allows.
    const bool limit_space = memory && !kSanitized;
    if (memory && kSanitized) {
        const char *given = getenv("ASAN_OPTIONS");
        vars.push_back({"ASAN_OPTIONS", std::string(given ? given : "") + ":max_allocation_size=" +
                                            std::to_string(memory)});
    }
    const struct rlimit space = {memory, memory};
    std::vector<std::string> envs;
    // An inherited variable that `vars` also names is dropped, so that the child cannot find the
    // old value first.
    for (char **e = environ; *e; ++e) {
        std::string entry = *e, name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto &v : vars)
            replaced = replaced || v.first == name;
        if (!replaced)
            envs.push_back(entry);
    }
    for (const auto &v : vars)
        envs.push_back(v.first + "=" + v.second);
    // These arrays point into the strings of argv and envs, which must not change from here until
    // execve. Both end with a null pointer, as execve requires.
    std::vector<char *> cargv, cenv;
    for (std::string &a : argv)
        cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    for (std::string &e : envs)
        cenv.push_back(&e[0]);
    cenv.push_back(nullptr);
    // The copies that dup2 makes lose the close-on-exec flag, so the program keeps descriptors 0,
    // 1 and 2 but not these three. If one cannot be opened, nothing is forked and the status stays
    // -1.
    int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    RunResult r;
    pid_t pid = out >= 0 && err >= 0 && in >= 0 ? fork() : -1;
    if (pid == 0) {
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir().c_str()) != 0 ||
            (limit_space && setrlimit(RLIMIT_AS, &space) != 0))
            _exit(126);
        // A run that hangs (in an open that waits, say) ends by the signal
        // and fails its test, instead of holding up the whole suite.
        alarm(kHangSeconds);
        execve(cargv[0], cargv.data(), cenv.data());
        // Reached only if execve fails. _exit leaves the stdio buffers and exit handlers copied
        // from the test process alone.
        _exit(127);
    }
    for (int fd : {out, err, in}) {
        if (fd >= 0)
            close(fd);
    }
    int st = 0;
    // A run ended by a signal, the alarm included, gives -1, which no exit status can equal.
    if (pid > 0 && waitpid(pid, &st, 0) == pid)
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Read only after the wait, when the program has finished writing.
    r.out = slurp(out_file);
    r.err = slurp(err_file);
    unlink(out_file.c_str());
    unlink(err_file.c_str());
    return r;
}
