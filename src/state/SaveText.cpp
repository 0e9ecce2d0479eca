/*
 * Turns SaveValues into the nine-line save text and back, and makes the ASCII copy of a text.
 * Writing goes through putNumbers and section, which bring vectors of any length to the fixed
 * counts of the layout. Reading splits the text into lines and the data lines into values, then
 * checks counts, flags, numbers and name in that order. The first failure fills `why` and ends the
 * parse, so a caller gets a complete SaveValues or nothing.
 */
#include "state/SaveText.h"

#include "platform/StateHelpers.h"

namespace qm {

namespace {

// Writes exactly `count` values whatever the vector's length: {7} from 0 with a count of 3 gives
// "7,0,0,". That keeps the written text acceptable to the parser's exact counts.
void putNumbers(std::string& out, const std::vector<int>& values, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
        out += std::to_string(i < values.size() ? values[i] : 0);
        out += ',';
    }
}

void section(std::string& out, const char* marker, const std::string& line) {
    out += marker;
    out += '\n';
    out += line;
    out += '\n';
    out += kSectionEnd;
    out += '\n';
}

// The text's lines; a "\r" before a line feed belongs to the line break.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // A closing line feed leaves pos at the text's end and adds no empty line: "a\nb\n" is two
    // lines, while "a\n\n" is "a" and an empty one.
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // A last line without a line feed keeps its "\r", so a text ending in "#end#\r" fails the
        // section check.
        if (nl != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// The values of a data line: each one ends with ",", so nothing may follow the last comma.
std::optional<std::vector<std::string>> valuesOf(const std::string& line) {
    // With a comma as the last character, every find in the loop below succeeds. "1,,2," gives
    // three values, the middle one empty.
    if (line.empty() || line.back() != ',') return std::nullopt;
    std::vector<std::string> values;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t comma = line.find(',', pos);
        values.push_back(line.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return values;
}

struct Reader {
    std::string* why;
    bool fail(const std::string& what) {
        if (why) *why = what;
        return false;
    }
    // Reads and writes the same index, so a value keeps its position in the line; both vectors
    // must already reach first + count. `into` may be partly filled when this returns false.
    bool numbers(const std::vector<std::string>& from, size_t first, size_t count, std::vector<int>& into,
                 const char* section) {
        for (size_t i = first; i < first + count; ++i) {
            std::optional<int> v = parseInt32(from[i]);
            if (!v)
                return fail(std::string(section) + " value " + std::to_string(i) + " is not a 32-bit integer: \"" +
                            from[i].substr(0, 40) + "\"");
            into[i] = *v;
        }
        return true;
    }
};

} // namespace

std::string writeSaveText(const SaveValues& v) {
    std::string farm;
    // Only exactly 1 is written as True; a 2 or a missing entry becomes False and reads back as 0.
    for (size_t i = 0; i < 2; ++i) farm += (i < v.farm.size() && v.farm[i] == 1) ? "True," : "False,";
    putNumbers(farm, v.farm, 2, size_t(kFarmValues) - 2);
    std::string market;
    putNumbers(market, v.market, 0, size_t(kMarketValues) - 1);
    std::string name = v.playerName;
    for (char& c : name)
        if (c == '\n' || c == '\r') c = ' ';
    market += name + ',';
    std::string level;
    putNumbers(level, v.level, 0, size_t(kLevelValues));

    std::string out;
    section(out, kFarmMarker, farm);
    section(out, kMarketMarker, market);
    section(out, kLevelMarker, level);
    return out;
}

std::optional<SaveValues> parseSaveText(const std::string& text, std::string* why) {
    Reader r{why};
    std::vector<std::string> lines = linesOf(text);
    const char* markers[] = {kFarmMarker, kMarketMarker, kLevelMarker};
    // Checked before anything is indexed: with nine lines, s * 3 + 2 reaches at most 8.
    if (lines.size() != 9) {
        r.fail("the text has " + std::to_string(lines.size()) + " lines, not the 9 of three sections");
        return std::nullopt;
    }
    std::vector<std::string> data[3];
    for (size_t s = 0; s < 3; ++s) {
        if (lines[s * 3] != markers[s]) {
            r.fail(std::string("line ") + std::to_string(s * 3 + 1) + " is not the marker " + markers[s]);
            return std::nullopt;
        }
        if (lines[s * 3 + 2] != kSectionEnd) {
            r.fail(std::string("the section ") + markers[s] + " does not end with " + kSectionEnd);
            return std::nullopt;
        }
        auto values = valuesOf(lines[s * 3 + 1]);
        if (!values) {
            r.fail(std::string("the data line of ") + markers[s] + " does not end with a comma");
            return std::nullopt;
        }
        data[s] = std::move(*values);
    }
    const std::vector<std::string>& farm = data[0];
    const std::vector<std::string>& market = data[1];
    const std::vector<std::string>& level = data[2];
    // Commas in the name make more values; fewer is always short.
    if (farm.size() != size_t(kFarmValues) || market.size() < size_t(kMarketValues) ||
        level.size() != size_t(kLevelValues)) {
        r.fail("the sections hold " + std::to_string(farm.size()) + ", " + std::to_string(market.size()) + " and " +
               std::to_string(level.size()) + " values, not 95, 58 and 140");
        return std::nullopt;
    }

    SaveValues v;
    for (size_t i = 0; i < 2; ++i) {
        if (farm[i] != "True" && farm[i] != "False") {
            r.fail("farm value " + std::to_string(i) + " is not True or False: \"" + farm[i].substr(0, 40) + "\"");
            return std::nullopt;
        }
        v.farm[i] = farm[i] == "True";
    }
    // The counts checked above keep these ranges inside the lines. The chain stops at the first
    // bad number, so `why` names that one.
    if (!r.numbers(farm, 2, size_t(kFarmValues) - 2, v.farm, "farm") ||
        !r.numbers(market, 0, size_t(kMarketValues) - 1, v.market, "market") ||
        !r.numbers(level, 0, size_t(kLevelValues), v.level, "level"))
        return std::nullopt;
    v.playerName = market[size_t(kMarketValues) - 1];
    // Cutting the name at a comma cannot split a character, because the bytes of a multi-byte
    // UTF-8 sequence are all 0x80 or higher.
    if (!validUtf8(v.playerName)) {
        r.fail("the player's name is not UTF-8");
        return std::nullopt;
    }
    return v;
}

std::string asciiCopy(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // One "?" for a whole well-formed sequence, one for each byte that starts none.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // The bytes C3 A9 form one character and give one "?". C3 before an "x" is no valid pair,
        // so only C3 is replaced and the result is "?x"; a sequence cut short by the text's end
        // gives one "?" per byte.
        if (len == 1 || i + len > text.size() || !validUtf8(text.substr(i, len))) len = 1;
        out += '?';
        i += len;
    }
    return out;
}

} // namespace qm
