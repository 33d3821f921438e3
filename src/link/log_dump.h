// Message dumps for the log with secrets masked: the values of password
// fields are replaced before the dump is written. Key material travels in raw
// fields, whose dump shows only their length.
#pragma once

#include "base/message.h"

class ostream;

// Adds a string key whose values the log never shows.
void addSecretLogKey(unsigned int key);
// A copy of the message with every secret value replaced, at the top level
// and in the nested records of STD_OBJS.
kx::message maskSecrets(kx::message const& message);
// maskSecrets, then the message's dump with an empty prefix at indent 0.
void dumpForLog(ostream& out, kx::message const& message);
