#include "scriptsource.h"

#include "core/files.h"

#include <QFile>

namespace qadrex {

ScriptSource::~ScriptSource() = default;

QString ResourceScriptSource::string(int id) const {
    QFile file(QStringLiteral(":/string/%1").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool ResourceScriptSource::saveScript(int number, const QString& fileName) const {
    return SaveResourceToFile(QStringLiteral("sql%1").arg(number), QStringLiteral("sql"), fileName);
}

namespace {

std::shared_ptr<ScriptSource>& current() {
    static std::shared_ptr<ScriptSource> source = std::make_shared<ResourceScriptSource>();
    return source;
}

} // namespace

const ScriptSource& scriptSource() {
    return *current();
}

void SetScriptSource(std::shared_ptr<ScriptSource> source) {
    current() = source ? std::move(source) : std::make_shared<ResourceScriptSource>();
}

} // namespace qadrex
