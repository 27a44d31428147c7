// The log-text catalogue: the names of the log's main types, sub-types and
// parameters by number, in the language chosen with trans_init. The
// catalogue holds English texts; any other language falls back to them.
#pragma once

// True for a language name of 1 to 31 letters, digits, '-' and '_'.
bool trans_language_is_plain(const char *language);

// Starts the use of the catalogue in `language`; 0, or -1 for a null or not
// plain name.
int trans_init(const char *language);

// The text of `key` into `buf` (cut to size - 1 characters); 0, or -1 for
// an unknown key or a bad buffer (the buffer is then left as it was).
int trans_get_value(int key, char *buf, int size);

// Ends the use of the catalogue.
void trans_deinit();
