// The toolkit's clipboard and drag and drop over OLE: its own data object (a
// list of formats with their storage), the copy and paste hooks through which
// a window fills, judges and performs a transfer, a drop source and drop
// target, and the drag image. Two private formats record which window a copy
// came from and which window it goes into, so a window can recognise a copy
// onto itself. The header names the platform's COM types only by their tags,
// so portable code (the table's interface) can hold the hooks; everything is
// implemented in Windows-only files.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "uik/activex.h"

struct IDataObject;
struct IUnknown;
struct _GUID;
class IDC;

// What a window offers when data leaves it.
class ICopyHooks : public virtual IBase {
public:
    // Puts the source's selected objects into the data object; false: nothing
    // to copy.
    virtual bool copy(IBase* source, IDataObject* data) = 0;
    // Completes the data just before it is handed over (a drag released over
    // an accepting target; after a clipboard copy, where the answer is unused).
    virtual bool render(IDataObject* data) = 0;
    // A data object that held any data is being destroyed.
    virtual void dataReleased() = 0;
    ~ICopyHooks() override {}
};

// What a window does with data offered to it. The point is in the target's
// client coordinates for a drop and (-1, -1) for a paste.
class IPasteHooks : public virtual IBase {
public:
    // The drop effect the target would perform: 0 none, 1 copy, 2 move; other
    // bits are masked off by the drop target and any other value counts as none.
    virtual unsigned int canPaste(IBase* target, IDataObject* data, Point const& p) = 0;
    virtual bool paste(IBase* target, IDataObject* data, Point const& p) = 0;
    virtual void dragLeave(IBase* target, IDataObject* data) = 0;
    ~IPasteHooks() override {}
};

// Handed to IWindow::createDragImage when a drag starts.
class IDragContext : public virtual IBase {
public:
    // A memory context of the rectangle's size whose window origin is the
    // rectangle's top-left corner, so the window paints in its own
    // coordinates; pointerOffset is the pointer's place in the image and
    // colorKey the transparent colour. Null when the image cannot be made.
    virtual IDC* beginDragImage(Rect const& rect, Point const& pointerOffset,
                                Color const& colorKey) = 0;
};

// Data object (COM count 1, released by the caller) and data access.
IDataObject* createDataObject(ICopyHooks* hooks);
bool setData(IDataObject* data, unsigned int format, void const* bytes, unsigned int size);
bool hasData(IDataObject* data, unsigned int format);
// The medium (an STGMEDIUM the caller releases) of the format in HGLOBAL form.
bool getData(IDataObject* data, unsigned int format, void* medium);
// Copies the first size bytes of the format's block; false unless the medium
// is a global block of at least size bytes.
bool getData(IDataObject* data, unsigned int format, void* buffer, unsigned int size);
bool addSource(IDataObject* data, IBase* source);
bool addTarget(IDataObject* data, IBase* target);
// True only for data this process made (its running drag's data object, or
// its own clipboard copy while that is still on the clipboard) whose source
// window is set and equals the target window.
bool isLocalCopy(IDataObject* data);
// True for data this process made and still holds (its running drag's data
// object, or its clipboard copy while that is the clipboard's), whatever
// window it came from or goes to.
bool isOwnData(IDataObject* data);
void dumpFormats(IDataObject* data);

// The private and shell formats, registered on first use.
unsigned int dataSourceFormat();
unsigned int dataTargetFormat();
unsigned int preferredDropEffectFormat();
unsigned int inShellDragLoopFormat();

// Clipboard and drag operations.
bool copyToClipboard(IBase* source, ICopyHooks* hooks);
bool pasteFromClipboard(IBase* target, IPasteHooks* hooks);
// p: the pointer in the source window; true when the data was dropped.
bool doDragging(IBase* source, ICopyHooks* hooks, Point const& p);
bool registerDropTarget(IBase* target, IPasteHooks* hooks);
bool unregisterDropTarget(IBase* target);

// COM helpers (createCOMObject is the activex one).
long queryInterface(_GUID const& requested, void** out, _GUID const& own, IUnknown* object);
