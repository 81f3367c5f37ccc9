#pragma once
// The password cipher of the core's configuration, deciphering side only:
// AES-128-CBC with PKCS#7 padding, the text carried as Base64. Written here
// because the Windows build of the stand-in has no crypto library to lean on.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace standin {

using Bytes = std::vector<std::uint8_t>;

// Standard Base64 with padding; none for text that is not exactly that.
std::optional<Bytes> decodeBase64(std::string_view text);

// Deciphers whole 16-byte blocks and removes the padding; none when the key
// or IV is not 16 bytes, the input is empty or not whole blocks, or the
// padding does not check out (the usual sign of a wrong key).
std::optional<Bytes> decryptAes128Cbc(const Bytes &key, const Bytes &iv, const Bytes &cipherText);

} // namespace standin
