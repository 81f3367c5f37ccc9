/*
 * Parses a small subset of WQL and answers it from in-memory rows. parseWql walks the query with
 * Tokens, a cursor over the text, and yields a class name plus an optional LIKE pattern. answerWql
 * keeps the objects whose string Name matches that pattern and copies out only the requested
 * properties.
 */
#include "platform/windows/win32/simulated/wmi_query.h"

#include "platform/windows/win32/simulated/text_conversion.h"

#include <cwctype>

namespace win32::simulated {

namespace {
class Tokens {
public:
    // Keeps a reference, so the text must outlive the Tokens; parseWql's argument does.
    explicit Tokens(const std::wstring &text) : m_text(text) {}

    bool atEnd()
    {
        skipBlanks();
        return m_pos == m_text.size();
    }

    // A word (letters, digits, _) or a single symbol such as *; "" at the end.
    std::wstring word()
    {
        skipBlanks();
        std::wstring result;
        while (m_pos < m_text.size() && (std::iswalnum(m_text[m_pos]) || m_text[m_pos] == L'_'))
            result.push_back(m_text[m_pos++]);
        // With no word character at the cursor, one other character is returned alone, such as *;
        // a quote is left in place for string() to read.
        if (result.empty() && m_pos < m_text.size() && m_text[m_pos] != L'\'' && m_text[m_pos] != L'"')
            result.push_back(m_text[m_pos++]);
        return result;
    }

    // The word is consumed even when it does not match; the parse gives up in that case anyway.
    bool keyword(const wchar_t *expected) { return equalsIgnoringCase(word(), expected); }

    // A quoted string ('…' or "…", backslash escapes the next character).
    std::optional<std::wstring> string()
    {
        skipBlanks();
        if (m_pos == m_text.size() || (m_text[m_pos] != L'\'' && m_text[m_pos] != L'"'))
            return std::nullopt;
        const wchar_t quote = m_text[m_pos++];
        std::wstring result;
        while (m_pos < m_text.size() && m_text[m_pos] != quote) {
            // A backslash drops itself and keeps the next character as is, so 'it\'s' reads as
            // it's; an unclosed quote gives none.
            if (m_text[m_pos] == L'\\' && m_pos + 1 < m_text.size())
                ++m_pos;
            result.push_back(m_text[m_pos++]);
        }
        if (m_pos == m_text.size())
            return std::nullopt;
        ++m_pos;
        return result;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && std::iswspace(m_text[m_pos]))
            ++m_pos;
    }

    const std::wstring &m_text;
    std::size_t m_pos = 0;
};

const WmiValue *findProperty(const WmiRow &object, const std::wstring &name)
{
    for (const auto &[key, value] : object) {
        if (equalsIgnoringCase(key, name))
            return &value;
    }
    return nullptr;
}

// LIKE on folded text: % any run, _ any one character.
bool like(const std::wstring &text, std::size_t t, const std::wstring &pattern, std::size_t p)
{
    for (; p < pattern.size(); ++p, ++t) {
        if (pattern[p] == L'%') {
            // % tries every split, from matching nothing up to the rest of the text: 'trevo%'
            // against "trevo-core" succeeds once rest reaches the end, where the empty pattern
            // tail matches.
            for (std::size_t rest = t; rest <= text.size(); ++rest) {
                if (like(text, rest, pattern, p + 1))
                    return true;
            }
            return false;
        }
        if (t == text.size() || (pattern[p] != L'_' && pattern[p] != text[t]))
            return false;
    }
    // The whole text must be consumed, so the pattern 'trevo' does not select "trevo-core".
    return t == text.size();
}

bool selected(const WqlSelect &query, const WmiRow &object)
{
    if (!query.namePattern)
        return true;
    const WmiValue *name = findProperty(object, L"Name");
    // When a pattern is given, an object with no Name, or with a numeric one, is never selected.
    const auto *text = name ? std::get_if<std::wstring>(name) : nullptr;
    if (!text)
        return false;
    return like(foldCase(*text), 0, foldCase(*query.namePattern), 0);
}
} // namespace

std::optional<WqlSelect> parseWql(const std::wstring &wql)
{
    Tokens tokens(wql);
    if (!tokens.keyword(L"select") || tokens.word() != L"*" || !tokens.keyword(L"from"))
        return std::nullopt;
    WqlSelect query;
    query.className = tokens.word();
    // word() may return a lone symbol, so the class must start with a letter, digit or _; "select
    // * from *" is rejected.
    if (query.className.empty() || !(std::iswalnum(query.className[0]) || query.className[0] == L'_'))
        return std::nullopt;
    if (tokens.atEnd())
        return query;
    if (!tokens.keyword(L"where") || !tokens.keyword(L"name") || !tokens.keyword(L"like"))
        return std::nullopt;
    const auto pattern = tokens.string();
    if (!pattern || !tokens.atEnd())
        return std::nullopt;
    // A [ would begin a character set, which like() would treat as a plain character, so such
    // queries are refused.
    if (pattern->find(L'[') != std::wstring::npos)
        return std::nullopt;
    query.namePattern = *pattern;
    return query;
}

std::vector<WmiRow> answerWql(const WqlSelect &query, const std::vector<WmiRow> &objects,
                              const std::vector<std::wstring> &properties)
{
    std::vector<WmiRow> rows;
    for (const WmiRow &object : objects) {
        if (!selected(query, object))
            continue;
        WmiRow row;
        for (const std::wstring &property : properties) {
            if (const WmiValue *value = findProperty(object, property))
                row[property] = *value;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace win32::simulated
