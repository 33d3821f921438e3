// The one budget for what devices can make the program hold: the bytes the
// objects of every map take together (their records and what their values
// allocate, as IObject::footprint tells), never the bytes of the records
// that made them. A descriptor can make a 128 KiB object out of a 9-byte
// record, so only what the objects take bounds what the device controls.
//
// The budget is a share of the machine (a quarter of its physical memory or
// of the limit the system sets the process, whichever is less), between a
// floor that any machine the program runs on has and a ceiling that a 32-bit
// address space holds beside everything else. The rule and so the value are
// the same in the 32-bit and the 64-bit program. A small table still opens
// when large ones took the budget: small tables draw together on one fixed
// allowance past it, so that however many tables a device declares, what
// they hold stays within the budget and that allowance.
#pragma once

unsigned long long const OBJECT_BUDGET_LEAST = 64ull * 1024 * 1024;
unsigned long long const OBJECT_BUDGET_MOST = 1024ull * 1024 * 1024;
unsigned int const OBJECT_BUDGET_SHARE = 4;
// A table is small while its objects take at most a sixteenth of the
// budget, and never more than this.
unsigned long long const SMALL_TABLE_BYTES = 4ull * 1024 * 1024;
unsigned int const SMALL_TABLE_SHARE = 16;
// The allowance small tables share past the budget: this many small tables'
// worth.
unsigned int const SMALL_TABLES_IN_ALLOWANCE = 4;

// The budget the rule gives a machine (or process limit) of so many bytes.
unsigned long long objectBudgetFor(unsigned long long machineBytes);
// The budget in force: the rule applied to this machine, read once.
unsigned long long objectBudget();
// Replaces the budget (for tests and test programs); 0 restores the rule's.
void setObjectBudget(unsigned long long bytes);

// The bytes that the maps' objects take now, and the most they took.
unsigned long long objectBytesHeld();
unsigned long long objectBytesPeak();
void takeObjectBytes(unsigned long long bytes);
void giveObjectBytes(unsigned long long bytes);
// Whether the objects take more than the budget.
bool objectBudgetSpent();
// Whether a table whose objects take so many bytes is small: it may draw on
// the small tables' allowance.
bool isSmallTable(unsigned long long bytes);
// The bytes small tables may hold together past the budget.
unsigned long long smallTablesAllowance();
// Whether a table whose objects take so many bytes is to give them up: a
// large one once the objects of all tables spent the budget, a small one
// once they spent the small tables' allowance too.
bool tableOverBudget(unsigned long long tableBytes);
