#include "platform/desktop/CurlGlobal.h"

#include <curl/curl.h>

#include "engine/Log.h"

namespace qm {

bool curlReady() {
    // A function-local static runs once even when several clients start on different threads.
    static const bool ok = [] {
        CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK) logWarn(std::string("libcurl could not start: ") + curl_easy_strerror(code));
        return code == CURLE_OK;
    }();
    return ok;
}

} // namespace qm
