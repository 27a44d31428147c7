// The registry's rows as the tests read them, and the checks of a module's table.
#include "registry_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

// The pointers lead into the live registry, in slot order, so what they show changes when a slot
// is registered anew.
std::vector<const web_res *> registered_rows()
{
    std::vector<const web_res *> rows;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot)
        if (g_web_res_registry.used[slot])
            rows.push_back(&g_web_res_registry.rows[slot]);
    return rows;
}

// Built at the first call and kept, so the reference stays valid. A module missing from this list
// leaves its slots without a name in slot_modules().
const std::vector<RegistryModule> &registry_modules()
{
    static const std::vector<RegistryModule> modules = {
        {"aging", unregister_aging_web_res},     {"alarm", unregister_alarm_web_res},
        {"camera", unregister_camera_web_res},   {"network", unregister_network_web_res},
        {"ptz", unregister_ptz_web_res},         {"record", unregister_record_web_res},
        {"status", unregister_status_web_res},   {"storage", unregister_storage_web_res},
        {"playback", unregister_playback_web_res}, {"system", unregister_system_web_res},
        {"video", unregister_video_web_res},
    };
    return modules;
}

// Finds the owner of each slot by taking one module out at a time and noting which slots became
// free. If slots 4 and 5 are in use before a module's unregister call and free after it, they are
// that module's. Slots that are unused, or that no listed module gives up, keep an empty name.
std::vector<std::string> slot_modules()
{
    std::vector<std::string> modules(MAX_WEBREQ_COUNT);
    const auto saved = std::make_unique<web_res_registry>(g_web_res_registry);
    for (const RegistryModule &m : registry_modules()) {
        m.unregister();
        for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot)
            if (saved->used[slot] && !g_web_res_registry.used[slot])
                modules[static_cast<size_t>(slot)] = m.name;
        // Put back before the next module is tried; otherwise the slots freed by earlier modules
        // would be counted for the later ones too. It also leaves the registry as it was found.
        g_web_res_registry = *saved;
    }
    return modules;
}

// Every call takes all modules out and puts them back through slot_modules(), so nothing else may
// use the registry meanwhile. The pointers are gathered after that, from the restored rows; an
// unknown name gives an empty list.
std::vector<const web_res *> module_rows(const std::string &name)
{
    const std::vector<std::string> modules = slot_modules();
    std::vector<const web_res *> rows;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot)
        if (g_web_res_registry.used[slot] && modules[static_cast<size_t>(slot)] == name)
            rows.push_back(&g_web_res_registry.rows[slot]);
    return rows;
}

std::string web_access_name(web_access access)
{
    // Without a default case, a compiler's switch warning can point out a right that has no name
    // here. WEB_ACCESS_END and values outside the enumeration reach the text with the number
    // below.
    switch (access) {
    case WEB_PUBLIC: return "public";
    case WEB_SESSION: return "session";
    case WEB_ADMIN: return "administrator";
    case WEB_OWN_ACCOUNT: return "administrator, or the account itself";
    case WEB_RIGHT_SHUTDOWN: return "remoteShutdown";
    case WEB_RIGHT_SETTINGS: return "remoteSettings";
    case WEB_RIGHT_CAMERA: return "remoteCamera";
    case WEB_RIGHT_EVENT: return "remoteEvent";
    case WEB_RIGHT_SMART_ANALYSIS: return "remoteSmartAnalysis";
    case WEB_RIGHT_STORAGE: return "remoteStorage";
    case WEB_RIGHT_LIVE_VIEW: return "remoteLiveView";
    case WEB_RIGHT_PLAYBACK: return "remotePlayback";
    case WEB_RIGHT_RETRIEVE: return "remoteRetrieve";
    case WEB_ACCESS_END: break;
    }
    return "unknown (" + std::to_string(static_cast<unsigned>(access)) + ")";
}

// The known rows each in its place with its right or handler, naming every
// one that is missing or out of place.
static void expect_known_rows(const std::string &module, const std::vector<const web_res *> &rows,
                              const std::vector<ExpectedRow> &known)
{
    // The index in `known` is also the row's required place in the module's table, counted among
    // the module's own rows and not by registry slot.
    for (size_t i = 0; i < known.size(); ++i) {
        const ExpectedRow &want = known[i];
        auto at = std::find_if(rows.begin(), rows.end(),
                               [&](const web_res *r) { return want.path == r->path; });
        if (at == rows.end()) {
            ADD_FAILURE() << module << ": " << want.path << " is not registered";
            continue;
        }
        const size_t place = static_cast<size_t>(at - rows.begin());
        // A missing row moves those behind it up: without known row 1, known row 2 stands at place
        // 1 and is reported as well.
        EXPECT_EQ(i, place) << module << ": " << want.path << " is row " << place << " of the table, not row "
                            << i;
        // A wanted handler takes precedence, and the right is then not compared. With no handler
        // and a zero `access`, only the place is checked. Rights are compared by name so that a
        // failure prints readable text.
        if (want.handler) {
            EXPECT_EQ(want.handler, (*at)->handler) << module << ": " << want.path << "'s handler";
        } else if (want.access != web_access{}) {
            EXPECT_EQ(web_access_name(want.access), web_access_name(web_res_access(**at)))
                << module << ": " << want.path << "'s right";
        }
    }
}

// Checks the known rows first, then holds each further row to two rules: it stands behind the
// known ones, and it needs a right that a known row of the module already has.
void expect_module_table(const std::string &module, const std::vector<ExpectedRow> &known)
{
    const std::vector<const web_res *> rows = module_rows(module);
    ASSERT_FALSE(rows.empty()) << "the module " << module << " registers no row";
    expect_known_rows(module, rows, known);
    std::set<std::string> known_paths;
    std::set<web_access> rights;
    for (const ExpectedRow &k : known)
        known_paths.insert(k.path);
    // The rights come from the registered rows, since an entry of `known` may give a handler and
    // leave its right unset.
    for (const web_res *r : rows)
        if (known_paths.count(r->path))
            rights.insert(web_res_access(*r));
    for (size_t i = 0; i < rows.size(); ++i) {
        const web_res &r = *rows[i];
        if (known_paths.count(r.path))
            continue;
        // With 5 known rows, a new row passes at index 5 or later and fails at index 3.
        EXPECT_GE(i, known.size()) << module << ": the new row " << r.path
                                   << " stands among the known rows; a new row goes at the table's end";
        EXPECT_TRUE(rights.count(web_res_access(r)))
            << module << ": the new row " << r.path << " needs " << web_access_name(web_res_access(r))
            << ", which no other row of the module needs";
    }
}
