// The interface languages: the list of offered languages and the text
// sections of the per-language files.
#include "system.h"

#include "base/web_utils.h"
#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "request/cgi_reply.h"
#include "request/cgi_upload_file.h"
#include "sysroot.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#define LANG_DIR "/opt/app/www/webfile/json"
#define LANG_LIST_PATH LANG_DIR "/languages.json"
// Kept in the same folder as the live list, because rename can only replace a file in one step
// within a single filesystem.
#define LANG_LIST_NEW_PATH LANG_DIR "/languages_bak.json"
#define LANG_LOCK_PATH "/tmp/cgilockfile"
#define LANG_LIST_MIN_ENTRIES 19
#define LANG_SECTION_SIZE 307200
#define LANG_LINE_SIZE 1024

// Returns 1 for a usable list and 0 at the first fault. One entry is enough here and further
// members are let through; on_change_language sets the stricter limits on both.
int check_language_list(const char *body)
{
    JsonPtr list;
    if (!page_body_or_reply(body, list, PAGE_NO_ANSWER) ||
        !json_object_is_type(list.get(), json_type_object))
        return 0;
    if (!page_string_in(list.get(), "defaultLan", PAGE_STRING_SET))
        return 0;
    json_object *entries = cgi_json_member(list.get(), "list");
    if (!entries || !json_object_is_type(entries, json_type_array) || cgi_json_length(entries) < 1)
        return 0;
    for (size_t i = 0; i < cgi_json_length(entries); ++i) {
        json_object *e = cgi_json_element(entries, i);
        if (!e || !json_object_is_type(e, json_type_object))
            return 0;
        json_object *isDefault = cgi_json_member(e, "isDefault");
        if (!page_string_in(e, "value", PAGE_STRING_SET) || !page_string_in(e, "name", PAGE_STRING_SET) ||
            !isDefault || !json_object_is_type(isDefault, json_type_boolean))
            return 0;
    }
    return 1;
}

// Writes the new list beside the old one; true when every byte was written.
static bool write_new_list(const char *body)
{
    // Opening with "w+" empties whatever an earlier failed attempt left under this name.
    FILE *f = fopen(sysroot_path(LANG_LIST_NEW_PATH).c_str(), "w+");
    if (!f)
        return false;
    // fprintf may only fill the buffer, so the flush is what brings out an error such as a full
    // disk. fclose stands first in the return below so that the file is closed even after a failed
    // write.
    bool ok = fprintf(f, "%s\n", body) >= 0 && fflush(f) == 0;
    return fclose(f) == 0 && ok;
}

// Returns 0 on every path; success shows only in the reply_ok at the end.
int on_change_language(char *arg)
{
    if (!check_language_list(arg))
        return 0;
    JsonPtr list;
    // With "defaultLan" and "list" both required, a count of two leaves no room for any other
    // member. This matters because the body is stored as it was sent, not rebuilt from the parsed
    // object.
    if (!page_body_or_reply(arg, list, PAGE_NO_ANSWER) ||
        json_object_object_length(list.get()) != 2)
        return 0;
    char defaultLan[256] = "";
    if (on_cgi_get_string_from_json(list.get(), "defaultLan", defaultLan, sizeof defaultLan) != 0 ||
        !defaultLan[0] || cgi_json_length(cgi_json_member(list.get(), "list")) < LANG_LIST_MIN_ENTRIES)
        return 0;

    // Rewrites of the list follow one another; the rename replaces it in one
    // step, so a reader sees the old list or the new one.
    int lock = file_lock(LANG_LOCK_PATH);
    if (lock < 0)
        return 0;
    bool moved = false;
    if (write_new_list(arg)) {
        struct stat st;
        std::string fresh = sysroot_path(LANG_LIST_NEW_PATH);
        // The live list is touched only by the rename, so a failure in any earlier step leaves it
        // as it was.
        moved = stat(fresh.c_str(), &st) == 0 && st.st_size > 0 &&
                rename(fresh.c_str(), sysroot_path(LANG_LIST_PATH).c_str()) == 0;
    }
    file_unlock(lock);
    if (moved)
        reply_ok();
    return 0;
}

// A language names a file of the language folder and nothing beside it.
static bool plain_language_name(const char *lang)
{
    return lang[0] && !strchr(lang, '/') && !strstr(lang, "..");
}

static void query_text(const char *text, const char *key, char *out, size_t size)
{
    // A key that cannot be read becomes an empty string, so callers need only test the first
    // character.
    if (get_query_value(text, key, out, size) != 0)
        out[0] = '\0';
}

// Cuts one section out of a language file by its marker lines: page "login" with sub "user" runs
// from "{//login=user.json" to "}//login=user.json".
int on_get_lang_json(char *arg)
{
    const char *text = arg ? arg : "";
    char lang[64], page[128], sub[128];
    query_text(text, "lang=", lang, sizeof lang);
    query_text(text, "page=", page, sizeof page);
    query_text(text, "sub=", sub, sizeof sub);
    if (!page[0]) {
        reply_text("ERROR PAGE.");
        return 0;
    }
    std::string start, end;
    if (sub[0]) {
        start = std::string("{//") + page + "=" + sub + ".json";
        end = std::string("}//") + page + "=" + sub + ".json";
    } else {
        start = std::string("{//") + page + ".json";
        end = std::string("}//") + page + ".json";
    }
    FILE *f = nullptr;
    if (plain_language_name(lang))
        f = fopen(sysroot_path(std::string(LANG_DIR "/") + lang + ".json").c_str(), "r");
    if (!f) {
        reply_text("ERROR LANG.");
        return 0;
    }
    std::string section;
    auto append = [&section](const char *s) {
        // The size never passes LANG_SECTION_SIZE - 1, so this subtraction cannot wrap; once it
        // reaches 0, further text is dropped.
        size_t room = LANG_SECTION_SIZE - 1 - section.size();
        section.append(s, strnlen(s, room));
    };
    bool open = false;
    char line[LANG_LINE_SIZE];
    // A line longer than 1023 characters arrives in several pieces, which are appended in turn and
    // so join up again.
    while (fgets(line, sizeof line, f)) {
        // The marker lines are not copied: a plain brace takes the place of each, and lines before
        // the opening one are skipped.
        if (strstr(line, start.c_str())) {
            open = true;
            append("{\n");
        } else if (strstr(line, end.c_str())) {
            append("\n}");
            break;
        } else if (open) {
            append(line);
        }
    }
    fclose(f);
    cgi_writeback_webserver(CGI_KIND_JSON, section.c_str());
    return 0;
}
