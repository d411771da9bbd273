/*
 * Checks that the adapter is the product of the given kind. Its VTI reply must begin with one of
 * the model's product texts, and its VTPROI reply must contain the file's product tag.
 */
#include <cstring>

#include "engine/adapter_query.h"
#include "engine/exchange_limits.h"
#include "engine/identification.h"

namespace zentrik {

bool IdentifyProduct(Job& job, DeviceKind kind) {
    const DeviceModel* model = FindDeviceModel(kind);
    if (model == nullptr || model->elm == nullptr) {
        return false;
    }
    char reply[kShortReplySize] = {};
    QueryToPrompt(job.port, "VTI\r", reply, sizeof reply);
    if (MatchHead(model->elm->productTexts, AfterEcho(reply, "VTI"), job.product) == nullptr) {
        return false;
    }
    // Set once the product matches, even if the tag check below then fails.
    job.adapterKind = kind;

    char tagReply[kShortReplySize] = {};
    QueryToPrompt(job.port, "VTPROI\r", tagReply, sizeof tagReply);
    const char* tag = job.file.fileProductTag;
    // An empty product tag never matches.
    return tag[0] != '\0' && std::strstr(AfterEcho(tagReply, "VTPROI"), tag) != nullptr;
}

}  // namespace zentrik
