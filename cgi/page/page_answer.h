// The answers a page writes when it has nothing usable of its own: the page
// floor's names of the request floor's answers (request/cgi_reply.h).
#pragma once

#include "request/cgi_reply.h"

using page_answer = cgi_answer;

inline constexpr page_answer PAGE_NO_ANSWER = CGI_NO_ANSWER;
inline constexpr page_answer PAGE_TEXT_ERROR = {CGI_KIND_TEXT, nullptr};
inline constexpr page_answer PAGE_JSON_ERROR = {CGI_KIND_JSON, nullptr};

// Writes the answer; nothing for PAGE_NO_ANSWER.
inline void page_answer_write(const page_answer &answer)
{
    cgi_answer_write(answer);
}
