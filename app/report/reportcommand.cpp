#include "reportcommand.h"

#include "core/dialogs.h"
#include "core/session.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "protocol/errors.h"
#include "reports/reportprint.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"

#include <QTextStream>

namespace qadrex {

namespace {

// The command has no windows: every message goes to the error stream as it is shown.
class StreamDialogs : public Dialogs {
public:
    explicit StreamDialogs(QTextStream& out) : m_out(out) {}

    QStringList said;

    Answer message(const QString&, const QString& text, Icon, Buttons buttons) override {
        said << text;
        m_out << text << Qt::endl;
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::No : Answer::Ok;
    }
    bool timedMessage(const QString&, const QString& text, int) override {
        m_out << text << Qt::endl;
        return true;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QFont> font(const QFont&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool isMessageOpen() const override { return false; }

private:
    QTextStream& m_out;
};

int exitCodeOf(PrintFailure failure) {
    switch (failure) {
    case PrintFailure::NoRows:
        return ReportExit::NoRows;
    case PrintFailure::PlanNotFound:
    case PrintFailure::NotBuilt:
    case PrintFailure::NoPlanChosen:
        return ReportExit::NoSuchPlan;
    case PrintFailure::None:
        break;
    }
    return ReportExit::Failed;
}

int print(const ReportCommandOptions& options, StreamDialogs& dialogs, QTextStream& errors) {
    if (!CreateRdm())
        return ReportExit::Failed;
    if (const QString refusal = SignInTool(options.user, options.password); !refusal.isEmpty()) {
        errors << refusal << Qt::endl;
        return ReportExit::SignInRefused;
    }
    PrintRequest request;
    request.masterFilter = options.where;
    request.detailFilter = options.detailWhere;
    request.category = options.category;
    request.planName = options.plan;
    request.params = options.params;
    request.workSet = &rdm()->dt1;
    request.planSet = &rdm()->dt2;
    request.saveFile = options.output;
    request.timings = options.timings;
    PrintOutcome outcome;
    if (!PrintReport(request, &outcome)) {
        if (!dialogs.said.contains(outcome.reason))
            errors << outcome.reason << Qt::endl;
        return exitCodeOf(outcome.failure);
    }
    for (const QString& note : outcome.notes)
        errors << QStringLiteral("warning: ") << note << Qt::endl;
    return ReportExit::Written;
}

} // namespace

QString CheckReportOptions(const ReportCommandOptions& options) {
    const QString transport = options.transport.toLower();
    if (transport != u"socket" && transport != u"supertcp")
        return QStringLiteral("Unknown transport %1 (socket or supertcp).").arg(options.transport);
    QStringList missing;
    if (options.user.isEmpty())
        missing << QStringLiteral("--user");
    if (options.category.isEmpty())
        missing << QStringLiteral("--category");
    if (options.plan.isEmpty())
        missing << QStringLiteral("--plan");
    if (options.output.isEmpty())
        missing << QStringLiteral("--output");
    if (!missing.isEmpty())
        return QStringLiteral("Missing %1.").arg(missing.join(QStringLiteral(", ")));
    bool ok = false;
    if (!options.port.isEmpty() && (options.port.toInt(&ok) <= 0 || !ok || options.port.toInt() > 65535))
        return QStringLiteral("Bad port %1.").arg(options.port);
    return {};
}

int RunReportCommand(const ReportCommandOptions& options, QTextStream& errors) {
    const QString problem = CheckReportOptions(options);
    if (!problem.isEmpty()) {
        errors << problem << Qt::endl;
        return ReportExit::Usage;
    }
    StreamDialogs dialogs(errors);
    ScopedDialogs installed(dialogs);
    ApplyStartupValues();
    IsSuperTcp = options.transport.toLower() == u"supertcp";
    Session.Protocol = options.transport.toLower();
    Session.ServerAddress = options.host;
    Session.ServerPort = IsSuperTcp ? 8687 : 211;
    if (!options.port.isEmpty())
        Session.ServerAddress += QLatin1Char(':') + options.port;
    int code = ReportExit::Failed;
    try {
        code = print(options, dialogs, errors);
    } catch (const Error& e) {
        errors << e.className() << QStringLiteral(": ") << e.message() << Qt::endl;
    } catch (const std::exception& e) {
        errors << QString::fromUtf8(e.what()) << Qt::endl;
    }
    EndSession();
    FreeRdm();
    return code;
}

} // namespace qadrex
