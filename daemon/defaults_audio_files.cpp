// Alarm audio files: the list is kept in the configuration database's ten
// rows, as the recorder's daemon keeps it.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "req_codes.h"

#include <cstring>

// Taking the array by reference keeps its length, so sizeof covers all the rows. The ids are set
// before the read, so a row the read leaves untouched still carries its own index.
static void load_rows(alarm_audio_file (&rows)[ALARM_AUDIO_FILES])
{
    memset(rows, 0, sizeof rows);
    for (int i = 0; i < ALARM_AUDIO_FILES; ++i)
        rows[i].id = i;
    read_alarm_audio_file(KXDB_PATH, rows);
}

// The whole array goes out as one record, free slots included, so a row's position equals its
// slot.
static void on_get_files(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    alarm_audio_file rows[ALARM_AUDIO_FILES];
    load_rows(rows);
    daemon_put(replies, req, rows);
}

// The first free slot takes the file; -1 when all ten are in use.
static void on_add_file(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    alarm_audio_file rows[ALARM_AUDIO_FILES];
    load_rows(rows);
    int32_t status = -1;
    // The payload must be exactly one name field long and not start with a NUL; otherwise the
    // status stays -1 and nothing is written.
    if (req.payload.size() == sizeof rows[0].name && req.payload[0] != 0) {
        for (alarm_audio_file &row : rows) {
            if (row.enable == 1)
                continue;
            row.enable = 1;
            memcpy(row.name, req.payload.data(), sizeof row.name);
            // The payload may fill the field without a terminator, so the last byte is forced to
            // NUL.
            row.name[sizeof row.name - 1] = '\0';
            status = write_alarm_audio_file(KXDB_PATH, &row) == 0 ? 0 : -1;
            break;
        }
    }
    daemon_put(replies, req, status);
}

// Bit i of the mask stands for slot i: 5 clears slots 0 and 2, and 0 succeeds without a write. A
// failed write ends the loop with -1, while the slots cleared before it stay cleared.
static void on_delete_files(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    int32_t mask = 0;
    int32_t status = daemon_request_read(req, &mask) ? 0 : -1;
    for (int i = 0; status == 0 && i < ALARM_AUDIO_FILES; ++i) {
        if (!(mask & (1 << i)))
            continue;
        alarm_audio_file row;
        // A zeroed row that keeps only its id overwrites the slot, and enable 0 makes it free for
        // on_add_file.
        memset(&row, 0, sizeof row);
        row.id = i;
        if (write_alarm_audio_file(KXDB_PATH, &row) != 0)
            status = -1;
    }
    daemon_put(replies, req, status);
}

static void on_rename_file(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    int32_t status = -1;
    alarm_audio_file wanted;
    if (daemon_request_read(req, &wanted)) {
        alarm_audio_file rows[ALARM_AUDIO_FILES];
        load_rows(rows);
        // The range test has to come before rows is indexed, as the id comes from the request.
        // Only the name is taken over; the other fields stay as stored.
        if (wanted.id >= 0 && wanted.id < ALARM_AUDIO_FILES && rows[wanted.id].enable == 1) {
            alarm_audio_file &row = rows[wanted.id];
            memcpy(row.name, wanted.name, sizeof row.name);
            row.name[sizeof row.name - 1] = '\0';
            status = write_alarm_audio_file(KXDB_PATH, &row) == 0 ? 0 : -1;
        }
    }
    daemon_put(replies, req, status);
}

// Playing a file: 0 when the slot holds one.
static void on_file_action(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    int32_t id = -1;
    alarm_audio_file rows[ALARM_AUDIO_FILES];
    load_rows(rows);
    // The order matters: the id is used as an index only once the payload was read and the range
    // checked.
    bool known = daemon_request_read(req, &id) && id >= 0 && id < ALARM_AUDIO_FILES && rows[id].enable == 1;
    daemon_put(replies, req, int32_t{known ? 0 : -1});
}

static const daemon_default audio_file_defaults[] = {
    {REQ_GET_AUDIO_FILES, on_get_files},
    {REQ_ADD_AUDIO_FILE, on_add_file},
    {REQ_DELETE_AUDIO_FILES, on_delete_files},
    {REQ_RENAME_AUDIO_FILE, on_rename_file},
    {REQ_AUDIO_FILE_ACTION, on_file_action},
};
COREDAEMON_DEFAULTS(audio_files, audio_file_defaults)
