// Feeds arbitrary messages to the Pelux connection's reply readers and to
// the neighbour list's row mapping (the row read through the list's own
// type, as the window reads a chosen row), and the same bytes as a target's
// address text to the overlay-session request. An address taken from a row
// is a whole MAC text or nothing; a request is made only for six bytes.
#include "app/connect_lists.h"
#include "app/neighbour_choice.h"
#include "app/pelux_messages.h"
#include "base/keys.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "gen/container_map.h"
#include "native_font.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

struct PeluxList {
    PeluxList() : type(createPeluxNeighbourType()), list(type->createContainer()) {}
    CMap* type;
    Reference<ObjectMap> list;
};

void readRow(kx::message const& row) {
    static PeluxList* pelux = new PeluxList;
    Reference<IObject> object(pelux->list->createObject(row, 1));
    if (!object || !object->getPacker())
        return;
    object->getPacker()->load(row, object);
    NeighbourChoice choice = choosePeluxNeighbour(object.get());
    if (!choice.address.empty() && choice.address.size() != 17)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 4096)
        return 0;
    kx::message reply;
    if (reply.unflatten(data, static_cast<unsigned int>(size))) {
        readPeluxStatus(reply);
        peluxCheckError(readPeluxSettings(reply));
        PeluxSessionReply session = readPeluxSession(reply);
        if (!session.error.empty() && session.route != 0)
            abort();
        unsigned int id = 0;
        readPeluxListId(reply, id);
        readRow(reply);
    }
    string address(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size));
    kx::message request;
    if (makePeluxSessionRequest(address, "admin", "pw", request) &&
        request.getRaw(pelux::TARGET_MAC).size() != 6)
        abort();
    return 0;
}
