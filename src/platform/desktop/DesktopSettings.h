#pragma once
#include <optional>
#include <string>

namespace qm {

// The mail account for the players' feedback. The password is never part of the settings file:
// it comes from QUILLMEAD_MAIL_PASSWORD or from `passwordFile`, a file only its owner may read.
struct MailSettings {
    enum class Security { StartTls, Tls, Plain };  // Plain: only to a server on this machine
    std::string server;
    int port = 587;
    Security security = Security::StartTls;
    std::string account;
    std::string support;  // sender and recipient
    std::string passwordFile;
    std::string caFile;   // a certificate authority besides the system's, for a private server
    int timeoutSeconds = 20;
};

// settings.toml in the config folder. Everything is optional: without [mail] feedback is kept as
// .eml files in the data folder's outbox, without [store] page no store page opens.
struct DesktopSettings {
    std::optional<MailSettings> mail;
    std::string storePage;
};

// $XDG_CONFIG_HOME/quillmead/settings.toml, or ~/.config/quillmead/settings.toml.
std::string defaultSettingsPath();

// A missing file gives the defaults; a file that does not parse, or a bad value, is a log line
// naming the file and the value, and leaves that part out (a [mail] table with a bad value is
// left out whole, so mail is never sent with half a configuration).
DesktopSettings loadDesktopSettings(const std::string& path);

// True for localhost and the loopback addresses (127.0.0.0/8, ::1).
bool isLoopbackHost(const std::string& host);

// The account's password, or nullopt with the reason (which never holds the password).
std::optional<std::string> readMailPassword(const MailSettings& mail, std::string* why);

} // namespace qm
