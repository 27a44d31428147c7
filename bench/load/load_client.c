/*
 * load_client PORT SECONDS COOKIE READERS READS WRITERS WRITES
 *
 * A closed-loop HTTP client for the load benchmark: READERS threads send the
 * GET requests of the file READS (one path a line, taken in turn, each thread
 * starting at its own line) and WRITERS threads the POST requests of WRITES
 * (a path, a space and the JSON body, one a line) to 127.0.0.1:PORT with the
 * cookie COOKIE, each thread one request at a time, for SECONDS seconds. A
 * request is one HTTP/1.0 connection; it counts as an error unless the
 * answer is "200" with a body. Prints two lines, "reads" and "writes":
 * requests, requests per second, the median and the 99th percentile of the
 * latency in microseconds, and the errors.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#define MAX_LINES 64
#define MAX_LINE 8192
#define MAX_THREADS 256

struct request_list {
    char *line[MAX_LINES];
    int count;
};

struct worker {
    pthread_t thread;
    const struct request_list *list;
    int post;
    int first;
    double *latency_us;
    size_t done, room;
    long errors;
};

static int g_port;
static const char *g_cookie;
static double g_deadline;

static double now_s(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int read_list(const char *file, struct request_list *list)
{
    FILE *f = fopen(file, "r");
    if (!f)
        return -1;
    char buf[MAX_LINE];
    list->count = 0;
    while (list->count < MAX_LINES && fgets(buf, sizeof buf, f)) {
        buf[strcspn(buf, "\r\n")] = '\0';
        if (buf[0] != '\0')
            list->line[list->count++] = strdup(buf);
    }
    fclose(f);
    return list->count > 0 ? 0 : -1;
}

static int send_all(int fd, const char *p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0)
            return -1;
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

/* One request; 0 when it was answered with 200 and a body. */
static int one_request(const char *line, int post)
{
    char req[MAX_LINE + 1024];
    int n;
    if (post) {
        const char *body = strchr(line, ' ');
        if (!body)
            return -1;
        n = snprintf(req, sizeof req,
                     "POST /cgi-bin/webcgi%.*s HTTP/1.0\r\nHost: 127.0.0.1:%d\r\nCookie: %s\r\n"
                     "Content-Type: application/json\r\nContent-Length: %zu\r\n\r\n%s",
                     (int)(body - line), line, g_port, g_cookie, strlen(body + 1), body + 1);
    } else {
        n = snprintf(req, sizeof req, "GET /cgi-bin/webcgi%s HTTP/1.0\r\nHost: 127.0.0.1:%d\r\nCookie: %s\r\n\r\n",
                     line, g_port, g_cookie);
    }
    if (n < 0 || (size_t)n >= sizeof req)
        return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons((unsigned short)g_port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc = -1;
    if (connect(fd, (struct sockaddr *)&addr, sizeof addr) == 0 && send_all(fd, req, (size_t)n) == 0) {
        /* The head and the start of the body are kept, the rest only counted. */
        char start[4096];
        size_t kept = 0, total = 0;
        char buf[16384];
        ssize_t r;
        while ((r = read(fd, buf, sizeof buf)) > 0) {
            size_t k = (size_t)r < sizeof start - kept ? (size_t)r : sizeof start - kept;
            memcpy(start + kept, buf, k);
            kept += k;
            total += (size_t)r;
        }
        const char *end = memmem(start, kept, "\r\n\r\n", 4);
        if (r == 0 && kept > 12 && memcmp(start + 8, " 200", 4) == 0 && end &&
            total > (size_t)(end - start) + 4)
            rc = 0;
    }
    close(fd);
    return rc;
}

static void *work(void *arg)
{
    struct worker *w = arg;
    for (int i = w->first; now_s() < g_deadline; ++i) {
        double t0 = now_s();
        int rc = one_request(w->list->line[i % w->list->count], w->post);
        double t1 = now_s();
        if (rc != 0) {
            ++w->errors;
            continue;
        }
        if (w->done == w->room) {
            w->room = w->room ? w->room * 2 : 1024;
            w->latency_us = realloc(w->latency_us, w->room * sizeof(double));
            if (!w->latency_us)
                exit(1);
        }
        w->latency_us[w->done++] = (t1 - t0) * 1e6;
    }
    return NULL;
}

static int by_value(const void *x, const void *y)
{
    double a = *(const double *)x, b = *(const double *)y;
    return (a > b) - (a < b);
}

static void report(const char *label, struct worker *w, int n, double seconds)
{
    size_t total = 0;
    long errors = 0;
    for (int i = 0; i < n; ++i) {
        total += w[i].done;
        errors += w[i].errors;
    }
    double *all = malloc((total ? total : 1) * sizeof(double));
    if (!all)
        exit(1);
    size_t k = 0;
    for (int i = 0; i < n; ++i) {
        memcpy(all + k, w[i].latency_us, w[i].done * sizeof(double));
        k += w[i].done;
    }
    qsort(all, total, sizeof(double), by_value);
    double p50 = total ? all[total / 2] : 0, p99 = total ? all[(total * 99) / 100] : 0;
    printf("%s %zu %.1f %.0f %.0f %ld\n", label, total, (double)total / seconds, p50, p99, errors);
    free(all);
}

int main(int argc, char **argv)
{
    if (argc != 8) {
        fprintf(stderr, "usage: load_client PORT SECONDS COOKIE READERS READS WRITERS WRITES\n");
        return 2;
    }
    g_port = atoi(argv[1]);
    double seconds = atof(argv[2]);
    g_cookie = argv[3];
    int readers = atoi(argv[4]), writers = atoi(argv[6]);
    struct request_list reads, writes;
    if (readers < 0 || writers < 0 || readers + writers < 1 || readers + writers > MAX_THREADS ||
        read_list(argv[5], &reads) != 0 || (writers > 0 && read_list(argv[7], &writes) != 0)) {
        fprintf(stderr, "load_client: bad arguments or request lists\n");
        return 2;
    }
    struct worker w[MAX_THREADS];
    memset(w, 0, sizeof w);
    for (int i = 0; i < readers + writers; ++i) {
        w[i].post = i >= readers;
        w[i].list = w[i].post ? &writes : &reads;
        w[i].first = w[i].post ? i - readers : i;
    }
    double start = now_s();
    g_deadline = start + seconds;
    for (int i = 0; i < readers + writers; ++i)
        if (pthread_create(&w[i].thread, NULL, work, &w[i]) != 0)
            return 1;
    for (int i = 0; i < readers + writers; ++i)
        pthread_join(w[i].thread, NULL);
    double spent = now_s() - start;
    report("reads", w, readers, spent);
    report("writes", w + readers, writers, spent);
    return 0;
}
