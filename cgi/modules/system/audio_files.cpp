// Alarm audio files: the daemon keeps the list; the web side puts the
// uploaded sound file in /tmp under the URL-safe Base64 form of its name.
#include "system.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxcipher.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "request/cgi_form.h"
#include "request/cgi_reply.h"
#include "sysroot.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// Manages the alarm sounds in two steps. on_upload_audio_file renames the uploaded WAV file to the
// encoded form of its name and answers with that form; on_add_audio_file takes it back as
// "uploadName", renames the file to the encoded form of the name the user chose, and tells the
// daemon. Delete, rename and action touch no file here and only send a request. The list reply
// carries encoded names, which print_audio_files decodes. The handlers return 0 on failure too,
// because the error has then been answered.
#define AUDIO_DIR "/tmp/"
#define AUDIO_NAME_SIZE 128
#define AUDIO_EXTENSION ".wav"
// The ten low bits, one for each audio file.
#define AUDIO_ID_MASK_ALL 0x3FF

static const char url_alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The name is appended as it is, so callers pass only names that went through plain_name or
// encode_name.
static std::string tmp_path(const std::string &name)
{
    return sysroot_path(AUDIO_DIR + name);
}

// The URL-safe Base64 of `text` in `out`; false when there is none or it
// would not fit whole.
static bool encode_name(const std::string &text, char (&out)[AUDIO_NAME_SIZE])
{
    // Base64 turns three bytes into four characters, so 96 bytes of text already need 128 and
    // leave no room for the terminator that the callers rely on.
    return base64EncodeUrl(reinterpret_cast<const unsigned char *>(text.data()),
                           static_cast<int>(text.size()), out, sizeof out) > 0;
}

static bool has_wav_suffix(const std::string &name)
{
    const size_t n = strlen(AUDIO_EXTENSION);
    // The size test keeps the pointer inside the string and refuses a bare ".wav"; the comparison
    // ignores case, so "A.WAV" passes.
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, AUDIO_EXTENSION) == 0;
}

// Keeps tmp_path inside AUDIO_DIR. The test for ".." is a plain search, so a harmless "a..wav" is
// refused as well.
static bool plain_name(const std::string &name)
{
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// A name that an upload of a WAV file was stored under: only characters of
// the encoded alphabet, decoding to a name with the ".wav" suffix.
static bool stored_upload_name(const std::string &name)
{
    // The dot is not in the alphabet, so a file still under its plain name, such as "a.wav", fails
    // here.
    if (name.empty() || name.find_first_not_of(url_alphabet) != std::string::npos)
        return false;
    unsigned char decoded[AUDIO_NAME_SIZE];
    int n = base64DecodeUrl(name.c_str(), decoded, sizeof decoded);
    return n > 0 && has_wav_suffix(std::string(reinterpret_cast<char *>(decoded),
                                                static_cast<size_t>(n)));
}

int on_get_audio_file_list(char *)
{
    page_exchange(on_system_ipc_callback, REQ_GET_AUDIO_FILES, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// A file that is not this upload's is left alone. One that is ends either renamed to its encoded
// name or, when it is unreadable, has no WAV suffix or cannot be encoded, unlinked.
int on_upload_audio_file(char *arg)
{
    // Only a file that the request core moved into /tmp for this upload.
    char client[AUDIO_NAME_SIZE];
    const std::string path = arg ? arg : "";
    // "/tmp/a.wav" gives "a.wav"; another path, or a null argument, gives an empty name, which
    // plain_name refuses.
    const std::string name = path.compare(0, strlen(AUDIO_DIR), AUDIO_DIR) == 0
                                 ? path.substr(strlen(AUDIO_DIR))
                                 : std::string();
    // Only the success of the call matters, as proof that the form carried a "file" field; the
    // client's own name is not used.
    const bool ours = cgiFormFileName("file", client, sizeof client) == cgiFormSuccess &&
                      plain_name(name);
    int status = ours && access(tmp_path(name).c_str(), R_OK) == 0 ? 0 : -1;
    char encoded[AUDIO_NAME_SIZE] = "";
    if (!ours) {
        on_cgi_common_text_cb(0, status, encoded);
        return 0;
    }
    const bool wav = has_wav_suffix(name);
    if (!wav) {
        int ret = unlink(tmp_path(name).c_str());
        CGI_LOG("qmr upload_audio_file ret:[%d], pData:[%s], name:[%s]", ret, path.c_str(), encoded);
        status = -1;
    }
    // A status of 0 here implies a WAV name, since the branch above sets -1 for the others.
    if (status == 0 && !encode_name(name, encoded))
        status = -1;
    if (wav) {
        if (status == 0)
            status = rename(tmp_path(name).c_str(), tmp_path(encoded).c_str()) == 0 ? 0 : -1;
        else
            unlink(tmp_path(name).c_str());
    }
    on_cgi_common_text_cb(0, status, encoded);
    return 0;
}

// Needs an earlier on_upload_audio_file, whose answer is the "uploadName" expected here.
int on_add_audio_file(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR))
        return 0;
    char upload[AUDIO_NAME_SIZE] = "", name[AUDIO_NAME_SIZE] = "";
    char encoded[AUDIO_NAME_SIZE] = "";
    // The name tests stand before access, so the file system is asked only about names that stay
    // in AUDIO_DIR.
    if (on_cgi_get_string_from_json(body.get(), "uploadName", upload, sizeof upload) != 0 ||
        !plain_name(upload) || !stored_upload_name(upload) ||
        access(tmp_path(upload).c_str(), R_OK) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    // An absent "name" need not be caught by the first test: the buffer then stays empty and
    // encode_name refuses it. The rename comes last, so a refused name leaves the upload where it
    // was.
    if (on_cgi_get_string_from_json(body.get(), "name", name, sizeof name) == CGI_TEXT_REFUSED ||
        !encode_name(name, encoded) ||
        rename(tmp_path(upload).c_str(), tmp_path(encoded).c_str()) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    // The message has a fixed size of 128 bytes; what follows the name is zero.
    char payload[AUDIO_NAME_SIZE] = {};
    memcpy(payload, encoded, strlen(encoded));
    // On 0 the handler leaves without an operation log entry.
    if (page_exchange(on_system_ipc_callback, REQ_ADD_AUDIO_FILE, payload, sizeof payload, PAGE_JSON_ERROR) == 0)
        return 0;
    page_log(on_system_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_AUDIO_FILES, 0);
    return 0;
}

int on_del_audio_file(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR))
        return 0;
    int mask = 0;
    // At least one of the ten bits must be set: 0 and 0x400 are refused, 0x005 selects bits 0 and
    // 2.
    if (on_cgi_get_int_from_json(body.get(), "idMask", &mask) != 0 ||
        (mask & AUDIO_ID_MASK_ALL) == 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    int32_t payload = mask;
    if (page_exchange(on_system_ipc_callback, REQ_DELETE_AUDIO_FILES, &payload, sizeof payload, PAGE_JSON_ERROR) == 0)
        return 0;
    page_log(on_system_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_AUDIO_FILES, 0);
    return 0;
}

// The body's "id", one of the ten files.
static constexpr page_int_rule audio_file_id =
    page_member_index("id", PAGE_INT_PRESENT, ALARM_AUDIO_FILES);

int on_rename_audio_file(char *arg)
{
    JsonPtr body;
    int id = -1;
    char name[AUDIO_NAME_SIZE] = "";
    alarm_audio_file file;
    memset(&file, 0, sizeof file);
    // Parses the body and checks the id in one call, and answers the error itself, so the handler
    // just returns.
    if (!page_body_int_or_reply(arg, body, audio_file_id, &id, PAGE_JSON_ERROR))
        return 0;
    // Encoded straight into the zeroed record; encode_name accepts only a 128-byte array, so a
    // change to the size of file.name stops the build here.
    if (on_cgi_get_string_from_json(body.get(), "name", name, sizeof name) == CGI_TEXT_REFUSED ||
        !encode_name(name, file.name)) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    file.id = id;
    // print_audio_files lists only records with enable 1, so the renamed entry is sent with that
    // value.
    file.enable = 1;
    if (page_exchange(on_system_ipc_callback, REQ_RENAME_AUDIO_FILE, &file, sizeof file, PAGE_JSON_ERROR) == 0)
        return 0;
    page_log(on_system_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_AUDIO_FILES, 0);
    return 0;
}

int on_audio_file_action(char *arg)
{
    JsonPtr body;
    int id = -1;
    if (!page_body_int_or_reply(arg, body, audio_file_id, &id, PAGE_JSON_ERROR))
        return 0;
    int32_t payload = id;
    // Unlike add, delete and rename, an action changes no setting and writes no log entry.
    page_exchange(on_system_ipc_callback, REQ_AUDIO_FILE_ACTION, &payload, sizeof payload, PAGE_JSON_ERROR);
    return 0;
}

static void print_audio_files(const std::vector<alarm_audio_file> &rows)
{
    JsonPtr obj(json_object_new_object());
    json_object *list = json_object_new_array();
    for (const alarm_audio_file &row : rows) {
        if (row.enable != 1)
            continue;
        json_object *file = json_object_new_object();
        json_object_object_add(file, "id", json_object_new_int(row.id));
        json_object_object_add(file, "enable", json_object_new_int(row.enable));
        unsigned char name[AUDIO_NAME_SIZE];
        // One byte less than the buffer is offered, so name[n] is still inside it when the
        // terminator is set. A name that does not decode leaves the entry without a "name" member.
        int n = base64DecodeUrl(field_text(row.name).c_str(), name, AUDIO_NAME_SIZE - 1);
        if (n > 0) {
            name[n] = '\0';
            const char *text = reinterpret_cast<const char *>(name);
            // The length is taken with strlen, so a zero byte within the decoded name ends the
            // text there.
            json_object_object_add(file, "name", json_object_new_string_len(
                                                     text, static_cast<int>(strlen(text))));
        }
        json_object_array_add(list, file);
    }
    // From here the list belongs to obj and is freed with it.
    json_object_object_add(obj.get(), "audioFileList", list);
    json_object_object_add(obj.get(), "status", json_object_new_int(0));
    reply_json(obj.get());
}

void on_get_audio_file_list_cb(int count, const void *payload)
{
    page_print_records<alarm_audio_file>(count, payload, print_audio_files);
}

// The pages' own names for the common status printer (the names of the
// system's reply table).
void on_add_audio_file_cb(int count, const void *payload)
{
    on_cgi_common_json_cb(count, payload);
}

void on_del_audio_file_cb(int count, const void *payload)
{
    on_cgi_common_json_cb(count, payload);
}

void on_rename_audio_file_cb(int count, const void *payload)
{
    on_cgi_common_json_cb(count, payload);
}

void on_audio_file_action_cb(int count, const void *payload)
{
    on_cgi_common_json_cb(count, payload);
}
