// The arithmetic of a file transfer (see file_transfer_progress.h).
#include "app/file_transfer_progress.h"

#include "values/convertor.h"
#include "values/size_convertors.h"

#include <stdio.h>

// Gives the bytes the next piece must carry: FILE_PIECE_SIZE, or fewer for the last piece.
unsigned int PieceCursor::wanted() const {
    unsigned int left = m_size - m_offset;
    return left < FILE_PIECE_SIZE ? left : FILE_PIECE_SIZE;
}

// A piece of any other length is refused and leaves the offset unchanged. An accepted piece
// advances the offset and records reachedEnd's result.
bool PieceCursor::take(unsigned int got) {
    if (got != wanted())
        return false;
    m_offset += got;
    m_sentEnd = reachedEnd();
    return true;
}

// Updates only after more than 500 ms. For example, 3000 bytes over 600 ms give tenths = 6 and
// rate = 3000 * 10 / 6 = 5000 bytes per second.
void RateSample::update(unsigned int now, unsigned int bytesNow) {
    if (!(time + 500 < now))
        return;
    // In tenths of a second, so that the unsigned product stays small.
    unsigned int tenths = (now - time) / 100;
    rate = tenths ? (bytesNow - bytes) * 10 / tenths : 0;
    time = now;
    bytes = bytesNow;
}

// A long name keeps its first SHOWN_NAME_LENGTH characters and gains "...".
string shortenName(string const& name) {
    if (name.length() <= SHOWN_NAME_LENGTH)
        return name;
    string shortName(name, 0, SHOWN_NAME_LENGTH);
    shortName += "...";
    return shortName;
}

string progressText(bool upload, string const& name, unsigned int done, unsigned int total,
                    unsigned int rate) {
    // snprintf cuts the text to 255 characters, so a long result loses its tail instead of
    // overrunning the buffer.
    char text[256];
    snprintf(text, sizeof text,
             upload ? "Uploading %s (%s of %s%s)" : "Downloading %s (%s of %s%s)",
             shortenName(name).c_str(), bytesToString(done).c_str(), bytesToString(total).c_str(),
             sizeToString(" at ", rate).c_str());
    return string(text);
}

// The name is used whole here, not shortened as in progressText.
string cutTransferText(bool upload, string const& name, unsigned int done, unsigned int total) {
    return string(upload ? "Upload of " : "Download of ") + name + " stopped at " +
           bytesToString(done) + " of " + bytesToString(total);
}
