// The current user's data protection on Windows: CryptProtectData.
#include <windows.h>
#include <wincrypt.h>

#include "crypto/wipe.h"
#include "link/user_protect.h"

bool platformProtect(string const& secret, vector<unsigned char>& sealed) {
    DATA_BLOB in;
    in.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(secret.c_str()));
    // The length covers the characters only, not the terminating null, so unprotecting gives back
    // exactly these bytes.
    in.cbData = secret.length();
    DATA_BLOB out = {0, nullptr};
    // With CRYPTPROTECT_UI_FORBIDDEN a call that would need to prompt the user fails instead, and
    // the caller gets false.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    sealed = vector<unsigned char>(out.pbData, out.pbData + out.cbData);
    // The system allocated the output buffer; it is freed with LocalFree once its bytes are
    // copied.
    LocalFree(out.pbData);
    return true;
}

bool platformUnprotect(vector<unsigned char> const& sealed, string& secret) {
    DATA_BLOB in;
    in.pbData = const_cast<BYTE*>(sealed.data());
    in.cbData = sealed.size();
    DATA_BLOB out = {0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return false;
    secret = string(reinterpret_cast<char const*>(out.pbData), out.cbData);
    // The plain bytes are wiped before the system's buffer is freed, so only the returned string
    // still holds the secret.
    secureWipe(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}
