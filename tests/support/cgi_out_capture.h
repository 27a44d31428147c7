// What a reply writer puts on cgiOut, for tests of the writers themselves.
#pragma once

#include "request/cgi_env.h"

#include <cstdio>
#include <string>

template <typename F>
std::string cgi_out_of(F f)
{
    FILE *mem = tmpfile();
    FILE *saved = cgiOut;
    cgiOut = mem;
    f();
    cgiOut = saved;
    fflush(mem);
    rewind(mem);
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, mem)) > 0)
        out.append(buf, n);
    fclose(mem);
    return out;
}
