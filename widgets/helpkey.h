#pragma once

#include <QString>

class QWidget;

namespace qadrex {

/** Makes F1 anywhere in window open the vendor's help page for formName. */
void InstallHelpKey(QWidget* window, const QString& formName);

} // namespace qadrex
