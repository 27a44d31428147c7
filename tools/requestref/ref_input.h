// The reference's hand-written input (requests.in): what no table of the
// code holds. Line by line:
//
//   # a comment
//   module NAME            a module's section, with its notes and rows
//   note TEXT              one note of the module (Markdown)
//   row PATH METHOD FORM   a row: GET or POST, and its body's form
//   example TEXT           the row's example: the body (POST), the query
//                          (GET, upload); absent for an empty one
//   file NAME TEXT         an upload's file: its client name and content,
//                          or "@fixture [FROM]" for a file made in code
//                          (ref_fixture.h), FROM what it is made from
//   answer PATTERN         what the example's reply body matches (an
//                          ECMAScript regular expression, searched), or
//                          "(no output)" for a page that answers nothing
//   key NAME TEXT          a key the probe cannot find or type: a nested
//                          array, a key that a mode or switch brings in
//   does TEXT              one sentence: what the page does
//   type NAME TYPE         the type of a key the page only checks for
//   values NAME TEXT       the values a key allows where no reader's rule
//                          or field table holds them (a check of its own)
//   read PATH [EXAMPLE]    for a row that stores: the row that shows what
//                          it stored, and that row's example; the examples'
//                          test finds this row's values there
//   noread TEXT            for a row that stores or acts (on the recorder, its
//                          cameras, the daemon, files): why no row shows it back
//   changes nothing        for a row that neither stores nor acts; the
//                          examples' test finds the database unchanged. Every
//                          row has one of read, noread and this line
//   session TEXT           for a row that stores or acts with only a session:
//                          why any account may (a flag every account clears,
//                          a repair); its registry row is marked
//                          WEB_CHANGES; a changing row without it needs a
//                          right
//   needs PATH TEXT        an earlier row whose request the example relies
//                          on, and what that request makes
//   gives NAME PATTERN     a value that later examples take from this row's
//                          reply: the first group of PATTERN (ECMAScript)
//
// An example (or a fixture's FROM) takes a value given earlier as
// "<NAME from /PATH's answer>", and the demo's password hash as "$md5" (the
// README's shell variable).
//
// Leading blanks are ignored; the lines after a row belong to it.
#pragma once

#include <string>
#include <vector>

// The answer of a row whose page writes nothing on success.
inline constexpr const char kRefNoOutput[] = "(no output)";

enum class RefForm {
    json,     // a JSON object
    number,   // a bare number
    query,    // a query string ("param:..." or "name=value&...")
    upload,   // a multipart upload with a file
    none,     // no body is read
};

struct RefKey {
    std::string name;
    std::string text;
};

struct RefKeyType {
    std::string name;
    std::string type;
};

struct RefInputRow {
    std::string path;
    std::string method;   // "GET" or "POST"
    RefForm form = RefForm::none;
    std::string example;
    std::string file_name;
    std::string file_data;
    std::string file_fixture;   // the fixture file_data comes from, or empty
    std::string fixture_from;   // what the fixture is made from, or empty
    std::string answer;   // kRefNoOutput, or the pattern
    std::vector<RefKey> keys;
    std::string does;
    std::vector<RefKeyType> types;
    std::vector<RefKey> values;
    std::string read_path;      // the row that shows what this one stores
    std::string read_example;   // and its example
    std::string noread;         // or why none does
    bool changes_nothing = false;   // or that it neither stores nor acts
    std::string session;        // why any account may make its change
    std::vector<RefKey> needs;  // earlier rows the example relies on: path, what it makes
    std::vector<RefKey> gives;  // values for later examples: name, pattern
    int line = 0;         // where the row starts, for messages
};

struct RefModule {
    std::string name;
    std::vector<std::string> notes;
    std::vector<RefInputRow> rows;
};

// True for a row that stores or acts: it has a read or a noread line.
inline bool ref_row_changes(const RefInputRow &row)
{
    return !row.read_path.empty() || !row.noread.empty();
}

// The modules of the input file `file`, in its order. Throws
// std::runtime_error naming the line of what it cannot read.
std::vector<RefModule> ref_read_input(const std::string &file);

// "JSON object", "bare number", ...
const char *ref_form_name(RefForm form);
