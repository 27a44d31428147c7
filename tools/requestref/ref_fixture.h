// Files that the examples upload or the examples' root holds and that one
// line of the input cannot carry: made in code, named in the input as
// "@name" (see ref_input.h).
#pragma once

#include <string>

// Whether `name` (without the "@") is a fixture.
bool ref_fixture_known(const std::string &name);

// The fixture's content; throws std::runtime_error for an unknown name.
std::string ref_fixture_data(const std::string &name);

// What the fixture holds, in words for the reference.
std::string ref_fixture_text(const std::string &name);
