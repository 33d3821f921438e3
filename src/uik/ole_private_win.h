// What the toolkit's OLE files share among themselves: the data objects this
// process made for its running drag and its last clipboard copy (the only
// data isLocalCopy trusts), and the medium copy that GetData and SetData use.
#pragma once

#include <ole2.h>

#include "uik/ole.h"

namespace ole {

// The data object of this process's running drag, null outside a drag.
extern IDataObject* dragObject;
// The data object this process last put on the clipboard; cleared when that
// object is destroyed, so it never dangles.
extern IDataObject* clipboardObject;

// The IUnknown half of the toolkit's COM objects: one interface besides
// IUnknown, a count that starts at 1 and deletion when it drops to 0.
template <class Interface> class ComObject : public Interface {
public:
    explicit ComObject(IID const& own) : m_own(own), m_count(1) {}
    virtual ~ComObject() {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return (HRESULT)queryInterface(riid, out, m_own, this);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

private:
    IID const& m_own;
    ULONG m_count;
};

// Copies a medium as GetData hands it out: a global block without a release
// owner is duplicated, streams and storages are shared with an AddRef, the
// release owner gets an AddRef. False for media that cannot be copied.
bool copyMedium(STGMEDIUM const& from, STGMEDIUM& to);

// A new shareable global block holding a copy of size bytes (one zero byte
// when size is 0); null when it cannot be had.
HGLOBAL globalCopy(void const* bytes, SIZE_T size);

// The FORMATETC of the toolkit's calls: global memory, content, index -1.
FORMATETC formatOf(unsigned int format);

// The handle of the object's window as the private formats store it.
unsigned int windowValueOf(IBase* object);

} // namespace ole
