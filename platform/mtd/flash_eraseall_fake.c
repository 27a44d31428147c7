/* Stand-in for flash_eraseall on emulated partitions (mtd_emul.h): logs its
 * arguments to $NVR_ROOT/tmp/flash_eraseall.log and fills each partition
 * file with 0xFF, block by block, skipping its bad blocks. Exits 1 when
 * $NVR_ROOT/tmp/flash_eraseall.fail exists.
 *
 * Power cuts: with NVR_MTD_FAULT="erase:K[:once]" each partition erased here
 * is one erase of the count that the update process keeps in
 * $NVR_ROOT/tmp/.mtd_fault (see mtd_emul.h); the K-th erases half of the
 * partition and fails, and after a cut every erase fails. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_BAD 1024

struct geom {
    unsigned long size, erasesize;
    unsigned long bad[MAX_BAD];
    size_t nbad;
};

static char root[4096];

static int read_geom(const char *dev, struct geom *g)
{
    char path[4200], line[8192];
    snprintf(path, sizeof path, "%s.geom", dev);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    memset(g, 0, sizeof *g);
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "size=", 5) == 0) {
            g->size = strtoul(line + 5, NULL, 0);
        } else if (strncmp(line, "erasesize=", 10) == 0) {
            g->erasesize = strtoul(line + 10, NULL, 0);
        } else if (strncmp(line, "bad=", 4) == 0) {
            char *p = line + 4;
            while (*p && *p != '\n' && g->nbad < MAX_BAD) {
                char *end = NULL;
                g->bad[g->nbad++] = strtoul(p, &end, 0);
                if (end == p)
                    break;
                p = *end == ',' ? end + 1 : end;
            }
        }
    }
    fclose(f);
    return g->erasesize ? 0 : -1;
}

static int is_bad(const struct geom *g, unsigned long block)
{
    for (size_t i = 0; i < g->nbad; ++i) {
        if (g->bad[i] == block)
            return 1;
    }
    return 0;
}

/* The fault of this erase: 0 none, 1 cut in the middle, 2 power already gone. */
static int fault_check(void)
{
    const char *setting = getenv("NVR_MTD_FAULT");
    if (!setting || !*setting)
        return 0;
    char kind[64] = "";
    long at = 0;
    char once[16] = "";
    if (sscanf(setting, "%63[^:]:%ld:%15s", kind, &at, once) < 2)
        return 0;
    char path[4200], fsetting[256] = "";
    snprintf(path, sizeof path, "%s/tmp/.mtd_fault", root);
    long count = 0;
    int tripped = 0;
    FILE *f = fopen(path, "r");
    if (f) {
        if (fscanf(f, "%255s %ld %d", fsetting, &count, &tripped) != 3 || strcmp(fsetting, setting) != 0) {
            count = 0;
            tripped = 0;
        }
        fclose(f);
    }
    if (tripped)
        return 2;
    if (at <= 0 || strcmp(kind, "erase") != 0)
        return 0;
    int result = ++count == at ? 1 : 0;
    if (result && strcmp(once, "once") != 0)
        tripped = 1;
    f = fopen(path, "w");
    if (f) {
        fprintf(f, "%s %ld %d\n", setting, count, tripped);
        fclose(f);
    }
    return result;
}

/* Fills `count` blocks from `first` with 0xFF in large writes. */
static int fill(int fd, const unsigned char *ff, size_t ff_len, unsigned long first, unsigned long count,
                unsigned long block)
{
    off_t at = (off_t)first * (off_t)block;
    size_t left = (size_t)count * block;
    while (left > 0) {
        size_t n = left < ff_len ? left : ff_len;
        ssize_t put = pwrite(fd, ff, n, at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return -1;
        at += put;
        left -= (size_t)put;
    }
    return 0;
}

static int erase(const char *dev, const unsigned char *ff, size_t ff_len)
{
    struct geom g;
    if (read_geom(dev, &g) != 0)
        return -1;
    int fault = fault_check();
    if (fault == 2)
        return -1;
    unsigned long blocks = g.size / g.erasesize;
    if (fault == 1)
        blocks /= 2;
    int fd = open(dev, O_WRONLY);
    if (fd < 0)
        return -1;
    int rc = 0;
    unsigned long first = 0;
    for (unsigned long b = 0; rc == 0 && b <= blocks; ++b) {
        if (b == blocks || is_bad(&g, b)) {
            rc = fill(fd, ff, ff_len, first, b - first, g.erasesize);
            first = b + 1;
        }
    }
    if (close(fd) != 0)
        rc = -1;
    return fault ? -1 : rc;
}

int main(int argc, char *argv[])
{
    const char *r = getenv("NVR_ROOT");
    if (!r || !*r)
        return 1;
    snprintf(root, sizeof root, "%s", r);
    char path[4200];
    snprintf(path, sizeof path, "%s/tmp/flash_eraseall.log", root);
    FILE *log = fopen(path, "a");
    if (log) {
        for (int i = 1; i < argc; ++i)
            fprintf(log, "%s%s", i > 1 ? " " : "", argv[i]);
        fputc('\n', log);
        fclose(log);
    }
    snprintf(path, sizeof path, "%s/tmp/flash_eraseall.fail", root);
    if (access(path, F_OK) == 0)
        return 1;
    /* One erase block's worth: it stays in the cache, and few fresh pages
     * are touched. */
    static unsigned char ff[128 << 10];
    memset(ff, 0xFF, sizeof ff);
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        if (erase(argv[i], ff, sizeof ff) != 0)
            return 1;
    }
    return 0;
}
