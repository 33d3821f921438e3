// The doit type of a command slot with fields of its own: a small doit
// container whose window lets the user fill the fields before the command
// runs. Each press of the slot's button decides which objects the command
// acts on (the form's object, the table's selected rows, or none); the
// window's run then sends one request per object, each carrying the fields
// and the object's STD_ID, and reports once, when every reply is in. Error
// replies show under the slot's error title.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "gen/container_doit.h"

class SlotDoitType : public CDoit {
public:
    SlotDoitType();

    // The command (also the container's own).
    void runs(unsigned int command);
    // What the runtime shows failed requests under (the slot's error prefix,
    // else its title and " Error"); set before the runtime is made.
    void setErrorTitle(string const& title) { m_errorTitle = title; }
    // The objects the next run acts on; NO_OBJECT_ID stands for none (the
    // request goes without STD_ID). An empty list acts on none.
    void setTargets(vector<unsigned int> const& ids);

protected:
    IObjectDoit* makeRuntime() override;

private:
    unsigned int m_command;
    string m_errorTitle;
};
