// The recording module: handlers and reply printers of its pages, by the
// file that holds them (OnRecord.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include "page/page_read.h"
#include "records/record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct cgi_reply_routes;
struct json_object;

// The module's reply dispatcher; every daemon request of the module names it.
int on_record_ipc_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes record_reply_routes;

// The channel a read page names in its argument: decimal digits (no sign),
// 0-63, and nothing else.
inline constexpr page_text_rule record_channel_text =
    page_text_index(PAGE_TEXT_DIGITS, RECORD_CHANNELS);

// The channel the argument names (record_channel_text) into *channel and its
// record row into `row` (zeroed when it is not stored); false, answering
// nothing, when the argument names no channel or the row cannot be read
// (OnRecord.cpp).
bool record_row_of_text(const char *arg, int *channel, record &row);

// The channels the body lists in "chnid", within its first "cnt" entries and
// at most `max` of them; an entry that is no whole number of a channel is
// passed over (OnRecord.cpp).
std::vector<int> record_listed_channels(json_object *obj, size_t max);

// Holidays (holidays.cpp).
int on_get_holiday_info(char *arg);
int on_set_holiday_info(char *arg);
int check_holiday_info(json_object *obj);

// Recording schedules (record_schedule.cpp).
int on_get_record_info(char *arg);
int on_set_record_info(char *arg);
int check_record_info(json_object *obj);

// Record modes (record_modes.cpp).
int on_get_record_modes(char *arg);
int on_set_record_modes(char *arg);
int check_record_mode_info(json_object *entry);

// Recording settings, ANR and stream pairs (record_settings.cpp).
int on_get_record_settings(char *arg);
int on_set_record_settings(char *arg);
int on_get_anr_support(char *arg);
int on_get_record_pairs(char *arg);
int check_record_settings_info(json_object *obj);
void on_set_anr_cb(int count, const void *payload);
void on_get_anr_support_cb(int count, const void *payload);
void on_get_record_pairs_cb(int count, const void *payload);
