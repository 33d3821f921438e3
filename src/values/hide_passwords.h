// The session's Hide Passwords option as the password convertors and columns
// read it: the current setting and the notifier that fires when it changes.
// The main window switches it with setHidePasswords; it starts on. Views
// follow it through its IValue form, like any other bool switch.
#pragma once

class IValue;
class Notifier;

bool hidePasswords();
// Lives for the whole process; callers add their own reference when they
// keep it.
Notifier* getHidePasswordsEvent();
// Stores the setting and, when it changed, fires the notifier.
void setHidePasswords(bool hide);
// The setting as an IValue: value() points to the current bool; its value
// listeners hear every switch. Lives for the whole process.
IValue* getHidePasswordsFlag();
