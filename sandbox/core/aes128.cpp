/*
 * Deciphers AES-128-CBC and decodes Base64 using plain byte arithmetic. The S-box and its inverse
 * are derived once on first use and then shared. decryptAes128Cbc expands the key into eleven
 * round keys and runs each 16-byte block through the inverse rounds. It xors each result with the
 * previous cipher block or the IV, then checks and strips the PKCS#7 padding.
 */
#include "aes128.h"

#include <array>
#include <cstring>

namespace standin {

namespace {

using Block = std::array<std::uint8_t, 16>;

// inverse undoes sbox: inverse[sbox[x]] == x for every byte x.
struct Tables {
    std::array<std::uint8_t, 256> sbox{};
    std::array<std::uint8_t, 256> inverse{};
};

// Bits pushed out on the left come back on the right; e.g. rotateLeft(0x81, 1) is 0x03.
std::uint8_t rotateLeft(std::uint8_t value, int shift)
{
    return static_cast<std::uint8_t>((value << shift) | (value >> (8 - shift)));
}

// Derives the S-box from its definition (multiplicative inverse in GF(2^8)
// followed by the affine map) rather than from a typed-in table, so that a
// slip of one digit cannot hide in 256 constants.
Tables makeTables()
{
    Tables t;
    // Because 3 generates all 255 nonzero elements of GF(2^8), the loop gives each nonzero p its
    // entry exactly once before p returns to 1.
    std::uint8_t p = 1;
    std::uint8_t q = 1;
    do {
        // p runs through the powers of 3, q through those of its inverse.
        p = static_cast<std::uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
        q ^= static_cast<std::uint8_t>(q << 1);
        q ^= static_cast<std::uint8_t>(q << 2);
        q ^= static_cast<std::uint8_t>(q << 4);
        if (q & 0x80)
            q ^= 0x09;
        const auto affine = static_cast<std::uint8_t>(q ^ rotateLeft(q, 1) ^ rotateLeft(q, 2) ^ rotateLeft(q, 3)
                                                      ^ rotateLeft(q, 4));
        t.sbox[p] = static_cast<std::uint8_t>(affine ^ 0x63);
    } while (p != 1);
    t.sbox[0] = 0x63; // zero has no inverse
    for (int i = 0; i < 256; ++i)
        t.inverse[t.sbox[i]] = static_cast<std::uint8_t>(i);
    return t;
}

const Tables &tables()
{
    // Derived on the first call only; the language runs a function static's initialisation once,
    // even across threads.
    static const Tables t = makeTables();
    return t;
}

std::uint8_t times2(std::uint8_t x) { return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// For each set bit of b, the matching doubling of a is xored in; e.g. multiply(a, 9) is a times 8
// xor a.
std::uint8_t multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = times2(a);
        b >>= 1;
    }
    return product;
}

// The eleven round keys of AES-128, 16 bytes each.
std::array<std::uint8_t, 176> expandKey(const Bytes &key)
{
    const auto &sbox = tables().sbox;
    std::array<std::uint8_t, 176> w{};
    std::memcpy(w.data(), key.data(), 16);
    std::uint8_t rcon = 1;
    // Each word is the word 16 bytes back xor the previous word. At the start of each round key (i
    // = 16 up to 160, ten times), the previous word is first rotated by a byte, substituted and
    // given rcon; rcon doubles from 1 to 0x80 and then becomes 0x1B.
    for (int i = 16; i < 176; i += 4) {
        std::uint8_t t[4] = {w[i - 4], w[i - 3], w[i - 2], w[i - 1]};
        if (i % 16 == 0) {
            const std::uint8_t first = t[0];
            t[0] = static_cast<std::uint8_t>(sbox[t[1]] ^ rcon);
            t[1] = sbox[t[2]];
            t[2] = sbox[t[3]];
            t[3] = sbox[first];
            rcon = times2(rcon);
        }
        for (int j = 0; j < 4; ++j)
            w[i + j] = static_cast<std::uint8_t>(w[i - 16 + j] ^ t[j]);
    }
    return w;
}

void addRoundKey(Block &state, const std::array<std::uint8_t, 176> &keys, int round)
{
    for (int i = 0; i < 16; ++i)
        state[i] ^= keys[round * 16 + i];
}

// Inverse ShiftRows and SubBytes together; byte r + 4c is row r of column c.
void inverseShiftAndSubstitute(Block &state)
{
    const auto &inverse = tables().inverse;
    const Block old = state;
    // Row r was rotated left by r, so column c takes row r from column c - r mod 4, read from a
    // copy; e.g. row 1 of column 0 comes from column 3.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            state[row + 4 * column] = inverse[old[row + 4 * ((column - row + 4) % 4)]];
}

void inverseMixColumns(Block &state)
{
    for (int column = 0; column < 4; ++column) {
        std::uint8_t *a = &state[4 * column];
        const std::uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = multiply(a0, 14) ^ multiply(a1, 11) ^ multiply(a2, 13) ^ multiply(a3, 9);
        a[1] = multiply(a0, 9) ^ multiply(a1, 14) ^ multiply(a2, 11) ^ multiply(a3, 13);
        a[2] = multiply(a0, 13) ^ multiply(a1, 9) ^ multiply(a2, 14) ^ multiply(a3, 11);
        a[3] = multiply(a0, 11) ^ multiply(a1, 13) ^ multiply(a2, 9) ^ multiply(a3, 14);
    }
}

// Undoes encryption backwards: the last round key first, then rounds 9 down to 1, then a final
// round without inverseMixColumns that ends with the key itself.
void decryptBlock(Block &state, const std::array<std::uint8_t, 176> &keys)
{
    addRoundKey(state, keys, 10);
    for (int round = 9; round >= 1; --round) {
        inverseShiftAndSubstitute(state);
        addRoundKey(state, keys, round);
        inverseMixColumns(state);
    }
    inverseShiftAndSubstitute(state);
    addRoundKey(state, keys, 0);
}

int base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::optional<Bytes> decodeBase64(std::string_view text)
{
    // Empty text passes this check and yields no bytes.
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // '=' counts only in the third or fourth place of the last group, and it still shifts
            // the group; e.g. "TWE=" gives two bytes, 77 and 97.
            if (c == '=' && last && j >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            const int digit = base64Digit(c);
            if (digit < 0 || padding > 0) // a digit after '=' is not Base64
                return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(digit);
        }
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

std::optional<Bytes> decryptAes128Cbc(const Bytes &key, const Bytes &iv, const Bytes &cipherText)
{
    if (key.size() != 16 || iv.size() != 16 || cipherText.empty() || cipherText.size() % 16 != 0)
        return std::nullopt;
    const auto keys = expandKey(key);
    Bytes plain(cipherText.size());
    Block previous;
    std::memcpy(previous.data(), iv.data(), 16);
    for (std::size_t offset = 0; offset < cipherText.size(); offset += 16) {
        Block block;
        std::memcpy(block.data(), cipherText.data() + offset, 16);
        // The cipher block is kept before the in-place deciphering, because the next block is
        // xored with it.
        const Block encrypted = block;
        decryptBlock(block, keys);
        for (int i = 0; i < 16; ++i)
            plain[offset + i] = static_cast<std::uint8_t>(block[i] ^ previous[i]);
        previous = encrypted;
    }
    // The last byte n, from 1 to 16, gives how many bytes of value n were added; e.g. a final 03
    // 03 03 is cut off, and a last block of sixteen 16s leaves nothing of that block.
    const std::uint8_t pad = plain.back();
    if (pad == 0 || pad > 16)
        return std::nullopt;
    for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
        if (plain[i] != pad)
            return std::nullopt;
    plain.resize(plain.size() - pad);
    return plain;
}

} // namespace standin
