// The columns of the connect window's lists: text columns over the records'
// fields (connect_lists.h), with a display-only convertor for a Pelux
// neighbour's path of MAC addresses.
#include <windows.h>

#include "app/connect_lists.h"

#include "fields/address_convertors.h"
#include "fields/convertor.h"
#include "fields/enum_convertors.h"
#include "fields/number_convertors.h"
#include "fields/text_convertors.h"
#include "fields/time_convertors.h"
#include "objwin/table_pane.h"
#include "uik/enumeration.h"
#include "widgets/column_kinds.h"

namespace {

unsigned int const END = 0xFFFFFFFFu;
// The same names as the neighbour type's Type choice in connect_lists.cpp, so the column and the
// filter show the same words.
char const* TYPE_NAMES[] = {"IPv4 only", "IPv6 only", nullptr};

// One element per hop, each the raw bytes of one MAC address, the same form as a raw MAC field.
typedef vector<vector<unsigned char>> MacPath;

// A Pelux neighbour's path for display: its MAC addresses joined by commas.
// Shown only, never typed.
class MacPathConvertor : public IConvertor {
public:
    // One MAC convertor serves every element of every path.
    MacPathConvertor() : m_mac(macAddressConvertor(true)) {}
    string toString(void const* value) override {
        MacPath const& path = *static_cast<MacPath const*>(value);
        string text;
        for (unsigned int i = 0; i < path.size(); ++i) {
            if (i > 0)
                text += ",";
            // Elements are joined by a bare comma: a path of two addresses shows as
            // "first,second", and an empty path as an empty text.
            text += m_mac->toString(&path[i]);
        }
        return text;
    }
    // fromString does nothing and isValid refuses every text, so typing in this column can never
    // change a path.
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    // An empty path counts as no value.
    bool hasValue(void const* value) override {
        return !static_cast<MacPath const*>(value)->empty();
    }
    void setDefault(void* value) override { static_cast<MacPath*>(value)->clear(); }
    string describe() override { return "MAC address list"; }
    // Sorting compares the joined texts, not the hop counts, so a path that is a prefix of
    // another, such as "x" and "x,y", sorts first.
    bool less(void const* a, void const* b) override {
        string left = toString(a), right = toString(b);
        return left < right;
    }

private:
    Reference<IConvertor> m_mac;
};

// The member type must match how the field is stored: mbr_type_string for texts, mbr_type_Raw for
// byte vectors, and mbr_type_generic with the byte size for fixed-size values, such as 4 for the
// numbers.
template <class R, class T>
void addTextColumn(ITablePane* pane, T R::*field, member_type* type, IConvertor* convertor,
                   char const* title, unsigned int width) {
    member m = memberOf(field, type);
    pane->addColumn(createTextColumn(m, convertor, true), title, width, string(), true, nullptr);
    destroy(m);
}

} // namespace

// The columns follow the visible slots of createManagedType in order, title and width; the
// password and the flags get no column.
void addManagedColumns(ITablePane* pane) {
    typedef ManagedRecord R;
    member_type* text = mbr_type_string();
    addTextColumn(pane, &R::address, text, textConvertor(0, END, false), "Address", 250);
    addTextColumn(pane, &R::user, text, textConvertor(0, END, false), "User", 100);
    addTextColumn(pane, &R::session, text, textConvertor(0, END, false), "Session", 120);
    addTextColumn(pane, &R::group, text, textConvertor(0, END, false), "Group", 80);
    addTextColumn(pane, &R::agent, text, textConvertor(0, END, false), "Pelux Agent", 100);
    addTextColumn(pane, &R::note, text, textConvertor(0, END, false), "Note", 200);
}

void addNeighbourColumns(ITablePane* pane) {
    typedef NeighbourRecord R;
    member_type* text = mbr_type_string();
    addTextColumn(pane, &R::mac, mbr_type_Raw(), macAddressConvertor(true), "MAC Address", 120);
    addTextColumn(pane, &R::address, mbr_type_generic(sizeof(IP6Address)),
                  ipv6AddressConvertor(true, true), "IP Address", 120);
    addTextColumn(pane, &R::identity, text, textConvertor(0, END, false), "Identity", 100);
    addTextColumn(pane, &R::version, text, textConvertor(0, END, true), "Version", 60);
    addTextColumn(pane, &R::board, text, textConvertor(0, END, true), "Board", 100);
    addTextColumn(pane, &R::uptime, mbr_type_generic(4), timeIntervalConvertor(0, END, 1), "Uptime",
                  80);
    // The Type column shows the neighbour's type by the names in TYPE_NAMES through the enum
    // convertor.
    Reference<IEnum> types(createEnum(TYPE_NAMES));
    addTextColumn(pane, &R::type, mbr_type_generic(4), enumConvertor(types, 0, true), "Type", 80);
}

void addPeluxNeighbourColumns(ITablePane* pane) {
    typedef PeluxNeighbourRecord R;
    member_type* text = mbr_type_string();
    member_type* number = mbr_type_generic(4);
    addTextColumn(pane, &R::address, mbr_type_Raw(), macAddressConvertor(true), "Address", 120);
    addTextColumn(pane, &R::cost, number, numberConvertor(0, END), "Cost", 50);
    addTextColumn(pane, &R::hops, number, numberConvertor(0, END), "Hops", 50);
    // The path needs its own convertor, since no stock one formats a list of MAC addresses; its
    // member type is sized to the whole vector.
    addTextColumn(pane, &R::path, mbr_type_generic(sizeof(MacPath)), new MacPathConvertor(), "Path",
                  120);
    addTextColumn(pane, &R::l2mtu, number, numberConvertor(0, END), "L2MTU", 60);
    addTextColumn(pane, &R::identity, text, textConvertor(0, END, false), "Identity", 80);
    addTextColumn(pane, &R::version, text, textConvertor(0, END, false), "Version", 80);
    addTextColumn(pane, &R::board, text, textConvertor(0, END, false), "Board", 80);
}
