/*
 * Reads the desktop settings from a TOML file and fetches the mail password separately, from the
 * environment or a private file. loadDesktopSettings falls back to defaults when the file is
 * missing or does not parse, and passes the mail table to readMail, which returns either complete
 * settings or nothing. A rejected mail table therefore leaves the store page unaffected.
 * readMailPassword works later from the accepted MailSettings and reports its reason through a
 * text instead of the log.
 */
#include "platform/desktop/DesktopSettings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <toml++/toml.h>

#include "engine/Log.h"

namespace qm {

namespace {
// In seconds.
constexpr int kLongestTimeout = 120;
// In bytes, counted before trailing line ends are removed.
constexpr size_t kLongestPassword = 4096;

// An address that goes into a mail header: one '@', nothing that could start another header.
bool plainAddress(const std::string& a) {
    // Equal first and last positions of '@' mean there is exactly one. The loop then refuses
    // spaces and control characters, line breaks among them, as well as separators, quotes and
    // bytes outside ASCII.
    if (a.empty() || a.size() > 254 || a.find('@') == std::string::npos || a.find('@') != a.rfind('@')) return false;
    for (unsigned char c : a)
        if (c <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c >= 0x7f) return false;
    return true;
}

// With HOME=/home/u, "~/pw" becomes "/home/u/pw": substr(1) keeps the slash. Forms such as
// "~name/pw", or a missing HOME, leave the path as written.
std::string homeRelative(std::string path) {
    if (path.rfind("~/", 0) == 0)
        if (const char* home = std::getenv("HOME"); home && *home) path = std::string(home) + path.substr(1);
    return path;
}

// Checks the table key by key and gives up at the first bad value, so a returned MailSettings has
// passed every check here. Each refusal is logged with the file name.
std::optional<MailSettings> readMail(const toml::table& t, const std::string& file) {
    auto bad = [&](const std::string& what) {
        logError(file + ": [mail] " + what + "; feedback goes to the outbox instead");
        return std::nullopt;
    };
    MailSettings m;
    if (t.contains("password"))
        return bad("has a password: passwords are not kept in this file (use QUILLMEAD_MAIL_PASSWORD or password_file)");
    // False means the key is there but is not a text. A missing key leaves out unchanged and
    // counts as success, so required keys are also tested for being empty.
    auto text = [&](const char* key, std::string& out) {
        if (!t.contains(key)) return true;
        if (auto v = t[key].value<std::string>()) {
            out = *v;
            return true;
        }
        return false;
    };
    if (!text("server", m.server) || m.server.empty()) return bad("needs server, the SMTP server's host name");
    for (unsigned char c : m.server)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
            return bad("server is not a host name: " + m.server);
    std::string security;
    if (!text("security", security)) return bad("security is not a text");
    // Without a security key the port decides: 465 gives tls, while 587, another number or no port
    // gives starttls.
    if (security.empty()) security = t["port"].value_or(int64_t(587)) == 465 ? "tls" : "starttls";
    if (security == "starttls") m.security = MailSettings::Security::StartTls;
    else if (security == "tls") m.security = MailSettings::Security::Tls;
    else if (security == "none") m.security = MailSettings::Security::Plain;
    else return bad("security is starttls, tls or none, not " + security);
    // Without encryption the login and the mail would cross the network readable, so this mode is
    // tied to loopback hosts.
    if (m.security == MailSettings::Security::Plain && !isLoopbackHost(m.server))
        return bad("security = \"none\" is only for a server on this machine, not " + m.server);
    // The default follows the security mode, so it has to be set after that is known; an explicit
    // port then replaces it.
    m.port = m.security == MailSettings::Security::Tls ? 465 : 587;
    if (t.contains("port")) {
        auto port = t["port"].value<int64_t>();
        if (!port || *port < 1 || *port > 65535) return bad("port is not a port number");
        m.port = int(*port);
    }
    if (!text("account", m.account) || m.account.empty()) return bad("needs account, the SMTP login");
    if (!text("support", m.support) || !plainAddress(m.support)) return bad("support is not a mail address");
    if (!text("password_file", m.passwordFile)) return bad("password_file is not a text");
    if (!text("ca_file", m.caFile)) return bad("ca_file is not a text");
    // Expanded only after both values were accepted as texts; an empty path stays empty, which
    // later means that no file is set.
    m.passwordFile = homeRelative(m.passwordFile);
    m.caFile = homeRelative(m.caFile);
    if (t.contains("timeout")) {
        auto s = t["timeout"].value<int64_t>();
        if (!s || *s < 1 || *s > kLongestTimeout)
            return bad("timeout is seconds from 1 to " + std::to_string(kLongestTimeout));
        m.timeoutSeconds = int(*s);
    }
    return m;
}
} // namespace

// XDG_CONFIG_HOME counts only as an absolute path; a relative one is passed over for HOME. With
// neither, the name is relative to the working folder.
std::string defaultSettingsPath() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quillmead/settings.toml";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/quillmead/settings.toml";
    return "quillmead-settings.toml";
}

DesktopSettings loadDesktopSettings(const std::string& path) {
    DesktopSettings out;
    std::error_code ec;
    // The error code form does not throw; a path that cannot be examined is treated like a missing
    // file.
    if (!std::filesystem::exists(path, ec)) {
        logInfo("settings: no " + path + "; feedback goes to the outbox and no store page is set");
        return out;
    }
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        logError(path + ": not a settings file (" + std::string(e.description()) + "); the defaults are used");
        return out;
    }
    // A mail key of another type, such as mail = "x", is no table and is reported by the else
    // branch; no mail key at all is silent.
    if (auto* mail = root["mail"].as_table()) out.mail = readMail(*mail, path);
    else if (root.contains("mail")) logError(path + ": mail is not a table; feedback goes to the outbox instead");
    if (auto page = root["store"]["page"].value<std::string>()) {
        if (page->rfind("https://", 0) == 0 || page->rfind("http://", 0) == 0) out.storePage = *page;
        else logError(path + ": [store] page is not a web address: " + *page);
    }
    return out;
}

// Compares text and parses numbers without any name lookup, so another name that resolves to this
// machine is not accepted.
bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

// Returns the password, or nothing with the reason in why, which must not be null. A non-empty
// environment variable wins, and then the file is not opened at all.
std::optional<std::string> readMailPassword(const MailSettings& mail, std::string* why) {
    if (const char* env = std::getenv("QUILLMEAD_MAIL_PASSWORD"); env && *env) return std::string(env);
    if (mail.passwordFile.empty()) {
        *why = "no password: set QUILLMEAD_MAIL_PASSWORD or [mail] password_file";
        return std::nullopt;
    }
    // O_NOFOLLOW makes the open fail when the last part of the path is a link; O_CLOEXEC keeps the
    // descriptor out of programs the game starts.
    int fd = ::open(mail.passwordFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = "the password file " + mail.passwordFile + " cannot be opened (a missing file or a link)";
        return std::nullopt;
    }
    struct stat st{};
    std::string password;
    // Asks about the open descriptor and not the path, so the file checked is the one that is read
    // below.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        *why = "the password file " + mail.passwordFile + " is not a plain file";
    } else if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        char mode[8];
        // Mode 0640 has 040 left under the 077 mask and is refused, shown as "640"; 0600 leaves
        // nothing and passes.
        std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
        *why = "the password file " + mail.passwordFile + " may be read by others (mode " + mode +
               "); it is refused until only its owner can read it (chmod 600)";
        ok = false;
    } else {
        char buf[512];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && password.size() <= kLongestPassword) password.append(buf, size_t(n));
        // The loop stops once the limit is passed, so at most one extra buffer is held. A file of
        // exactly 4096 bytes is accepted; a longer one is refused, not cut.
        if (n < 0 || password.size() > kLongestPassword) {
            *why = "the password file " + mail.passwordFile + " cannot be read whole";
            ok = false;
        }
    }
    ::close(fd);
    // Comes after the close, so refused files do not leak the descriptor.
    if (!ok) return std::nullopt;
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    // Checked after the line ends are stripped, so a file with nothing but newlines is refused
    // too. Trailing spaces are kept as part of the password.
    if (password.empty()) {
        *why = "the password file " + mail.passwordFile + " is empty";
        return std::nullopt;
    }
    return password;
}

} // namespace qm
