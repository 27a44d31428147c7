// What the stand-in keeps of the changes it is sent, by channel or key.
#include "keep.h"
#include "nvr_limits.h"

#include <cstring>

// Changes go in through keep_store::take and come out through keep_store::answer, both driven by
// the table that keep_rows gathers. take finds the row of the set code, reads from the payload
// which channels or keys it names and stores one copy per key under the read code. answer builds
// keys from the read request in the same form, finds the stored changes and writes them over the
// reply the caller passes in. A change shows only in reads answered after it was taken.
static_assert(NVR_MAX_CHANNELS <= 64, "a channel mask is a uint64");

// Subtracting after the first test keeps the check right for huge values, where at + size could
// wrap round. Of 100 bytes, 4 at 96 fit and 4 at 97 do not.
static bool holds(const std::vector<unsigned char> &payload, size_t at, size_t size)
{
    return at <= payload.size() && size <= payload.size() - at;
}

// Copies the bytes because an offset need not be aligned. It checks no bounds itself: callers use
// holds first or rely on the size compared in take.
static int32_t int_at(const std::vector<unsigned char> &payload, size_t at)
{
    int32_t v = 0;
    memcpy(&v, payload.data() + at, sizeof v);
    return v;
}

static std::string channel_key(int32_t channel)
{
    return std::string(reinterpret_cast<const char *>(&channel), sizeof channel);
}

static std::vector<std::string> list_keys(const keep_key &key, const std::vector<unsigned char> &payload)
{
    std::vector<std::string> keys;
    if (!holds(payload, key.at, sizeof(int32_t) * NVR_MAX_CHANNELS))
        return keys;
    int32_t count = NVR_MAX_CHANNELS;
    if (key.count_at != KEEP_NOWHERE) {
        if (!holds(payload, key.count_at, sizeof count))
            return keys;
        count = int_at(payload, key.count_at);
    }
    for (int32_t i = 0; i < count && i < NVR_MAX_CHANNELS; ++i) {
        const int32_t channel = int_at(payload, key.at + sizeof(int32_t) * static_cast<size_t>(i));
        // A negative entry ends the list early: 3, 7, -1, 9 gives the keys of 3 and 7 even with a
        // count of four.
        if (channel < 0)
            break;
        keys.push_back(channel_key(channel));
    }
    return keys;
}

std::vector<std::string> keep_keys(const keep_key &key, const std::vector<unsigned char> &payload)
{
    std::vector<std::string> keys;
    const char *bytes = reinterpret_cast<const char *>(payload.data());
    switch (key.kind) {
    case KEY_NONE:
        keys.emplace_back();
        break;
    case KEY_INT:
        if (holds(payload, key.at, sizeof(int32_t)))
            keys.push_back(channel_key(int_at(payload, key.at)));
        break;
    case KEY_MASK:
        // Bit n stands for channel n, so a mask of 5 names channels 0 and 2.
        if (holds(payload, key.at, sizeof(uint64_t))) {
            uint64_t mask = 0;
            memcpy(&mask, payload.data() + key.at, sizeof mask);
            for (int32_t ch = 0; ch < NVR_MAX_CHANNELS; ++ch)
                if ((mask >> ch) & 1u)
                    keys.push_back(channel_key(ch));
        }
        break;
    case KEY_FLAGS:
        if (holds(payload, key.at, NVR_MAX_CHANNELS))
            for (int32_t ch = 0; ch < NVR_MAX_CHANNELS; ++ch)
                if (bytes[key.at + static_cast<size_t>(ch)] == '1')
                    keys.push_back(channel_key(ch));
        break;
    case KEY_LIST:
        keys = list_keys(key, payload);
        break;
    case KEY_TEXT:
        // The text ends at its first zero byte, so leftovers behind it do not matter; KEY_BYTES
        // takes the whole field, leftovers included.
        if (holds(payload, key.at, key.size))
            keys.emplace_back(bytes + key.at, strnlen(bytes + key.at, key.size));
        break;
    case KEY_BYTES:
        if (holds(payload, key.at, key.size))
            keys.emplace_back(bytes + key.at, key.size);
        break;
    }
    return keys;
}

const std::vector<keep_row> &keep_rows()
{
    // The kept changes hold pointers into this table, so it is built once and must not change
    // afterwards.
    static const std::vector<keep_row> rows = [] {
        std::vector<keep_row> all;
        for (const std::vector<keep_row> *area : {&keep_rows_camera(), &keep_rows_video(), &keep_rows_recorder()})
            all.insert(all.end(), area->begin(), area->end());
        return all;
    }();
    return rows;
}

static const keep_row *row_of_set(int set_code)
{
    for (const keep_row &row : keep_rows())
        if (row.set_code == set_code)
            return &row;
    return nullptr;
}

// A -1 word of the change keeps the word kept before.
static void keep_unchanged_words(const keep_row &row, std::vector<unsigned char> &change,
                                 const std::vector<unsigned char> &before)
{
    for (const keep_span &span : row.spans)
        for (size_t at = span.from; at + sizeof(int32_t) <= span.from + span.size; at += sizeof(int32_t))
            if (int_at(change, at) == -1)
                memcpy(change.data() + at, before.data() + at, sizeof(int32_t));
}

void keep_store::take(int set_code, const std::vector<unsigned char> &payload)
{
    const keep_row *row = row_of_set(set_code);
    if (!row || payload.size() != row->set_size)
        return;
    if (row->only_at != KEEP_NOWHERE && int_at(payload, row->only_at) != row->only_value)
        return;
    for (const std::string &key : keep_keys(row->set_key, payload)) {
        kept &k = kept_[{row->get_code, key}];
        std::vector<unsigned char> change = payload;
        // Entries go by read code and key, so a different set code can replace one: removing array
        // 3 takes the place of creating it. Nothing of the other row's payload may then be merged,
        // as its layout can differ.
        const bool same_row = k.row == row;
        if (row->merge) {
            if (!same_row)
                k.payload.clear();
            row->merge(k.payload, change);
            change = k.payload;
        } else if (row->minus_one_keeps && same_row) {
            // After 30, 4 a change of 25, -1 is kept as 25, 4. With no earlier change the -1 stays
            // and copy_spans skips it.
            keep_unchanged_words(*row, change, k.payload);
        }
        k.row = row;
        k.payload = std::move(change);
    }
}

static void copy_spans(const keep_row &row, const std::vector<unsigned char> &kept,
                       std::vector<unsigned char> &answer)
{
    for (const keep_span &span : row.spans) {
        // A span that does not fit a short answer is left out whole, and the others still go in.
        if (!holds(answer, span.to, span.size))
            continue;
        if (!row.minus_one_keeps) {
            memcpy(answer.data() + span.to, kept.data() + span.from, span.size);
            continue;
        }
        for (size_t i = 0; i + sizeof(int32_t) <= span.size; i += sizeof(int32_t))
            if (int_at(kept, span.from + i) != -1)
                memcpy(answer.data() + span.to + i, kept.data() + span.from + i, sizeof(int32_t));
    }
}

static void apply_kept(const keep_row &row, const std::vector<unsigned char> &kept,
                       std::vector<unsigned char> &answer)
{
    if (row.apply)
        row.apply(row.set_code, kept, answer);
    else
        copy_spans(row, kept, answer);
}

void keep_store::answer(int get_code, const std::vector<unsigned char> &request,
                        std::vector<unsigned char> &reply) const
{
    const keep_row *first = nullptr;
    for (const keep_row &row : keep_rows())
        if (row.get_code == get_code) {
            // Rows that share a read code must agree on the read key, as only the first row's is
            // used.
            first = &row;
            break;
        }
    if (!first)
        return;
    if (first->get_key.kind == KEY_NONE) {
        // A read without a key gets every change kept for its code, in key order rather than order
        // of arrival.
        auto it = kept_.lower_bound({get_code, std::string()});
        for (; it != kept_.end() && it->first.first == get_code; ++it)
            apply_kept(*it->second.row, it->second.payload, reply);
        return;
    }
    for (const std::string &key : keep_keys(first->get_key, request)) {
        auto it = kept_.find({get_code, key});
        if (it != kept_.end())
            apply_kept(*it->second.row, it->second.payload, reply);
    }
}
