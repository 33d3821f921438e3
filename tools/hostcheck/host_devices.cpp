// The test host's device-backed kinds, as the main window has them: the
// device table at {24, 1} as a map of notes whose objects carry a comment
// (the comment editor's objects), and the five dashboard applets over the
// system read-outs at {24, 0} and {24, 2}, each an object holder polled
// once a second. A note opens as an object window of its name and value, and
// the notes show in a table window with those columns.
#include "host_kinds.h"

#include "base/member.h"
#include "base/stream.h"
#include "data/field_kinds.h"
#include "data/object.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "objwin/object_window.h"
#include "objwin/table_window.h"
#include "uik/provider.h"
#include "widgets/column_kinds.h"
#include "objwin/dashboard.h"
#include "objwin/object_commands.h"

#include <stdio.h>

namespace {

unsigned int const NOTES_PATH[] = {24, 1, 0xFFFFFFFFu};
unsigned int const CLOCK_PATH[] = {24, 0, 0xFFFFFFFFu};
unsigned int const RESOURCES_PATH[] = {24, 2, 0xFFFFFFFFu};
unsigned int const POLL_MS = 1000;

template <class T, class F> unsigned int offsetIn(T* probe, F* field) {
    return static_cast<unsigned int>(reinterpret_cast<char*>(field) -
                                     reinterpret_cast<char*>(static_cast<IObject*>(probe)));
}

class Note : public IObject {
public:
    IPacker* getPacker() override;
    IWindow* createWindow() override;
    string getName() override { return name; }
    string toString() override { return name; }
    string name;
    unsigned int value = 0;
    string comment;
};

IPacker* Note::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Note probe;
        member name, value, comment;
        init(name, offsetIn(&probe, &probe.name), mbr_type_string());
        init(value, offsetIn(&probe, &probe.value), mbr_type_generic(4));
        init(comment, offsetIn(&probe, &probe.comment), mbr_type_string());
        packer = createPacker();
        packer->add(10, createStringElement(name, kx::string_id(0x10)));
        packer->add(11, createU32Element(value, kx::u32_id(0x11)));
        packer->add(ROLE_COMMENT, createStringElement(comment, kx::STD_DESCR));
        destroy(name);
        destroy(value);
        destroy(comment);
    }
    return packer;
}

// Held, so that a check can still ask the closed window whether it is open.
Reference<ObjectWindow> g_lastNoteWindow;

IWindow* Note::createWindow() {
    ObjectWindow* window = createObjectWindow(this, 0, false, false);
    window->addView("name", stringView("Name", &name, textConvertor(1, 64, false), 16), string());
    window->addView(
        "value", textView("Value", &value, integerConvertor(0, 0x7FFFFFFF, -1, 0), 8, 1), string());
    window->reload();
    g_lastNoteWindow = window;
    return static_cast<IWindow*>(window->cast(IWindow::ID));
}

void* makeNote(kx::message const&) {
    return static_cast<IObject*>(new Note);
}

// One read-out record: up to three u32 fields under keys 1 to 3.
class Readout : public IObject {
public:
    IPacker* getPacker() override;
    unsigned int values[3] = {0, 0, 0};
};

IPacker* Readout::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Readout probe;
        packer = createPacker();
        for (unsigned int i = 0; i < 3; ++i) {
            member m;
            init(m, offsetIn(&probe, &probe.values[i]), mbr_type_generic(4));
            packer->add(i + 1, createU32Element(m, kx::u32_id(i + 1)));
            destroy(m);
        }
    }
    return packer;
}

Reference<ObjectMap> g_notes;
Reference<IObjectHolder> g_clock;
Reference<IObjectHolder> g_resources;

IObjectHolder* pollingHolder(unsigned int const* path) {
    IObjectHolder* holder = createObjectHolder(new Readout, path, false);
    holder->setRefresh(POLL_MS, 0);
    holder->open();
    return holder;
}

void addMonitor(char const* name, IObjectHolder* holder, unsigned int field) {
    IObject* object = holder->getObject();
    Readout probe;
    member m;
    init(m, offsetIn(&probe, &probe.values[field]), mbr_type_generic(4));
    addToDashboard(
        monitorApplet(string(name) + ":", object, m, integerConvertor(0, 0x7FFFFFFF, -1, 0)), name);
    destroy(m);
}

// Keeps the notes map live, as a table window on it would.
class Follower : public EventListener {
public:
    void onEvent(IBase*) override {}
};

void installNotes() {
    g_notes = createObjectMap(makeNote, NOTES_PATH, true, 0);
    g_notes->open(false);
    static Reference<Follower> follower(new Follower);
    g_notes->addListener(follower);
}

void installSystem() {
    g_clock = pollingHolder(CLOCK_PATH);
    g_resources = pollingHolder(RESOURCES_PATH);
    addMonitor("Time", g_clock, 0);
    addMonitor("Date", g_clock, 1);
    addMonitor("CPU", g_resources, 0);
    addMonitor("Memory", g_resources, 1);
    addMonitor("Uptime", g_resources, 2);
}

} // namespace

ObjectMap* hostNotes() {
    return g_notes.get();
}

ObjectWindow* lastNoteWindow() {
    return g_lastNoteWindow.get();
}

void releaseNoteWindow() {
    g_lastNoteWindow = nullptr;
}

namespace {

// The notes' name column, and their value column when asked.
void addNoteColumns(ITablePane* pane, bool withValue) {
    Note probe;
    member name, value;
    init(name, offsetIn(&probe, &probe.name), mbr_type_string());
    init(value, offsetIn(&probe, &probe.value), mbr_type_generic(4));
    pane->addColumn(createTextColumn(name, textConvertor(0, 0xFFFFFFFFu, false), true), "Name", 120,
                    string(), true, nullptr);
    if (withValue)
        pane->addColumn(createTextColumn(value, integerConvertor(0, 0x7FFFFFFF, -1, 0), false),
                        "Value", 80, string(), true, nullptr);
    destroy(name);
    destroy(value);
    pane->setContainer(g_notes);
}

// The tabbed window of the notes: names on one tab, names and values on the
// other; the window manager reopens it through the "notes-tabs" provider.
class NotesTabsProducer : public IWindowProducer {
public:
    IBase* produce() override {
        ITableWindow* window = createTableWindow("Notes Tabs", true);
        window->addTab("Names");
        addNoteColumns(window, false);
        window->addTab("Values");
        addNoteColumns(window, true);
        return window;
    }
    IBase* produce(void*) override { return produce(); }
    string getType() override { return "notes-tabs"; }
    string getSubtype() override { return "Notes Tabs"; }
    unsigned int getTypeId() override { return 2; }
};

Reference<NotesTabsProducer> g_notesTabs;

class NotesProvider : public IObjectProvider {
public:
    void provide(string const&, unsigned int, IObjectConsumer* consumer) override {
        consumer->consume(g_notesTabs);
    }
};

void installNotesTabs() {
    g_notesTabs = new NotesTabsProducer;
    static Reference<NotesProvider> provider(new NotesProvider);
    registerProvider("notes-tabs", provider);
}

} // namespace

IWindowProducer* notesTabsProducer() {
    return g_notesTabs.get();
}

ITableWindow* createNotesTable() {
    ITableWindow* window = createTableWindow("Notes", false);
    addNoteColumns(window, true);
    return window;
}

string noteName(IObject* note) {
    return static_cast<Note*>(note)->name;
}

string noteComment(IObject* note) {
    return static_cast<Note*>(note)->comment;
}

void setNoteComment(IObject* note, string const& text) {
    static_cast<Note*>(note)->comment = text;
}

unsigned int hostUptime() {
    return g_resources ? static_cast<Readout*>(g_resources->getObject())->values[2] : 0;
}

HostKind const hostDeviceKinds[] = {
    {"notes", installNotes},
    {"system", installSystem},
    {"notes-tabs", installNotesTabs},
    {nullptr, nullptr},
};
