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

/**
 * Loads Qt's own Chinese texts (qtbase_zh_CN from the system's Qt translations), so standard
 * buttons and dialogs read "确定", "取消", "保存". False when the translation is not installed.
 */
bool InstallQtTranslation();

} // namespace qadrex
