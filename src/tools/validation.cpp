#include "tools/validation.h"

#include <QRegularExpression>

bool Validation::isEmail(const QString &text)
{
    // \z: the true end of the text ("$" would also accept a final line feed);
    // Unicode properties: \s also covers non-ASCII blanks such as U+00A0.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))\z)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

bool Validation::isPasswordPattern(const QString &text)
{
    // ")-_" is a range: besides the listed signs it admits everything between
    // ")" and "_" (":", ";", "[", "]", "\\", ...), as the service does.
    static const QRegularExpression pattern(QStringLiteral(R"re(^[A-Za-z0-9!@#$%^&*()-_=+,<.>/?\|]{8,}\z)re"));
    return pattern.match(text).hasMatch();
}
