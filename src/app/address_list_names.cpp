// The address-list title (see address_list_names.h).
#include "app/address_list_names.h"

namespace {

char const* const kTitlePrefix = "Tolvex v3.24 (";
unsigned int const kTitleBytes = 255;

} // namespace

// start falls just after the last slash or backslash, and end falls at the last dot after that
// point, or at the length if there is none. For example, "C:\lists\home.v2.txt" gives "home.v2".
// The result is cut to kTitleBytes.
string addressListTitle(string const& file) {
    unsigned int start = 0;
    for (unsigned int i = 0; i < file.length(); ++i)
        if (file[i] == '\\' || file[i] == '/')
            start = i + 1;
    unsigned int end = file.length();
    for (unsigned int i = start; i < file.length(); ++i)
        if (file[i] == '.')
            end = i;
    string title(kTitlePrefix);
    title += file.substr(start, end - start);
    title += ")";
    return title.length() > kTitleBytes ? title.substr(0, kTitleBytes) : title;
}
