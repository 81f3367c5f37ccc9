// Version texts and the version-check answer. Input: three lines a, b, c
// (version texts), then the answer body of the version query.
//
// Checked beyond the sanitizers: compareVersion is reflexive and
// antisymmetric, transitive over versions made only of numbers (a bad part
// behind the first difference is not looked at, by design: "2.0-beta" is
// newer than "1.0.0"), and the update decision agrees with it.

#include "fuzz_support.h"

#include "module/check_version_response_entity.h"
#include "tools/update_utils.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Sets up a QCoreApplication, since no gui argument is given.
TREVO_FUZZ_INIT()

namespace {
// Prints the failed property and the versions involved to the process's first standard error, then
// aborts so the fuzzer keeps the input as a crash.
[[noreturn]] void fail(const char *what, const QString &a, const QString &b, const QString &c = {})
{
    std::fprintf(FuzzSupport::report(), "%s\na: %s\nb: %s\nc: %s\n", what, qPrintable(a), qPrintable(b), qPrintable(c));
    std::abort();
}

bool onlyNumbers(const QString &version)
{
    // Each part has 1 to 18 digits with an optional sign, and parts are joined by dots; \z anchors
    // the very end, so "1.-2" matches but "1.0-beta", "1..2" and a trailing newline do not.
    static const QRegularExpression numbers(QStringLiteral(R"(^[+-]?[0-9]{1,18}(\.[+-]?[0-9]{1,18})*\z)"));
    return numbers.match(version).hasMatch();
}

void checkOrder(const QString &a, const QString &b, const QString &c)
{
    const auto ab = UpdateUtils::compareVersion(a, b);
    const auto ba = UpdateUtils::compareVersion(b, a);
    // Checks reflexivity, then antisymmetry (either both orders compare or neither does, with
    // opposite signs), then that the answer stays in -1..1.
    if (UpdateUtils::compareVersion(a, a) != 0)
        fail("a version is not equal to itself", a, a);
    if (ab.has_value() != ba.has_value() || (ab && *ab != -*ba))
        fail("compareVersion is not antisymmetric", a, b);
    if (ab && (*ab < -1 || *ab > 1))
        fail("compareVersion answers outside -1..1", a, b);
    const auto bc = UpdateUtils::compareVersion(b, c);
    const auto ac = UpdateUtils::compareVersion(a, c);
    // Transitivity is checked only when all three are plain numbers and a-to-b equals b-to-c; e.g.
    // 1 < 2 < 3 requires compareVersion("1", "3") to be -1, and a missing answer also fails.
    if (onlyNumbers(a) && onlyNumbers(b) && onlyNumbers(c) && ab && bc && *ab == *bc && ac != *ab)
        fail("compareVersion is not transitive", a, b, c);
}

void checkDecision(const QString &own, const CheckVersionResponseData &record)
{
    const auto code = UpdateUtils::decide(own, record, false);
    // A record that yields no decision is not checked.
    if (!code)
        return;
    // An empty minimum version is compared as "0".
    const QString minimum = recordField(record.minVersionCode).isEmpty() ? QStringLiteral("0") : *record.minVersionCode;
    const auto belowMinimum = UpdateUtils::compareVersion(own, minimum);
    const auto belowNewest = UpdateUtils::compareVersion(own, recordField(record.versionName));
    // The update must be forced exactly when own is below the minimum; when it is not forced, it
    // must be optional exactly when own is below the newest version.
    const bool forced = belowMinimum == -1;
    if ((*code == UpdateCode::forced) != forced)
        fail("the forced update disagrees with the minimum version", own, minimum);
    if (!forced && (*code == UpdateCode::optional) != (belowNewest == -1))
        fail("the optional update disagrees with the newest version", own, recordField(record.versionName));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> lines = input.split('\n');
    const QString a = QString::fromUtf8(lines.value(0));
    const QString b = QString::fromUtf8(lines.value(1));
    const QString c = QString::fromUtf8(lines.value(2));
    checkOrder(a, b, c);

    qsizetype bodyStart = 0;
    // Skips three newlines; e.g. "1\n2\n3\n{}" starts the body at 6. With fewer newlines there is
    // no answer body, and only the ordering was checked.
    for (int i = 0; i < 3 && bodyStart >= 0; ++i)
        bodyStart = input.indexOf('\n', bodyStart) < 0 ? -1 : input.indexOf('\n', bodyStart) + 1;
    if (bodyStart < 0)
        return 0;
    // Parsed without exceptions, so a malformed body yields a discarded value and the input ends
    // here.
    const Json json = Json::parse(input.constData() + bodyStart, input.constData() + input.size(), nullptr, false);
    if (json.is_discarded())
        return 0;
    // Each input gets a fresh session, so what an earlier input saved, such as a declined version,
    // cannot sway these decisions.
    FuzzSupport::resetSession();
    try {
        const auto answer = CheckVersionResponseEntity::fromJson(json);
        if (!answer.data.isSet())
            return 0;
        for (const CheckVersionResponseData &record : *answer.data) {
            checkDecision(a, record);
            // A fixed own version exercises the decision even when line a is not a version at all.
            checkDecision(QStringLiteral("1.0.0"), record);
            (void)UpdateUtils::checkNeedUpdate(record, true);
            // Once the record's version has been declined, the same record must ask for no update.
            UpdateUtils::saveIgnoreVersionName(recordField(record.versionName));
            if (UpdateUtils::checkNeedUpdate(record, true) != UpdateCode::none)
                fail("a declined version is offered again", recordField(record.versionName), {});
            (void)record.toString();
        }
    } catch (const FieldNotInitializedError &) {
        // An answer without a required key is refused; the version check logs it.
    }
    return 0;
}
