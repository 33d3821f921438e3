// The child-process start (see child_process_win.h), through the handle
// list of the extended start-up information. The listed handles must be
// inheritable for the start; each gets its flag back afterwards, so that a
// handle made inheritable here is never picked up by a later start.
#include "base/child_process_win.h"

#include "base/vector.h"

namespace {

// The usable handles of the list, each once.
vector<HANDLE> distinctHandles(HANDLE const* handles, unsigned int count) {
    vector<HANDLE> kept;
    for (unsigned int i = 0; i < count; ++i) {
        HANDLE h = handles[i];
        bool seen = false;
        for (HANDLE k : kept)
            seen = seen || k == h;
        DWORD flags = 0;
        // A handle for which GetHandleInformation fails is not open in this process, so it is
        // dropped along with null, INVALID_HANDLE_VALUE and any repeat; a repeat is caught by the
        // linear scan of kept above.
        if (h && h != INVALID_HANDLE_VALUE && !seen && GetHandleInformation(h, &flags))
            kept.push_back(h);
    }
    return kept;
}

bool startWithList(char const* application, char* commandLine, STARTUPINFOA const& startup,
                   vector<HANDLE>& handles, DWORD flags, PROCESS_INFORMATION& child,
                   char const* folder) {
    SIZE_T size = 0;
    // This first call only reports the size the list needs, in size.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    vector<unsigned char> storage(static_cast<unsigned int>(size));
    LPPROC_THREAD_ATTRIBUTE_LIST attributes =
        reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    // The list lives in storage, so storage must outlive every use of attributes below.
    if (size == 0 || !InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return false;
    STARTUPINFOEXA extended;
    ZeroMemory(&extended, sizeof extended);
    extended.StartupInfo = startup;
    // cb names the extended structure; together with EXTENDED_STARTUPINFO_PRESENT it makes
    // CreateProcessA read lpAttributeList.
    extended.StartupInfo.cb = sizeof extended;
    extended.lpAttributeList = attributes;
    // CreateProcessA runs only when the handle list was set; bInheritHandles must be TRUE for the
    // list to take effect.
    BOOL started =
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                  handles.size() * sizeof(HANDLE), nullptr, nullptr) &&
        CreateProcessA(application, commandLine, nullptr, nullptr, TRUE,
                       flags | EXTENDED_STARTUPINFO_PRESENT, nullptr, folder, &extended.StartupInfo,
                       &child);
    // The list is deleted whether or not the start succeeded.
    DeleteProcThreadAttributeList(attributes);
    return started != FALSE;
}

} // namespace

bool startChildProcess(char const* application, char* commandLine, STARTUPINFOA const& startup,
                       HANDLE const* handles, unsigned int count, DWORD flags,
                       PROCESS_INFORMATION& child, char const* folder) {
    vector<HANDLE> listed = distinctHandles(handles, count);
    // With nothing listed, bInheritHandles is FALSE, so the child inherits no handle; plain is a
    // copy because CreateProcessA takes a non-const pointer.
    if (listed.empty()) {
        STARTUPINFOA plain = startup;
        return CreateProcessA(application, commandLine, nullptr, nullptr, FALSE, flags, nullptr,
                              folder, &plain, &child) != FALSE;
    }
    vector<DWORD> before;
    for (HANDLE h : listed) {
        DWORD was = 0;
        GetHandleInformation(h, &was);
        // Only the inherit bit is kept: a handle that was not inheritable records 0 and is cleared
        // again afterwards.
        before.push_back(was & HANDLE_FLAG_INHERIT);
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    bool started = startWithList(application, commandLine, startup, listed, flags, child, folder);
    // The flag restores below may overwrite the last error; it is saved and restored so the caller
    // sees the start's own error.
    DWORD error = GetLastError();
    for (unsigned int i = 0; i < listed.size(); ++i)
        SetHandleInformation(listed[i], HANDLE_FLAG_INHERIT, before[i]);
    SetLastError(error);
    return started;
}
