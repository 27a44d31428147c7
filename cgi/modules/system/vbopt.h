// Keyword options of "/vb.htm": a text key=value&key=value, or one bare
// keyword, runs one option per entry, each writing its own reply.
#pragma once

#include <cstdint>

#define HTTP_OPTION_MAX_ARGS 64
#define HTTP_OPTION_FIELD_LEN 64
#define HTTP_OPTION_HASH_SIZE 64
#define HTTP_OPTION_NO_ARG_SLOTS 10

struct http_option_arg {
    char key[HTTP_OPTION_FIELD_LEN];
    char value[HTTP_OPTION_FIELD_LEN];
};

typedef void (*http_option_action)(const http_option_arg *arg);

// One option; `next` links the rows of one hash bucket.
struct HttpOptionTable {
    const char *name;
    http_option_action action;
    HttpOptionTable *next;
};

// The look-up of the option rows, built per request.
int hash_table_init();
int hash_table_destory();
void hash_insert_entry(HttpOptionTable **bucket, HttpOptionTable *row);
uint32_t hash_cal_value(const char *text);
const HttpOptionTable *http_option_search(const char *name);

// Number of '=' in the first 255 characters; 0 for a null text.
int get_httpoption_argnum(const char *text);
// Splits `text` into `count` entries (1 to 64); -1 when the count is out of
// range or an option reaches past the first 64 characters.
int ui_decodeing(const char *text, http_option_arg *entries, int count);
// True when the whole text is one of the words that may stand alone.
bool is_httpoption_no_arg(const char *text);

// The model code as the chip tool reads it, without its line end, into
// `buffer` (size bytes); 0, or -1 when the tool delivers none.
int get_chip_info(char *buffer, int size);

void http_option_setlang(const http_option_arg *arg);
void http_option_setdefault(const http_option_arg *arg);
void http_option_decode(const http_option_arg *arg);
void http_option_hotplug(const http_option_arg *arg);
void http_option_oemclean(const http_option_arg *arg);
void http_option_paratest(const http_option_arg *arg);
void http_option_chipupdate(const http_option_arg *arg);
void http_option_modelupdate(const http_option_arg *arg);
void http_option_softversion(const http_option_arg *arg);

// The link callback of the language notice: it is sent without waiting.
int on_setlang_noop_cb(int value, const uint32_t *header, const void *payload);

// True for an option that changes the recorder (all but the read-only
// softversion, paratest and setdefault; unknown names change nothing). Only
// an administrator's request from the recorder's own site runs one: a request
// that holds any other gets no output at all.
bool http_option_writes(const char *name);

// The handler of "/vb.htm".
int on_http_option_request(char *arg);
