// The data folder on the native build, where portable parts of the shell are
// tested: the folder named by the environment variable TOLVEX_DATA_FOLDER,
// or none (see data_folder.h).
#include "app/data_folder.h"

#include <stdlib.h>

string getDataFolder() {
    char const* folder = getenv("TOLVEX_DATA_FOLDER");
    return folder ? string(folder) : string();
}

string getPathFileName() {
    string folder = getDataFolder();
    return folder.empty() ? folder : folder + "\\path";
}

string getSessionPathFileName() {
    string folder = getDataFolder();
    return folder.empty() ? folder : folder + "\\sessionpath";
}
