// Menus over the platform's menus.
#include "uik/menu.h"

#include <windows.h>

#include "base/vector.h"
#include "uik/modal_loop.h"
#include "uik/window.h"

namespace {

class Menu : public IMenu {
public:
    // The object owns the handle and destroys it in the destructor.
    explicit Menu(HMENU handle) : m_handle(handle) {}

    // The submenus are taken out first: destroying a menu destroys the
    // submenus it holds, and they belong to their own objects, which may
    // outlive this one.
    ~Menu() override {
        // Positions are walked from the last down so that removing one does not shift those still
        // to visit.
        for (int i = GetMenuItemCount(m_handle) - 1; i >= 0; --i) {
            if (GetSubMenu(m_handle, i))
                RemoveMenu(m_handle, static_cast<UINT>(i), MF_BYPOSITION);
        }
        DestroyMenu(m_handle);
    }

    HMENU__* getHandle() override { return m_handle; }

    void addItem(unsigned int id, string const& text, bool checked) override {
        append(id, text, checked ? MFS_CHECKED : 0, nullptr);
    }

    void addItem(unsigned int id, string const& text, IMenu* submenu) override {
        // The reference keeps the submenu object alive while its handle sits inside this menu; the
        // destructor detaches the handle before destroying this menu.
        if (submenu)
            m_submenus.push_back(Reference<IMenu>(submenu));
        append(id, text, 0, submenu ? submenu->getHandle() : nullptr);
    }

    void addSeparator(unsigned int id) override {
        MENUITEMINFOA info;
        ZeroMemory(&info, sizeof(info));
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_TYPE;
        info.fType = MFT_SEPARATOR;
        info.wID = id;
        // Inserting at the position equal to the item count appends at the end.
        InsertMenuItemA(m_handle, static_cast<UINT>(GetMenuItemCount(m_handle)), TRUE, &info);
    }

    void enable(unsigned int id, bool enabled) override {
        // The item is addressed by command id, not position.
        EnableMenuItem(m_handle, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }

    void check(unsigned int id, bool checked) override {
        MENUITEMINFOA info;
        ZeroMemory(&info, sizeof(info));
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        // The current state is read first so that bits other than the check, such as greyed,
        // survive; an item that cannot be read starts from no state.
        if (!GetMenuItemInfoA(m_handle, id, FALSE, &info))
            info.fState = 0;
        info.fMask = MIIM_ID | MIIM_STATE;
        info.wID = id;
        info.fState = (info.fState & ~MFS_CHECKED) | (checked ? MFS_CHECKED : 0);
        SetMenuItemInfoA(m_handle, id, FALSE, &info);
    }

    unsigned int track(IWindow* owner, int x, int y) override {
        // An owner that is missing or not realized yields 0, the same value as a dismissed menu.
        if (!owner || !owner->isRealized())
            return 0;
        // The count stays raised for as long as the platform runs the popup's own message loop.
        ModalLoop modal;
        // With TPM_RETURNCMD the call returns the chosen id instead of posting WM_COMMAND to the
        // owner.
        return static_cast<unsigned int>(TrackPopupMenuEx(m_handle, TPM_RETURNCMD | TPM_VERTICAL, x,
                                                          y, owner->getHandle(), nullptr));
    }

    unsigned int track(IWindow* owner, Point const& p) override { return track(owner, p.x, p.y); }

private:
    void append(unsigned int id, string const& text, UINT state, HMENU submenu) {
        // The text as the platform reads it: the bytes and two NULs.
        vector<char> copy(text.size() + 2, '\0');
        for (unsigned int i = 0; i < text.size(); ++i)
            copy[i] = text[i];
        MENUITEMINFOA info;
        ZeroMemory(&info, sizeof(info));
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE | (submenu ? MIIM_SUBMENU : 0);
        info.fType = MFT_STRING;
        info.fState = state;
        info.wID = id;
        info.hSubMenu = submenu;
        info.dwTypeData = copy.data();
        // The count excludes the terminators.
        info.cch = text.size();
        InsertMenuItemA(m_handle, static_cast<UINT>(GetMenuItemCount(m_handle)), TRUE, &info);
    }

    HMENU m_handle;
    vector<Reference<IMenu>> m_submenus;
};

} // namespace

IMenu* createPopupMenu() {
    return new Menu(CreatePopupMenu());
}

IMenu* createMenu() {
    return new Menu(CreateMenu());
}
