// The test host's descriptor harness: it reads a descriptor file and either
// builds each container of its services as a plain container type and opens
// one container's table (its columns over an object map at the type's path)
// and the form of its first object, or makes the file's services as the
// program does and lets a step script drive the windows of their containers
// (host_descriptor_steps.h), in the host's workspace.
#pragma once

class CType;
class IObject;
class ITableWindow;
class IWindowProducer;
class ObjectMap;
class ObjectWindow;

// Takes --descriptors FILE, --container NAME, --steps SCRIPT and
// --step-shots FOLDER for the option table.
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
// The --steps script and the --step-shots folder; null when not given.
char const* descriptorSteps();
char const* descriptorShots();
// Reads the file and makes its services as the program does (each
// container by the container factory), then initializes and starts them;
// logs "container TITLE in SERVICE" for each container kept. False (logged)
// when the file cannot be read or no container has the --container title.
bool loadDescriptorServices();
// The producer of the window of the container with that title (null: the
// --container one), as the launcher opens it; null when none.
IWindowProducer* descriptorProducer(char const* title);
// Drops what the harness holds.
void releaseDescriptors();
