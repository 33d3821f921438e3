// Copy to and paste from the OLE clipboard through a window's hooks. The
// last data object this process put on the clipboard is remembered (without
// a reference), so a paste of that unchanged copy works on the object itself:
// its target can be recorded and it counts as a local copy.
#include <ole2.h>

#include "uik/ole_private_win.h"

#include "base/stream.h"

bool copyToClipboard(IBase* source, ICopyHooks* hooks) {
    if (!hooks)
        return false;
    OleSetClipboard(nullptr);
    IDataObject* data = createDataObject(hooks);
    addSource(data, source);
    if (!hooks->copy(source, data)) {
        logStream << "nothing to copy!" << endl;
        data->Release();
        return false;
    }
    hooks->render(data);
    unsigned int effect = DROPEFFECT_COPY;
    setData(data, preferredDropEffectFormat(), &effect, sizeof(effect));
    bool placed = SUCCEEDED(OleSetClipboard(data));
    if (placed)
        ole::clipboardObject = data;
    data->Release();
    return placed;
}

bool pasteFromClipboard(IBase* target, IPasteHooks* hooks) {
    if (!hooks)
        return false;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return false;
    // While this process's own copy is still the clipboard's, work on it
    // directly: the platform's clipboard view may refuse SetData.
    if (ole::clipboardObject && OleIsCurrentClipboard(ole::clipboardObject) == S_OK) {
        data->Release();
        data = ole::clipboardObject;
        data->AddRef();
    }
    Point const none(-1, -1);
    bool pasted = false;
    if (hooks->canPaste(target, data, none) != 0) {
        addTarget(data, target);
        pasted = hooks->paste(target, data, none);
    }
    data->Release();
    return pasted;
}
