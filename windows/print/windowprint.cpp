#include "windowprint.h"

#include "protocol/errors.h"
#include "server/rdm.h"
#include "widgets/waitprogress.h"

namespace qadrex {

bool PrintFromWindow(PrintRequest request) {
    WaitWindowProgress progress;
    request.progress = &progress;
    return PrintReport(request);
}

PrintRequest WindowPrintRequest(const QString& category, const QString& plan) {
    DataModule* m = rdm();
    if (!m)
        throw TransportError(QStringLiteral("服务器连接失败."));
    PrintRequest request;
    request.category = category;
    request.planName = plan;
    request.workSet = &m->dt1;
    request.planSet = &m->dt2;
    return request;
}

} // namespace qadrex
