// The command slot ("doit"): a button that sends one command to a device
// path, for the form's object, for the objects selected in a table, or for
// nothing. In tables a command on selected rows is a toolbar button and a
// row-menu entry, both gated by the selection (at most "max" rows, each
// passing the slot's condition); with "nonglobal" it is a row-menu entry
// only. Every send is a request: an error reply is shown under the
// error prefix, else under the title and " Error". It holds nothing in the
// record.
//
// A command slot with fields of its own ("c") keeps them in a doit type of
// its own; its button opens that type's doit window, where the fields are
// filled, and the window's run sends the command with them for the objects
// the press chose (see slot_command_doit.h).
#pragma once

#include "base/vector.h"
#include "gen/slot.h"

class CDoit;
class IObject;
class IToolbar;
class SlotDoitType;

class SDoit : public ASlot {
public:
    SDoit();
    ~SDoit() override;

    bool isReadOnly() override { return true; }
    // A doit without path takes a copy of the type's; without title, a copy
    // of its name. A doit with fields then realizes its doit type.
    void realize(SlotMaster* master) override;
    // Also drops the doit type's caches and its runtime.
    void dropCache() override;
    // A toolbar button of the form, recorded as a row.
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    // A toolbar button of the table (with a row-menu entry when it acts on
    // the selection), or a row-menu entry only with nonGlobal.
    void addColumn(ITablePane* pane) override;
    bool actsOnRows() override { return true; }
    bool needsId() override { return false; }
    // The button of a toolbar slot with the given id, and its view.
    IView* addToToolbar(IObjectPane* pane, void* record, IToolbar* toolbar, int id) override;
    // The button's label in characters, with room for its frame.
    unsigned int getFieldWidth() override;

    // --- builders ---
    SDoit* path(unsigned int first, unsigned int second, unsigned int third);
    SDoit* path(unsigned int first, unsigned int second);
    SDoit* command(unsigned int command);
    SDoit* max(unsigned int count);
    SDoit* icon(int number);
    SDoit* title(char const* text);
    SDoit* confirm(char const* text);
    SDoit* errorPrefix(char const* text);
    SDoit* nonGlobal(bool on);
    // Takes the field over into the doit type, made when missing.
    using Slot::add;
    SDoit* add(Slot& field);

    // Reads the descriptor keys.
    void setup(JSNode* node);

    unsigned int const* devicePath() const { return m_path; }
    unsigned int getCommand() const { return m_command; }
    unsigned int getMax() const { return m_max; }
    char const* getTitle() const { return m_title; }
    char const* getConfirm() const { return m_confirm; }
    char const* getErrorPrefix() const { return m_errorPrefix; }
    bool isNonGlobal() const { return m_nonGlobal; }
    char const* getOkText() const { return m_okText; }
    // The doit type of the fields; null for a doit without fields.
    CDoit* doitType() const;
    // Opens the doit window for the objects (NO_OBJECT_ID: none); false when
    // the doit has no usable doit type or nothing opened.
    bool openFields(vector<unsigned int> const& ids);
    // What a press does for the objects: opens the fields' window for a doit
    // with fields, else sends the command.
    void run(vector<unsigned int> const& ids);
    int iconAt(unsigned int index) const { return index < m_icons.size() ? m_icons[index] : 0; }

private:
    void replace(char*& field, char const* text);
    // The doit type, realized and with its runtime: a doit whose type was
    // refused offers nothing.
    SlotDoitType* usableFields();
    IObject* formObject(void* record);

    unsigned int* m_path;
    unsigned int m_command;
    unsigned int m_max;
    vector<int> m_icons;
    char* m_title;
    char* m_confirm;
    char* m_errorPrefix;
    char* m_okText;
    bool m_nonGlobal;
    // Made when the first field is added; owned.
    SlotDoitType* m_doit;
};

SDoit* sdoit(char const* name);
Slot* doitFromNode(JSNode* node);

// What a press sends: the command to the path, one request per id (0xFFFFFFFF
// sends one without STD_ID), after one confirmation when a text is given.
// Error replies are shown under the error prefix, else the title and
// " Error".
void sendDoitCommand(unsigned int command, unsigned int const* path,
                     vector<unsigned int> const& ids, string const& title, string const& confirm,
                     string const& errorPrefix);
