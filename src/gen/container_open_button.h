// The toolbar button through which a running container offers itself in a
// service's window: titled with the container's title, it opens the window
// of the container's object (its holder's object, its setup, action, query
// or command record) through the window manager at each click.
#pragma once

class CType;
class IBase;

// Adds the button at the end of the window's toolbar (cast 3); a window
// without a toolbar, or a container without a title, gets none.
void addOpenObjectButton(IBase* window, CType* type);
