// Reply writers and the debug log.
#pragma once

#define CGI_KIND_TEXT 0
#define CGI_KIND_JSON 1

// Writes the header of a kind's reply (nothing for another kind).
void cgi_kind_header(int kind);
int cgi_writeback_webserver(int kind, const char *text);
// The common error text of a kind: "CGI ERROR" (text), {status:"CGI ERROR"}
// (JSON), nothing for another kind. The writer beneath cgi_answer_write:
// a page spells its failure as page_answer_write(PAGE_TEXT_ERROR) or
// page_answer_write(PAGE_JSON_ERROR), never with this call.
int cgi_error_to_webserver(int kind);

// What a writer answers when it has nothing usable: nothing at all, the
// common error text of a kind (`text` null), or a text of its own. The pages
// name theirs with page/page_answer.h.
#define CGI_KIND_NONE (-1)
struct cgi_answer {
    int kind;           // CGI_KIND_TEXT, CGI_KIND_JSON or CGI_KIND_NONE
    const char *text;   // null: "CGI ERROR" (text) or {status:"CGI ERROR"} (JSON)
};
inline constexpr cgi_answer CGI_NO_ANSWER = {CGI_KIND_NONE, nullptr};

// Writes the answer; nothing for CGI_KIND_NONE.
void cgi_answer_write(const cgi_answer &answer);

// Writes the two download header lines for `filename`.
void cgi_download_header(const char *filename);

// Appends one line to the debug log. `format` is always a literal of the
// program's own, never request text.
int cgi_log(const char *file, int line, const char *function, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// The caller's source file name without its folders.
constexpr const char *cgi_log_file_name(const char *path)
{
    const char *base = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/')
            base = p + 1;
    return base;
}

#define CGI_LOG(...) cgi_log(cgi_log_file_name(__FILE__), __LINE__, __func__, __VA_ARGS__)
