// What a read page reads of the configuration database: a row or parameter
// that is not stored reads as its cleared buffer or its default, as the
// pages show it, while a read that fails answers the page's failure, so
// that a browser never shows (and saves) blanks for settings it could not
// read.
#pragma once

#include "page/page_answer.h"

#include <string>

// `rc` is the result of a library read into a buffer cleared before (0,
// KXDB_NO_ROW or -1): true when the row was read or is not stored (the
// buffer then stays cleared); false, after writing `failure`, when the
// database could not be read.
bool page_stored_or_reply(int rc, const page_answer &failure);

// The named parameter `key` as an integer into *value, `def` when it is not
// stored or holds no integer: true; false, after writing `failure` (*value
// left alone), when the database could not be read.
bool page_param_or_reply(const char *key, int def, int *value, const page_answer &failure);

// The same for the parameter's text, cut to `size` - 1 characters.
bool page_param_text_or_reply(const char *key, char *buf, int size, const char *def,
                              const page_answer &failure);

// The named parameters of one answer, read one after another: a read that
// fails gives the default and marks the whole failed, which the page asks
// before it answers.
class page_params {
public:
    int integer(const char *key, int def);
    // The text cut to `size` - 1 characters.
    std::string text(const char *key, int size, const char *def);
    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};
