// The keys of a descriptor's secrets for the log (see secret_log_keys.h). A
// field lists the keys it writes when asked to unset itself from a message
// (IField::unset): asked of an empty one, that is the list and no more.
#include "gen/secret_log_keys.h"

#include "base/keys.h"
#include "base/message.h"
#include "data/packer.h"
#include "gen/ctype.h"
#include "link/log_dump.h"

namespace {

// The keys the field writes, with their type tags.
vector<unsigned int> keysOf(IField* field) {
    if (!field)
        return vector<unsigned int>();
    kx::message probe;
    field->unset(probe);
    if (!probe.hasArray(kx::SYS_UNSET))
        return vector<unsigned int>();
    return probe.getU32ArrayRef(kx::SYS_UNSET);
}

bool carriesText(unsigned int key) {
    unsigned int tag = kx::keyTag(key);
    return tag == kx::TAG_STRING || tag == kx::TAG_STRING_ARRAY;
}

bool nestsMessages(unsigned int key) {
    unsigned int tag = kx::keyTag(key);
    return tag == kx::TAG_MESSAGE || tag == kx::TAG_MESSAGE_ARRAY;
}

} // namespace

void registerSecretTexts(IField* field, unsigned int container) {
    for (unsigned int key : keysOf(field)) {
        // A text slot without an "id" keeps a field that never meets a key.
        if (!carriesText(key) || isNoKey(key))
            continue;
        if (container == OWN_RECORD)
            addSecretLogKey(key);
        else
            addSecretLogKeyWithin(container, key);
    }
}

void nestedMessageKeys(IField* field, vector<unsigned int>& keys) {
    for (unsigned int key : keysOf(field))
        if (nestsMessages(key) && !isNoKey(key))
            keys.push_back(key);
}

void registerTypeSecrets(CType& type) {
    // Every slot the list holds lies in the type's own record, a composite's
    // members too (registered again through their owner: no matter).
    for (unsigned int i = 0; i < type.slotCount(); ++i)
        if (Slot* slot = type.slotAt(i))
            slot->registerLogSecrets(OWN_RECORD, 0);
}
