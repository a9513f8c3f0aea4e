#include "app/login/application.h"
#include "app/login/loginwindow.h"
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
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("qadrex_q %s\n", qadrex::ProgramFileVersion().toUtf8().constData());
        return 0;
    }
    qadrex::QadrexApplication app(argc, argv);
    qadrex::QtDialogs dialogs;
    qadrex::ScopedDialogs installed(dialogs);
#ifdef QADREX_HAVE_MAIN_WINDOW
    qadrex::LoginWindow::setMainWindowFactory(&qadrex::ShowMainWindow);
#endif
#ifdef QADREX_HAVE_DETAIL_WINDOWS
    qadrex::InstallDetailWindows();
#endif
    qadrex::LoginWindow login;
    login.show();
    return app.exec();
}
