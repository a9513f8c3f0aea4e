// TLS on both transports, end to end: a self-signed certificate made here, the real server and
// the client's own connection code with a trusted certificate file or a pinned fingerprint.

#include "core/scripteddialogs.h"
#include "core/settings.h"
#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "serverfixture.h"

#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

using testing::AppServer;

class TlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::ensureApplication();
        dir = new QTemporaryDir;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                       dir->filePath("key.pem"), "-out", dir->filePath("cert.pem")});
        ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0)
            << openssl.readAllStandardError().toStdString();
        server = new AppServer(QStringLiteral("sql"), {"--tls-cert", dir->filePath("cert.pem"), "--tls-key",
                                                       dir->filePath("key.pem")});
    }
    static void TearDownTestSuite() {
        delete server;
        delete dir;
        server = nullptr;
        dir = nullptr;
    }
    void TearDown() override {
        FreeRdm();
        commonSettings().tlsCert.clear();
        commonSettings().tlsFingerprint.clear();
    }
    static QString fingerprint() {
        const auto certs = QSslCertificate::fromPath(dir->filePath("cert.pem"));
        return certs.isEmpty() ? QString()
                               : QString::fromLatin1(certs[0].digest(QCryptographicHash::Sha256).toHex(':'));
    }

    static QTemporaryDir* dir;
    static AppServer* server;
};

QTemporaryDir* TlsTest::dir = nullptr;
AppServer* TlsTest::server = nullptr;

TEST_F(TlsTest, BothTransportsConnectOnlyToTheTrustedServer) {
    const QString wrongPin = QString(QStringLiteral("ab")).repeated(32);
    const struct {
        const char* what;
        QString cert;
        QString pin;
        bool connects;
    } cases[] = {
        {"pinned fingerprint", {}, fingerprint(), true},
        {"pinned fingerprint in upper case without colons", {}, fingerprint().remove(':').toUpper(), true},
        {"trusted certificate file", dir->filePath("cert.pem"), {}, true},
        {"wrong fingerprint", {}, wrongPin, false},
        {"trusted file but wrong fingerprint", dir->filePath("cert.pem"), wrongPin, false},
        {"no TLS on the client", {}, {}, false},
    };
    for (bool superTcp : {false, true}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (superTcp ? " supertcp" : " socket"));
            ScriptedDialogs dialogs;
            ScopedDialogs scope(dialogs);
            testing::prepareSession(*server, superTcp);
            commonSettings().tlsCert = k.cert;
            commonSettings().tlsFingerprint = k.pin;
            bool connected = false;
            try {
                connected = testing::ConnectSignedIn();
            } catch (const std::exception&) {
                connected = false;
            }
            EXPECT_EQ(connected, k.connects);
            if (connected) {
                OpenDataSet(rdm()->dt1, QStringLiteral("select count(1) from wlh"));
                EXPECT_GT(rdm()->dt1.fields(0).asInteger(), 0);
                EXPECT_TRUE(dialogs.calls().isEmpty());
            } else if (!k.pin.isEmpty() || !k.cert.isEmpty()) {
                // A refused certificate is a failed connection with the usual message.
                ASSERT_FALSE(dialogs.calls().isEmpty());
                EXPECT_TRUE(dialogs.calls()[0].text.contains(QStringLiteral("连接失败!")))
                    << dialogs.calls()[0].text.toStdString();
            }
            FreeRdm();
        }
    }
}

TEST(TlsStart, BindingBeyondLoopbackNeedsTlsOrInsecure) {
    testing::ensureApplication();
    QTemporaryDir dir;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(AppServer::binDir() + QStringLiteral("/appserver"),
            {"--database", dir.filePath("db"), "--bind", "0.0.0.0", "--socket-port", "0", "--supertcp-port",
             "0"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAll().contains("without TLS"));
    // Half a TLS setting is refused as well.
    p.start(AppServer::binDir() + QStringLiteral("/appserver"),
            {"--database", dir.filePath("db"), "--tls-cert", dir.filePath("none.pem"), "--socket-port", "0",
             "--supertcp-port", "0"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAll().contains("--tls-key"));
}

} // namespace
} // namespace qadrex
