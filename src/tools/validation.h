#pragma once
#include <QString>

// Input rules of the account forms.
class Validation {
public:
    // The e-mail rule: the text as typed (no trimming); an empty text fails.
    static bool isEmail(const QString &text);
    // The pattern of a new password: at least 8 characters, each a letter, a
    // digit or one of the signs the service accepts (the range ")" to "_"
    // included); blanks and characters outside ASCII are refused.
    static bool isPasswordPattern(const QString &text);
};
