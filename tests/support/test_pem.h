// A key pair and its self-signed certificate in PEM, made once per test
// process, for the pages that install certificates and keys.
#pragma once

#include <string>

struct TestPem {
    std::string certificate;   // "-----BEGIN CERTIFICATE-----..."
    std::string key;           // the certificate's private key, no pass phrase
    std::string other_key;     // a key the certificate does not belong to
};

const TestPem &test_pem();
