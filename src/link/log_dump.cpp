// Masked message dumps for the log (see log_dump.h). The dump itself masks
// the values, so a secret is hidden at whatever depth the dump expands it.
#include "link/log_dump.h"

#include "base/keys.h"
#include "base/stream.h"
#include "base/vector.h"

namespace {

// Secret keys without their type tag: a password is one field id whether it
// travels as a string or as a list of them.
vector<unsigned int>& secretIds() {
    // The password of saved devices, of their address book commands and of
    // the request a new process starts with, and the address book's master
    // password in that request: known from the start, before anything is
    // dumped. Never destroyed: a model's destructor at exit may still send,
    // and a message routed nowhere is dumped then.
    static vector<unsigned int>& ids =
        *new vector<unsigned int>{0x20000003u & kx::KEY_UNTAGGED, 0x200003f0u & kx::KEY_UNTAGGED};
    return ids;
}

// A key that carries secrets only within a scope: the messages of one
// command, or the messages nested under one container key, where its own
// number means what the container's writer gave it.
struct ScopedSecret {
    unsigned int scope;
    unsigned int id;
};

// Never destroyed, for the reason above.
vector<ScopedSecret>& commandSecrets() {
    static vector<ScopedSecret>& secrets = *new vector<ScopedSecret>;
    return secrets;
}

vector<ScopedSecret>& containerSecrets() {
    static vector<ScopedSecret>& secrets = *new vector<ScopedSecret>;
    return secrets;
}

// A scope that stands for every one of the list's scopes.
unsigned int const ANY_SCOPE = 0xFFFFFFFEu;

bool isSecretIn(vector<ScopedSecret> const& secrets, unsigned int scope, unsigned int key) {
    unsigned int id = key & kx::KEY_UNTAGGED;
    for (ScopedSecret const& secret : secrets) {
        if ((secret.scope == scope || scope == ANY_SCOPE) && secret.id == id)
            return true;
    }
    return false;
}

void addScopedSecret(vector<ScopedSecret>& secrets, unsigned int scope, unsigned int key) {
    if (!isSecretIn(secrets, scope, key))
        secrets.push_back(ScopedSecret{scope, key & kx::KEY_UNTAGGED});
}

bool isSecretInside(unsigned int key, unsigned int const* outer, unsigned int depth) {
    for (unsigned int i = 0; i < depth; ++i) {
        if (isSecretIn(containerSecrets(), outer[i], key))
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
    addScopedSecret(containerSecrets(), container, key);
}

void addSecretLogKey(unsigned int key) {
    if (!isSecretLogKey(key))
        secretIds().push_back(key & kx::KEY_UNTAGGED);
}

bool isSecretLogKey(unsigned int key) {
    unsigned int id = key & kx::KEY_UNTAGGED;
    for (unsigned int known : secretIds()) {
        if (known == id)
            return true;
    }
    return false;
}

void dumpForLog(ostream& out, kx::message const& message) {
    dumpAs(out, message, commandOfDump(message));
}

void dumpReplyForLog(ostream& out, kx::message const& reply, unsigned int answeredCommand) {
    dumpAs(out, reply, reply.hasU32(kx::SYS_CMD) ? commandOfDump(reply) : answeredCommand);
}
