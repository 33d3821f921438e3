// The settings message: an ordered map of keys to byte values with its
// record form (files) and packed form (values holding messages).
#include "uik/settings_message.h"

#include "base/stream.h"
#include "base/tree.h"

namespace {

// An entry fits when its key fits the one keyLen byte and key plus value fit the 16-bit len, which
// also counts that byte. The sum is taken in 64 bits, so a huge value cannot wrap it below the
// limit.
bool fits(string const& key, string const& value) {
    return key.size() <= MaxSettingsKeyLength &&
           static_cast<unsigned long long>(key.size()) + value.size() <= MaxSettingsEntryLength;
}

void logRefused(string const& key) {
    logStream << "ERROR: settings entry too long, key=" << key << endl;
}

// Writes n bytes with one call; nothing to write is no call and no failure.
bool writeAll(FILE* file, void const* bytes, unsigned int n) {
    return n == 0 || fwrite(bytes, 1, n, file) == n;
}

bool readAll(FILE* file, void* bytes, unsigned int n) {
    return n == 0 || fread(bytes, 1, n, file) == n;
}

class SettingsMessage : public IMessage {
public:
    // A refused entry leaves the message as it was and is only marked. The mark goes only when the
    // key is newly added; inserting over a present key keeps both its value and any mark.
    void insert(string const& key, string const& value) override {
        if (!fits(key, value)) {
            refuse(key);
            return;
        }
        if (m_entries.insert(key, value).inserted)
            m_refused.erase(key);
    }

    string const* get(string const& key) override {
        Entries::iterator it = m_entries.find(key);
        return it == m_entries.end() ? nullptr : &it->second;
    }

    void erase(string const& key) override {
        m_entries.erase(key);
        m_refused.erase(key);
    }
    unsigned int entryCount() override { return m_entries.size(); }

    // Unlike insert, a set that fits always clears the key's refusal mark, because the stored
    // value is now the latest one asked for.
    void set(string const& key, string const& value) override {
        if (!fits(key, value)) {
            refuse(key);
            return;
        }
        m_entries[key] = value;
        m_refused.erase(key);
    }

    void refusedKeys(vector<string>& keys) override {
        for (Refused::iterator it = m_refused.begin(); it != m_refused.end(); ++it)
            keys.push_back(string(*it)); // a copy: push_back moves a non-const string in
    }

    int pack(unsigned char* buffer, unsigned int size) override;
    bool unpack(unsigned char const* buffer, unsigned int size) override;
    unsigned int write(FILE* file) override;
    unsigned int read(FILE* file) override;
    void dump(ostream& out) override;

private:
    // Remembered, so that a save can say the entry is missing from the file
    // rather than report a whole save. A key past the limit is kept cut to
    // it: no record could hold it whole either.
    void refuse(string const& key) {
        logRefused(key);
        // insertUnique keeps one mark per key, so repeated refusals list the key once in
        // refusedKeys. Two over-long keys that share their first 255 bytes become one mark.
        m_refused.insertUnique(
            key.size() <= MaxSettingsKeyLength ? key : key.substr(0, MaxSettingsKeyLength));
    }

    typedef map<string, string> Entries;
    typedef tree<string> Refused;
    Entries m_entries;
    Refused m_refused;
};

// Entries go in key order, each as keyLen (1 byte), key, value length (2 bytes, high byte first,
// unlike the little-endian file record), then value. Key "w" with a 4-byte value takes 3 + 1 + 4 =
// 8 bytes.
int SettingsMessage::pack(unsigned char* buffer, unsigned int size) {
    unsigned int at = 0;
    for (Entries::iterator it = m_entries.begin(); it != m_entries.end(); ++it) {
        string const& key = it->first;
        string const& value = it->second;
        // fits keeps keys within one byte and values within two, so the narrowing casts below lose
        // nothing. need is compared with the room left, which each check keeps non-negative.
        unsigned long long need = 3ull + key.size() + value.size();
        if (need > size - at) {
            // The value may be anything a window keeps, secrets included.
            logStream << "shit: " << key << endl;
            return -1;
        }
        buffer[at++] = static_cast<unsigned char>(key.size());
        for (unsigned int i = 0; i < key.size(); ++i)
            buffer[at++] = static_cast<unsigned char>(key[i]);
        buffer[at++] = static_cast<unsigned char>(value.size() >> 8);
        buffer[at++] = static_cast<unsigned char>(value.size());
        for (unsigned int i = 0; i < value.size(); ++i)
            buffer[at++] = static_cast<unsigned char>(value[i]);
    }
    return static_cast<int>(at);
}

// Every length is checked against the bytes left before it is read, so at never passes size, and
// the loop ends only when a value ends exactly at size. Entries go through set, so a later
// duplicate key replaces an earlier one and an entry too long for a record is refused.
bool SettingsMessage::unpack(unsigned char const* buffer, unsigned int size) {
    unsigned int at = 0;
    do {
        if (size - at < 1)
            return false;
        unsigned int keyLength = buffer[at++];
        if (size - at < keyLength)
            return false;
        string key(reinterpret_cast<char const*>(buffer + at), keyLength);
        at += keyLength;
        if (size - at < 2)
            return false;
        unsigned int valueLength = static_cast<unsigned int>(buffer[at]) << 8 | buffer[at + 1];
        at += 2;
        if (size - at < valueLength)
            return false;
        set(key, string(reinterpret_cast<char const*>(buffer + at), valueLength));
        at += valueLength;
    } while (at != size);
    return true;
}

// A record's len counts keyLen, key and value; the two len bytes are added to total on top. Key
// "w" with a 4-byte value gives len 6 and adds 8. An empty message writes only the end record and
// returns 2.
unsigned int SettingsMessage::write(FILE* file) {
    unsigned int total = 0;
    for (Entries::iterator it = m_entries.begin(); it != m_entries.end(); ++it) {
        string const& key = it->first;
        string const& value = it->second;
        unsigned int len = key.size() + value.size() + 1;
        unsigned char head[3] = {static_cast<unsigned char>(len),
                                 static_cast<unsigned char>(len >> 8),
                                 static_cast<unsigned char>(key.size())};
        if (!writeAll(file, head, 2) || !writeAll(file, head + 2, 1) ||
            !writeAll(file, key.data(), key.size()) || !writeAll(file, value.data(), value.size()))
            return 0;
        total += len + 2;
    }
    unsigned char end[2] = {0, 0};
    if (!writeAll(file, end, 2))
        return 0;
    return total + 2;
}

// On the first short read this stops with what it has. Reaching the end of the file before a len
// returns the bytes accepted so far, and 0 when there were none, which marks that no messages are
// left.
unsigned int SettingsMessage::read(FILE* file) {
    unsigned int total = 0;
    for (;;) {
        if (feof(file))
            return total;
        unsigned char lenBytes[2];
        if (!readAll(file, lenBytes, 2)) {
            if (!feof(file))
                logStream << "len read failed" << endl;
            return total;
        }
        unsigned int len = lenBytes[0] | static_cast<unsigned int>(lenBytes[1]) << 8;
        if (len == 0)
            return total + 2;
        unsigned char keyLength;
        if (!readAll(file, &keyLength, 1)) {
            logStream << "keyLen read failed" << endl;
            return total;
        }
        // The keyLen byte is already read, so skipping len - 1 bytes lands on the next record. A
        // key length of len or more would leave the value length below to wrap.
        if (keyLength >= len) {
            logStream << "bad record - skipping" << endl;
            fseek(file, static_cast<long>(len - 1), SEEK_CUR);
            continue;
        }
        string key(static_cast<unsigned int>(keyLength), '\0');
        if (!readAll(file, key.data(), keyLength)) {
            logStream << "key read failed" << endl;
            return total;
        }
        // The value takes the rest of the record: len 6 with keyLen 1 leaves 6 - 1 - 1 = 4 bytes.
        string value(len - keyLength - 1, '\0');
        if (!readAll(file, value.data(), value.size())) {
            logStream << "value read failed" << endl;
            return total;
        }
        // insert, not set, so the first record of a key wins. The limits need no check here, since
        // one record cannot carry more than they allow.
        m_entries.insert(key, value);
        total += len + 2;
    }
}

void SettingsMessage::dump(ostream& out) {
    for (Entries::iterator it = m_entries.begin(); it != m_entries.end(); ++it) {
        string const& value = it->second;
        out << it->first << "=";
        if (value.size() > 31) {
            out << "#" << value.size();
        } else {
            for (unsigned int i = 0; i < value.size(); ++i)
                out << " " << static_cast<unsigned int>(static_cast<unsigned char>(value[i]));
        }
        out << endl;
    }
}

} // namespace

IMessage* createMessage() {
    return new SettingsMessage;
}

string packData(string const& text) {
    return text;
}

// Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
string packData(unsigned int number) {
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(number >> (8 * i));
    return string(bytes, 4);
}

bool unpackData(string const* value, string& out) {
    if (!value)
        return false;
    out = *value;
    return true;
}

// The bytes are taken from the last to the first, shifting earlier ones up, so 04 03 02 01 gives
// back 0x01020304. A present value of the wrong length still returns true, with 0.
bool unpackData(string const* value, unsigned int& out) {
    if (!value)
        return false;
    out = 0;
    if (value->size() == 4) {
        for (int i = 3; i >= 0; --i)
            out = out << 8 | static_cast<unsigned char>((*value)[i]);
    }
    return true;
}

// Only the low 8 bits survive: 300 is stored as 44.
string packArray8(vector<unsigned int> const& numbers) {
    string out;
    for (unsigned int i = 0; i < numbers.size(); ++i)
        out.push_back(static_cast<char>(numbers[i]));
    return out;
}

bool unpackArray8(string const* value, vector<unsigned int>& numbers) {
    if (!value)
        return false;
    numbers.clear();
    for (unsigned int i = 0; i < value->size(); ++i)
        numbers.push_back(static_cast<unsigned char>((*value)[i]));
    return true;
}

bool unpackArray16(string const* value, vector<unsigned int>& numbers) {
    if (!value)
        return false;
    numbers.clear();
    // i + 1 < size stops before an odd last byte: 5 bytes give 2 numbers.
    for (unsigned int i = 0; i + 1 < value->size(); i += 2) {
        numbers.push_back(static_cast<unsigned char>((*value)[i]) |
                          static_cast<unsigned int>(static_cast<unsigned char>((*value)[i + 1]))
                              << 8);
    }
    return true;
}

bool unpackArray32(string const* value, vector<unsigned int>& numbers) {
    if (!value)
        return false;
    numbers.clear();
    unsigned char const* p = reinterpret_cast<unsigned char const*>(value->data());
    // The top byte is widened to unsigned before its shift by 24, because a promoted int could not
    // hold a byte of 0x80 or more there. 7 bytes give 1 number.
    for (unsigned int i = 0; i + 3 < value->size(); i += 4)
        numbers.push_back(p[i] | p[i + 1] << 8 | p[i + 2] << 16 |
                          static_cast<unsigned int>(p[i + 3]) << 24);
    return true;
}
