/*
 * Decides whether the network answers by fetching one page with libcurl and judging only its
 * status; the body is counted and thrown away. A check started in the background runs the same
 * fetch on its own thread and passes the result to the callback there. The list of running checks
 * is shared between starts and the destructor under a mutex.
 */
#include "platform/desktop/WebPageCheck.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/desktop/CurlGlobal.h"

namespace qm {

namespace {
constexpr size_t kLargestBody = 256 * 1024;  // a connectivity page is small; a bigger one is cut off

// A return value smaller than the chunk makes curl stop with CURLE_WRITE_ERROR. The refused chunk
// is already in the total, so fetch() can tell this cut-off from a real write error.
size_t keepLittle(char*, size_t size, size_t count, void* seen) {
    size_t& total = *static_cast<size_t*>(seen);
    total += size * count;
    return total > kLargestBody ? 0 : size * count;
}

} // namespace

bool WebPageCheck::fetch(const std::string& page, long timeoutSeconds, std::string* why) {
    if (page.rfind("https://", 0) != 0 && page.rfind("http://", 0) != 0) {
        *why = "not a web address: " + page;
        return false;
    }
    CURL* curl = curlReady() ? curl_easy_init() : nullptr;
    if (!curl) {
        *why = "libcurl could not start";
        return false;
    }
    size_t seen = 0;
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, page.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is an answer in itself: a 302 is not followed and passes the status test below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which is needed because checks run on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepLittle);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &seen);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && seen > kLargestBody)) {
        *why = page + ": " + (error[0] ? error : curl_easy_strerror(rc));
        return false;
    }
    if (status < 200 || status >= 400) {
        *why = page + " answered " + std::to_string(status);
        return false;
    }
    return true;
}

void WebPageCheck::start(std::function<void(bool, const std::string&)> deliver) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Threads of checks that have answered are joined here, so they do not pile up.
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread gets copies of page and time-out, and shares the flag, so it never touches this
    // object. The flag is set after deliver returns, so start() never joins a thread still inside
    // its callback.
    running_.push_back(Running{std::thread([page = page_, timeout = timeout_, deliver = std::move(deliver), done] {
                                   std::string why;
                                   bool ok = fetch(page, timeout, &why);
                                   deliver(ok, why);
                                   done->store(true);
                               }),
                               done});
}

WebPageCheck::~WebPageCheck() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& r : running_)
        if (r.thread.joinable()) r.thread.join();
}

} // namespace qm
