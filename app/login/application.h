#pragma once

#include <QApplication>

namespace qadrex {

/** The program's application object: every error an event handler lets escape goes to ReportException. */
class QadrexApplication : public QApplication {
    Q_OBJECT

public:
    QadrexApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace qadrex
