// Named parameters: texts by key in the configuration database.
#include "kxdb.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

// Reads and writes texts by key in the database at KXDB_PATH, with conversions to and from int.
// All calls end in param_get or param_put; the readers differ in how they report trouble. The
// kxdb_ forms return -1 for a failed read and 0 with the default for a missing key, whereas
// get_param_int hides both behind the default.
int kxdb_param_int(const char *key, int def, int *value)
{
    std::string v;
    const int got = kxdb::param_get(KXDB_PATH, key, v);
    if (got < 0 || !value)
        return -1;
    *value = def;
    if (got != 0)
        return 0;
    const char *s = v.c_str();
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would spoil a good
    // number.
    errno = 0;
    long n = strtol(s, &end, 10);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
        ++end;
    // Trailing blanks are allowed, other text is not: "25 " gives 25, "25x" keeps the default.
    if (end == s || !end || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return 0;
    *value = static_cast<int>(n);
    return 0;
}

int get_param_int(const char *key, int def)
{
    int value = def;
    return kxdb_param_int(key, def, &value) == 0 ? value : def;
}

int get_param_value(const char *key, char *buf, int size, const char *def)
{
    if (!buf || size < 1)
        return -1;
    std::string v;
    // A missing key and a failed read both give -1 here, though `buf` still receives the default.
    int rc = kxdb::param_get(KXDB_PATH, key, v) == 0 ? 0 : -1;
    snprintf(buf, static_cast<size_t>(size), "%s", rc == 0 ? v.c_str() : (def ? def : ""));
    return rc;
}

int kxdb_param_value(const char *key, char *buf, int size, const char *def)
{
    if (!buf || size < 1)
        return -1;
    std::string v;
    const int got = kxdb::param_get(KXDB_PATH, key, v);
    // Unlike get_param_value, a failed read leaves `buf` untouched.
    if (got < 0)
        return -1;
    snprintf(buf, static_cast<size_t>(size), "%s", got == 0 ? v.c_str() : (def ? def : ""));
    return 0;
}

int set_param_int(const char *key, int value)
{
    return kxdb::param_put(KXDB_PATH, key, std::to_string(value).c_str(), true);
}

int set_param_value(const char *key, const char *value)
{
    return kxdb::param_put(KXDB_PATH, key, value, true);
}

int check_param_key(const char *key)
{
    std::string v;
    return kxdb::param_get(KXDB_PATH, key, v);
}

int add_param_value(const char *key, const char *value)
{
    return kxdb::param_put(KXDB_PATH, key, value, false);
}
