// The field label: the caption of a form row, a label that owns the
// field-state table of the row's views and takes its colour from it.
#include <windows.h>

#include "views/field_state.h"
#include "widgets/label.h"

namespace {

class FieldLabel : public Label, public OwnFieldStateTable {
public:
    explicit FieldLabel(string const& text)
        : Label(text, false), OwnFieldStateTable(static_cast<IStatic*>(this)) {}

    void* cast(unsigned int id) override {
        if (id == IFieldStateTable::ID)
            return static_cast<IFieldStateTable*>(this);
        return Label::cast(id);
    }
};

} // namespace

IWindow* createFieldLabel(string const& text) {
    return new FieldLabel(text);
}
