// Reads requests.in, the reference's hand-written input.
#include "ref_input.h"

#include "ref_fixture.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {
// Reads the input in one pass and checks it in a second. Each line loses its leading blanks and
// its first word, which opens a module, opens a row, adds a note or goes to row_line, which fills
// the row opened last; so the order of the lines decides what they belong to. Once the lines are
// read, each row must have an answer and need only rows above it. A fault throws with the file and
// line, so a caller gets the whole list or nothing.
struct FormName {
    const char *word;
    RefForm form;
    const char *name;
};
} // namespace

// row_of matches the first column and ref_form_name returns the third, so a new RefForm needs an
// entry here before a row can name it.
static const FormName form_names[] = {
    {"json", RefForm::json, "JSON object"},  {"number", RefForm::number, "bare number"},
    {"query", RefForm::query, "query"},      {"upload", RefForm::upload, "upload"},
    {"none", RefForm::none, "none"},
};

const char *ref_form_name(RefForm form)
{
    for (const FormName &f : form_names)
        if (f.form == form)
            return f.name;
    // Reached only by a form without an entry in the table.
    return "";
}

static std::runtime_error input_error(const std::string &file, int line, const std::string &what)
{
    return std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// Splits "word rest" at the first blank; the rest keeps its inner blanks.
static void split_word(const std::string &line, std::string &word, std::string &rest)
{
    // Without a blank, npos makes substr take the whole line as the word. Only the one blank is
    // dropped: "key a b" gives "key" and "a b", and a second split of that gives "a" and "b".
    const std::string::size_type blank = line.find(' ');
    word = line.substr(0, blank);
    rest = blank == std::string::npos ? "" : line.substr(blank + 1);
}

static RefInputRow row_of(const std::string &rest, const std::string &file, int line)
{
    // Unlike split_word, the stream skips runs of blanks. A word that is absent stays empty and
    // fails a check below.
    std::istringstream in(rest);
    RefInputRow row;
    std::string form;
    in >> row.path >> row.method >> form;
    if (row.path.empty() || (row.method != "GET" && row.method != "POST"))
        throw input_error(file, line, "a row needs a path and GET or POST");
    for (const FormName &f : form_names)
        if (form == f.word) {
            row.form = f.form;
            // Kept because some faults show only after the whole input is read, when the line
            // counter no longer points at the row.
            row.line = line;
            return row;
        }
    throw input_error(file, line, "unknown body form '" + form + "'");
}

// An upload's file: the line's text, or the fixture that "@name" names.
static void file_line(RefInputRow &row, const std::string &name, const std::string &text,
                      const std::string &file, int line)
{
    row.file_name = name;
    if (text.empty() || text[0] != '@') {
        row.file_data = text;
        return;
    }
    // "@logo /1001 x" gives the fixture "logo" made from "/1001 x". With a FROM, file_data stays
    // empty here.
    split_word(text.substr(1), row.file_fixture, row.fixture_from);
    if (!ref_fixture_known(row.file_fixture))
        throw input_error(file, line, "no fixture '" + text + "'");
    // Made once the values it is made from are known (ref_example.h).
    if (row.fixture_from.empty())
        row.file_data = ref_fixture_data(row.file_fixture);
}

// Applies a line that belongs to the current row.
static void row_line(RefInputRow &row, const std::string &word, const std::string &rest,
                     const std::string &file, int line)
{
    // Split for every word, but words that take one text use the unsplit rest, so that its blanks
    // survive.
    std::string name, text;
    split_word(rest, name, text);
    // A repeated single-value line replaces the earlier one, while key, type, values, needs and
    // gives lines add up. "changes" followed by anything but "nothing" ends in the unknown-line
    // error.
    if (word == "example")
        row.example = rest;
    else if (word == "answer")
        row.answer = rest;
    else if (word == "file")
        file_line(row, name, text, file, line);
    else if (word == "key")
        row.keys.push_back({name, text});
    else if (word == "does")
        row.does = rest;
    else if (word == "type")
        row.types.push_back({name, text});
    else if (word == "values")
        row.values.push_back({name, text});
    else if (word == "read") {
        row.read_path = name;
        row.read_example = text;
    } else if (word == "noread")
        row.noread = rest;
    else if (word == "changes" && rest == "nothing")
        row.changes_nothing = true;
    else if (word == "session")
        row.session = rest;
    else if (word == "needs")
        row.needs.push_back({name, text});
    else if (word == "gives")
        row.gives.push_back({name, text});
    else
        throw input_error(file, line, "unknown line '" + word + "'");
}

std::vector<RefModule> ref_read_input(const std::string &file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file);
    std::vector<RefModule> modules;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank lines and comments are skipped, so that messages give the file's
        // own line numbers.
        ++number;
        // For a line of blanks the search gives npos, and erase then empties the line, which the
        // next check skips.
        line.erase(0, line.find_first_not_of(' '));
        if (line.empty() || line[0] == '#')
            continue;
        std::string word, rest;
        split_word(line, word, rest);
        if (word == "module") {
            modules.push_back({rest, {}, {}});
            continue;
        }
        if (modules.empty())
            throw input_error(file, number, "a line before the first module");
        // Fetched anew for each line, since adding a module can move the vector's elements.
        RefModule &m = modules.back();
        if (word == "note")
            m.notes.push_back(rest);
        else if (word == "row")
            m.rows.push_back(row_of(rest, file, number));
        else if (m.rows.empty())
            throw input_error(file, number, "'" + word + "' before the module's first row");
        else
            row_line(m.rows.back(), word, rest, file, number);
    }
    // Shared by all modules, so a row may need one from an earlier module.
    std::set<std::string> earlier;
    for (const RefModule &m : modules)
        for (const RefInputRow &r : m.rows) {
            if (r.answer.empty())
                throw input_error(file, r.line, r.path + " has no answer");
            for (const RefKey &need : r.needs)
                if (!earlier.count(need.name))
                    throw input_error(file, r.line, r.path + " needs " + need.name + ", which is not an earlier row");
            // Added only after the row's own needs are checked, so a row cannot name itself.
            earlier.insert(r.path);
        }
    return modules;
}
