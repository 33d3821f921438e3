// Message dumps for the log with secrets masked: the values of password
// fields, and of every key registered as secret, show as "********" at the
// top level and in nested messages at every depth. Key material travels in
// raw fields, whose dump shows only their length.
#pragma once

#include "base/message.h"

class ostream;

// Adds a key whose string values (single or in an array, whatever its type
// tag says) the log never shows.
void addSecretLogKey(unsigned int key);
// True for a key whose values the log masks.
bool isSecretLogKey(unsigned int key);
// The message's dump with an empty prefix at indent 0, secrets masked.
void dumpForLog(ostream& out, kx::message const& message);
