// The reply writers (header and body of each kind) and the debug log.
#include "request/cgi_reply.h"

#include "request/cgi_env.h"
#include "sysroot.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

// An unknown kind yields an empty string, not null, so cgi_kind_header can hand the result to
// fputs unchecked.
static const char *kind_header(int kind)
{
    switch (kind) {
    case CGI_KIND_TEXT: return "Content-type: text/plain\r\n\r\n";
    case CGI_KIND_JSON: return "Content-type: application/json\r\n\r\n";
    default: return "";
    }
}

// Falls back to stdout while cgiOut is null. cgi_writeback_webserver makes the same choice, so
// header and body land on one stream.
void cgi_kind_header(int kind)
{
    fputs(kind_header(kind), cgiOut ? cgiOut : stdout);
}

int cgi_writeback_webserver(int kind, const char *text)
{
    // Tested before the header goes out, so a null text writes nothing at all.
    if (!text)
        return -1;
    FILE *out = cgiOut ? cgiOut : stdout;
    cgi_kind_header(kind);
    fputs(text, out);
    fflush(out);
    return 0;
}

int cgi_error_to_webserver(int kind)
{
    if (kind == CGI_KIND_TEXT)
        cgi_writeback_webserver(CGI_KIND_TEXT, "CGI ERROR");
    else if (kind == CGI_KIND_JSON)
        cgi_writeback_webserver(CGI_KIND_JSON, "{status:\"CGI ERROR\"}");
    return 0;
}

void cgi_answer_write(const cgi_answer &answer)
{
    // Must come before the text test: an answer of this kind that carried a text would otherwise
    // be written without a header.
    if (answer.kind == CGI_KIND_NONE)
        return;
    if (answer.text)
        cgi_writeback_webserver(answer.kind, answer.text);
    else
        cgi_error_to_webserver(answer.kind);
}

void cgi_download_header(const char *filename)
{
    FILE *out = cgiOut ? cgiOut : stdout;
    fputs("Content-Type:application/octet-stream\r\n", out);
    // The empty line ends the headers, so whatever is written next is the file's content.
    fprintf(out, "Content-Disposition: attachment; filename= %s\r\n\r\n", filename);
}

int cgi_log(const char *file, int line, const char *function, const char *format, ...)
{
    time_t now = time(nullptr);
    struct tm tm_now;
    localtime_r(&now, &tm_now);
    char when[32];
    // tm_year counts from 1900 and tm_mon from 0: 124 and 4 print as 2024-05.
    snprintf(when, sizeof when, "%4d-%02d-%02d %02d:%02d:%02d", tm_now.tm_year + 1900,
             tm_now.tm_mon + 1, tm_now.tm_mday, tm_now.tm_hour, tm_now.tm_min, tm_now.tm_sec);

    char message[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);

    char text[2048];
    snprintf(text, sizeof text, "[cgi debug] %s  %s:%d in %s: %s\n", when, file ? file : "",
             line, function ? function : "", message);

    // Opened for append and closed again on each call; when it does not open, the line is dropped
    // and -1 returned.
    FILE *f = fopen(sysroot_path("/mnt/nand/cgi_log.txt").c_str(), "a");
    if (!f)
        return -1;
    fputs(text, f);
    fflush(f);
    fclose(f);
    return 0;
}
