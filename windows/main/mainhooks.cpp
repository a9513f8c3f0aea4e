#include "mainhooks.h"

#include "mainwindow.h"

namespace qadrex {

namespace {

DetailWindowHook& inDetail() {
    static DetailWindowHook hook;
    return hook;
}

DetailWindowHook& containerDetail() {
    static DetailWindowHook hook;
    return hook;
}

DetailWindowHook& outDetail() {
    static DetailWindowHook hook;
    return hook;
}

void run(const DetailWindowHook& hook) {
    if (hook)
        hook();
}

} // namespace

void ShowInDetail() {
    run(inDetail());
}

void ShowContainerDetail() {
    run(containerDetail());
}

void ShowOutDetail() {
    run(outDetail());
}

void SetInDetailHook(DetailWindowHook hook) {
    inDetail() = std::move(hook);
}

void SetContainerDetailHook(DetailWindowHook hook) {
    containerDetail() = std::move(hook);
}

void SetOutDetailHook(DetailWindowHook hook) {
    outDetail() = std::move(hook);
}

void ShowMainWindow(QWidget* loginWindow) {
    MainWindow window(loginWindow);
    window.exec();
}

} // namespace qadrex
