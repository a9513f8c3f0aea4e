#include "download.h"

#include "core/dialogs.h"
#include "core/fileversion.h"
#include "core/session.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "updateactions.h"
#include "widgets/waitwindow.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

namespace qadrex {

namespace {

const QString kBackupName = QStringLiteral("qadrex_q.old");

QString titleCondition(const QString& title) {
    return QStringLiteral(" from newexe where lb='") + QuoteSql(title) + QLatin1Char('\'');
}

// Compression is off while chunks travel: they are compressed already and large.
class CompressionOff {
public:
    CompressionOff() { set(0); }
    ~CompressionOff() { set(2); }
    CompressionOff(const CompressionOff&) = delete;
    CompressionOff& operator=(const CompressionOff&) = delete;

private:
    static void set(int level) {
        if (IsSuperTcp && KeServiceProxy) {
            try {
                KeServiceProxy->SetCompressed(level);
            } catch (const std::exception&) {
                if (level == 0)
                    throw;
            }
        }
    }
};

// The chunk rows' version and checksum; every row of one upload carries the same ones.
struct Announcement {
    QString version;
    QString checksum;
    QString conflict;
};

Announcement readAnnouncement(ClientDataSet& dataset, const QString& title) {
    OpenDataSet(dataset,
                QStringLiteral("select 1 from syscolumns where id=object_id('newexe') and name='checksum'"));
    const bool hasChecksum = !dataset.isEmpty();
    OpenDataSet(dataset, QStringLiteral("select distinct version") +
                             (hasChecksum ? QStringLiteral(",checksum") : QString()) + titleCondition(title));
    QSet<QString> versions;
    QSet<QString> checksums;
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        versions.insert(dataset.fields(0).asString().trimmed());
        // A checksum may sit on every row or on some; rows without one do not count.
        const QString checksum = hasChecksum ? dataset.fields(1).asString().trimmed().toLower() : QString();
        if (!checksum.isEmpty())
            checksums.insert(checksum);
    }
    Announcement a;
    if (versions.size() == 1)
        a.version = *versions.begin();
    else if (versions.size() > 1)
        a.conflict = QStringLiteral("新版本的分块版本号不一致");
    if (checksums.size() == 1)
        a.checksum = *checksums.begin();
    else if (checksums.size() > 1)
        a.conflict = QStringLiteral("新版本的分块校验码不一致");
    return a;
}

int chunkCount(ClientDataSet& dataset, const QString& title) {
    OpenDataSet(dataset, QStringLiteral("select count(1)") + titleCondition(title));
    return dataset.isEmpty() ? 0 : dataset.fields(0).asInteger();
}

// The rows name the running program itself: downloading it again would only end the program.
bool isRunningVersion(const Announcement& a) {
    return a.conflict.isEmpty() && IsSameVersion(a.version, Session.FileVersion);
}

void showWriteFailure(const QString& what) {
    AppMessage(QStringLiteral("新版本不能保存,本次不更新:") + QLatin1Char('\n') + what,
               Dialogs::Icon::Warning);
}

QList<int> chunkIds(ClientDataSet& dataset, const QString& title) {
    OpenDataSet(dataset, QStringLiteral("select newexeid") + titleCondition(title) +
                             QStringLiteral(" order by newexeid"));
    QList<int> ids;
    for (dataset.first(); !dataset.eof(); dataset.next())
        ids.append(dataset.fields(0).asInteger());
    return ids;
}

} // namespace

QString FileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString VerifyDownload(const DownloadFacts& f) {
    if (f.ids.isEmpty())
        return QStringLiteral("服务器上没有新版本的数据");
    for (qsizetype k = 1; k < f.ids.size(); ++k) {
        if (f.ids[k] <= f.ids[k - 1])
            return QStringLiteral("新版本的分块顺序错误或重复(%1)").arg(f.ids[k]);
    }
    if (f.chunkSizes.size() != f.ids.size())
        return QStringLiteral("新版本的分块不完整");
    qint64 sum = 0;
    for (qsizetype k = 0; k < f.chunkSizes.size(); ++k) {
        if (f.chunkSizes[k] <= 0)
            return QStringLiteral("新版本的第%1块数据缺失").arg(k + 1);
        sum += f.chunkSizes[k];
    }
    if (sum != f.fileSize)
        return QStringLiteral("新版本文件大小(%1)与下载的数据(%2)不符").arg(f.fileSize).arg(sum);
    if (f.fileVersion.isEmpty())
        return QStringLiteral("下载的文件不是本软件的程序");
    if (f.announcedVersion.isEmpty() || !IsSameVersion(f.fileVersion, f.announcedVersion))
        return QStringLiteral("下载的程序版本(%1)与服务器公布的版本(%2)不符")
            .arg(f.fileVersion, f.announcedVersion);
    if (!f.checksum.isEmpty() && f.checksum.compare(f.fileChecksum, Qt::CaseInsensitive) != 0)
        return QStringLiteral("新版本文件校验码不符");
    return {};
}

bool NewVersionPublished(ClientDataSet& dataset, const QString& productTitle) {
    return chunkCount(dataset, productTitle) > 0 &&
           !isRunningVersion(readAnnouncement(dataset, productTitle));
}

bool DownloadNewVersion(ClientDataSet& dataset, const QString& productTitle) {
    const int n = chunkCount(dataset, productTitle);
    if (n == 0)
        return false;
    const Announcement announced = readAnnouncement(dataset, productTitle);
    if (isRunningVersion(announced))
        return false;

    const QFileInfo program(updateActions().programPath());
    const QDir folder = program.absoluteDir();
    const QString name = QStringLiteral("i") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString path = folder.absoluteFilePath(name);

    DownloadFacts facts;
    facts.announcedVersion = announced.version;
    facts.checksum = announced.checksum;
    QString problem = announced.conflict;
    QString writeProblem;
    {
        WaitWindowScope wait(QStringLiteral("下在下载新版本..."), n, WaitAnimation::CopyFiles, true);
        QCoreApplication::processEvents();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            writeProblem = QStringLiteral("不能创建文件") + path + QStringLiteral(": ") + file.errorString();
        } else {
            try {
                // Chunks by their real ids in id order, so gaps in the numbering do no harm.
                facts.ids = chunkIds(dataset, productTitle);
                if (facts.ids.size() != n && problem.isEmpty())
                    problem = QStringLiteral("新版本的分块数在下载时发生了变化");
                CompressionOff compressionOff;
                for (int id : std::as_const(facts.ids)) {
                    OpenDataSet(dataset, QStringLiteral("select fl from newexe where newexeid=") +
                                             QString::number(id));
                    const QByteArray chunk = dataset.isEmpty() ? QByteArray() : dataset.fields(0).asBytes();
                    // The first failed write ends the download: the rest could only fail as well.
                    if (file.write(chunk) != chunk.size()) {
                        writeProblem =
                            QStringLiteral("写入文件") + path + QStringLiteral("失败: ") + file.errorString();
                        break;
                    }
                    facts.chunkSizes.append(chunk.size());
                    WaitWindow::step();
                    QCoreApplication::processEvents();
                }
            } catch (...) {
                file.close();
                QFile::remove(path);
                throw;
            }
            if (writeProblem.isEmpty() && !file.flush())
                writeProblem =
                    QStringLiteral("写入文件") + path + QStringLiteral("失败: ") + file.errorString();
            file.close();
        }
    }
    if (!writeProblem.isEmpty()) {
        QFile::remove(path);
        showWriteFailure(writeProblem);
        return false;
    }

    if (problem.isEmpty()) {
        facts.fileSize = QFileInfo(path).size();
        facts.fileVersion = FileVersionOf(path);
        facts.fileChecksum = FileSha256(path);
        problem = VerifyDownload(facts);
    }
    if (!problem.isEmpty()) {
        QFile::remove(path);
        AppMessage(QStringLiteral("新版本下载校验失败,本次不更新:") + QLatin1Char('\n') + problem,
                   Dialogs::Icon::Warning);
        return false;
    }

    QThread::msleep(10);
    // An existing backup is kept: it is the last version known to run here.
    QFile::copy(program.absoluteFilePath(), folder.absoluteFilePath(kBackupName));
    if (!updateActions().scheduleSwap(name)) {
        QFile::remove(path);
        AppMessage(QStringLiteral("不能启动新版本的替换程序,本次不更新!"), Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace qadrex
