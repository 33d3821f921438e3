// The connect window: entry form, command buttons, the three lists on tabs
// with the master-password panels, menus, modes and zoom, the idle,
// connecting and notice states, the start request and its settings record.
#include <windows.h>

#include "app/connect_window_private.h"

// The class is registered at most once per process: the static flag keeps createWindowClass's
// result, so a registration that failed is tried again on the next call, and the window is created
// under that class name either way.
void ConnectWindow::realize(IWindow* parent) {
    static bool registered = false;
    if (!registered) {
        Reference<IIcon> icon = loadIcon(getInstanceHandle(), kIconId);
        registered = createWindowClass(kClassName, 0xB, reinterpret_cast<HBRUSH>(0x10), icon, 0, 0);
    }
    createWindow(parent, kClassName, 0x2CF0000, 0x40100, nullptr);
}

// Each password string the window holds is passed to forgetPassword before anything else goes.
// Then come the lists, then the local handlers, then the updater.
ConnectWindow::~ConnectWindow() {
    logStream << "~ConnectWindow" << endl;
    for (string* secret : {&m_masterPassword, &m_newMasterPassword, &m_enteredPassword,
                           &m_formPasswordBefore, &m_previousPassword})
        forgetPassword(*secret);
    releaseLists();
    // The lists' handlers live as long as the window that shows them.
    releaseLocalHandlers();
    releaseUpdater();
    logStream << "~ConnectWindow done" << endl;
}

// Every record and list goes before the types that lay them out: the
// lists are closed (their records dropped), the controls that show them
// leave the window and are released, and only then are the types deleted.
void ConnectWindow::releaseLists() {
    // The selection listener comes off the Managed table before any list closes, so the table no
    // longer holds it while its records are dropped.
    if (m_managedTable)
        asTable(m_managedTable->getTable())->removeSelectionListener(m_managedSelectionListener);
    // Each pointer is tested because releaseLists also runs from the destructor, which may come
    // before build made every list. The neighbour and Pelux lists are only made in buildTabs.
    for (ObjectMap* list : {m_managed.get(), m_groupList.get(), m_sessionList.get(),
                            m_neighbours.get(), m_peluxNeighbours.get()})
        if (list)
            list->close();
    // These are the two lists that buildTabs gave a reply observer: the Managed list and the
    // Neighbours list.
    for (ObjectMap* list : {m_managed.get(), m_neighbours.get()})
        if (list)
            list->setReplyObserver(nullptr);
    // Removing the root pane takes every control built under it out of the window at once. The
    // member pointers below are then cleared so nothing refers to those controls.
    if (m_root)
        remove(m_root);
    m_root = nullptr;
    m_fields = nullptr;
    m_session = m_group = m_agent = nullptr;
    m_deck = nullptr;
    m_tabs = nullptr;
    m_managedTable = m_neighbourTable = m_peluxTable = nullptr;
    m_panels = nullptr;
    m_setPasswordPanel = m_passwordPanel = nullptr;
    m_activePeluxNeighbours = nullptr;
    m_managed = m_groupList = m_sessionList = m_neighbours = m_peluxNeighbours = nullptr;
    // The active test is owned as a plain pointer. It is deleted here after the Pelux view that
    // used it has been cleared.
    delete m_activeTest;
    m_activeTest = nullptr;
    // The saved devices' type first: its group slots hold the groups list,
    // which keeps the groups type's path until it goes.
    for (CMap* type :
         {m_managedType, m_groupType, m_sessionType, m_neighbourType, m_peluxNeighbourType})
        delete type;
    // Clearing the pointers after the deletes means a second call to releaseLists finds nothing
    // left to delete.
    m_managedType = m_groupType = m_sessionType = m_neighbourType = m_peluxNeighbourType = nullptr;
}

// The saved devices, groups and sessions first: the combo boxes are made
// over them.
void ConnectWindow::buildLists() {
    // Each container is made by its own type, so the type has to outlive it. releaseLists keeps
    // this by dropping the containers before it deletes the types.
    m_managedType = createManagedType();
    m_managed = m_managedType->createContainer();
    m_groupType = createGroupType();
    m_groupList = m_groupType->createContainer();
    m_sessionType = createSessionType();
    m_sessionList = m_sessionType->createContainer();
}

// The combo box offers the record names of the list. Its value changes go to m_changed, the
// listener the text edits also use, so build must create m_changed before any combo is made.
IWindow* ConnectWindow::comboOver(ObjectMap* list) {
    Reference<IEnum> names(createRecordNames(list));
    IWindow* combo = createComboBox(names, true);
    comboOf(combo)->setKeepValid(false);
    comboOf(combo)->addValueListener(m_changed);
    return combo;
}

// The order matters here. The listeners come first because buildForm and comboOver attach them.
// buildLists precedes buildForm because the combos are made over its lists. buildForm creates
// m_fields, which buildButtons inserts the toolbar into. buildTabs creates the neighbour list,
// which is opened only after that.
void ConnectWindow::build() {
    // Six tenths of an em in pixels is used as the inner margin of the form panes.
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
    // Four lists are opened here. The Pelux neighbour list is not in this loop; the table shows it
    // through the active view.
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

    // Each row returns the field's window, which is kept for reading and writing the form. A row
    // given a toolbar, like Session below, shows that toolbar beside its field.
    m_address = row("Connect To:", createTextEdit(false, false));
    editOf(m_address)->addChangeListener(m_changed);
    m_login = row("Login:", createTextEdit(false, false));
    m_password = row("Password:", createTextEdit(false, false));
    // The Password field masks what is typed with '*'. It reports changes to m_changed like
    // Address and Note.
    editOf(m_password)->setPasswordChar('*');
    editOf(m_password)->addChangeListener(m_changed);

    m_browseBar = createToolbar(false);
    m_browseBar->setMargins(Insets(0, 0, 0, 0));
    m_browseBar->addButton(0, "Browse...", nullptr, "");
    m_browseBar->setListener(
        0, Reference<EventListener>(createMemberListener(this, &ConnectWindow::onBrowseSession)));
    m_session = row("Session:", comboOver(m_sessionList), m_browseBar);
    // The session field starts as "<own>" before it is hidden. It shows only in Advanced Mode.
    m_session->setText("<own>");
    // The row's button goes with its field: hidden, it would still take
    // the focus (and Space) unseen.
    m_session->setVisible(false);
    windowOf(m_browseBar)->setVisible(false);
    m_note = row("Note:", createTextEdit(false, false));
    editOf(m_note)->addChangeListener(m_changed);
    m_note->setVisible(false);
    m_group = row("Group:", comboOver(m_groupList));
    m_group->setVisible(false);
    // A separator stands between the Advanced fields and the Pelux Agent row.
    m_fields->insertWideAfter(createSeparator(false), nullptr);
    m_agent = row("Pelux Agent:", comboOver(m_managed));
    // Typing in the agent combo is reported as a change too, but only when the combo exposes a
    // text edit.
    if (ITextEdit* typed = comboOf(m_agent)->getTextEdit())
        typed->addChangeListener(m_changed);
    m_agent->setVisible(false);
    // Gaining and losing focus go to the same handler, onFieldFocus, for every edit and combo.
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
    // Keep Password starts checked. Autosave Session stays hidden until toggleAdvancedMode shows
    // it.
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
    // Add/Set is the only leading button. The spacers have empty labels, and the others are
    // trailing buttons, laid out in the order added.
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
    m_buttons->setListener(ButtonAddSet, Reference<EventListener>(
                                             createMemberListener(this, &ConnectWindow::onAddSet)));
    m_buttons->setListener(ButtonConnect, Reference<EventListener>(createMemberListener(
                                              this, &ConnectWindow::onConnect)));
    // Connect and Connect To All share onConnect. setIdleState shows exactly one of them,
    // depending on m_severalSelected.
    m_buttons->setListener(ButtonConnectToAll, Reference<EventListener>(createMemberListener(
                                                   this, &ConnectWindow::onConnect)));
    m_buttons->setListener(ButtonReconnect, Reference<EventListener>(createMemberListener(
                                                this, &ConnectWindow::onReconnect)));
    m_buttons->setListener(ButtonCancel, Reference<EventListener>(
                                             createMemberListener(this, &ConnectWindow::onCancel)));
    m_buttons->setListener(ButtonUpgrade, Reference<EventListener>(createMemberListener(
                                              this, &ConnectWindow::onUpgrade)));
    m_buttons->setListener(ButtonConnectToPelux, Reference<EventListener>(createMemberListener(
                                                     this, &ConnectWindow::onConnectToPelux)));
    m_buttons->setListener(ButtonDisconnectFromPelux,
                           Reference<EventListener>(
                               createMemberListener(this, &ConnectWindow::onDisconnectFromPelux)));
    // At first the toolbar shows Add/Set, Connect To Pelux and Connect, plus the spacers. The
    // idle, connecting and notice states change this set later.
    for (int id : {ButtonDisconnectFromPelux, ButtonConnectToAll, ButtonReconnect, ButtonUpgrade,
                   ButtonCancel})
        m_buttons->setButtonVisible(id, false);
    // The toolbar becomes a row of m_fields, so buildForm must already have run.
    m_fields->insertAfter(nullptr, m_buttons, nullptr, nullptr);
}

// A table pane of a list, told of single clicks as well as double clicks.
static ITablePane* makeListPane(IGenericMap* source, CType* type, EventListener* onRow,
                                unsigned int preferredRows) {
    ITablePane* pane = createTablePane(true, false);
    Table* table = asTable(pane->getTable());
    // Passing true makes the table report single clicks as well as double clicks to onRow.
    table->setActivateListener(onRow, true);
    // A preferredRows of zero keeps the table's own height. The Pelux table passes zero.
    if (preferredRows)
        table->setPreferredRows(preferredRows, false);
    pane->setContainer(source);
    type->addColumns(pane);
    table->setShowCategories(true);
    table->setDetailModeAvailable(false);
    return pane;
}

void ConnectWindow::buildTabs() {
    // The deck's page 0 is the tabs and page 1 the change log, in the order added. This is why
    // kChangeLogPage is 1 in the update view.
    m_deck = createDeckPane();
    m_root->setCenter(m_deck);
    m_tabs = createTabbedPane();
    m_tabs->setListener(createMemberListener(this, &ConnectWindow::onTabChanged));
    m_deck->add(m_tabs);
    m_changeLog = createTextEdit(true, false);
    editOf(m_changeLog)->setEditable(false);
    m_deck->add(m_changeLog);

    m_managedTable =
        makeListPane(m_managed, m_managedType,
                     createMemberListener(this, &ConnectWindow::onManagedRow), kPreferredRows);
    m_managedEventListener = createMemberListener(this, &ConnectWindow::onManagedEvent);
    m_managed->setReplyObserver(m_managedEventListener);
    toolbarOf(m_managedTable)
        ->addButton(-1, "Set Master Password",
                    createMemberListener(this, &ConnectWindow::onSetMasterPassword));
    Table* managed = asTable(m_managedTable->getTable());
    // A filter that hides or shows selected records changes what Connect
    // To All would start, as a click does.
    m_managedSelectionListener =
        createMemberListener(this, &ConnectWindow::onManagedSelectionChanged);
    managed->addSelectionListener(m_managedSelectionListener);
    // The first two entries of kManagedSortKeys give the starting sort order.
    vector<unsigned int> keys(kManagedSortKeys, kManagedSortKeys + 2);
    managed->setSortColumns(keys);
    showManagedColumns();
    managed->setCommentsAvailable(false);
    IStatusBar* status = statusBarOf(m_managedTable);
    // The Managed status bar has a state field and a red error field. A double click on the error
    // field shows its whole text through onListErrorClicked.
    status->addField(kListStateField);
    status->addField(kListErrorField);
    status->setFieldWeight(kListErrorField, kListErrorWeight);
    // A reason names a file or folder: it shows whole, never cut.
    status->setFieldWhole(kListErrorField);
    status->setFieldColor(kListErrorField, kRed);
    status->setFieldListener(kListErrorField,
                             createMemberListener(this, &ConnectWindow::onListErrorClicked));

    // The neighbours list is made here rather than in buildLists, so build opens it only after
    // buildTabs returns.
    m_neighbourType = createNeighbourType();
    m_neighbours = m_neighbourType->createContainer();
    m_neighbourTable =
        makeListPane(m_neighbours, m_neighbourType,
                     createMemberListener(this, &ConnectWindow::onNeighbour), kPreferredRows);
    // Discovery says in its load pages why it cannot listen.
    m_neighboursLoadedListener = createMemberListener(this, &ConnectWindow::onNeighboursLoaded);
    m_neighbours->setReplyObserver(m_neighboursLoadedListener);
    IStatusBar* neighbourStatus = statusBarOf(m_neighbourTable);
    neighbourStatus->addField(kListErrorField);
    neighbourStatus->setFieldWeight(kListErrorField, kListErrorWeight);
    neighbourStatus->setFieldWhole(kListErrorField);
    neighbourStatus->setFieldColor(kListErrorField, kRed);

    m_peluxNeighbourType = createPeluxNeighbourType();
    m_peluxNeighbours = m_peluxNeighbourType->createContainer();
    m_activeTest = createActiveNeighbourTest();
    // The Pelux table shows the active view over the Pelux neighbours, filtered through
    // m_activeTest, rather than the list itself.
    m_activePeluxNeighbours =
        createActiveNeighbourView(m_peluxNeighbourType, m_peluxNeighbours, m_activeTest);
    m_peluxTable = makeListPane(m_activePeluxNeighbours, m_peluxNeighbourType,
                                createMemberListener(this, &ConnectWindow::onPeluxNeighbour), 0);
    toolbarOf(m_peluxTable)
        ->addButton(-1, "Refresh",
                    createMemberListener(this, &ConnectWindow::onRefreshPeluxNeighbours));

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
    // kNoPanel leaves the deck with no page shown, so both panels stay hidden until a password is
    // asked for.
    m_panels->setCurrent(kNoPanel);
    ISurroundedPane* managedPage = createSurroundedPane(0, 0);
    managedPage->setTop(m_panels);
    managedPage->setCenter(windowOf(m_managedTable));
    // The tabs take the indexes 0, 1 and 2. setIdleState shows tab 1 or tab 2 depending on
    // m_peluxMode.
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
    // The Advanced Mode item starts checked or unchecked to match m_advanced.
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
    // updateZoomItems does nothing while m_toolsMenu is null, so it can only take effect once the
    // Tools menu exists, here.
    updateZoomItems();
}

bool ConnectWindow::onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) {
    switch (msg) {
    // Closing the window goes through requestQuit. It is reported handled, so an unsaved list or
    // unsaved settings can still hold the window open.
    case WM_CLOSE:
        requestQuit();
        *result = 0;
        return true;
    case WM_GETDLGCODE: {
        MSG* m = reinterpret_cast<MSG*>(lParam);
        // An Escape or F4 key press is claimed with DLGC_WANTALLKEYS, so the key reaches this
        // window instead of being used for dialog navigation.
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
    // A non-zero high word marks a control notification or an accelerator, which is left
    // unhandled. Menu items and the commands posted with the id alone pass on.
    if (HIWORD(wParam) != 0)
        return false;
    switch (LOWORD(wParam)) {
    case MenuExit:
        requestQuit();
        break;
    case MenuAdvancedMode:
        toggleAdvancedMode();
        break;
    case MenuLegacyMode:
        toggleLegacyMode();
        break;
    case MenuZoomIn:
        // Zoom In asks nextZoomDPI for a step from one above the current DPI, and Zoom Out from
        // one below. updateZoomItems uses the same calls to decide which items are enabled.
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
    case MenuCheckForUpdates:
        checkForUpdates();
        break;
    // The list commands all go to onListMenu. This includes MenuNew, MenuOpen and MenuSaveAs
    // posted by onUnsavedChoice after its question box has closed.
    case MenuNew:
    case MenuOpen:
    case MenuSaveAs:
    case MenuImport:
    case MenuExport:
    case MenuExportWithoutPasswords:
        onListMenu(LOWORD(wParam));
        break;
    default:
        break;
    }
    // Any command id with a zero high word counts as handled, including ids this switch does not
    // list.
    return true;
}

void ConnectWindow::toggleAdvancedMode() {
    // The mode being left is passed to m_layouts.switchMode before the Managed columns are shown
    // for the new mode.
    bool leaving = m_advanced;
    m_advanced = !m_advanced;
    m_toolsMenu->check(MenuAdvancedMode, m_advanced);
    m_session->setVisible(m_advanced);
    windowOf(m_browseBar)->setVisible(m_advanced);
    m_note->setVisible(m_advanced);
    m_group->setVisible(m_advanced);
    bool agentShown = m_advanced || m_peluxMode;
    m_agent->setVisible(agentShown);
    // Once hidden, the agent field is emptied, so readForm and store never pick up an agent the
    // user can no longer see.
    if (!agentShown)
        m_agent->setText("");
    m_autosave->setVisible(m_advanced);
    TableLayout managed(m_managedTable);
    m_layouts.switchMode(leaving, managed);
    showManagedColumns();
    if (!m_relayoutListener)
        m_relayoutListener = createMemberListener(this, &ConnectWindow::onRelayout);
    // The relayout runs from a 1 ms timer, after this command has returned, rather than inside it.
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
    // The new DPI is applied and the window is laid out again first. computeSize then derives the
    // window size from the current outer size. SetWindowPos resizes the window in place, without
    // changing its z-order or activating it.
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
    // Zoom In is enabled only while a step above the current DPI exists, and Zoom Out only while a
    // step below exists.
    m_toolsMenu->enable(MenuZoomIn, nextZoomDPI(dpi + 1) > dpi);
    m_toolsMenu->enable(MenuZoomOut, nextZoomDPI(dpi - 1) < dpi);
}

// UTF-8 text in the ANSI code page the box's edit shows, characters it
// lacks as '?'; the bytes unchanged when they are no UTF-8.
static string ansiFromUtf8(char const* bytes, int length) {
    // The first call, with MB_ERR_INVALID_CHARS, both checks that the bytes are UTF-8 and counts
    // the wide characters. It fails on invalid bytes, and the text is then returned as it came.
    // Lengths are passed explicitly, so the input needs no terminator.
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0);
    if (wide <= 0)
        return string(bytes, static_cast<unsigned int>(length));
    vector<wchar_t> text(static_cast<unsigned int>(wide));
    // The flag is left off here because the first call has already checked the bytes.
    MultiByteToWideChar(CP_UTF8, 0, bytes, length, text.data(), wide);
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    string ansi;
    // A failed ANSI conversion yields an empty string rather than a negative size.
    ansi.resize(n > 0 ? static_cast<unsigned int>(n) : 0);
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), wide, ansi.data(), n, nullptr, nullptr);
    return ansi;
}

// The licence notices of the libraries linked in: the "STRING" resource
// 102, gathered as UTF-8 from the packages' notices; empty when the
// program file lacks it.
static string creditsText() {
    HINSTANCE instance = getInstanceHandle();
    // The resource is read in place from the program's image. SizeofResource gives its byte
    // length, because the data carries no terminator.
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(kCreditsId), "STRING");
    if (!found)
        return string();
    HGLOBAL loaded = LoadResource(instance, found);
    void const* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return string();
    return ansiFromUtf8(static_cast<char const*>(bytes),
                        static_cast<int>(SizeofResource(instance, found)));
}

void ConnectWindow::showCredits() {
    showBigMessageBox("Dalmarth Credits", creditsText());
}

// --- states ---

void ConnectWindow::setStatus(string const& text, Color const& color) {
    // The text is kept in m_statusText as well as shown in field 0 of the message bar.
    m_statusText = text;
    m_messageBar->setFieldColor(0, color);
    m_messageBar->setFieldText(0, text);
}

void ConnectWindow::showStatusError(string const& text) {
    // setIdleState clears the status line, so it has to run before the error is set. The other
    // order would wipe the error as soon as it appeared.
    setIdleState();
    string line("ERROR: ");
    line += text;
    logStream << line << endl;
    setStatus(line, kRed);
}

void ConnectWindow::setConnectingState() {
    // setBusy(true) hides the deck. This is why checkForUpdates makes the deck visible again only
    // after calling this method.
    setBusy(true);
    setStatus("", kBlack);
    for (int id :
         {ButtonConnect, ButtonConnectToPelux, ButtonDisconnectFromPelux, ButtonConnectToAll})
        m_buttons->setButtonVisible(id, false);
    m_buttons->setButtonVisible(ButtonCancel, true);
}

void ConnectWindow::setIdleState() {
    // Exactly one neighbour tab shows: Neighbors outside Pelux mode, and Pelux Neighbors in it.
    m_tabs->setTabVisible(1, !m_peluxMode);
    m_tabs->setTabVisible(2, m_peluxMode);
    setBusy(false);
    m_statusText = "";
    m_messageBar->setFieldText(0, "");
    for (int id : {ButtonCancel, ButtonReconnect, ButtonUpgrade})
        m_buttons->setButtonVisible(id, false);
    // With several Managed rows selected, Connect To All becomes the default button. Otherwise
    // Connect is the default, and Connect To Pelux shows only outside Pelux mode and while no
    // agent is typed.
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
    m_busy = busy;
    for (IWindow* edit : {m_address.get(), m_login.get(), m_password.get(), m_note.get()})
        editOf(edit)->setEditable(!busy);
    for (IWindow* combo : {m_group.get(), m_session.get()})
        combo->setEnabled(!busy);
    // The agent combo stays disabled in Pelux mode even when idle, because an agent is already
    // connected.
    m_agent->setEnabled(!busy && !m_peluxMode);
    for (IWindow* box : {m_keepPassword.get(), m_autosave.get(), m_openInNew.get()})
        boxOf(box)->setEditable(!busy);
    m_browseBar->setButtonEnabled(0, !busy);
    // The list-file and import/export items are disabled while busy. Check For Updates is also
    // disabled in Pelux mode.
    for (unsigned int id : {MenuNew, MenuOpen, MenuSaveAs})
        m_fileMenu->enable(id, !busy);
    for (unsigned int id : {MenuImport, MenuExport, MenuExportWithoutPasswords})
        m_toolsMenu->enable(id, !busy);
    m_toolsMenu->enable(MenuCheckForUpdates, !busy && !m_peluxMode);
    m_buttons->setButtonVisible(ButtonAddSet, !busy);
    m_deck->setVisible(!busy);
    // The agent row shows under the same rule that toggleAdvancedMode applies.
    m_agent->setVisible(m_advanced || m_peluxMode);
}

void ConnectWindow::startDisconnectNotice(string const& address) {
    // The start tick is kept so each later tick can show the time since the disconnect. The first
    // tick runs at once, so the notice shows without delay.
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
    // The unsigned subtraction of GetTickCount values stays correct across the counter's
    // wraparound. For example, 65,400 ms elapsed gives 65 seconds for intervalText.
    unsigned int seconds = (GetTickCount() - m_noticeStart) / 1000;
    string text("Router ");
    text += m_noticeAddress;
    text += " has been disconnected ";
    text += intervalText(seconds, 1);
    text += " ago";
    // m_noticeReason is set by showWhatTheLinkCut. setRequest calls that before
    // startDisconnectNotice, so the first tick already carries the reason.
    text += m_noticeReason;
    setStatus(text, kBlack);
    if (!m_noticeListener)
        m_noticeListener = createMemberListener(this, &ConnectWindow::onNoticeTick);
    // Each tick schedules the next and keeps its id in m_noticeTimer. stopNotice tests that id
    // against -1.
    m_noticeTimer = static_cast<int>(addTimer(kNoticeTickMs, m_noticeListener, nullptr, false));
}

// The lost link's reason goes into the notice; the work it cut, if any,
// into a box beside it. The report is the previous session's alone: a
// later child of this window does not carry it.
void ConnectWindow::showWhatTheLinkCut(kx::message const& request) {
    LostLinkReport report = lostLinkOf(request);
    m_request.removeValue(req::REQ_LOST_LINK.key());
    m_noticeReason = lostLinkReasonSuffix(report);
    string details = lostLinkDetails(report);
    if (details.empty())
        return;
    showBigMessageBox(LOST_LINK_TITLE, details);
}

void ConnectWindow::stopNotice() {
    // The timer is removed only when one was scheduled. Setting the id back to -1 makes a second
    // call do nothing.
    if (m_noticeTimer != -1 && m_noticeListener)
        removeTimer(m_noticeListener, nullptr);
    m_noticeTimer = -1;
}

void ConnectWindow::onCancel(IBase*) {
    stopNotice();
    // A window opened for a reconnect notice skips openStartupAddressList in setRequest, so Cancel
    // is where its address list is first opened.
    if (m_addressListFile.empty())
        openStartupAddressList();
    endUpdateCheck();
    // Cancel also ends the update view: the subscription is dropped, and the deck returns to the
    // tabs and is shown again, because setBusy had hidden it.
    m_deck->setCurrent(0);
    m_deck->setVisible(true);
    setStatus("", kBlack);
    setIdleState();
    disconnect();
}

void ConnectWindow::onReconnect(IBase*) {
    // When mayConnect has shown the unsaved-list question, the reconnect stops here. A choice made
    // in that question continues through connectAgainSoon and onConnect.
    if (!mayConnect())
        return;
    stopNotice();
    // A request reached through an agent is replayed in two steps. The agent's own request becomes
    // m_request, and the full request waits in m_pendingTarget with m_targetPending set.
    if (m_request.hasValue(req::REQ_PELUX_AGENT.key()) && !m_peluxMode) {
        m_pendingTarget = m_request;
        m_request = kx::message(m_request.getMessage(req::REQ_PELUX_AGENT));
        m_viaAgent = true;
        m_targetPending = true;
    }
    m_buttons->setButtonVisible(ButtonReconnect, false);
    startConnection();
}

// --- the start request ---

void ConnectWindow::setRequest(kx::message const& request) {
    m_request = request;
    // Each form field is set only when the request carries its key, so fields the request lacks
    // keep their current text.
    if (request.hasArray(req::REQ_DESCRIPTORS.key()))
        m_descriptors = request.getStringArray(req::REQ_DESCRIPTORS);
    if (request.hasValue(req::REQ_CONNECT_TO.key()))
        m_address->setText(request.getString(req::REQ_CONNECT_TO));
    if (request.hasValue(req::REQ_LOGIN.key()))
        m_login->setText(request.getString(req::REQ_LOGIN));
    if (request.hasValue(req::REQ_PASSWORD.key()))
        m_password->setText(request.getString(req::REQ_PASSWORD));
    // A session name takes precedence over a session file; the file is used only when no name is
    // given.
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
        // From the nested agent request only its address is shown, and only when the bytes
        // unflatten.
        if (!bytes.empty() && agent.unflatten(&bytes[0], bytes.size()) &&
            agent.hasValue(req::REQ_CONNECT_TO.key()))
            m_agent->setText(agent.getString(req::REQ_CONNECT_TO));
    }
    // The sessions folder is cleared before startSessionsFolder's choice is taken, so nothing
    // carries over from an earlier request.
    m_sessionsFolder = string();
    takeSessionsFolder(startSessionsFolder(), "Sessions Folder");
    if (request.getBool(req::REQ_RECONNECT_NOTICE)) {
        // The stored copy loses the notice flag and is forced to stay in this window. The argument
        // keeps both, and its address is what the notice shows.
        m_request.setBool(req::REQ_OPEN_IN_NEW_WINDOW, false);
        m_request.removeBool(req::REQ_RECONNECT_NOTICE);
        showWhatTheLinkCut(request);
        startDisconnectNotice(request.getString(req::REQ_CONNECT_TO));
        return;
    }
    openStartupAddressList();
    if (request.getBool(req::REQ_NO_AUTOCONNECT))
        return;
    // Connecting starts by itself only when address, login and password are all given and
    // REQ_NO_AUTOCONNECT is not set. It runs from a timer kAutoConnectMs later, with Open In New
    // Window hidden.
    if (request.hasValue(req::REQ_CONNECT_TO.key()) && request.hasValue(req::REQ_LOGIN.key()) &&
        request.hasValue(req::REQ_PASSWORD.key())) {
        m_openInNew->setVisible(false);
        if (!m_autoConnectListener)
            m_autoConnectListener = createMemberListener(this, &ConnectWindow::onAutoConnect);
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
    // The Open In New Window value comes from opensInNewWindow(), not straight from the check box
    // that writeForm sets.
    form.openInNewWindow = opensInNewWindow();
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
    // The form is filled from the fields first, and loadConnectForm then works on that. writeForm
    // puts the result back in the fields.
    ConnectForm form;
    readForm(form);
    loadConnectForm(record, form);
    writeForm(form);
    ConnectModes modes;
    loadConnectModes(record, modes);
    // Both modes are toggles, so each is flipped only when the record differs. By the time the
    // layouts are restored, m_advanced equals modes.advanced.
    if (modes.advanced != m_advanced)
        toggleAdvancedMode();
    if (modes.legacy != m_legacy)
        toggleLegacyMode();
    // Zero steps leaves the DPI as it is. Any other count zooms that many steps from the current
    // DPI.
    if (modes.zoomSteps != 0)
        zoomTo(zoomedDPI(getDPI(), modes.zoomSteps));
    m_tabs->loadState(record);
    TableLayout managed(m_managedTable), neighbours(m_neighbourTable), pelux(m_peluxTable);
    m_layouts.restore(record, modes.advanced, managed);
    restoreTableLayout(record, "neigh", neighbours);
    restoreTableLayout(record, "rneigh", pelux);
    restoreUpdateSettings(record);
    m_deck->setCurrent(0);
    setStatus("", kBlack);
}

void ConnectWindow::store(IMessage* record, unsigned int level) {
    ConnectForm form;
    readForm(form);
    // While an agent is connected and no target waits, the form is rebuilt from m_agentRequest.
    if (m_peluxMode && !m_targetPending) {
        // The agent is remembered, not the neighbour reached through it.
        form = connectFormOfAgent(m_agentRequest, form.openInNewWindow);
    }
    // Whichever password it is, none is kept beside an address list that
    // a master password guards (or that waits for it): the list says so
    // itself, whatever its panel shows.
    bool mayKeepPassword =
        form.keepPassword && m_masterPassword.empty() && !addressBookHasMasterPassword();
    storeConnectForm(record, form, mayKeepPassword);
    ConnectModes modes;
    modes.advanced = m_advanced;
    modes.legacy = m_legacy;
    // Zoom is stored as steps from the window's own DPI rather than as an absolute DPI. restore
    // then applies the same steps from whatever DPI the window starts at.
    modes.zoomSteps = zoomStepsBetween(queryWindowDPI(this), getDPI());
    storeConnectModes(record, modes);
    m_tabs->storeState(record, 0);
    TableLayout managed(m_managedTable), neighbours(m_neighbourTable), pelux(m_peluxTable);
    // level is passed on to every table layout store.
    m_layouts.store(record, m_advanced, managed, level);
    storeTableLayout(record, "neigh", neighbours, level);
    storeTableLayout(record, "rneigh", pelux, level);
    storeUpdateSettings(record);
}

void ConnectWindow::destroyed() {
    logStream << "ConnectWindow::destroyed" << endl;
    // Every pending timer, update subscription and open question box is ended before the window
    // goes. This keeps none of them calling back into a destroyed window.
    stopNotice();
    endSequence();
    endUpdateCheck();
    if (m_unsavedQuestion)
        m_unsavedQuestion->close();
    m_unsavedQuestion = nullptr;
    if (m_relayoutListener)
        removeTimer(m_relayoutListener, nullptr);
    if (m_autoConnectListener)
        removeTimer(m_autoConnectListener, nullptr);
    if (m_quitQuestion)
        m_quitQuestion->close();
    m_quitQuestion = nullptr;
    // Here when a session starts: the window goes without a question, and
    // a save that fails is shown.
    if (m_tabs) {
        SettingsManager* settings = getSettingsManager();
        if (!m_settingsSettled && !settings->autosaveSettings())
            showNoticeBox(SETTINGS_NOT_SAVED, settings->saveProblem(), nullptr);
        else if (!m_settingsSettled && !settings->saveNote().empty())
            showNoticeBox(SETTINGS_SAVED, settings->saveNote(), nullptr);
        releaseSettingsManager();
    }
    // The window leaves the message hook and the persistent registry before the base class
    // finishes destroying it.
    clearMessageHook(this);
    unregisterPersistent(static_cast<IWindow*>(this), this);
    IWindow::destroyed();
}

void ConnectWindow::quit() {
    // While the settings question is open, a further close does nothing.
    if (m_quitQuestion)
        return;
    SettingsManager* settings = getSettingsManager();
    // Without built tabs, or when the settings save succeeds, the window closes at once. Otherwise
    // the save problem is put as a question.
    if (!m_tabs || settings->autosaveSettings()) {
        closeAndQuit();
        return;
    }
    m_quitQuestion = showQuestionBox(SETTINGS_NOT_SAVED, settings->saveProblem() + " Close anyway?",
                                     createMemberListener(this, &ConnectWindow::onQuitAnswer));
}

void ConnectWindow::onQuitAnswer(IBase* event) {
    m_quitQuestion = nullptr;
    // Only a non-zero answer closes the window. Zero leaves the window open, and a later close
    // asks again.
    if (asMessageBoxEvent(event)->getValue())
        closeAndQuit();
}

void ConnectWindow::closeAndQuit() {
    // The flag is set before destroy, so destroyed() does not report the settings again, since
    // they were saved or left knowingly. PostQuitMessage then ends the message loop.
    m_settingsSettled = true;
    destroy();
    PostQuitMessage(0);
}

IWindow* createConnectWindow() {
    ConnectWindow* window = new ConnectWindow();
    // create comes before build because build uses the window's handle, for example in SetMenu.
    window->create(nullptr);
    window->build();
    return window;
}
