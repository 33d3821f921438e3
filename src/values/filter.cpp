// The filter operators and the yes/no grammar (see filter.h).
#include "values/filter.h"

char const* const filterOperatorTexts[11] = {
    "contains", "contains not", "is", "is not", "in", "not in", "<", "<=", ">", ">=", nullptr};

bool parseYesNo(string const& text, bool& value) {
    if (text == "yes" || text == "true") {
        value = true;
        return true;
    }
    if (text == "no" || text == "false") {
        value = false;
        return true;
    }
    return false;
}
