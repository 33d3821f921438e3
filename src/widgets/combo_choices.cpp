// The combo box's view of its enumeration (see combo_choices.h).
#include "widgets/combo_choices.h"

#include "values/text_convertors.h"
#include "uik/enumeration.h"

namespace {

// Linear search that returns the first position holding value, or -1 when it is absent or the
// vector is empty.
int indexOf(vector<unsigned int> const& values, unsigned int value) {
    for (unsigned int i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

string comboName(IEnum* choices, unsigned int value) {
    string name;
    // A missing enumeration, a value the enumeration cannot name and an empty name all give
    // "unknown", so callers always get a non-empty name; comboTypeAhead relies on this when it
    // reads name[0].
    if (!choices || !choices->getName(value, &name) || name.empty())
        return "unknown";
    return name;
}

// values is cleared first, so a null enumeration leaves it empty. An unsorted request, or fewer
// than two values, keeps the enumeration's own order.
void comboDisplayOrder(IEnum* choices, bool sorted, vector<unsigned int>& values) {
    values.clear();
    if (!choices)
        return;
    choices->getValues(values);
    if (!sorted || values.size() < 2)
        return;
    vector<string> names;
    for (unsigned int i = 0; i < values.size(); ++i)
        names.push_back(comboName(choices, values[i]));
    // The convertor supplies the comparison of names; only its less() is used here.
    Reference<IConvertor> order(textConvertor(0, 0xFFFFFFFFu, false));
    // A stable binary insertion sort: equal names keep the enumeration's order.
    vector<unsigned int> index;
    // index holds positions into values, kept ordered by name. When the new name is not less, the
    // search moves right, so it goes after equal names. For example, names b, a, b give index [0],
    // then [1,0], then [1,0,2].
    for (unsigned int i = 0; i < values.size(); ++i) {
        unsigned int lo = 0, hi = index.size();
        while (lo < hi) {
            unsigned int mid = (lo + hi) / 2;
            if (order->less(&names[i], &names[index[mid]]))
                hi = mid;
            else
                lo = mid + 1;
        }
        index.insert(index.begin() + lo, i);
    }
    vector<unsigned int> ordered;
    for (unsigned int i = 0; i < index.size(); ++i)
        ordered.push_back(values[index[i]]);
    values.swap(ordered);
}

// For example, with order [4,9,2] and current 9 (position 1): delta 5 gives target 6, which is
// clamped to 2 and returns 2; delta -3 gives -2, which is clamped to 0 and returns 4.
unsigned int comboStep(vector<unsigned int> const& order, unsigned int current, long long delta) {
    if (order.empty())
        return ComboNone;
    if (current == ComboNone)
        return order[0];
    int at = indexOf(order, current);
    if (at < 0)
        return ComboNone;
    long long target = at + delta;
    long long last = static_cast<long long>(order.size()) - 1;
    if (target < 0)
        target = 0;
    if (target > last)
        target = last;
    return order[static_cast<unsigned int>(target)];
}

unsigned int comboTypeAhead(IEnum* choices, unsigned int current, char c) {
    vector<unsigned int> values;
    if (choices)
        choices->getValues(values);
    unsigned int n = values.size();
    int at = current == ComboNone ? -1 : indexOf(values, current);
    // Candidates: the positions after the current one, wrapping, up to but
    // not including it; all of them from the first without one.
    unsigned int count = at < 0 ? n : n - 1;
    unsigned int start = at < 0 ? 0 : static_cast<unsigned int>(at) + 1;
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int value = values[(start + k) % n];
        string name = comboName(choices, value);
        if (name[0] == c)
            return value;
    }
    return ComboNone;
}

bool comboFindByName(IEnum* choices, string const& text, unsigned int& value) {
    vector<unsigned int> values;
    if (choices)
        choices->getValues(values);
    for (unsigned int i = 0; i < values.size(); ++i) {
        string name;
        // A null enumeration leaves values empty, so this call is never reached without one.
        if (choices->getName(values[i], &name) && name == text) {
            value = values[i];
            return true;
        }
    }
    return false;
}
