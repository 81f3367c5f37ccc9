#pragma once
#include "tools/toast_utils.h"
#include "internationalization/message.h"
#include "network/request/endpoint.h"

// Shared decoding of the connection configuration and rule answers: the
// envelope's data, or none with a toast.
template <typename Envelope>
auto decodeConfigData(const NetResponse &response) -> decltype(Envelope{}.data)
{
    if (!response.isSuccess()) {
        ToastUtils::show(response.msg.value_or(QString()));
        return std::nullopt;
    }
    const auto envelope = decodeAs<Envelope>(response);
    if (!envelope || !envelope->data) {
        ToastUtils::show(Messages::tr(QStringLiteral("networkDataIsNull")));
        return std::nullopt;
    }
    return envelope->data;
}
