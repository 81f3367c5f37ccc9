#include "tools/validation.h"

#include <gtest/gtest.h>

#include <QString>

TEST(Validation, EmailRule)
{
    struct Case {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("demo@trevo.dev"), true},
        {QStringLiteral("first.last@mail.trevo.network"), true},
        {QStringLiteral("\"quoted name\"@trevo.dev"), true},
        {QStringLiteral("user@[10.0.0.1]"), true},
        {QString(), false},
        {QStringLiteral("demo@trevo"), false},
        {QStringLiteral("demo trevo@trevo.dev"), false},
        {QStringLiteral("demo@trevo.dev\n"), false},          // "$" alone would accept a final line feed
        {QStringLiteral("demo\u00A0x@trevo.dev"), false},     // a non-breaking space is a space
        {QStringLiteral("demo\u2003x@trevo.dev"), false},     // so is an em space
        {QStringLiteral(" demo@trevo.dev"), false},           // the text as typed, not trimmed
    };
    for (const Case &c : cases)
        EXPECT_EQ(Validation::isEmail(c.text), c.valid) << c.text.toStdString();
}
