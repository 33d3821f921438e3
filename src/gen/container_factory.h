// The container factory: turns a container node of a service's descriptor
// into the container type its "type" names, read by that kind's reader.
#pragma once

class CType;
struct JSNode;

// A new container (not yet realized) or null: a node without a string
// "type" gives none silently; an unknown type text logs
// "unkown container type " with the text and gives none, so that the
// service is built without it.
CType* createCType(JSNode* node);
