/*
 * Passes the game's notifications to the host with one fixed title and a fixed set of trailing
 * arguments, and reads the time left back from the host's text answer.
 */
#include "platform/Notifications.h"

#include "engine/Log.h"
#include "platform/StateHelpers.h"

namespace qm {

void scheduleNotification(HostActivity& host, const std::string& message, int64_t delaySeconds, int32_t id) {
    host.setupNotification(kNotificationTitle, message, delaySeconds, id, false, false, false, false, true, "");
}

void cancelNotification(HostActivity& host, const std::string& message, int64_t delaySeconds, int32_t id) {
    host.cancleNotification(kNotificationTitle, message, delaySeconds, id, false, false, false, false, true, "");
}

int secondsLeft(HostActivity& host, int32_t id) {
    std::string answer = host.getCallBackOfNotification(id);
    // Text such as "12s" or an empty answer fails this parse, while "-5" passes and is returned as
    // it is.
    if (auto v = parseInt32(answer)) return *v;
    logWarn("host answered \"" + answer.substr(0, 40) + "\" for notification " + std::to_string(id) +
            ", not a whole number of seconds; taken as 0");
    return 0;
}

} // namespace qm
