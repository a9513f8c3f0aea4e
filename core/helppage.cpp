#include "helppage.h"

#include "settings.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace qadrex {

namespace {

UrlOpener& urlOpener() {
    static UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(urlOpener());
    urlOpener() = std::move(opener);
    return previous;
}

QUrl HelpPageUrl(const QString& formName) {
    QString host = commonSettings().helpHost;
    if (!host.contains(QLatin1String("://"))) {
        host = QStringLiteral("http://") + host;
    }
    QUrl url(host);
    url.setPath(QStringLiteral("/help/wbgm.asp"));
    // The form name is encoded, so it cannot add parameters of its own.
    url.setQuery(QStringLiteral("FormCode=KEWMS") + QString::fromLatin1(QUrl::toPercentEncoding(formName)));
    return url;
}

bool OpenHelpPage(const QString& formName) {
    const UrlOpener& opener = urlOpener();
    return opener ? opener(HelpPageUrl(formName)) : false;
}

} // namespace qadrex
