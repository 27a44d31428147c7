// Files that the examples upload and that one line of the input cannot
// carry: made in code, named in the input as "@name" (see ref_input.h).
#pragma once

#include <string>

// Whether `name` (without the "@") is a fixture.
bool ref_fixture_known(const std::string &name);

// The fixture's content, made from `from` where it is made from an earlier
// answer; throws std::runtime_error for an unknown name or a `from` it
// cannot use.
std::string ref_fixture_data(const std::string &name, const std::string &from = "");

// What the fixture holds, in words for the reference.
std::string ref_fixture_text(const std::string &name);

// The branding database of the branding fixture, with one default account
// (in a file of its own: the configuration records and the update tests'
// helpers that the other fixtures use cannot meet in one file).
std::string ref_branding_database();
