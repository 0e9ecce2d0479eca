#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

enum class LogLevel { Debug, Info, Warn, Error };

// The engine's log. Lines at the minimum level or above go to stderr (unless quiet); by default
// that is warnings, so normal play prints only what matters to a player. Every line goes to the
// sinks whatever the level: tests attach one to see that a failure took its defined path.
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;
    static void write(LogLevel level, const std::string& line);
    static int addSink(Sink sink);
    static void removeSink(int id);
    static void setQuiet(bool quiet);
    static void setMinLevel(LogLevel level);
    static LogLevel minLevel();
};

// "debug", "info", "warn" or "error"; nothing for any other name.
std::optional<LogLevel> parseLogLevel(const std::string& name);

inline void logDebug(const std::string& s) { Log::write(LogLevel::Debug, s); }
inline void logInfo(const std::string& s) { Log::write(LogLevel::Info, s); }
inline void logWarn(const std::string& s) { Log::write(LogLevel::Warn, s); }
inline void logError(const std::string& s) { Log::write(LogLevel::Error, s); }
// A warning logged the first time its exact text is met, not once per frame.
void warnOnce(const std::string& line);

// Collects log lines while alive; handy in tests. A new capture sees one-time warnings again.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& part) const;

private:
    int id_;
    std::vector<std::string> lines_;
};

} // namespace qm
