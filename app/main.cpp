#include "app/login/application.h"
#include "app/login/loginwindow.h"
#include "app/login/startoptions.h"
#include "core/fileversion.h"
#include "widgets/qtdialogs.h"
#ifdef QADREX_HAVE_MAIN_WINDOW
#include "windows/main/mainhooks.h"
#endif
#ifdef QADREX_HAVE_DETAIL_WINDOWS
#include "windows/detail/detailwindow.h"
#endif

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Answered before any window system is needed.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("qadrex_q %s\n", qadrex::ProgramFileVersion().toUtf8().constData());
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            const auto help = qadrex::ParseStartOptions({QStringLiteral("qadrex_q")}).helpText;
            std::printf("%s", help.toLocal8Bit().constData());
            return 0;
        }
    }
    qadrex::QadrexApplication app(argc, argv);
    const qadrex::StartOptions options = qadrex::ParseStartOptions(QCoreApplication::arguments());
    if (!options.error.isEmpty() || options.showHelp || options.showVersion) {
        if (options.showVersion && options.error.isEmpty()) {
            std::printf("qadrex_q %s\n", qadrex::ProgramFileVersion().toUtf8().constData());
            return 0;
        }
        if (!options.error.isEmpty())
            std::fprintf(stderr, "%s\n\n", options.error.toLocal8Bit().constData());
        std::fprintf(options.error.isEmpty() ? stdout : stderr, "%s",
                     options.helpText.toLocal8Bit().constData());
        return options.error.isEmpty() ? 0 : 2;
    }
    qadrex::InstallQtTranslation();
    qadrex::QtDialogs dialogs;
    qadrex::ScopedDialogs installed(dialogs);
#ifdef QADREX_HAVE_MAIN_WINDOW
    qadrex::LoginWindow::setMainWindowFactory(&qadrex::ShowMainWindow);
#endif
#ifdef QADREX_HAVE_DETAIL_WINDOWS
    qadrex::InstallDetailWindows();
#endif
    qadrex::LoginWindow login;
    login.setStartChoices(options.serverAddress, options.transportIndex);
    login.show();
    return app.exec();
}
