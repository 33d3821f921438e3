// The filter row's column choice: the table's columns that can be filtered.
#include "widgets/table_column.h"

#include "values/filter.h"
#include "uik/enumeration.h"

namespace {

// Lists the column entries from FIRST_OWNER_ENTRY on that have a filter factory. While the shared
// flag is set, it lists only those whose factory has a device query. The flag and the columns are
// read on each call, so after a change the list is reread once the notifier has told its
// listeners.
class FilterColumnEnum : public IEnum {
public:
    FilterColumnEnum(ColumnEntries const* columns, bool const* queryOnly, IBase* keep,
                     Notifier* changes)
        : m_columns(columns), m_queryOnly(queryOnly), m_keep(keep), m_changes(changes) {}

    void getValues(vector<unsigned int>& values) override {
        // Values come out in column index order. Any sorting is left to the combo box showing
        // them.
        for (unsigned int i = FIRST_OWNER_ENTRY; i < m_columns->size(); ++i) {
            if (isListed(i))
                values.push_back(i);
        }
    }
    bool getName(unsigned int value, string* name) override {
        // A value out of range or no longer listed answers false, so a choice kept from before a
        // restriction gets no name. A null name only tests the value.
        if (value < FIRST_OWNER_ENTRY || value >= m_columns->size() || !isListed(value))
            return false;
        if (name)
            *name = (*m_columns)[value]->title;
        return true;
    }
    Notifier* getChangeSource() override { return m_changes; }

private:
    bool isListed(unsigned int index) const {
        IFilterFactory* factory = (*m_columns)[index]->filterFactory;
        return factory && (!*m_queryOnly || factory->hasDeviceQuery());
    }

    ColumnEntries const* m_columns;
    bool const* m_queryOnly;
    // Holds the given object for as long as the enumeration lives. Nothing here reads it.
    Reference<IBase> m_keep;
    Reference<Notifier> m_changes;
};

} // namespace

IEnum* createFilterColumnEnum(ColumnEntries const* columns, bool const* queryOnly, IBase* keep,
                              Notifier* changes) {
    return new FilterColumnEnum(columns, queryOnly, keep, changes);
}
