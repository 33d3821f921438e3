// The context-menu slot: a button or menu entry that opens another
// container's window (a service's own window or one of its container types),
// carrying values of the current object into the opened one through links,
// and optionally starting, running or committing it at once (autostart) and
// closing the window the click came from (autoclose). It holds nothing in
// the record. The alias container opens its target through one.
#pragma once

#include "base/reference.h"
#include "base/vector.h"
#include "gen/slot.h"

#include "data/object.h"
class IToolbar;
class IWindow;
class IWindowProducer;
class SlotConvertor;

class SContextMenu : public ASlot {
public:
    SContextMenu();
    ~SContextMenu() override;

    // Keeps the master, to find the source and id slots by name.
    void realize(SlotMaster* master) override;
    // A toolbar button of the form (none with doSet, or without links for an
    // object of a map), recorded as a row of the form.
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // A row menu entry with links; a toolbar button with globalButton or
    // without links.
    void addColumn(ITablePane* pane) override;
    bool actsOnRows() override { return true; }
    bool needsId() override { return false; }
    // The button of a toolbar slot with the given id, and its view; null
    // with doSet.
    IView* addToToolbar(IObjectPane* pane, void* record, IToolbar* toolbar, int id) override;
    // The button's label in characters, with room for its frame.
    unsigned int getFieldWidth() override;

    // --- builders ---
    // The group, service and container type (null: the service's own window).
    SContextMenu* open(char const* group, char const* service, char const* type);
    // Appends a link; a null convertor takes the default one; a true
    // presave sets the slot's presave.
    SContextMenu* link(char const* source, char const* target, SlotConvertor* convertor,
                       bool presave);
    // Appends the link a descriptor element describes (its "conv" picks the
    // convertor; an unknown "conv" skips the link).
    void link(JSNode* node);
    SContextMenu* idSlot(char const* name);
    SContextMenu* autoStart(bool on);
    SContextMenu* autoClose(bool on);

    // --- the open operation ---
    // Finds what the menu opens for the source record and opens it; the
    // form (when presave) gives the source fields by slot name, the window
    // (with autoClose) is closed afterwards. False when nothing opened.
    bool openFrom(void* record, IObjectPane* form, IWindow* window);
    // The window the menu leads to, made instead of opened (the alias
    // container's window); null when none.
    IWindow* produceWindow();

    char const* groupName() const { return m_group; }
    char const* serviceName() const { return m_service; }
    char const* typeName() const { return m_type; }
    bool hasTarget() const { return m_service != nullptr; }
    bool presave() const { return m_presave; }
    bool autoStarts() const { return m_autoStart; }
    bool autoCloses() const { return m_autoClose; }
    unsigned int linkCount() const { return m_links.size(); }
    char const* linkSource(unsigned int i) const { return m_links[i].source; }
    char const* linkTarget(unsigned int i) const { return m_links[i].target; }
    bool linkPresaves(unsigned int i) const { return m_links[i].presave; }

    // Reads the descriptor keys.
    void setup(JSNode* node);

private:
    struct Link {
        char* source;
        char* target;
        SlotConvertor* convertor;
        bool presave;
    };
    // What the resolution found: a producer or an object to open.
    struct Target {
        IWindowProducer* producer;
        Reference<IObject> object;
    };
    bool resolve(void* record, IObjectPane* form, Target& out);
    bool carryLinks(void* record, IObjectPane* form, IObject* target, CType* type,
                    vector<Slot*>& carried);
    bool offerLinks(void* record, IObjectPane* form, IObject* target, CType* type);
    void runOwner(IObject* target, Target& out);
    void replace(char*& field, char const* text);

    char* m_group;
    char* m_service;
    char* m_type;
    char* m_idSlot;
    bool m_autoStart;
    bool m_autoClose;
    bool m_globalButton;
    bool m_presave;
    bool m_doSet;
    vector<Link> m_links;
    SlotMaster* m_master;
    // Set while the menu opens: a path that leads back here opens nothing.
    bool m_opening;
};

// A new context-menu slot, named when the name is not null.
SContextMenu* scontextMenu(char const* name);
// The keyword's descriptor constructor.
Slot* contextMenuFromNode(JSNode* node);

// How the open operation shows what it found. The program's are openWindow
// for producers, the object's own window for objects, and the destruction
// of the window's top-level window; native tests record them instead.
struct WindowOpener {
    bool (*openProducer)(IWindowProducer* producer);
    bool (*openObject)(IObject* object);
    void (*closeWindow)(IWindow* window);
};
// Replaces the opener (null restores the program's); answers the one before.
WindowOpener const* setWindowOpener(WindowOpener const* opener);
// The opener in use; the command slot opens its doit windows through it too.
WindowOpener const* windowOpener();
