/*
 * Logs and counts each request that has an address and, when launching is on, starts the opener as
 * a child process without waiting for it. Child pids are kept so that finished ones can be
 * collected at the next open() or at destruction.
 */
#include "platform/desktop/DesktopStorePage.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "engine/Log.h"

extern char** environ;

namespace qm {

DesktopStorePage::DesktopStorePage(std::string address, bool launch, std::string opener)
    : address_(std::move(address)), opener_(std::move(opener)), launch_(launch) {}

DesktopStorePage::~DesktopStorePage() { reap(); }

void DesktopStorePage::reap() {
    // waitpid gives 0 only while the child still runs; its pid or -1 ends the tracking.
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void DesktopStorePage::open() {
    reap();
    if (address_.empty()) {
        logWarn("store page: none is set ([store] page in settings.toml); nothing opened");
        return;
    }
    ++opened_;
    logInfo("store page: " + address_);
    if (!launch_) return;
    std::string program = opener_, address = address_;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ); err != 0) {
        logWarn("store page: " + program + " could not start: " + std::strerror(err));
        return;
    }
    children_.push_back(pid);
}

} // namespace qm
