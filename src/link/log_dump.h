// Message dumps for the log with secrets masked: the values of password
// fields, and of every key registered as secret, show as "********" at the
// top level and in nested messages at every depth. Key material travels in
// raw fields, whose dump shows only their length. A key that is a password
// only in one command's messages (the terminal start's key 1 is elsewhere an
// address or a login name) is registered for that command: masked in a
// message that carries the command, and in everything nested in it. A key
// of a nested record is registered for the key that holds the record. A
// descriptor's secrets are registered as its types bind them (gen's
// secret_log_keys.h). A reply
// carries no command, yet an error reply may echo its request's fields: it
// is masked by the command of the request it answers, and a reply whose
// request is not known (one routed nowhere) by every command's secrets.
#pragma once

#include "base/message.h"

class ostream;

// Adds a key whose string values (single or in an array, whatever its type
// tag says) the log never shows.
void addSecretLogKey(unsigned int key);
// Adds a key whose string values the log never shows in a message of the
// command (its SYS_CMD), the message being sent or a device's echo of it.
void addSecretLogKeyOfCommand(unsigned int command, unsigned int key);
// Adds a key whose string values the log never shows inside a message
// nested (at any depth) under the container key, whatever the container's
// type tag (one record or a list of them): a nested record's keys are
// numbered by its own writer, and the same number elsewhere is something
// else.
void addSecretLogKeyWithin(unsigned int container, unsigned int key);
// How many keys, scoped or not, the log masks: registering one twice adds
// nothing, so binding a descriptor again leaves the count as it was.
unsigned int secretLogKeyCount();
// True for a key whose values the log masks in every message.
bool isSecretLogKey(unsigned int key);
// The message's dump with an empty prefix at indent 0, secrets masked.
void dumpForLog(ostream& out, kx::message const& message);
// The dump of a reply to a request of the command, with that command's
// secrets masked as well.
void dumpReplyForLog(ostream& out, kx::message const& reply, unsigned int answeredCommand);
