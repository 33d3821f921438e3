// The address book: the saved devices of the connect window, served by the
// in-process handler with the fixed id 1 as a table of entries (address,
// login, password, note, secure mode, session, keep-password flag, group,
// filter tag), kept in its file (see address_book_file.h), optionally
// encrypted under a master password, with commands to open, save, import
// and export; it drives the group list (id 2) and the sessions list (id 5).
// createLocalHandlers() makes the three before any endpoint asks for a free
// slot; releaseLocalHandlers() lets them go.
#pragma once

#include "base/message.h"
#include "link/address_book_file.h"

class GroupListHandler;
class SessionListHandler;

unsigned int const ADDRESS_BOOK_ID = 1;

namespace book {
// Commands (plain numbers in SYS_CMD).
unsigned int const CMD_IMPORT = 1;
unsigned int const CMD_EXPORT = 2;
unsigned int const CMD_OPEN = 3;
unsigned int const CMD_SET_PASSWORD = 4;
unsigned int const CMD_SAVE_AS = 5;
unsigned int const CMD_SESSIONS_FOLDER = 6;
unsigned int const CMD_FILTER = 7;
// Open's reply: the book is locked; in a load page: the file on disk no
// longer takes the master password.
kx::bool_id const LOCKED(0x00000002);
// In every load page while the last save (or open) failed: its text.
kx::string_array_id const STATUS_TEXTS(0xa0fe001c);
// In every load page while saved passwords of the list in use did not open
// for this user: how many (no error; the entries keep them as they are).
kx::string_id const NOTICE_TEXT(0x2000000e);
// A new entry without a session gets this one.
char const* const OWN_SESSION = "<own>";
char const* const SAVE_FAILED = "Could not save configuration";
// Appended to the book's name: a save was refused as the file on disk no
// longer opens with the master password.
char const* const PASSWORD_CHANGED = " no longer opens with the master password";
// The same, said to a copy that has no master password for the book.
char const* const PASSWORD_GIVEN = " was given a master password by another program";
// In an open request: open it even though the list in use has changes that
// cannot be written (the user chose to leave them).
kx::bool_id const DISCARD_UNSAVED(0x0000000d);
// In a set-password request: the password only unlocks a book that waits
// for it (locked, or its file given another password elsewhere); a book
// that waits for none refuses it with NOT_LOCKED_TEXT and keeps its own. A
// new master password comes without it, from Set Master Password alone.
kx::bool_id const UNLOCK_ONLY(0x0000000f);
// Appended to a file's name: why it is not read whole.
char const* const NOT_A_LIST = " is not an address list";
char const* const DAMAGED = " is damaged";
char const* const UNREADABLE = " cannot be read";
// Another program wrote the file after this copy read it (or made it where
// there was none).
char const* const CHANGED = " changed since it was read";
// Appended to the folder of a book opened where there is no such folder.
char const* const FOLDER_MISSING = " is missing";
// Appended to the folder of a book whose folder is there but takes no new
// file (read-only, or not this user's to write in).
char const* const FOLDER_TAKES_NO_FILES = " takes no new files";
// Appended to the name of an export that would write over the book itself.
char const* const IS_THE_BOOK = " is the address book in use";
// The answers to changes the book cannot take.
char const* const LOCKED_TEXT = "the address book is locked";
char const* const NOT_LOCKED_TEXT = "the address book waits for no master password";
char const* const TOO_BIG_TEXT =
    "entry too big: an entry, its notes and password included, takes at most 65535 bytes "
    "in the file";
unsigned int const SAVE_DELAY_MS = 100;
// A failed write is tried again after this, twice as long each time up to
// the most.
unsigned int const SAVE_RETRY_MS = 2000;
unsigned int const SAVE_RETRY_MAX_MS = 64000;
// An import reads, measures (its passwords sealed) and adds this many
// entries a turn of the loop.
unsigned int const IMPORT_SLICE = 10000;
unsigned int const IMPORT_SLICE_DELAY_MS = 1;
// A load of the book's list takes pages of this many entries: more than an
// object map tells one by one, so that a long book reaches its table in a
// few batches told whole.
unsigned int const LOAD_PAGE_ENTRIES = 1000;
} // namespace book

// Makes the address book, the group list and the sessions list, once.
void createLocalHandlers();
// Lets them go (the book does not save on its way out).
void releaseLocalHandlers();
// The lists of the handlers made; null before and after.
GroupListHandler* getGroupList();
SessionListHandler* getSessionList();
// Writes the book's waiting change now (a cause that passed lets it
// through); false, with the book's file and why, while changes stay
// unsaved. The connect window asks it before it quits or opens another
// list.
bool addressBookSaved(string& path, string& reason);
// Whether every entry of the book in use fits a file: while one is too big
// for any, no Save As can write the list.
bool addressBookFitsAFile();
// Whether the book in use has a master password (entered or still awaited):
// no password of the connect window is kept in the settings beside it.
bool addressBookHasMasterPassword();
