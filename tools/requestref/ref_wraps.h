// The calls the reference probe wraps at link time (-Wl,--wrap=X): the
// linker sends every call of X from another object file to __wrap_X, which
// notes the fact and calls the original, __real_X.
#pragma once

#include "access/access.h"
#include "json_owner.h"
#include "link/cgi_ipc.h"
#include "page/page_read.h"
#include "page/record_json.h"

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>

extern "C" {
// Declares both ends of each wrapped call: the __real_ names, which the linker binds to the
// original functions, and the __wrap_ names, which ref_probe.cpp defines and which receive the
// pages' calls. A call runs from the page to the wrap, which notes its fact, and on to the
// original, whose result goes back unchanged. C linkage keeps each symbol exactly as spelled here,
// and the linker compares names only, so parameters and return types must be kept equal to the
// originals by hand.
int32_t __real_json_object_get_int(const json_object *obj);
int64_t __real_json_object_get_int64(const json_object *obj);
double __real_json_object_get_double(const json_object *obj);
const char *__real_json_object_get_string(json_object *obj);
json_bool __real_json_object_get_boolean(const json_object *obj);
size_t __real_json_object_array_length(const json_object *obj);

// The value's address leads the probe back to the member it was looked up as; a value not looked
// up that way leaves no note. Both integer accessors note "int".
int32_t __wrap_json_object_get_int(const json_object *obj);
int64_t __wrap_json_object_get_int64(const json_object *obj);
double __wrap_json_object_get_double(const json_object *obj);
const char *__wrap_json_object_get_string(json_object *obj);
json_bool __wrap_json_object_get_boolean(const json_object *obj);
size_t __wrap_json_object_array_length(const json_object *obj);

// The C++ functions by their mangled names (a 64-bit size_t).
bool __real__Z16record_take_rowsP11json_objectPKvmPv13record_absentPm(json_object *, const void *, size_t,
                                                                      void *, record_absent, size_t *);
// The number in the symbol is the length of the name, 17 for record_print_rows, and the parameter
// types follow: m is size_t, and S2_ repeats the const void pointer. The return type is not part
// of it.
void __real__Z17record_print_rowsP11json_objectPKvmS2_(json_object *, const void *, size_t,
                                                        const void *);
bool __real__Z19cgi_channel_allowed10web_accessi(web_access, int);
bool __real__Z11page_int_inP11json_objectRK13page_int_rulePi(json_object *, const page_int_rule &, int *);
// The callback's type is spelled out in the symbol (PFiiPKjPKvE), because a type alias does not
// show in a mangled name.
int __real__Z13cgi_start_ipcPFiiPKjPKvEiiS2_i(kx_sock_callback, int, int, const void *, int);

// For the same reason the symbol says cgi_answer where the declaration says page_answer.
bool __real__Z17page_int_or_replyP11json_objectRK13page_int_rulePiRK10cgi_answer(json_object *,
                                                                                 const page_int_rule &, int *,
                                                                                 const page_answer &);
bool __real__Z22page_body_int_or_replyPKcRSt10unique_ptrI11json_object7JsonPutERK13page_int_rulePiRK10cgi_answer(
    const char *, JsonPtr &, const page_int_rule &, int *, const page_answer &);
bool __real__Z22page_text_int_or_replyPKcRK14page_text_rulePiRK10cgi_answer(const char *, const page_text_rule &,
                                                                           int *, const page_answer &);

// When one of these functions changes its parameters, its symbol changes too: the __real_ and
// __wrap_ declarations, the definition in the probe and the link option must follow together.
bool __wrap__Z16record_take_rowsP11json_objectPKvmPv13record_absentPm(json_object *, const void *, size_t,
                                                                      void *, record_absent, size_t *);
void __wrap__Z17record_print_rowsP11json_objectPKvmS2_(json_object *, const void *, size_t,
                                                        const void *);
// Any right other than WEB_RIGHT_LIVE_VIEW is noted as "remoteplayback".
bool __wrap__Z19cgi_channel_allowed10web_accessi(web_access, int);
bool __wrap__Z11page_int_inP11json_objectRK13page_int_rulePi(json_object *, const page_int_rule &, int *);
// Notes the code only when nowait is 0, as other requests are not waited for.
int __wrap__Z13cgi_start_ipcPFiiPKjPKvEiiS2_i(kx_sock_callback, int, int, const void *, int);

// The rule is noted before the reader runs, so it is recorded even when the body fails it.
bool __wrap__Z17page_int_or_replyP11json_objectRK13page_int_rulePiRK10cgi_answer(json_object *,
                                                                                 const page_int_rule &, int *,
                                                                                 const page_answer &);
bool __wrap__Z22page_body_int_or_replyPKcRSt10unique_ptrI11json_object7JsonPutERK13page_int_rulePiRK10cgi_answer(
    const char *, JsonPtr &, const page_int_rule &, int *, const page_answer &);
bool __wrap__Z22page_text_int_or_replyPKcRK14page_text_rulePiRK10cgi_answer(const char *, const page_text_rule &,
                                                                           int *, const page_answer &);
}
