#include <cstring>

#include "engine/adapter_query.h"
#include "engine/identification.h"

namespace zentrik {

int IdentifyProduct(Job& job, int kind) {
    const DeviceModel* model = FindDeviceModel(kind);
    if (model == nullptr || model->elm == nullptr) {
        return -1;
    }
    char reply[kIdentifyReplySize] = {};
    QueryToPrompt(job.port, "VTI\r", reply, sizeof reply);
    if (MatchHead(model->elm->productTexts, AfterEcho(reply, "VTI"), job.line) == nullptr) {
        return -1;
    }
    job.adapterKind = kind;

    char tagReply[kIdentifyReplySize] = {};
    QueryToPrompt(job.port, "VTPROI\r", tagReply, sizeof tagReply);
    const char* tag = job.file.fileProductTag;
    if (tag[0] == '\0') {
        return -1;
    }
    return std::strstr(AfterEcho(tagReply, "VTPROI"), tag) != nullptr ? 0 : -1;
}

}  // namespace zentrik
