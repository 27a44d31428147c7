#include "ref_fixture.h"

#include "oem_package.h"
#include "test_pem.h"
#include "update_root.h"

#include <stdexcept>

namespace {
struct Fixture {
    const char *name;
    const char *text;
    std::string (*make)();
};
} // namespace

static std::string certificate()
{
    return test_pem().certificate;
}

static std::string firmware()
{
    return release_image().build();
}

// A logo, encrypted with the key that the /oem example gives in its query.
static std::string branding()
{
    return oem_package(zip_of({{"logo.jpg", "a logo"}}), kOemKey, true);
}

static const Fixture fixtures[] = {
    {"certificate", "a certificate in PEM for the recorder's own key (the key that the examples' root holds)",
     certificate},
    {"firmware", "a firmware image (kernel, root file system, loader, parameters, logo)", firmware},
    {"branding", "a ZIP archive with `logo.jpg`, AES-256-CBC encrypted with the query's key, in Base64",
     branding},
};

static const Fixture &fixture(const std::string &name)
{
    for (const Fixture &f : fixtures)
        if (name == f.name)
            return f;
    throw std::runtime_error("no fixture @" + name);
}

bool ref_fixture_known(const std::string &name)
{
    for (const Fixture &f : fixtures)
        if (name == f.name)
            return true;
    return false;
}

std::string ref_fixture_data(const std::string &name)
{
    return fixture(name).make();
}

std::string ref_fixture_text(const std::string &name)
{
    return fixture(name).text;
}
