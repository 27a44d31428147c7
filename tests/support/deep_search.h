// Regular expressions over whole replies.
#pragma once

#include <regex>
#include <string>

// std::regex_search(text, re), on a thread with a stack deep enough for a
// long reply: std::regex matches by recursion, about a frame per character
// of the text, the more so with the sanitizer build's larger frames.
bool search_deep(const std::string &text, const std::regex &re);
