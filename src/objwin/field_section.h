// The collapsible section of a form: fields under a clickable header,
// collapsed while its optional content is absent. Collapsing it means
// "absent": when the form saves a collapsed section, its optional values
// become none. A section without a title has no header and counts as
// expanded. The section sits in its object's view group as a view, so the
// group reloads and saves it with the fields.
#pragma once

#include "views/view.h"

class ConditionGroup;
class IConvertor;
class IFieldPane;
class ViewGroup;

class FieldSection : public IView {
public:
    // Registers the view in the section's group, places it in the field
    // pane and hides it (and, under a header, disables it) until the section
    // opens. A view answering PRESENCE_INTERFACE_ID (a pointer to its
    // presence byte) counts for the section's expected state.
    virtual void addView(IView* view, string const& caption) = 0;
    // An optional value (a presence byte in front of the value, edited by
    // inner) added as addView adds a view.
    virtual void addOptional(unsigned char* presence, IView* inner, string const& caption) = 0;
    // As addView, the view then following the condition too.
    virtual void addView(IView* view, ConditionGroup* condition, string const& caption) = 0;
    virtual void addOptional(unsigned char* presence, IView* inner, ConditionGroup* condition,
                             string const& caption) = 0;
    // A field whose value keeps the section open, and becomes none when a
    // collapsed section is saved.
    virtual void addOptionalField(IConvertor* convertor, void* field) = 0;
    virtual void setHeaderEnabled(bool enabled) = 0;
    // Whether the section shows its fields.
    virtual bool isExpanded() = 0;
};

// A section in the field pane for the group (neither held: both outlive the
// section). expanded (may be null) is where the state is read and stored.
FieldSection* createFieldSection(ViewGroup* group, IFieldPane* fieldPane, string const& title,
                                 bool* expanded);
