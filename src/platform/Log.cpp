/*
 * Hands each log line to the registered sinks under one mutex, or to stderr while there are none.
 * CaptureLog and StreamLog register themselves on construction and unregister on destruction, so a
 * sink receives lines just as long as it lives.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace {
// Scene loading parses on a worker thread and may log, so the sink list is locked.
std::mutex& SinkMutex() {
    // Built on first use, so a sink or a message during static initialisation already finds it.
    static std::mutex m;
    return m;
}
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> s;
    return s;
}
}  // namespace

namespace Log {
// The lock is held while the sinks run and is not recursive: a sink's Write, or a StreamLog
// prefix, must not log or add or remove sinks.
void Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(SinkMutex());
    auto& sinks = Sinks();
    if (sinks.empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        return;
    }
    for (LogSink* s : sinks) s->Write(level, text);
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
void AddSink(LogSink* sink) {
    std::lock_guard lock(SinkMutex());
    Sinks().push_back(sink);
}
void RemoveSink(LogSink* sink) {
    std::lock_guard lock(SinkMutex());
    auto& s = Sinks();
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}
}  // namespace Log

CaptureLog::CaptureLog() { Log::AddSink(this); }
CaptureLog::~CaptureLog() { Log::RemoveSink(this); }
void CaptureLog::Write(LogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); }
std::vector<std::string> CaptureLog::Texts() const {
    std::vector<std::string> out;
    for (auto& l : lines) out.push_back(l.text);
    return out;
}
// Matches whole lines, not parts: "load" does not find "loaded".
bool CaptureLog::Contains(std::string_view text) const { return Count(text) > 0; }
std::size_t CaptureLog::Count(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.text == text; }));
}

StreamLog::StreamLog(std::FILE* out, std::function<std::string()> prefix) : m_out(out), m_prefix(std::move(prefix)) {
    // Registered last, because another thread may log through this sink at once.
    Log::AddSink(this);
}
StreamLog::~StreamLog() { Log::RemoveSink(this); }
void StreamLog::Write(LogLevel, std::string_view text) {
    std::string p = m_prefix ? m_prefix() : std::string();
    std::fprintf(m_out, "%s%.*s\n", p.c_str(), static_cast<int>(text.size()), text.data());
    std::fflush(m_out);
}
