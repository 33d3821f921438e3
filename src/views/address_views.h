// The address and link views. The IPv4 view edits an address and accepts a
// host name too: validating the form resolves the name in the background
// and the view stores the address it resolves to. The link view shows the
// name of the object a field refers to as a link that opens that object's
// window. Both factories return a new view with a count of 0.
#pragma once

#include "base/string.h"

class IConvertor;
class IEnum;
class IView;

// data: the address in network byte order; convertor: the IPv4 convertor.
IView* ipAddressView(string const& name, unsigned int* data, IConvertor* convertor);
// names: the objects' names by id; it answers 1005 with their object map.
IView* hyperlinkView(string const& name, unsigned int* data, IEnum* names);

class IObject;

// What opens a linked object's window. The window manager installs its
// own; until one is installed a click opens nothing. Returns the previous.
typedef void (*LinkOpener)(IObject* object);
LinkOpener setLinkOpener(LinkOpener opener);
