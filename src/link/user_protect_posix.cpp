// The native build has no per-user data protection: nothing is sealed.
#include "link/user_protect.h"

bool platformProtect(string const&, vector<unsigned char>&) {
    return false;
}

bool platformUnprotect(vector<unsigned char> const&, string&) {
    return false;
}
