// The traffic monitor: the device's real-time traffic query "Glarix" of the
// "Tools" service. Its window, parameter form and result table come from the
// device's descriptors like any other query's; the program adds only the
// drill-down: a double-click on a result cell stops the running query and
// copies the clicked value (protocol, source or destination address, VLAN)
// into its parameters, or widens them again when the click is outside the
// descriptor's columns, so that the user can start it again narrowed down.
//
// The addition is GlarixSlot, a slot without a column or a value that the
// query's result type carries: when the result table is built it takes the
// table's row activation over. Every field it touches is named, and found by
// name in the object it is used on; a device whose descriptors lack a field
// or give it another kind of value leaves that field alone.
#pragma once

#include "base/reference.h"
#include "gen/slot.h"
#include "gen/slot_ref.h"

class IBase;
class IConvertor;
class IObject;
class LifeToken;
class EventListener;

class GlarixSlot : public Slot {
public:
    GlarixSlot();
    // Tables built earlier may outlive the slot: their listener then calls
    // nothing.
    ~GlarixSlot() override;

    // Makes the table call onGlarixActivate on a double-click (or Enter) in
    // place of opening the row's window.
    void addColumn(ITablePane* pane) override;

    // The table's activation event: its row and its column.
    void onGlarixActivate(IBase* event);
    // The change for a click on the row's owner column (from 0; -1 for one
    // outside the descriptor's columns), made on the running query of the
    // "Tools" service's "Glarix" container.
    void activate(IObject* row, int column);

private:
    // The parameters that a click on the row's address column changes: the
    // address taken from the row, the other side's switch and value.
    void narrowTo(IObject* row, IObject* params, IConvertor* convertor, ASlotRef const& rowAddress,
                  ASlotRef const& address, ASlotRef const& otherSwitch,
                  ASlotRef const& otherAddress);

    // The row's fields.
    ASlotRef m_rowProtocol, m_rowSrcAddress, m_rowSrcPort, m_rowDstAddress, m_rowDstPort, m_rowVlan;
    // The parameters' switches; each name ends with a blank.
    ASlotRef m_srcSwitch, m_dstSwitch, m_protocolSwitch, m_portSwitch, m_vlanSwitch;
    // The parameters' values.
    ASlotRef m_srcAddress, m_dstAddress, m_protocol, m_port, m_vlan;

    Reference<LifeToken> m_life;
    Reference<EventListener> m_listener;
};

// Adds a GlarixSlot to the results of the "Tools" service's "Glarix" query;
// nothing when the device's descriptors have no such service or container,
// or the container is no query.
void registerGlarix();
