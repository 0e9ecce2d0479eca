/*
 * Builds the full text of one mail: headers, an empty line, then the body with its line ends made
 * uniform. Header values and body are treated differently, since a line break would end a header
 * but belongs in a body.
 */
#include "platform/desktop/MailText.h"

namespace qm {

namespace {
constexpr size_t kLongestLine = 998;

// Each CR or LF becomes a space, so the subject "a\r\nb" turns into "a  b" and stays one header.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// Mail lines end in CRLF, whatever the text used; a longer line is broken (at a UTF-8
// character's start).
std::string mailBody(const std::string& text) {
    std::string out;
    size_t lineLength = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // CRLF counts as one break, so its LF is skipped.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            lineLength = 0;
            continue;
        }
        if (lineLength >= kLongestLine && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            out += "\r\n";
            lineLength = 0;
        }
        out += c;
        ++lineLength;
    }
    // An empty body becomes a single CRLF; a body that already ends in one gets no second.
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}
} // namespace

std::string formatMail(const std::string& from, const std::string& to, const std::string& subject,
                       const std::string& body, std::time_t date, const std::string& messageId) {
    char when[64];
    std::tm tm{};
    // UTC, to agree with the fixed +0000 below.
    gmtime_r(&date, &tm);
    std::strftime(when, sizeof when, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    std::string m;
    m += "Date: " + std::string(when) + "\r\n";
    m += "From: " + oneLine(from) + "\r\n";
    m += "To: " + oneLine(to) + "\r\n";
    m += "Subject: " + oneLine(subject) + "\r\n";
    m += "Message-ID: <" + oneLine(messageId) + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: 8bit\r\n";
    m += "\r\n";
    m += mailBody(body);
    return m;
}

} // namespace qm
