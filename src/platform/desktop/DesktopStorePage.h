#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/StorePage.h"

namespace qm {

// The store page from the settings. Every opening is logged; in a window it is also handed to
// the desktop's browser (`opener`, xdg-open), the address passed as one argument, never through
// a shell.
class DesktopStorePage : public StorePage {
public:
    DesktopStorePage(std::string address, bool launch, std::string opener = "xdg-open");
    ~DesktopStorePage() override;
    void open() override;
    int openedCount() const { return opened_; }

private:
    void reap();
    std::string address_, opener_;
    bool launch_;
    int opened_ = 0;
    std::vector<pid_t> children_;
};

} // namespace qm
