// The test host's service run: the whole descriptor set read from its file
// as a session reads it (one service per element), the services initialised
// and started as the main window does after login, and every service's
// launcher entry activated as the user would click it. Each window opened
// is reported with the data it shows and saved as
// screenshots/service-<name>.png (--shot-prefix replaces "service-"); the session is then saved, so
// that the next run reopens the windows through "srvc".
#pragma once

class IMDIWorkspace;
class IWindow;

// Takes --services FILE, --shots FOLDER and --shot-prefix TEXT for the
// option table.
bool takeServicesOption(int argc, char** argv, int& i);
// Whether --services was given.
bool servicesOptionGiven();
// Reads the file into services as a session does (each built while its
// element alone lives), registers the provider "srvc" and runs initServices
// and startServices; false (logged) when the file cannot be read or holds
// no valid list.
bool startServicesFrom(char const* file);
// Starts the --services file's services, logs "services N" and reports each
// service's launcher entry ("entry NAME" or "no entry NAME"); false as
// startServicesFrom.
bool loadServices();

// What the run needs of the host's main window.
struct ServicesHost {
    IWindow* top;
    IMDIWorkspace* workspace;
    // Saves the session's windows; false (and the case failed) when not.
    bool (*saveSession)();
};

// Opens every service's launcher entry in list order and reports for each
// window opened
// "window NAME: TITLE", "rows NAME N" (a table: its rows once loaded),
// "tabs NAME N" and "field NAME TEXT" (a form's first field); ends the case
// with "services saved" once the session is saved.
void runServices(ServicesHost const& host);
