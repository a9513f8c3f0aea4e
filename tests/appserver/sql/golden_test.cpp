// Translation golden files: cases/<name>/input.sql is translated against the fixture schema and
// compared with cases/<name>/expected.sql. QADREX_UPDATE_GOLDEN=1 rewrites the expected files.
#include "appserver/sql/connection.h"
#include "appserver/sql/translator.h"
#include "fixture.h"
#include "protocol/errors.h"
#include "tsqltestutil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::tsql;

namespace {

QString casesDir() {
    return qEnvironmentVariable("QADREX_SOURCE_DIR") + QStringLiteral("/tests/appserver/sql/cases");
}

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

TEST(Golden, TranslationsMatchExpectedFiles) {
    test::TempDatabase t;
    t.db().execute(test::fixtureSchema());
    Connection schema(t.path());
    const bool update = qEnvironmentVariableIntValue("QADREX_UPDATE_GOLDEN") == 1;
    const QStringList cases = QDir(casesDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_GE(cases.size(), 20) << casesDir().toStdString();
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString input = readText(casesDir() + u'/' + name + QStringLiteral("/input.sql"));
        QString actual;
        try {
            actual = translationText(translateBatch(input, schema));
        } catch (const Error& e) {
            actual = QStringLiteral("-- error: ") + e.message() + u'\n';
        }
        const QString expectedPath = casesDir() + u'/' + name + QStringLiteral("/expected.sql");
        if (update) {
            QFile f(expectedPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(actual.toUtf8());
            continue;
        }
        EXPECT_EQ(actual.toStdString(), readText(expectedPath).toStdString());
    }
}

} // namespace
