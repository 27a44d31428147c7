// Every row of the registry, as the administrator and as an operator with
// every right and channel, against a database that holds a marker text in
// every secret field of every record family (password hashes, passwords,
// SNMP communities, the DDNS update hash, the password part of every stored
// URL) and a daemon whose replies carry markers where passwords come from
// it: no reply holds a marker. Each row is sent the body of its key probe
// (every key it reads set to 0), with the seeded database put back first.
#include "access/dispatchreq.h"
#include "battery.h"
#include "db_seed.h"
#include "kxdb_tables.h"
#include "machine_folders.h"
#include "row_filter.h"
#include "row_runner.h"

#include "records/anpr_records.h"
#include "records/live_records.h"
#include "req_codes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A field of a stored record that never leaves the recorder.
struct SecretField {
    const char *table;   // a table name, or the family's suffix of named tables
    size_t offset;
    size_t size;
    enum Form { TEXT, HEX, URL } form;
};

#define SECRET(table, type, member, form) \
    {table, offsetof(type, member), sizeof(type::member), SecretField::form}

const SecretField kSecretFields[] = {
    SECRET("user", user, password, HEX),
    SECRET("user_oem", user_oem, password, HEX),
    SECRET("camera", camera, password, TEXT),
    SECRET("camera", camera, mainrtspurl, URL),
    SECRET("camera", camera, subrtspurl, URL),
    SECRET("pppoe", pppoe, password, TEXT),
    SECRET("snmp", snmp, write_community, TEXT),
    SECRET("snmp", snmp, read_community, TEXT),
    SECRET("snmp", snmp, read_auth_password, TEXT),
    SECRET("snmp", snmp, read_pri_password, TEXT),
    SECRET("snmp", snmp, write_auth_password, TEXT),
    SECRET("snmp", snmp, write_pri_password, TEXT),
    SECRET("disk", disk, password, TEXT),
    SECRET("ddns", ddns, password, TEXT),
    SECRET("ddns", ddns, freeDNSHash, TEXT),
    SECRET("email", email, password, TEXT),
    SECRET("http_notification_params", http_notification_params, password, TEXT),
    SECRET("http_notification_params", http_notification_params, url, URL),
};

#undef SECRET

// Marker n in the field's form: a text, 32 hexadecimal digits, or a URL
// whose password part holds the text.
std::string marker(int n, SecretField::Form form)
{
    char text[40];
    if (form == SecretField::HEX) {
        snprintf(text, sizeof text, "5ec7e75ec7e75ec7e75ec7e75ec7%04d", n);
        return text;
    }
    snprintf(text, sizeof text, "Zsecret%03dZ", n);
    return form == SecretField::URL ? std::string("rtsp://viewer:") + text + "@10.1.2.3:554/live" : text;
}

// The part of a marker that no reply may hold.
std::string marker_core(const std::string &m)
{
    const size_t colon = m.find(':', 7);
    return colon == std::string::npos ? m : m.substr(colon + 1, m.rfind('@') - colon - 1);
}

bool table_matches(const std::string &name, const std::string &family)
{
    return name == family ||
           (name.size() > family.size() + 1 && name.compare(name.size() - family.size(), family.size(), family) == 0 &&
            name[name.size() - family.size() - 1] == '_');
}

void put_marker(char *field, size_t size, const std::string &m)
{
    memset(field, 0, size);
    memcpy(field, m.data(), std::min(m.size(), size - 1));
}

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SecretMarkers {
public:
    void set_up()
    {
        add_row_tools(root_);
        // Seeded on a thread of its own: its database handles close with it,
        // so the file holds every row when it is copied.
        std::thread([this] {
            DbSeed db(root_);
            db.factory_settings();
            session_cookie(root_, "admin");
            db.record("user", 2, all_channel_operator());
            mark_database(db);
        }).join();
        db_file_ = root_.path(KXDB_PATH);
        seeded_ = file_bytes(db_file_);
        root_.enter(kRowTimeScale);
        runner_.before_run = [this] { restore(); };
        ASSERT_TRUE(daemon_.start(marked_replies()));
    }

    // An operator with every right and every channel's characters.
    static user all_channel_operator()
    {
        user u;
        memset(&u, 0, sizeof u);
        u.id = 2;
        u.enable = 1;
        u.type = 2;
        snprintf(u.name, sizeof u.name, "%s", "op");
        snprintf(u.password, sizeof u.password, "%s", "5ec7e75ec7e75ec7e75ec7e75ec7e7ff");
        int32_t *rights = &u.localLiveView;
        for (int i = 0; i < 20; ++i)
            rights[i] = 1;
        for (char *chars : {u.localliveview, u.localplayback, u.remoteliveview, u.remoteplayback}) {
            memset(chars, '1', USER_CHANNELS_LEN - 1);
            chars[USER_CHANNELS_LEN - 1] = '\0';
        }
        return u;
    }

    // A marker in every secret field of every stored row.
    void mark_database(const DbSeed &db)
    {
        for (const kxdb::table *t : kxdb::tables())
            for (const SecretField &f : kSecretFields) {
                if (!table_matches(t->name, f.table))
                    continue;
                for (long long id = 0; id < t->ids; ++id) {
                    std::optional<std::string> row = db.bytes(t->name, id);
                    if (!row || row->size() < f.offset + f.size)
                        continue;
                    // The administrator keeps the hash its sessions are made for.
                    if (std::string(t->name) == "user" && id == 0)
                        continue;
                    const std::string m = next_marker(f.form);
                    put_marker(&(*row)[f.offset], f.size, m);
                    db.record(t->name, id, row->data(), row->size());
                }
            }
    }

    // The daemon's replies that carry passwords: the stream addresses and
    // the plate camera's settings.
    DaemonScript marked_replies()
    {
        rtsp_addr_reply rtsp;
        memset(&rtsp, 0, sizeof rtsp);
        put_marker(rtsp.main, sizeof rtsp.main, next_marker(SecretField::URL));
        put_marker(rtsp.sub, sizeof rtsp.sub, next_marker(SecretField::URL));
        put_marker(rtsp.mainPassword, sizeof rtsp.mainPassword, next_marker(SecretField::TEXT));
        put_marker(rtsp.subPassword, sizeof rtsp.subPassword, next_marker(SecretField::TEXT));
        anpr_settings_req anpr;
        memset(&anpr, 0, sizeof anpr);
        put_marker(anpr.post_http_password, sizeof anpr.post_http_password, next_marker(SecretField::TEXT));
        DaemonScript script;
        script.reply_record(REQ_GET_RTSP_ADDR, rtsp).reply_record(REQ_GET_ANPR_SETTINGS, anpr);
        return script;
    }

    std::string next_marker(SecretField::Form form)
    {
        const std::string m = marker(static_cast<int>(markers_.size()), form);
        markers_.push_back(marker_core(m));
        return m;
    }

    void restore() const
    {
        std::ofstream(db_file_, std::ios::binary | std::ios::trunc) << seeded_;
        unlink((db_file_ + "-wal").c_str());
        unlink((db_file_ + "-shm").c_str());
    }

    // The markers that the output of a run holds.
    std::string leaked(const RowRun &r) const
    {
        std::string found;
        for (const std::string &m : markers_)
            if (r.result.out.find(m) != std::string::npos)
                found += (found.empty() ? "" : ", ") + m;
        return found;
    }

    void check_row(const std::string &path)
    {
        const std::string body = sweep_base_body(runner_.keys_of(path));
        for (const char *account : {"admin", "op"}) {
            const RowRun r = runner_.run(path, body, account);
            if (!r.result.out.empty())
                ++answers_;
            const std::string found = leaked(r);
            if (!found.empty())
                ADD_FAILURE() << path << " as " << account << " answered " << found << " (body " << body
                              << "): " << r.result.out.substr(0, 300);
        }
    }

    TestRoot root_;
    DaemonHarness daemon_{root_};
    RowRunner runner_{root_, daemon_};
    std::string db_file_;
    std::string seeded_;
    std::vector<std::string> markers_;
    int answers_ = 0;
};

} // namespace

TEST(SecretMarkers, NoRowAnswersAStoredOrReceivedSecret)
{
    SecretMarkers t;
    t.set_up();
    if (::testing::Test::HasFatalFailure())
        return;
    int rows = 0;
    for (const web_res *row : selected_rows()) {
        t.check_row(row->path);
        ++rows;
    }
    printf("[ markers  ] %zu markers, %d rows, %d answers\n", t.markers_.size(), rows, t.answers_);
    // Every family's rows carry markers, and most runs reach a page.
    EXPECT_GE(t.markers_.size(), 200u);
    EXPECT_GE(t.answers_, rows);
    EXPECT_EQ(0, t.daemon_.stop());
}
