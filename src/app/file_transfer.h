// Copying files to and from the device's file service at [2, 2], one file
// and one piece at a time, with a progress box after 300 ms that can cancel.
// An upload job copies local files and folders; a download job copies rows
// of the device's file table into a chosen folder, or, for a drag out of the
// table, into placeholders in a fresh temporary folder.
//
// Safety: device names are outside input. A row's last name component goes
// through checkLocalName, so a download only ever writes inside its folder;
// each row is taken once; an existing file is replaced only after the user
// agreed (placeholders excepted); data goes to a temporary file beside the
// target that takes the final name only once it is whole, and a download
// ends with "more data than announced" once the device sends past the row's
// listed size. An upload sends exactly the size seen when it was prepared,
// reading piece by piece.
#pragma once

#include "base/reference.h"
#include "base/string.h"
#include "base/tree.h"
#include "base/vector.h"
#include "link/file_fetcher.h"
#include "uik/event.h"

// The transfers' own commands of the device's file service (see
// link/file_fetcher.h): a download's pieces are FILE_CMD_READ, and
// FILE_CMD_CLOSE ends a transfer.
unsigned int const FILE_CMD_OPEN_UPLOAD = 1;
unsigned int const FILE_CMD_UPLOAD_PIECE = 2;
unsigned int const FILE_CMD_OPEN_DOWNLOAD = 3;
unsigned int const FILE_CMD_CREATE_FOLDER = 6;
// The "type" of a folder row.
unsigned int const FILE_ROW_FOLDER = 5;
unsigned int const NO_FILE_ROW = 0xFFFFFFFFu;

// One row of the device's file table, as the transfers read it.
struct FileRow {
    unsigned int type = 0;
    // The folder row holding this one; NO_FILE_ROW at the top.
    unsigned int container = NO_FILE_ROW;
    // The full name on the device, folders separated by "/".
    string name;
    unsigned int size = 0;
    // The last component of the name.
    string basename;
};

// The ids of the rows under each container, in the table's order.
typedef multimap<unsigned int, unsigned int> FileChildren;

// Where a download finds its rows.
class IFileRows : public virtual IBase {
public:
    // False when no row has the id.
    virtual bool find(unsigned int id, FileRow& row) = 0;
    // Every row's id under its container (NO_FILE_ROW at the top), in one
    // pass over the table.
    virtual void indexChildren(FileChildren& children) = 0;
};

// The rows of the file table's object map at [72], read through its
// descriptor fields "type", "container", "File Name", "Size", "basename".
IFileRows* createFileMapRows();

class UploadJob : public virtual IBase {
public:
    // Adds each local path (a file, or a folder walked recursively, the
    // device's folders made on the way) under the device prefix ("" is the
    // top, else a folder name ending in "/"). True when the job holds a
    // file.
    virtual bool prepareUpload(string const& prefix, vector<string> const& paths) = 0;
    // Runs the job; it releases itself at its end or on Cancel.
    virtual void start() = 0;
    // Ends at once as the progress box's Cancel does.
    virtual void cancel() = 0;
    // Told (a null event) when the job ends.
    virtual void setDoneListener(EventListener* listener) = 0;
    // Files the device took whole.
    virtual unsigned int completedFiles() = 0;
};

UploadJob* createUploadJob();

class DownloadJob : public virtual IBase {
public:
    // Adds the rows with those ids, folders with their contents, as files
    // under the folder. An empty folder means a drag: a fresh temporary
    // folder is made with an empty placeholder for each row, and the
    // placeholders' top-level paths go into topPaths. Rows whose names are
    // refused are skipped and logged, and listed in one box when the job
    // ends.
    virtual void prepareDownload(vector<unsigned int> const& ids, vector<string>& topPaths,
                                 string const& folder) = 0;
    virtual void start() = 0;
    // Ends as the progress box's Cancel does.
    virtual void cancel() = 0;
    virtual bool isRunning() = 0;
    // Files written whole and moved to their names.
    virtual unsigned int completedFiles() = 0;
    // Every file of the job completed.
    virtual bool allCompleted() = 0;
    // A drag's job finishes, then deletes every placeholder and its folder
    // once empty; a job into a chosen folder is left as it is.
    virtual void removeTempFiles() = 0;
    // Told (a null event) when the job finishes.
    virtual void setDoneListener(EventListener* listener) = 0;
};

DownloadJob* createDownloadJob(IFileRows* rows);

// The jobs of either direction that run now: a session that ends asks
// first, then cancels them.
unsigned int runningTransfers();
// Cancels every running job as its Cancel does: an upload's transfer is
// aborted on the device, a download's temporary file deleted.
void cancelAllTransfers();
// Where each running job's current file stands (cutTransferText): for the
// notice of a lost link, taken before the jobs are cancelled. A download
// ends as soon as its link does (its requests end with the link); where it
// stood then is listed here too, once.
void describeRunningTransfers(vector<string>& out);
