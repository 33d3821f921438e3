// The text streams: field padding, the number, boolean, pointer and floating
// formats, stream state, the string buffers and the descriptor buffers.
#include "base/stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Runs the writer on a fresh string stream, checks that it stayed good, and copies the result
// using its length so embedded NULs survive.
std::string format(std::function<void(ostream&)> const& write) {
    ostringstream out;
    write(out);
    EXPECT_TRUE(out.good());
    string text = out.str();
    return std::string(text.c_str(), text.length());
}

TEST(StreamFormat, FieldWidthAppliesToOneFieldOnly) {
    EXPECT_EQ("   ab|", format([](ostream& o) {
                  o << setw(5) << "ab"
                    << "|";
              }));
    // The width pads only the next field, so "|" is written unpadded.
    EXPECT_EQ("ab   |", format([](ostream& o) {
                  o << setw(5) << left << "ab"
                    << "|";
              }));
    EXPECT_EQ("ab|  cd", format([](ostream& o) {
                  o << left << setw(2) << "ab"
                    << "|";
                  o.width(4);
                  o << string("cd"); // left was reset after the first field
              }));
    // setfill changes the padding character.
    EXPECT_EQ("**ab", format([](ostream& o) { o << setfill('*') << setw(4) << string("ab"); }));
    EXPECT_EQ("  x", format([](ostream& o) { o << setw(3) << 'x'; }));
    // A field longer than the width is written whole, not cut.
    EXPECT_EQ("abcdef", format([](ostream& o) { o << setw(3) << "abcdef"; }));
    // The first field uses up the width of 5, so "c" follows with no padding.
    std::string next = format([](ostream& o) {
        o << setw(5) << left << "ab";
        o << "c";
    });
    EXPECT_EQ("ab   c", next);
}

// Each case writes to a fresh stream, so no flag leaks from one case into the next.
TEST(StreamFormat, NumbersTable) {
    struct Case {
        char const* name;
        std::function<void(ostream&)> write;
        char const* expected;
    } const cases[] = {
        {"int", [](ostream& o) { o << -5; }, "-5"},
        {"int min", [](ostream& o) { o << INT_MIN; }, "-2147483648"},
        {"int in hex is unsigned", [](ostream& o) { o << hex << -1; }, "ffffffff"},
        {"unsigned max", [](ostream& o) { o << 4294967295u; }, "4294967295"},
        {"oct", [](ostream& o) { o << oct << 8u; }, "10"},
        {"oct with base", [](ostream& o) { o << oct << showbase << 8u; }, "010"},
        {"hex with base", [](ostream& o) { o << hex << showbase << 0u; }, "0x0"},
        {"width pads the prefix", [](ostream& o) { o << hex << showbase << setw(6) << 255u; },
         "    0xff"},
        {"oct wins over hex",
         [](ostream& o) {
             // With both hex and oct set, the value comes out in octal.
             o.setf(ios::hex | ios::oct);
             o << 8u;
         },
         "10"},
        {"back to dec", [](ostream& o) { o << hex << 255u << dec << " " << 255u; }, "ff 255"},
        {"long", [](ostream& o) { o << -7L << " " << 7UL; }, "-7 7"},
        {"64-bit max", [](ostream& o) { o << 18446744073709551615ULL; }, "18446744073709551615"},
        {"64-bit min", [](ostream& o) { o << LLONG_MIN; }, "-9223372036854775808"},
        {"64-bit hex", [](ostream& o) { o << hex << -1LL; }, "ffffffffffffffff"},
        {"64-bit hex with base", [](ostream& o) { o << hex << showbase << 0x1234567890ULL; },
         "0x1234567890"},
        {"64-bit oct", [](ostream& o) { o << oct << 0x8000000000000000ULL; },
         "1000000000000000000000"},
        {"bool", [](ostream& o) { o << true << false; }, "10"},
        {"boolalpha", [](ostream& o) { o << boolalpha << true << " " << false; }, "true false"},
        {"bool width", [](ostream& o) { o << boolalpha << setw(6) << true; }, "  true"},
        {"double", [](ostream& o) { o << 3.14159; }, "3.141590"},
        {"double precision", [](ostream& o) { o << setprecision(2) << 3.14159; }, "3.14"},
        {"double scientific", [](ostream& o) { o << scientific << 31415.9; }, "3.141590e+04"},
        {"double fixed again", [](ostream& o) { o << scientific << fixed << 0.5; }, "0.500000"},
        {"double negative zero digits", [](ostream& o) { o << setprecision(0) << -2.0; }, "-2"},
        {"double width", [](ostream& o) { o << setw(8) << 1.5; }, "1.500000"},
        {"double padded", [](ostream& o) { o << setw(10) << setprecision(1) << 1.26; },
         "       1.3"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.expected, format(c.write)) << c.name;
}

// The default form writes every integer digit in fixed notation. The result must match printf's
// %.*f at precision 6, which for 1e300 is more than 300 characters.
TEST(StreamFormat, LargeFloatingValuesAreWrittenWhole) {
    std::string big = format([](ostream& o) { o << 1e300; });
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.*f", 6, 1e300);
    EXPECT_EQ(expected, big);
    EXPECT_GT(big.size(), 300u);
    // A precision of 40 must also match printf, digit for digit.
    std::string precise = format([](ostream& o) { o << setprecision(40) << 0.1; });
    std::snprintf(expected, sizeof expected, "%.*f", 40, 0.1);
    EXPECT_EQ(expected, precise);
}

// A pointer is written in hex with a 0x prefix even while the stream is set to octal. The flags
// stay as they were, so 8u after it still comes out as octal 10.
TEST(StreamFormat, PointersAreHexWithBaseAndLeaveFlagsAlone) {
    ostringstream out;
    out << oct;
    unsigned int before = out.flags();
    out << reinterpret_cast<void const*>(0xABCUL);
    EXPECT_EQ(before, out.flags());
    out << " " << 8u;
    EXPECT_STREQ("0xabc 10", out.str().c_str());
}

// A new stream starts in decimal with precision 6, width 0 and a space fill.
TEST(StreamState, FlagsWordsAndMissingBuffers) {
    ostringstream out;
    EXPECT_EQ(ios::dec, out.flags());
    EXPECT_EQ(6, out.precision());
    EXPECT_EQ(0, out.width());
    EXPECT_EQ(' ', out.fill());
    // setf with a mask changes only the bits inside the mask: hex is taken, left lies outside the
    // mask and is dropped, and the old flags word is returned.
    unsigned int old = out.setf(ios::hex | ios::left, ios::basefield);
    EXPECT_EQ(ios::dec, old);
    EXPECT_EQ(ios::hex, out.flags()) << "bits outside the mask stay";

    // iword storage grows on demand, and unset slots read 0. An unset pword reads null.
    out.iword(3) = 42;
    EXPECT_EQ(0, out.iword(0));
    EXPECT_EQ(42, out.iword(3));
    EXPECT_EQ(nullptr, out.pword(5));
    EXPECT_EQ(42, out.iword(3));
    EXPECT_TRUE(out.good());
    out.iword(-1);
    EXPECT_TRUE(out.bad()) << "a negative index marks the stream";

    // A stream built with no buffer is bad from the start and ignores writes.
    ostream orphan(nullptr);
    EXPECT_TRUE(orphan.bad());
    orphan << "ignored" << 5 << endl;
    orphan.clear();
    EXPECT_TRUE(orphan.bad()) << "a stream without a buffer stays bad";
}

// fdoutbuf(-1) refuses every write. A short write sits in the buffer, so the stream stays good
// until the flush fails.
TEST(StreamState, AFailingBufferTurnsTheStreamBadAndSilent) {
    fdoutbuf refusing(-1); // no such descriptor: every write fails
    ostream out(&refusing);
    out << "abc";
    EXPECT_TRUE(out.good()) << "nothing was written yet";
    out.flush();
    EXPECT_TRUE(out.bad());
    out.clear();
    std::string big(300, 'x');
    out << big.c_str();
    EXPECT_TRUE(out.bad()) << "a refused overflow turns the stream bad";
    out.put('x');
    EXPECT_TRUE(out.bad());

    // Seeking an empty output-only stringbuf to position 3 fails and sets only failbit. While it
    // is set, writes produce nothing.
    stringbuf positioned(string(), ios::out);
    ostream seeker(&positioned);
    seeker.seekp(3);
    EXPECT_EQ(ios::failbit, seeker.rdstate());
    seeker << "x";
    EXPECT_STREQ("", positioned.str().c_str()) << "no output while positioning failed";
}

// A thousand entries force the buffer to regrow several times. The 0xFF byte must be stored as a
// character and not taken as the end-of-file value.
TEST(StringBuffers, CollectsAcrossRegrowthWithBytesAboveSeventyF) {
    ostringstream out;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        out.put('\xFF'); // 0xFF is a character, not the end-of-file value
        out << i;
        expected += '\xFF' + std::to_string(i);
    }
    EXPECT_TRUE(out.good());
    string text = out.str();
    EXPECT_EQ(expected, std::string(text.c_str(), text.length()));
}

// Without ios::app, writing starts at the beginning over the initial text, and str() gives only
// what has been written so far. With ios::app, writing starts after the initial text.
TEST(StringBuffers, InitialTextIsOverwrittenUnlessAppending) {
    ostringstream overwrite(string("hello world"));
    overwrite << "HE";
    EXPECT_STREQ("HE", overwrite.str().c_str());
    overwrite << "LLO WORLD and more";
    EXPECT_STREQ("HELLO WORLD and more", overwrite.str().c_str());

    ostringstream append(string("hello"), ios::app);
    append << ", world";
    EXPECT_STREQ("hello, world", append.str().c_str());

    // str() replaces the contents, and in append mode the next write follows the new text.
    append.str(string("reset"));
    append << "!";
    EXPECT_STREQ("reset!", append.str().c_str());
}

// getline returns an empty string for the blank line and still returns the final line that has no
// newline. After that the stream is at eof and get returns -1.
TEST(StringBuffers, InputStreamReading) {
    istringstream in(string("first line\nsecond\n\nlast"));
    EXPECT_EQ('f', in.peek());
    EXPECT_EQ('f', in.get());
    char word[5] = {};
    in.read(word, 4);
    EXPECT_EQ(4u, in.gcount());
    EXPECT_EQ(std::string("irst"), std::string(word, 4));
    string line;
    std::string lines;
    while (getline(in, line))
        lines += std::string("[") + line.c_str() + "]";
    EXPECT_EQ("[ line][second][][last]", lines);
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(-1, in.get());

    // A read longer than the input copies what there is, sets gcount to 2 and sets eof.
    istringstream shortRead(string("ab"));
    char buffer[8];
    shortRead.read(buffer, 8);
    EXPECT_EQ(2u, shortRead.gcount());
    EXPECT_TRUE(shortRead.eof());

    istringstream binary(string("\xFF\x01", 2));
    EXPECT_EQ(0xFF, binary.get()) << "bytes above 0x7F are no end of input";
    EXPECT_EQ(0x01, binary.get());
}

// One stringbuf used in both directions: the input side reads exactly what the output side wrote.
// Inserting an rdbuf copies whatever is left unread.
TEST(StringBuffers, ReadingWhatWasWritten) {
    stringbuf both(string(), ios::in | ios::out);
    ostream out(&both);
    istream in(&both);
    out << "ping";
    EXPECT_EQ('p', in.get());
    char rest[3];
    in.read(rest, 3);
    EXPECT_EQ(std::string("ing"), std::string(rest, 3));
    EXPECT_EQ(-1, in.get());

    istringstream source(string("copied through the buffer"));
    source.get();
    ostringstream sink;
    sink << source.rdbuf();
    EXPECT_STREQ("opied through the buffer", sink.str().c_str());

    // A buffer opened only for input refuses sputc with -1.
    stringbuf inputOnly(string("text"), ios::in);
    EXPECT_EQ(-1, inputOnly.sputc('x')) << "an input-only buffer takes no output";
}

// Forty small writes go through the buffer and the 500-byte write goes past it. The flush and
// seekp must empty the buffer in order so the file holds the text in sequence with "LINE" over its
// start.
TEST(DescriptorBuffers, WriteSeekAndReadBack) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    int fd = fileno(file);
    std::string expected;
    {
        fdoutbuf buffer(fd);
        ostream out(&buffer);
        for (int i = 0; i < 40; ++i)
            out << "line " << i << "\n"; // small writes through the buffer
        std::string big(500, 'x');
        out.write(big.data(), static_cast<unsigned int>(big.size())); // bypasses it
        out << "tail";
        out.flush();
        EXPECT_TRUE(out.good());
        for (int i = 0; i < 40; ++i)
            expected += "line " + std::to_string(i) + "\n";
        expected += big + "tail";
        // seekp must write out any pending bytes before moving; the rewrite of the first four
        // characters is flushed when buffer is destroyed at the end of the scope.
        out.seekp(0);
        out << "LINE";
        EXPECT_TRUE(out.good());
        expected.replace(0, 4, "LINE");
    }
    fdinbuf buffer(fd);
    istream in(&buffer);
    // The descriptor's offset is still where the writes left it, so the reader seeks to 0 first.
    in.seekg(0);
    std::string got;
    char chunk[400];
    in.read(chunk, 10); // through the buffer
    got.append(chunk, in.gcount());
    // Asks for more than remains, so gcount reports only what was read and the loop below finds
    // nothing left.
    in.read(chunk, 400); // large: the buffered part, then directly
    got.append(chunk, in.gcount());
    for (int c = in.get(); c != -1; c = in.get())
        got.push_back(static_cast<char>(c));
    EXPECT_EQ(expected, got);

    // Reading to the end set eof; clear lifts it so the seeks below work.
    in.clear();
    in.seekg(5);
    in.get();
    in.get();
    // The descriptor has read ahead; the reported position must not.
    EXPECT_EQ(7, in.tellg());
    // A relative seek from the reported position 7 lands on 5, so the next get returns
    // expected[5].
    in.seekg(-2, ios::cur);
    EXPECT_EQ(expected[5], static_cast<char>(in.get()));
    std::fclose(file);
}

// The log and error streams have buffers before any test runs; they use different buffers and
// start in decimal.
TEST(LogStreams, ExistFromTheStart) {
    EXPECT_NE(logStream.rdbuf(), nullptr);
    EXPECT_NE(errorStream.rdbuf(), nullptr);
    EXPECT_NE(logStream.rdbuf(), errorStream.rdbuf());
    EXPECT_EQ(ios::dec, logStream.flags() & ios::basefield);
}

} // namespace
