// What the daemon keeps of the changes it is sent, so that the read after a
// change answers it. One table (keep_rows) names each change by its request
// code with the read it changes, the key it is kept under and how it changes
// the read's answer:
//
//   KEEP_WHOLE   the change carries the read's whole record (one record both
//                ways): its bytes replace the built-in answer's, except the
//                fields that only the camera fills (its picture size, its
//                result) and the channel, which stay the answer's;
//   KEEP_FIELDS  the change carries some of the read's fields: they are
//                merged into the answer (quota entries by their channel);
//   KEEP_LIST    the change adds an entry to the read's list or removes one
//                (RAID arrays and disks by their port).
//
// A change is kept under each key its payload names (a channel, every
// channel of a mask or list, a camera address) and a read answers what is
// kept under the key it asks for; a read without a key (KEY_NONE) answers
// everything kept for it. Changes sent as notices (no answer) are kept too.
// Only a payload of the change's own size is kept. What is kept lives in the
// daemon's memory for its lifetime. A script entry for a code takes the
// place of all this: a scripted change is not kept, a scripted read answers
// the script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

enum keep_how { KEEP_WHOLE, KEEP_FIELDS, KEEP_LIST };

enum keep_key_kind {
    KEY_NONE,    // one value for the daemon
    KEY_INT,     // the int32 at `at`
    KEY_MASK,    // every channel whose bit is set in the uint64 at `at`
    KEY_FLAGS,   // every channel marked '1' in the NVR_MAX_CHANNELS characters at `at`
    KEY_LIST,    // the int32 channels at `at`: `count_at` holds their number, or
                 // the list ends at its first negative entry (NVR_MAX_CHANNELS at most)
    KEY_TEXT,    // the text of at most `size` bytes at `at` (a camera address)
    KEY_BYTES,   // the `size` bytes at `at` as they are
};

struct keep_key {
    keep_key_kind kind;
    size_t at;
    size_t size;       // KEY_TEXT, KEY_BYTES
    size_t count_at;   // KEY_LIST; KEEP_NOWHERE when the list ends itself
};

// No offset: a list that ends itself, a row that keeps every change.
#define KEEP_NOWHERE static_cast<size_t>(-1)

// `size` bytes at `from` of the change become the bytes at `to` of the
// read's answer.
struct keep_span {
    size_t from;
    size_t to;
    size_t size;
};

// Changes the read's whole answer (the payload of its reply frame) by what
// is kept of one change of `set_code`; used where spans cannot say it.
typedef void (*keep_apply)(int set_code, const std::vector<unsigned char> &kept,
                           std::vector<unsigned char> &answer);
// Merges a change into what is kept under its key (empty when nothing was).
typedef void (*keep_merge)(std::vector<unsigned char> &kept, const std::vector<unsigned char> &change);

struct keep_row {
    int set_code;
    int get_code;
    keep_how how;   // what the spans or `apply` do, as the table says it
    size_t set_size;
    keep_key set_key;   // in the change's payload
    keep_key get_key;   // in the read's request payload
    std::vector<keep_span> spans;
    // A change whose int32 at `only_at` is not `only_value` is not kept (the
    // read has no record of that form); KEEP_NOWHERE keeps every change.
    size_t only_at = KEEP_NOWHERE;
    int32_t only_value = 0;
    // Spans copy int32 words, each but those that hold -1, which keeps the
    // camera's value ("unchanged"), also across changes.
    bool minus_one_keeps = false;
    keep_merge merge = nullptr;   // null: the change is kept as sent
    keep_apply apply = nullptr;   // null: the spans are copied
};

// The table, made of the rows of each area.
const std::vector<keep_row> &keep_rows();
const std::vector<keep_row> &keep_rows_camera();
const std::vector<keep_row> &keep_rows_video();
const std::vector<keep_row> &keep_rows_recorder();

// Keys and spans of the rows.
#define KEEP_NO_KEY keep_key{KEY_NONE, 0, 0, KEEP_NOWHERE}
// The first int of a read: the channel or id that most reads ask for.
inline constexpr keep_key first_int{KEY_INT, 0, 0, KEEP_NOWHERE};
#define KEEP_INT(T, f) keep_key{KEY_INT, offsetof(T, f), 0, KEEP_NOWHERE}
#define KEEP_MASK(T, f) keep_key{KEY_MASK, offsetof(T, f), 0, KEEP_NOWHERE}
#define KEEP_FLAGS(T, f) keep_key{KEY_FLAGS, offsetof(T, f), 0, KEEP_NOWHERE}
#define KEEP_LIST(T, f) keep_key{KEY_LIST, offsetof(T, f), 0, KEEP_NOWHERE}
#define KEEP_COUNTED_LIST(T, f, n) keep_key{KEY_LIST, offsetof(T, f), 0, offsetof(T, n)}
#define KEEP_TEXT(at, size) keep_key{KEY_TEXT, at, size, KEEP_NOWHERE}
#define KEEP_BYTES(at, size) keep_key{KEY_BYTES, at, size, KEEP_NOWHERE}
// The fields from `first` up to `end` (not included) of a record that both
// payloads hold at the same place.
#define KEEP_SAME(T, first, end)                                                                   \
    keep_span{offsetof(T, first), offsetof(T, first), offsetof(T, end) - offsetof(T, first)}
// The fields from `first` to the end of such a record.
#define KEEP_SAME_TAIL(T, first) keep_span{offsetof(T, first), offsetof(T, first), sizeof(T) - offsetof(T, first)}

// The rows by their shape; `Set` is the change's record, whose size only is
// kept.
// The change carries the read's whole record: `spans` of it replace the
// answer's.
template <typename Set>
keep_row keep_whole(int set_code, int get_code, keep_key set_key, std::vector<keep_span> spans,
                    keep_key get_key = first_int)
{
    return keep_row{set_code, get_code, KEEP_WHOLE, sizeof(Set), set_key, get_key, std::move(spans)};
}

// The change carries some of the read's fields: `spans` of it are merged
// into the answer.
template <typename Set>
keep_row keep_fields(int set_code, int get_code, keep_key set_key, std::vector<keep_span> spans,
                     keep_key get_key = first_int)
{
    return keep_row{set_code, get_code, KEEP_FIELDS, sizeof(Set), set_key, get_key, std::move(spans)};
}

// The change adds an entry to the read's list (a read of every entry) or
// removes one: `apply` does it.
template <typename Set>
keep_row keep_list(int set_code, int get_code, keep_key set_key, keep_apply apply)
{
    keep_row row{set_code, get_code, KEEP_LIST, sizeof(Set), set_key, KEEP_NO_KEY, {}};
    row.apply = apply;
    return row;
}

// One change for the daemon (no key either way) that `apply` brings to the
// answer, after `merge` has folded it into what was kept (null: the change
// is kept as sent).
template <typename Set>
keep_row keep_applied(int set_code, int get_code, keep_apply apply, keep_merge merge = nullptr)
{
    keep_row row{set_code, get_code, KEEP_FIELDS, sizeof(Set), KEEP_NO_KEY, KEEP_NO_KEY, {}};
    row.merge = merge;
    row.apply = apply;
    return row;
}

// `row`, keeping only the changes whose int32 at `at` is `value`.
inline keep_row keep_when(keep_row row, size_t at, int32_t value)
{
    row.only_at = at;
    row.only_value = value;
    return row;
}

// `row`, whose -1 words keep the camera's value.
inline keep_row keep_minus_one(keep_row row)
{
    row.minus_one_keeps = true;
    return row;
}

// The keys a payload names, by `key`; none when the payload is too short.
std::vector<std::string> keep_keys(const keep_key &key, const std::vector<unsigned char> &payload);

class keep_store {
public:
    // Keeps a change when a row names its code.
    void take(int set_code, const std::vector<unsigned char> &payload);
    // Changes the answer of the read `get_code` asked with `request` (the
    // payload of its reply frame) by what is kept for it.
    void answer(int get_code, const std::vector<unsigned char> &request,
                std::vector<unsigned char> &reply) const;

private:
    struct kept {
        const keep_row *row;
        std::vector<unsigned char> payload;
    };
    // By read and key; the newest change of a key takes the place of older
    // ones of other codes of the same read (a removal after a creation).
    std::map<std::pair<int, std::string>, kept> kept_;
};
