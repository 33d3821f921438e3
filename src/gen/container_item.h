// The item container: one device object that is not a table row (a settings
// record at one path) shown as a form. It owns the object holder that reads
// the object with its get command, writes it back with its set command and
// may refresh it. An item gated by a predicate makes its holder only when
// the service starts under a passing predicate, or when first asked.
#pragma once

#include "gen/ctype.h"

class IObjectHolder;
struct JSNode;

// Command value that a descriptor leaves unset: the holder keeps its own.
unsigned int const CONTAINER_COMMAND_UNSET = 0xFFFFFFFEu;

// A device path of three words and the end mark (malloc'd, for setPath); a
// third word of 0xFFFFFFFF ends it after two.
unsigned int* containerPath(unsigned int first, unsigned int second, unsigned int third);

class CItem : public CType {
public:
    CItem();
    ~CItem() override;

    using CType::path;
    CItem& path(unsigned int first, unsigned int second, unsigned int third);
    CItem& path(unsigned int first, unsigned int second);
    CItem& autoRefresh(unsigned int interval, unsigned int filter);
    CItem& setCommand(unsigned int command);
    CItem& getCommand(unsigned int command);
    CItem& autoStart(bool on);
    // Given to the holder's factory: the holder stays out of the registry.
    CItem& holderFlag(bool on);

    // The holder, made on demand: an existing one re-reads its object
    // (unless autostart read it), a gated item makes it now.
    IObjectHolder* getHolder();

    bool realize() override;
    void init() override;
    void start() override;
    void release() override;
    void addTo(IBase* window) override;
    IBase* createWindow(bool embedded) override;
    using CType::getObject;
    IObject* getObject() override;

    bool started() const { return m_started; }
    unsigned int setCommandValue() const { return m_setCommand; }
    unsigned int getCommandValue() const { return m_getCommand; }

    // The item keys after the common ones, then the slot list and "alias".
    void readNode(JSNode* node);

private:
    bool predicatePasses();
    void makeHolder();

    IObjectHolder* m_holder;
    bool m_started;
    unsigned int m_autoRefresh;
    unsigned int m_refreshFilter;
    unsigned int m_setCommand;
    unsigned int m_getCommand;
    bool m_autoStart;
    bool m_holderFlag;
};

// A new item with the title.
CItem* citem(char const* title);
// The item of a descriptor node; never null (a faulty one is refused).
CType* itemContainerFromNode(JSNode* node);

// Reads the object: the first read opens the holder (subscribing to the
// object's changes), later ones refresh it.
void readHeldObject(IObjectHolder* holder);
// The container's name defaults to a copy of its title when it has neither
// a name nor a name slot.
void defaultNameToTitle(CType& type);
// A running container needs a device path: without one it reports the
// descriptor error and is refused.
bool requirePath(CType& type);
