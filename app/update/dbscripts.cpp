#include "dbscripts.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/session.h"
#include "core/system.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "protocol/errors.h"
#include "scriptsource.h"
#include "server/dataaccess.h"
#include "updateactions.h"
#include "widgets/waitwindow.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStringDecoder>

namespace qadrex {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString& scriptVersions() {
    static QString versions;
    return versions;
}

bool versionLogged(const QString& version) {
    return scriptVersions().contains(QLatin1Char(',') + version + QLatin1Char(','));
}

void noteVersion(const QString& version) {
    if (scriptVersions().isEmpty())
        scriptVersions() = QStringLiteral(",");
    scriptVersions() += version + QLatin1Char(',');
}

bool hasRow(ClientDataSet& dataset, const QString& sql) {
    OpenDataSet(dataset, sql);
    return !dataset.isEmpty();
}

QString errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

std::function<void(const QString&)>& statementObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

// Sends one script batch; the server runs it as written in the script.
void executeBatch(ClientDataSet& dataset, const QString& batch) {
    const QString sql = QStringLiteral("exec sp_executesql N'") + QuoteSql(batch) + QLatin1Char('\'');
    if (statementObserver())
        statementObserver()(sql);
    ExecuteSql(dataset, sql);
}

// Which product's database this is: a client of this edition writes "qadrex_q"; databases set
// up by older clients say "qadrex". Both belong to us.
bool isOurProduct(const QString& lb) {
    return lb == QStringView(kProductCode) || lb == u"qadrex";
}

void checkDatabaseIdentity(ClientDataSet& dataset) {
    if (!hasRow(dataset, QStringLiteral("select 1 from sysobjects where id=object_id('sqlexename')"))) {
        ExecuteSql(dataset, QStringLiteral("create table sqlexename(lb varchar(20),mc varchar(20))"));
        ExecuteSql(dataset, QStringLiteral("insert into sqlexename(lb,mc) values('") +
                                QString::fromUtf16(kProductCode) + QStringLiteral("','") +
                                QuoteSql(Session.DatabaseName) + QStringLiteral("')"));
        return;
    }
    OpenDataSet(dataset, QStringLiteral("select * from sqlexename"));
    const auto text = [&](const QString& name) {
        return dataset.isEmpty() ? QString() : dataset.fieldByName(name).asString();
    };
    const bool wrongProduct =
        dataset.fieldIndex(QStringLiteral("lb")) >= 0 && !isOurProduct(text(QStringLiteral("lb")));
    const bool wrongName = dataset.fieldIndex(QStringLiteral("mc")) >= 0 &&
                           !text(QStringLiteral("mc")).isEmpty() &&
                           text(QStringLiteral("mc")) != Session.DatabaseName;
    if (wrongProduct || wrongName) {
        AppMessage(QStringLiteral("数据库连接错误!"), Dialogs::Icon::Warning);
        updateActions().killSelf();
    }
}

void ensureScriptLog(ClientDataSet& dataset) {
    if (!hasRow(dataset, QStringLiteral("select 1 from sysobjects where id=object_id('sqlexe')")))
        ExecuteSql(dataset,
                   QStringLiteral("create table sqlexe(sqlexeid int not null identity(1,1),version int,"
                                  "rq datetime,cmp varchar(100),sm varchar(20),v text)"));
    if (!hasRow(dataset,
                QStringLiteral("select 1 from syscolumns where id=object_id('sqlexe') and name='v'")))
        ExecuteSql(dataset, QStringLiteral("alter table sqlexe add v text"));
}

void loadScriptVersions(ClientDataSet& dataset) {
    if (!scriptVersions().isEmpty())
        return;
    OpenDataSet(dataset, QStringLiteral("select version from sqlexe"));
    QString versions = QStringLiteral(",");
    for (dataset.first(); !dataset.eof(); dataset.next())
        versions += dataset.fields(0).asString() + QLatin1Char(',');
    scriptVersions() = versions;
}

// Script files go to the private settings folder: in the shared temporary folder another user
// could plant a script of their own under the expected name.
QString scriptFileName(int i) {
    const QString folder = SettingsFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("sql%1.sql").arg(i);
}

void runSingleVersionScripts(ClientDataSet& dataset) {
    const ScriptSource& source = scriptSource();
    const int count = source.string(20000).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString version = StripLeadingZeros(source.string(20000 + i));
        if (versionLogged(version))
            continue;
        const QString file = scriptFileName(i);
        if (!source.saveScript(i, file) || !RunScriptFile(dataset, file))
            break;
        ExecuteSql(dataset, QStringLiteral("insert into sqlexe(version,rq,cmp,v) values(") + version +
                                QStringLiteral(",getdate(),'") + QuoteSql(Session.ComputerName) +
                                QStringLiteral("','") + QuoteSql(ReadScriptText(file)) +
                                QStringLiteral("')"));
        noteVersion(version);
    }
}

void showSectionProgress(const QString& version) {
    if (!WaitWindow::current()) {
        WaitWindow* w = WaitWindow::begin(QString(), 0, WaitAnimation::CopyFile);
        w->progressBar()->hide();
        w->counterLabel()->hide();
    }
    WaitWindow::current()->statusLabel()->setText(QStringLiteral("正在执行数据库脚本(") + version +
                                                  QStringLiteral(")..."));
    QCoreApplication::processEvents();
}

// Runs one multi-version file; false when a batch failed and nothing further may run.
bool runMultiVersionFile(ClientDataSet& dataset, const QStringList& lines) {
    QString version;
    bool newSection = false;
    QStringList batch;
    QString sectionText;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.startsWith(QLatin1String(">>"))) {
            version = StripLeadingZeros(line.mid(2));
            newSection = !versionLogged(version);
            if (newSection) {
                batch.clear();
                sectionText.clear();
            }
            continue;
        }
        if (!newSection)
            continue;
        if (line.compare(QLatin1String("go"), Qt::CaseInsensitive) != 0) {
            batch.append(line);
            continue;
        }
        showSectionProgress(version);
        const QString batchText = batch.join(kCrLf);
        // A batch of blank lines has nothing for the server to run.
        if (!batchText.trimmed().isEmpty()) {
            try {
                executeBatch(dataset, batchText);
            } catch (const std::exception& e) {
                if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                    app->clipboard()->setText(batchText);
                AppMessage(QStringLiteral("更新[") + version + QStringLiteral("]发生错误,错误代码如下:") +
                               errorText(e),
                           Dialogs::Icon::Error);
                return false;
            }
        }
        if (!sectionText.isEmpty())
            sectionText += QStringLiteral("go") + kCrLf;
        sectionText += batchText;
        batch.clear();
        const bool sectionEnds = n + 1 == lines.size() || lines[n + 1].startsWith(QLatin1String(">>"));
        if (!sectionText.isEmpty() && sectionEnds) {
            ExecuteSql(dataset, QStringLiteral("insert into sqlexe(version,rq,cmp) values(") + version +
                                    QStringLiteral(",getdate(),'") + QuoteSql(Session.ComputerName) +
                                    QStringLiteral("')"));
            noteVersion(version);
        }
    }
    return true;
}

void runMultiVersionFiles(ClientDataSet& dataset) {
    const ScriptSource& source = scriptSource();
    const int count = source.string(20100).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString file = scriptFileName(i);
        if (!source.saveScript(100 + i, file))
            continue;
        QStringList lines = ReadScriptLines(file);
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        const bool goOn = runMultiVersionFile(dataset, lines);
        WaitWindow::end();
        if (!goOn)
            return;
    }
}

} // namespace

QString StripLeadingZeros(const QString& version) {
    qsizetype i = 0;
    while (i < version.size() && version[i] == QLatin1Char('0'))
        ++i;
    return version.mid(i);
}

QString ReadScriptText(const QString& fileName) {
    const TextFileContent content = ReadTextFile(fileName);
    if (!content.ok)
        return {};
    switch (content.encoding) {
    case 1:
        return ReadUnicodeFile(fileName).trimmed();
    case 2: {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return QString(decoder(content.bytes)).trimmed();
    }
    default:
        return QString::fromUtf8(content.bytes);
    }
}

QStringList ReadScriptLines(const QString& fileName) {
    QString text = ReadScriptText(fileName);
    text.replace(kCrLf, QStringLiteral("\n"));
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

bool RunScriptFile(ClientDataSet& dataset, const QString& fileName) {
    QStringList lines = ReadScriptLines(fileName);
    if (lines.isEmpty() || lines.last().trimmed().toLower() != u"go")
        lines.append(QStringLiteral("go"));
    const int count = int(lines.size());
    WaitWindowScope wait(QStringLiteral("正在执行数据库更新脚本(") + QFileInfo(fileName).fileName() +
                             QStringLiteral(")..."),
                         count, WaitAnimation::CopyFile);
    QCoreApplication::processEvents();
    QStringList batch;
    for (const QString& line : std::as_const(lines)) {
        if (line.trimmed().toLower() != u"go") {
            batch.append(line);
        } else {
            const QString text = batch.join(kCrLf).trimmed();
            batch.clear();
            if (!text.isEmpty()) {
                QCoreApplication::processEvents();
                try {
                    executeBatch(dataset, text);
                } catch (const std::exception& e) {
                    AppMessage(QStringLiteral("更新") + fileName + QStringLiteral("发生错误,错误代码如下:") +
                                   errorText(e),
                               Dialogs::Icon::Error);
                    return false;
                }
            }
        }
        WaitWindow::step();
    }
    return true;
}

void ApplyDatabaseScripts(ClientDataSet& dataset) {
    checkDatabaseIdentity(dataset);
    ensureScriptLog(dataset);
    loadScriptVersions(dataset);
    runSingleVersionScripts(dataset);
    runMultiVersionFiles(dataset);
}

const QString& ScriptVersions() {
    return scriptVersions();
}

void SetScriptBatchObserver(std::function<void(const QString&)> observer) {
    statementObserver() = std::move(observer);
}

void ResetScriptVersions() {
    scriptVersions().clear();
}

} // namespace qadrex
