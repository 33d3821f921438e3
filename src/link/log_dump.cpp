// Masked message dumps for the log (see log_dump.h). The dump itself masks
// the values, so a secret is hidden at whatever depth the dump expands it.
#include "link/log_dump.h"

#include "base/keys.h"
#include "base/stream.h"
#include "base/tree.h"

namespace {

// Secret keys without their type tag: a password is one field id whether it
// travels as a string or as a list of them. Sets, so that a descriptor bound
// at every login adds nothing after its first and a large one stays quick.
tree<unsigned int>& secretIds() {
    // The password of saved devices, of their address book commands and of
    // the request a new process starts with, and the address book's master
    // password in that request: known from the start, before anything is
    // dumped. Never destroyed: a model's destructor at exit may still send,
    // and a message routed nowhere is dumped then.
    static tree<unsigned int>& ids = *[] {
        tree<unsigned int>* known = new tree<unsigned int>;
        known->insertUnique(0x20000003u & kx::KEY_UNTAGGED);
        known->insertUnique(0x200003f0u & kx::KEY_UNTAGGED);
        return known;
    }();
    return ids;
}

// A key that carries secrets only within a scope: the messages of one
// command, or the messages nested under one container key, where its own
// number means what the container's writer gave it. The key's id leads, so
// that the entries of one id, whatever their scope, lie together.
typedef tree<unsigned long long> ScopedSecrets;

unsigned long long scopedEntry(unsigned int id, unsigned int scope) {
    return static_cast<unsigned long long>(id) << 32 | scope;
}

// Never destroyed, for the reason above.
ScopedSecrets& commandSecrets() {
    static ScopedSecrets& secrets = *new ScopedSecrets;
    return secrets;
}

// Scoped by the container's id without its tag: a list of records and one
// record under the same number are one container.
ScopedSecrets& containerSecrets() {
    static ScopedSecrets& secrets = *new ScopedSecrets;
    return secrets;
}

// A scope that stands for every one of the list's scopes.
unsigned int const ANY_SCOPE = 0xFFFFFFFEu;

bool isSecretIn(ScopedSecrets const& secrets, unsigned int scope, unsigned int key) {
    unsigned int id = key & kx::KEY_UNTAGGED;
    if (scope != ANY_SCOPE)
        return secrets.contains(scopedEntry(id, scope));
    ScopedSecrets::iterator first = secrets.lower_bound(scopedEntry(id, 0));
    return first != secrets.end() && (*first >> 32) == id;
}

void addScopedSecret(ScopedSecrets& secrets, unsigned int scope, unsigned int key) {
    secrets.insertUnique(scopedEntry(key & kx::KEY_UNTAGGED, scope));
}

bool isSecretInside(unsigned int key, unsigned int const* outer, unsigned int depth) {
    for (unsigned int i = 0; i < depth; ++i) {
        if (isSecretIn(containerSecrets(), outer[i] & kx::KEY_UNTAGGED, key))
            return true;
    }
    return false;
}

// The command of the message being dumped on this thread: the dump's key
// test is told the key and the keys it is nested in, not the command.
unsigned int const NO_COMMAND = 0xFFFFFFFFu;
// A reply to an unknown request: any command's secrets.
unsigned int const ANY_COMMAND = ANY_SCOPE;
thread_local unsigned int t_dumpedCommand = NO_COMMAND;

// A request or notice names its command; a reply does not.
unsigned int commandOfDump(kx::message const& message) {
    if (message.hasU32(kx::SYS_CMD))
        return message.getU32(kx::SYS_CMD, NO_COMMAND);
    if (message.getU32(kx::SYS_TYPE, kx::TYPE_REQUEST) == kx::TYPE_REPLY)
        return ANY_COMMAND;
    return NO_COMMAND;
}

bool isSecretInDump(unsigned int key, unsigned int const* outer, unsigned int depth) {
    return isSecretLogKey(key) || isSecretInside(key, outer, depth) ||
           (t_dumpedCommand != NO_COMMAND && isSecretIn(commandSecrets(), t_dumpedCommand, key));
}

void dumpAs(ostream& out, kx::message const& message, unsigned int command) {
    unsigned int outer = t_dumpedCommand;
    t_dumpedCommand = command;
    message.dump(out, "", 0, isSecretInDump);
    t_dumpedCommand = outer;
}

} // namespace

void addSecretLogKeyOfCommand(unsigned int command, unsigned int key) {
    addScopedSecret(commandSecrets(), command, key);
}

void addSecretLogKeyWithin(unsigned int container, unsigned int key) {
    addScopedSecret(containerSecrets(), container & kx::KEY_UNTAGGED, key);
}

void addSecretLogKey(unsigned int key) {
    secretIds().insertUnique(key & kx::KEY_UNTAGGED);
}

bool isSecretLogKey(unsigned int key) {
    return secretIds().contains(key & kx::KEY_UNTAGGED);
}

void dumpForLog(ostream& out, kx::message const& message) {
    dumpAs(out, message, commandOfDump(message));
}

void dumpReplyForLog(ostream& out, kx::message const& reply, unsigned int answeredCommand) {
    dumpAs(out, reply, reply.hasU32(kx::SYS_CMD) ? commandOfDump(reply) : answeredCommand);
}

unsigned int secretLogKeyCount() {
    return secretIds().size() + commandSecrets().size() + containerSecrets().size();
}
