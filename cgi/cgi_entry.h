// The request entry: the flow of one request from its environment to its
// handler, on top of the request library, the access check and uploads.
#pragma once

// The request entry; returns the process's exit status.
int cgiMain();

// GET: the query string with "%22" turned into '"' goes to the handler.
void cgiDealGet();
// Form or JSON POST: the raw body, at most 30719 characters and 128 lines.
void cgiDealPost();
// Copies src into dst replacing every oldText, left to right and without
// overlaps, by newText; dst must hold the result. Returns dst.
char *strrpl(char *dst, const char *src, const char *oldText, const char *newText);
