// The one debug log: three levels, one line per message, no prefix added.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Sinks are called in the order added. With none, lines go to stderr.
void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
}  // namespace Log

// Keeps every line while alive; tests read `lines`.
class CaptureLog : public LogSink {
public:
    CaptureLog();
    ~CaptureLog() override;
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;
    void Write(LogLevel level, std::string_view text) override;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    std::size_t Count(std::string_view text) const;
    void Clear() { lines.clear(); }
    std::vector<LogLine> lines;
};

// Writes to a stdio stream; `prefix` (optional) is asked for a prefix per line,
// which is how --trace-frames shows frame numbers without the log carrying them.
class StreamLog : public LogSink {
public:
    explicit StreamLog(std::FILE* out, std::function<std::string()> prefix = {});
    ~StreamLog() override;
    StreamLog(const StreamLog&) = delete;
    StreamLog& operator=(const StreamLog&) = delete;
    void Write(LogLevel level, std::string_view text) override;

private:
    std::FILE* m_out;
    std::function<std::string()> m_prefix;
};
