#include "mainfixture.h"

#include "app/signin/signin.h"
#include "core/session.h"
#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

#include <QFile>

namespace qadrex::testing {

AppServer* MainWindowTest::s_server = nullptr;

void MainWindowTest::SetUpTestSuite() {
    s_server = new AppServer(QStringLiteral("sql"));
}

void MainWindowTest::TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
}

void MainWindowTest::SetUp() {
    ASSERT_TRUE(m_tmp.isValid());
    // keltra.ini and qadrex.ini live in the settings folder, photos in the temporary folder: both
    // are the test's own.
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_tmp.path().toLocal8Bit());
    ASSERT_TRUE(signIn(*s_server, kDemoUser, kDemoPassword)) << messages().join(u'|').toStdString();
}

void MainWindowTest::TearDown() {
    m_window.reset();
    if (rdm()) {
        EndSession();
        FreeRdm();
    }
    qunsetenv("TMPDIR");
    qunsetenv("XDG_CONFIG_HOME");
}

bool MainWindowTest::signIn(const AppServer& server, const QString& user, const QString& password) {
    if (rdm()) {
        EndSession();
        FreeRdm();
    }
    Session = SessionRecord();
    SysParams.clear();
    ApplyStartupValues();
    Session.IniFileName = m_tmp.filePath(QStringLiteral("qadrex.ini"));
    prepareSession(server, false);
    Session.DatabaseName = QStringLiteral("qadrex");
    Session.FileVersion = QStringLiteral("1.0.0.1");
    Session.UserName.clear();
    try {
        return SignIn(user, password);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << " | " << messages().join(u'|').toStdString() << " | "
                      << Session.ServerAddress.toStdString();
        return false;
    }
}

MainWindow& MainWindowTest::open() {
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    return *m_window;
}

void MainWindowTest::execute(const QString& sql) {
    ExecuteSql(rdm()->dt4, sql);
}

QString MainWindowTest::scalar(const QString& sql) {
    OpenDataSet(rdm()->dt4, sql);
    return rdm()->dt4.isEmpty() ? QString() : rdm()->dt4.fields(0).asString();
}

QStringList MainWindowTest::messages() const {
    QStringList out;
    for (const DialogCall& call : m_dialogs.calls())
        out << call.text;
    return out;
}

void MainWindowTest::writeKeltraIni(const QByteArray& text) {
    QFile file(KeltraIniFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace qadrex::testing
