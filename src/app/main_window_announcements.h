// The device's announcements after the session's windows are restored: the
// default configuration at {24, 8} (keep it, remove it, or read the script
// behind it) and the free-text system note at {48, 5}. What the replies
// carry and the texts shown are read here, apart from the boxes.
#pragma once

#include "base/message.h"
#include "base/string.h"

unsigned int const DEFAULT_CONFIG_KEEP_COMMAND = 11;
unsigned int const DEFAULT_CONFIG_REMOVE_COMMAND = 12;

// {24, 8} and {48, 5}, each with its end mark.
unsigned int const* defaultConfigurationPath();
unsigned int const* systemNotePath();

struct DefaultConfiguration {
    // The announcement and the fixed text about the buttons.
    string text;
    // The commands that add and remove the configuration.
    string script;
};

// False for an error reply (ignored without a message).
bool readDefaultConfiguration(kx::message const& reply, DefaultConfiguration& out);
// True when the reply is not an error, asks for the note and has a text.
bool readSystemNote(kx::message const& reply, string& text);
