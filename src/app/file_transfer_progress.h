// The arithmetic of a file transfer, apart from the windows and the link:
// how a file of a size seen once is cut into pieces, the rate sample behind
// the progress box, and the box's text.
#pragma once

#include "base/string.h"

// The largest piece of file data in one message either way.
unsigned int const FILE_PIECE_SIZE = 32168;
// A name longer than this is shown cut, with "..." after it.
unsigned int const SHOWN_NAME_LENGTH = 16;

// Walks a file of a size fixed at preparation: the data sent is exactly
// that size, however the file changes meanwhile, and the last piece is the
// one that reaches it. An empty file is one empty last piece.
class PieceCursor {
public:
    explicit PieceCursor(unsigned int size = 0) : m_size(size), m_offset(0), m_sentEnd(false) {}
    unsigned int size() const { return m_size; }
    unsigned int offset() const { return m_offset; }
    // The bytes the next piece must hold.
    unsigned int wanted() const;
    // Takes the bytes read for the piece; false when they are fewer than
    // wanted (a read error or a file that shrank), and the file's transfer
    // must end.
    bool take(unsigned int got);
    // Whether the piece just taken ends the file.
    bool reachedEnd() const { return m_offset == m_size; }
    // No more pieces to send.
    bool done() const { return m_sentEnd; }

private:
    unsigned int m_size;
    unsigned int m_offset;
    bool m_sentEnd;
};

// The transfer rate, sampled at most every 500 ms from the tick count.
struct RateSample {
    unsigned int rate = 0;
    unsigned int time = 0;
    unsigned int bytes = 0;
    void restart(unsigned int now) {
        rate = 0;
        time = now;
        bytes = 0;
    }
    void update(unsigned int now, unsigned int bytesNow);
};

// The first 16 characters and "..." for a longer name.
string shortenName(string const& name);
// "Uploading NAME (DONE of TOTAL at RATE)" or "Downloading ..."; the rate
// part is left out while the rate is 0.
string progressText(bool upload, string const& name, unsigned int done, unsigned int total,
                    unsigned int rate);
// "Upload of NAME stopped at DONE of TOTAL" or "Download of ...": where a
// transfer was when its link was lost, the whole name given.
string cutTransferText(bool upload, string const& name, unsigned int done, unsigned int total);
