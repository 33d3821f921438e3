// The provider registry: a name-ordered table, made on first use and never
// destroyed.
#include "uik/provider.h"

#include "base/vector.h"

#include <ctype.h>

namespace {

struct ProviderEntry {
    string name;
    IObjectProvider* provider;
};

// The table is made on the first call, so a registration from any static initializer finds it
// whatever the order of initialization.
vector<ProviderEntry>& registry() {
    static vector<ProviderEntry>* table = new vector<ProviderEntry>;
    return *table;
}

// Index of the first entry whose name does not sort before the given one.
unsigned int lowerBound(string const& name) {
    vector<ProviderEntry>& table = registry();
    // Binary search over the name-sorted table: for names "a", "c", "e" and "d", mid 1 ("c") sorts
    // before it so lo becomes 2, mid 2 ("e") does not so hi becomes 2, and 2 is returned.
    unsigned int lo = 0, hi = table.size();
    while (lo < hi) {
        unsigned int mid = (lo + hi) / 2;
        if (table[mid].name.compare(name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

ProviderEntry* find(string const& name) {
    vector<ProviderEntry>& table = registry();
    unsigned int i = lowerBound(name);
    if (i < table.size() && table[i].name.compare(name) == 0)
        return &table[i];
    return nullptr;
}

} // namespace

void registerProvider(string const& name, IObjectProvider* provider) {
    vector<ProviderEntry>& table = registry();
    unsigned int i = lowerBound(name);
    if (i < table.size() && table[i].name.compare(name) == 0)
        return;
    ProviderEntry entry;
    entry.name = name;
    entry.provider = provider;
    // Inserting at the lower bound keeps the table sorted, which lowerBound and find rely on.
    table.insert(table.begin() + i, entry);
}

void unregisterProvider(string const& name, IObjectProvider* provider) {
    vector<ProviderEntry>& table = registry();
    unsigned int i = lowerBound(name);
    // Both the name and the provider must match, so a stale unregister cannot drop another
    // provider that holds the name.
    if (i < table.size() && table[i].name.compare(name) == 0 && table[i].provider == provider)
        table.erase(table.begin() + i);
}

void lookupObject(string const& name, string const& key, unsigned int flags,
                  IObjectConsumer* consumer) {
    ProviderEntry* entry = find(name);
    if (!entry)
        return;
    // The entry may move while the provider runs: call through a copy.
    IObjectProvider* provider = entry->provider;
    provider->provide(key, flags, consumer);
}

string makeLookupKey(char const* text) {
    string key;
    // Stops at a null text, at its end, or after 10 characters: "Hello World" gives "hello-worl",
    // and a null text an empty key.
    for (unsigned int i = 0; text && text[i] && i < 10; ++i) {
        // Passed as unsigned char because isspace and tolower are undefined for negative values
        // other than EOF.
        unsigned char c = static_cast<unsigned char>(text[i]);
        key.push_back(isspace(c) ? '-' : static_cast<char>(tolower(c)));
    }
    return key;
}
