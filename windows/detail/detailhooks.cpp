#include "containerwindow.h"
#include "detailwindow.h"
#include "inrecordwindow.h"
#include "outlinewindow.h"
#include "windows/main/mainhooks.h"

namespace qadrex {

void InstallDetailWindows() {
    SetInDetailHook(&InRecordWindow::ShowInDetail);
    SetContainerDetailHook(&ContainerWindow::ShowContainerDetail);
    SetOutDetailHook(&OutLineWindow::ShowOutDetail);
}

} // namespace qadrex
