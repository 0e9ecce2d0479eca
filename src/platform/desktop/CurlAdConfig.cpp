/*
 * Asks the ad configuration server four things at once on a worker thread and queues the outcomes
 * for the game loop. begin() ends an earlier run, empties the queue and starts the worker; run()
 * drives the transfers and queues an answer as each one ends; take() removes one answer per call.
 * The mutex guards the queue, while an atomic flag and a wake-up of the multi handle end the
 * worker early. That handle must outlive the worker, so it is freed only after the join.
 */
#include "platform/desktop/CurlAdConfig.h"

#include <curl/curl.h>

#include <cctype>
#include <iterator>
#include <utility>

#include "engine/Log.h"
#include "platform/desktop/CurlGlobal.h"
#include "platform/desktop/DesktopSettings.h"

namespace qm {

namespace {
constexpr size_t kLargestAnswer = 64 * 1024;  // the answers are a few ids; more is not an answer
constexpr int kPollMs = 200;                  // a stop without a wake-up is seen this soon

using Ask = AdConfigReply::Ask;

// One request of the four, with what has come back so far.
struct Request {
    Ask ask;
    const char* path;
    std::string body;
    bool tooLong = false;
    char error[CURL_ERROR_SIZE] = "";
};

// The write callback libcurl calls for each piece of an answer. Returning less than it was given
// makes libcurl abort the transfer, and tooLong lets run() name the size as the cause rather than
// a write error.
size_t keep(char* data, size_t size, size_t count, void* to) {
    auto* r = static_cast<Request*>(to);
    if (r->body.size() + size * count > kLargestAnswer) {
        r->tooLong = true;
        return 0;
    }
    r->body.append(data, size * count);
    return size * count;
}

// The identity as a url-encoded form, each value escaped by libcurl.
std::string formOf(CURL* curl, const AdIdentity& id, const std::string& appId) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"id", &id.deviceId},         {"AppId", appId.empty() ? &id.appId : &appId},
        {"appver", &id.versionName},  {"osver", &id.osVersion},
        {"model", &id.model},         {"appname", &id.appName},
        {"language", &id.language},
    };
    std::string form;
    for (const auto& [name, value] : fields) {
        char* escaped = curl_easy_escape(curl, value->data(), int(value->size()));
        if (!form.empty()) form += '&';
        form += name;
        form += '=';
        // If escaping fails, the field is still sent, with an empty value; curl_free accepts the
        // null pointer.
        if (escaped) form += escaped;
        curl_free(escaped);
    }
    return form;
}

// Allows just the characters of host names and IP addresses, so a '/', '@' or '?' in the setting
// cannot shift where the host ends in the address built from it.
bool plainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) return false;
    return true;
}
} // namespace

std::string CurlAdConfig::baseUrl(const AdServer& s, std::string* why) {
    if (!plainHost(s.host)) {
        *why = "the ad configuration host is not a host name: " + s.host;
        return "";
    }
    if (!s.https && !isLoopbackHost(s.host)) {
        *why = "the ad configuration server " + s.host + " is asked only over https (plain http is for this machine)";
        return "";
    }
    if (s.port < 0 || s.port > 65535) {
        *why = "the ad configuration port is not a port number";
        return "";
    }
    // An IPv6 address goes in brackets in an address.
    const bool bare6 = s.host.find(':') != std::string::npos && s.host.front() != '[';
    std::string url = std::string(s.https ? "https://" : "http://") + (bare6 ? "[" + s.host + "]" : s.host);
    if (s.port) url += ":" + std::to_string(s.port);
    return url;
}

// A refused server leaves base_ empty; begin() then queues failures instead of starting a worker.
CurlAdConfig::CurlAdConfig(AdServer server) : server_(std::move(server)) {
    std::string why;
    base_ = baseUrl(server_, &why);
    if (base_.empty()) logError("ads: " + why + "; no configuration is asked");
}

CurlAdConfig::~CurlAdConfig() { stop(); }

// The order matters. The flag is raised before the wake-up, so the worker finds it set when its
// poll returns; the join comes before the clean-up, because the worker still removes its transfers
// from the multi handle; the flag is lowered last, or the next run would end at once. It also
// works when nothing was started.
void CurlAdConfig::stop() {
    stopping_ = true;
    if (multi_) curl_multi_wakeup(multi_);
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(multi_);
    multi_ = nullptr;
    stopping_ = false;
}

void CurlAdConfig::begin(const AdIdentity& identity) {
    stop();  // a new start asks again; what the old one had out, or had not handed over, is dropped
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
    // Queues a failure for each of the four requests, so the caller gets a reply to every one even
    // when no worker runs. It relies on begin() already holding the mutex.
    auto failAll = [&](const std::string& why) {
        for (Ask ask : {Ask::TestText, Ask::Banner, Ask::Interstitial, Ask::Rewarded})
            answers_.push_back(Answer{AdConfigReply{ask, false, ""}, why});
    };
    if (base_.empty()) return failAll("no ad configuration server may be asked");
    multi_ = curlReady() ? curl_multi_init() : nullptr;
    if (!multi_) return failAll("libcurl could not start");
    // The identity and the handle are captured by copy, so the worker needs neither the caller's
    // object nor multi_.
    worker_ = std::thread([this, identity, multi = multi_] { run(identity, multi); });
}

std::optional<AdConfigReply> CurlAdConfig::take() {
    Answer a;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (answers_.empty()) return std::nullopt;
        a = std::move(answers_.front());
        answers_.pop_front();
    }
    // Logged after the lock is released, so the worker is not kept waiting for the log.
    if (!a.reply.ok) logWarn("ads: " + a.why);
    return a.reply;
}

void CurlAdConfig::run(AdIdentity identity, void* multi) {
    Request requests[] = {{Ask::TestText, kTestTextPath}, {Ask::Banner, kBannerPath},
                          {Ask::Interstitial, kInterstitialPath}, {Ask::Rewarded, kRewardedPath}};
    const char* protocol = server_.https ? "https" : "http";
    CURL* handles[std::size(requests)] = {};
    int out = 0;
    for (size_t i = 0; i < std::size(requests); ++i) {
        Request& r = requests[i];
        CURL* curl = curl_easy_init();
        if (!curl) {
            std::lock_guard<std::mutex> lock(mutex_);
            answers_.push_back(Answer{AdConfigReply{r.ask, false, ""}, std::string(r.path) + ": libcurl could not start"});
            continue;
        }
        const std::string url = base_ + r.path;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocol);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // A redirect is not followed; its 3xx status is reported as a failure below.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its time-outs, which do not suit a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, server_.connectMs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, server_.totalMs);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, r.error);
        // Ties the transfer to its request, so the completion loop can find it again. The pointer
        // stays valid because the array lives as long as run().
        curl_easy_setopt(curl, CURLOPT_PRIVATE, &r);
        // The form is a temporary string, so libcurl has to take its own copy. Setting the fields
        // also turns the request into a POST; the test text stays a GET.
        if (r.ask != Ask::TestText) curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, formOf(curl, identity, server_.appId).c_str());
        curl_multi_add_handle(multi, curl);
        handles[i] = curl;
        ++out;
    }
    while (out > 0 && !stopping_) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            CURL* curl = m->easy_handle;
            Request* r = nullptr;
            curl_easy_getinfo(curl, CURLINFO_PRIVATE, &r);
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            Answer a{AdConfigReply{r->ask, false, ""}, ""};
            // The length is tested first, because an aborted write also ends with a result other
            // than CURLE_OK.
            if (r->tooLong) a.why = std::string(r->path) + ": the answer is longer than " + std::to_string(kLargestAnswer) + " bytes";
            else if (m->data.result != CURLE_OK)
                a.why = std::string(r->path) + ": " + (r->error[0] ? r->error : curl_easy_strerror(m->data.result));
            else if (status < 200 || status >= 300) a.why = std::string(r->path) + " answered " + std::to_string(status);
            else a.reply = AdConfigReply{r->ask, true, std::move(r->body)};
            // The message m is no longer valid once its handle is removed, so its result has to be
            // read before this.
            curl_multi_remove_handle(multi, curl);
            curl_easy_cleanup(curl);
            // The pointer difference is the request's index; clearing the slot keeps the final
            // loop from cleaning up the same handle twice.
            handles[r - requests] = nullptr;
            --out;
            std::lock_guard<std::mutex> lock(mutex_);
            answers_.push_back(std::move(a));
        }
        // Sleeps until there is network activity, a wake-up from stop() or the end of the
        // interval. It is skipped after the last answer so the worker ends without delay.
        if (out > 0) curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    // Stopped: the requests still out are dropped unanswered.
    for (CURL* curl : handles)
        if (curl) {
            curl_multi_remove_handle(multi, curl);
            curl_easy_cleanup(curl);
        }
}

} // namespace qm
