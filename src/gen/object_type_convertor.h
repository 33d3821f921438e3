// The convertor of the object-type slot: the value it is handed is a
// descriptor object's record, that is the object itself, and its text is
// the title of the object's container type, so a table over several types
// shows each row's type. The kind is read-only: no text parses.
#pragma once

class IConvertor;

// A new convertor (count 0).
IConvertor* objectTypeConvertor();
