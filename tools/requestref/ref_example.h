// The examples as they are sent: the values they take from earlier answers
// ("<NAME from /PATH's answer>", see ref_input.h) and the demo's password
// hash ("$md5") filled in.
#pragma once

#include "ref_input.h"

#include <map>
#include <string>
#include <utility>

class RefAnswers {
public:
    // `md5` stands for "$md5".
    explicit RefAnswers(std::string md5) : md5_(std::move(md5)) {}

    // Keeps the values that `row` gives later examples, from its reply body
    // `body`; a value the body does not hold stays unknown.
    void keep(const RefInputRow &row, const std::string &body);

    // `row` with its example and its fixture's source filled in. Throws
    // std::runtime_error naming a value that no earlier answer gave.
    RefInputRow filled(const RefInputRow &row) const;

private:
    std::string fill(const RefInputRow &row, const std::string &text) const;

    std::string md5_;
    std::map<std::string, std::string> values_;   // "NAME from /PATH's answer" -> value
};
