// plex label table: definition in pass 1, lookup in both passes, the
// stable sort by first character between the passes.  A hash of names to
// the first entry of that name gives the same answer as the linear scans
// the format describes, without their cost on big sources.
#include "assembler/plex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

Label labels[MAX_LABELS];
int label_count;
int exported_count;

namespace {

// Power of two, at least twice MAX_LABELS: probes stay short.  Only the
// first hash_mask + 1 slots are in use, at most half of them full, and
// they double as labels come: a source of a few hundred labels touches one
// page of each array instead of all six (each costs a page fault).
constexpr int HASH_SIZE = 4096;
constexpr uint32_t HASH_FIRST = 512;
static_assert(HASH_SIZE >= 2 * MAX_LABELS);
int16_t hash_slots[HASH_SIZE];         // entry position + 1, 0 for empty
uint32_t slot_hashes[HASH_SIZE];       // the name's hash, compared before the name
uint32_t hash_mask = HASH_FIRST - 1;
int next_id = 1;

// The names, one after the other: a heap block each cost twice the room.
char name_pool[MAX_LABELS * TEXT_SIZE * 2];
size_t name_pool_used;

char* keep_name(const char* name)
{
    size_t n = strlen(name) + 1;
    char* copy = name_pool + name_pool_used;
    memcpy(copy, name, n);
    name_pool_used += n;
    return copy;
}

// Eight bytes at a time: a byte-wise hash is a chain of one multiply per
// character, and every label in every expression is hashed.
uint32_t hash_name(const char* s)
{
    size_t n = strlen(s);
    uint64_t h = n * 0x9E3779B97F4A7C15u;
    for (; n >= 8; n -= 8, s += 8) {
        uint64_t w;
        memcpy(&w, s, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 29;
    }
    uint64_t w = 0;
    for (size_t i = 0; i < n; i++) w |= uint64_t(static_cast<uint8_t>(s[i])) << (8 * i);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53u;
    return static_cast<uint32_t>(h >> 32);
}

int hash_find(const char* name)
{
    uint32_t h = hash_name(name);
    uint32_t i = h & hash_mask;
    while (hash_slots[i]) {
        int pos = hash_slots[i] - 1;
        if (slot_hashes[i] == h && strcmp(labels[pos].name, name) == 0) return pos;
        i = (i + 1) & hash_mask;
    }
    return -1;
}

// Keeps the earliest entry of a name: lookups must return the first match.
void hash_insert(int pos)
{
    uint32_t h = hash_name(labels[pos].name);
    uint32_t i = h & hash_mask;
    while (hash_slots[i]) {
        if (slot_hashes[i] == h && strcmp(labels[hash_slots[i] - 1].name, labels[pos].name) == 0) return;
        i = (i + 1) & hash_mask;
    }
    hash_slots[i] = static_cast<int16_t>(pos + 1);
    slot_hashes[i] = h;
}

// The slots in use emptied and the first label_count entries put back, in
// their order (so each name keeps its earliest entry), with room for
// `wanted` entries at most half full.
void hash_rebuild(int wanted)
{
    while (hash_mask < HASH_SIZE - 1 && 2 * static_cast<uint32_t>(wanted) > hash_mask + 1) hash_mask = 2 * hash_mask + 1;
    memset(hash_slots, 0, (hash_mask + 1) * sizeof hash_slots[0]);
    for (int i = 0; i < label_count; i++) hash_insert(i);
}

// out holds TEXT_SIZE * 2 bytes; a longer name is cut to fit, as a
// formatted copy would cut it.  Copied by hand: every label in every
// expression comes here.
void full_name(const char* name, char* out)
{
    constexpr size_t room = TEXT_SIZE * 2 - 1;
    size_t n = 0;
    auto put = [&](const char* s) {
        size_t len = strlen(s);
        if (len > room - n) len = room - n;
        memcpy(out + n, s, len);
        n += len;
    };
    if (name[0] == '_') {
        put(run.module);
        put(".");
    }
    put(name);
    out[n] = 0;
    if (opt.ignore_case)
        for (char* p = out; *p; p++)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
}

} // namespace

void labels_reset()
{
    name_pool_used = 0;
    label_count = 0;
    exported_count = 0;
    memset(hash_slots, 0, (hash_mask + 1) * sizeof hash_slots[0]);
    hash_mask = HASH_FIRST - 1;
}

int label_lookup(const char* name)
{
    // A name without the module prefix, case kept, is its own full name
    // (every caller's text is a work buffer, shorter than the full one).
    if (name[0] != '_' && !opt.ignore_case) return hash_find(name);
    char full[TEXT_SIZE * 2];
    full_name(name, full);
    return hash_find(full);
}

int label_define(const char* name, int32_t value)
{
    char full[TEXT_SIZE * 2];
    full_name(name, full);
    if ((opt.strict & 4) && hash_find(full) >= 0) {
        report_error("Duplicate label:", full, nullptr, 0);
        return -1;
    }
    Label* l = &labels[label_count];
    l->value = value;
    l->flags = static_cast<uint16_t>((lst.segment & 0x0E) | (name[0] == '_' ? LABEL_LOCAL : 0));
    l->name = keep_name(full);
    l->id = next_id++;
    if (opt.trace) {
        fprintf(stderr, "Malloc %x %s\n", l->id, l->name);
        fflush(stderr);
    }
    if (2 * static_cast<uint32_t>(label_count + 1) > hash_mask + 1) hash_rebuild(label_count + 1);
    hash_insert(label_count);
    label_count++;
    return 0;
}

void labels_sort()
{
    if (opt.trace) {
        fprintf(stderr, "sort: sorting %d labels\n", label_count);
        // The trace shows the shaker passes, so run them for real here.
        int top = 0, bot = label_count - 1;
        while (top < bot) {
            int last = top;
            for (int i = top; i < bot; i++)
                if (static_cast<int8_t>(labels[i].name[0]) > static_cast<int8_t>(labels[i + 1].name[0])) {
                    std::swap(labels[i], labels[i + 1]);
                    last = i;
                }
            bot = last;
            last = bot;
            for (int i = bot; i > top; i--)
                if (static_cast<int8_t>(labels[i - 1].name[0]) > static_cast<int8_t>(labels[i].name[0])) {
                    std::swap(labels[i - 1], labels[i]);
                    last = i;
                }
            top = last;
            fprintf(stderr, "n=%d top=%d bot=%d Lab0=%s Labn=%s\n", label_count, top, bot, labels[0].name,
                    labels[label_count - 1].name);
        }
        fflush(stderr);
    } else {
        std::stable_sort(labels, labels + label_count, [](const Label& a, const Label& b) {
            return static_cast<int8_t>(a.name[0]) < static_cast<int8_t>(b.name[0]);
        });
    }
    hash_rebuild(label_count);
}
