#include "core/session.h"
#include "loginwindow.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qadrex {

void ShowPlaceholderMainWindow(QWidget* loginWindow) {
    QDialog window(loginWindow, Qt::Window);
    window.setObjectName(QStringLiteral("placeholderMainWindow"));
    window.setWindowTitle(QStringLiteral("凯特拉仓储查询版"));
    auto* layout = new QVBoxLayout(&window);
    auto* who = new QLabel(QStringLiteral("已登录: ") + Session.ForwarderName + QStringLiteral("\n仓库: ") +
                               Session.Warehouse,
                           &window);
    who->setObjectName(QStringLiteral("signedInLabel"));
    layout->addWidget(who);
    auto* close = new QPushButton(QStringLiteral("关闭"), &window);
    close->setObjectName(QStringLiteral("closeButton"));
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    layout->addWidget(close);
    window.resize(320, 120);
    window.exec();
}

} // namespace qadrex
