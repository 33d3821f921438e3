// The version text of a program file (see updater.h), from the product
// version string of its version resource, in the first language it lists.
#include <windows.h>

#include "app/updater.h"

#include "base/vector.h"

#include <stdio.h>

string programFileVersion(string const& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0)
        return string();
    vector<unsigned char> info(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data()))
        return string();
    WORD* language = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&language), &length) ||
        length < 2 * sizeof(WORD))
        return string();
    char name[64];
    snprintf(name, sizeof name, "\\StringFileInfo\\%04x%04x\\ProductVersion", language[0],
             language[1]);
    char* text = nullptr;
    if (!VerQueryValueA(info.data(), name, reinterpret_cast<void**>(&text), &length) || length == 0)
        return string();
    // The length counts the closing zero where there is one.
    unsigned int n = 0;
    while (n < length && text[n])
        ++n;
    return string(text, n);
}
