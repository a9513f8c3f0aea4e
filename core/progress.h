#pragma once

#include <QString>

namespace qadrex {

/**
 * Where a long operation reports its progress: a status text and a count of steps. The program
 * shows it in the wait window; code without windows reports to the stand-in, which shows nothing.
 */
class ProgressSink {
public:
    virtual ~ProgressSink();

    /** Starts showing progress over `steps` steps (counter "0-steps") with a status text. */
    virtual void begin(const QString& status, int steps) = 0;
    /** Replaces the status text and lets it show at once. */
    virtual void setStatus(const QString& status) = 0;
    /** Counts one step done; a sink shows the count at most once per screen frame. */
    virtual void step() = 0;
    /** Stops showing progress; harmless when nothing was begun. */
    virtual void end() = 0;
};

/** The progress sink in use; until one is installed, a stand-in that shows nothing. */
ProgressSink& progress();

/** Installs the sink to use (not owned; nullptr restores the stand-in) and returns the previous one. */
ProgressSink* installProgress(ProgressSink* sink);

} // namespace qadrex
