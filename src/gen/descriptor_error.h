// Descriptor errors: a device's descriptor that names something missing, or
// breaks a rule the generator relies on, is outside input. It is reported with
// the line "ASSERT in " and our own source file and line, and the container
// whose slots hold the fault is refused, wherever in its slots the fault
// lies: it never stops the program. A condition entry that names a missing
// slot or reads its slot as another kind is refused alone, with a log line
// of its own, and never holds.
#pragma once

// Writes "ASSERT in <file>:<line>" to the log; file is shortened to the part
// after "src/".
void descriptorAssert(char const* file, unsigned int line);

#define DESCRIPTOR_ASSERT() descriptorAssert(__FILE__, __LINE__)

// How many assert lines were written so far. A container type compares it
// around reading and realizing its slots: any fault found there, even one
// whose slot was only left out (a composite's broken inner slot), refuses
// the container.
unsigned int descriptorFaultCount();

class SlotMaster;

// Writes the assert line for the caller's file and line, and refuses the
// container type the master builds, if it is one: its service leaves it out.
void refuseType(SlotMaster* master, char const* file, unsigned int line);

#define DESCRIPTOR_REFUSE(master) refuseType(master, __FILE__, __LINE__)

// How deep composite, holder and predicate nodes may nest in a descriptor.
unsigned int const DESCRIPTOR_MAX_DEPTH = 32;
