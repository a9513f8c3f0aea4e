#include "inputchecks.h"

#include "core/checks.h"
#include "core/dialogs.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace qadrex {

bool CheckFloatEdit(QLineEdit* edit) {
    if (edit == nullptr || IsFloat(edit->text())) {
        return true;
    }
    dialogs().message(QStringLiteral("输入错误"), QStringLiteral("请输入一个合法的数字!"),
                      Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
    if (edit->isVisible()) {
        edit->setFocus();
    }
    return false;
}

void AcceptDigitsAndPoint(QLineEdit* edit) {
    static const QRegularExpression digitsAndPoint(QStringLiteral("[0-9.]*"));
    edit->setValidator(new QRegularExpressionValidator(digitsAndPoint, edit));
}

} // namespace qadrex
