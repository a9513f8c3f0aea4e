#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace qadrex {

/** Opens a URL; the default hands it to the desktop's browser. */
using UrlOpener = std::function<bool(const QUrl&)>;

/** Replaces the way URLs are opened (tests record them instead) and returns the previous one. */
UrlOpener SetUrlOpener(UrlOpener opener);

/** Returns the URL of the vendor's help page for a window's form name. */
QUrl HelpPageUrl(const QString& formName);

/** Opens the vendor's help page for a window's form name; false when it could not be opened. */
bool OpenHelpPage(const QString& formName);

} // namespace qadrex
