// The keys a descriptor's secrets travel under, told to the log's dumps as
// its types bind them, so that no dump of a device record, a commit or an
// error reply echoing one shows a stored or typed secret (link/log_dump.h).
//
// A slot says where its secret lies (Slot::registerLogSecrets): a secret or
// password under its own text key, a typed list of them under the list's
// key, and the kinds that hold one (wrappers, unions, tuples, groups, list
// pairs) through the slots they hold. A list of records and a nested object
// write their slots into nested messages, whose keys the writer numbers
// itself: those keys are secret within the container key only. A key of
// the object's own record is secret in every message: the record travels at
// the top of a commit, in STD_OBJS of a load or a notice, in an error reply
// that echoes a commit, and in device messages that may name no command or
// route, so no narrower scope is sure to hold it. Registering is idempotent:
// a descriptor bound again at the next login adds nothing.
#pragma once

#include "base/vector.h"

class CType;
class IField;

// The container of a slot that lies in the object's own record.
unsigned int const OWN_RECORD = 0xFFFFFFFFu;

// Registers the text keys the field writes (its strings and string lists)
// as secret within the container, or in every message for OWN_RECORD.
void registerSecretTexts(IField* field, unsigned int container);
// The keys of the nested messages the field writes its slots into (a list
// of records, a nested object); none for a field of plain values.
void nestedMessageKeys(IField* field, vector<unsigned int>& keys);
// Every slot of the type, in the type's own record.
void registerTypeSecrets(CType& type);
