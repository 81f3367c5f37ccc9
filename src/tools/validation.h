#pragma once
#include <QString>

// Input rules of the account forms.
class Validation {
public:
    // The e-mail rule: the text as typed (no trimming); an empty text fails.
    static bool isEmail(const QString &text);
};
