/* The yardstick of the request benchmark: a C CGI program that opens the
 * configuration database read-only and reads one row, as the least a page
 * of the recorder does. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    const char *root = getenv("NVR_ROOT");
    char path[4096];
    snprintf(path, sizeof path, "%s/mnt/nand/app/kxdb.db", root ? root : "");
    sqlite3 *db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK)
        return 1;
    sqlite3_stmt *st = NULL;
    int bytes = -1;
    if (sqlite3_prepare_v2(db, "SELECT data FROM user WHERE id = 0", -1, &st, NULL) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        bytes = sqlite3_column_bytes(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    printf("Content-type: application/json\r\n\r\n[%d]", bytes);
    return bytes > 0 ? 0 : 1;
}
