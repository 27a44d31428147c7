// A root for the registry-wide tests that change the database: the factory
// database seeded once and put back before every run, an administrator's
// account, one stand-in daemon for the whole test, and what each run read,
// wrote and sent.
#pragma once

#include "row_runner.h"

#include <map>
#include <string>
#include <vector>

// The tables whose rows differ between two snapshots (db_tables_of).
std::vector<std::string> changed_tables(const std::map<std::string, std::string> &before,
                                        const std::map<std::string, std::string> &after);

// What a run whose database failed did that only a run that stored may do:
// it answered "OK" or as the stored run answered, or it sent the daemon a
// request of a code the stored run sent (its notices, its log entry) beyond
// `asked`, the requests the stored run waited on before its first write
// (the page's asking of the daemon, which comes before what it stores; a
// notice there tells of a change that may then fail to be stored, and is
// never allowed). Empty when none.
std::string failed_run_fault(const RowRun &stored, const RowRun &failed, std::vector<int> asked = {});

// The codes of the requests a send trace shows the page waiting on before
// its first write ("> CODE" lines; its notices left out).
std::vector<int> sent_before_first_write(const std::vector<std::string> &trace);

// Rows whose reply reports something else than their write: the core
// daemon's start state (/1005), whose motion defaults mended on the way are
// a repair, not what the page answers for.
bool reports_other_state(const std::string &path);

class SeededRows {
public:
    // Seeds the root and starts the daemon; a fatal failure when it cannot.
    void set_up();

    // `req` on the seeded database, with NVR_KXDB_FAULT `fault` (none when
    // empty).
    RowRun run(CgiRequest req, const std::string &fault = "");
    // `req` on the database as the runs before left it.
    RowRun run_after(const CgiRequest &req);
    // run(req) through `binary`, and the lines of the database trace of the
    // run in `trace` (the send trace's "> CODE" lines too with
    // webcgi_sendtrace).
    RowRun traced_run(CgiRequest req, std::vector<std::string> &trace,
                      const std::string &binary = webcgi_binary());

    // The database as it is now, and the tables that differ from the seeded.
    std::map<std::string, std::string> tables() const;
    std::vector<std::string> changed() const;
    // True when the database file is the seeded one byte for byte and no
    // log beside it holds a frame: nothing was stored. Much cheaper than
    // reading every table, which only a run that wrote something needs.
    bool untouched() const;

    // The seeded database in place, without a journal of an earlier run,
    // and the seeded files as they were seeded.
    void restore() const;
    // Waits until the daemon's journal stops growing: the notifications of a
    // run may still arrive after it ends, and must not count as the next's.
    void settle_journal();

    TestRoot root;
    DaemonHarness daemon{root};
    RowRunner runner{root, daemon};

private:
    std::string db_file_;
    std::string seeded_;
    std::map<std::string, std::string> seeded_tables_;
    // The device's files that pages remove (an installed certificate, the
    // stock branding), device path -> bytes: every run finds them, whatever
    // the runs before did.
    std::map<std::string, std::string> files_;
    size_t settled_mark_ = 0;   // the journal's length when it last settled
};
