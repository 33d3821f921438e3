// The field label: the caption of a form row, a label that owns the
// field-state table of the row's views and takes its colour from it.
#include <windows.h>

#include "fields/field_state.h"
#include "widgets/label.h"

namespace {

class FieldLabel : public Label, public IFieldStateTable {
public:
    explicit FieldLabel(string const& text)
        : Label(text, false), m_table(static_cast<IStatic*>(this)) {}

    void* cast(unsigned int id) override {
        if (id == IFieldStateTable::ID)
            return static_cast<IFieldStateTable*>(this);
        return Label::cast(id);
    }
    void enable() override { m_table.enable(); }
    void disable() override { m_table.disable(); }
    bool isEnabled() override { return m_table.isEnabled(); }
    unsigned int addField() override { return m_table.addField(); }
    void setState(unsigned int row, int state) override { m_table.setState(row, state); }
    bool isChanged(unsigned int row) override { return m_table.isChanged(row); }
    bool isInvalid(unsigned int row) override { return m_table.isInvalid(row); }
    bool isUnchanged(unsigned int row) override { return m_table.isUnchanged(row); }

private:
    FieldStateTable m_table;
};

} // namespace

IWindow* createFieldLabel(string const& text) {
    return new FieldLabel(text);
}
