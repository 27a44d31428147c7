/*
 * spawn_bench ROUNDS VARIANT... : the wall time of whole program runs.
 * A variant is "-- LABEL PROGRAM [NAME=VALUE | -NAME]...": the program runs
 * with this process's environment, NAME=VALUE set and -NAME removed,
 * standard input and output on /dev/null. The variants take turns, round
 * by round, after a few rounds of warm-up; each line of the result gives a
 * variant's median and mean wall time and its median CPU time (user and
 * system, which waits for a busy machine's other work do not count) in
 * microseconds, and its median count of page faults.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

#define MAX_VARIANTS 16
#define WARMUP 20

struct variant {
    const char *label;
    char *argv[2];
    char **envp;
    double *us;
    double *cpu_us;
    double *faults;
};

static char **variant_env(char **changes, int n)
{
    int count = 0;
    while (environ[count])
        ++count;
    char **env = calloc((size_t)(count + n + 1), sizeof *env);
    int k = 0;
    for (int i = 0; i < count; ++i) {
        int drop = 0;
        for (int j = 0; j < n; ++j) {
            const char *c = changes[j][0] == '-' ? changes[j] + 1 : changes[j];
            size_t len = strcspn(c, "=");
            if (strncmp(environ[i], c, len) == 0 && environ[i][len] == '=')
                drop = 1;
        }
        if (!drop)
            env[k++] = environ[i];
    }
    for (int j = 0; j < n; ++j)
        if (changes[j][0] != '-')
            env[k++] = changes[j];
    env[k] = NULL;
    return env;
}

static double tv_us(struct timeval t)
{
    return (double)t.tv_sec * 1e6 + (double)t.tv_usec;
}

static double run_once(struct variant *v, posix_spawn_file_actions_t *fa, double *cpu_us, double *faults)
{
    struct timespec a, b;
    struct rusage ru;
    pid_t pid;
    int status;
    clock_gettime(CLOCK_MONOTONIC, &a);
    if (posix_spawn(&pid, v->argv[0], fa, NULL, v->argv, v->envp) != 0) {
        perror(v->argv[0]);
        exit(1);
    }
    while (wait4(pid, &status, 0, &ru) < 0)
        ;
    clock_gettime(CLOCK_MONOTONIC, &b);
    *cpu_us = tv_us(ru.ru_utime) + tv_us(ru.ru_stime);
    *faults = (double)(ru.ru_minflt + ru.ru_majflt);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s: exit status %d\n", v->label, status);
        exit(1);
    }
    return (double)(b.tv_sec - a.tv_sec) * 1e6 + (double)(b.tv_nsec - a.tv_nsec) / 1e3;
}

static int by_value(const void *x, const void *y)
{
    double a = *(const double *)x, b = *(const double *)y;
    return (a > b) - (a < b);
}

int main(int argc, char **argv)
{
    if (argc < 5 || strcmp(argv[2], "--") != 0) {
        fprintf(stderr, "usage: spawn_bench ROUNDS -- LABEL PROGRAM [NAME=VALUE|-NAME]... [-- ...]\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    struct variant v[MAX_VARIANTS];
    int nv = 0;
    for (int i = 2; i < argc && nv < MAX_VARIANTS;) {
        if (strcmp(argv[i], "--") != 0 || i + 2 >= argc)
            return 2;
        int first = i + 3, last = first;
        while (last < argc && strcmp(argv[last], "--") != 0)
            ++last;
        v[nv].label = argv[i + 1];
        v[nv].argv[0] = argv[i + 2];
        v[nv].argv[1] = NULL;
        v[nv].envp = variant_env(argv + first, last - first);
        v[nv].us = calloc((size_t)rounds, sizeof(double));
        v[nv].cpu_us = calloc((size_t)rounds, sizeof(double));
        v[nv].faults = calloc((size_t)rounds, sizeof(double));
        ++nv;
        i = last;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);

    double ignored, ignored_faults;
    for (int r = 0; r < WARMUP; ++r)
        for (int i = 0; i < nv; ++i)
            run_once(&v[i], &fa, &ignored, &ignored_faults);
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < nv; ++i)
            v[i].us[r] = run_once(&v[i], &fa, &v[i].cpu_us[r], &v[i].faults[r]);

    for (int i = 0; i < nv; ++i) {
        double sum = 0;
        for (int r = 0; r < rounds; ++r)
            sum += v[i].us[r];
        qsort(v[i].us, (size_t)rounds, sizeof(double), by_value);
        qsort(v[i].cpu_us, (size_t)rounds, sizeof(double), by_value);
        qsort(v[i].faults, (size_t)rounds, sizeof(double), by_value);
        printf("%s %.1f %.1f %.1f %.0f\n", v[i].label, v[i].us[rounds / 2], sum / rounds, v[i].cpu_us[rounds / 2],
               v[i].faults[rounds / 2]);
    }
    return 0;
}
