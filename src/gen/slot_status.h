// The status slots. SStatus shows read-only fields of a second device
// object, the status object, beside the form's own object: read once or
// polled while the form is open, and in tables joined to each row by object
// id. SStatusBar shows fields in the window's status bar: fields of the
// form's own record, or of one separately held item object.
//
// The status objects' type is a read-only table container: with a GETALL
// command its object map holds the status objects by id. The status bar's
// separately held object is an item container's.
#pragma once

#include "base/vector.h"
#include "gen/slot.h"

class CItem;
class CMap;
class IObject;
class IObjectHolder;
class ObjectMap;

// The command that reads a polled status object, and "no GETALL command".
unsigned int const STATUS_POLL_COMMAND = 0xFE0010;
unsigned int const STATUS_NO_COMMAND = 0xFFFFFFFF;
unsigned int const STATUS_DEFAULT_REFRESH_MS = 2000;

class SStatus : public Slot {
public:
    SStatus();
    // Deletes the status type (with its map) and the path.
    ~SStatus() override;

    // The common keys, then "path", "cmd", "cmdgetall", "autorefresh" and
    // "c" (the status type's slots and conditions).
    void setup(JSNode* node);

    // The path (the enclosing type's without one of its own), one held
    // object per record, the status type realized (and its map made when
    // the objects come as a table). A field that acts on a table's rows
    // (a row filter, a command on the selection) refuses the enclosing
    // type when the objects come as a table: the rows are not theirs.
    void realize(SlotMaster* master) override;
    // The status type's fields for the record's status object: polled
    // through the pane's holder (a copy of it when it has an owner, so that
    // a table's object stays the table's), or read once.
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // With a GETALL command: the status type's columns over its map, joined
    // to the rows by id, and then the table reads the source it read before
    // (an enclosing status's map, for a status nested in one); otherwise
    // none.
    void addColumn(ITablePane* pane) override;
    void ctor(void* record) override;
    void dtor(void* record) override;
    // The record of the status object that belongs to the record.
    void* remap(void* record) override;
    bool mapsRecord() override { return true; }
    // A field of the status type.
    Slot* lookupSlot(char const* name) override;

    SStatus& path(unsigned int a, unsigned int b, unsigned int c);
    SStatus& path(unsigned int a, unsigned int b);
    using Slot::add;
    SStatus& add(Slot& slot);
    SStatus& add(SlotCondition& condition);
    SStatus& cmd(unsigned int command, unsigned int getAllCommand);
    SStatus& autoRefresh(unsigned int ms);

    CMap* statusType() const { return m_type; }
    unsigned int const* devicePath() const { return m_path; }
    unsigned int command() const { return m_command; }
    unsigned int getAllCommand() const { return m_getAllCommand; }
    unsigned int refreshInterval() const { return m_autoRefresh; }
    // The status type's object map, activated; null without a GETALL
    // command or before realize.
    ObjectMap* startedMap();

private:
    void setPath(unsigned int const* path);
    IObject*& heldIn(void* record) { return *static_cast<IObject**>(valueIn(record)); }
    // A new status object with the values of the given one (count 0).
    IObject* copyOf(IObject* status);

    CMap* m_type;
    unsigned int* m_path;
    unsigned int m_command;
    unsigned int m_getAllCommand;
    unsigned int m_autoRefresh;
};

class SStatusBar : public Slot {
public:
    SStatusBar();
    // Deletes the item; the fields belong to the type they joined, else to
    // the slot.
    ~SStatusBar() override;

    // The common keys, then "c" (the fields, made read-only), "path",
    // "cmd", "autorefresh" (each makes the item) and "withouttitle".
    void setup(JSNode* node);

    bool isReadOnly() override { return true; }
    // With an item the fields make up the item's type, which is marked as
    // a status bar's, realized, initialized and started; without one they
    // join the enclosing type. The slot's name becomes "statusbar".
    void realize(SlotMaster* master) override;
    // Also the item's (its holder goes with it).
    void dropCache() override;
    // The first field's convertor. The bar has no value of its own, so this
    // is not its slot convertor (a copy between slots would write it at the
    // bar's empty place in the record).
    IConvertor* fieldConvertor();
    // Without an item: one field of the window's status line per field,
    // titled unless withoutTitle, with the postfix. A window without a
    // status line gets nothing (a descriptor fault).
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // Without an item each field adds its column; with one, the table's
    // status bar shows the item's fields.
    void addColumn(ITablePane* pane) override;

    SStatusBar& path(unsigned int a, unsigned int b);
    SStatusBar& path(unsigned int a, unsigned int b, unsigned int c);
    using Slot::add;
    SStatusBar& add(ASlot& slot);
    // The item's refresh interval (refresh filter 0) and get command.
    SStatusBar& refresh(unsigned int ms);
    SStatusBar& getCommand(unsigned int command);
    // The item's object holder (the item re-reads its object), or null
    // without an item (or before realize).
    IObjectHolder* getHolder();

    vector<ASlot*> const& fields() const { return m_fields; }
    bool withoutTitle() const { return m_withoutTitle; }
    bool hasItem() const { return m_item != nullptr; }
    CItem* statusItem() const { return m_item; }

private:
    CItem& item();

    CItem* m_item;
    vector<ASlot*> m_fields;
    bool m_withoutTitle;
    // The fields were handed to a type, which owns them now.
    bool m_handedOver;
};

SStatus* sstatus();
SStatus* sstatus(char const* name);
SStatusBar* sstatusBar();
Slot* statusFromNode(JSNode* node);
Slot* statusBarFromNode(JSNode* node);
