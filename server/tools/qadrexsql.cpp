// qadrex-sql: runs one statement on an application server over the client's own server link
// and prints the rows as TSV with a header line, or the error with a non-zero exit code.

#include "core/fileversion.h"
#include "core/session.h"
#include "core/system.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "protocol/errors.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"
#include "server/tooloptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace qadrex;

namespace {

void printErr(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

// TSV cells cannot hold tabs or line breaks; they become blanks.
QString cell(const Field& f) {
    if (f.isNull())
        return QString();
    QString text =
        f.dataType() == protocol::FieldType::Blob ? QString::fromLatin1(f.asBytes().toHex()) : f.asString();
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

void printRows(ClientDataSet& ds) {
    QStringList header;
    for (int i = 0; i < ds.fieldCount(); ++i)
        header << ds.fieldDefs()[i].name;
    std::fputs((header.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList row;
        for (int i = 0; i < ds.fieldCount(); ++i)
            row << cell(ds.fields(i));
        std::fputs((row.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qadrex-sql"));
    QCoreApplication::setApplicationVersion(ProgramFileVersion());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs one SQL statement on an application server and prints "
                       "the rows as TSV."));
    parser.addHelpOption();
    parser.addVersionOption();
    const ToolServerOptions server;
    const QCommandLineOption exec(QStringLiteral("exec"), QStringLiteral("The statement returns no rows."));
    parser.addOptions(server.all());
    parser.addOption(exec);
    parser.addPositionalArgument(QStringLiteral("sql"), QStringLiteral("The statement to run."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    const QString kind = parser.value(server.transport).toLower();
    if (args.size() != 1 || (kind != u"socket" && kind != u"supertcp") || !parser.isSet(server.user)) {
        printErr(args.size() != 1 ? QStringLiteral("Give exactly one SQL statement.")
                 : !parser.isSet(server.user)
                     ? QStringLiteral("Give --user; the password comes from QADREX_PASSWORD.")
                     : QStringLiteral("Unknown transport %1 (socket or supertcp).").arg(kind));
        return 2;
    }
    // Messages of the link go to stderr through the headless dialogs installed by default.
    IsSuperTcp = kind == u"supertcp";
    Session.Protocol = kind;
    Session.ComputerName = GetComputerNameText();
    Session.FileVersion = ProgramFileVersion();
    Session.ServerAddress = parser.value(server.host);
    Session.ServerPort = IsSuperTcp ? 8687 : 211;
    if (parser.isSet(server.port))
        Session.ServerAddress += QLatin1Char(':') + parser.value(server.port);
    int rc = 0;
    try {
        if (!CreateRdm()) {
            FreeRdm();
            return 1;
        }
        const QString refusal = SignInTool(parser.value(server.user), ToolPassword());
        if (!refusal.isEmpty()) {
            printErr(refusal);
            rc = 3;
        } else if (parser.isSet(exec)) {
            ExecuteSql(rdm()->dt1, args[0]);
        } else {
            OpenDataSet(rdm()->dt1, args[0]);
            printRows(rdm()->dt1);
        }
    } catch (const Error& e) {
        printErr(e.className() + QStringLiteral(": ") + e.message());
        rc = 1;
    } catch (const std::exception& e) {
        printErr(QString::fromLocal8Bit(e.what()));
        rc = 1;
    }
    EndSession();
    FreeRdm();
    std::fflush(stdout);
    return rc;
}
