// Standard output and standard error of a call.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

struct Output {
    std::string out, err;
};

template <typename F>
Output capture(F f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    fflush(stdout);
    fflush(stderr);
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

// The result of a call whose output does not matter to the test.
template <typename F>
int quiet(F f)
{
    int rc = 0;
    capture([&] { rc = f(); });
    return rc;
}
