// Checks of replies whose text is fixed except for a few runs of a known kind
// of character (times, generated names, session ids).
#pragma once

#include <string>
#include <vector>

// Whether all of `text` has the form `shape`. The characters of the shape
// stand for themselves, except placeholders in braces, each a run of one kind
// of ASCII character (digit, alnum, upper, lower):
//   {digit}     one digit
//   {digit*14}  exactly 14 digits
//   {digit+}    one or more digits
// The text of every placeholder, in order, goes to `parts` when given. A
// malformed placeholder throws std::invalid_argument, which fails the test.
bool matches_shape(const std::string &text, const std::string &shape,
                   std::vector<std::string> *parts = nullptr);
