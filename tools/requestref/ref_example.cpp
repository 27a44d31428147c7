// The examples as sent: values of earlier answers and the password hash filled in.
#include "ref_example.h"

#include "ref_fixture.h"

#include <regex>
#include <stdexcept>

// Fills examples with values taken from earlier replies. keep() stores what a row's pattern
// captures under the full placeholder text, and fill() looks up that same text, so the wording
// here and the regular expression in fill() must change together. A reply has to go through keep()
// before filled() is called for a row that uses its values.
static std::string placeholder(const std::string &name, const std::string &path)
{
    return "<" + name + " from " + path + "'s answer>";
}

void RefAnswers::keep(const RefInputRow &row, const std::string &body)
{
    for (const RefKey &give : row.gives) {
        std::smatch m;
        // The value is the pattern's first capture group; a pattern without a group stores
        // nothing.
        if (std::regex_search(body, m, std::regex(give.text, std::regex::ECMAScript)) && m.size() > 1)
            values_[placeholder(give.name, row.path)] = m[1];
    }
}

std::string RefAnswers::fill(const RefInputRow &row, const std::string &text) const
{
    static const std::regex wanted("<[^<>]+ from /[^<> ]+'s answer>", std::regex::ECMAScript);
    std::string out;
    std::string::const_iterator from = text.begin();
    for (std::sregex_iterator m(text.begin(), text.end(), wanted), end; m != end; ++m) {
        auto value = values_.find(m->str());
        if (value == values_.end())
            throw std::runtime_error(row.path + "'s example takes " + m->str() + ", which no earlier answer gave");
        out.append(from, (*m)[0].first);
        out += value->second;
        from = (*m)[0].second;
    }
    out.append(from, text.end());
    // This runs after the placeholders, so a "$md5" inside a stored answer is replaced too.
    for (std::string::size_type at = out.find("$md5"); at != std::string::npos; at = out.find("$md5", at))
        out.replace(at, 4, md5_);
    return out;
}

RefInputRow RefAnswers::filled(const RefInputRow &row) const
{
    RefInputRow sent = row;
    sent.example = fill(row, row.example);
    if (!row.fixture_from.empty())
        sent.file_data = ref_fixture_data(row.file_fixture, fill(row, row.fixture_from));
    return sent;
}
