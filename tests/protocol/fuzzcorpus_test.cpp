#include "protocoltargets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Target {
    const char* name;
    void (*run)(const std::uint8_t*, std::size_t);
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

} // namespace

// Every saved input (seeds and whatever the fuzzer found) must decode or be refused cleanly.
TEST_P(FuzzCorpus, EveryInputIsHandled) {
    const QDir dir(qEnvironmentVariable("QADREX_SOURCE_DIR") + QStringLiteral("/tests/fuzz/corpus/") +
                   QString::fromLatin1(GetParam().name));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(name.toStdString());
        GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Decoders, FuzzCorpus,
                         ::testing::Values(Target{"frame", qadrex::fuzz::frameTarget},
                                           Target{"message", qadrex::fuzz::messageTarget},
                                           Target{"packet", qadrex::fuzz::packetTarget}),
                         [](const auto& info) { return std::string(info.param.name); });
