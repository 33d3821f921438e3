// The test host's descriptor harness: it reads a descriptor file, builds
// each container of its services as a plain container type, and opens one
// container's table (its columns over an object map at the type's path) and
// the form of its first object, in the host's workspace.
#pragma once

class CType;
class IObject;
class ITableWindow;
class ObjectMap;
class ObjectWindow;

// Takes --descriptors FILE and --container NAME for the option table.
bool takeDescriptorOption(int argc, char** argv, int& i);
// Whether both were given.
bool descriptorOptionsGiven();
// Reads the file and builds its containers; logs "container NAME realized"
// or "container NAME refused" for each. False (logged) when the file cannot
// be read or the named container is not among them.
bool loadDescriptors();
// The named container's type, its map (open) and its table window (opened
// in the workspace); null before loadDescriptors.
CType* descriptorType();
ObjectMap* descriptorMap();
ITableWindow* openDescriptorTable();
// The table window openDescriptorTable opened; null before it and after
// releaseDescriptors.
ITableWindow* descriptorTable();
// The object's form in the workspace; null when the type gives none.
ObjectWindow* openDescriptorForm(IObject* object);
// Drops what the harness holds.
void releaseDescriptors();
