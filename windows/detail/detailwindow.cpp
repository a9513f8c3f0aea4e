#include "detailwindow.h"

#include "protocol/errors.h"
#include "server/rdm.h"

namespace qadrex {

DataModule& DetailModule() {
    DataModule* m = rdm();
    if (m == nullptr)
        throw TransportError(QStringLiteral("服务器连接失败."));
    return *m;
}

} // namespace qadrex
