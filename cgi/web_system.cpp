/*
 * Runs commands through the sysroot helpers and folds their status to 0 or -1; moves and deletions
 * use the argument-vector form.
 */
#include "web_utils.h"

#include "sysroot.h"

int web_system(const char *cmd)
{
    if (!cmd)
        return -1;
    return sysroot_shell(cmd) == 0 ? 0 : -1;
}

int web_system(const std::vector<std::string> &argv)
{
    return sysroot_run(argv) == 0 ? 0 : -1;
}

int RemoveFile(const char *src, const char *dst)
{
    if (!src || !dst)
        return -1;
    // After "--" mv takes a leading dash as part of a name.
    return web_system({"/bin/mv", "--", sysroot_path(src), sysroot_path(dst)});
}

int DeleteFile(const char *path)
{
    if (!path)
        return -1;
    return web_system({"/bin/rm", "--", sysroot_path(path)});
}
