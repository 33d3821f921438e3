// The connect window: entry form, command buttons, the three lists on tabs
// with the master-password panels, menus, the message hook and default
// button, the idle, connecting and notice states, and its settings record.
#include <windows.h>

#include "app/connect_layouts.h"
#include "app/connect_lists.h"
#include "app/connect_request.h"
#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "app/data_folder.h"
#include "app/master_password_panels.h"
#include "app/program_steps.h"
#include "app/sessions_folder.h"
#include "data/map_enum.h"
#include "data/object_map.h"
#include "fields/time_text.h"
#include "gen/predicate.h"
#include "link/address_book.h"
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
#include "widgets/separator.h"
#include "widgets/status_bar.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"

namespace {

char const* const kTitle = "Tolvex v3.24";
char const* const kClassName = "dalmarth_connect";
int const kIconId = 100;
unsigned int const kNoticeTickMs = 1000;
unsigned int const kAutoConnectMs = 100;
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
// Standard message keys of the handlers' replies.
kx::string_array_id const kStatusTexts(0xa0fe001c);
kx::string_id const kListFile(0x20000001);
kx::string_id const kListPassword(0x20000003);

ITextEdit* editOf(IWindow* w) {
    return static_cast<ITextEdit*>(w->cast(ITextEdit::ID));
}
ICheckBox* boxOf(IWindow* w) {
    return static_cast<ICheckBox*>(w->cast(ICheckBox::ID));
}
IComboBox* comboOf(IWindow* w) {
    return static_cast<IComboBox*>(w->cast(IComboBox::ID));
}
IWindow* windowOf(IBase* b) {
    return b ? static_cast<IWindow*>(b->cast(IWindow::ID)) : nullptr;
}
IStatusBar* statusBarOf(ITablePane* pane) {
    return static_cast<IStatusBar*>(pane->cast(IStatusBar::ID));
}
IToolbar* toolbarOf(ITablePane* pane) {
    return static_cast<IToolbar*>(pane->cast(IToolbar::ID));
}

// The first line of a small text file, trimmed; empty when it cannot be
// read or is longer than a path.
string readAddressListPath(string const& file) {
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return string();
    char bytes[MAX_PATH + 2];
    DWORD got = 0;
    BOOL ok = ReadFile(h, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(h);
    if (!ok)
        return string();
    string text(bytes, got);
    unsigned int end = text.find('\n');
    string line = trimmedText(end == string::npos ? text : string(text, 0, end));
    return line.size() < MAX_PATH ? line : string();
}

// Shown on screen: the window and every window above it are visible.
bool isShowing(IWindow* window) {
    for (IWindow* w = window; w; w = w->getParent())
        if (!w->isVisible())
            return false;
    return window != nullptr;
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
    void onNoticeTick(IBase*);
    void onCancel(IBase*);
    void onReconnect(IBase*);
    void onConnect(IBase*);
    void onDefaultButton();
    void onFieldChanged(IBase*) {}
    void onFieldFocus(IBase*);
    void onRelayout(IBase*) { relayout(); }
    void onBrowseSession(IBase*);
    void moveSessionsFolder();
    void onTabChanged(IBase*) {}
    void onManagedRow(IBase*) {}
    void onManagedEvent(IBase*) {}
    void onNeighbour(IBase*) {}
    void onPeluxNeighbour(IBase*) {}
    void onSetMasterPassword(IBase*);
    void onMasterPasswordSet(IBase* event);
    void onMasterPasswordEntered(IBase* event);
    void onMasterPasswordReply(IBase* event);
    void onAddressListOpened(IBase* event);
    void openStartupAddressList();
    void showManagedTable(bool shown);
    void enableListItems(bool enabled);
    ITablePane* visibleList();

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
    Reference<ObjectMap> m_managed, m_groupList, m_sessionList, m_neighbours, m_peluxNeighbours;
    Reference<IGenericMap> m_activePeluxNeighbours;
    Predicate* m_activeTest = nullptr;
    Reference<ITablePane> m_managedTable, m_neighbourTable, m_peluxTable;
    Reference<IPasswordPanel> m_setPasswordPanel, m_passwordPanel;
    // The panels' deck: page kSetPanel, kPromptPanel or none.
    Reference<IDeckPane> m_panels;
    Reference<EventListener> m_changed, m_focusListener, m_noticeListener, m_relayoutListener,
        m_autoConnectListener, m_managedEventListener, m_openListener, m_passwordReplyListener;
    kx::message m_request;
    kx::message m_agentRequest;
    vector<string> m_descriptors;
    ManagedLayouts m_layouts;

    string m_statusText;
    string m_listState;
    string m_noticeAddress;
    string m_addressListFile;
    string m_masterPassword;
    string m_sessionsFolder;
    unsigned int m_noticeStart = 0;
    int m_noticeTimer = -1;
    bool m_advanced = false;
    bool m_legacy = false;
    bool m_peluxMode = false;
    bool m_targetPending = false;
    bool m_severalSelected = false;
    bool m_promptShown = false;
};

void ConnectWindow::realize(IWindow* parent) {
    static bool registered = false;
    if (!registered) {
        Reference<IIcon> icon = loadIcon(getInstanceHandle(), kIconId);
        registered = createWindowClass(kClassName, 0xB, reinterpret_cast<HBRUSH>(0x10), icon, 0, 0);
    }
    createWindow(parent, kClassName, 0x2CF0000, 0x40100, nullptr);
}

ConnectWindow::~ConnectWindow() {
    logStream << "~ConnectWindow" << endl;
    for (ObjectMap* list : {m_managed.get(), m_groupList.get(), m_sessionList.get(),
                            m_neighbours.get(), m_peluxNeighbours.get()})
        if (list)
            list->close();
    if (m_managed && m_managedEventListener)
        m_managed->removeListener(m_managedEventListener);
    m_activePeluxNeighbours = nullptr;
    delete m_activeTest;
    // The lists' handlers live as long as the window that shows them.
    releaseLocalHandlers();
    logStream << "~ConnectWindow done" << endl;
}

// The saved devices, groups and sessions first: the combo boxes are made
// over them.
void ConnectWindow::buildLists() {
    m_managed = createManagedList();
    m_groupList = createGroupList();
    m_sessionList = createSessionList();
}

IWindow* ConnectWindow::comboOver(ObjectMap* list) {
    Reference<IEnum> names(createMapEnum(list));
    IWindow* combo = createComboBox(names, true);
    comboOf(combo)->setKeepValid(false);
    comboOf(combo)->addValueListener(m_changed);
    return combo;
}

void ConnectWindow::build() {
    int em = emsToPixels(0.6f);
    m_changed = createMemberListener(this, &ConnectWindow::onFieldChanged);
    m_focusListener = createMemberListener(this, &ConnectWindow::onFieldFocus);
    buildLists();
    m_root = createSurroundedPane(0, 0);
    m_root->setInsets(Insets(1, 1, 0, 0));
    add(m_root);

    ISurroundedPane* f1 = createSurroundedPane(0, 0);
    f1->setInsets(Insets(0, 0, 0, 3));
    m_root->setTop(f1);
    f1->setTop(createHeader(""));
    ISurroundedPane* f2 = createSurroundedPane(0, 0);
    f2->setInsets(Insets(0, 0, 0, em));
    f1->setCenter(f2);
    ISurroundedPane* f3 = createSurroundedPane(0, 0);
    f1->setRight(f3);
    ISurroundedPane* f4 = createSurroundedPane(0, 0);
    f1->setBottom(f4);
    buildForm(f2, f3, f4);
    buildButtons();
    buildTabs();
    for (ObjectMap* list :
         {m_managed.get(), m_groupList.get(), m_sessionList.get(), m_neighbours.get()})
        list->open(true);
    buildMenus();
}

void ConnectWindow::buildForm(ISurroundedPane* f2, ISurroundedPane* f3, ISurroundedPane* f4) {
    int em = emsToPixels(0.6f);
    m_fields = createFieldPane(false);
    m_fields->setInsets(Insets(em, em, 1, 2));
    f2->setCenter(m_fields);
    f4->setBottom(createSeparator(false));
    m_messageBar = createStatusBar();
    m_messageBar->addField(0);
    f4->setCenter(m_messageBar);

    m_address = row("Connect To:", createTextEdit(false, false));
    editOf(m_address)->addChangeListener(m_changed);
    m_login = row("Login:", createTextEdit(false, false));
    m_password = row("Password:", createTextEdit(false, false));
    editOf(m_password)->setPasswordChar('*');
    editOf(m_password)->addChangeListener(m_changed);

    m_browseBar = createToolbar(false);
    m_browseBar->setMargins(Insets(0, 0, 0, 0));
    m_browseBar->addButton(0, "Browse...", nullptr, "");
    m_browseBar->setListener(
        0, Reference<EventListener>(createMemberListener(this, &ConnectWindow::onBrowseSession)));
    m_session = row("Session:", comboOver(m_sessionList), m_browseBar);
    m_session->setText("<own>");
    m_session->setVisible(false);
    m_note = row("Note:", createTextEdit(false, false));
    editOf(m_note)->addChangeListener(m_changed);
    m_note->setVisible(false);
    m_group = row("Group:", comboOver(m_groupList));
    m_group->setVisible(false);
    m_fields->insertWideAfter(createSeparator(false), nullptr);
    m_agent = row("Pelux Agent:", comboOver(m_managed));
    if (ITextEdit* typed = comboOf(m_agent)->getTextEdit())
        typed->addChangeListener(m_changed);
    m_agent->setVisible(false);
    for (IWindow* edit : {m_address.get(), m_login.get(), m_password.get(), m_note.get()}) {
        editOf(edit)->addFocusListener(m_focusListener);
        editOf(edit)->addFocusLostListener(m_focusListener);
    }
    for (IWindow* combo : {m_session.get(), m_group.get(), m_agent.get()}) {
        comboOf(combo)->addFocusListener(m_focusListener);
        comboOf(combo)->addFocusLostListener(m_focusListener);
    }

    IFieldPane* checks = createFieldPane(false);
    checks->setInsets(Insets(em, em, em, 2));
    f3->setCenter(checks);
    m_keepPassword = createCheckBox("Keep Password");
    boxOf(m_keepPassword)->setChecked(true);
    m_autosave = createCheckBox("Autosave Session");
    m_openInNew = createCheckBox("Open In New Window");
    checks->insertAfter(nullptr, m_keepPassword, nullptr, nullptr);
    checks->insertAfter(nullptr, m_autosave, nullptr, nullptr);
    checks->insertAfter(nullptr, m_openInNew, nullptr, nullptr);
    m_autosave->setVisible(false);
}

void ConnectWindow::buildButtons() {
    m_buttons = createToolbar(false);
    m_buttons->setMargins(Insets(0, 5, 0, 8));
    m_buttons->addButton(ButtonAddSet, "Add/Set", nullptr, "");
    m_buttons->addButton(ButtonLeftSpacer, "", nullptr, "");
    m_buttons->addTrailingButton(ButtonConnectToPelux, "Connect To Pelux", nullptr, "");
    m_buttons->addTrailingButton(ButtonDisconnectFromPelux, "Disconnect From Pelux", nullptr, "");
    m_buttons->addTrailingButton(ButtonRightSpacer, "", nullptr, "");
    m_buttons->addTrailingButton(ButtonConnect, "Connect", nullptr, "");
    m_buttons->addTrailingButton(ButtonConnectToAll, "Connect To All", nullptr, "");
    m_buttons->addTrailingButton(ButtonReconnect, "Reconnect", nullptr, "");
    m_buttons->addTrailingButton(ButtonUpgrade, "Upgrade", nullptr, "");
    m_buttons->addTrailingButton(ButtonCancel, "Cancel", nullptr, "");
    m_buttons->setListener(ButtonConnect, Reference<EventListener>(createMemberListener(
                                              this, &ConnectWindow::onConnect)));
    m_buttons->setListener(ButtonConnectToAll, Reference<EventListener>(createMemberListener(
                                                   this, &ConnectWindow::onConnect)));
    m_buttons->setListener(ButtonReconnect, Reference<EventListener>(createMemberListener(
                                                this, &ConnectWindow::onReconnect)));
    m_buttons->setListener(ButtonCancel, Reference<EventListener>(
                                             createMemberListener(this, &ConnectWindow::onCancel)));
    for (int id : {ButtonDisconnectFromPelux, ButtonConnectToAll, ButtonReconnect, ButtonUpgrade,
                   ButtonCancel})
        m_buttons->setButtonVisible(id, false);
    m_fields->insertAfter(nullptr, m_buttons, nullptr, nullptr);
}

// A table pane of a list, told of single clicks as well as double clicks.
ITablePane* makeListPane(IGenericMap* source, void (*addColumns)(ITablePane*), EventListener* onRow,
                         unsigned int preferredRows) {
    ITablePane* pane = createTablePane(true, false);
    Table* table = asTable(pane->getTable());
    table->setActivateListener(onRow, true);
    if (preferredRows)
        table->setPreferredRows(preferredRows, false);
    pane->setContainer(source);
    addColumns(pane);
    table->setShowCategories(true);
    table->setDetailModeAvailable(false);
    return pane;
}

void ConnectWindow::buildTabs() {
    m_deck = createDeckPane();
    m_root->setCenter(m_deck);
    m_tabs = createTabbedPane();
    m_tabs->setListener(createMemberListener(this, &ConnectWindow::onTabChanged));
    m_deck->add(m_tabs);
    m_changeLog = createTextEdit(true, false);
    editOf(m_changeLog)->setEditable(false);
    m_deck->add(m_changeLog);

    m_managedTable =
        makeListPane(m_managed, addManagedColumns,
                     createMemberListener(this, &ConnectWindow::onManagedRow), kPreferredRows);
    m_managedEventListener = createMemberListener(this, &ConnectWindow::onManagedEvent);
    m_managed->addListener(m_managedEventListener);
    toolbarOf(m_managedTable)
        ->addButton(-1, "Set Master Password",
                    createMemberListener(this, &ConnectWindow::onSetMasterPassword));
    Table* managed = asTable(m_managedTable->getTable());
    vector<unsigned int> keys(kManagedSortKeys, kManagedSortKeys + 2);
    managed->setSortColumns(keys);
    showManagedColumns();
    managed->setCommentsAvailable(false);
    IStatusBar* status = statusBarOf(m_managedTable);
    status->addField(kListStateField);
    status->addField(kListErrorField);
    status->setFieldWeight(kListErrorField, kListErrorWeight);
    status->setFieldColor(kListErrorField, kRed);

    m_neighbours = createNeighbourList();
    m_neighbourTable =
        makeListPane(m_neighbours, addNeighbourColumns,
                     createMemberListener(this, &ConnectWindow::onNeighbour), kPreferredRows);

    m_peluxNeighbours = createPeluxNeighbourList();
    m_activeTest = createActiveNeighbourTest();
    m_activePeluxNeighbours = createActiveNeighbourView(m_peluxNeighbours, m_activeTest);
    m_peluxTable = makeListPane(m_activePeluxNeighbours, addPeluxNeighbourColumns,
                                createMemberListener(this, &ConnectWindow::onPeluxNeighbour), 0);
    toolbarOf(m_peluxTable)->addButton(-1, "Refresh", nullptr, "");

    // Both master-password panels stand in front of the Managed table,
    // hidden until the list asks for a password.
    m_setPasswordPanel = createSetMasterPasswordPanel(
        createMemberListener(this, &ConnectWindow::onMasterPasswordSet));
    m_passwordPanel = createMasterPasswordPanel(
        createMemberListener(this, &ConnectWindow::onMasterPasswordEntered));
    // A deck measures only the page it shows: none while the table shows.
    m_panels = createDeckPane();
    m_panels->add(m_setPasswordPanel->getWindow());
    m_panels->add(m_passwordPanel->getWindow());
    m_panels->setCurrent(kNoPanel);
    ISurroundedPane* managedPage = createSurroundedPane(0, 0);
    managedPage->setTop(m_panels);
    managedPage->setCenter(windowOf(m_managedTable));
    m_tabs->addTab("Managed", managedPage, 0);
    m_tabs->addTab("Neighbors", windowOf(m_neighbourTable), 1);
    m_tabs->addTab("Pelux Neighbors", windowOf(m_peluxTable), 2);
    m_tabs->setTabVisible(ListPeluxNeighbours, false);
    m_deck->setCurrent(0);
}

void ConnectWindow::buildMenus() {
    m_fileMenu = createMenu();
    m_fileMenu->addItem(MenuNew, "New...", false);
    m_fileMenu->addItem(MenuOpen, "Open...", false);
    m_fileMenu->addItem(MenuSaveAs, "Save As...", false);
    m_fileMenu->addSeparator(MenuFileSeparator);
    m_fileMenu->addItem(MenuExit, "Exit", false);
    m_toolsMenu = createMenu();
    m_toolsMenu->addItem(MenuAdvancedMode, "Advanced Mode", m_advanced);
    m_toolsMenu->addItem(MenuLegacyMode, "Legacy Mode", false);
    m_toolsMenu->addSeparator(MenuModesSeparator);
    m_toolsMenu->addItem(MenuZoomIn, "Zoom In", false);
    m_toolsMenu->addItem(MenuZoomOut, "Zoom Out", false);
    m_toolsMenu->addSeparator(MenuZoomSeparator);
    m_toolsMenu->addItem(MenuImport, "Import...", false);
    m_toolsMenu->addItem(MenuExport, "Export...", false);
    m_toolsMenu->addItem(MenuExportWithoutPasswords, "Export Without Passwords...", false);
    m_toolsMenu->addSeparator(MenuListsSeparator);
    m_toolsMenu->addItem(MenuMoveSessionsFolder, "Move Sessions Folder...", false);
    m_toolsMenu->addItem(MenuClearCache, "Clear Cache", false);
    m_toolsMenu->addSeparator(MenuCacheSeparator);
    m_toolsMenu->addItem(MenuCheckForUpdates, "Check For Updates", false);
    m_toolsMenu->addSeparator(MenuUpdatesSeparator);
    m_toolsMenu->addItem(MenuShowCredits, "Show Credits", false);
    m_menuBar = createMenu();
    m_menuBar->addItem(0, "File", m_fileMenu);
    m_menuBar->addItem(1, "Tools", m_toolsMenu);
    SetMenu(getHandle(), m_menuBar->getHandle());
    updateZoomItems();
}

bool ConnectWindow::onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) {
    switch (msg) {
    case WM_CLOSE:
        destroy();
        PostQuitMessage(0);
        *result = 0;
        return true;
    case WM_GETDLGCODE: {
        MSG* m = reinterpret_cast<MSG*>(lParam);
        if (m && m->message == WM_KEYDOWN && (m->wParam == VK_ESCAPE || m->wParam == VK_F4)) {
            *result = DLGC_WANTALLKEYS;
            return true;
        }
        return false;
    }
    case WM_COMMAND:
        *result = 0;
        return onCommand(static_cast<unsigned int>(wParam));
    }
    return false;
}

bool ConnectWindow::onCommand(unsigned int wParam) {
    if (HIWORD(wParam) != 0)
        return false;
    switch (LOWORD(wParam)) {
    case MenuExit:
        destroy();
        PostQuitMessage(0);
        break;
    case MenuAdvancedMode:
        toggleAdvancedMode();
        break;
    case MenuLegacyMode:
        toggleLegacyMode();
        break;
    case MenuZoomIn:
        zoomTo(nextZoomDPI(static_cast<int>(getDPI()) + 1));
        break;
    case MenuZoomOut:
        zoomTo(nextZoomDPI(static_cast<int>(getDPI()) - 1));
        break;
    case MenuShowCredits:
        showCredits();
        break;
    case MenuMoveSessionsFolder:
        moveSessionsFolder();
        break;
    case MenuClearCache:
        tidyDescriptorCache(true);
        break;
    default:
        break; // the address-list and update items come with their lists
    }
    return true;
}

void ConnectWindow::toggleAdvancedMode() {
    bool leaving = m_advanced;
    m_advanced = !m_advanced;
    m_toolsMenu->check(MenuAdvancedMode, m_advanced);
    m_session->setVisible(m_advanced);
    m_note->setVisible(m_advanced);
    m_group->setVisible(m_advanced);
    bool agentShown = m_advanced || m_peluxMode;
    m_agent->setVisible(agentShown);
    if (!agentShown)
        m_agent->setText("");
    m_autosave->setVisible(m_advanced);
    TableLayout managed(m_managedTable);
    m_layouts.switchMode(leaving, managed);
    showManagedColumns();
    if (!m_relayoutListener)
        m_relayoutListener = createMemberListener(this, &ConnectWindow::onRelayout);
    addTimer(1, m_relayoutListener, nullptr, false);
}

// Simple mode shows Address and User; Advanced Mode adds Session, Group and
// Note; Pelux Agent shows in Advanced Mode and while an agent is connected.
void ConnectWindow::showManagedColumns() {
    m_managedTable->setColumnVisible(ManagedSession, m_advanced);
    m_managedTable->setColumnVisible(ManagedGroup, m_advanced);
    m_managedTable->setColumnVisible(ManagedNote, m_advanced);
    m_managedTable->setColumnVisible(ManagedAgent, m_advanced || m_peluxMode);
}

void ConnectWindow::toggleLegacyMode() {
    m_legacy = !m_legacy;
    m_toolsMenu->check(MenuLegacyMode, m_legacy);
}

void ConnectWindow::zoomTo(unsigned int dpi) {
    setDPI(dpi);
    dpiChanged();
    relayout();
    Rect bounds = getBounds();
    Point size = computeSize(bounds.right - bounds.left, bounds.bottom - bounds.top);
    SetWindowPos(getHandle(), nullptr, bounds.left, bounds.top, size.x, size.y,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    updateZoomItems();
}

void ConnectWindow::updateZoomItems() {
    if (!m_toolsMenu)
        return;
    int dpi = static_cast<int>(getDPI());
    m_toolsMenu->enable(MenuZoomIn, nextZoomDPI(dpi + 1) > dpi);
    m_toolsMenu->enable(MenuZoomOut, nextZoomDPI(dpi - 1) < dpi);
}

// The licence notices of the libraries linked in: the "STRING" resource
// 102, byte for byte; empty when the program file lacks it.
string creditsText() {
    HINSTANCE instance = getInstanceHandle();
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(kCreditsId), "STRING");
    if (!found)
        return string();
    HGLOBAL loaded = LoadResource(instance, found);
    void const* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return string();
    return string(static_cast<char const*>(bytes), SizeofResource(instance, found));
}

void ConnectWindow::showCredits() {
    showBigMessageBox("Dalmarth Credits", creditsText());
}

// --- keys, the default button and the lists ---

ITablePane* ConnectWindow::getList(ConnectList list) {
    switch (list) {
    case ListManaged:
        return m_managedTable;
    case ListNeighbours:
        return m_neighbourTable;
    case ListPeluxNeighbours:
        return m_peluxTable;
    }
    return nullptr;
}

// The first list, in tab order, whose table is on screen; null when none.
ITablePane* ConnectWindow::visibleList() {
    for (ITablePane* pane : {m_managedTable.get(), m_neighbourTable.get(), m_peluxTable.get()})
        if (pane && isShowing(pane->getTable()))
            return pane;
    return nullptr;
}

// Page Up, Page Down, Up and Down and the wheel, typed in the address,
// login or password field, move the selection of the list below.
bool ConnectWindow::onMessage(tagMSG* msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_MOUSEWHEEL)
        return false;
    if (!m_address || !(m_address->hasFocus() || m_login->hasFocus() || m_password->hasFocus()))
        return false;
    ITablePane* list = visibleList();
    if (!list)
        return false;
    IWindow* table = list->getTable();
    if (msg->message == WM_KEYDOWN) {
        WParam key = msg->wParam;
        if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN)
            return false;
        return table->onKeyDown(static_cast<int>(key), static_cast<int>(msg->lParam));
    }
    Point screen(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam)));
    return table->onMouseWheel(static_cast<int>(LOWORD(msg->wParam)), table->fromScreen(screen),
                               static_cast<short>(HIWORD(msg->wParam)));
}

// Enter: connects (an open pop-up of a list has taken the key before).
void ConnectWindow::onDefaultButton() {
    onConnect(nullptr);
}

// While a form field has the focus, Enter presses Connect (or Connect To
// All with several records selected); elsewhere no button is the default.
void ConnectWindow::onFieldFocus(IBase*) {
    bool inForm = m_address->hasFocus() || m_login->hasFocus() || m_password->hasFocus() ||
                  m_note->hasFocus();
    for (IWindow* combo : {m_session.get(), m_group.get(), m_agent.get()})
        inForm = inForm || comboOf(combo)->hasFocusInside();
    if (!inForm)
        m_buttons->setDefaultButton(-1);
    else
        m_buttons->setDefaultButton(m_severalSelected ? ButtonConnectToAll : ButtonConnect);
}

// --- the address list and its master password ---

void ConnectWindow::setListStatus(string const& text, Color const& color) {
    m_listState = text;
    IStatusBar* status = statusBarOf(m_managedTable);
    status->setFieldColor(kListStateField, color);
    status->setFieldText(kListStateField, text);
}

void ConnectWindow::enableListItems(bool enabled) {
    m_fileMenu->enable(MenuSaveAs, enabled);
    for (unsigned int id : {MenuImport, MenuExport, MenuExportWithoutPasswords})
        m_toolsMenu->enable(id, enabled);
}

// The table, or the master-password prompt in its place.
void ConnectWindow::showManagedTable(bool shown) {
    m_promptShown = !shown;
    m_managedTable->getTable()->setVisible(shown);
    m_panels->setCurrent(shown ? kNoPanel : kPromptPanel);
    m_passwordPanel->show(!shown);
    if (shown)
        m_managedTable->getTable()->requestFocus();
    relayout();
}

// The list named by the request, else the one in "path", else the default
// list; a missing default list imports the old configuration once.
void ConnectWindow::openStartupAddressList() {
    string password = m_request.getString(req::REQ_ADDRESS_BOOK_PASSWORD);
    string file = m_request.getString(req::REQ_OPEN_FILE);
    string data = getDataFolder();
    bool importOld = false;
    if (file.empty()) {
        // Without a data folder nothing is read or written relative to it.
        if (data.empty())
            return;
        file = readAddressListPath(getPathFileName());
        if (file.empty())
            file = data + "\\Addresses.cdb";
        HANDLE h = CreateFileA(file.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        else
            importOld = GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    m_addressListFile = file;
    m_masterPassword = password;
    kx::message open;
    open.setString(kListFile, file);
    open.setString(kListPassword, password);
    if (!m_openListener)
        m_openListener = createMemberListener(this, &ConnectWindow::onAddressListOpened);
    getGlobalHandler()->request(book::CMD_OPEN, kAddressBookPath, open, m_openListener, 0);
    if (importOld) {
        kx::message import;
        import.setString(kListFile, data + "\\tolvex.cfg");
        getGlobalHandler()->command(book::CMD_IMPORT, kAddressBookPath, import);
    }
}

// A locked list gives way to the prompt and its file commands wait.
void ConnectWindow::onAddressListOpened(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (reply.getBool(book::LOCKED)) {
        showManagedTable(false);
        enableListItems(false);
        setListStatus("Encrypted", kBlack);
        return;
    }
    setListStatus(m_masterPassword.empty() ? "" : "Encrypted", kBlack);
}

void ConnectWindow::onMasterPasswordEntered(IBase* event) {
    PasswordEvent* entered = asPasswordEvent(event);
    if (!entered)
        return;
    m_masterPassword = entered->password;
    kx::message set;
    set.setString(kListPassword, m_masterPassword);
    if (!m_passwordReplyListener)
        m_passwordReplyListener = createMemberListener(this, &ConnectWindow::onMasterPasswordReply);
    getGlobalHandler()->request(book::CMD_SET_PASSWORD, kAddressBookPath, set,
                                m_passwordReplyListener, 0);
}

void ConnectWindow::onMasterPasswordReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    if (isError(reply, nullptr, nullptr)) {
        m_passwordPanel->showRejected();
        setListStatus("Bad password", kRed);
        return;
    }
    enableListItems(true);
    showManagedTable(true);
    setListStatus("Encrypted", kBlack);
}

void ConnectWindow::onSetMasterPassword(IBase*) {
    m_managedTable->getTable()->setVisible(false);
    m_panels->setCurrent(kSetPanel);
    m_setPasswordPanel->show(true);
    relayout();
}

void ConnectWindow::onMasterPasswordSet(IBase* event) {
    PasswordEvent* set = asPasswordEvent(event);
    m_setPasswordPanel->show(false);
    m_panels->setCurrent(m_promptShown ? kPromptPanel : kNoPanel);
    m_managedTable->getTable()->setVisible(true);
    m_managedTable->getTable()->requestFocus();
    relayout();
    if (!set || set->cancelled)
        return;
    m_masterPassword = set->password;
    kx::message command;
    command.setString(kListPassword, m_masterPassword);
    getGlobalHandler()->command(book::CMD_SET_PASSWORD, kAddressBookPath, command);
    setListStatus(m_masterPassword.empty() ? "" : "Encrypted", kBlack);
    if (!m_masterPassword.empty())
        boxOf(m_keepPassword)->setChecked(true);
}

// --- the sessions folder ---

// The chosen session file into the Session box: a name when it lies in the
// sessions folder, else its path, without ".zef".
void ConnectWindow::onBrowseSession(IBase*) {
    string chosen = browseSessionFile(getHandle(), m_sessionsFolder, m_session->getText(),
                                      trimmedText(m_address->getText()));
    if (!chosen.empty())
        m_session->setText(chosen);
}

// The session files move to the chosen folder, which becomes the sessions
// folder once "sessionpath" names it.
void ConnectWindow::moveSessionsFolder() {
    string folder = browseSessionsFolder(getHandle(), m_sessionsFolder);
    if (folder.empty())
        return;
    if (!moveSessionFiles(m_sessionsFolder, folder))
        return;
    m_sessionsFolder = folder;
    announceSessionsFolder(folder);
}

// --- Pelux mode ---

void ConnectWindow::setPeluxMode(bool on, kx::message const& agentRequest, bool targetPending) {
    m_peluxMode = on;
    m_agentRequest = agentRequest;
    m_targetPending = targetPending;
    showManagedColumns();
    setIdleState();
}

// --- states ---

void ConnectWindow::setStatus(string const& text, Color const& color) {
    m_statusText = text;
    m_messageBar->setFieldColor(0, color);
    m_messageBar->setFieldText(0, text);
}

void ConnectWindow::showStatusError(string const& text) {
    setIdleState();
    string line("ERROR: ");
    line += text;
    setStatus(line, kRed);
}

void ConnectWindow::setConnectingState() {
    setBusy(true);
    setStatus("", kBlack);
    for (int id :
         {ButtonConnect, ButtonConnectToPelux, ButtonDisconnectFromPelux, ButtonConnectToAll})
        m_buttons->setButtonVisible(id, false);
    m_buttons->setButtonVisible(ButtonCancel, true);
}

void ConnectWindow::setIdleState() {
    m_tabs->setTabVisible(1, !m_peluxMode);
    m_tabs->setTabVisible(2, m_peluxMode);
    setBusy(false);
    m_statusText = "";
    m_messageBar->setFieldText(0, "");
    for (int id : {ButtonCancel, ButtonReconnect, ButtonUpgrade})
        m_buttons->setButtonVisible(id, false);
    if (m_severalSelected) {
        m_buttons->setButtonVisible(ButtonConnectToAll, true);
        m_buttons->setDefaultButton(ButtonConnectToAll);
    } else {
        m_buttons->setButtonVisible(ButtonConnect, true);
        m_buttons->setButtonVisible(ButtonConnectToPelux,
                                    !m_peluxMode && m_agent->getText().empty());
        m_buttons->setButtonVisible(ButtonDisconnectFromPelux, m_peluxMode);
        m_buttons->setDefaultButton(ButtonConnect);
    }
    m_address->requestFocus();
    m_openInNew->setVisible(true);
    relayout();
}

void ConnectWindow::setBusy(bool busy) {
    for (IWindow* edit : {m_address.get(), m_login.get(), m_password.get(), m_note.get()})
        editOf(edit)->setEditable(!busy);
    for (IWindow* combo : {m_group.get(), m_session.get()})
        combo->setEnabled(!busy);
    m_agent->setEnabled(!busy && !m_peluxMode);
    for (IWindow* box : {m_keepPassword.get(), m_autosave.get(), m_openInNew.get()})
        boxOf(box)->setEditable(!busy);
    m_browseBar->setButtonEnabled(0, !busy);
    for (unsigned int id : {MenuNew, MenuOpen, MenuSaveAs})
        m_fileMenu->enable(id, !busy);
    for (unsigned int id : {MenuImport, MenuExport, MenuExportWithoutPasswords})
        m_toolsMenu->enable(id, !busy);
    m_toolsMenu->enable(MenuCheckForUpdates, !busy && !m_peluxMode);
    m_buttons->setButtonVisible(ButtonAddSet, !busy);
    m_deck->setVisible(!busy);
    m_agent->setVisible(m_advanced || m_peluxMode);
}

void ConnectWindow::startDisconnectNotice(string const& address) {
    m_noticeStart = GetTickCount();
    m_noticeAddress = address;
    m_buttons->setButtonVisible(ButtonConnect, false);
    m_buttons->setButtonVisible(ButtonConnectToPelux, false);
    m_buttons->setButtonVisible(ButtonReconnect, true);
    m_buttons->setButtonVisible(ButtonCancel, true);
    m_buttons->setDefaultButton(ButtonReconnect);
    setBusy(true);
    m_openInNew->setVisible(false);
    onNoticeTick(nullptr);
}

void ConnectWindow::onNoticeTick(IBase*) {
    unsigned int seconds = (GetTickCount() - m_noticeStart) / 1000;
    string text("Router ");
    text += m_noticeAddress;
    text += " has been disconnected ";
    text += intervalText(seconds, 1);
    text += " ago";
    setStatus(text, kBlack);
    if (!m_noticeListener)
        m_noticeListener = createMemberListener(this, &ConnectWindow::onNoticeTick);
    m_noticeTimer = static_cast<int>(addTimer(kNoticeTickMs, m_noticeListener, nullptr, false));
}

void ConnectWindow::stopNotice() {
    if (m_noticeTimer != -1 && m_noticeListener)
        removeTimer(m_noticeListener, nullptr);
    m_noticeTimer = -1;
}

void ConnectWindow::onCancel(IBase*) {
    stopNotice();
    if (m_addressListFile.empty())
        openStartupAddressList();
    m_deck->setVisible(true);
    setIdleState();
}

void ConnectWindow::onReconnect(IBase*) {
    stopNotice();
    m_buttons->setButtonVisible(ButtonReconnect, false);
    onConnect(nullptr);
}

void ConnectWindow::onConnect(IBase*) {
    logStream << "ConnectWindow::onConnect" << endl;
    stopNotice();
}

// --- the start request ---

void ConnectWindow::setRequest(kx::message const& request) {
    m_request = request;
    if (request.hasArray(req::REQ_DESCRIPTORS.key()))
        m_descriptors = request.getStringArray(req::REQ_DESCRIPTORS);
    if (request.hasValue(req::REQ_CONNECT_TO.key()))
        m_address->setText(request.getString(req::REQ_CONNECT_TO));
    if (request.hasValue(req::REQ_LOGIN.key()))
        m_login->setText(request.getString(req::REQ_LOGIN));
    if (request.hasValue(req::REQ_PASSWORD.key()))
        m_password->setText(request.getString(req::REQ_PASSWORD));
    if (request.hasValue(req::REQ_SESSION.key()))
        m_session->setText(request.getString(req::REQ_SESSION));
    else if (request.hasValue(req::REQ_SESSION_FILE.key()))
        m_session->setText(request.getString(req::REQ_SESSION_FILE));
    if (request.hasValue(req::REQ_NOTE.key()))
        m_note->setText(request.getString(req::REQ_NOTE));
    if (request.hasValue(req::REQ_GROUP.key()))
        m_group->setText(request.getString(req::REQ_GROUP));
    if (request.hasValue(req::REQ_PELUX_AGENT.key())) {
        vector<unsigned char> bytes = request.getMessage(req::REQ_PELUX_AGENT);
        kx::message agent;
        if (!bytes.empty() && agent.unflatten(&bytes[0], bytes.size()) &&
            agent.hasValue(req::REQ_CONNECT_TO.key()))
            m_agent->setText(agent.getString(req::REQ_CONNECT_TO));
    }
    m_sessionsFolder = startSessionsFolder();
    if (!m_sessionsFolder.empty())
        announceSessionsFolder(m_sessionsFolder);
    if (request.getBool(req::REQ_RECONNECT_NOTICE)) {
        m_request.setBool(req::REQ_OPEN_IN_NEW_WINDOW, false);
        m_request.removeBool(req::REQ_RECONNECT_NOTICE);
        startDisconnectNotice(request.getString(req::REQ_CONNECT_TO));
        return;
    }
    openStartupAddressList();
    if (request.getBool(req::REQ_NO_AUTOCONNECT))
        return;
    if (request.hasValue(req::REQ_CONNECT_TO.key()) && request.hasValue(req::REQ_LOGIN.key()) &&
        request.hasValue(req::REQ_PASSWORD.key())) {
        m_openInNew->setVisible(false);
        if (!m_autoConnectListener)
            m_autoConnectListener = createMemberListener(this, &ConnectWindow::onConnect);
        addTimer(kAutoConnectMs, m_autoConnectListener, nullptr, false);
    }
}

// --- settings ---

void ConnectWindow::readForm(ConnectForm& form) {
    form.address = m_address->getText();
    form.login = m_login->getText();
    form.password = m_password->getText();
    form.note = m_note->getText();
    form.group = m_group->getText();
    form.pelux = m_agent->getText();
    form.session = m_session->getText();
    form.keepPassword = boxOf(m_keepPassword)->isChecked();
    form.autosave = boxOf(m_autosave)->isChecked();
    form.openInNewWindow = m_openInNew->isVisible() && boxOf(m_openInNew)->isChecked();
}

void ConnectWindow::writeForm(ConnectForm const& form) {
    m_address->setText(form.address);
    m_login->setText(form.login);
    m_password->setText(form.password);
    m_note->setText(form.note);
    m_group->setText(form.group);
    m_agent->setText(form.pelux);
    m_session->setText(form.session);
    boxOf(m_keepPassword)->setChecked(form.keepPassword);
    boxOf(m_autosave)->setChecked(form.autosave);
    boxOf(m_openInNew)->setChecked(form.openInNewWindow);
}

void ConnectWindow::restore(IMessage* record) {
    ConnectForm form;
    readForm(form);
    loadConnectForm(record, form);
    writeForm(form);
    ConnectModes modes;
    loadConnectModes(record, modes);
    if (modes.advanced != m_advanced)
        toggleAdvancedMode();
    if (modes.legacy != m_legacy)
        toggleLegacyMode();
    if (modes.zoomSteps != 0)
        zoomTo(zoomedDPI(getDPI(), modes.zoomSteps));
    m_tabs->loadState(record);
    TableLayout managed(m_managedTable), neighbours(m_neighbourTable), pelux(m_peluxTable);
    m_layouts.restore(record, modes.advanced, managed);
    restoreTableLayout(record, "neigh", neighbours);
    restoreTableLayout(record, "rneigh", pelux);
    m_deck->setCurrent(0);
    setStatus("", kBlack);
}

void ConnectWindow::store(IMessage* record, unsigned int level) {
    ConnectForm form;
    readForm(form);
    bool mayKeepPassword = form.keepPassword && m_masterPassword.empty() && !m_promptShown;
    if (m_peluxMode && !m_targetPending) {
        // The agent is remembered, not the neighbour reached through it.
        form = connectFormOfAgent(m_agentRequest, form.openInNewWindow);
        mayKeepPassword = form.keepPassword;
    }
    storeConnectForm(record, form, mayKeepPassword);
    ConnectModes modes;
    modes.advanced = m_advanced;
    modes.legacy = m_legacy;
    modes.zoomSteps = zoomStepsBetween(queryWindowDPI(this), getDPI());
    storeConnectModes(record, modes);
    m_tabs->storeState(record, 0);
    TableLayout managed(m_managedTable), neighbours(m_neighbourTable), pelux(m_peluxTable);
    m_layouts.store(record, m_advanced, managed, level);
    storeTableLayout(record, "neigh", neighbours, level);
    storeTableLayout(record, "rneigh", pelux, level);
}

void ConnectWindow::destroyed() {
    logStream << "ConnectWindow::destroyed" << endl;
    stopNotice();
    if (m_relayoutListener)
        removeTimer(m_relayoutListener, nullptr);
    if (m_autoConnectListener)
        removeTimer(m_autoConnectListener, nullptr);
    if (m_tabs) {
        getSettingsManager()->saveSettings("");
        releaseSettingsManager();
    }
    clearMessageHook(this);
    unregisterPersistent(static_cast<IWindow*>(this), this);
    IWindow::destroyed();
}

} // namespace

IWindow* createConnectWindow() {
    ConnectWindow* window = new ConnectWindow();
    window->create(nullptr);
    window->build();
    return window;
}
