#pragma once
#include <ctime>
#include <string>

namespace qm {

// A plain-text mail as RFC 5322 has it: headers, a blank line, the body in UTF-8 with CRLF line
// ends and no line over 998 characters. The addresses must already be checked (no line breaks).
std::string formatMail(const std::string& from, const std::string& to, const std::string& subject,
                       const std::string& body, std::time_t date, const std::string& messageId);

} // namespace qm
