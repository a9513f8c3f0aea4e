#pragma once

#include <QString>
#include <memory>

namespace qadrex {

/**
 * The database scripts a program carries: numbered strings (20000 count and versions of the
 * single-version scripts, 20100 count of the multi-version files) and script texts "sql<n>".
 */
class ScriptSource {
public:
    virtual ~ScriptSource();
    /** The numbered string id; "" when there is none. */
    virtual QString string(int id) const = 0;
    /** Writes script "sql<number>" to fileName; false when there is no such script. */
    virtual bool saveScript(int number, const QString& fileName) const = 0;
};

/** Scripts carried as Qt resources: ":/string/<id>" for strings and ":/sql/sql<n>" for texts. */
class ResourceScriptSource : public ScriptSource {
public:
    QString string(int id) const override;
    bool saveScript(int number, const QString& fileName) const override;
};

/** The scripts in use (the program's resources unless replaced). */
const ScriptSource& scriptSource();

/** Replaces the scripts in use; nullptr restores the program's resources. */
void SetScriptSource(std::shared_ptr<ScriptSource> source);

} // namespace qadrex
