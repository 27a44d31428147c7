// A read page's reads of the configuration database: rows, named parameters and their failures.
#include "page/page_stored.h"

#include "kxdb.h"

#include <vector>

// Both single-parameter readers below end here, so a missing row and a failed read part ways in
// one place: an absent row comes back from kxdb_cleared_if_absent as 0, and only a failure writes
// the answer.
bool page_stored_or_reply(int rc, const page_answer &failure)
{
    if (kxdb_cleared_if_absent(rc) == 0)
        return true;
    page_answer_write(failure);
    return false;
}

bool page_param_or_reply(const char *key, int def, int *value, const page_answer &failure)
{
    return page_stored_or_reply(kxdb_param_int(key, def, value), failure);
}

bool page_param_text_or_reply(const char *key, char *buf, int size, const char *def,
                              const page_answer &failure)
{
    return page_stored_or_reply(kxdb_param_value(key, buf, size, def), failure);
}

int page_params::integer(const char *key, int def)
{
    int value = def;
    // The flag is set and never reset, so one failed read marks the whole answer even when later
    // ones succeed.
    if (kxdb_param_int(key, def, &value) != 0)
        failed_ = true;
    return value;
}

std::string page_params::text(const char *key, int size, const char *def)
{
    // A size of 0 or less still gets one zeroed byte.
    std::vector<char> buf(static_cast<size_t>(size < 1 ? 1 : size), '\0');
    if (kxdb_param_value(key, buf.data(), static_cast<int>(buf.size()), def) != 0) {
        failed_ = true;
        return def ? def : "";
    }
    return buf.data();
}
