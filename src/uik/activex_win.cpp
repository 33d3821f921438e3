// The ActiveX host (see activex.h). The site is one COM object with three
// faces (client site, in-place site, in-place frame) and one count; it holds
// the host window and the status text until the control lets it go.
#include <windows.h>
#include <ole2.h>

#include "base/stream.h"
#include "uik/activex.h"
#include "uik/app.h"
#include "uik/status_text.h"
#include "uik/window.h"

namespace {

class ControlSite : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    // The count starts at 1 for the creator, which drops it once the control has taken its own
    // references.
    ControlSite(IWindow* host, IStatusText* status) : m_host(host), m_status(status), m_count(1) {}

    // --- IUnknown (all three faces) ---
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        // Only the client-site and in-place-site faces are given out here. The frame face is
        // reached only through GetWindowContext, and IUnknown is answered through the client-site
        // face.
        if (IsEqualIID(iid, IID_IOleInPlaceSite))
            *out = static_cast<IOleInPlaceSite*>(this);
        else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
            *out = static_cast<IOleClientSite*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        // Each interface handed out carries a reference, as COM requires.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result is saved before a possible delete, because m_count is gone afterwards.
        ULONG left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }

    // --- IOleClientSite ---
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // --- IOleWindow (in-place site and frame) ---
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        *window = m_host && m_host->isRealized() ? m_host->getHandle() : nullptr;
        // Success even when the host is not realized and the handle is null.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // --- IOleInPlaceSite ---
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                               IOleInPlaceUIWindow** document, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame pointer given to the control carries its own reference.
        AddRef();
        *document = nullptr;
        // The control gets empty position and clip rectangles and a zeroed frame info.
        ZeroMemory(position, sizeof *position);
        ZeroMemory(clip, sizeof *clip);
        ZeroMemory(info, sizeof *info);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

    // --- IOleInPlaceUIWindow and IOleInPlaceFrame ---
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    // Each UTF-16 unit is narrowed to its low byte. A null text gives an empty string.
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) override {
        if (m_status) {
            string narrow;
            for (LPCOLESTR c = text; c && *c; ++c)
                narrow += static_cast<char>(*c & 0xFF);
            m_status->setText(narrow);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return E_NOTIMPL; }

private:
    // Private, so only Release frees the site.
    virtual ~ControlSite() {}

    // These references keep the host window and status text alive as long as the control holds the
    // site.
    Reference<IWindow> m_host;
    Reference<IStatusText> m_status;
    ULONG m_count;
};

// What a failed activation made, let go of: the control is told to close
// (so it drops the site) and every reference taken here is released.
void abandonControl(IOleObject* object, IOleInPlaceObject* inPlace, IUnknown* unknown) {
    // The order matters: the in-place face is released first, then the control is closed and its
    // site cleared before the last references go.
    if (inPlace)
        inPlace->Release();
    if (object) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        object->Release();
    }
    // The caller must pass a non-null unknown.
    unknown->Release();
}

} // namespace

void* createCOMObject(_GUID const& classId, _GUID const& interfaceId) {
    void* object = nullptr;
    // Only in-process servers or handlers are asked for.
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                interfaceId, &object)))
        return nullptr;
    return object;
}

void releaseInterface(IUnknown** held) {
    // The pointer is not reset, so the caller must not release it twice.
    if (held && *held)
        (*held)->Release();
}

HWND__* createActiveXControl(IWindow* host, _GUID const& classId, IUnknown** control,
                             IStatusText* status) {
    if (!host) {
        logStream << "createActiveXControl: no host window" << endl;
        return nullptr;
    }
    IUnknown* unknown = static_cast<IUnknown*>(createCOMObject(classId, IID_IUnknown));
    if (!unknown)
        return nullptr;
    IOleObject* object = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object))) ||
        !object) {
        logStream << "no IOleObject" << endl;
        unknown->Release();
        return nullptr;
    }
    // The site keeps the host's window face, asked for by id.
    ControlSite* site = new ControlSite(static_cast<IWindow*>(host->cast(IWindow::ID)), status);
    IOleClientSite* clientSite = static_cast<IOleClientSite*>(site);
    DWORD misc = 0;
    object->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // Controls flagged this way need the site before activation. Others receive it through DoVerb.
    if (misc & OLEMISC_SETCLIENTSITEFIRST)
        object->SetClientSite(clientSite);
    IWindow* main = getMainWindow();
    // The main window is preferred as parent when realized, otherwise the host. If neither is
    // realized the parent is null.
    IWindow* owner = main && main->isRealized() ? main : host;
    HWND parent = owner->isRealized() ? owner->getHandle() : nullptr;
    RECT position = {0, 0, 0, 0};
    // The result of DoVerb is not checked; a failed activation shows up as a missing in-place
    // window below.
    object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, clientSite, 0, parent, &position);
    HWND window = nullptr;
    IOleInPlaceObject* inPlace = nullptr;
    if (FAILED(
            unknown->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace))) ||
        !inPlace) {
        logStream << "no IOleInPlaceObject" << endl;
        inPlace = nullptr;
    } else if (FAILED(inPlace->GetWindow(&window)) || !window) {
        logStream << "GetWindow failed" << endl;
        window = nullptr;
    }
    // This drops the creator's initial count. If the control took no reference, the site is freed
    // here.
    clientSite->Release(); // the control keeps its own references
    if (!window) {
        // Both failure paths end here, with nothing left held.
        abandonControl(object, inPlace, unknown);
        return nullptr;
    }
    // On success only unknown survives, and its one reference passes to the caller through
    // *control.
    inPlace->Release();
    object->Release();
    *control = unknown;
    return window;
}
