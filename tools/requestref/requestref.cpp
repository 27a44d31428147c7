// requestref INPUT OUTPUT: writes the reference of every request path
// (docs/requests.md) from the running program's registry, what the pages do
// with their requests (the reference probe, run on the demo in the input's
// order) and the hand-written input: body forms, examples, answers, module
// notes. The checks that run no page:
//   requestref --rows INPUT       the input holds every registered row, each
//                                 saying what it changes, and a row that
//                                 changes something needs more than a session
//                                 unless the input says why any account may
//   requestref --fresh INPUT DOC  DOC was written from this input and registry
#include "ref_example.h"
#include "ref_fixture.h"
#include "ref_input.h"
#include "ref_registry.h"
#include "ref_root.h"
#include "registry_rows.h"

#include "json_owner.h"
#include "link/cgi_ipc.h"

#include <json-c/json.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

struct TableKey {
    std::string key;
    std::string kind;
};

// What the probe saw a page do in one or more runs.
struct ProbeFacts {
    std::vector<std::string> gets;                    // in first-seen order
    std::vector<std::vector<TableKey>> takes, prints;   // per table
    std::set<std::string> channels;
    std::map<std::string, std::string> types;   // the first accessor each member was read with
    std::vector<std::pair<std::string, std::string>> bounds;   // member, "lo hi", each once
    std::set<int> waits;   // the request codes the page waited for
    std::set<std::string> present;   // members whose check fails when absent
};

struct RowReport {
    RefRow row;
    const RefInputRow *input = nullptr;
    ProbeFacts facts;
    std::string bad_body;   // what a bad body gets; empty for a row that reads none
    std::string source;     // the handler's file, from the source tree
    std::vector<std::string> must_hold;   // the example's keys that a body must hold
};

} // namespace

// What the document's last line holds: the digest of what it was written from.
static const char kDigestMark[] = "<!-- written from the input and the registry of digest ";

static void add_unique(std::vector<std::string> &list, const std::string &s)
{
    if (std::find(list.begin(), list.end(), s) == list.end())
        list.push_back(s);
}

// Adds the probe file's facts; `tables` maps each table's address in this
// run to its place in `takes` or `prints`, found by its keys across runs.
static void add_table_row(std::vector<std::vector<TableKey>> &tables, std::map<std::string, size_t> &seen,
                          const std::string &address, const TableKey &row)
{
    auto at = seen.find(address);
    if (at == seen.end()) {
        at = seen.emplace(address, tables.size()).first;
        tables.emplace_back();
    }
    std::vector<TableKey> &table = tables[at->second];
    if (std::none_of(table.begin(), table.end(), [&](const TableKey &k) { return k.key == row.key; }))
        table.push_back(row);
}

// Drops tables that repeat an earlier one (the same keys seen in another run).
static void drop_repeated(std::vector<std::vector<TableKey>> &tables)
{
    std::vector<std::vector<TableKey>> kept;
    for (const std::vector<TableKey> &t : tables) {
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const std::vector<TableKey> &k) {
            return k.size() == t.size() &&
                   std::equal(k.begin(), k.end(), t.begin(),
                              [](const TableKey &a, const TableKey &b) { return a.key == b.key; });
        });
        if (!repeated)
            kept.push_back(t);
    }
    tables.swap(kept);
}

static void read_probe(const std::string &file, ProbeFacts &facts)
{
    std::ifstream in(file);
    std::map<std::string, size_t> takes, prints;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string what, a, b, c;
        words >> what >> a >> b >> c;
        if (what == "get")
            add_unique(facts.gets, a);
        else if (what == "take")
            add_table_row(facts.takes, takes, a, {b, c});
        else if (what == "print")
            add_table_row(facts.prints, prints, a, {b, c});
        else if (what == "channel")
            facts.channels.insert(a);
        else if (what == "type")
            facts.types.emplace(a, b);
        else if (what == "bound") {
            const std::pair<std::string, std::string> bound{a, b + " " + c};
            if (std::find(facts.bounds.begin(), facts.bounds.end(), bound) == facts.bounds.end())
                facts.bounds.push_back(bound);
        } else if (what == "wait")
            facts.waits.insert(std::stoi(a));
        else if (what == "present")
            facts.present.insert(a);
    }
    unlink(file.c_str());
}

static CgiRequest json_post(const std::string &path, const std::string &body)
{
    CgiRequest r;
    r.method = "POST";
    r.path_info = path;
    r.content_type = "application/json";
    r.body = body;
    return r;
}

// The object of `keys`, each 0.
static std::string zero_object(const std::vector<std::string> &keys)
{
    JsonPtr obj(json_object_new_object());
    for (const std::string &k : keys)
        json_object_object_add(obj.get(), k.c_str(), json_object_new_int(0));
    return json_object_to_json_string_ext(obj.get(), JSON_C_TO_STRING_PLAIN);
}

class Prober {
public:
    Prober(RefRoot &root, std::string binary)
        : root_(root), binary_(std::move(binary)), answers_(RefRoot::admin_md5())
    {
    }

    CgiResult run(CgiRequest req, ProbeFacts &facts)
    {
        const std::string file = root_.root().dir() + "/ref-probe";
        req.env.emplace_back("NVR_REF_PROBE", file);
        CgiResult r = root_.run(req, binary_);
        read_probe(file, facts);
        return r;
    }

    // The keys a JSON page reads beyond those of its example: a body of
    // every key learnt so far, each 0, until no new key shows (a page that
    // turns the first bad key away reads the next one only once the first
    // is there).
    void learn_keys(const std::string &path, ProbeFacts &facts)
    {
        for (int round = 0; round < 5; ++round) {
            const size_t known = facts.gets.size();
            run(json_post(path, zero_object(facts.gets)), facts);
            if (facts.gets.size() == known)
                return;
        }
    }

    // The row's example as sent, with the values it takes from earlier
    // answers; keeps what its answer gives later rows.
    void example(const RefInputRow &row, ProbeFacts &facts)
    {
        const CgiResult r = run(ref_example_request(answers_.filled(row)), facts);
        answers_.keep(row, r.body());
    }

    // The example without its member `key`.
    CgiResult example_without(const RefInputRow &row, const std::string &key)
    {
        RefInputRow sent = answers_.filled(row);
        JsonPtr body(json_tokener_parse(sent.example.c_str()));
        json_object_object_del(body.get(), key.c_str());
        sent.example = json_object_to_json_string_ext(body.get(), JSON_C_TO_STRING_PLAIN);
        ProbeFacts ignored;
        return run(ref_example_request(sent), ignored);
    }

private:
    RefRoot &root_;
    std::string binary_;
    RefAnswers answers_;
};

// A request of the row's form that the page cannot read.
static CgiRequest bad_request(const RefInputRow &row)
{
    RefInputRow bad = row;
    bad.example = "x";
    bad.file_data = "x";
    return ref_example_request(bad);
}

static std::string describe_answer(const CgiResult &r)
{
    if (r.out.empty())
        return "no output";
    const std::string body = r.body();
    if (body.empty())
        return "an empty reply";
    if (body.size() <= 80 && body.find_first_of("\r\n") == std::string::npos)
        return "`" + body + "`";
    return "a reply of " + std::to_string(body.size()) + " bytes";
}

// The file under cgi/ that defines `handler` ("int handler(char *...").
static std::string handler_source(const std::string &handler)
{
    namespace fs = std::filesystem;
    static std::map<std::string, std::string> files;
    if (files.empty()) {
        const std::regex definition(R"(^int\s+(\w+)\s*\(\s*char\s*\*)");
        const fs::path top = NVR_SOURCE_DIR;
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(top / "cgi")) {
            if (e.path().extension() != ".cpp")
                continue;
            std::ifstream in(e.path());
            std::smatch m;
            for (std::string line; std::getline(in, line);)
                if (std::regex_search(line, m, definition))
                    files.emplace(m[1], fs::relative(e.path(), top).string());
        }
    }
    auto at = files.find(handler);
    if (at == files.end())
        throw std::runtime_error("no source file defines the handler " + handler);
    return at->second;
}

// The example's members that the page checks for presence and without
// which it answers as it answers a body it cannot read.
static std::vector<std::string> must_hold(Prober &prober, const RowReport &report)
{
    std::vector<std::string> keys;
    JsonPtr example(json_tokener_parse(report.input->example.c_str()));
    if (!json_object_is_type(example.get(), json_type_object))
        return keys;
    json_object_object_foreach(example.get(), key, value) {
        (void)value;
        if (report.facts.present.count(key) &&
            describe_answer(prober.example_without(*report.input, key)) == report.bad_body)
            keys.push_back(key);
    }
    return keys;
}

static RowReport probe_row(Prober &prober, const RefRow &row, const RefInputRow &input)
{
    RowReport report{row, &input, {}, {}, handler_source(row.handler), {}};
    prober.example(input, report.facts);
    if (input.form == RefForm::json)
        prober.learn_keys(row.path, report.facts);
    if (input.form != RefForm::none)
        report.bad_body = describe_answer(prober.run(bad_request(input), report.facts));
    if (input.form == RefForm::json)
        report.must_hold = must_hold(prober, report);
    drop_repeated(report.facts.takes);
    drop_repeated(report.facts.prints);
    return report;
}

// ---- what the input must hold ----

// The keys of the row's tables and probe that hold text.
static std::set<std::string> text_keys(const RowReport &r)
{
    std::set<std::string> keys;
    for (const std::vector<TableKey> &t : r.facts.takes)
        for (const TableKey &k : t)
            if (k.kind != "int")
                keys.insert(k.key);
    for (const auto &t : r.facts.types)
        if (t.second == "text")
            keys.insert(t.first);
    return keys;
}

// Every member of a JSON value, nested ones too, with its value.
static void members(json_object *v, std::vector<std::pair<std::string, json_object *>> &out)
{
    if (json_object_is_type(v, json_type_object)) {
        json_object_object_foreach(v, k, member) {
            out.emplace_back(k, member);
            members(member, out);
        }
    } else if (json_object_is_type(v, json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(v); ++i)
            members(json_object_array_get_idx(v, i), out);
    }
}

// What the input lacks for the row: a sentence of what it does, and an
// example that gives each text key a text.
static std::vector<std::string> input_faults(const RowReport &r)
{
    std::vector<std::string> faults;
    const RefInputRow &in = *r.input;
    const std::string where = "line " + std::to_string(in.line) + ": " + r.row.path;
    if (in.does.empty())
        faults.push_back(where + " has no 'does' line");
    if (in.form != RefForm::json || in.example.empty())
        return faults;
    JsonPtr example(json_tokener_parse(in.example.c_str()));
    std::vector<std::pair<std::string, json_object *>> sent;
    members(example.get(), sent);
    const std::set<std::string> texts = text_keys(r);
    for (const auto &m : sent)
        if (texts.count(m.first) &&
            (json_object_is_type(m.second, json_type_int) || json_object_is_type(m.second, json_type_double)))
            faults.push_back(where + "'s example gives the text key " + m.first + " a number");
    return faults;
}

// ---- the Markdown ----

static std::string code(const std::string &text)
{
    if (text.find('`') == std::string::npos)
        return "`" + text + "`";
    return "`` " + text + " ``";
}

// "int", "text (at most 31 characters)", ... for a field-table kind as the
// probe writes it ("text:31").
static std::string kind_text(const std::string &kind)
{
    const std::string::size_type colon = kind.find(':');
    if (colon == std::string::npos)
        return kind;
    const std::string name = kind.substr(0, colon), chars = kind.substr(colon + 1);
    if (name == "secret")
        return "text (at most " + chars + " characters; a secret: shown empty, kept when sent empty)";
    return name + " (at most " + chars + " characters)";
}

// The keys of the tables with their kinds; with `sizes`, a text's length too.
static std::string table_keys(const std::vector<std::vector<TableKey>> &tables, bool sizes)
{
    std::string out;
    for (const std::vector<TableKey> &t : tables)
        for (const TableKey &k : t)
            out += (out.empty() ? "" : ", ") + code(k.key) + " " +
                   (sizes ? kind_text(k.kind) : k.kind.substr(0, k.kind.find(':')));
    return out;
}

// A probed member's type: the input's, else how the page read its value.
static std::string probed_type(const RowReport &r, const std::string &key)
{
    for (const RefKeyType &t : r.input->types)
        if (t.name == key)
            return t.type;
    auto at = r.facts.types.find(key);
    return at != r.facts.types.end() ? at->second : "any (only its presence is checked)";
}

static std::string bound_text(const std::string &lo_hi)
{
    std::istringstream in(lo_hi);
    long long lo = 0, hi = 0;
    in >> lo >> hi;
    if (hi >= INT32_MAX)
        return lo <= INT32_MIN ? "" : "at least " + std::to_string(lo);
    if (lo <= INT32_MIN)
        return "at most " + std::to_string(hi);
    if (lo == hi)
        return std::to_string(lo);
    // Two values are named as the input names them ("0 or 1").
    if (hi == lo + 1)
        return std::to_string(lo) + " or " + std::to_string(hi);
    return std::to_string(lo) + " to " + std::to_string(hi);
}

// The allowed values: the input's, then the bounds the page checked.
static std::string values_text(const RowReport &r)
{
    std::vector<std::string> parts;
    std::set<std::string> given;
    for (const RefKey &v : r.input->values) {
        parts.push_back(code(v.name) + " " + v.text);
        given.insert(v.name);
    }
    for (const auto &b : r.facts.bounds) {
        const std::string text = bound_text(b.second);
        if (!text.empty() && !given.count(b.first))
            parts.push_back(code(b.first) + " " + text);
    }
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : "; ") + p;
    return out;
}

// The name of each request code, from the list of codes ("REQ_X = 1001,").
static std::string request_name(int code)
{
    static std::map<int, std::string> names;
    if (names.empty()) {
        std::ifstream in(std::string(NVR_SOURCE_DIR) + "/platform/kxsocket/req_codes.h");
        const std::regex entry(R"(^\s*(REQ_\w+)\s*=\s*(\d+))");
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, entry))
                names.emplace(std::stoi(m[2]), m[1]);
    }
    auto at = names.find(code);
    return at != names.end() ? "`" + at->second + "` " + std::to_string(code) : "request " + std::to_string(code);
}

static std::string waits_text(const RowReport &r)
{
    std::string out;
    for (int c : r.facts.waits) {
        const int tenths = get_ipc_wait_rounds(c) * 40 / 100;
        out += (out.empty() ? "" : ", ") + request_name(c) + " (up to " +
               std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s)";
    }
    return out;
}

static std::string body_text(const RefInputRow &in)
{
    switch (in.form) {
    case RefForm::json:
        return in.method == "POST" ? "JSON object, POST with `Content-Type: application/json`"
                                   : std::string("JSON object, ") + in.method;
    case RefForm::query:
        return in.method == "POST" ? "query, POST with `Content-Type: application/x-www-form-urlencoded`"
                                   : "query, GET";
    case RefForm::upload:
        return "upload, POST as `multipart/form-data` with the file in the form field `file`";
    case RefForm::number:
        return in.method == "POST" ? "bare number, POST with `Content-Type: application/json`"
                                   : std::string("bare number, ") + in.method;
    case RefForm::none:
        break;
    }
    return std::string("none, ") + in.method;
}

static std::vector<std::string> probed_only(const ProbeFacts &facts)
{
    std::set<std::string> tabled;
    for (const std::vector<TableKey> &t : facts.takes)
        for (const TableKey &k : t)
            tabled.insert(k.key);
    std::vector<std::string> out;
    for (const std::string &k : facts.gets)
        if (!tabled.count(k))
            out.push_back(k);
    return out;
}

static std::string channel_text(const RowReport &r)
{
    if (r.facts.channels.empty())
        return "";
    std::string out;
    for (const std::string &c : r.facts.channels)
        out += (out.empty() ? "" : ", ") + code(c);
    return ", channel checked against " + out;
}

static void write_row(std::ostream &out, const RowReport &r)
{
    const RefInputRow &in = *r.input;
    out << "### " << code(r.row.path) << " " << code(r.row.handler) << "\n\n";
    if (!in.does.empty())
        out << "- Does: " << in.does << "\n";
    out << "- Source: " << code(r.source) << "\n";
    out << "- Access: " << web_access_name(r.row.access) << channel_text(r)
        << (in.session.empty() ? "" : "; it changes what any account may change: " + in.session) << "\n";
    if (!in.needs.empty()) {
        out << "- Needs:";
        for (size_t i = 0; i < in.needs.size(); ++i)
            out << (i ? ", " : " ") << code(in.needs[i].name) << " (" << in.needs[i].text << ")";
        out << " first\n";
    }
    out << "- Body: " << body_text(in) << "\n";
    const std::string taken = table_keys(r.facts.takes, true);
    if (!taken.empty())
        out << "- Reads (field table, in reply order): " << taken << "\n";
    const std::vector<std::string> probed = probed_only(r.facts);
    if (!probed.empty()) {
        out << (taken.empty() ? "- Reads:" : "- Also reads:");
        for (size_t i = 0; i < probed.size(); ++i)
            out << (i ? ", " : " ") << code(probed[i]) << " " << probed_type(r, probed[i]);
        out << "\n";
    }
    for (const RefKey &k : in.keys)
        out << "- Key " << code(k.name) << ": " << k.text << "\n";
    if (!r.must_hold.empty()) {
        out << "- Must hold:";
        for (size_t i = 0; i < r.must_hold.size(); ++i)
            out << (i ? ", " : " ") << code(r.must_hold[i]);
        out << " (a body without one gets " << r.bad_body << ")\n";
    }
    const std::string values = values_text(r);
    if (!values.empty())
        out << "- Values: " << values << "\n";
    const std::string waits = waits_text(r);
    if (!waits.empty())
        out << "- Waits for the daemon: " << waits << "\n";
    const std::string printed = table_keys(r.facts.prints, false);
    if (!printed.empty())
        out << "- Answers with (field table): " << printed << "\n";
    if (in.answer == kRefNoOutput)
        out << "- On success: no output\n";
    else
        out << "- On success: the reply matches " << code(in.answer) << "\n";
    if (!r.bad_body.empty())
        out << "- Bad body: " << r.bad_body << "\n";
    out << "- Refused: " << (r.row.access == WEB_PUBLIC ? "never (public)" : "no output") << "\n";
    if (in.form == RefForm::upload)
        out << "- Example: file " << code(in.file_name) << " holding "
            << (in.file_fixture.empty() ? code(in.file_data) : ref_fixture_text(in.file_fixture))
            << (in.example.empty() ? "" : ", query " + code(in.example)) << "\n";
    else if (!in.example.empty())
        out << "- Example: " << code(in.example) << "\n";
    if (!in.read_path.empty())
        out << "- Read back with: " << code(in.read_path)
            << (in.read_example.empty() ? "" : " " + code(in.read_example)) << "\n";
    else if (!in.noread.empty())
        out << "- Read back: " << in.noread << "\n";
    else if (in.changes_nothing)
        out << "- Changes: nothing\n";
    out << "\n";
}

// The number of a path "/NNNN"; -1 for a named path.
static long path_number(const std::string &path)
{
    if (path.size() < 2 || path[0] != '/' || path.find_first_not_of("0123456789", 1) != std::string::npos)
        return -1;
    return std::stol(path.substr(1));
}

// "`/a`-`/b`", or "`/a`" for one number.
static std::string number_span(long a, long b)
{
    const std::string first = "`/" + std::to_string(a) + "`";
    return a == b ? first : first + "-`/" + std::to_string(b) + "`";
}

static std::string joined(const std::vector<std::string> &parts)
{
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out;
}

// Each module's numbered paths in runs, a run ending where a number of
// another module comes, and the numbers free within the runs.
static void write_path_numbers(std::ostream &out, const std::vector<RefModule> &modules,
                               const std::vector<RowReport> &reports)
{
    std::map<long, std::string> owners;
    for (const RowReport &r : reports) {
        const long n = path_number(r.row.path);
        if (n >= 0)
            owners[n] = r.row.module;
    }
    std::map<std::string, std::vector<std::string>> runs, free;
    for (auto at = owners.begin(); at != owners.end();) {
        const std::string module = at->second;
        const long first = at->first;
        long last = first;
        for (; at != owners.end() && at->second == module; ++at) {
            if (at->first > last + 1)
                free[module].push_back(number_span(last + 1, at->first - 1));
            last = at->first;
        }
        runs[module].push_back(number_span(first, last));
    }
    out << "\n## Path numbers\n\n"
           "The numbered paths of each module, in runs that a number of another module ends, and "
           "the numbers that no path has within them: a new path of a module takes one of these.\n\n"
           "| module | numbers | free within them |\n| --- | --- | --- |\n";
    for (const RefModule &m : modules)
        out << "| " << m.name << " | " << joined(runs[m.name]) << " | "
            << (free[m.name].empty() ? "none" : joined(free[m.name])) << " |\n";
}

static void write_reference(std::ostream &out, const std::vector<RefModule> &modules,
                            const std::vector<RowReport> &reports, const std::string &digest)
{
    out << "# Request paths\n\n"
           "Written by `requestref` from the program's registry, its pages and "
           "`tools/requestref/requests.in`: edit the latter and build the target `requests_md`, "
           "never this file.\n\n"
        << "The program serves " << reports.size() << " request paths in " << modules.size()
        << " modules. "
           "Every path is served as `/cgi-bin/webcgi/<path>`. A request needs what its row's "
           "\"Access\" says: "
           "public rows need nothing, every other row a live session (the `sessionId` and "
           "`userName` cookies) of an account with that right and a request from the recorder's "
           "own site. A refused request gets no output at all, which the web server answers with "
           "status 500. \"Bad body\" is what the page answers a body of its form that it cannot "
           "read (the text `x`).\n\n"
           "Every example works as sent on a fresh demo (`scripts/run.sh`) with a live session of "
           "`admin`. A row whose example needs an earlier request says so (\"Needs\") and comes "
           "after the rows it needs, so the examples also work sent one after another in this file's "
           "order (log in again where a row ends the session: the logout `/1014`, a restore, a "
           "configuration import). An example takes a value of an earlier answer where it shows "
           "`<name from /path's answer>`; `$md5` is the MD5 of the demo account's password, as the "
           "README's `md5` variable holds it.\n\n"
           "A change is stored whole or not at all. When the database cannot take it (a full or "
           "failing disk), at one of its writes or as it is stored, nothing of it is stored, the "
           "core daemon is not told, and the page answers as it answers any failed write: its "
           "error text, or no output where the page answers none. A page that only reads answers "
           "its read, also when a repair it makes on the way cannot be stored.\n\n"
           "\"On success\" is a regular expression in ECMAScript syntax (JavaScript's, without "
           "flags) that the example's reply body contains. It is searched in the whole body at "
           "once, so it matches across lines: `^` and `$` are the body's start and end, `.` is any "
           "character but a line end, `[^]` any character at all and `\\d` a digit. A tool that "
           "matches line by line, such as `grep`, cannot try it as written.\n\n";
    for (const RefModule &m : modules)
        out << "- [" << m.name << "](#" << m.name << ")\n";
    out << "- [Path numbers](#path-numbers): the free numbers of each module\n";
    write_path_numbers(out, modules, reports);
    for (const RefModule &m : modules) {
        out << "\n## " << m.name << "\n\n";
        for (const std::string &n : m.notes)
            out << "- " << n << "\n";
        if (!m.notes.empty())
            out << "\n";
        for (const RowReport &r : reports)
            if (r.row.module == m.name)
                write_row(out, r);
    }
    out << kDigestMark << digest << " -->\n";
}

// FNV-1a over the input's bytes and every registry row (path, module,
// handler, flags): what a reference written from them depends on beside the
// pages themselves.
static std::string input_digest(const std::string &input, const std::vector<RefRow> &rows)
{
    std::ifstream in(input, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    for (const RefRow &r : rows)
        text << '\n' << r.path << ' ' << r.module << ' ' << r.handler << ' ' << r.flags;
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : text.str())
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    char hex[17];
    snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// Empty when `doc` ends with the digest of `input` and `rows`.
static std::string stale_fault(const std::string &input, const std::string &doc, const std::vector<RefRow> &rows)
{
    std::ifstream in(doc);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    if (last == kDigestMark + input_digest(input, rows) + " -->")
        return "";
    return doc + " was not written from today's " + input +
           " and registry: build the target requests_md";
}

// A row's faults in what it says it changes, against the right the registry
// gives it.
static void change_faults(const std::string &input, const RefRow &row, const RefInputRow &in,
                          std::vector<std::string> &faults)
{
    const std::string where = input + ":" + std::to_string(in.line) + ": " + row.path;
    const int says = (!in.read_path.empty() ? 1 : 0) + (!in.noread.empty() ? 1 : 0) + (in.changes_nothing ? 1 : 0);
    if (says == 0)
        faults.push_back(where + " says neither what shows its change (read, noread) nor that it changes nothing");
    else if (says > 1)
        faults.push_back(where + " says more than one of read, noread and changes nothing");
    const bool changes = ref_row_changes(in);
    const bool marked = (row.flags & (WEB_CHANGES | WEB_REPAIRS)) != 0;
    // A session's right is for rows that only read; a row that changes
    // something needs a right, or WEB_CHANGES or WEB_REPAIRS (so that it
    // takes the database as a changing or a repairing row) and a reason any
    // account may (its session line).
    if (row.access == WEB_SESSION && changes && !marked)
        faults.push_back(where + " changes something (its " + (in.read_path.empty() ? "noread" : "read") +
                         " line) but is registered with only a session's right: register it with the right "
                         "its change needs, or mark it WEB_CHANGES (or WEB_REPAIRS) and say with a session "
                         "line why any account may make it");
    if (marked && in.session.empty())
        faults.push_back(where + " is marked " + ((row.flags & WEB_CHANGES) ? "WEB_CHANGES" : "WEB_REPAIRS") +
                         " but has no session line saying why any account may make its change");
    if (!in.session.empty() && (row.access != WEB_SESSION || !changes || !marked))
        faults.push_back(where + " has a session line, but " +
                         (!changes ? "changes nothing" : row.access != WEB_SESSION ? "is registered with a right"
                                                                                : "is not marked WEB_CHANGES"));
    // A row that stores nothing has no row that shows what it stored.
    if ((row.flags & WEB_STORES_NOTHING) && !in.read_path.empty())
        faults.push_back(where + " is marked WEB_STORES_NOTHING but names the row that shows what it stores "
                         "(its read line): it stores after all, or says noread or changes nothing");
}

// The input row of every registry row, and every way the input disagrees
// with the registry: a registered row without its row in the input, a row
// under another module, a row of the input that is not registered, a row
// twice, a row that does not say what it changes or changes with only a
// session's right.
static std::vector<const RefInputRow *> match_rows(const std::string &input, const std::vector<RefRow> &rows,
                                                   const std::vector<RefModule> &modules,
                                                   std::vector<std::string> &faults)
{
    std::map<std::string, std::pair<const RefInputRow *, std::string>> by_path;
    for (const RefModule &m : modules)
        for (const RefInputRow &r : m.rows)
            if (!by_path.emplace(r.path, std::make_pair(&r, m.name)).second)
                faults.push_back(input + ":" + std::to_string(r.line) + ": " + r.path + " again");
    std::vector<const RefInputRow *> matched;
    for (const RefRow &row : rows) {
        auto at = by_path.find(row.path);
        if (at == by_path.end()) {
            faults.push_back(row.path + " (" + row.module + ") has no row in " + input);
            matched.push_back(nullptr);
            continue;
        }
        if (at->second.second != row.module)
            faults.push_back(input + ":" + std::to_string(at->second.first->line) + ": " + row.path +
                             " is listed under " + at->second.second + ", not " + row.module);
        change_faults(input, row, *at->second.first, faults);
        matched.push_back(at->second.first);
        by_path.erase(at);
    }
    for (const auto &left : by_path)
        faults.push_back(input + ":" + std::to_string(left.second.first->line) + ": " + left.first +
                         " is in the input but not registered");
    return matched;
}

static int report(const std::vector<std::string> &faults)
{
    for (const std::string &f : faults)
        fprintf(stderr, "requestref: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

// Writes the reference of `input` to `output`, after the probe of every row;
// 1 when a row's input lacks what the reference needs.
static int write_file(const std::string &input, const std::string &output, const std::vector<RefModule> &modules,
                      const std::vector<RefRow> &rows, const std::vector<const RefInputRow *> &inputs)
{
    RefRoot root;
    Prober prober(root, REFPROBE_BINARY);
    std::vector<RowReport> reports;
    std::vector<std::string> faults;
    // In the input's order, the document's, so that each example finds what
    // the rows before it made.
    std::map<const RefInputRow *, const RefRow *> registered;
    for (size_t i = 0; i < rows.size(); ++i)
        registered[inputs[i]] = &rows[i];
    for (const RefModule &m : modules)
        for (const RefInputRow &in : m.rows) {
            reports.push_back(probe_row(prober, *registered.at(&in), in));
            for (const std::string &f : input_faults(reports.back()))
                faults.push_back(f);
        }
    if (report(faults) != 0)
        return 1;
    std::ofstream out(output);
    write_reference(out, modules, reports, input_digest(input, rows));
    out.close();
    if (!out) {
        fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool rows_only = argc == 3 && mode == "--rows";
    const bool fresh = argc == 4 && mode == "--fresh";
    if (!rows_only && !fresh && (argc != 3 || mode.rfind("--", 0) == 0)) {
        fprintf(stderr, "usage: %s INPUT OUTPUT\n       %s --rows INPUT\n       %s --fresh INPUT DOC\n", argv[0],
                argv[0], argv[0]);
        return 2;
    }
    const std::string input = argv[rows_only || fresh ? 2 : 1];
    try {
        const std::vector<RefModule> modules = ref_read_input(input);
        const std::vector<RefRow> rows = ref_registry_rows();
        if (fresh) {
            const std::string fault = stale_fault(input, argv[3], rows);
            return report(fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{fault});
        }
        std::vector<std::string> faults;
        const std::vector<const RefInputRow *> inputs = match_rows(input, rows, modules, faults);
        if (report(faults) != 0)
            return 1;
        if (rows_only)
            return 0;
        return write_file(input, argv[2], modules, rows, inputs);
    } catch (const std::exception &e) {
        fprintf(stderr, "requestref: %s\n", e.what());
        return 1;
    }
}
