// The location catalogue: the service sends it enciphered with the user's
// key; DropOffPointApi deciphers it, reads the JSON and decodes the
// locations. A chosen location is stored and read back at the next start.
//
// Input: byte 0 picks what the rest is -
//   0: the deciphered catalogue text (the harness enciphers it with the key),
//   1: the cipher text itself (not necessarily Base64 or whole blocks),
//   2: the whole answer body.

#include "fuzz_support.h"

#include "connection/connect_utils.h"
#include "network/request/drop_off_point_api.h"
#include "session/user_utils.h"
#include "tools/encrypt_utils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

TREVO_FUZZ_INIT()

namespace {
const QString kUuid = QStringLiteral("5f0c7e2a-1d3b-4c55-9e61-0a7b8c9d0e1f");

QByteArray envelopeAround(const QString &cipherText)
{
    Json body;
    body["code"] = "OK";
    body["msg"] = "";
    body["success"] = true;
    body["data"] = Json{{"ciphertext", cipherText.toStdString()}};
    return QByteArray::fromStdString(body.dump());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzSupport::resetSession();
    UserInfoResponseData user;
    user.token = QStringLiteral("token");
    user.uuid = kUuid;
    UserUtils::userModule() = user;

    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    FuzzSupport::CannedAnswer answer;
    switch (data[0] % 3) {
    case 0:
        answer.body = envelopeAround(EncryptUtils::aesEncryptWithKey(*EncryptUtils::getAESSecret(kUuid),
                                                                     QString::fromUtf8(rest)));
        break;
    case 1:
        answer.body = envelopeAround(QString::fromUtf8(rest));
        break;
    default:
        answer.body = rest;
        break;
    }
    FuzzSupport::answerEveryRequestWith(answer);

    QList<DropOffPointsResponseArray> locations;
    try {
        locations = FuzzSupport::runToEnd(DropOffPointApi::instance().getDropOffPointList());
    } catch (const std::exception &) {
        return 0; // an unreadable catalogue is refused by throwing; the screen shows the failure
    }
    if (locations.isEmpty())
        return 0;
    // The chosen location survives the store unchanged.
    ConnectUtils::saveSelectedLocation(locations.first());
    if (!(ConnectUtils::getSelectedLocation() == locations.first())) {
        std::fprintf(FuzzSupport::report(), "stored location reads back different:\n%s\n%s\n",
                     qPrintable(locations.first().toString()), qPrintable(ConnectUtils::getSelectedLocation().toString()));
        std::abort();
    }
    return 0;
}
