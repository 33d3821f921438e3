// The doit type of a command slot with fields of its own: a small doit
// container whose window lets the user fill the fields before the command
// runs. Each press of the slot's button decides which objects the command
// acts on (the form's object, the table's selected rows, or none); the
// window's run then sends one request per object, each carrying the fields
// and the object's STD_ID, and reports once, when every reply is in. Error
// replies show under the slot's error title.
#pragma once

#include "base/vector.h"
#include "gen/container_doit.h"

// The container's command and error prefix are the slot's: the prefix holds
// the title failed requests show under.
class SlotDoitType : public CDoit {
public:
    // The objects the next run acts on; NO_OBJECT_ID stands for none (the
    // request goes without STD_ID). An empty list acts on none.
    void setTargets(vector<unsigned int> const& ids);

protected:
    IObjectDoit* makeRuntime() override;
};
