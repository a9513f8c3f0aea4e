#include "application.h"

#include "protocol/errors.h"
#include "widgets/errorreport.h"
#include "widgets/waitwindow.h"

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

} // namespace qadrex
