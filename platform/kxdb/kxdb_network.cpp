// The two views of the network record: each page stores only the fields of
// the view it shows, inside one transaction, so that a concurrent change of
// the host name or of the other view is not overwritten.
#include "kxdb.h"

#include <cstring>
#include <initializer_list>

namespace {
// Reads and writes parts of the one network record by copying lists of byte ranges. Each view is
// such a list; the bond and muti functions only choose the list and pass it to read_view or
// write_view. A read loads the whole record and copies out the view plus the fields shown with it,
// while a write changes just the view's ranges inside the stored row. The host name is thus shown
// by both reads and changed by neither write.
struct span {
    size_t offset;
    size_t size;
};
} // namespace

// Offset and size come from the member itself, so a field that moves or grows in `network` is
// still copied whole.
#define NETWORK_SPAN(member) span{offsetof(network, member), sizeof(network::member)}

static const std::initializer_list<span> bond_view = {
    NETWORK_SPAN(mode), NETWORK_SPAN(primaryNet), NETWORK_SPAN(bond), NETWORK_SPAN(bond_ip6),
    NETWORK_SPAN(bond_ip6networkType),
};

// `mode` is in both views, so either write sets it; `defaultRoute` is written through this view
// only.
static const std::initializer_list<span> muti_view = {
    NETWORK_SPAN(mode),           NETWORK_SPAN(lan1),
    NETWORK_SPAN(lan2),           NETWORK_SPAN(lan1_ip6),
    NETWORK_SPAN(lan2_ip6),       NETWORK_SPAN(ip6networkType),
    NETWORK_SPAN(ip6networkType2), NETWORK_SPAN(defaultRoute),
};

// What a read shows besides its view.
static const std::initializer_list<span> shown_too = {NETWORK_SPAN(hostName), NETWORK_SPAN(defaultRoute)};

// Both pointers must lead to a whole `network`, as the same offset is used on each side.
static void copy_spans(const std::initializer_list<span> &spans, void *dst, const void *src)
{
    for (const span &s : spans)
        memcpy(static_cast<char *>(dst) + s.offset, static_cast<const char *>(src) + s.offset, s.size);
}

static int read_view(const char *db, network *rec, const std::initializer_list<span> &view)
{
    if (!rec)
        return -1;
    network stored;
    // Read into a local record first, so a failed read leaves `rec` as it was.
    const int rc = read_network(db, &stored);
    if (rc != 0)
        return rc;
    copy_spans(view, rec, &stored);
    copy_spans(shown_too, rec, &stored);
    return 0;
}

static int write_view(const char *db, const network *rec, const std::initializer_list<span> &view)
{
    if (!rec)
        return -1;
    int changed = 0;
    int rc = kxdb::update_each(db, kxdb_table_network, {0}, [&](void *row) {
        copy_spans(view, row, rec);
        // Stays 0 when no row was there to edit, which turns an otherwise successful update into
        // -1 below.
        ++changed;
    });
    return rc == 0 && changed == 1 ? 0 : -1;
}

int read_network_bond(const char *db, network *rec)
{
    return read_view(db, rec, bond_view);
}

int read_network_muti(const char *db, network *rec)
{
    return read_view(db, rec, muti_view);
}

int write_network_bond(const char *db, const network *rec)
{
    return write_view(db, rec, bond_view);
}

int write_network_muti(const char *db, const network *rec)
{
    return write_view(db, rec, muti_view);
}

int read_network_mode(const char *db, int *mode)
{
    if (!mode)
        return -1;
    network stored;
    const int rc = read_network(db, &stored);
    if (rc != 0)
        return rc;
    *mode = stored.mode;
    return 0;
}
