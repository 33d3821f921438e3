// The label-column protocol (cast id 109): through it a container lines up
// the label columns of several nested forms, so that a form of framed groups
// shows all its labels in one column. Field panes are its sources; the
// surrounded and deck panes and the framed pane forward it.
#pragma once

class IFieldTable {
public:
    enum { ID = 109 };
    // The narrowest label column the table can use.
    virtual unsigned int minimumColumnWidth() = 0;
    // The label column width to use at the next layout, at least.
    virtual void setColumnWidth(unsigned int width) = 0;
    virtual ~IFieldTable() {}
};
