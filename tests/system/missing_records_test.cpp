// Setters on a database that lacks the records they change: no answer, nothing
// stored, nothing sent ("OK" means the record is stored).
#include "page_fixture.h"

#include <gtest/gtest.h>

namespace {

using MissingRecords = BareRootPageTest;

// Each request is well formed, so the empty answer is due to the record that is not there.
TEST_F(MissingRecords, SettersAnswerNothingAndChangeNothing)
{
    struct Case {
        const char *what;
        CgiRequest request;
    } cases[] = {
        {"host name without the network record", page_post("/1012", R"({"hostName":"nvr","deviceId":1})")},
        {"outputs without the display record",
         page_post("/6081", R"({"mainResolution":1,"subResolution":1,"hostname":"nvr","deviceId":4,)"
                            R"("audioVolume":10})")},
        {"automatic restart without its record", page_post("/1033", R"({"enable":1,"wday":2})")},
        {"UPnP without its record", page_post("/1031", R"({"enable":1})")},
        {"camera addresses without the camera rows",
         page_post("/ipc", R"({"startip":"10.0.0.1","chnNum":2,"chnFre":1})")},
    };
    // The daemon has to run: otherwise an empty journal would not prove that the pages sent
    // nothing.
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases)
        EXPECT_EQ("", run(c.request).out) << c.what;
    EXPECT_TRUE(journal().empty());
    // The first two bodies carry a device id. It must not be stored on its own when the record it
    // comes with cannot be changed.
    EXPECT_FALSE(db.param("deviceid"));
    for (const char *table : {"network", "display", "autoreboot_conf", "upnp"})
        EXPECT_FALSE(db.bytes(table, 0)) << table;
    // The setters must not create the records they lack.
    EXPECT_FALSE(db.bytes("camera", 0));
}

} // namespace
