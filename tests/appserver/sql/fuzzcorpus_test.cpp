#include "tsqltarget.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every saved input (golden inputs, regressions and what the fuzzer kept) must run or be refused with
// an error of the layer: no crash, no other exception.
TEST(TsqlFuzzCorpus, EveryInputIsHandled) {
    const QDir dir(qEnvironmentVariable("QADREX_SOURCE_DIR") + QStringLiteral("/tests/fuzz/corpus/tsql"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_GE(files.size(), 40) << dir.path().toStdString();
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(name.toStdString());
        qadrex::fuzz::tsqlTarget(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 std::size_t(bytes.size()));
    }
}

} // namespace
