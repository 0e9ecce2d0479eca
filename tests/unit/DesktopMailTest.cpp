/*
 * These tests exercise the desktop mail and store page code against real files: settings are
 * parsed from TOML, a password is read from a file or the environment, a message is formatted,
 * mails land in an outbox folder, and an address is passed to an opener script. Tests that need
 * files make their own TempDir, so they can run in any order. What they do share is process-wide:
 * the environment variable for the password and the quiet flag of the log. Refusals are checked
 * twice over, by the returned value and by the message that gives the reason.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/Log.h"
#include "platform/desktop/DesktopSettings.h"
#include "platform/desktop/DesktopStorePage.h"
#include "platform/desktop/MailText.h"
#include "platform/desktop/OutboxMail.h"

using namespace qm;

namespace {
// The stream is a temporary, so the text is flushed and the file closed before chmod runs. Setting
// the mode afterwards makes it exact, whatever the umask took away at creation.
void writeFile(const std::string& path, const std::string& text, mode_t mode = 0600) {
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

// Ends with a newline inside the [mail] table, so a test can append a key and it still belongs to
// that table. It names no security, port or timeout, which leaves those to the defaults.
const char* kGoodMail = "[mail]\nserver = \"smtp.example.com\"\naccount = \"me\"\nsupport = \"help@example.com\"\n";

// The environment's password would answer before any file.
struct NoPasswordInEnvironment {
    std::string saved;
    // Tells a variable that was unset from one that was set to an empty string.
    bool had = false;
    NoPasswordInEnvironment() {
        // The comma makes both assignments the body of the if. The value is copied because the
        // pointer from getenv need not stay valid once the variable is removed.
        if (const char* v = std::getenv("QUILLMEAD_MAIL_PASSWORD")) had = true, saved = v;
        ::unsetenv("QUILLMEAD_MAIL_PASSWORD");
    }
    // Runs on an early return from a failed ASSERT too, so a later test sees the variable as it
    // was.
    ~NoPasswordInEnvironment() {
        if (had) ::setenv("QUILLMEAD_MAIL_PASSWORD", saved.c_str(), 1);
    }
};
} // namespace

// One bad key drops the whole [mail] table rather than just that key, so the program can't run on
// half of what the user wrote.
TEST(DesktopSettingsTest, MailSettingsAreTakenWholeOrNotAtAll) {
    Log::setQuiet(true);
    TempDir dir;
    struct Case {
        std::string text;
        bool mail;           // a [mail] table is kept
        std::string logged;  // part of the line that says why not
    };
    // The bad cases mostly differ from a good table in one thing, so the logged line shows which
    // rule refused them. Security "none" appears twice: refused for smtp.example.com, accepted for
    // 127.0.0.1.
    const std::vector<Case> cases = {
        {kGoodMail, true, ""},
        {std::string(kGoodMail) + "password = \"hunter2\"\n", false, "passwords are not kept in this file"},
        {std::string(kGoodMail) + "security = \"none\"\n", false, "only for a server on this machine"},
        {"[mail]\nserver = \"127.0.0.1\"\nsecurity = \"none\"\naccount = \"me\"\nsupport = \"help@example.com\"\n", true, ""},
        {std::string(kGoodMail) + "security = \"maybe\"\n", false, "starttls, tls or none"},
        {std::string(kGoodMail) + "timeout = 0\n", false, "timeout is seconds"},
        {std::string(kGoodMail) + "port = 70000\n", false, "port is not a port number"},
        {"[mail]\nserver = \"smtp.example.com\"\naccount = \"me\"\nsupport = \"help@example.com\\r\\nBcc: x@y.z\"\n", false,
         "support is not a mail address"},
        {"[mail]\nserver = \"smtp.example.com; rm -rf\"\naccount = \"me\"\nsupport = \"a@b.c\"\n", false, "not a host name"},
        {"[mail]\naccount = \"me\"\nsupport = \"a@b.c\"\n", false, "needs server"},
        {"[mail\nserver = ", false, "not a settings file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(dir.file("settings.toml"), c.text);
        // A new capture for each case, so a message logged by an earlier case can't satisfy this
        // one.
        LogCapture log;
        DesktopSettings s = loadDesktopSettings(dir.file("settings.toml"));
        EXPECT_EQ(s.mail.has_value(), c.mail);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // The refused password must not leak into the log along with the complaint about it.
        for (const auto& line : log.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
}

// With no port given, "tls" yields 465 and the default StartTls yields 587.
TEST(DesktopSettingsTest, DefaultsFollowTheSecurityAndAMissingFileIsNoMail) {
    Log::setQuiet(true);
    TempDir dir;
    EXPECT_FALSE(loadDesktopSettings(dir.file("absent.toml")).mail);
    writeFile(dir.file("s.toml"), std::string(kGoodMail) + "security = \"tls\"\n[store]\npage = \"https://example.com/q\"\n");
    DesktopSettings s = loadDesktopSettings(dir.file("s.toml"));
    ASSERT_TRUE(s.mail);
    EXPECT_EQ(s.mail->port, 465);
    EXPECT_EQ(s.mail->security, MailSettings::Security::Tls);
    EXPECT_EQ(s.mail->timeoutSeconds, 20);
    EXPECT_EQ(s.storePage, "https://example.com/q");
    // A page with a file: address is dropped to an empty string, while the mail table beside it is
    // kept.
    writeFile(dir.file("s.toml"), std::string(kGoodMail) + "[store]\npage = \"file:///etc/passwd\"\n");
    s = loadDesktopSettings(dir.file("s.toml"));
    EXPECT_EQ(s.mail->port, 587);
    EXPECT_EQ(s.mail->security, MailSettings::Security::StartTls);
    EXPECT_EQ(s.storePage, "");
}

// The whole 127.x.x.x range counts, but a name must match completely: "localhost.example.com"
// merely starts with a loopback name and is refused.
TEST(DesktopSettingsTest, LoopbackHosts) {
    for (const char* h : {"localhost", "127.0.0.1", "127.5.6.7", "::1", "[::1]"}) EXPECT_TRUE(isLoopbackHost(h)) << h;
    for (const char* h : {"128.0.0.1", "10.0.0.1", "localhost.example.com", "smtp.example.com", ""})
        EXPECT_FALSE(isLoopbackHost(h)) << h;
}

// The password file is read only while no one but its owner may read it.
TEST(DesktopSettingsTest, ThePasswordFileMustBeTheOwnersAlone) {
    NoPasswordInEnvironment clean;
    TempDir dir;
    MailSettings m;
    m.passwordFile = dir.file("pw");
    struct Case {
        mode_t mode;
        bool read;
    };
    // Any read bit for the group or for others is enough to refuse the file; 0400 shows that the
    // owner needs no write bit.
    for (const Case& c : {Case{0600, true}, Case{0400, true}, Case{0640, false}, Case{0604, false}, Case{0666, false}}) {
        SCOPED_TRACE(c.mode);
        writeFile(m.passwordFile, "s3cret\n", c.mode);
        std::string why;
        auto pw = readMailPassword(m, &why);
        EXPECT_EQ(pw.has_value(), c.read);
        if (pw) {
            // The file holds "s3cret" and a newline, so the line end is trimmed from the password.
            EXPECT_EQ(*pw, "s3cret");
        } else {
            EXPECT_NE(why.find("chmod 600"), std::string::npos) << why;
        }
        EXPECT_EQ(why.find("s3cret"), std::string::npos);
    }
    ::symlink(m.passwordFile.c_str(), dir.file("link").c_str());
    ::chmod(m.passwordFile.c_str(), 0600);
    // The link's target is back at 0600 and readable by itself, which leaves the link as the one
    // reason to refuse.
    m.passwordFile = dir.file("link");
    std::string why;
    EXPECT_FALSE(readMailPassword(m, &why)) << "a link is not followed";
    ::setenv("QUILLMEAD_MAIL_PASSWORD", "from-env", 1);
    // The settings still name the refused link, so an answer here proves the environment is asked
    // first.
    EXPECT_EQ(readMailPassword(m, &why).value_or(""), "from-env");
    ::unsetenv("QUILLMEAD_MAIL_PASSWORD");
}

TEST(MailTextTest, HeadersThenABodyWithCrlfLinesOfAtMost998) {
    // Mixes a bare LF, a CRLF and a bare CR, then a line two characters over the limit and UTF-8
    // text with no line end.
    std::string body = "first\nsecond\r\nthird\r" + std::string(1000, 'x') + "\n\xc3\xa9t\xc3\xa9";
    std::string m = formatMail("a@b.c", "a@b.c", "Quillmead/Android", body, 0, "id@quillmead");
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // check. The time argument 0 gives the 1970 date.
    EXPECT_EQ(m.rfind("Date: Thu, 01 Jan 1970 00:00:00 +0000\r\nFrom: a@b.c\r\nTo: a@b.c\r\nSubject: Quillmead/Android\r\n", 0), 0u)
        << m;
    EXPECT_NE(m.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
    const std::string text = m.substr(m.find("\r\n\r\n") + 4);
    // Twenty characters are 7 for "first" and its CRLF, 8 for "second" and its CRLF, and 5 for
    // "third".
    EXPECT_EQ(text.substr(0, 20), "first\r\nsecond\r\nthird");
    EXPECT_EQ(text.find('\n', 0) - 1, text.find("\r\n"));
    size_t start = 0, longest = 0;
    // Walks the body one CRLF at a time; a CR or LF left inside a piece would be a line end that
    // was not converted.
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2) {
        longest = std::max(longest, p - start);
        EXPECT_EQ(text.substr(start, p - start).find('\n'), std::string::npos);
        EXPECT_EQ(text.substr(start, p - start).find('\r'), std::string::npos);
    }
    // The 1000 x's are broken at the limit, so the longest piece is exactly 998.
    EXPECT_EQ(longest, 998u);
    // Two bytes for each accented letter, one for the t and two for the CRLF that was added make
    // 7.
    EXPECT_EQ(text.substr(text.size() - 7), "\xc3\xa9t\xc3\xa9\r\n");
}

// The two mails share a subject and are sent back to back, yet must not overwrite each other's
// file.
TEST(OutboxMailTest, EachMailIsAFileOnlyThePlayerReads) {
    Log::setQuiet(true);
    TempDir dir;
    OutboxMail box(dir.file("outbox"), "help@example.com");
    box.send({"Quillmead/Android", "More cows"});
    box.send({"Quillmead/Android", "More hens"});
    auto done = box.takeFinished();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_TRUE(done[0].sent && done[1].sent);
    // Results are handed over once; a second call has nothing left to report.
    EXPECT_TRUE(box.takeFinished().empty());
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir.file("outbox"))) files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 2u);
    for (const auto& f : files) {
        EXPECT_EQ(std::filesystem::path(f).extension(), ".eml");
        struct stat st{};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::string text = readBytes(f);
        EXPECT_NE(text.find("From: help@example.com\r\n"), std::string::npos);
        EXPECT_NE(text.find("Subject: Quillmead/Android\r\n"), std::string::npos);
    }
    struct stat st{};
    ::stat(dir.file("outbox").c_str(), &st);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // A folder that cannot be written: the mail is not kept, and says so.
    writeFile(dir.file("blocked"), "");
    // A plain file stands where the folder should be, so the write fails even for root, which
    // permission bits alone would not ensure.
    OutboxMail blocked(dir.file("blocked"), "help@example.com");
    blocked.send({"s", "b"});
    done = blocked.takeFinished();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].sent);
}

// The store page reaches the opener as one argument, shell characters and all, and only in a window.
TEST(DesktopStorePageTest, TheAddressIsOneArgumentToTheOpener) {
    Log::setQuiet(true);
    TempDir dir;
    const std::string opener = dir.file("opener.sh"), out = dir.file("args");
    // Writes its argument count and its first argument, so a split address would show as a count
    // other than 1.
    writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out + "'\n", 0700);
    // If a shell expanded the address, the touch would leave a file behind, which the last check
    // on "pwned" looks for.
    const std::string address = "https://example.com/q?a=1&b=$(touch " + dir.file("pwned") + ")";
    {
        // Without a window the call is still counted, but the opener isn't started.
        DesktopStorePage headless(address, false, opener);
        headless.open();
        EXPECT_EQ(headless.openedCount(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    {
        DesktopStorePage window(address, true, opener);
        window.open();
        // The opener runs on its own, so this polls for up to 200 × 10 ms, about two seconds. The
        // search starts at index 2 to skip the newline after the count "1" and waits for the one
        // that ends the address.
        for (int i = 0; i < 200 && readBytes(out).find('\n', 2) == std::string::npos; ++i) ::usleep(10000);
    }
    EXPECT_EQ(readBytes(out), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
    // The window flag is true here, so it is the empty address that stops the call: not counted,
    // but logged.
    DesktopStorePage none("", true, opener);
    LogCapture log;
    none.open();
    EXPECT_EQ(none.openedCount(), 0);
    EXPECT_TRUE(log.contains("none is set"));
}
