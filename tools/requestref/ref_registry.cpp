// The registry's rows for the reference: module, handler name and right of each.
#include "ref_registry.h"

#include "registry_rows.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

// The name of the function at `fn`, from the program's exported symbols
// (the program is linked with them: -rdynamic), without its parameter list.
static std::string function_name(web_req_handler fn)
{
    Dl_info info;
    void *address = reinterpret_cast<void *>(fn);
    if (!dladdr(address, &info) || !info.dli_sname || info.dli_saddr != address)
        return "";
    int status = 0;
    std::unique_ptr<char, decltype(&free)> plain(abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status),
                                                 &free);
    std::string name = status == 0 && plain ? plain.get() : info.dli_sname;
    return name.substr(0, name.find('('));
}

std::vector<RefRow> ref_registry_rows()
{
    const std::vector<std::string> modules = slot_modules();
    std::vector<RefRow> rows;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot) {
        if (!g_web_res_registry.used[slot])
            continue;
        const web_res &res = g_web_res_registry.rows[slot];
        RefRow row{res.path, modules[static_cast<size_t>(slot)], function_name(res.handler),
                   web_res_access(res), res.flags};
        if (row.module.empty())
            throw std::runtime_error(row.path + ": registered by no module the reference knows");
        if (row.handler.empty())
            throw std::runtime_error(row.path + ": its handler has no exported name");
        rows.push_back(row);
    }
    return rows;
}
