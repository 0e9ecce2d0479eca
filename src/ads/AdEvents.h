#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace qm {

// The engine's five signals, raised without arguments.
enum class AdEvent { LoadingAd, AdLoaded, SorryPrompt, InterLoadingAd, InterAdLoaded };

const char* adEventName(AdEvent event);

// Handlers of the ad engine's signals. Adding and removing are safe from any thread and take
// effect as a whole; a handler added or removed while a signal is raised sees the next one.
class AdEvents {
public:
    using Handler = std::function<void(AdEvent)>;
    int add(Handler handler);
    void remove(int id);
    void raise(AdEvent event);

private:
    std::mutex mutex_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

} // namespace qm
