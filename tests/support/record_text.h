// Text fields of records that a test stores: cleared, then the text cut to
// the field, so the stored bytes are the same from run to run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

template <size_t N>
void set_text(char (&field)[N], const char *text)
{
    memset(field, 0, N);
    snprintf(field, N, "%s", text);
}
