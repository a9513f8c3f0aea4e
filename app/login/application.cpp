#include "application.h"

#include "protocol/errors.h"
#include "widgets/errorreport.h"
#include "widgets/waitwindow.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace qadrex {

QadrexApplication::QadrexApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QadrexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        FreeWaitWindow();
        ReportException(e);
    } catch (const std::exception& e) {
        FreeWaitWindow();
        ReportException(e);
    }
    return false;
}

bool InstallQtTranslation() {
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* candidate = new QTranslator(QCoreApplication::instance());
    if (!candidate->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete candidate;
        return false;
    }
    QCoreApplication::installTranslator(candidate);
    translator = candidate;
    return true;
}

} // namespace qadrex
