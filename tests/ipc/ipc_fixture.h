// A root with a daemon and the reply page captured from cgiOut.
#pragma once

#include "daemon_harness.h"
#include "request/cgi_env.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class IpcTest : public ::testing::Test {
protected:
    // Each test chooses its time scale before any thread runs.
    void enter(const char *time_scale = nullptr) { root.enter(time_scale); }

    void SetUp() override
    {
        page_ = tmpfile();
        ASSERT_NE(nullptr, page_);
        saved_out_ = cgiOut;
        cgiOut = page_;
    }

    void TearDown() override
    {
        daemon.stop();
        cgiOut = saved_out_;
        fclose(page_);
        unsetenv("NVR_ROOT");
        unsetenv("NVR_TIME_SCALE");
    }

    // Everything written to the page so far.
    std::string page()
    {
        fflush(page_);
        rewind(page_);
        std::string out;
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, page_)) > 0)
            out.append(buf, n);
        return out;
    }

    TestRoot root;
    DaemonHarness daemon{root};

private:
    FILE *page_ = nullptr;
    FILE *saved_out_ = nullptr;
};

#define JSON_HEADER "Content-type: application/json\r\n\r\n"
#define TEXT_HEADER "Content-type: text/plain\r\n\r\n"
