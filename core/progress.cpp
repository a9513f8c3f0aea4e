#include "progress.h"

namespace qadrex {

ProgressSink::~ProgressSink() = default;

namespace {

class SilentProgress : public ProgressSink {
public:
    void begin(const QString&, int) override {}
    void setStatus(const QString&) override {}
    void step() override {}
    void end() override {}
};

ProgressSink*& installed() {
    static ProgressSink* current = nullptr;
    return current;
}

} // namespace

ProgressSink& progress() {
    static SilentProgress standIn;
    ProgressSink* current = installed();
    return current != nullptr ? *current : standIn;
}

ProgressSink* installProgress(ProgressSink* sink) {
    ProgressSink* previous = installed();
    installed() = sink;
    return previous;
}

} // namespace qadrex
