#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Sequence.h"

namespace qm {

class Component;

// The engine's clocks as the scheduler reads them.
struct SchedulerClock {
    double game = 0, real = 0;
    unsigned long long frame = 0;
    float timeScale = 1;
};

// Timers and coroutine sequences, each owned by a component and named.
// Game-time timers and waits stop at game speed 0; real-time waits go on. Stopped sequences are
// destroyed in collect(), never while they may be running.
class Scheduler {
public:
    explicit Scheduler(const SchedulerClock& now) : now_(now) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void addTimer(Component* owner, const std::string& name, std::function<void()> fn, double delay, double period,
                  bool repeating);
    void cancelTimers(Component* owner, const std::string* name);
    bool hasTimer(const Component* owner, const std::string* name) const;
    void fireTimers();

    // Runs the sequence at once up to its first wait.
    void startSequence(Component* owner, const std::string& name, Task task);
    void stopSequences(Component* owner, const std::string* name);
    bool hasSequence(const Component* owner, const std::string& name) const;
    void runSequences();

    void collect();
    void clear();

private:
    struct Timer {
        Component* owner;
        std::string name;
        std::function<void()> fn;
        double due, period;
        bool repeating, alive;
    };
    struct Seq {
        Component* owner;
        std::string name;
        Task::Handle h;
        bool alive;
    };
    void resumeOnce(Task::Handle h);
    void drive(Task::Handle h);
    void arm(Task::Handle h);

    const SchedulerClock& now_;
    std::vector<Timer> timers_;
    std::vector<Seq> seqs_;
};

} // namespace qm
