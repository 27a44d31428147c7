// Black-box runs of the playback pages: a fresh root with the factory's
// records, a 16-channel device record, a logged-in administrator, the daemon
// substitute and a fixed time zone.
#pragma once

#include "kxdb.h"
#include "kxfs.h"
#include "page_fixture.h"
#include "playback/playback.h"
#include "playback_records.h"
#include "live_records.h"
#include "req_codes.h"

#include <algorithm>
#include <string>
#include <vector>

// Central European time with its summer time, without the zone database.
inline const std::pair<std::string, std::string> kZone = {"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};

inline sys_info_reply device_with_cameras(int32_t max_cameras)
{
    sys_info_reply d;
    memset(&d, 0, sizeof d);
    d.deviceId = 1;
    d.maxCameras = max_cameras;
    return d;
}

inline CgiRequest text_post(const std::string &path, const std::string &body)
{
    return page_post(path, body, "application/x-www-form-urlencoded");
}

class PlaybackTest : public PageTest {
protected:
    explicit PlaybackTest(bool device = true)
    {
        if (device)
            db.record("device", 0, device_with_cameras(16));
    }

    // Runs the request in the fixed time zone.
    CgiResult play(CgiRequest req)
    {
        req.env.push_back(kZone);
        return run(req);
    }

    // A download whose streamed frames must all arrive: the writer ends
    // after a minute of silence scaled, which the shortened waits make about
    // a second, less than a loaded machine may pause a scripted stream.
    static CgiRequest full_download(CgiRequest req)
    {
        req.env.emplace_back("NVR_TIME_SCALE", "0.25");
        return req;
    }

    // Starts the daemon with `script`, runs the request, stops the daemon and
    // returns the reply with the requests of this run.
    std::pair<CgiResult, std::vector<JournalEntry>> exchange(const CgiRequest &req,
                                                             const DaemonScript &script = DaemonScript())
    {
        const size_t before = daemon.journal().size();
        EXPECT_TRUE(daemon.start(script));
        CgiResult r = play(req);
        std::vector<JournalEntry> j = journal();
        j.erase(j.begin(), j.begin() + static_cast<long>(std::min(before, j.size())));
        return {r, j};
    }
};
