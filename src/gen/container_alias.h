// The alias container: shows another service's window under this service,
// so that one window can appear under several launcher entries. Its window
// is whatever its context-menu slot opens (a container of a service found
// by group and name); what it opens is started, run or committed at once.
#pragma once

class CType;
class SContextMenu;
struct JSNode;

// A new alias container with the title.
CType* calias(char const* title);
// The alias's context-menu slot (null for any other type).
SContextMenu* aliasMenuOf(CType* type);
// The descriptor reader: the common keys, "open" (the container), "group"
// and "tab" (the service), "link" (carried values), then "c" and "alias".
CType* aliasContainerFromNode(JSNode* node);
