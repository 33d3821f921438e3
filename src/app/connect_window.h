// The connect window: the first window of a normal start, where the user
// picks a device and the way to reach it. Its form, button row, lists area,
// menus, window states and settings record live in connect_window_win.cpp;
// the record's rules are in connect_settings.h.
#pragma once

#include "base/string.h"

class IWindow;

// Menu item ids of the File and Tools menus.
enum ConnectMenuId {
    MenuNew = 1000,
    MenuOpen = 1001,
    MenuSaveAs = 1002,
    MenuFileSeparator = 1003,
    MenuExit = 1004,
    MenuAdvancedMode = 1005,
    MenuLegacyMode = 1006,
    MenuZoomIn = 1007,
    MenuZoomOut = 1008,
    MenuModesSeparator = 1009,
    MenuZoomSeparator = 1010,
    MenuImport = 1011,
    MenuExport = 1012,
    MenuExportWithoutPasswords = 1013,
    MenuListsSeparator = 1014,
    MenuMoveSessionsFolder = 1015,
    MenuClearCache = 1016,
    MenuCacheSeparator = 1017,
    MenuCheckForUpdates = 1018,
    MenuUpdatesSeparator = 1019,
    MenuShowCredits = 1020,
};

// Button ids of the command row.
enum ConnectButtonId {
    ButtonAddSet = 0,
    ButtonLeftSpacer = 1,
    ButtonConnectToPelux = 2,
    ButtonDisconnectFromPelux = 3,
    ButtonRightSpacer = 4,
    ButtonConnect = 5,
    ButtonConnectToAll = 6,
    ButtonReconnect = 7,
    ButtonUpgrade = 8,
    ButtonCancel = 9,
};

// The window, built whole and hidden; the caller registers it for settings,
// makes it the main window and shows it. No reference is taken.
IWindow* createConnectWindow();

struct ConnectForm;
namespace kx {
class message;
}
class IMessageHook;
class IPasswordPanel;
class IPersistent;
class ITablePane;
class IToolbar;

// The window's three lists, by tab.
enum ConnectList {
    ListManaged = 0,
    ListNeighbours = 1,
    ListPeluxNeighbours = 2,
};

// What the window offers besides IWindow (cast with ID).
class IConnectWindow {
public:
    enum { ID = 0x3C0 };
    // The form's controls as values, and back.
    virtual void readForm(ConnectForm& form) = 0;
    virtual void writeForm(ConnectForm const& form) = 0;
    // "ERROR: " + text in red on the status line; the window goes idle.
    virtual void showStatusError(string const& text) = 0;
    virtual void setIdleState() = 0;
    virtual void setConnectingState() = 0;
    // The waiting state after a lost connection to address: Reconnect and
    // Cancel offered, the notice ticking once a second until Cancel.
    virtual void startDisconnectNotice(string const& address) = 0;
    virtual string statusText() = 0;
    virtual bool isAdvancedMode() = 0;
    virtual void zoomTo(unsigned int dpi) = 0;
    // Takes the start request: fills the form from it, then either shows
    // the disconnect notice or, given address, login and password and no
    // REQ_NO_AUTOCONNECT, connects by itself after 100 ms.
    virtual void setRequest(kx::message const& request) = 0;
    // The settings record's keeper (registered by the program's entry).
    virtual IPersistent* getPersistent() = 0;
    // What the loop offers every message first (installed by the entry).
    virtual IMessageHook* getMessageHook() = 0;
    // The command button row (ConnectButtonId).
    virtual IToolbar* getButtons() = 0;
    virtual ITablePane* getList(ConnectList list) = 0;
    // The Set Master Password panel (true) or the master-password prompt.
    virtual IPasswordPanel* getPasswordPanel(bool setting) = 0;
    // The Managed tab's list state: "Encrypted", "Bad password" or empty.
    virtual string listStateText() = 0;
    // The window holds (or no longer holds) a connection to a Pelux agent,
    // reached with agentRequest; targetPending: a target waits to be
    // connected through it. The settings then remember the agent.
    virtual void setPeluxMode(bool on, kx::message const& agentRequest, bool targetPending) = 0;

protected:
    ~IConnectWindow() {}
};
