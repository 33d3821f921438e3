// The neighbour lists' address rules and their field readers (see
// neighbour_choice.h).
#include "app/neighbour_choice.h"

#include "base/member.h"
#include "data/object.h"
#include "gen/slot_ref.h"

#include <stdio.h>

namespace {

// The field is looked up by its title and asked for as the wanted member type; whenever this gives
// a null pointer, each reader below falls back to an empty or zero value.
void const* typedField(char const* title, IObject* record, member_type* wanted) {
    ASlotRef ref(title);
    return typedFieldPtr(ref, record, wanted);
}

vector<unsigned char> rawField(char const* title, IObject* record) {
    void const* at = typedField(title, record, mbr_type_Raw());
    return at ? *static_cast<vector<unsigned char> const*>(at) : vector<unsigned char>();
}

string textField(char const* title, IObject* record) {
    void const* at = typedField(title, record, mbr_type_string());
    return at ? *static_cast<string const*>(at) : string();
}

unsigned int numberField(char const* title, IObject* record) {
    void const* at = typedField(title, record, mbr_type_generic(sizeof(unsigned int)));
    return at ? *static_cast<unsigned int const*>(at) : 0;
}

bool flagField(char const* title, IObject* record) {
    // A flag is one byte, and any non-zero byte counts as true.
    void const* at = typedField(title, record, mbr_type_generic(1));
    return at && *static_cast<unsigned char const*>(at) != 0;
}

IP6Address addressField(char const* title, IObject* record) {
    void const* at = typedField(title, record, mbr_type_generic(sizeof(IP6Address)));
    return at ? *static_cast<IP6Address const*>(at) : IP6Address();
}

} // namespace

string macAddressText(vector<unsigned char> const& mac) {
    if (mac.size() != 6)
        return string();
    // 17 characters hold six two-digit hex bytes and five colons, plus the terminator; each byte
    // prints as two uppercase digits, e.g. 0x0a as "0A".
    char text[18];
    snprintf(text, sizeof text, "%2.2X:%2.2X:%2.2X:%2.2X:%2.2X:%2.2X", mac[0], mac[1], mac[2],
             mac[3], mac[4], mac[5]);
    return string(text);
}

string neighbourAddressText(NeighbourFields const& fields, int column) {
    // A real IPv6 address goes in brackets, as a web address must have it.
    if (fields.ovik && fields.ip.isV4Mapped())
        return "http://" + fields.ip.toString(true) + "/";
    if (fields.ovik)
        return "http://[" + fields.ip.toString(false) + "]/";
    // Outside the MAC column, an unspecified IP also falls back to the MAC text.
    if (column == 0 || fields.ip.isUnspecified())
        return macAddressText(fields.mac);
    if (fields.ip.isV4Mapped())
        return fields.ip.toString(true);
    // The zone is the interface index after '%', e.g. index 12 gives "%12" inside the brackets.
    char zone[16];
    snprintf(zone, sizeof zone, "%%%u", fields.interfaceIndex);
    return "[" + fields.ip.toString(false) + zone + "]";
}

NeighbourChoice chooseNeighbour(IObject* record, int column) {
    NeighbourChoice choice;
    if (!record)
        return choice;
    NeighbourFields fields;
    fields.ip = addressField("IP Address", record);
    fields.ovik = flagField("Ovik", record);
    fields.mac = rawField("MAC Address", record);
    fields.interfaceIndex = numberField("Interface", record);
    // Any non-null record counts as chosen, even when its fields are missing and the address comes
    // out empty.
    choice.chosen = true;
    choice.address = neighbourAddressText(fields, column);
    choice.note = textField("Identity", record);
    return choice;
}

NeighbourChoice choosePeluxNeighbour(IObject* record) {
    NeighbourChoice choice;
    if (!record)
        return choice;
    choice.chosen = true;
    choice.address = macAddressText(rawField("Address", record));
    choice.note = textField("Identity", record);
    return choice;
}
