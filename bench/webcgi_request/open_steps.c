/*
 * open_steps MODE DATABASE : what one process spends on each step of opening
 * the configuration database and reading one row, as the database engine of
 * webcgi does it. MODE is
 *   reader         read-only, busy handler
 *   writer         read-write, busy handler, journal-mode statement, WAL
 *                  files kept when the database closes
 *   writer-unkept  the same, but the last close removes the WAL files, so
 *                  that the next process makes them again
 * It prints one line of microseconds of CPU time, which a busy machine's
 * other work does not stretch: open busy journal persist first read close
 * (first: the table check, the first statement, which reads the schema and
 * maps the WAL index; read: the row itself).
 */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static double now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int step_one(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = NULL;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, NULL) == SQLITE_OK ? sqlite3_step(st) : SQLITE_ERROR;
    sqlite3_finalize(st);
    return rc == SQLITE_ROW ? 0 : -1;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    int writer = strncmp(argv[1], "writer", 6) == 0;
    int keep = strcmp(argv[1], "writer") == 0;
    double t[8];
    sqlite3 *db = NULL;

    t[0] = now_us();
    if (sqlite3_open_v2(argv[2], &db, writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY,
                        NULL) != SQLITE_OK)
        return 1;
    t[1] = now_us();
    sqlite3_busy_timeout(db, 15000);
    t[2] = now_us();
    if (writer)
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", NULL, NULL, NULL);
    t[3] = now_us();
    if (writer)
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    t[4] = now_us();
    int rc = step_one(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='user'");
    t[5] = now_us();
    rc |= step_one(db, "SELECT data FROM user WHERE id = 0");
    t[6] = now_us();
    sqlite3_close(db);
    t[7] = now_us();
    if (rc != 0)
        return 1;
    for (int i = 1; i < 8; ++i)
        printf("%s%.1f", i > 1 ? " " : "", t[i] - t[i - 1]);
    printf("\n");
    return 0;
}
