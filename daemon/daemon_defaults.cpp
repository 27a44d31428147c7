#include "daemon_defaults.h"

#include <map>

namespace {
struct Registry {
    std::map<int, daemon_handler> handlers;
    std::vector<int> conflicts;
};
} // namespace

// Constructed on first use: tables register from start-up constructors.
static Registry &registry()
{
    static Registry r;
    return r;
}

int daemon_defaults_register(const daemon_default *table, size_t count)
{
    Registry &r = registry();
    int added = 0;
    for (size_t i = 0; table && i < count; ++i) {
        if (!r.handlers.emplace(table[i].code, table[i].handler).second) {
            r.conflicts.push_back(table[i].code);
            continue;
        }
        ++added;
    }
    return added;
}

daemon_handler daemon_default_find(int code)
{
    const Registry &r = registry();
    auto it = r.handlers.find(code);
    return it == r.handlers.end() ? nullptr : it->second;
}

std::vector<int> daemon_defaults_conflicts()
{
    return registry().conflicts;
}
