/*
 * Sends mails one at a time from a worker thread. send() formats the text on the caller's thread
 * and queues it, work() takes it and has deliver() run one SMTP session through libcurl, and the
 * outcome waits in done_ for takeFinished(). mutex_ guards the queue and the outcomes; the closing
 * flag and deadline are atomics because the progress callback reads them without the lock.
 */
#include "platform/desktop/SmtpMail.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/desktop/CurlGlobal.h"
#include "platform/desktop/MailText.h"
#include "platform/desktop/OutboxMail.h"

namespace qm {

namespace {
struct Upload {
    const std::string* text;
    size_t sent = 0;
};

// libcurl calls this for piece after piece; sent keeps the place between calls, and returning 0
// once the text is used up ends the upload.
size_t readUpload(char* buf, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    size_t n = std::min(size * count, up->text->size() - up->sent);
    std::memcpy(buf, up->text->data() + up->sent, n);
    up->sent += n;
    return n;
}

int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string serverUrl(const MailSettings& s) {
    std::string host = s.server;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    const char* scheme = s.security == MailSettings::Security::Tls ? "smtps://" : "smtp://";
    return scheme + host + ":" + std::to_string(s.port);
}
} // namespace

SmtpMail::SmtpMail(MailSettings settings, std::string password)
    : settings_(std::move(settings)), password_(std::move(password)) {
    curlReady();  // a send on a libcurl that could not start fails and says so
    worker_ = std::thread([this] { work(); });
}

SmtpMail::~SmtpMail() {
    {
        // Without the lock the worker could test the flag, miss the wake-up and sleep on, and
        // join() would never return.
        std::lock_guard lock(mutex_);
        // A player who quits right after sending keeps the message, within one more time-out.
        closingDeadline_ = steadyNow() + int64_t(settings_.timeoutSeconds) * 1'000'000'000;
        // Set after the deadline: the callback could otherwise see the flag with the deadline
        // still 0 and cut the mail at once.
        closing_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool SmtpMail::pastClosingTime() const { return closing_ && steadyNow() > closingDeadline_; }

void SmtpMail::send(const Mail& mail) {
    std::string text = formatMail(settings_.support, settings_.support, mail.subject, mail.body, std::time(nullptr), newMessageId());
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(text));
    }
    wake_.notify_one();
}

std::vector<MailOutcome> SmtpMail::takeFinished() {
    std::lock_guard lock(mutex_);
    std::vector<MailOutcome> out;
    out.swap(done_);
    return out;
}

void SmtpMail::work() {
    while (true) {
        std::string message;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            // Closing does not empty the queue: waiting mails are still tried until the deadline,
            // and those left then are dropped without an outcome.
            if (queue_.empty() || pastClosingTime()) return;
            message = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so send() and takeFinished() do not wait for the network.
        MailOutcome outcome = deliver(message);
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(outcome));
    }
}

MailOutcome SmtpMail::deliver(const std::string& message) {
    CURL* curl = curl_easy_init();
    if (!curl) return {false, "the mail library could not start"};
    char error[CURL_ERROR_SIZE] = "";
    // libcurl keeps only pointers to this, the recipient list and the error buffer, so all three
    // must last until the transfer ends.
    Upload up{&message};
    curl_slist* rcpt = curl_slist_append(nullptr, ("<" + settings_.support + ">").c_str());
    const std::string from = "<" + settings_.support + ">";
    const std::string url = serverUrl(settings_);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Encryption is required: a server that does not offer STARTTLS is not sent to.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(settings_.security == MailSettings::Security::Plain ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    if (!settings_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.account.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings_.timeoutSeconds));
    // A time-out of 20 allows 10 seconds for connecting, one of 5 allows 5.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(std::min(settings_.timeoutSeconds, 10)));
    // Keeps libcurl from using signals for its time-outs, which do not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // The progress function is called only with this at 0. Its non-zero return aborts the
    // transfer, which cuts a session under way at closing.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, +[](void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<SmtpMail*>(self)->pastClosingTime() ? 1 : 0;
    });
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK) return {true, ""};
    return {false, std::string(curl_easy_strerror(rc)) + (error[0] ? std::string(": ") + error : "") + " (" + url + ")"};
}

} // namespace qm
