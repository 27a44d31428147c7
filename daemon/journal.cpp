// The stand-in's journal: one JSON line per request received.
#include "journal.h"

#include "json_owner.h"
#include "script.h"

// Appends each request as a line of JSON to a file that open acquires and this destructor closes;
// without an open file, append returns at once.
daemon_journal::~daemon_journal()
{
    if (file_)
        fclose(file_);
}

bool daemon_journal::open(const std::string &path)
{
    // Appends to an existing journal; the e closes the file on exec, so child programs do not
    // inherit it.
    file_ = fopen(path.c_str(), "ae");
    return file_ != nullptr;
}

void daemon_journal::append(uint32_t code, uint32_t flags, const std::vector<unsigned char> &payload)
{
    if (!file_)
        return;
    JsonPtr line(json_object_new_object());
    json_object_object_add(line.get(), "code", json_object_new_int64(code));
    json_object_object_add(line.get(), "size", json_object_new_int64(static_cast<int64_t>(payload.size())));
    json_object_object_add(line.get(), "flags", json_object_new_int64(flags));
    std::string hex = hex_encode(payload.data(), payload.size());
    json_object_object_add(line.get(), "payload", json_object_new_string_len(hex.data(), static_cast<int>(hex.size())));
    // Text, newline and flush share one lock, so lines from different threads cannot mix.
    std::lock_guard<std::mutex> lock(mutex_);
    fputs(json_object_to_json_string_ext(line.get(), JSON_C_TO_STRING_PLAIN), file_);
    fputc('\n', file_);
    fflush(file_);
}
