// The container factory's rows: one per container kind, each naming the
// kind's descriptor reader (the common keys, the kind's own keys, then the
// slot list and "alias", as the kind reads them). A kind joins with one row.
#include "gen/container_factory.h"

#include "base/stream.h"
#include "gen/container_action.h"
#include "gen/container_alias.h"
#include "gen/container_doit.h"
#include "gen/container_item.h"
#include "gen/container_map.h"
#include "gen/container_query.h"
#include "gen/container_setup.h"
#include "gen/jsnode.h"

#include <string.h>

namespace {

// One row of the factory: the "type" text and the kind's reader.
struct ContainerKind {
    char const* type;
    CType* (*read)(JSNode* node);
};

ContainerKind const KINDS[] = {
    {"map", mapContainerFromNode},
    {"item", itemContainerFromNode},
    {"setup", setupContainerFromNode},
    {"action", actionContainerFromNode},
    {"query", queryContainerFromNode},
    {"doit", doitContainerFromNode},
    {"termopen", terminalContainerFromNode},
    {"alias", aliasContainerFromNode},
    {nullptr, nullptr},
};

} // namespace

CType* createCType(JSNode* node) {
    JSNode* type = node ? node->getType() : nullptr;
    if (!type)
        return nullptr;
    for (ContainerKind const* kind = KINDS; kind->type; ++kind)
        if (strcmp(kind->type, type->value.text) == 0)
            return kind->read(node);
    logStream << "unkown container type " << type->value.text << endl;
    return nullptr;
}
