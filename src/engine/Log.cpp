/*
 * Hands log lines to registered sinks and to stderr, with one process-wide state behind the static
 * calls. A write reaches the sinks before the quiet flag and the minimum level are tested, so
 * those two settings affect stderr alone. One-time warnings are remembered by their text, and a
 * new capture forgets them before it starts listening.
 */
#include "engine/Log.h"

#include <cstdio>
#include <map>
#include <set>

namespace qm {

namespace {
struct LogState {
    std::map<int, Log::Sink> sinks;
    int next = 1;
    bool quiet = false;
    LogLevel min = LogLevel::Warn;
    std::set<std::string> warnedOnce;
};
// Built on first use, so logging already works from another file's static initialisers.
LogState& state() {
    static LogState s;
    return s;
}
const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
    }
    return "?";
}
} // namespace

void Log::write(LogLevel level, const std::string& line) {
    auto& s = state();
    for (auto& [id, sink] : s.sinks) sink(level, line);
    if (!s.quiet && level >= s.min) std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
}

// Ids count up and are not reused, so a stale id cannot remove a later sink.
int Log::addSink(Sink sink) {
    auto& s = state();
    s.sinks[s.next] = std::move(sink);
    return s.next++;
}

void Log::removeSink(int id) { state().sinks.erase(id); }
void Log::setQuiet(bool quiet) { state().quiet = quiet; }
void Log::setMinLevel(LogLevel level) { state().min = level; }
LogLevel Log::minLevel() { return state().min; }

std::optional<LogLevel> parseLogLevel(const std::string& name) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error})
        if (name == levelName(l)) return l;
    return std::nullopt;
}

void warnOnce(const std::string& line) {
    if (state().warnedOnce.insert(line).second) logWarn(line);
}

LogCapture::LogCapture() {
    state().warnedOnce.clear();
    id_ = Log::addSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}
// The sink holds a pointer to this capture, so it must be gone before the lines are.
LogCapture::~LogCapture() { Log::removeSink(id_); }

bool LogCapture::contains(const std::string& part) const {
    for (auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

} // namespace qm
