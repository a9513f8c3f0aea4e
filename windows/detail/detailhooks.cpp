#include "ccbj.h"
#include "detailwindow.h"
#include "jcbj.h"
#include "windows/main/mainhooks.h"
#include "xhbj.h"

namespace qadrex {

void InstallDetailWindows() {
    SetInDetailHook(&Tfrmjcbj::ShowInDetail);
    SetContainerDetailHook(&Tfrmxhbj::ShowContainerDetail);
    SetOutDetailHook(&Tfrmccbj::ShowOutDetail);
}

} // namespace qadrex
