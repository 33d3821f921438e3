// Data access over any IDataObject: the toolkit's formats, setting and
// reading global blocks, the source and target windows, the local-copy test
// and the format dump. Data from other programs is outside input: a medium
// is used only when it is a global block, and read only within its size.
#include <ole2.h>

#include "uik/ole_private_win.h"

#include "base/stream.h"
#include "uik/window.h"

namespace {

// 0 means not registered yet; a registration that fails leaves 0 and is tried again on the next
// call.
unsigned int registered(unsigned int& format, char const* name) {
    if (format == 0)
        format = RegisterClipboardFormatA(name);
    return format;
}

unsigned int s_sourceFormat = 0;
unsigned int s_targetFormat = 0;
unsigned int s_dropEffectFormat = 0;
unsigned int s_shellLoopFormat = 0;

} // namespace

unsigned int dataSourceFormat() {
    return registered(s_sourceFormat, "Tolvex DataSource");
}

unsigned int dataTargetFormat() {
    return registered(s_targetFormat, "Tolvex DataTarget");
}

unsigned int preferredDropEffectFormat() {
    return registered(s_dropEffectFormat, "Preferred DropEffect");
}

unsigned int inShellDragLoopFormat() {
    return registered(s_shellLoopFormat, "InShellDragLoop");
}

namespace ole {

HGLOBAL globalCopy(void const* bytes, SIZE_T size) {
    // A zero size still allocates a zeroed one-byte block, so an empty copy succeeds with a real
    // handle.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size ? size : 1);
    if (!block)
        return nullptr;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return nullptr;
    }
    if (size)
        memcpy(target, bytes, size);
    GlobalUnlock(block);
    return block;
}

// 0 for null, a non-window or an unrealized window; isLocalCopy never takes 0 as a match.
unsigned int windowValueOf(IBase* object) {
    IWindow* window = object ? static_cast<IWindow*>(object->cast(IWindow::ID)) : nullptr;
    // Window handles carry 32 significant bits on every Windows.
    return window && window->isRealized() ? (unsigned int)(UINT_PTR)window->getHandle() : 0;
}

} // namespace ole

bool setData(IDataObject* data, unsigned int format, void const* bytes, unsigned int size) {
    if (!data)
        return false;
    HGLOBAL block = ole::globalCopy(bytes, size);
    if (!block)
        return false;
    FORMATETC f = ole::formatOf(format);
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    medium.pUnkForRelease = nullptr;
    // On success the object owns the block; only on failure is it freed here.
    if (FAILED(data->SetData(&f, &medium, TRUE))) {
        logStream << "SetData failed" << endl;
        GlobalFree(block);
        return false;
    }
    return true;
}

bool hasData(IDataObject* data, unsigned int format) {
    if (!data)
        return false;
    FORMATETC f = ole::formatOf(format);
    // Only S_OK counts; S_FALSE and errors both read as absent.
    return data->QueryGetData(&f) == S_OK;
}

bool getData(IDataObject* data, unsigned int format, void* medium) {
    if (!data || !medium)
        return false;
    FORMATETC f = ole::formatOf(format);
    STGMEDIUM* out = static_cast<STGMEDIUM*>(medium);
    // Zeroed first, so a failed GetData leaves an empty medium.
    ZeroMemory(out, sizeof(*out));
    return data->GetData(&f, out) == S_OK;
}

// Size 4 against a 16-byte block copies the first 4 bytes; against a 2-byte block it gives false.
// The medium is released on every path after a successful fetch.
bool getData(IDataObject* data, unsigned int format, void* buffer, unsigned int size) {
    STGMEDIUM medium;
    if (!getData(data, format, &medium))
        return false;
    bool copied = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal && GlobalSize(medium.hGlobal) >= size) {
        void const* bytes = GlobalLock(medium.hGlobal);
        if (bytes) {
            memcpy(buffer, bytes, size);
            GlobalUnlock(medium.hGlobal);
            copied = true;
        }
    }
    ReleaseStgMedium(&medium);
    return copied;
}

// Stores the window value, or 0 when there is none; a null target therefore writes 0 and clears
// the record.
bool addSource(IDataObject* data, IBase* source) {
    unsigned int value = ole::windowValueOf(source);
    return setData(data, dataSourceFormat(), &value, sizeof(value));
}

bool addTarget(IDataObject* data, IBase* target) {
    unsigned int value = ole::windowValueOf(target);
    return setData(data, dataTargetFormat(), &value, sizeof(value));
}

bool isOwnData(IDataObject* data) {
    // The clipboard object counts only while OLE still reports it as the current clipboard.
    return data && (data == ole::dragObject ||
                    (data == ole::clipboardObject && OleIsCurrentClipboard(data) == S_OK));
}

bool isLocalCopy(IDataObject* data) {
    // Anybody can write the private values; only data this process made and
    // still holds may stand for a copy onto itself.
    if (!isOwnData(data))
        return false;
    // Both values must be readable; an unrealized source writes 0 and is never local.
    unsigned int source = 0, target = 0;
    if (!getData(data, dataSourceFormat(), &source, sizeof(source)) ||
        !getData(data, dataTargetFormat(), &target, sizeof(target)))
        return false;
    return source != 0 && source == target;
}

void dumpFormats(IDataObject* data) {
    if (!data)
        return;
    IEnumFORMATETC* formats = nullptr;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, &formats)) || !formats)
        return;
    FORMATETC f;
    ULONG got = 0;
    // A foreign enumerator may never end: a bound keeps the log finite.
    for (unsigned int n = 0; n < 1024 && formats->Next(1, &f, &got) == S_OK && got == 1; ++n) {
        // Stays empty for formats that have no registered name.
        char name[256] = "";
        if (GetClipboardFormatNameA(f.cfFormat, name, sizeof(name)) <= 0)
            name[0] = 0;
        logStream << "clipformat=" << name << " (" << (unsigned int)f.cfFormat
                  << "), medium=" << hex << (unsigned int)f.tymed << dec
                  << ", lindex=" << (long)f.lindex << ", aspect=" << (unsigned int)f.dwAspect
                  << endl;
        if (f.ptd)
            CoTaskMemFree(f.ptd);
    }
    formats->Release();
}
