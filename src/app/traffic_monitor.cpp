// The traffic monitor's drill-down (see traffic_monitor.h). Values are read
// and written only where the named slot holds the kind of value the rule
// expects (its member type): a number or a switch that the device describes
// otherwise is left as it is rather than overwritten with bytes of another
// shape.
#include "app/traffic_monitor.h"

#include "base/member.h"
#include "data/life_token.h"
#include "data/object.h"
#include "data/object_query.h"
#include "values/address_convertors.h"
#include "gen/container_query.h"
#include "gen/ctype.h"
#include "gen/service.h"
#include "objwin/table_pane.h"
#include "widgets/table.h"

namespace {

char const GLARIX_GROUP[] = "Tools";
char const GLARIX_NAME[] = "Glarix";
// glarixContainer looks up this service group, name and container.
char const GLARIX_CONTAINER[] = "Glarix";

// All 32 mask bits set: a network of exactly one address.
unsigned int const HOST_MASK = 0xFFFFFFFFu;

// The owner columns a click may land on.
enum GlarixColumn {
    // -1 is the column reported outside the owner columns. Any column not listed here reaches
    // activate's default case and changes nothing.
    OUTSIDE_COLUMNS = -1,
    PROTOCOL_COLUMN = 1,
    SRC_ADDRESS_COLUMN = 2,
    DST_ADDRESS_COLUMN = 3,
    VLAN_COLUMN = 4,
};

unsigned int* numberIn(ASlotRef const& ref, IObject* object) {
    // Null unless the slot holds a 4-byte member. The setters below rely on this to leave other
    // shapes untouched.
    return static_cast<unsigned int*>(typedFieldPtr(ref, object, mbr_type_generic(4)));
}

bool* switchIn(ASlotRef const& ref, IObject* object) {
    return static_cast<bool*>(typedFieldPtr(ref, object, mbr_type_generic(1)));
}

IPv4Network* networkIn(ASlotRef const& ref, IObject* object) {
    // A NumberPair field is treated as an address and a mask.
    return static_cast<IPv4Network*>(typedFieldPtr(ref, object, mbr_type_NumberPair()));
}

void setNumber(ASlotRef const& ref, IObject* object, unsigned int value) {
    if (unsigned int* field = numberIn(ref, object))
        *field = value;
}

void setSwitch(ASlotRef const& ref, IObject* object) {
    if (bool* field = switchIn(ref, object))
        *field = true;
}

void setNetwork(ASlotRef const& ref, IObject* object, unsigned int address, unsigned int mask) {
    if (IPv4Network* field = networkIn(ref, object)) {
        field->address = address;
        field->mask = mask;
    }
}

// The "Tools" service's "Glarix" container when it is a query; else null.
CQuery* glarixContainer() {
    DescriptorService* service = getService(GLARIX_GROUP, GLARIX_NAME);
    CType* container = service ? service->findContainer(GLARIX_CONTAINER) : nullptr;
    return container ? container->asQuery() : nullptr;
}

} // namespace

GlarixSlot::GlarixSlot()
    : m_rowProtocol("Protocol"), m_rowSrcAddress("Src. Address"), m_rowSrcPort("Src. Port"),
      m_rowDstAddress("Dst. Address"), m_rowDstPort("Dst. Port"), m_rowVlan("VLAN Id"),
      m_srcSwitch("Src. Address "), m_dstSwitch("Dst. Address "), m_protocolSwitch("Protocol "),
      m_portSwitch("Port "), m_vlanSwitch("VLAN Id "), m_srcAddress("Src. Address"),
      m_dstAddress("Dst. Address"), m_protocol("Protocol"), m_port("Port"), m_vlan("VLAN Id"),
      m_life(new LifeToken()),
      m_listener(createGuardedListener(m_life.get(), this, &GlarixSlot::onGlarixActivate)) {}

GlarixSlot::~GlarixSlot() {
    m_life->end();
}

void GlarixSlot::addColumn(ITablePane* pane) {
    // A null pane, or a pane whose table is not a Table, gets no listener.
    if (Table* table = asTable(pane ? pane->getTable() : nullptr))
        table->setActivateListener(m_listener, false);
}

void GlarixSlot::onGlarixActivate(IBase* event) {
    TableEvent* activation = asTableEvent(event);
    if (activation)
        activate(activation->getObject(), activation->getColumn());
}

void GlarixSlot::activate(IObject* row, int column) {
    if (!row)
        return;
    CQuery* container = glarixContainer();
    Reference<IObjectQuery> query(container ? container->getObjectQuery() : nullptr);
    if (!query)
        return;
    // Cancels the query before its request is edited. The owner is told of the change once, at the
    // end.
    query->cancel(nullptr);
    Reference<IObject> params(query->getRequest());
    if (!params)
        return;
    Reference<IConvertor> convertor(ipAddressConvertor(false));
    switch (column) {
    case OUTSIDE_COLUMNS:
        // A click outside the owner columns widens the request: both addresses become 0/0 and the
        // port 0, and their switches are turned on.
        setSwitch(m_dstSwitch, params);
        setNetwork(m_dstAddress, params, 0, 0);
        setSwitch(m_srcSwitch, params);
        setNetwork(m_srcAddress, params, 0, 0);
        setSwitch(m_portSwitch, params);
        setNumber(m_port, params, 0);
        break;
    case PROTOCOL_COLUMN:
        if (unsigned int* protocol = numberIn(m_rowProtocol, row))
            setNumber(m_protocol, params, *protocol);
        break;
    case SRC_ADDRESS_COLUMN:
        // A source-address click narrows the source and frees the destination. The
        // destination-address case mirrors it.
        narrowTo(row, params, convertor, m_rowSrcAddress, m_srcAddress, m_dstSwitch, m_dstAddress);
        break;
    case DST_ADDRESS_COLUMN:
        narrowTo(row, params, convertor, m_rowDstAddress, m_dstAddress, m_srcSwitch, m_srcAddress);
        break;
    case VLAN_COLUMN: {
        unsigned int* vlan = numberIn(m_rowVlan, row);
        // A VLAN id of 0 changes nothing and leaves its switch as it was.
        if (vlan && *vlan != 0) {
            setNumber(m_vlan, params, *vlan);
            setSwitch(m_vlanSwitch, params);
        }
        break;
    }
    default:
        break;
    }
    if (IObjectOwner* owner = params->getOwner())
        owner->changed(params);
}

void GlarixSlot::narrowTo(IObject* row, IObject* params, IConvertor* convertor,
                          ASlotRef const& rowAddress, ASlotRef const& address,
                          ASlotRef const& otherSwitch, ASlotRef const& otherAddress) {
    // The address as the row shows it, read back: an empty or unset
    // address does not parse and leaves the parameter as it was.
    if (Slot* slot = rowAddress.lookupSlot(row)) {
        string text = slot->toString(CType::recordOf(row));
        if (convertor->isValid(text)) {
            unsigned int parsed = 0;
            convertor->fromString(&parsed, text);
            setNetwork(address, params, parsed, HOST_MASK);
        }
    }
    bool* other = switchIn(otherSwitch, params);
    if (other && !*other) {
        *other = true;
        setNetwork(otherAddress, params, 0, 0);
        return;
    }
    bool* port = switchIn(m_portSwitch, params);
    if (port && !*port) {
        *port = true;
        setNumber(m_port, params, 0);
    }
}

void registerGlarix() {
    // Nothing is registered when the service or container is missing or is not a query.
    CQuery* query = glarixContainer();
    if (!query)
        return;
    query->reply();
    query->add(*new GlarixSlot());
}
