// Fetching files from the device. Two fetchers share one interface: the
// stream fetcher speaks the block protocol of channel 2 of the connection,
// the message fetcher asks the device's file service at the path [2, 2]
// with ordinary requests. The caller gives one sink per file, starts the
// fetch, and is told (a null event) after every step; it then asks whether
// the fetch is done and whether it failed.
//
// Channel-2 block protocol, numbers big-endian:
//   request (18 bytes): name of at most 11 bytes, zero-padded, 0, the block
//     size asked for (u16), the offset of the bytes received so far (u32);
//     a longer name is refused, never cut (a cut one names another file)
//   reply frame header (18 bytes): byte 11 the type (1 data, 2 error), bytes
//     12-13 the data bytes that follow (data frame); byte 18 is the error
//     code of an error frame. A data frame may go on over continuation
//     chunks; one with 0 data bytes ends the file.
#pragma once

#include "base/keys.h"
#include "base/reference.h"
#include "base/string.h"
#include "link/fetch_sink.h"
#include "uik/event.h"

class Connection;

unsigned int const FETCH_REQUEST_LENGTH = 18;
unsigned int const FETCH_FRAME_HEADER = 18;
unsigned int const FETCH_NAME_LENGTH = 11;
unsigned int const FETCH_BLOCK_SIZE = 0xffed;
unsigned char const FETCH_FRAME_DATA = 1;
unsigned char const FETCH_FRAME_ERROR = 2;
unsigned int const NO_FETCH_ERROR = 0xFFFFFFFFu;

// The device's file service, for the message fetcher and the transfers.
unsigned int const FILE_SERVICE_PATH[3] = {2, 2, 0xFFFFFFFFu};
unsigned int const FILE_CMD_OPEN = 7;
// Reads the next piece of an open file.
unsigned int const FILE_CMD_READ = 4;
// Ends any open file session.
unsigned int const FILE_CMD_CLOSE = 5;
// The keys of the service's messages.
kx::string_id const FILE_NAME(0x20000001);
kx::u32_id const FILE_PIECE_WANTED(0x08000002);
kx::raw_id const FILE_PIECE_DATA(0x30000003);
kx::bool_id const FILE_PIECE_LAST(0x00000004);
unsigned int const FILE_READ_SIZE = 32768;
// Read replies that bring no data and no end flag, one after the other,
// before the message fetcher gives up: a device that has more to send sends
// some of it, so a run this long means it never will.
unsigned int const FILE_EMPTY_READS_LIMIT = 16;
// The fetchers' own error texts.
extern char const* const FETCH_NAME_TOO_LONG; // "file name too long: " + name
extern char const* const FETCH_NO_PROGRESS;   // "the device sends no data"

class IFileFetcher : public IBase {
public:
    // Lets go of the connection's channel (the stream fetcher); the message
    // fetcher cancels.
    virtual void detach() = 0;
    // Takes the sink (one reference) and fetches the file into it; with gz
    // the message fetcher asks for the name followed by ".gz". A fetch that
    // cannot begin (a name the stream fetcher cannot ask for) ends at once
    // with its error, and the listener is told.
    virtual void start(IFetchSink* sink, string const& name, bool gz, EventListener* listener) = 0;
    // Drops the sink (which closes its file) and stops the transfer.
    virtual void cancel() = 0;
    // True while no sink is held: the file is whole, failed or cancelled.
    virtual bool isDone() = 0;
    virtual bool hasError() = 0;
    virtual string getError() = 0;
    // The device's code for the failure; NO_FETCH_ERROR otherwise.
    virtual unsigned int getErrorCode() = 0;
};

// The stream fetcher, registered for channel 2 of the connection at once.
// Its owner calls detach (or cancel) before letting it go.
IFileFetcher* createFileFetcher(Connection* connection);
// The message fetcher; it asks through the looper's global endpoint.
IFileFetcher* createMessageFileFetcher();

// The 18-byte block request for the name at the offset; false, with nothing
// built, for a name longer than FETCH_NAME_LENGTH.
bool buildFetchRequest(string const& name, unsigned int offset, unsigned char* request);
