#pragma once
#include "generated/json/base/json_convert_content.h"

// An encrypted JSON text (the location catalogue is delivered this way).
struct EncryptionResponseData {
    Required<QString> ciphertext;

    static constexpr auto fields()
    {
        using T = EncryptionResponseData;
        return std::make_tuple(
            field("ciphertext", &T::ciphertext));
    }
    TREVO_ENTITY(EncryptionResponseData)
};

// An answer whose payload is encrypted text; every key is required.
struct EncryptionResponseEntity {
    Required<QString> code;
    Required<EncryptionResponseData> data;
    Required<QString> msg;
    Required<bool> success;

    static constexpr auto fields()
    {
        using T = EncryptionResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("data", &T::data),
            field("msg", &T::msg),
            field("success", &T::success));
    }
    TREVO_ENTITY(EncryptionResponseEntity)
};
