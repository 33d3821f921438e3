// The toolkit's data object and its format enumerator. The object keeps one
// (FORMATETC, STGMEDIUM) pair per format in the order the formats were first
// set, hands out copies of the media, and tells its copy hooks when it goes
// away holding data. Other programs can call SetData and GetData on it (a
// clipboard reader, a drop target), so every medium they give is copied only
// in the forms this file knows, and target devices are never kept.
#include <ole2.h>

#include "uik/ole_private_win.h"

#include "base/vector.h"

namespace ole {

// The data object of the drag running in this process, set and restored by doDragging; isOwnData
// compares against it.
IDataObject* dragObject = nullptr;
// Cleared by the object's destructor, so isOwnData never matches a freed object.
IDataObject* clipboardObject = nullptr;

namespace {

// Copies the whole block as GlobalSize reports it; null when the source cannot be locked or the
// copy cannot be made.
HGLOBAL duplicateGlobal(HGLOBAL from) {
    SIZE_T size = GlobalSize(from);
    void const* bytes = GlobalLock(from);
    if (!bytes)
        return nullptr;
    HGLOBAL to = globalCopy(bytes, size);
    GlobalUnlock(from);
    return to;
}

} // namespace

// Gives to its own hold on the medium: an HGLOBAL with no release owner is duplicated so each side
// frees its own block, while streams, storages and owned handles are shared by adding a reference.
// Every false return comes before any reference is taken, so a failed to must not be released.
bool copyMedium(STGMEDIUM const& from, STGMEDIUM& to) {
    to = from;
    switch (from.tymed) {
    case TYMED_HGLOBAL:
        if (!from.pUnkForRelease) {
            if (!from.hGlobal)
                return false;
            to.hGlobal = duplicateGlobal(from.hGlobal);
            if (!to.hGlobal)
                return false;
        }
        break;
    case TYMED_ISTREAM:
        if (!from.pstm)
            return false;
        from.pstm->AddRef();
        break;
    case TYMED_ISTORAGE:
        if (!from.pstg)
            return false;
        from.pstg->AddRef();
        break;
    default:
        // A handle of another kind can be shared only while its release owner
        // keeps it alive.
        if (!from.pUnkForRelease)
            return false;
        break;
    }
    if (to.pUnkForRelease)
        to.pUnkForRelease->AddRef();
    return true;
}

// The one form that setData, hasData and getData ask for: content aspect, index -1, no target
// device, a global block.
FORMATETC formatOf(unsigned int format) {
    FORMATETC f;
    f.cfFormat = (CLIPFORMAT)format;
    f.ptd = nullptr;
    f.dwAspect = DVASPECT_CONTENT;
    f.lindex = -1;
    f.tymed = TYMED_HGLOBAL;
    return f;
}

} // namespace ole

namespace {

// The format's tymed always equals the medium's, as SetData sets it.
struct DataEntry {
    FORMATETC format;
    STGMEDIUM medium;
};

class DataObject;

// Walks the formats of one data object; holds a reference to it.
class FormatEnumerator : public ole::ComObject<IEnumFORMATETC> {
public:
    FormatEnumerator(DataObject* data, unsigned int position);
    ~FormatEnumerator() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, FORMATETC* out, ULONG* copied) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    // Kept alive by the AddRef in the constructor and the Release in the destructor.
    DataObject* m_data;
    // Index of the next entry to hand out; it never passes entryCount, because entries are only
    // ever added and it is moved only within that count.
    unsigned int m_position;
};

class DataObject : public ole::ComObject<IDataObject> {
public:
    // The hooks may be null; the destructor checks before calling them.
    explicit DataObject(ICopyHooks* hooks) : ComObject(IID_IDataObject), m_hooks(hooks) {}
    ~DataObject() override;

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    unsigned int entryCount() const { return m_entries.size(); }
    FORMATETC const& formatAt(unsigned int i) const { return m_entries[i].format; }

private:
    // The entry of the format (same number, aspect and index), or -1.
    int find(FORMATETC const* format) const;
    HRESULT lookup(FORMATETC const* format, int* index) const;

    Reference<ICopyHooks> m_hooks;
    // In the order each format was first set; replacing a format keeps its place.
    vector<DataEntry> m_entries;
};

DataObject::~DataObject() {
    if (ole::clipboardObject == this)
        ole::clipboardObject = nullptr;
    for (DataEntry& entry : m_entries)
        ReleaseStgMedium(&entry.medium);
    // The hooks hear of the release only when at least one format was set.
    if (!m_entries.empty() && m_hooks)
        m_hooks->dataReleased();
}

// Tymed and target device are not compared, so setting a format again in another medium replaces
// the old entry.
int DataObject::find(FORMATETC const* format) const {
    for (unsigned int i = 0; i < m_entries.size(); ++i) {
        FORMATETC const& f = m_entries[i].format;
        if (f.cfFormat == format->cfFormat && f.dwAspect == format->dwAspect &&
            f.lindex == format->lindex)
            return (int)i;
    }
    return -1;
}

// The requested tymed mask must contain the stored type. Stored TYMED_HGLOBAL (1) and a request of
// TYMED_HGLOBAL|TYMED_ISTREAM (5): 5 & 1 = 1, accepted; a request of TYMED_ISTREAM (4): 4 & 1 = 0,
// DV_E_TYMED.
HRESULT DataObject::lookup(FORMATETC const* format, int* index) const {
    if (!format)
        return E_INVALIDARG;
    int i = find(format);
    if (i < 0)
        return E_NOTIMPL;
    DWORD stored = m_entries[(unsigned int)i].medium.tymed;
    if ((format->tymed & stored) != stored)
        return DV_E_TYMED;
    *index = i;
    return S_OK;
}

// The caller gets its own copy or reference through copyMedium and releases it; the stored entry
// is untouched.
HRESULT DataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!medium)
        return E_POINTER;
    int i = -1;
    HRESULT result = lookup(format, &i);
    if (result != S_OK)
        return result;
    if (!ole::copyMedium(m_entries[(unsigned int)i].medium, *medium))
        return E_OUTOFMEMORY;
    return S_OK;
}

// The same checks as GetData, without copying anything.
HRESULT DataObject::QueryGetData(FORMATETC* format) {
    int i = -1;
    return lookup(format, &i);
}

// With release set, the object takes the caller's medium as it is; otherwise it keeps a copy, and
// a medium copyMedium cannot copy is refused.
HRESULT DataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!format || !medium)
        return E_INVALIDARG;
    DataEntry entry;
    entry.format = *format;
    // A target device belongs to the caller; this object renders for none.
    entry.format.ptd = nullptr;
    entry.format.tymed = medium->tymed;
    if (release)
        entry.medium = *medium;
    else if (!ole::copyMedium(*medium, entry.medium))
        return E_NOTIMPL;
    // An existing entry has its old medium released before the new one takes its place.
    int i = find(format);
    if (i >= 0) {
        ReleaseStgMedium(&m_entries[(unsigned int)i].medium);
        m_entries[(unsigned int)i] = entry;
    } else {
        // Capacity doubles as it fills: 1, 2, 4, 8 entries.
        if (m_entries.size() == m_entries.capacity())
            m_entries.reserve(m_entries.capacity() ? m_entries.capacity() * 2 : 1);
        m_entries.push_back(entry);
    }
    return S_OK;
}

HRESULT DataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Only the get direction is enumerated; the enumerator starts at the first entry.
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    *out = new FormatEnumerator(this, 0);
    return S_OK;
}

FormatEnumerator::FormatEnumerator(DataObject* data, unsigned int position)
    : ComObject(IID_IEnumFORMATETC), m_data(data), m_position(position) {
    m_data->AddRef();
}

FormatEnumerator::~FormatEnumerator() {
    m_data->Release();
}

// The count pointer may be null only when a single format is asked for. Since SetData stores no
// target device, every format handed out has a null ptd. With 3 entries at position 2 and 2
// wanted: 1 is copied, *copied is 1, S_FALSE.
HRESULT FormatEnumerator::Next(ULONG wanted, FORMATETC* out, ULONG* copied) {
    if (copied)
        *copied = 0;
    if (wanted == 0 || !out || (wanted > 1 && !copied))
        return S_FALSE;
    ULONG n = 0;
    // entryCount is read on each step, so formats added during an enumeration are still reached.
    while (n < wanted && m_position < m_data->entryCount())
        out[n++] = m_data->formatAt(m_position++);
    if (copied)
        *copied = n;
    return n == wanted ? S_OK : S_FALSE;
}

// When too few entries remain, fails without moving. With 3 entries at position 1: Skip(2) moves
// to 3; Skip(3) gives S_FALSE.
HRESULT FormatEnumerator::Skip(ULONG count) {
    if (count > m_data->entryCount() - m_position)
        return S_FALSE;
    m_position += count;
    return S_OK;
}

// The clone starts at the same position and moves on its own from there.
HRESULT FormatEnumerator::Clone(IEnumFORMATETC** out) {
    if (!out)
        return E_POINTER;
    *out = new FormatEnumerator(m_data, m_position);
    return S_OK;
}

} // namespace

IDataObject* createDataObject(ICopyHooks* hooks) {
    return new DataObject(hooks);
}

// Answers IUnknown and the object's own interface, adding a reference; any other request gets null
// and E_NOINTERFACE.
long queryInterface(_GUID const& requested, void** out, _GUID const& own, IUnknown* object) {
    if (!out)
        return E_POINTER;
    if (IsEqualGUID(requested, IID_IUnknown) || IsEqualGUID(requested, own)) {
        object->AddRef();
        *out = object;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
