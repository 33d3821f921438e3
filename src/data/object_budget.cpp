// The budget of the objects devices make: its rule, the machine it reads
// once, and the count that maps take from and give back to.
#include "data/object_budget.h"

#include "base/physical_memory.h"

namespace {

// setObjectBudget(0) puts this back to 0, so the next objectBudget() reads the machine again.
unsigned long long g_budget = 0; // 0: not yet read from the machine
unsigned long long g_held = 0;
unsigned long long g_peak = 0;

// Example: 16 GiB installed with a 2 GiB process limit gives 2 GiB.
unsigned long long machineBytes() {
    unsigned long long installed = installedPhysicalMemory();
    unsigned long long limit = processMemoryLimit();
    return limit < installed ? limit : installed;
}

// Example: a 256 MiB budget gives 16 MiB, capped at 4 MiB; a 32 MiB budget gives 2 MiB.
unsigned long long smallTableBytes() {
    unsigned long long small = objectBudget() / SMALL_TABLE_SHARE;
    return small < SMALL_TABLE_BYTES ? small : SMALL_TABLE_BYTES;
}

} // namespace

// Example: 8 GiB gives a 2 GiB share, capped at 1 GiB; 128 MiB gives 32 MiB, raised to 64 MiB.
unsigned long long objectBudgetFor(unsigned long long machine) {
    unsigned long long share = machine / OBJECT_BUDGET_SHARE;
    if (share < OBJECT_BUDGET_LEAST)
        return OBJECT_BUDGET_LEAST;
    return share < OBJECT_BUDGET_MOST ? share : OBJECT_BUDGET_MOST;
}

unsigned long long objectBudget() {
    if (g_budget == 0)
        g_budget = objectBudgetFor(machineBytes());
    return g_budget;
}

void setObjectBudget(unsigned long long bytes) {
    g_budget = bytes;
}

unsigned long long objectBytesHeld() {
    return g_held;
}

unsigned long long objectBytesPeak() {
    return g_peak;
}

void takeObjectBytes(unsigned long long bytes) {
    g_held += bytes;
    if (g_held > g_peak)
        g_peak = g_held;
}

void giveObjectBytes(unsigned long long bytes) {
    // Giving back more than is held leaves 0 rather than wrapping around.
    g_held = bytes < g_held ? g_held - bytes : 0;
}

bool objectBudgetSpent() {
    return g_held > objectBudget();
}

bool isSmallTable(unsigned long long bytes) {
    return bytes <= smallTableBytes();
}

unsigned long long smallTablesAllowance() {
    return SMALL_TABLES_IN_ALLOWANCE * smallTableBytes();
}

// Example: with a 1 GiB budget and 1 GiB plus 10 MiB held, a 2 MiB table stays, because 10 MiB is
// within the 16 MiB allowance, while a 100 MiB table gives its objects up.
bool tableOverBudget(unsigned long long tableBytes) {
    if (!objectBudgetSpent())
        return false;
    return !isSmallTable(tableBytes) || g_held > objectBudget() + smallTablesAllowance();
}
