// The connect window's class, shared by the files that build it: the
// window itself (connect_window_win.cpp: form, buttons, tabs, menus, modes,
// states, request and settings record) and its lists' side
// (connect_window_lists_win.cpp: the message hook, Enter, the address list
// and its master password, the sessions folder, Pelux mode).
#pragma once

#include "app/connect_layouts.h"
#include "app/connect_lists.h"
#include "app/connect_request.h"
#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "app/descriptor_cache.h"
#include "app/data_folder.h"
#include "app/lost_link_report.h"
#include "app/master_password_panels.h"
#include "app/neighbour_choice.h"
#include "app/program_steps.h"
#include "app/sessions_folder.h"
#include "crypto/wipe.h"
#include "data/map_enum.h"
#include "data/object_map.h"
#include "values/time_text.h"
#include "gen/container_map.h"
#include "gen/predicate.h"
#include "gen/slot_ref.h"
#include "link/address_book.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/looper.h"
#include "objwin/table_pane.h"
#include "uik/app.h"
#include "uik/dpi.h"
#include "uik/enumeration.h"
#include "uik/event.h"
#include "uik/gdi.h"
#include "uik/keynav.h"
#include "uik/menu.h"
#include "uik/panes.h"
#include "uik/settings_manager.h"
#include "base/stream.h"
#include "uik/tabs.h"
#include "uik/timer.h"
#include "uik/toolbar.h"
#include "widgets/check_box.h"
#include "widgets/combo_box.h"
#include "widgets/field_pane.h"
#include "widgets/header.h"
#include "widgets/label.h"
#include "widgets/message_box.h"
#include "widgets/message_box.h"
#include "widgets/separator.h"
#include "widgets/status_bar.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"

char const* const kTitle = "Tolvex v3.24";
char const* const kClassName = "dalmarth_connect";
int const kIconId = 100;
// The titles of the boxes that say the window's settings were not saved,
// or were saved without a setting too large for the file.
char const* const SETTINGS_NOT_SAVED = "Settings Not Saved";
char const* const SETTINGS_SAVED = "Settings Saved";
unsigned int const kNoticeTickMs = 1000;
// The box of what a lost link cut, beside the reconnect notice.
char const* const LOST_LINK_TITLE = "Connection Lost";
unsigned int const kAutoConnectMs = 100;
// How many times an auto-connect through an agent looks for the agent's
// record in the managed list, which loads while the window opens.
unsigned int const kAutoConnectTries = 50;
int const kCreditsId = 102;
Color const kRed(255, 0, 0);
Color const kBlack(0, 0, 0);

unsigned int const kPathEnd = 0xFFFFFFFFu;
unsigned int const kAddressBookPath[] = {0, ADDRESS_BOOK_ID, kPathEnd};
// The Managed tab's status fields: the list's state and its last error.
unsigned int const kListStateField = 1;
unsigned int const kListErrorField = 2;
int const kListErrorWeight = 12;
// The pages of the panels' deck.
int const kSetPanel = 0;
int const kPromptPanel = 1;
int const kNoPanel = 2;
unsigned int const kPreferredRows = 6;
// The Managed table's first sort keys: Pelux Agent, then Session.
unsigned int const kManagedSortKeys[] = {ManagedAgent, ManagedSession};
// The address book's file and password fields.
kx::string_id const kListFile(0x20000001);
kx::string_id const kListPassword(0x20000003);

// A password the window no longer holds: its bytes go with it.
inline void forgetPassword(string& password) {
    secureWipe(password.data(), password.size());
    password = string();
}

inline ITextEdit* editOf(IWindow* w) {
    return static_cast<ITextEdit*>(w->cast(ITextEdit::ID));
}
inline ICheckBox* boxOf(IWindow* w) {
    return static_cast<ICheckBox*>(w->cast(ICheckBox::ID));
}
inline IComboBox* comboOf(IWindow* w) {
    return static_cast<IComboBox*>(w->cast(IComboBox::ID));
}
inline IWindow* windowOf(IBase* b) {
    return b ? static_cast<IWindow*>(b->cast(IWindow::ID)) : nullptr;
}
inline IStatusBar* statusBarOf(ITablePane* pane) {
    return static_cast<IStatusBar*>(pane->cast(IStatusBar::ID));
}
inline IToolbar* toolbarOf(ITablePane* pane) {
    return static_cast<IToolbar*>(pane->cast(IToolbar::ID));
}

// A table pane's column layout, as the connect window's layouts keep it.
class TableLayout : public ILayoutHolder {
public:
    explicit TableLayout(ITablePane* pane) : m_table(asTable(pane->getTable())) {}
    void storeLayout(IMessage* layout, unsigned int flags) override {
        m_table->saveSettings(layout, flags);
    }
    void loadLayout(IMessage* layout) override { m_table->loadSettings(layout); }

private:
    Table* m_table;
};

class ConnectWindow : public IWindow,
                      public IPersistent,
                      public IMessageHook,
                      public IDefaultButton,
                      public IConnectWindow {
public:
    ConnectWindow() { setText(kTitle); }
    ~ConnectWindow() override;

    void build();

    // --- IWindow ---
    void realize(IWindow* parent) override;
    bool isTopWindow() override { return true; }
    Point computeSize(int width, int height) override {
        return clientAreaToFrame(m_root ? m_root->computeSize(width, height) : Point(0, 0));
    }
    void layout() override {
        if (m_root) {
            Rect client = getClientAreaBounds();
            m_root->setBounds(
                nullptr, Rect(0, 0, client.right - client.left, client.bottom - client.top), 0);
        }
    }
    void showingWindow(bool shown) override {
        IWindow::showingWindow(shown);
        if (shown && m_address)
            m_address->requestFocus();
    }
    void dpiChanged() override {
        IWindow::dpiChanged();
        updateZoomItems();
    }
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override;
    void* cast(unsigned int id) override {
        if (id == IWindow::ID)
            return static_cast<IWindow*>(this);
        if (id == IDefaultButton::ID)
            return static_cast<IDefaultButton*>(this);
        if (id == IConnectWindow::ID)
            return static_cast<IConnectWindow*>(this);
        return nullptr;
    }
    void destroyed() override;

    // --- IPersistent ---
    void restore(IMessage* record) override;
    void store(IMessage* record, unsigned int level) override;

    // --- IMessageHook ---
    bool onMessage(tagMSG* msg) override;

    // --- IDefaultButton: Enter in the window ---
    bool isDefault() override { return m_buttons && m_buttons->hasDefaultButton(); }
    void click() override { onDefaultButton(); }

    // --- IConnectWindow ---
    void readForm(ConnectForm& form) override;
    void writeForm(ConnectForm const& form) override;
    void showStatusError(string const& text) override;
    void setIdleState() override;
    void setConnectingState() override;
    void startDisconnectNotice(string const& address) override;
    string statusText() override { return m_statusText; }
    bool isAdvancedMode() override { return m_advanced; }
    void zoomTo(unsigned int dpi) override;
    void setRequest(kx::message const& request) override;
    IPersistent* getPersistent() override { return this; }
    IMessageHook* getMessageHook() override { return this; }
    IToolbar* getButtons() override { return m_buttons; }
    ITablePane* getList(ConnectList list) override;
    IPasswordPanel* getPasswordPanel(bool setting) override {
        return setting ? m_setPasswordPanel.get() : m_passwordPanel.get();
    }
    string listStateText() override { return m_listState; }
    void setPeluxMode(bool on, kx::message const& agentRequest, bool targetPending) override;

private:
    void buildLists();
    void releaseLists();
    void buildForm(ISurroundedPane* f2, ISurroundedPane* f3, ISurroundedPane* f4);
    void buildButtons();
    void buildTabs();
    void buildMenus();
    IWindow* comboOver(ObjectMap* list);

    void setStatus(string const& text, Color const& color);
    void setListStatus(string const& text, Color const& color);
    void setBusy(bool busy);
    bool onCommand(unsigned int wParam);
    void toggleAdvancedMode();
    void toggleLegacyMode();
    void showManagedColumns();
    void updateZoomItems();
    void showCredits();
    void stopNotice();
    void showWhatTheLinkCut(kx::message const& request);
    void onNoticeTick(IBase*);
    void onCancel(IBase*);
    void onReconnect(IBase*);
    void onConnect(IBase*);
    void onAutoConnect(IBase*);
    void onDefaultButton();
    void onFieldChanged(IBase*);
    void onFieldFocus(IBase*);
    void onRelayout(IBase*) { relayout(); }
    void onBrowseSession(IBase*);
    // --- the update view (connect_window_update_win.cpp) ---
    void checkForUpdates();
    void onUpdateNotice(IBase* event);
    void onUpgrade(IBase*);
    void endUpdateCheck();
    void restoreUpdateSettings(IMessage* record);
    void storeUpdateSettings(IMessage* record);
    void moveSessionsFolder();
    void takeSessionsFolder(SessionsFolderChange const& change, char const* title);
    void onTabChanged(IBase*);
    void onManagedRow(IBase*);
    void onManagedSelectionChanged(IBase*);
    void onManagedEvent(IBase*);
    // --- the Neighbors tab (connect_window_neighbors_win.cpp) ---
    void onNeighbour(IBase* event);
    void onNeighboursLoaded(IBase* event);
    void applyNeighbourChoice(NeighbourChoice const& choice);
    void onPeluxNeighbour(IBase* event);
    void onSetMasterPassword(IBase*);
    void onMasterPasswordSet(IBase* event);
    void onMasterPasswordEntered(IBase* event);
    void onMasterPasswordReply(IBase* event);
    void onNewMasterPasswordReply(IBase* event);
    void onAddressListOpened(IBase* event);
    void openStartupAddressList();
    void showManagedTable(bool shown);
    void enableListItems(bool enabled);
    ITablePane* visibleList();

    // --- the Managed tab and the address-list files
    // (connect_window_managed_win.cpp) ---
    void fillFormFromRecord(kx::message const& saved);
    void updateSelectionButtons();
    void showConnectToPelux();
    void onAddSet(IBase*);
    void onRecordCommitted(IBase* event);
    void setListError(string const& text);
    void openAddressList(string const& file, string const& password);
    void useAddressList(string const& file, string const& password = string());
    void switchAddressList(string const& file);
    void saveAddressList(string const& name);
    void onAddressListSaved(IBase* event);
    bool keepListOnRefusal(kx::message const& reply);
    void importAddressFile(string const& file);
    void exportAddressFile(string const& file, bool withPasswords);
    void onListMenu(unsigned int id);
    // The Save As dialog's name; false when it was cancelled (logged).
    bool chooseSaveAsName(string& name);

    // --- a list whose changes could not be written
    // (connect_window_unsaved_list_win.cpp) ---
    enum UnsavedListNext { LeaveToQuit, LeaveToNew, LeaveToOpen, LeaveToConnect };
    // Whether the window may leave the list in use now; otherwise it asks,
    // and goes on to next when the user leaves the changes.
    bool mayLeaveList(UnsavedListNext next);
    void onUnsavedCancel(IBase*);
    void onUnsavedChoice(IBase* event);
    void requestQuit();
    // Whether Connect may go on: a session started in this process ends the
    // window and the list with it, so the list's changes are written first.
    bool mayConnect();
    // The form asks for the session in a window of its own.
    bool opensInNewWindow();
    void connectAgainSoon();
    bool rememberAddressList(string const& file);
    void onQuitNotice(IBase*);
    void onListErrorClicked(IBase*);

    // --- the connect sequence (connect_sequence_win.cpp) ---
    void connectOthersInChildren();
    // The session file the form names; a refused name is shown and gives
    // false.
    bool formSessionFile(string& path);
    void fillRequestFromForm(string const& sessionFile);
    // False, with the refusal, for a record that is gone or whose session
    // name is refused.
    bool fillRequestFromRecord(unsigned int id, kx::message& request, string& refusal);
    int findRecordByAddress(string const& address);
    void startConnection();
    void onConnectionState(IBase* event);
    void startLogin(IBase*);
    EventListener* sendToLogin(unsigned int command, kx::message const& message,
                               void (ConnectWindow::*onReply)(IBase*), char const* step);
    bool endedUnanswered(kx::message const& reply);
    void onKeyExchangeResult(IBase* event);
    void onLegacyChallenge(IBase* event);
    void onLoginReply(IBase* event);
    void startDownload();
    void onDownloadProgress(IBase*);
    void onDownloadFinished(IBase*);
    void startPlugins();
    void handOverToChild(IBase*);
    void disconnect();
    void stopSequenceTimers();
    void endSequence();

    // --- the Pelux connection (connect_window_pelux_win.cpp) ---
    void onConnectToPelux(IBase*);
    void onDisconnectFromPelux(IBase*);
    void askPeluxStatus();
    void onPeluxStatus(IBase* event);
    void onPeluxSettings(IBase* event);
    void onPeluxAgentReady();
    // mac: the request's address is a MAC address.
    void startPeluxTarget(bool mac);
    void onPeluxSession(IBase* event);
    void startPeluxDiscovery();
    void onPeluxDiscoveryStarted(unsigned int requestId, kx::message const& reply);
    void sendPeluxListStop(unsigned int id);
    void stopPeluxDiscovery();
    void onRefreshPeluxNeighbours(IBase*);
    void onPeluxConnectionState(IBase* event);
    void endPeluxTarget();
    void leavePeluxMode();
    void closePeluxLists();
    void listenToAgent(bool listen);
    void stopWatchingLink();
    void tellAddressBookAgent(string const& address);

    IWindow* row(char const* caption, IWindow* field, IWindow* trailing = nullptr) {
        m_fields->insertAfter(createLabel(caption, false), field, trailing, nullptr);
        return field;
    }

    Reference<ISurroundedPane> m_root;
    Reference<IFieldPane> m_fields;
    Reference<IStatusBar> m_messageBar;
    Reference<IWindow> m_address, m_login, m_password, m_session, m_note, m_group, m_agent;
    Reference<IToolbar> m_browseBar;
    Reference<IWindow> m_keepPassword, m_autosave, m_openInNew;
    Reference<IToolbar> m_buttons;
    Reference<IDeckPane> m_deck;
    Reference<ITabbedPane> m_tabs;
    Reference<IWindow> m_changeLog;
    Reference<IMenu> m_menuBar, m_fileMenu, m_toolsMenu;
    // The list types, deleted once their lists and records are gone.
    CMap *m_managedType = nullptr, *m_groupType = nullptr, *m_sessionType = nullptr,
         *m_neighbourType = nullptr, *m_peluxNeighbourType = nullptr;
    Reference<ObjectMap> m_managed, m_groupList, m_sessionList, m_neighbours, m_peluxNeighbours;
    Reference<IGenericMap> m_activePeluxNeighbours;
    Predicate* m_activeTest = nullptr;
    Reference<ITablePane> m_managedTable, m_neighbourTable, m_peluxTable;
    Reference<IPasswordPanel> m_setPasswordPanel, m_passwordPanel;
    // The panels' deck: page kSetPanel, kPromptPanel or none.
    Reference<IDeckPane> m_panels;
    Reference<EventListener> m_changed, m_focusListener, m_noticeListener, m_relayoutListener,
        m_autoConnectListener, m_managedEventListener, m_openListener, m_passwordReplyListener,
        m_newPasswordListener, m_neighboursLoadedListener, m_managedSelectionListener;
    // The update check's endpoint, while the update view shows.
    Reference<Handler> m_updates;
    Reference<EventListener> m_updateListener;
    kx::message m_request;
    kx::message m_agentRequest;
    vector<string> m_descriptors;
    ManagedLayouts m_layouts;

    string m_statusText;
    string m_listState;
    string m_noticeAddress;
    // Why the link ended, after the notice's "... ago" (": reason").
    string m_noticeReason;
    string m_addressListFile;
    string m_masterPassword;
    // A new master password the list has not taken yet.
    string m_newMasterPassword;
    // The password typed at the prompt, until the list answers.
    string m_enteredPassword;
    string m_sessionsFolder;
    unsigned int m_noticeStart = 0;
    int m_noticeTimer = -1;
    unsigned int m_autoConnectTries = 0;
    bool m_advanced = false;
    bool m_legacy = false;
    bool m_peluxMode = false;
    bool m_targetPending = false;
    bool m_severalSelected = false;
    // An attempt runs: its own buttons stand in the form's place.
    bool m_busy = false;
    bool m_promptShown = false;
    // The Managed tab's writes: Add/Set's result, Save As and its target.
    Reference<EventListener> m_committedListener, m_savedListener;
    string m_savingTo;
    // The question about a list with unsaved changes, while it shows; what
    // follows when the user leaves them; the user just chose to.
    IMessageBox* m_unsavedQuestion = nullptr;
    UnsavedListNext m_afterUnsaved = LeaveToQuit;
    // The question offers Save As (its first button): not while no file
    // can take the list.
    bool m_unsavedOffersSaveAs = true;
    bool m_leaveUnsaved = false;
    // The open that follows sends the list's unsaved changes away.
    bool m_discardOnOpen = false;
    // What follows a Save As the question asked for: quitting or Connect.
    enum AfterSave { SaveOnly, SaveThenQuit, SaveThenConnect };
    AfterSave m_afterSave = SaveOnly;
    Reference<EventListener> m_connectAgainListener;
    // The list before the open on its way, and whether "path" is to name
    // the new one once it opens.
    string m_previousList, m_previousPassword;
    // The form's password while another list opens (wiped once it did).
    string m_formPasswordBefore;
    bool m_rememberOpened = false;

    // The saved-device fields the Managed list's operations read and write,
    // named by slot so they follow the list's type (SavedDeviceSlot order).
    ASlotRef m_savedSlots[SavedDeviceSlotCount] = {
        ASlotRef(kSavedDeviceSlots[SavedAddress]),      ASlotRef(kSavedDeviceSlots[SavedUser]),
        ASlotRef(kSavedDeviceSlots[SavedPassword]),     ASlotRef(kSavedDeviceSlots[SavedNote]),
        ASlotRef(kSavedDeviceSlots[SavedGroup]),        ASlotRef(kSavedDeviceSlots[SavedAgent]),
        ASlotRef(kSavedDeviceSlots[SavedKeepPassword]), ASlotRef(kSavedDeviceSlots[SavedSession]),
        ASlotRef(kSavedDeviceSlots[SavedNoSaveSession])};

    // --- the connect sequence's state ---
    Reference<Connection> m_connection;
    Reference<EventListener> m_stateListener, m_loginTimerListener, m_finishTimerListener,
        m_handOverListener, m_keyExchangeListener, m_progressListener;
    Reference<DescriptorCache> m_cache;
    Reference<Handler> m_handler;
    // The secure login's request, which the legacy fallback leaves behind.
    Reference<EventListener> m_secureLoginListener;
    // The login step whose answer is awaited, as the error line names it.
    char const* m_loginStep = "";
    kx::message m_pendingTarget;
    unsigned int m_progressTick = 0;
    unsigned int m_progressBytes = 0;
    int m_loginTimer = -1;
    int m_finishTimer = -1;
    bool m_viaAgent = false;
    bool m_legacyInUse = false;
    // The link came up: a close from now on is a lost connection.
    bool m_connectionUp = false;
    // The Pelux side: the agent connection's listener; the agent's
    // neighbour list runs (its id is the Pelux list's scope value).
    Reference<EventListener> m_peluxStateListener;
    bool m_peluxListStarted = false;
    // The agent's neighbour lists are started through an endpoint of Pelux
    // mode's own, so that no start reply goes with an attempt's handler.
    // Only the latest start asked for is kept (m_peluxListRequest, its
    // request id; 0 once a stop was asked): any other list is stopped as
    // soon as its start reply names it.
    struct PeluxListReplies : IHandlerHooks {
        explicit PeluxListReplies(ConnectWindow* owner) : window(owner) {}
        void receive(kx::message const&) override {}
        void onReply(unsigned int requestId, kx::message const& reply) override {
            window->onPeluxDiscoveryStarted(requestId, reply);
        }
        ConnectWindow* window;
    };
    PeluxListReplies m_peluxListReplies{this};
    Reference<Handler> m_peluxLists;
    unsigned int m_peluxListRequest = 0;

    // Closing (File > Exit, the close box): the window's settings are saved
    // first; where that fails the user chooses between closing without them
    // and staying.
    void quit();
    void onQuitAnswer(IBase* event);
    void closeAndQuit();
    IMessageBox* m_quitQuestion = nullptr;
    // The settings were saved or let go at the close: the window's end does
    // not save them again.
    bool m_settingsSettled = false;
};
