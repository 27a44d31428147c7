// Checks of reply texts that are fixed but for runs of a known kind.
#include "text_shape.h"

#include <cctype>
#include <stdexcept>

namespace {

struct Piece {
    std::string literal;   // the text itself, when kind is empty
    std::string kind;      // digit, alnum, upper or lower
    size_t count = 1;
    bool more = false;     // one or more instead of exactly count
};

bool known_kind(const std::string &kind)
{
    return kind == "digit" || kind == "alnum" || kind == "upper" || kind == "lower";
}

// Bytes above 0x7f are refused first, so the locale cannot widen a kind. The last return serves
// "lower" by elimination, which relies on parse() having let only known kinds through.
bool of_kind(const std::string &kind, char ch)
{
    int c = static_cast<unsigned char>(ch);
    if (c > 0x7f)
        return false;
    if (kind == "digit")
        return isdigit(c) != 0;
    if (kind == "alnum")
        return isalnum(c) != 0;
    if (kind == "upper")
        return isupper(c) != 0;
    return islower(c) != 0;
}

// Splits the shape into literals and placeholders in order: "id={digit*14}" gives the literal
// "id=" and then a digit piece with count 14. A closing brace outside a placeholder is ordinary
// text.
std::vector<Piece> parse(const std::string &shape)
{
    std::vector<Piece> pieces;
    std::string literal;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] != '{') {
            literal += shape[i];
            continue;
        }
        size_t end = shape.find('}', i);
        if (end == std::string::npos)
            throw std::invalid_argument("unclosed placeholder in shape: " + shape);
        std::string spec = shape.substr(i + 1, end - i - 1);
        Piece p;
        size_t star = spec.find('*');
        // The plus is tested before the star, so "digit*3+" keeps "digit*3" as its kind and is
        // refused below as unknown.
        if (!spec.empty() && spec.back() == '+') {
            p.more = true;
            spec.pop_back();
        } else if (star != std::string::npos) {
            std::string n = spec.substr(star + 1);
            // The checks run in this order so that stoul sees nothing but digits. A count of zero
            // is refused.
            if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || std::stoul(n) == 0)
                throw std::invalid_argument("bad count in shape: " + shape);
            p.count = std::stoul(n);
            spec.resize(star);
        }
        if (!known_kind(spec))
            throw std::invalid_argument("unknown placeholder {" + spec + "} in shape: " + shape);
        p.kind = spec;
        if (!literal.empty())
            pieces.push_back(Piece{literal, "", 0, false});
        literal.clear();
        pieces.push_back(p);
        // Continues at the closing brace, which the loop's own increment then steps over.
        i = end;
    }
    if (!literal.empty())
        pieces.push_back(Piece{literal, "", 0, false});
    return pieces;
}

// Matches pieces[k..] against text[at..]; a "+" run gives characters back
// when what follows does not match otherwise.
bool match_from(const std::vector<Piece> &pieces, size_t k, const std::string &text, size_t at,
                std::vector<std::string> &parts)
{
    // The pieces are used up, so the match holds only if the text is too; trailing characters fail
    // it.
    if (k == pieces.size())
        return at == text.size();
    const Piece &p = pieces[k];
    // `at` never passes the end of the text, as each step advances only over characters already
    // matched, so compare cannot throw.
    if (p.kind.empty())
        return text.compare(at, p.literal.size(), p.literal) == 0 &&
               match_from(pieces, k + 1, text, at + p.literal.size(), parts);
    size_t run = 0;
    while (at + run < text.size() && of_kind(p.kind, text[at + run]))
        ++run;
    size_t least = p.more ? 1 : p.count;
    // For an exact count the loop below then runs once, or not at all when the run is too short.
    if (!p.more && run > p.count)
        run = p.count;
    // Longest run first: "{digit+}5" on "1235" tries "1235", finds no 5 left, then succeeds with
    // "123". `least` is 1 or more, so the unsigned n cannot wrap below zero.
    for (size_t n = run; n >= least; --n) {
        parts.push_back(text.substr(at, n));
        if (match_from(pieces, k + 1, text, at + n, parts))
            return true;
        // Drops the text of the failed try, so `parts` ends up with one entry for each
        // placeholder.
        parts.pop_back();
    }
    return false;
}

} // namespace

bool matches_shape(const std::string &text, const std::string &shape, std::vector<std::string> *parts)
{
    std::vector<std::string> found;
    bool ok = match_from(parse(shape), 0, text, 0, found);
    // A failed match empties the caller's list, so no parts of an earlier call remain in it.
    if (parts)
        *parts = ok ? found : std::vector<std::string>();
    return ok;
}
